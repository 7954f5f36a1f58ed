import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The list's two views and its empty state: which delegates exist, the flush grid, the table
// row's cells and click targets, the header strip with its select-all box and its pinning.
TestCase {
    id: testCase
    name: "PartListViews"
    width: 1400
    height: 1000
    visible: true
    when: windowShown

    Component {
        id: listComponent
        PartList {
            width: 1200
            viewMode: "list"
        }
    }

    Component {
        id: stripComponent
        Rectangle { width: 1300; height: 40; y: 900 }
    }

    // A 40 × 30 rectangle as the importer prepares its preview.
    readonly property string square: "M0 0 L1000 0 L1000 750 L0 750 Z"

    // Row 3 failed with a note, row 4 failed without one; rows are ordered by name.
    readonly property var library: [
        { partId: "p0", name: "Angle", fileName: "angle.dxf", partStatus: "loaded", qty: 2,
          material: "S235JR", thickness: "3 mm", widthMm: 120, heightMm: 40, selected: true,
          previewPath: square, previewWidth: 1000, previewHeight: 750 },
        { partId: "p1", name: "Bracket", fileName: "bracket.dxf", partStatus: "issues",
          statusNote: "2 open paths skipped", qty: 20000, widthMm: 0, heightMm: 80,
          selected: false, previewPath: square, previewWidth: 1000, previewHeight: 750 },
        { partId: "p2", name: "Cover", fileName: "cover.svg", partStatus: "loaded", qty: 5,
          widthMm: 300, heightMm: 200, selected: false, previewPath: square, previewWidth: 1000, previewHeight: 750 },
        { partId: "p3", name: "Damaged", fileName: "damaged.dxf", partStatus: "failed",
          statusNote: "No closed contours found", qty: 1, widthMm: 0, heightMm: 0,
          selected: false, previewPath: "" },
        { partId: "p4", name: "Empty", fileName: "empty.dxf", partStatus: "failed",
          statusNote: "", qty: 1, widthMm: 0, heightMm: 0, selected: false, previewPath: "" },
    ]

    function init() {
        partImporter.reset()
        partImporter.parts = library
        // No row starts under the pointer.
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function cleanup() {
        Theme.darkMode = false
    }

    function makeList(properties) {
        const list = createTemporaryObject(listComponent, testCase, properties || {})
        verify(list !== null)
        // Positioners place their children when the frame is prepared.
        waitForRendering(list)
        return list
    }

    function childrenNamed(item, name) {
        const found = []
        const walk = function (node) {
            for (let i = 0; i < node.children.length; ++i) {
                const child = node.children[i]
                if (child.objectName === name)
                    found.push(child)
                walk(child)
            }
        }
        walk(item)
        return found
    }

    function tiles(list) {
        const flow = findChild(list, "cards")
        const found = []
        for (let i = 0; i < flow.children.length; ++i) {
            if (flow.children[i].partName !== undefined)
                found.push(flow.children[i])
        }
        return found
    }

    function tableRows(list) {
        return childrenNamed(findChild(list, "rows"), "tableRow")
    }

    function rowOf(list, row) {
        const all = tableRows(list)
        for (let i = 0; i < all.length; ++i) {
            if (all[i].row === row)
                return all[i]
        }
        return null
    }

    function cell(rowItem, name) {
        const found = findChild(rowItem, name)
        verify(found !== null, name + " exists")
        return found
    }

    function test_onlyTheShownViewHoldsDelegates() {
        const list = makeList({ viewMode: "grid" })
        compare(tiles(list).length, 5)
        compare(tableRows(list).length, 0)
        verify(findChild(list, "cards").visible)
        verify(!findChild(list, "rows").visible)
        list.viewMode = "list"
        compare(tiles(list).length, 0)
        compare(tableRows(list).length, 5)
        verify(!findChild(list, "cards").visible)
        verify(findChild(list, "rows").visible)
        // Header slot and rows make the list's height; the view left adds nothing.
        waitForRendering(list)
        compare(list.implicitHeight, 40 + 5 * list.tableRowHeight)
    }

    // The tiles share the whole width: the last one of a line ends at the grid's right edge.
    function test_gridIsFlush_data() {
        return [
            { tag: "700 / 210", w: 700, card: 210, columns: 3, cell: 222.67 },
            { tag: "narrower than a tile", w: 150, card: 210, columns: 1, cell: 150 },
            { tag: "1072 / 240", w: 1072, card: 240, columns: 4, cell: 256 },
            { tag: "662 / 240", w: 662, card: 240, columns: 2, cell: 323 },
            { tag: "590 / 240", w: 590, card: 240, columns: 2, cell: 287 },
            { tag: "1000 / 210", w: 1000, card: 210, columns: 4, cell: 238 },
        ]
    }

    function test_gridIsFlush(data) {
        const list = makeList({ viewMode: "grid", width: data.w, cardWidth: data.card })
        const flow = findChild(list, "cards")
        compare(flow.columns, data.columns)
        fuzzyCompare(flow.cellWidth, data.cell, 0.005)
        const shown = tiles(list)
        const firstLine = shown.filter(t => t.y === shown[0].y)
        compare(firstLine.length, Math.min(data.columns, 5))
        if (data.columns <= 5) {
            const last = firstLine[firstLine.length - 1]
            fuzzyCompare(last.x + last.width, data.w, 0.01)
        }
        // Lines are one tile high plus the spacing apart.
        if (data.columns < 5) {
            const next = shown[data.columns]
            fuzzyCompare(next.y, shown[0].height + 16, 0.01)
            compare(next.x, 0)
        }
    }

    function test_tileShowsItsRow() {
        const list = makeList({ viewMode: "grid", currentRow: 2,
                                statusStyleFn: Theme.partStatusStyle })
        const cover = tiles(list).filter(t => t.partName === "Cover")[0]
        compare(cover.dimX, "300.0 mm")
        compare(cover.quantity, 5)
        compare(cover.fileName, "cover.svg")
        verify(cover.isCurrent)
        compare(cover.statusPalette.label, "Loaded")
        const bracket = tiles(list).filter(t => t.partName === "Bracket")[0]
        compare(bracket.dimX, "\u2014")
        verify(!bracket.isCurrent)
    }

    function test_failedRow_data() {
        return [
            { tag: "with a note", row: 3, line: "No closed contours found" },
            { tag: "without a note: the file", row: 4, line: "empty.dxf" },
        ]
    }

    function test_failedRow(data) {
        const list = makeList()
        const failed = rowOf(list, data.row)
        verify(cell(failed, "alertIcon").visible)
        verify(!cell(failed, "rowPreview").visible)
        compare(cell(failed, "fileText").text, data.line)
        verify(Qt.colorEqual(cell(failed, "fileText").color, list.dangerColor))
        verify(cell(failed, "qtyDash").visible)
        verify(!cell(failed, "qtyField").visible)
        compare(cell(failed, "tickBox").opacity, 0.55)

        const loaded = rowOf(list, 0)
        verify(!cell(loaded, "alertIcon").visible)
        verify(cell(loaded, "rowPreview").visible)
        compare(cell(loaded, "fileText").text, "angle.dxf")
        compare(cell(loaded, "tickBox").opacity, 1)

        // The dimmed box still ticks.
        const toggled = []
        list.selectionToggled.connect((id, on) => toggled.push([id, on]))
        mouseClick(cell(failed, "tickBox"))
        compare(partImporter.callsTo("setSelected"), [[data.row, true]])
        compare(toggled, [[library[data.row].fileName, true]])
    }

    // What a click on each part of a table row does to the current row.
    function test_clickTargets_data() {
        return [
            { tag: "name", target: "nameText", current: true },
            { tag: "preview", target: "previewBox", current: true },
            { tag: "status pill", target: "statusPill", current: true },
            { tag: "dimension", target: "dimXText", current: true },
            { tag: "tick box", target: "tickBox", current: false },
            { tag: "quantity text", target: "qtyField", current: false, dx: -20 },
            { tag: "quantity edge", target: "qtyField", current: false, dx: -41 },
            { tag: "quantity arrow", target: "stepUp", current: false },
            { tag: "trash", target: "trashButton", current: false },
        ]
    }

    function test_clickTargets(data) {
        const list = makeList()
        const activated = []
        list.partActivated.connect(row => activated.push(row))
        const item = cell(rowOf(list, 2), data.target)
        const x = item.width / 2 + (data.dx || 0)
        mouseClick(item, x, item.height / 2)
        compare(list.currentRow, data.current ? 2 : 0)
        compare(activated, data.current ? [2] : [])
        const dialog = findChild(list, "deleteDialog")
        if (data.target === "trashButton") {
            tryVerify(() => dialog.opened)
            compare(list.pendingDeleteRow, 2)
            dialog.close()
        }
        verify(!dialog.visible || data.target === "trashButton")
    }

    function test_aRowClickEndsAQuantityEdit() {
        const list = makeList()
        const field = findChild(cell(rowOf(list, 2), "qtyField"), "field")
        mouseClick(field)
        verify(field.activeFocus)
        tryVerify(() => field.selectedText === "5")
        keyClick(Qt.Key_Backspace)
        keyClick(Qt.Key_8)
        mouseClick(cell(rowOf(list, 0), "nameText"))
        verify(!field.activeFocus)
        compare(partImporter.callsTo("setQuantity"), [[2, 8]])
        compare(list.currentRow, 0)
    }

    // The cell's ceiling follows a row above the field's own: a step down is one less.
    function test_quantityStepsAboveTheFieldsCeiling_data() {
        return [
            { tag: "20000 down", row: 1, step: "stepDown", written: [1, 19999] },
            { tag: "5 up", row: 2, step: "stepUp", written: [2, 6] },
        ]
    }

    function test_quantityStepsAboveTheFieldsCeiling(data) {
        const list = makeList()
        mouseClick(cell(rowOf(list, data.row), data.step))
        compare(partImporter.callsTo("setQuantity"), [data.written])
    }

    function test_tileActions_data() {
        return [
            { tag: "inspect", action: "inspect" },
            { tag: "edit", action: "edit" },
            { tag: "duplicate", action: "duplicate" },
            { tag: "delete", action: "delete", asks: true },
        ]
    }

    function test_tileActions(data) {
        const list = makeList({ viewMode: "grid" })
        const events = []
        list.partActivated.connect(row => events.push(["activated", row, list.currentRow]))
        list.actionRequested.connect((id, action) => events.push(["action", id, action]))
        const cover = tiles(list).filter(t => t.partName === "Cover")[0]
        cover.actionRequested(data.action)
        compare(events, [["activated", 2, 2], ["action", "cover.svg", data.action]])
        const dialog = findChild(list, "deleteDialog")
        compare(dialog.opened || dialog.visible, data.asks === true)
        compare(list.pendingDeleteRow, data.asks ? 2 : -1)
        if (data.asks) {
            tryVerify(() => dialog.opened)
            compare(dialog.partName, "Cover")
            mouseClick(findChild(dialog, "confirmButton"))
            compare(partImporter.callsTo("removePart"), [[2]])
        }
        compare(partImporter.callCount("removeParts"), 0)
    }

    function test_tileTicksAndFavourites() {
        const list = makeList({ viewMode: "grid" })
        const events = []
        list.selectionToggled.connect((id, on) => events.push(["selection", id, on]))
        list.favoriteToggled.connect((id, on) => events.push(["favourite", id, on]))
        const cover = tiles(list).filter(t => t.partName === "Cover")[0]
        cover.selectionRequested(true)
        cover.favoriteRequested(true)
        compare(partImporter.calls.map(c => [c.name].concat(c.args)), [["setSelected", 2, true]])
        compare(events, [["selection", "cover.svg", true], ["favourite", "cover.svg", true]])
        compare(list.currentRow, 0)
    }

    function test_emptyStates_data() {
        return [
            { tag: "empty library", parts: [], view: "grid",
              title: "No parts in this tab.", hint: "Import DXF or SVG files to build your library." },
            { tag: "empty tab", filter: "issues", parts: [library[0]], view: "list",
              title: "No parts in this tab.", hint: "Import DXF or SVG files to build your library." },
            { tag: "search matching nothing", search: " zzz ", view: "list",
              title: "No parts match your search.", hint: "Try a different name, code or material." },
            { tag: "blank search is no search", search: "   ", filter: "Loaded", view: "grid",
              title: "No parts in this tab.", hint: "Import DXF or SVG files to build your library." },
        ]
    }

    function test_emptyStates(data) {
        if (data.parts !== undefined)
            partImporter.parts = data.parts
        const list = makeList({ viewMode: data.view, filter: data.filter || "all",
                                searchText: data.search || "" })
        compare(list.filteredCount, 0)
        const empty = findChild(list, "emptyState")
        verify(empty.visible)
        compare(empty.height, 220)
        compare(findChild(list, "emptyTitle").text, data.title)
        compare(findChild(list, "emptyHint").text, data.hint)
        verify(!findChild(list, "cards").visible)
        verify(!findChild(list, "rows").visible)
        compare(list.implicitHeight, 220)
        list.searchText = ""
        list.filter = "all"
        if (data.parts === undefined || data.parts.length > 0) {
            verify(!empty.visible)
            compare(empty.height, 0)
        }
    }

    function test_statusCell_data() {
        return [
            { tag: "host style", fn: true, row: 1, label: "Issues" },
            { tag: "fallback: the raw status", fn: false, row: 1, label: "issues" },
        ]
    }

    function test_statusCell(data) {
        const list = makeList(data.fn ? { statusStyleFn: Theme.partStatusStyle } : {})
        const row = rowOf(list, data.row)
        compare(cell(row, "statusLabel").text, data.label)
        const pill = cell(row, "statusPill")
        verify(Qt.colorEqual(pill.color, data.fn ? Theme.statusDraftBg : list.hoverColor))
        compare(cell(row, "statusToolTip").text, "2 open paths skipped")
        // The pill never outgrows its cell.
        verify(pill.width <= list.colStatus)
        verify(!cell(row, "noteMark").visible, "an issues row keeps the pill alone")
    }

    // A row that loaded with a note shows the information mark beside its pill, both within the
    // status cell; one that loaded cleanly shows the pill alone.
    function test_statusCellOfALoadedRowWithANote_data() {
        return [
            { tag: "with a note", note: "No size in the drawing \u2014 read as millimetres", mark: true },
            { tag: "without a note", note: "", mark: false },
        ]
    }

    function test_statusCellOfALoadedRowWithANote(data) {
        partImporter.parts = library.map((p, i) => i === 0 ? Object.assign({}, p, { statusNote: data.note }) : p)
        const list = makeList({ statusStyleFn: Theme.partStatusStyle, viewMode: "list" })
        const row = rowOf(list, 0)
        const mark = cell(row, "noteMark")
        const pill = cell(row, "statusPill")
        compare(mark.visible, data.mark)
        compare(cell(row, "statusLabel").text, "Loaded")
        if (!data.mark)
            return
        compare(mark.note, data.note)
        compare(mark.x, pill.x + pill.width + 4)
        verify(mark.x + mark.width <= list.colStatus, "mark inside its cell")
        verify(pill.x >= 0)
        // The pointer on the mark shows the note once: the cell's tip, not a second one over it.
        mouseMove(mark, mark.width / 2, mark.height / 2)
        tryVerify(() => cell(row, "statusToolTip").visible, 2000)
        verify(!findChild(mark, "noteToolTip").visible, "one tip for the note")
    }

    // Titles and cells start at the same x at every width; hidden columns hide in both.
    function test_headerAndCellsShareTheirColumns_data() {
        return [
            { tag: "1200", w: 1200 },
            { tag: "800", w: 800 },
            { tag: "600", w: 600 },
            { tag: "450", w: 450 },
        ]
    }

    function test_headerAndCellsShareTheirColumns(data) {
        const list = makeList({ width: data.w })
        const row = rowOf(list, 0)
        const pairs = [
            ["title_name", "nameText"], ["title_material", "materialText"],
            ["title_thickness", "thicknessText"], ["title_dimX", "dimXText"],
            ["title_dimY", "dimYText"], ["title_status", "statusCell"],
        ]
        for (let i = 0; i < pairs.length; ++i) {
            const title = findChild(list, pairs[i][0])
            const content = cell(row, pairs[i][1])
            compare(title.visible, content.visible, pairs[i][0])
            if (title.visible)
                compare(title.mapToItem(list, 0, 0).x, content.mapToItem(list, 0, 0).x, pairs[i][0])
        }
        compare(findChild(list, "selectAllBox").mapToItem(list, 0, 0).x,
                cell(row, "tickBox").mapToItem(list, 0, 0).x)
        compare(findChild(list, "title_qty").mapToItem(list, 0, 0).x
                + (list.colQty - cell(row, "qtyField").width) / 2,
                cell(row, "qtyField").mapToItem(list, 0, 0).x)
        // The trash button ends its 36 px column 12 px in from the right edge.
        const trash = cell(row, "trashButton")
        if (data.w >= 520)
            compare(trash.mapToItem(list, 0, 0).x + trash.width + 4 + 12, Math.trunc(data.w))
    }

    function withTicks(rows) {
        return library.map((p, i) => Object.assign({}, p, { selected: rows.indexOf(i) >= 0 }))
    }

    // The box shows none, dash or tick over the visible rows, and toggles against them.
    function test_selectAllBox_data() {
        return [
            { tag: "none", ticked: [], tick: false, dash: false, next: true },
            { tag: "some", ticked: [0], tick: false, dash: true, next: true },
            { tag: "some, a failed one", ticked: [3], tick: false, dash: true, next: true },
            { tag: "all shown, others not", ticked: [0, 2], filter: "loaded", tick: true,
              dash: false, next: false },
            { tag: "all", ticked: [0, 1, 2, 3, 4], tick: true, dash: false, next: false },
        ]
    }

    function test_selectAllBox(data) {
        partImporter.parts = withTicks(data.ticked)
        const list = makeList({ filter: data.filter || "all" })
        const box = findChild(list, "selectAllBox")
        compare(findChild(list, "selectAllTick").visible, data.tick)
        compare(findChild(list, "selectAllDash").visible, data.dash)
        verify(Qt.colorEqual(box.color, data.tick ? list.accentColor : list.surfaceColor))
        compare(box.opacity, 1)
        partImporter.reset()
        mouseClick(box)
        compare(partImporter.calls.map(c => [c.name].concat(c.args)),
                [["setSelectedRows", list.visibleRows, data.next]])
    }

    function test_selectAllBoxWithNoVisibleRowIsInert() {
        const list = makeList({ searchText: "nothing like this" })
        const strip = createTemporaryObject(stripComponent, testCase)
        list.pinHeaderTo(strip)
        const box = findChild(list, "selectAllBox")
        compare(box.opacity, 0.4)
        verify(!findChild(list, "selectAllTick").visible)
        verify(!findChild(list, "selectAllDash").visible)
        mouseClick(box)
        compare(partImporter.callCount(), 0)
    }

    function test_headerPinning() {
        const list = makeList()
        const header = list.stickyHeader
        const slot = findChild(list, "headerSlot")
        const hairline = findChild(list, "headerHairline")
        const first = createTemporaryObject(stripComponent, testCase)
        const second = createTemporaryObject(stripComponent, testCase, { width: 1350, y: 950 })

        // Giving back a header that was never taken changes nothing.
        list.pinHeaderTo(null)
        compare(header.parent, slot)
        verify(!list.headerPinned)
        compare(slot.height, 40)
        compare(header.radius, 7)
        verify(!hairline.visible)
        compare(tableRows(list)[0].mapToItem(list, 0, 0).y, 40)

        list.pinHeaderTo(first)
        waitForRendering(list)
        compare(header.parent, first)
        verify(list.headerPinned)
        compare(slot.height, 0)
        verify(!slot.visible)
        compare(header.width, 1300)
        compare(header.radius, 0)
        verify(hairline.visible)
        compare(tableRows(list)[0].mapToItem(list, 0, 0).y, 0)
        compare(list.implicitHeight, 5 * list.tableRowHeight)

        list.pinHeaderTo(second)
        compare(header.parent, second)
        verify(list.headerPinned)
        compare(header.width, 1350)
        // The widths still follow the list, not the strip.
        compare(findChild(header, "title_name").width, list.colName)

        list.pinHeaderTo(null)
        compare(header.parent, slot)
        verify(!list.headerPinned)
        compare(slot.height, 40)
        compare(header.width, 1200)
        compare(header.radius, 7)
        verify(!hairline.visible)
    }

    // A change that leaves the shown rows as they were keeps their delegates: a tick or a
    // quantity step does not rebuild the table under the pointer or take the field's focus.
    function test_sameRowsKeepTheirDelegates() {
        const list = makeList()
        const before = rowOf(list, 2)
        const field = findChild(cell(before, "qtyField"), "field")
        mouseClick(field)
        verify(field.activeFocus)
        partImporter.parts = library.map((p, i) => i === 0 ? Object.assign({}, p, { selected: false }) : p)
        compare(rowOf(list, 2), before)
        verify(field.activeFocus)
        verify(Qt.colorEqual(cell(rowOf(list, 0), "tickBox").color, list.surfaceColor))
        // A change of order puts each row's delegate at the row's new place.
        list.sortMode = "nameDesc"
        compare(list.visibleRows, [4, 3, 2, 1, 0])
        for (const row of [4, 0]) {
            const shown = rowOf(list, row)
            compare(shown.part.name, library[row].name)
            compare(shown.y, list.visibleRows.indexOf(row) * list.tableRowHeight)
        }
    }

    // A delegate whose row has gone shows the placeholder row, never a missing field.
    function test_staleIndexShowsTheEmptyPart() {
        const list = makeList()
        list.visibleRows = [0, 9]
        const stale = rowOf(list, 9)
        verify(stale !== null)
        compare(cell(stale, "nameText").text, "")
        compare(cell(stale, "dimXText").text, "\u2014")
        compare(cell(findChild(stale, "qtyField"), "field").text, "1")
        verify(!cell(stale, "alertIcon").visible)
        list.viewMode = "grid"
        const tile = tiles(list).filter(t => t.row === 9)[0]
        compare(tile.partName, "")
        compare(tile.quantity, 1)
        compare(tile.partStatus, "loaded")
    }

    // Names, files, notes and stock are shown as they are, never read as markup.
    function test_outsideTextStaysText() {
        partImporter.parts = [{ partId: "x", name: "<b>Lid</b>", fileName: "<i>lid</i>.dxf",
                                partStatus: "failed", statusNote: "<u>bad</u> & worse",
                                material: "<s>S235</s>", thickness: "<b>3</b> mm", qty: 1 }]
        const list = makeList()
        const row = tableRows(list)[0]
        const texts = [["nameText", "<b>Lid</b>"], ["fileText", "<u>bad</u> & worse"],
                       ["materialText", "<s>S235</s>"], ["thicknessText", "<b>3</b> mm"]]
        for (let i = 0; i < texts.length; ++i) {
            const item = cell(row, texts[i][0])
            compare(item.text, texts[i][1])
            compare(item.textFormat, Text.PlainText, texts[i][0])
        }
        compare(cell(row, "statusToolTip").text, "<u>bad</u> & worse")
        list.removeRow(0)
        const dialog = findChild(list, "deleteDialog")
        tryVerify(() => dialog.opened)
        compare(dialog.message, "\u201C<b>Lid</b>\u201D will be removed from the parts library.")
        compare(findChild(dialog, "message").textFormat, Text.PlainText)
        dialog.close()
    }

    function test_darkPaletteReachesTheCells() {
        Theme.darkMode = true
        const list = makeList({ surfaceColor: Theme.surface, accentSoft: Theme.primarySoft,
                                dividerColor: Theme.divider, currentRow: 1 })
        verify(Qt.colorEqual(rowOf(list, 0).color, Theme.surface))
        tryVerify(() => Qt.colorEqual(rowOf(list, 1).color, Theme.primarySoft))
        verify(cell(rowOf(list, 1), "currentBar").visible)
        verify(!cell(rowOf(list, 0), "currentBar").visible)
    }
}
