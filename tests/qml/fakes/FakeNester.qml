import QtQuick

// Test double of the nesting controller. Properties are plain and writable so that a test sets
// the state it needs; where the real object shares one notify signal between several
// properties (resultChanged, consolidatingChanged, progressChanged, cancelingChanged,
// currentJobChanged), the fake emits it whenever one of them changes.
// Methods only record their call (see CallLog) and change nothing.
CallLog {
    property var parts: []
    property var sheets: [{ row: 0, name: "Sheet 1", width: 3000, height: 1500, thickness: 0,
                            material: "", quantity: 1, autoQuantity: false, enabled: true,
                            isDefault: true }]
    property var materials: []
    property int totalQuantity: 0
    property int quantityCut: 0
    property int machineQuantity: 1
    property int editRevision: 0
    property var savedJobs: []
    property double spacing: 5
    property double resultSpacing: 5
    property var resultBasis: ({ sheets: [], spacing: 5,
                                 margins: { left: 0, top: 0, right: 0, bottom: 0 } })
    property double edgeMargin: 0
    property var edgeMargins: ({ left: 0, top: 0, right: 0, bottom: 0 })
    property bool isRunning: false
    property bool isCanceling: false
    property bool isConsolidating: false
    property bool isRefining: false
    property string consolidationStatus: ""
    property int progressCur: 0
    property int progressTot: 0
    property int progressPlaced: 0
    property var resultPolygons: []
    property var resultSheets: []
    property string resultSummary: ""
    property double resultSheetW: 0
    property double resultSheetH: 0
    property bool resultOutOfDate: false
    property bool resultPartial: false
    property var fillerParts: []
    property var utilizationTrend: []
    property double minReusableRemnant: 0
    property string saveState: "saved"
    property string saveError: ""
    property string lastSavedAt: ""
    property string currentJobId: ""
    property string currentJobName: ""
    property string jobPresetId: ""

    signal partEdited(int row)
    signal materialDensitiesChanged()
    signal cancelingChanged()
    signal consolidatingChanged()
    signal progressChanged()
    signal resultChanged()
    signal errorReported(string msg)
    signal noticeReported(string msg)
    signal resultEditFeedback(string message, bool accepted)
    signal partsImported(int addedCount)
    signal jobForked(string newJobId, string newName)
    signal jobPreviewReady(string jobId)
    signal requestTabIndex(int idx)
    signal currentJobChanged()
    signal forkDecisionRequested(string jobName, int addedCount)

    onIsCancelingChanged: cancelingChanged()
    onIsConsolidatingChanged: consolidatingChanged()
    onIsRefiningChanged: consolidatingChanged()
    onConsolidationStatusChanged: consolidatingChanged()
    onProgressCurChanged: progressChanged()
    onProgressTotChanged: progressChanged()
    onProgressPlacedChanged: progressChanged()
    onResultPolygonsChanged: resultChanged()
    onResultSheetsChanged: resultChanged()
    onResultSummaryChanged: resultChanged()
    onResultSheetWChanged: resultChanged()
    onResultSheetHChanged: resultChanged()
    onResultSpacingChanged: resultChanged()
    onResultBasisChanged: resultChanged()
    onResultPartialChanged: resultChanged()
    onCurrentJobIdChanged: currentJobChanged()
    onCurrentJobNameChanged: currentJobChanged()

    function setSpacing(mm) { return record("setSpacing", arguments, undefined) }
    function setEdgeMargin(mm) { return record("setEdgeMargin", arguments, undefined) }
    function setEdgeMargins(left, top, right, bottom) { return record("setEdgeMargins", arguments, undefined) }
    function setPartChecked(row, checked) { return record("setPartChecked", arguments, undefined) }
    function setPartQuantity(row, qty) { return record("setPartQuantity", arguments, undefined) }
    function setMachineQuantity(qty) { return record("setMachineQuantity", arguments, undefined) }
    function partQuantity(row) { return record("partQuantity", arguments, 0) }
    function setPartThickness(row, mm) { return record("setPartThickness", arguments, undefined) }
    function setPartMaterial(row, mat) { return record("setPartMaterial", arguments, undefined) }
    function fillBlankPartStock(material, thickness) { return record("fillBlankPartStock", arguments, undefined) }
    function removePart(row) { return record("removePart", arguments, undefined) }
    function addSheet() { return record("addSheet", arguments, undefined) }
    function duplicateSheet(row) { return record("duplicateSheet", arguments, undefined) }
    function duplicateSheets(rows) { return record("duplicateSheets", arguments, undefined) }
    function removeSheet(row) { return record("removeSheet", arguments, undefined) }
    function removeSheets(rows) { return record("removeSheets", arguments, undefined) }
    function setRunSheetSelection(rows) { return record("setRunSheetSelection", arguments, undefined) }
    function setSheetEnabled(row, en) { return record("setSheetEnabled", arguments, undefined) }
    function setSheetDefault(row) { return record("setSheetDefault", arguments, undefined) }
    function setSheetName(row, name) { return record("setSheetName", arguments, undefined) }
    function setSheetPresetId(row, presetId) { return record("setSheetPresetId", arguments, undefined) }
    function setSheetPresets(presets) { return record("setSheetPresets", arguments, undefined) }
    function setSheetSize(row, w, h) { return record("setSheetSize", arguments, undefined) }
    function setSheetThickness(row, mm) { return record("setSheetThickness", arguments, undefined) }
    function setSheetMaterial(row, mat) { return record("setSheetMaterial", arguments, undefined) }
    function setSheetQuantity(row, qty) { return record("setSheetQuantity", arguments, undefined) }
    function setSheetAutoQuantity(row, enabled) { return record("setSheetAutoQuantity", arguments, undefined) }
    function materialDensity(material) { return record("materialDensity", arguments, 0) }
    function defaultMaterialDensity(material) { return record("defaultMaterialDensity", arguments, 0) }
    function setMaterialDensity(material, gPerCm3) { return record("setMaterialDensity", arguments, undefined) }
    function setMinReusableRemnant(mm) { return record("setMinReusableRemnant", arguments, undefined) }
    function adoptImportedParts() { return record("adoptImportedParts", arguments, 0) }
    function clearResult() { return record("clearResult", arguments, undefined) }
    function seedDemoParts() { return record("seedDemoParts", arguments, undefined) }
    function clearParts() { return record("clearParts", arguments, undefined) }
    function addBlankPart() { return record("addBlankPart", arguments, undefined) }
    function importSvg(fileUrl) { return record("importSvg", arguments, 0) }
    function importDxf(fileUrl) { return record("importDxf", arguments, 0) }
    function importImage(fileUrl) { return record("importImage", arguments, 0) }
    function loadTemplate(name) { return record("loadTemplate", arguments, undefined) }
    function saveJob(fileUrl) { return record("saveJob", arguments, false) }
    function loadJob(fileUrl) { return record("loadJob", arguments, false) }
    function createSavedJob(requestedName) { return record("createSavedJob", arguments, "") }
    function adoptJobNamed(name) { return record("adoptJobNamed", arguments, "") }
    function adoptDemoJob(demo, madeAt) { return record("adoptDemoJob", arguments, "") }
    function ensureJobForLoadedParts() { return record("ensureJobForLoadedParts", arguments, "") }
    function hasUnsavedParts() { return record("hasUnsavedParts", arguments, false) }
    function jobGeometry(jobId) { return record("jobGeometry", arguments, ({})) }
    function jobPreview(jobId) { return record("jobPreview", arguments, ({})) }
    function loadJobPartsIntoLibrary(jobId) { return record("loadJobPartsIntoLibrary", arguments, 0) }
    function loadSavedJob(name) { return record("loadSavedJob", arguments, false) }
    function loadSavedJobById(jobId) { return record("loadSavedJobById", arguments, false) }
    function renameSavedJobById(jobId, newName) { return record("renameSavedJobById", arguments, undefined) }
    function deleteSavedJobById(jobId) { return record("deleteSavedJobById", arguments, undefined) }
    function duplicateSavedJob(jobId) { return record("duplicateSavedJob", arguments, "") }
    function restoreStoredResult(jobId) { return record("restoreStoredResult", arguments, false) }
    function hasStoredResult(jobId) { return record("hasStoredResult", arguments, false) }
    function discardJobResult(jobId) { return record("discardJobResult", arguments, undefined) }
    function setJobStatus(jobId, status) { return record("setJobStatus", arguments, undefined) }
    function setJobFavorite(jobId, favorite) { return record("setJobFavorite", arguments, undefined) }
    function jobById(jobId) { return record("jobById", arguments, ({})) }
    function interruptedJobs() { return record("interruptedJobs", arguments, []) }
    function clearInterruptedFlag(jobId) { return record("clearInterruptedFlag", arguments, undefined) }
    function ensureCurrentJob(preferredName) { return record("ensureCurrentJob", arguments, "") }
    function autosaveCurrentJob() { return record("autosaveCurrentJob", arguments, undefined) }
    function saveNow() { return record("saveNow", arguments, undefined) }
    function saveBeforeClose() { return record("saveBeforeClose", arguments, true) }
    function keepEditingCurrentJob() { return record("keepEditingCurrentJob", arguments, undefined) }
    function forkIntoNewJob() { return record("forkIntoNewJob", arguments, undefined) }
    function setRunTimeLimitMinutes(minutes) { return record("setRunTimeLimitMinutes", arguments, undefined) }
    function runTimeLimitMinutes() { return record("runTimeLimitMinutes", arguments, 0) }
    function runTimeLimitConfigured() { return record("runTimeLimitConfigured", arguments, false) }
    function runElapsedMs() { return record("runElapsedMs", arguments, 0) }
    function runNest() { return record("runNest", arguments, undefined) }
    function cancel() { return record("cancel", arguments, undefined) }
    function optimizeNest() { return record("optimizeNest", arguments, undefined) }
    function addFillerParts(fileUrl) { return record("addFillerParts", arguments, undefined) }
    function clearFillers() { return record("clearFillers", arguments, undefined) }
    function runFillFreeSpace() { return record("runFillFreeSpace", arguments, undefined) }
    function moveResultPart(sourceSheet, sourceGroupIndex, targetSheet, x, y) { return record("moveResultPart", arguments, false) }
    function rotateResultPart(sheet, groupIndex, degrees) { return record("rotateResultPart", arguments, false) }
    function exportReport(fileUrl) { return record("exportReport", arguments, false) }
    function exportSheetSummary(fileUrl, sheetIndex) { return record("exportSheetSummary", arguments, false) }
    function exportDxf(fileUrl) { return record("exportDxf", arguments, false) }
    function goToTab(idx) { return record("goToTab", arguments, undefined) }
}
