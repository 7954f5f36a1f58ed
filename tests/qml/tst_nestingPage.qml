import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/ui"
import "qrc:/pages"

// The Nesting page over the fake controllers: its empty state and console, the checks and the
// call order of a start, and the hand-off of a settled run to Review.
TestCase {
    id: testCase
    name: "NestingPage"
    width: 1600
    height: 1000
    when: windowShown
    visible: true

    // The main window as the page sees it: the page's notifications land here.
    QtObject {
        id: win
        property var lines: []
        function notify(msg, level) {
            lines = lines.concat([{ msg: msg, level: level }])
        }
    }

    // The page's room in a 1280 × 800 window.
    Item {
        id: host1280
        width: 1036
        height: 752
    }

    Component {
        id: pageComponent
        NestingPage {
            anchors.fill: parent
            property var routes: []
            onNavigate: route => routes = routes.concat([route])
        }
    }

    function sheetRow(name, enabled, isDefault, presetId) {
        return { row: 0, name: name, width: 3000, height: 1500, thickness: 0, material: "",
                 quantity: 1, autoQuantity: false, enabled: enabled, isDefault: isDefault,
                 presetId: presetId === undefined ? "" : presetId }
    }

    function selectedPart(id) {
        return { partId: id, name: "Part " + id, qty: 2, selected: true, partStatus: "loaded",
                 previewPath: "M0 0 L10 0 L10 10 Z", previewWidth: 10, previewHeight: 10 }
    }

    function init() {
        nester.reset()
        nester.isRunning = false
        nester.isConsolidating = false
        nester.isCanceling = false
        nester.resultSheets = []
        nester.resultOutOfDate = false
        nester.currentJobId = ""
        nester.sheets = [sheetRow("Sheet 1", true, true)]
        partImporter.reset()
        partImporter.parts = []
        win.lines = []
        Theme.windowWidth = 1440
    }

    function cleanupTestCase() {
        Theme.windowWidth = 1440
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        return page
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found !== null, "no child " + name)
        return found
    }

    // The nester calls made by a start, from the first one the page itself makes.
    function startCalls(from) {
        return nester.calls.slice(from).map(c => c.name)
    }

    // With no parts (no job open) the bar ticks neither the parts nor the sheets, and the
    // sheets only once there are parts to cut from them; earlier steps still take a click.
    function test_workflowBarTicksOnlyWhatTheJobHas() {
        const page = makePage()
        const bar = child(page, "workflowBar")
        const ticked = () => [0, 1, 2].map(i => child(child(bar, "step" + i), "tick").visible)
        compare(ticked(), [false, false, false])
        mouseClick(child(child(bar, "step1"), "clickTarget"))
        compare(page.routes, ["sheets"])
        partImporter.parts = [selectedPart("a")]
        compare(ticked(), [true, true, false])
        nester.sheets = []
        compare(ticked(), [true, false, false])
    }

    function test_emptyStateUntilPartsAreSelected() {
        const page = makePage()
        verify(child(page, "emptyState").visible)
        compare(child(page, "runToolbar").visible, false)
        compare(child(page, "outputGrid").visible, false)
        compare(nester.callCount("setRunTimeLimitMinutes"), 1,
                "the hidden toolbar still sets the limit")
        mouseClick(child(page, "goToPartsButton"))
        compare(page.routes, ["parts"])
        compare(win.lines, [], "arriving early raises no notification")

        partImporter.parts = [selectedPart("a")]
        compare(child(page, "emptyState").visible, false)
        verify(child(page, "runToolbar").visible)
        verify(child(page, "outputGrid").visible)
    }

    // Opening applies the default preset only to work without a saved job.
    function test_openingLeavesASavedJobsStockAlone_data() {
        return [
            { tag: "no job", jobId: "", applied: true },
            { tag: "saved job open", jobId: "job-1", applied: false }
        ]
    }

    function test_openingLeavesASavedJobsStockAlone(data) {
        nester.currentJobId = data.jobId
        nester.spacing = 1
        makePage()
        compare(nester.callCount("setSheetName") > 0, data.applied)
        compare(nester.callCount("setRunSheetSelection") > 0, data.applied)
        if (!data.applied)
            compare(nester.callsTo("setSpacing"), [], "nor does the toolbar push the spacing")
    }

    function test_startRefusals_data() {
        return [
            { tag: "nothing selected", parts: [], sheets: [sheetRow("S", true, true)],
              message: "No parts selected. Import or select parts in the Parts Library first.",
              level: Toast.Warning, route: "parts" },
            { tag: "no sheet rows", parts: [selectedPart("a")], sheets: [],
              message: "No sheets are set up. Add one in Sheet Setup first.",
              level: Toast.Warning, route: "sheets" }
        ]
    }

    function test_startRefusals(data) {
        nester.currentJobId = "job-1"
        partImporter.parts = data.parts
        nester.sheets = data.sheets
        const page = makePage()
        const from = nester.calls.length
        page.startNest()
        compare(win.lines, [{ msg: data.message, level: data.level }])
        compare(page.routes, [data.route])
        compare(startCalls(from).indexOf("runNest"), -1)
        compare(startCalls(from).indexOf("adoptImportedParts"), -1)
        compare(page.autoReview, false)
    }

    function preset(id, name, isDefault) {
        return { presetId: id, name: name, material: "Mild Steel", materialShort: "MS",
                 length: 3000, width: 1500, thickness: "2", margin: 5, gap: 5,
                 isDefault: isDefault, favorite: false }
    }

    // With no sheet enabled the run falls back to the job's row of the preset in use, else to
    // its default row, and says which; only the preset in use is called the default. The row
    // of a preset is the one taken from it, whatever the rows are named.
    function test_startFallsBackToTheDefaultSheet_data() {
        return [
            { tag: "job's default row, another preset in use",
              presets: [preset("MS", "MS Standard", true)],
              sheets: [sheetRow("Plain", false, false), sheetRow("Shop default", false, true)],
              row: 1,
              message: "No sheet was selected — using this job's default sheet, Shop default." },
            { tag: "the second preset made default",
              presets: [preset("A", "Preset A", false), preset("B", "Preset B", true)],
              sheets: [sheetRow("Preset A", false, true, "A"), sheetRow("Preset B", false, false, "B")],
              row: 1, message: "No sheet was selected — using your default, Preset B." },
            { tag: "row of the preset in use marked default",
              presets: [preset("A", "Preset A", true), preset("B", "Preset B", false)],
              sheets: [sheetRow("Preset B", false, false, "B"), sheetRow("Preset A", false, true, "A")],
              row: 1, message: "No sheet was selected — using your default, Preset A." },
            { tag: "row renamed after taken from the preset in use",
              presets: [preset("A", "Preset A", true)],
              sheets: [sheetRow("Shop default", false, true), sheetRow("Offcut", false, false, "A")],
              row: 1, message: "No sheet was selected — using your default, Offcut." },
            { tag: "a row of the job's own named like the preset in use",
              presets: [preset("A", "Preset A", true)],
              sheets: [sheetRow("Preset A", false, false), sheetRow("Own", false, true)],
              row: 1, message: "No sheet was selected — using this job's default sheet, Own." }
        ]
    }

    function test_startFallsBackToTheDefaultSheet(data) {
        const presets = MockBackend.sheetPresets
        MockBackend.sheetPresets = data.presets
        nester.currentJobId = "job-1"
        partImporter.parts = [selectedPart("a")]
        nester.sheets = data.sheets
        nester.returns = { adoptImportedParts: 1 }
        const page = makePage()
        const from = nester.calls.length
        page.startNest()
        const calls = startCalls(from)
        const enabled = nester.lastArgs("setSheetEnabled")
        const selected = nester.lastArgs("setRunSheetSelection")
        MockBackend.sheetPresets = presets
        // An open job nests with its own spacing.
        compare(calls, ["setSheetEnabled", "setRunSheetSelection", "adoptImportedParts",
                        "runNest"])
        compare(enabled, [data.row, true])
        compare(selected, [[data.row]])
        compare(win.lines, [{ msg: data.message, level: Toast.Info }])
        compare(page.routes, [])
    }

    // Without a saved job the start puts the default preset on the controller before anything.
    function test_startAppliesTheDefaultPresetFirst() {
        partImporter.parts = [selectedPart("a")]
        nester.returns = { adoptImportedParts: 1 }
        const page = makePage()
        const from = nester.calls.length
        page.startNest()
        const calls = startCalls(from)
        compare(calls[0], "setSheetName")
        verify(calls.indexOf("setRunSheetSelection") < calls.indexOf("adoptImportedParts"))
        compare(calls.slice(-3), ["adoptImportedParts", "setSpacing", "runNest"])
    }

    function test_nothingAdoptedStartsNoRun() {
        nester.currentJobId = "job-1"
        partImporter.parts = [selectedPart("a")]
        nester.returns = { adoptImportedParts: 0 }
        const page = makePage()
        const from = nester.calls.length
        page.startNest()
        compare(startCalls(from), ["adoptImportedParts"])
        compare(win.lines, [{ msg: "None of the selected parts have a usable outline to nest.",
                              level: Toast.Error }])
        compare(page.autoReview, false)
    }

    // A run started here goes to Review once, when it settles; a refused run disarms.
    function test_settledRunHandsOffOnce() {
        nester.currentJobId = "job-1"
        partImporter.parts = [selectedPart("a")]
        nester.returns = { adoptImportedParts: 1 }
        const page = makePage()
        const startRun = name => {
            if (name === "runNest")
                nester.isRunning = true
        }
        nester.called.connect(startRun)
        mouseClick(child(page, "transportButton"))
        nester.called.disconnect(startRun)
        verify(page.autoReview)
        compare(nester.callCount("runNest"), 1)

        nester.resultSheets = [{ index: 1, name: "S", width: 3000, height: 1500, utilization: 0.5,
                                 parts: 1, groups: [], partMix: [] }]
        nester.isConsolidating = true
        nester.isRunning = false
        compare(page.routes, [], "not before the optimisation pass is over")
        nester.isConsolidating = false
        compare(page.routes, ["review"])
        compare(page.autoReview, false)

        // An Optimize afterwards settles again and stays.
        nester.isConsolidating = true
        nester.isConsolidating = false
        compare(page.routes, ["review"])
    }

    function test_refusedRunDisarms() {
        nester.currentJobId = "job-1"
        partImporter.parts = [selectedPart("a")]
        nester.returns = { adoptImportedParts: 1 }
        const page = makePage()
        page.startNest()
        compare(nester.callCount("runNest"), 1)
        compare(page.autoReview, false)
    }

    function test_openingOverASettledResultStays() {
        partImporter.parts = [selectedPart("a")]
        nester.resultSheets = [{ index: 1, name: "S", width: 3000, height: 1500, utilization: 0.5,
                                 parts: 1, groups: [], partMix: [] }]
        const page = makePage()
        wait(50)
        compare(page.routes, [])
        compare(child(page, "jobPanel").resultSheetIndex, 0)
    }

    // Regression: after the job's sheet changed, the card beside a nest out of date still gave
    // the size the nest was cut on while Nest Again used the new one. It shows what the next
    // nest uses until that nest is made.
    function test_aNestOutOfDateLeavesTheJobPanelOnTheNextRun() {
        partImporter.parts = [selectedPart("a")]
        nester.sheets = [{ name: "S", width: 2440, height: 1220, enabled: true, quantity: 1 }]
        nester.resultSheets = [{ index: 1, name: "S", width: 2500, height: 1250, utilization: 0.5,
                                 parts: 1, groups: [], partMix: [] }]
        nester.resultOutOfDate = true
        const page = makePage()
        const panel = child(page, "jobPanel")
        compare(panel.resultSheetIndex, -1)
        compare(child(panel, "kicker").text, "Stock for this run")
        nester.resultOutOfDate = false
        compare(panel.resultSheetIndex, 0)
    }

    function test_stopAndOptimizeGoToTheController() {
        partImporter.parts = [selectedPart("a")]
        const page = makePage()
        nester.isRunning = true
        mouseClick(child(page, "transportButton"))
        compare(nester.callCount("cancel"), 1)
        nester.isRunning = false
        nester.resultSheets = [{ index: 1, name: "S", width: 3000, height: 1500, utilization: 0.5,
                                 parts: 1, groups: [], partMix: [] }]
        mouseClick(child(page, "optimizeButton"))
        compare(nester.callCount("optimizeNest"), 1)
        compare(page.autoReview, false, "Optimize stays on the page")
    }

    function test_jobPanelInputs() {
        partImporter.parts = [selectedPart("a")]
        const page = makePage()
        const panel = child(page, "jobPanel")
        const bar = child(page, "runToolbar")
        compare(panel.resultSheetIndex, -1)
        // What the next nest uses: the controller's values, not the preset's.
        nester.spacing = 7.5
        nester.edgeMargins = { left: 4, top: 6, right: 4, bottom: 6 }
        compare(panel.partGap, 7.5)
        compare(panel.edgeMarginText, "T\u00a06 · R\u00a04 · B\u00a06 · L\u00a04\u00a0mm")
        verify(bar.partSpacing !== 7.5)
        panel.navigate("sheets")
        compare(page.routes, ["sheets"])
    }

    // Regression: a run started over a nest out of date at 1280 × 800 drew the progress bar and
    // the sheet past the result card, under the job card: the header kept the width of figures
    // it no longer showed.
    function test_aRunOverANestOutOfDateStaysInsideTheResultCard() {
        Theme.windowWidth = 1280
        partImporter.parts = [selectedPart("a")]
        nester.resultSheets = [{ index: 1, name: "S", width: 2440, height: 1220, utilization: 0.8,
                                 parts: 60, groups: [], partMix: [] }]
        nester.resultOutOfDate = true
        const page = createTemporaryObject(pageComponent, host1280)
        waitForRendering(page)
        nester.isRunning = true
        nester.progressTot = 150
        nester.progressCur = 150
        nester.resultSheets = [{ index: 1, name: "S", width: 3000, height: 1500, utilization: 0.8,
                                 parts: 110, groups: [], partMix: [] }]
        waitForRendering(page)
        const card = child(page, "resultPanel")
        const jobCard = child(page, "jobPanel")
        for (const name of ["header", "progressBar", "canvas"]) {
            const item = child(card, name)
            const right = item.mapToItem(page, item.width, 0).x
            verify(right <= card.mapToItem(page, card.width, 0).x, name + " ends at " + right)
            verify(right < jobCard.mapToItem(page, 0, 0).x, name)
        }
    }

    // Regression: at 1280 × 800 the job card of a job keeping its own sheet drew its note over
    // the material, thickness and gap, and the utilisation over the edge margin: the row of
    // figures kept the height it had before its size wrapped.
    function test_theJobCardOfAJobOfItsOwnDrawsNothingOverItsFigures() {
        Theme.windowWidth = 1280
        // The page is on screen before the job is opened, as when a job is opened from Home.
        const page = createTemporaryObject(pageComponent, host1280)
        waitForRendering(page)
        partImporter.parts = [selectedPart("a")]
        nester.currentJobId = "job-1"
        nester.resultSheets = [{ index: 1, name: "Sheet 1", width: 3000, height: 1500,
                                 utilization: 0.006, parts: 6, groups: [], partMix: [] }]
        waitForRendering(page)
        const panel = child(page, "jobPanel")
        verify(panel.keepsOwnSheet)
        const note = child(panel, "ownSheetNote")
        const top = item => item.mapToItem(panel, 0, 0).y
        const bottom = item => item.mapToItem(panel, 0, item.height).y
        const rows = ["spec_size", "spec_material", "spec_thickness", "spec_gap", "spec_margin"]
        for (let i = 1; i < rows.length; ++i) {
            verify(bottom(child(panel, rows[i - 1])) <= top(child(panel, rows[i])) + 0.5,
                   rows[i - 1] + " runs into " + rows[i])
        }
        verify(bottom(child(panel, "spec_margin")) <= top(note) + 0.5, "the note runs over the edge margin")
        verify(note.contentHeight <= note.height + 0.5, "the note's lines leave its place")
        verify(bottom(note) <= top(child(panel, "outcomeBlock")) + 0.5, "the utilisation runs over the note")
    }

    // Below 1100 px the job panel sits under a result panel of at least 320 px.
    function test_narrowWindowStacksThePanels() {
        partImporter.parts = [selectedPart("a")]
        const page = makePage()
        const result = child(page, "resultPanel")
        const job = child(page, "jobPanel")
        waitForRendering(page)
        verify(job.x > result.x + result.width - 1, "side by side at 1440 px")
        compare(job.width, Theme.panelWidth)

        Theme.windowWidth = 1099
        tryVerify(() => job.y >= result.y + result.height)
        verify(result.height >= 320)
        compare(job.width, result.width)
    }
}
