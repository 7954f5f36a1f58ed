import QtQuick

// Test double of the part importer (the parts library). Rows use the real keys: partId, name,
// fileName, qty, material, thickness, partStatus ("loaded", "issues", "failed"), statusNote, …
// The counts follow `parts`; a test sets `parts` and the import progress properties directly.
CallLog {
    property var parts: []
    property int count: parts.length
    property int loadedCount: parts.filter(p => p.partStatus === "loaded").length
    property int issuesCount: parts.filter(p => p.partStatus === "issues").length
    property int failedCount: parts.filter(p => p.partStatus === "failed").length
    property int selectedCount: parts.filter(p => p.selected === true).length
    property int machineQuantity: 1
    property int totalQuantity: parts.filter(p => p.selected === true && p.partStatus !== "failed")
                                     .reduce((sum, p) => sum + Math.max(1, Math.floor(Number(p.qty) || 0)), 0)
    property bool importing: false
    property int importDone: 0
    property int importTotal: 0
    property string importCurrentFile: ""

    // As the importer: rows first..last changed in place under `keys`, just before the
    // partsChanged of the same change. Only editRows emits it.
    signal rowsEdited(int first, int last, var keys)
    // How many times a row was read alone, through part().
    property int rowReads: 0

    signal importFailed(string fileName, string reason)
    signal importFinished(int added, int failed)
    signal importProgressChanged()
    signal noticeReported(string message)

    onImportingChanged: importProgressChanged()
    onImportDoneChanged: importProgressChanged()
    onImportTotalChanged: importProgressChanged()
    onImportCurrentFileChanged: importProgressChanged()

    function part(row) {
        rowReads += 1
        return row >= 0 && row < parts.length ? Object.assign({}, parts[row]) : ({})
    }
    function rowValues(key) { return parts.map(p => p[key]) }
    // An in-place edit as the importer makes one: rows first..last become `rows`, whose
    // changed keys are `keys`.
    function editRows(first, last, keys, rows) {
        const next = parts.slice()
        for (let r = first; r <= last; ++r)
            next[r] = rows[r - first]
        rowsEdited(first, last, keys)
        parts = next
    }

    function restoreParts(storedParts, machineQty) { return record("restoreParts", arguments, 0) }
    function importFile(fileUrl) { return record("importFile", arguments, 0) }
    function importFiles(fileUrls) { return record("importFiles", arguments, 0) }
    function cancelImport() { return record("cancelImport", arguments, undefined) }
    function setQuantity(row, qty) { return record("setQuantity", arguments, undefined) }
    function setName(row, name) { return record("setName", arguments, undefined) }
    function setMaterial(row, material) { return record("setMaterial", arguments, undefined) }
    function setThickness(row, thickness) { return record("setThickness", arguments, undefined) }
    function fillBlankStock(material, thickness) { return record("fillBlankStock", arguments, undefined) }
    function setImportStock(material, thickness) { return record("setImportStock", arguments, undefined) }
    function setSelected(row, selected) { return record("setSelected", arguments, undefined) }
    function setAllSelected(selected) { return record("setAllSelected", arguments, undefined) }
    function setSelectedRows(rows, selected) { return record("setSelectedRows", arguments, undefined) }
    function removePart(row) { return record("removePart", arguments, undefined) }
    function removeParts(rows) { return record("removeParts", arguments, 0) }
    function clear() { return record("clear", arguments, undefined) }
    function loadDemoJob(job) { return record("loadDemoJob", arguments, 0) }
    function setMachineQuantity(qty) { return record("setMachineQuantity", arguments, undefined) }
}
