import QtQuick
import QtQuick.Controls
import "../ui"
import "../style/Orbelant" as Styled

// The parts library as a card grid or a table, over `partImporter.parts`. Filtering, sorting
// and counting happen in one place, refresh(), whose result every view reads. The table's
// column widths live here too, so the header and every row read the same numbers. The list
// never writes into a row: every edit goes to the importer and comes back as `partsChanged`.
Column {
    id: list

    width: parent ? parent.width : 0
    spacing: 0

    // "all", "loaded", "issues" or "failed"; any other value lets no row through.
    property string filter: "all"
    property string searchText: ""
    property string sortMode: "nameAsc"
    // "grid" for the tiles, "list" for the table.
    property string viewMode: "grid"
    // The grid's target tile width: it fits as many columns as this allows and then shares
    // the whole width between them.
    property int cardWidth: 210
    property int cardSpacing: 16
    property int currentRow: 0
    // A table row: low enough that a 1280 × 800 window shows more than three of them.
    readonly property int tableRowHeight: 46
    // status text -> { label, fg, bg }; null: tiles and rows use their own fallbacks.
    property var statusStyleFn: null

    property string fontFamily: "Inter"
    property string monoFontFamily: "IBM Plex Mono"
    property int fontMicro: 9
    property int fontTiny: 11
    property int fontSmall: 12
    property int fontBody: 13
    property int fontMedium: 14
    property int fontLarge: 16

    property color surfaceColor: "#FFFFFF"
    property color previewBg: "#F7FAFD"
    property color borderColor: "#E4E7EE"
    property color textColor: "#0F1B33"
    property color mutedColor: "#5B6B85"
    property color faintColor: "#8B96AA"
    property color accentColor: "#2F6FED"
    property color accentHover: "#2862D8"
    property color accentPressed: "#2055BD"
    property color accentTextColor: "#FFFFFF"
    property color accentSoft: "#EAF0FE"
    property color hoverColor: "#F6F7FA"
    property color hoverSurfaceColor: "#FBFCFE"
    property color pressedColor: "#F2F5FA"
    property color borderStrongColor: "#C7D7EF"
    property color starColor: "#F5A623"
    property color starOffColor: "#D9DEE8"
    property color dividerColor: "#EDF2F8"
    property color previewFill: "#8FA3B8"
    property color previewStroke: "#5B6B85"
    property color dangerColor: "#C23B3B"
    property color dangerSoftColor: "#FCEAEA"
    // The information mark of a part that loaded with a note.
    property color infoColor: "#2F6FED"
    property color infoSoftColor: "#EAF0FE"
    property color headerBg: "#F8FBFF"

    property var counts: ({ all: 0, loaded: 0, issues: 0, failed: 0 })
    property var visibleRows: []
    property int filteredCount: 0
    // The row the single-part dialog asks about; -1 while none waits.
    property int pendingDeleteRow: -1
    // The part id of that row when the dialog opened, so the confirmation finds the same part.
    property string _pendingDeleteId: ""
    property bool headerPinned: false

    // The library rows, read whole only when rows come, go or move and patched by edits; the
    // tally, the lookups and the delegates share them. The array is patched in place, so what
    // reads a row also reads `rowRevision`, raised at every change.
    property var _rows: []
    readonly property var parts: _rows
    property int rowRevision: 0
    // Raised when a tick may have changed: the selection tally reads the shown rows again.
    property int _selectionRevision: 0
    // The part of the list the host's scroll area shows, in the list's own coordinates. Only
    // the rows in and near it get delegates; a negative height (no host scrolls) shows them all.
    property real viewportTop: 0
    property real viewportHeight: -1
    readonly property int partCount: importer ? importer.count : 0

    // A row that has just left the library while a delegate that showed it is torn down.
    readonly property var emptyPart: ({
        partStatus: "loaded", name: "", nameTag: 0, statusNote: "", fileName: "", material: "",
        thickness: "", widthMm: 0, heightMm: 0, qty: 1, selected: false, previewPath: "",
        previewWidth: 0, previewHeight: 0,
        contourArea: 0, holeArea: 0, netArea: 0, contourCut: 0, holeCut: 0, totalCut: 0,
        holeCount: 0
    })

    readonly property alias stickyHeader: tableHeader

    // A tile's action with the row's file name; after a confirmed removal, "" and "deleted".
    signal actionRequested(string partId, string action)
    signal favoriteToggled(string partId, bool favorite)
    // A tick on one row (with its file name) or select-all ("*").
    signal selectionToggled(string partId, bool selected)
    // A table row was clicked or a tile asked for an action; `currentRow` is already the row.
    signal partActivated(int row)

    // Over the visible rows; entries of a previous library (for the frame before the next
    // refresh) are skipped.
    readonly property var visibleTally: {
        _selectionRevision
        const rows = _rows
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
        _selectionRevision
        const rows = _rows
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

    readonly property var importer: typeof partImporter !== "undefined" && partImporter
                                    ? partImporter : null

    LibraryRows {
        id: library
        importer: list.importer
        onReloaded: list.refresh()
        onPatched: (first, last, keys) => list._followEdit(first, last, keys)
    }

    // The library's rows as they are now.
    function readParts() {
        return library.store.rows
    }

    function reload() {
        library.reload()
    }

    // The row keys that decide which rows show and in which order.
    function _orderKeys() {
        const keys = ["partStatus"]
        if (searchText.trim() !== "")
            keys.push("name", "fileName", "material")
        switch (sortMode) {
        case "nameAsc": case "nameDesc": keys.push("name"); break
        case "qtyAsc": case "qtyDesc": keys.push("qty"); break
        case "cutDesc": keys.push("totalCut"); break
        case "sizeAsc": case "sizeDesc": keys.push("widthMm"); break
        }
        return keys
    }

    // Rows first..last changed in place under `keys`: the delegates read their rows again, and
    // only an edit of a key the filter or the order reads moves rows in the view.
    function _followEdit(first, last, keys) {
        const orderKeys = _orderKeys()
        const moves = keys.some(k => orderKeys.indexOf(k) >= 0)
        if (keys.indexOf("partStatus") >= 0 || (moves && last - first + 1 > library.rowReadLimit)) {
            refresh()
            return
        }
        if (moves) {
            let rows = visibleRows
            for (let r = first; r <= last; ++r)
                rows = _placed(rows, r)
            if (rows !== visibleRows) {
                visibleRows = rows
                filteredCount = rows.length
            }
        }
        if (keys.indexOf("selected") >= 0)
            _selectionRevision += 1
        rowRevision += 1
    }

    // `shown` with library row `row` where the filter and the order now put it: the same array
    // when it stays where it is, else a new one.
    function _placed(shown, row) {
        const part = _rows[row]
        const entry = { row: row, part: part }
        const order = (a, b) => compareEntries(a, b) || a.row - b.row
        const at = shown.indexOf(row)
        const wanted = part !== undefined && accepts(part)
        if (at >= 0 && wanted) {
            const before = at > 0 ? { row: shown[at - 1], part: _rows[shown[at - 1]] } : null
            const after = at + 1 < shown.length ? { row: shown[at + 1], part: _rows[shown[at + 1]] }
                                                : null
            if ((!before || order(before, entry) < 0) && (!after || order(entry, after) < 0))
                return shown
        }
        if (at < 0 && !wanted)
            return shown
        const rows = shown.slice()
        if (at >= 0)
            rows.splice(at, 1)
        if (wanted) {
            let lo = 0
            let hi = rows.length
            while (lo < hi) {
                const mid = (lo + hi) >> 1
                if (order({ row: rows[mid], part: _rows[rows[mid]] }, entry) < 0)
                    lo = mid + 1
                else
                    hi = mid
            }
            rows.splice(lo, 0, row)
        }
        return rows
    }

    // The start index is the host's business; the whole view is rebuilt either way.
    function appendFrom(startIndex) {
        reload()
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
        _rows = parts
        rowRevision += 1
        _selectionRevision += 1
        if (!sameTally(counts, tally))
            counts = tally
        // The views make one delegate per visible row: an edit that leaves the rows and their
        // order as they were keeps the delegates, which then only read their row again.
        const rows = entries.map(e => e.row)
        if (!sameRows(visibleRows, rows))
            visibleRows = rows
        filteredCount = visibleRows.length
    }

    function sameRows(a, b) {
        if (!a || !b || a.length !== b.length)
            return false
        for (let i = 0; i < a.length; ++i) {
            if (a[i] !== b[i])
                return false
        }
        return true
    }

    function sameTally(a, b) {
        return a && b && a.all === b.all && a.loaded === b.loaded && a.issues === b.issues
               && a.failed === b.failed
    }

    // The row map at `row`, or undefined for an index outside the library.
    function partAt(row) {
        const parts = _rows
        return row >= 0 && row < parts.length ? parts[row] : undefined
    }

    function setRow(row, role, value) {
        if (!importer || !(row >= 0 && row < importer.count))
            return
        switch (role) {
        case "qty": importer.setQuantity(row, value); break
        case "name": importer.setName(row, value); break
        case "selected": importer.setSelected(row, value); break
        case "material": importer.setMaterial(row, value); break
        case "thickness": importer.setThickness(row, value); break
        }
    }

    // After rows left the library: the current mark stays on its index unless that is gone.
    function clampCurrentRow() {
        const count = importer ? importer.count : 0
        if (currentRow >= count)
            currentRow = Math.max(0, count - 1)
    }

    // Asks before removing one row; the dialog names the part.
    function removeRow(row) {
        if (!importer || row < 0 || row >= importer.count)
            return
        const part = partAt(row)
        _pendingDeleteId = part && part.partId !== undefined && part.partId !== null
                           ? String(part.partId) : ""
        pendingDeleteRow = row
        deleteDialog.open()
    }

    function confirmRemoveRow(row) {
        if (!importer || row < 0 || row >= importer.count)
            return
        importer.removePart(row)
        clampCurrentRow()
        actionRequested("", "deleted")
    }

    // Asks before removing the rows this tab shows ticked; the dialog keeps a snapshot.
    function requestRemoveSelected() {
        const rows = selectedVisibleRows.slice()
        if (rows.length === 0)
            return
        const parts = _rows
        bulkDeleteDialog.targetIds = rows.map(r => parts[r] && parts[r].partId !== undefined
                                                   && parts[r].partId !== null
                                                   ? String(parts[r].partId) : "")
        bulkDeleteDialog.targetRows = rows
        bulkDeleteDialog.open()
    }

    function confirmRemoveSelected(rows) {
        if (!importer || !rows || rows.length === 0)
            return
        const removed = importer.removeParts(rows)
        if (!(removed > 0))
            return
        clampCurrentRow()
        actionRequested("", "deleted")
    }

    // Where the parts that a dialog asked about are now. A kept row that still holds its part
    // stays; a part that moved is found by its id; a part that left is dropped, never replaced
    // by whatever took its place. A row kept without an id is taken at its index.
    function locateParts(keptRows, keptIds) {
        const parts = readParts()
        const found = []
        for (let i = 0; i < keptRows.length; ++i) {
            const row = keptRows[i]
            const id = keptIds[i] === undefined ? "" : keptIds[i]
            let at = -1
            if (id === "") {
                at = row >= 0 && row < parts.length ? row : -1
            } else if (row >= 0 && row < parts.length && String(parts[row].partId) === id) {
                at = row
            } else {
                for (let r = 0; r < parts.length; ++r) {
                    if (String(parts[r].partId) === id && found.indexOf(r) < 0) {
                        at = r
                        break
                    }
                }
            }
            if (at >= 0 && found.indexOf(at) < 0)
                found.push(at)
        }
        return found
    }

    function _confirmPendingRow() {
        const row = pendingDeleteRow
        const id = _pendingDeleteId
        pendingDeleteRow = -1
        _pendingDeleteId = ""
        const found = locateParts([row], [id])
        if (found.length === 1)
            confirmRemoveRow(found[0])
    }

    function _confirmTargetRows() {
        const rows = bulkDeleteDialog.targetRows
        const ids = bulkDeleteDialog.targetIds
        bulkDeleteDialog.targetRows = []
        bulkDeleteDialog.targetIds = []
        const found = locateParts(rows, ids)
        if (found.length > 0)
            confirmRemoveSelected(found)
    }

    // Takes the keyboard focus from a quantity field in use (which commits it), then makes
    // the row current.
    function activateRow(row) {
        list.forceActiveFocus()
        currentRow = row
        partActivated(row)
    }

    function tableStatusStyle(status) {
        if (statusStyleFn)
            return statusStyleFn(status)
        return { label: text(status), fg: mutedColor, bg: hoverColor }
    }

    // Fixed columns, left to right: tick box, preview, name, material, thickness, the two
    // dimensions, quantity, status, delete.
    readonly property int colCheck: 28
    readonly property int colPreview: 64
    readonly property int colThickness: 66
    readonly property int colDimX: 78
    readonly property int colDimY: 78
    // Quantity and status narrow to what a four-digit quantity with its arrows and the longest
    // pill need, where the full widths would leave the name less than its minimum.
    readonly property bool narrowCells: width - (24 + colCheck + 92 + 96 + colDelete + 4 * colGap)
                                        - (colPreview + colGap) < nameMinimum
    readonly property int colQty: narrowCells ? 76 : 92
    readonly property int colStatus: narrowCells ? 80 : 96
    readonly property int colDelete: 36
    readonly property int colGap: 12
    readonly property int nameMinimum: 120
    // The name's floor once the preview has given way.
    readonly property int compactNameMinimum: 80

    // A list too narrow for the preview beside a 120 px name even then (a card beside the
    // detail pane on a medium window) drops the preview, which the pane shows large, before the
    // status and delete columns could be pushed out.
    readonly property bool showPreview: width - (24 + colCheck + 76 + 80 + colDelete + 4 * colGap)
                                        - (colPreview + colGap) >= nameMinimum
    // Width of the row less the name and the preview: both 12 px margins, the columns that
    // always show and the four gaps between them.
    readonly property real _coreWidth: 24 + colCheck + colQty + colStatus + colDelete + 4 * colGap
    // The narrowest list whose row fits: below it the rightmost cells run past the edge.
    readonly property real compactMinimum: 24 + colCheck + 76 + 80 + colDelete + 4 * colGap
                                           + compactNameMinimum
    readonly property real _fixedWidth: _coreWidth + (showPreview ? colPreview + colGap : 0)
    readonly property int _materialWidth: Math.trunc(Math.max(88, Math.min(124, 0.11 * width)))

    // An optional column shows only while the row still fits in the list with the name at its
    // minimum, least important first to go: material, then thickness, then the dimensions.
    readonly property bool showDims: showPreview
                                     && width - _fixedWidth - (colDimX + colDimY + 2 * colGap)
                                        >= nameMinimum
    readonly property bool showThickness: showDims
                                          && width - _fixedWidth - (colDimX + colDimY + 2 * colGap)
                                             - (colThickness + colGap) >= nameMinimum
    readonly property bool showMaterial: showThickness
                                         && width - _fixedWidth - (colDimX + colDimY + 2 * colGap)
                                            - (colThickness + colGap) - (_materialWidth + colGap)
                                            >= nameMinimum

    readonly property int colMaterial: showMaterial ? _materialWidth : 0
    readonly property int visibleGaps: 4 + (showPreview ? 1 : 0) + (showDims ? 2 : 0)
                                       + (showMaterial ? 1 : 0) + (showThickness ? 1 : 0)
    readonly property int colName: Math.trunc(Math.max(showPreview ? nameMinimum : compactNameMinimum,
        width - 24 - (colCheck + (showPreview ? colPreview : 0) + colMaterial
                      + (showThickness ? colThickness : 0) + (showDims ? colDimX + colDimY : 0)
                      + colQty + colStatus + colDelete)
        - colGap * visibleGaps))

    // Display text of a length in millimetres; a missing or non-positive one is a dash.
    function mm(v) {
        if (v === undefined || v === null || !(Number(v) > 0))
            return "\u2014"
        return Number(v).toFixed(1) + " mm"
    }

    // Hands the table header to a strip outside the host's scroll area; null gives it back.
    function pinHeaderTo(strip) {
        if (strip) {
            tableHeader.parent = strip
            headerPinned = true
        } else {
            headerPinned = false
            tableHeader.parent = headerSlot
        }
    }

    // ---- Grid ------------------------------------------------------------------------------

    // Every tile is as high as this one: a failed part's tile keeps the height of the values
    // it cannot show. Held outside the item tree, so neither the column nor a search of the
    // shown tiles meets it.
    readonly property PartCard probeCard: PartCard {
        visible: false
        width: Math.max(0, cards.cellWidth)
        fontFamily: list.fontFamily
        monoFontFamily: list.monoFontFamily
        fontMicro: list.fontMicro
        fontTiny: list.fontTiny
        fontSmall: list.fontSmall
        fontBody: list.fontBody
        fontMedium: list.fontMedium
        fontLarge: list.fontLarge
    }

    // The tiles in lines of `columns`. Only the lines in and next to the viewport have tiles:
    // a fixed set of slots, each showing the shown row whose place in the view it matches
    // modulo the number of slots, so scrolling by a line hands only that line's slots new rows.
    Item {
        id: cards
        objectName: "cards"

        readonly property real spacing: list.cardSpacing
        readonly property int columns: Math.max(1, Math.floor((width + spacing)
                                                              / (list.cardWidth + spacing)))
        readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
        readonly property real pitch: probeCard.height + spacing
        readonly property int lineCount: Math.ceil(list.filteredCount / columns)
        readonly property bool windowed: list.viewportHeight >= 0 && pitch > 0
        // The viewport's lines, the one it cuts at its foot and one more on each side.
        readonly property int slotCount: windowed
            ? Math.min(list.filteredCount, (Math.ceil(list.viewportHeight / pitch) + 3) * columns)
            : list.filteredCount
        readonly property int firstIndex: windowed
            ? Math.max(0, Math.min(Math.max(0, Math.floor((list.viewportTop - y) / pitch) - 1) * columns,
                                   list.filteredCount - slotCount))
            : 0

        width: list.width
        height: lineCount > 0 ? lineCount * pitch - spacing : 0
        visible: list.viewMode === "grid" && list.filteredCount > 0

        Repeater {
            id: cardRepeater
            model: list.viewMode === "grid" ? cards.slotCount : 0

            delegate: PartCard {
                id: tile

                // The tile's place in the view, and the library row shown there.
                readonly property int at: cards.firstIndex
                    + ((index - cards.firstIndex) % cards.slotCount + cards.slotCount) % cards.slotCount
                readonly property int row: at < list.visibleRows.length ? list.visibleRows[at] : -1
                readonly property var part: {
                    list.rowRevision
                    const found = list.partAt(row)
                    return found !== undefined ? found : list.emptyPart
                }

                x: (at % cards.columns) * (cards.cellWidth + cards.spacing)
                y: Math.floor(at / cards.columns) * cards.pitch
                width: Math.max(0, cards.cellWidth)

                partName: list.text(part.name)
                nameTag: list.number(part.nameTag)
                partStatus: list.text(part.partStatus)
                material: list.text(part.material)
                thickness: list.text(part.thickness)
                dimX: list.mm(part.widthMm)
                dimY: list.mm(part.heightMm)
                quantity: list.number(part.qty)
                fileName: list.text(part.fileName)
                statusNote: list.text(part.statusNote)
                isSelected: part.selected === true
                outlinePath: list.text(part.previewPath)
                outlineWidth: list.number(part.previewWidth)
                outlineHeight: list.number(part.previewHeight)
                statusPalette: list.statusStyleFn ? list.statusStyleFn(part.partStatus) : null
                isCurrent: list.currentRow === row
                borderHoverColor: list.borderStrongColor

                previewFill: list.previewFill
                previewStroke: list.previewStroke
                fontFamily: list.fontFamily
                monoFontFamily: list.monoFontFamily
                fontMicro: list.fontMicro
                fontTiny: list.fontTiny
                fontSmall: list.fontSmall
                fontBody: list.fontBody
                fontMedium: list.fontMedium
                fontLarge: list.fontLarge
                surfaceColor: list.surfaceColor
                previewBg: list.previewBg
                borderColor: list.borderColor
                textColor: list.textColor
                mutedColor: list.mutedColor
                faintColor: list.faintColor
                accentColor: list.accentColor
                accentHover: list.accentHover
                accentPressed: list.accentPressed
                accentTextColor: list.accentTextColor
                accentSoft: list.accentSoft
                hoverColor: list.hoverColor
                hoverSurfaceColor: list.hoverSurfaceColor
                pressedColor: list.pressedColor
                starColor: list.starColor
                starOffColor: list.starOffColor
                dividerColor: list.dividerColor
                dangerColor: list.dangerColor
                dangerSoftColor: list.dangerSoftColor
                infoColor: list.infoColor
                infoSoftColor: list.infoSoftColor

                onActionRequested: function (action) {
                    const file = list.text(part.fileName)
                    list.activateRow(row)
                    list.actionRequested(file, action)
                    if (action === "delete")
                        list.removeRow(row)
                }
                onFavoriteRequested: function (favorite) {
                    list.setRow(row, "favorite", favorite)
                    list.favoriteToggled(list.text(part.fileName), favorite)
                }
                onSelectionRequested: function (selected) {
                    const file = list.text(part.fileName)
                    list.setRow(row, "selected", selected)
                    list.selectionToggled(file, selected)
                }
            }
        }
    }

    // ---- Table -----------------------------------------------------------------------------

    Column {
        id: rows
        objectName: "rows"
        width: list.width
        spacing: 0
        visible: list.viewMode === "list" && list.filteredCount > 0

        // Holds the header while no page has pinned it; collapses while one has.
        Item {
            id: headerSlot
            objectName: "headerSlot"
            width: rows.width
            height: list.headerPinned ? 0 : tableHeader.height
            visible: !list.headerPinned

            Rectangle {
                id: tableHeader
                objectName: "tableHeader"
                x: 0
                y: 0
                width: parent ? parent.width : list.width
                height: 40
                radius: list.headerPinned ? 0 : 7
                color: list.headerBg

                Rectangle {
                    objectName: "headerHairline"
                    visible: list.headerPinned
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: list.borderColor
                }

                Row {
                    objectName: "headerCells"
                    x: 12
                    height: parent.height
                    spacing: list.colGap

                    Item {
                        id: selectAllCell
                        objectName: "selectAllCell"
                        width: list.colCheck
                        height: parent.height

                        Rectangle {
                            id: selectAllBox
                            objectName: "selectAllBox"
                            readonly property bool active: list.selectableVisible > 0
                            readonly property bool partial: list.selectedVisible > 0
                                                            && !list.allVisibleSelected
                            anchors.centerIn: parent
                            width: 18
                            height: 18
                            radius: 5
                            opacity: active ? 1 : 0.4
                            color: list.allVisibleSelected ? list.accentColor : list.surfaceColor
                            border.width: list.allVisibleSelected ? 0 : 1
                            border.color: selectAllArea.containsMouse ? list.accentColor
                                                                      : list.borderColor

                            Text {
                                objectName: "selectAllTick"
                                anchors.centerIn: parent
                                visible: list.allVisibleSelected
                                text: "\u2713"
                                color: list.accentTextColor
                                font.family: list.fontFamily
                                font.pixelSize: list.fontSmall
                                font.weight: Font.DemiBold
                            }

                            Rectangle {
                                objectName: "selectAllDash"
                                anchors.centerIn: parent
                                visible: selectAllBox.partial
                                width: 9
                                height: 2
                                radius: 1
                                color: list.accentColor
                            }

                            MouseArea {
                                id: selectAllArea
                                objectName: "selectAllArea"
                                anchors.fill: parent
                                anchors.margins: -5
                                enabled: selectAllBox.active
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: list.setAllVisible(!list.allVisibleSelected)
                            }
                        }
                    }

                    Repeater {
                        model: [
                            { title: qsTr("Preview"), key: "preview", left: false },
                            { title: qsTr("Part Name"), key: "name", left: true },
                            { title: qsTr("Material"), key: "material", left: true },
                            { title: qsTr("Thickness"), key: "thickness", left: false },
                            { title: qsTr("Dim X"), key: "dimX", left: false },
                            { title: qsTr("Dim Y"), key: "dimY", left: false },
                            { title: qsTr("Qty"), key: "qty", left: false },
                            { title: qsTr("Status"), key: "status", left: false },
                            { title: "", key: "delete", left: false }
                        ]

                        delegate: Text {
                            objectName: "title_" + modelData.key
                            width: list.columnWidth(modelData.key)
                            visible: list.columnShown(modelData.key)
                            height: tableHeader.height
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: modelData.left ? Text.AlignLeft
                                                                : Text.AlignHCenter
                            text: modelData.title
                            elide: Text.ElideRight
                            color: list.mutedColor
                            font.family: list.fontFamily
                            font.pixelSize: list.fontTiny
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
        }

        // The rows in and near the viewport, in slots as the grid keeps its tiles.
        Item {
            id: rowSlots
            objectName: "rowSlots"

            readonly property bool windowed: list.viewportHeight >= 0
            readonly property int slotCount: windowed
                ? Math.min(list.filteredCount, Math.ceil(list.viewportHeight / list.tableRowHeight) + 6)
                : list.filteredCount
            readonly property int firstIndex: windowed
                ? Math.max(0, Math.min(Math.floor((list.viewportTop - rows.y - y) / list.tableRowHeight) - 3,
                                       list.filteredCount - slotCount))
                : 0

            width: rows.width
            height: list.filteredCount * list.tableRowHeight

            Repeater {
                id: rowRepeater
                model: list.viewMode === "list" ? rowSlots.slotCount : 0

                delegate: Rectangle {
                    id: rowItem

                    readonly property int at: rowSlots.firstIndex
                        + ((index - rowSlots.firstIndex) % rowSlots.slotCount + rowSlots.slotCount)
                          % rowSlots.slotCount
                    readonly property int row: at < list.visibleRows.length ? list.visibleRows[at] : -1
                    readonly property var part: {
                        list.rowRevision
                        const found = list.partAt(row)
                        return found !== undefined ? found : list.emptyPart
                    }
                    readonly property bool isCurrent: list.currentRow === row
                    readonly property bool failed: part.partStatus === "failed"
                    readonly property var statusStyle: list.tableStatusStyle(part.partStatus)

                    objectName: "tableRow"
                    y: at * list.tableRowHeight
                    width: rows.width
                    height: list.tableRowHeight
                    color: rowArea.pressed ? list.pressedColor
                           : isCurrent ? list.accentSoft
                           : rowArea.containsMouse ? list.hoverColor
                           : list.surfaceColor
                    Behavior on color { ColorAnimation { duration: 100 } }

                    Rectangle {
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        height: 1
                        color: list.dividerColor
                    }

                    Rectangle {
                        objectName: "currentBar"
                        width: 3
                        height: parent.height
                        visible: rowItem.isCurrent
                        color: list.accentColor
                    }

                    MouseArea {
                        id: rowArea
                        objectName: "rowArea"
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: list.activateRow(rowItem.row)
                    }

                    Row {
                        x: 12
                        height: parent.height
                        spacing: list.colGap

                        // Tick box: a failed row is dimmed but can be ticked, to pick it for removal.
                        Item {
                            width: list.colCheck
                            height: parent.height

                            Rectangle {
                                objectName: "tickBox"
                                anchors.centerIn: parent
                                width: 18
                                height: 18
                                radius: 5
                                opacity: rowItem.failed ? 0.55 : 1
                                color: rowItem.part.selected === true ? list.accentColor
                                                                      : list.surfaceColor
                                border.width: rowItem.part.selected === true ? 0 : 1
                                border.color: list.borderColor

                                Text {
                                    anchors.centerIn: parent
                                    visible: rowItem.part.selected === true
                                    text: "\u2713"
                                    color: list.accentTextColor
                                    font.family: list.fontFamily
                                    font.pixelSize: list.fontSmall
                                    font.weight: Font.DemiBold
                                }

                                MouseArea {
                                    objectName: "tickArea"
                                    anchors.fill: parent
                                    anchors.margins: -5
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        const next = rowItem.part.selected !== true
                                        const file = list.text(rowItem.part.fileName)
                                        list.setRow(rowItem.row, "selected", next)
                                        list.selectionToggled(file, next)
                                    }
                                }
                            }
                        }

                        Item {
                            visible: list.showPreview
                            width: list.colPreview
                            height: parent.height

                            Rectangle {
                                objectName: "previewBox"
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width
                                height: 38
                                radius: 5
                                color: list.previewBg
                                border.width: 1
                                border.color: list.borderColor

                                PartPreview {
                                    objectName: "rowPreview"
                                    anchors.fill: parent
                                    anchors.margins: 4
                                    visible: !rowItem.failed
                                    path: list.text(rowItem.part.previewPath)
                                    pathWidth: list.number(rowItem.part.previewWidth)
                                    pathHeight: list.number(rowItem.part.previewHeight)
                                    fillColor: list.previewFill
                                    strokeColor: list.previewStroke
                                    inset: 0.08
                                }

                                AppIcon {
                                    objectName: "alertIcon"
                                    anchors.centerIn: parent
                                    visible: rowItem.failed
                                    kind: "alert"
                                    width: list.fontLarge
                                    height: list.fontLarge
                                    color: list.dangerColor
                                }
                            }
                        }

                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: list.colName
                            spacing: 2

                            PartNameText {
                                objectName: "nameLabel"
                                width: parent.width
                                height: implicitHeight
                                name: list.text(rowItem.part.name)
                                tag: list.number(rowItem.part.nameTag)
                                color: rowItem.failed ? list.mutedColor : list.textColor
                                tagColor: list.faintColor
                                fontFamily: list.fontFamily
                                pixelSize: list.fontBody
                                fontWeight: Font.DemiBold
                            }

                            Text {
                                objectName: "fileText"
                                readonly property string note: list.text(rowItem.part.statusNote)
                                width: parent.width
                                text: rowItem.failed && note !== "" ? note
                                                                    : list.text(rowItem.part.fileName)
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: rowItem.failed ? list.dangerColor : list.faintColor
                                font.family: rowItem.failed ? list.fontFamily : list.monoFontFamily
                                font.pixelSize: list.fontMicro
                            }
                        }

                        Text {
                            objectName: "materialText"
                            width: list.colMaterial
                            height: parent.height
                            visible: list.showMaterial
                            verticalAlignment: Text.AlignVCenter
                            text: list.text(rowItem.part.material) !== ""
                                  ? list.text(rowItem.part.material) : "\u2014"
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: list.mutedColor
                            font.family: list.fontFamily
                            font.pixelSize: list.fontSmall
                        }

                        Text {
                            objectName: "thicknessText"
                            width: list.colThickness
                            height: parent.height
                            visible: list.showThickness
                            verticalAlignment: Text.AlignVCenter
                            horizontalAlignment: Text.AlignHCenter
                            text: list.text(rowItem.part.thickness) !== ""
                                  ? list.text(rowItem.part.thickness) : "\u2014"
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            color: list.mutedColor
                            font.family: list.fontFamily
                            font.pixelSize: list.fontSmall
                        }

                        Repeater {
                            model: ["widthMm", "heightMm"]

                            delegate: Text {
                                objectName: modelData === "widthMm" ? "dimXText" : "dimYText"
                                width: modelData === "widthMm" ? list.colDimX : list.colDimY
                                height: rowItem.height
                                visible: list.showDims
                                verticalAlignment: Text.AlignVCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: list.mm(rowItem.part[modelData])
                                elide: Text.ElideRight
                                maximumLineCount: 1
                                color: list.mutedColor
                                font.family: list.fontFamily
                                font.pixelSize: list.fontSmall
                            }
                        }

                        Item {
                            width: list.colQty
                            height: parent.height

                            // The field's own edges take a click too: it never falls through to
                            // the row and makes the row current.
                            MouseArea {
                                anchors.fill: qtyField
                                visible: !rowItem.failed
                            }

                            QtyField {
                                id: qtyField
                                objectName: "qtyField"
                                anchors.centerIn: parent
                                visible: !rowItem.failed
                                width: Math.min(parent.width, 84)
                                height: 30
                                editable: true
                                value: list.number(rowItem.part.qty)
                                // A row can hold more than the field's own ceiling (file quantity
                                // times machine quantity): a step must not cut it down to that.
                                maximum: Math.max(9999, list.number(rowItem.part.qty))
                                fontFamily: list.fontFamily
                                fontSize: list.fontSmall
                                textColor: list.textColor
                                mutedColor: list.mutedColor
                                faintColor: list.faintColor
                                borderColor: list.borderColor
                                accentColor: list.accentColor
                                surfaceColor: list.surfaceColor
                                hoverColor: list.hoverColor
                                onModified: function (value) { list.setRow(rowItem.row, "qty", value) }
                            }

                            Text {
                                objectName: "qtyDash"
                                anchors.centerIn: parent
                                visible: rowItem.failed
                                text: "\u2014"
                                color: list.faintColor
                                font.family: list.fontFamily
                                font.pixelSize: list.fontSmall
                                font.weight: Font.DemiBold
                            }
                        }

                        Item {
                            id: statusCell
                            objectName: "statusCell"
                            // Loaded, with a note all the same: the information mark beside the pill.
                            readonly property bool infoNote: rowItem.part.partStatus === "loaded"
                                                             && list.text(rowItem.part.statusNote) !== ""
                            readonly property int markRoom: infoNote ? rowNoteMark.width + 4 : 0
                            width: list.colStatus
                            height: parent.height

                            Rectangle {
                                id: rowStatusPill
                                objectName: "statusPill"
                                x: Math.round((parent.width - width - statusCell.markRoom) / 2)
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(parent.width - statusCell.markRoom, statusLabel.implicitWidth + 18)
                                height: 22
                                radius: 11
                                color: rowItem.statusStyle && rowItem.statusStyle.bg !== undefined
                                       ? rowItem.statusStyle.bg : "transparent"

                                Text {
                                    id: statusLabel
                                    objectName: "statusLabel"
                                    anchors.centerIn: parent
                                    width: Math.min(implicitWidth, parent.width - 12)
                                    horizontalAlignment: Text.AlignHCenter
                                    text: rowItem.statusStyle && rowItem.statusStyle.label !== undefined
                                          ? String(rowItem.statusStyle.label) : ""
                                    textFormat: Text.PlainText
                                    font.preferShaping: false
                                    elide: Text.ElideRight
                                    color: rowItem.statusStyle && rowItem.statusStyle.fg !== undefined
                                           ? rowItem.statusStyle.fg : list.mutedColor
                                    font.family: list.fontFamily
                                    font.pixelSize: list.fontMicro
                                    font.weight: Font.DemiBold
                                }
                            }

                            NoteMark {
                                id: rowNoteMark
                                objectName: "noteMark"
                                anchors.left: rowStatusPill.right
                                anchors.leftMargin: 4
                                anchors.verticalCenter: parent.verticalCenter
                                visible: statusCell.infoNote
                                size: 16
                                note: list.text(rowItem.part.statusNote)
                                fg: list.infoColor
                                bg: list.infoSoftColor
                                fontFamily: list.fontFamily
                                // The cell's own tip below tells the note over the mark too.
                                showsTip: false
                            }

                            // Hover only: a click on the pill still reaches the row.
                            HoverHandler {
                                id: statusHover
                            }

                            Styled.ToolTip {
                                objectName: "statusToolTip"
                                text: list.text(rowItem.part.statusNote)
                                visible: statusHover.hovered && text !== ""
                            }
                        }

                        Item {
                            width: list.colDelete
                            height: parent.height

                            Rectangle {
                                objectName: "trashButton"
                                anchors.centerIn: parent
                                width: 28
                                height: 28
                                radius: 6
                                color: trashArea.containsMouse ? list.dangerSoftColor : "transparent"

                                AppIcon {
                                    anchors.centerIn: parent
                                    kind: "trash"
                                    width: list.fontSmall
                                    height: list.fontSmall
                                    color: trashArea.containsMouse ? list.dangerColor : list.faintColor
                                }

                                MouseArea {
                                    id: trashArea
                                    objectName: "trashArea"
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: list.removeRow(rowItem.row)
                                }

                                Styled.ToolTip {
                                    text: qsTr("Remove from library")
                                    visible: trashArea.containsMouse
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- Empty state -----------------------------------------------------------------------

    Item {
        id: emptyState
        objectName: "emptyState"
        readonly property bool searching: list.searchText.trim() !== ""
        width: list.width
        height: visible ? 220 : 0
        visible: list.filteredCount === 0

        Column {
            anchors.centerIn: parent
            width: parent.width
            spacing: 8

            Text {
                objectName: "emptyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: emptyState.searching ? qsTr("No parts match your search.")
                                           : qsTr("No parts in this tab.")
                wrapMode: Text.Wrap
                color: list.mutedColor
                font.family: list.fontFamily
                font.pixelSize: list.fontMedium
                font.weight: Font.DemiBold
            }

            Text {
                objectName: "emptyHint"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: emptyState.searching ? qsTr("Try a different name, code or material.")
                                           : qsTr("Import DXF or SVG files to build your library.")
                wrapMode: Text.Wrap
                color: list.faintColor
                font.family: list.fontFamily
                font.pixelSize: list.fontSmall
            }
        }
    }

    // Widths and show flags by column, for the header titles.
    function columnWidth(key) {
        switch (key) {
        case "preview": return colPreview
        case "name": return colName
        case "material": return colMaterial
        case "thickness": return colThickness
        case "dimX": return colDimX
        case "dimY": return colDimY
        case "qty": return colQty
        case "status": return colStatus
        case "delete": return colDelete
        }
        return 0
    }

    function columnShown(key) {
        switch (key) {
        case "preview": return showPreview
        case "material": return showMaterial
        case "thickness": return showThickness
        case "dimX":
        case "dimY": return showDims
        }
        return true
    }

    // ---- Confirmations ---------------------------------------------------------------------

    AppDialog {
        id: deleteDialog
        objectName: "deleteDialog"

        // The name as it was when the dialog opened: what the user agrees to remove.
        property string partName: ""

        parent: Overlay.overlay
        tone: AppDialog.Danger
        title: qsTr("Delete this part?")
        message: qsTr("\u201C%1\u201D will be removed from the parts library.").arg(partName)
        warning: qsTr("The imported outline is discarded.")
        warningDetail: qsTr("You would have to import the file again if you need it later.")
        confirmText: qsTr("Delete Part")
        cancelText: qsTr("Cancel")

        onAboutToShow: {
            const part = list.partAt(list.pendingDeleteRow)
            partName = part && list.text(part.name) !== "" ? list.text(part.name)
                                                            : qsTr("this part")
        }
        onConfirmed: list._confirmPendingRow()
        onCancelled: {
            list.pendingDeleteRow = -1
            list._pendingDeleteId = ""
        }
    }

    AppDialog {
        id: bulkDeleteDialog
        objectName: "bulkDeleteDialog"

        property var targetRows: []
        // The part id of each target row, in the same order.
        property var targetIds: []
        readonly property int targetCount: targetRows.length

        parent: Overlay.overlay
        tone: AppDialog.Danger
        title: qsTr("Delete %n selected part(s)?", "", targetCount)
        message: qsTr("The selected parts will be removed from the parts library.")
        warning: qsTr("The imported outlines are discarded.")
        warningDetail: qsTr("You would have to import the files again if you need them later.")
        confirmText: qsTr("Delete %n part(s)", "", targetCount)
        cancelText: qsTr("Keep Parts")

        onConfirmed: list._confirmTargetRows()
        onCancelled: {
            targetRows = []
            targetIds = []
        }
    }
}
