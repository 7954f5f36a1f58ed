import QtQuick

// The parts library as a card grid or a table, over `partImporter.parts`. Filtering, sorting
// and counting happen in one place, refresh(), whose result every view reads. The table's
// column widths live here too, so the header and every row read the same numbers.
Column {
    id: list

    width: parent ? parent.width : 0
    spacing: 0

    // "all", "loaded", "issues" or "failed"; any other value lets no row through.
    property string filter: "all"
    property string searchText: ""
    property string sortMode: "nameAsc"
    property string viewMode: "grid"
    property int currentRow: 0

    property var counts: ({ all: 0, loaded: 0, issues: 0, failed: 0 })
    property var visibleRows: []
    property int filteredCount: 0

    // A tick on one row (with its file name) or select-all ("*").
    signal selectionToggled(string partId, bool selected)

    // Over the visible rows, from one read of the library; entries of a previous library
    // (for the frame before the next refresh) are skipped.
    readonly property var visibleTally: {
        const parts = importer ? importer.parts : null
        const rows = parts ? parts : []
        let selectable = 0, selected = 0
        for (let i = 0; i < visibleRows.length; ++i) {
            const r = visibleRows[i]
            if (r < 0 || r >= rows.length || !isSelectable(rows[r]))
                continue
            selectable += 1
            if (rows[r].selected === true)
                selected += 1
        }
        return { selectable: selectable, selected: selected }
    }
    readonly property int selectableVisible: visibleTally.selectable
    readonly property int selectedVisible: visibleTally.selected
    readonly property bool allVisibleSelected: selectableVisible > 0
                                               && selectedVisible === selectableVisible
    readonly property var selectedVisibleRows: {
        const parts = importer ? importer.parts : null
        const rows = parts ? parts : []
        return visibleRows.filter(r => r >= 0 && r < rows.length && rows[r]
                                       && rows[r].selected === true)
    }

    // Any row can be ticked, a failed one included: the tick also picks rows for removal.
    function isSelectable(part) {
        return part !== undefined && part !== null
    }

    // Ticks or unticks every visible row in one call; rows the tab or search hides keep theirs.
    function setAllVisible(selected) {
        if (importer)
            importer.setSelectedRows(visibleRows.slice(), selected)
        selectionToggled("*", selected)
    }

    onFilterChanged: refresh()
    onSearchTextChanged: refresh()
    onSortModeChanged: refresh()
    Component.onCompleted: refresh()

    readonly property var importer: typeof partImporter !== "undefined" ? partImporter : null

    Connections {
        target: list.importer
        function onPartsChanged() { list.refresh() }
    }

    // The library rows, read once (each read converts the whole list).
    function readParts() {
        const parts = importer ? importer.parts : null
        return parts ? parts : []
    }

    function matchesSearch(part, needle) {
        if (needle === "")
            return true
        const fields = [part.name, part.fileName, part.material]
        for (let i = 0; i < fields.length; ++i) {
            const text = fields[i] === undefined || fields[i] === null ? "" : String(fields[i])
            if (text.toLowerCase().indexOf(needle) >= 0)
                return true
        }
        return false
    }

    function passesFilter(part) {
        return filter === "all" ? true
             : (filter === "loaded" || filter === "issues" || filter === "failed")
               && part.partStatus === filter
    }

    function accepts(part) {
        return passesFilter(part) && matchesSearch(part, searchText.trim().toLowerCase())
    }

    function number(v) {
        const n = Number(v)
        return isNaN(n) ? 0 : n
    }

    function text(v) {
        return v === undefined || v === null ? "" : String(v)
    }

    // Orders two entries {row, part}; 0 for a tie.
    function compareEntries(a, b) {
        switch (sortMode) {
        case "nameAsc": return text(a.part.name).localeCompare(text(b.part.name))
        case "nameDesc": return text(b.part.name).localeCompare(text(a.part.name))
        case "qtyDesc": return number(b.part.qty) - number(a.part.qty)
        case "qtyAsc": return number(a.part.qty) - number(b.part.qty)
        case "cutDesc": return number(b.part.totalCut) - number(a.part.totalCut)
        case "sizeDesc": return number(b.part.widthMm) - number(a.part.widthMm)
        case "sizeAsc": return number(a.part.widthMm) - number(b.part.widthMm)
        case "addedDesc": return b.row - a.row
        case "addedAsc": return a.row - b.row
        default: return 0
        }
    }

    function refresh() {
        const parts = readParts()
        const tally = { all: 0, loaded: 0, issues: 0, failed: 0 }
        const needle = searchText.trim().toLowerCase()
        const entries = []
        for (let row = 0; row < parts.length; ++row) {
            const part = parts[row]
            tally.all += 1
            if (part.partStatus === "loaded" || part.partStatus === "issues"
                    || part.partStatus === "failed")
                tally[part.partStatus] += 1
            if (passesFilter(part) && matchesSearch(part, needle))
                entries.push({ row: row, part: part })
        }
        // Ties keep library order, whatever the engine's sort does with equal keys.
        entries.sort((a, b) => compareEntries(a, b) || a.row - b.row)
        counts = tally
        visibleRows = entries.map(e => e.row)
        filteredCount = visibleRows.length
    }

    // The row map at `row`, or undefined for an index outside the library.
    function partAt(row) {
        const parts = readParts()
        return row >= 0 && row < parts.length ? parts[row] : undefined
    }

    function setRow(row, role, value) {
        if (!importer)
            return
        const parts = readParts()
        if (!(row >= 0 && row < parts.length))
            return
        switch (role) {
        case "qty": importer.setQuantity(row, value); break
        case "name": importer.setName(row, value); break
        case "selected": importer.setSelected(row, value); break
        case "material": importer.setMaterial(row, value); break
        case "thickness": importer.setThickness(row, value); break
        }
    }

    // Fixed columns, left to right: tick box, preview, name, material, thickness, the two
    // dimensions, quantity, status, delete.
    readonly property int colCheck: 28
    readonly property int colPreview: 64
    readonly property int colThickness: 66
    readonly property int colDimX: 78
    readonly property int colDimY: 78
    readonly property int colQty: 92
    readonly property int colStatus: 96
    readonly property int colDelete: 36
    readonly property int colGap: 12
    readonly property int nameMinimum: 120

    // Width of the row less the name: both 12 px margins, the columns that always show and the
    // five gaps between them.
    readonly property real _fixedWidth: 24 + colCheck + colPreview + colQty + colStatus + colDelete
                                        + 5 * colGap
    readonly property int _materialWidth: Math.trunc(Math.max(88, Math.min(124, 0.11 * width)))

    // An optional column shows only while the row still fits in the list with the name at its
    // minimum, least important first to go: material, then thickness, then the dimensions.
    readonly property bool showDims: width - _fixedWidth - (colDimX + colDimY + 2 * colGap)
                                     >= nameMinimum
    readonly property bool showThickness: showDims
                                          && width - _fixedWidth - (colDimX + colDimY + 2 * colGap)
                                             - (colThickness + colGap) >= nameMinimum
    readonly property bool showMaterial: showThickness
                                         && width - _fixedWidth - (colDimX + colDimY + 2 * colGap)
                                            - (colThickness + colGap) - (_materialWidth + colGap)
                                            >= nameMinimum

    readonly property int colMaterial: showMaterial ? _materialWidth : 0
    readonly property int visibleGaps: 5 + (showDims ? 2 : 0) + (showMaterial ? 1 : 0)
                                       + (showThickness ? 1 : 0)
    readonly property int colName: Math.trunc(Math.max(nameMinimum,
        width - 24 - (colCheck + colPreview + colMaterial + (showThickness ? colThickness : 0)
                      + (showDims ? colDimX + colDimY : 0) + colQty + colStatus + colDelete)
        - colGap * visibleGaps))

    // Display text of a length in millimetres; a missing or non-positive one is a dash.
    function mm(v) {
        if (v === undefined || v === null || !(Number(v) > 0))
            return "\u2014"
        return Number(v).toFixed(1) + " mm"
    }
}
