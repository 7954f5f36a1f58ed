import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "data"
import "data/reportFixture.js" as Fx

// The parts table of the report's sheet: its title, the cells and their tones, the search and
// its keys, and how the columns behave on a narrow and a wide card.
TestCase {
    id: testCase
    name: "ReportPartsTable"
    width: 1700
    height: 900
    when: windowShown
    visible: true

    Component {
        id: hostComponent
        ReportHost {
            width: 1600
            height: 800
        }
    }

    function init() {
        failOnWarning(/Binding loop/)
        Theme.windowWidth = 1920
        partImporter.parts = [Fx.part("p1", "Bracket"), Fx.part("p2", "bracket-2"),
                              Fx.part("p3", "Plate", { netArea: 500000, totalCut: 12345.6,
                                                       widthMm: 1000.4, heightMm: 499.5,
                                                       holeCount: 0 })]
    }

    function cleanup() {
        Theme.windowWidth = 1440
        partImporter.parts = []
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function makeHost(sheets, extra) {
        const props = { sheets: sheets }
        for (const k in extra)
            props[k] = extra[k]
        const host = createTemporaryObject(hostComponent, testCase, props)
        verify(host !== null)
        waitForRendering(host)
        return host
    }

    // The delegates the list has made, in row order.
    function rows(host) {
        const list = part(host, "partsTable")
        const out = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const d = list.contentItem.children[i]
            if (d.modelData !== undefined && d.visible)
                out.push(d)
        }
        out.sort((a, b) => a.index - b.index)
        return out
    }

    function cell(row, name) {
        return part(row, name)
    }

    function test_titleCountsUniqueAndTotal() {
        const host = makeHost([Fx.sheet([Fx.mixEntry("p1", "A", 3), Fx.mixEntry("p2", "B", 1)])])
        compare(part(host, "tableTitle").text, "Parts on this Sheet  (2 unique / 4 total)")
    }

    function test_requirementCells_data() {
        return [
            { tag: "shortage", req: 10, nested: 7, reqText: "10", rest: "3", tone: "danger", bold: true },
            { tag: "excess", req: 5, nested: 7, reqText: "5", rest: "-2", tone: "warning", bold: true },
            { tag: "met", req: 4, nested: 4, reqText: "4", rest: "0", tone: "muted", bold: false },
            { tag: "none asked", req: 0, nested: 0, reqText: "0", rest: "0", tone: "muted", bold: false },
            { tag: "unknown", req: -1, nested: 3, reqText: "?", rest: "?", tone: "faint", bold: false }
        ]
    }

    function test_requirementCells(data) {
        const host = makeHost([Fx.sheet([Fx.mixEntry("p1", "Bracket", 3, data.req, data.nested)])])
        const r = rows(host)[0]
        compare(cell(r, "cellRequested").text, data.reqText)
        verify(Qt.colorEqual(cell(r, "cellRequested").color,
                             data.req >= 0 ? Theme.muted : Theme.faint))
        compare(cell(r, "cellNested").text, String(data.nested))
        const rest = cell(r, "cellRemaining")
        compare(rest.text, data.rest)
        verify(Qt.colorEqual(rest.color, Theme[data.tone]), data.tone)
        compare(rest.font.bold, data.bold)
    }

    function test_measuredAndUnmeasuredCells() {
        // Plate is measured; "Ghost" has no library part; the sheet is 2 mm steel at 7.85.
        const host = makeHost([Fx.sheet([Fx.mixEntry("p3", "Plate", 2),
                                         Fx.mixEntry("name:Ghost", "Ghost", 1)])])
        const r = rows(host)
        compare(r.length, 2)
        compare(cell(r[0], "cellSize").text, "1000 × 500")
        compare(cell(r[0], "cellArea").text, "500,000")
        compare(cell(r[0], "cellCut").text, "12,346")
        compare(cell(r[0], "cellHoles").text, "0")
        compare(cell(r[0], "cellWeight").text, "7.85")
        verify(cell(r[0], "cellPreview").hasGeometry)
        for (const name of ["cellSize", "cellArea", "cellCut", "cellHoles", "cellWeight"])
            compare(cell(r[1], name).text, "—", name)
        verify(!cell(r[1], "cellPreview").hasGeometry, "the fallback outline")
    }

    function test_sheetThatCannotBeWeighedHasNoPieceWeights() {
        const host = makeHost([Fx.sheet([Fx.mixEntry("p3", "Plate", 2)], { weightKnown: false })])
        compare(cell(rows(host)[0], "cellWeight").text, "—")
    }

    function test_searchNarrowsRenumbersAndSurvivesASheetChange() {
        const mix = [Fx.mixEntry("p3", "Plate", 1), Fx.mixEntry("p1", "Bracket", 1),
                     Fx.mixEntry("p2", "bracket-2", 1)]
        const other = [Fx.mixEntry("p2", "bracket-2", 4), Fx.mixEntry("p3", "Plate", 1)]
        const host = makeHost([Fx.sheet(mix), Fx.sheet(other)])
        const search = part(host, "search")
        const clear = part(host, "clearSearch")
        verify(!clear.visible)
        search.text = "  BRACK  "
        tryCompare(host.filteredRows, "length", 2)
        let r = rows(host)
        compare(r.map(d => cell(d, "cellName").text), ["Bracket", "bracket-2"])
        compare(r.map(d => cell(d, "cellNo").text), ["1", "2"])
        verify(clear.visible)
        verify(!part(host, "tableEmpty").visible)

        host.currentSheet = 1
        compare(search.text, "  BRACK  ")
        tryVerify(() => rows(host).length === 1)
        compare(cell(rows(host)[0], "cellName").text, "bracket-2")

        search.text = "zzz"
        tryVerify(() => rows(host).length === 0)
        const empty = part(host, "tableEmpty")
        verify(empty.visible)
        compare(empty.text, "No part matches “zzz”.")
    }

    function test_sheetWithoutPartsSaysSo() {
        const host = makeHost([Fx.sheet([])])
        compare(part(host, "tableEmpty").text, "No parts on this sheet.")
        verify(part(host, "tableEmpty").visible)
    }

    function test_escapeClearsThenLetsGo() {
        const host = makeHost([Fx.sheet([Fx.mixEntry("p1", "Bracket", 1)])])
        const search = part(host, "search")
        search.forceActiveFocus()
        keyClick(Qt.Key_Z)
        compare(search.text, "z")
        keyClick(Qt.Key_Escape)
        compare(search.text, "")
        verify(search.activeFocus, "the first Escape keeps the focus")
        keyClick(Qt.Key_Escape)
        verify(!search.activeFocus, "the second Escape lets the field go")
    }

    function test_clearGlyphClearsAndLetsGo() {
        const host = makeHost([Fx.sheet([Fx.mixEntry("p1", "Bracket", 1)])])
        const search = part(host, "search")
        search.forceActiveFocus()
        keyClick(Qt.Key_B)
        const glyph = part(host, "clearSearch")
        verify(glyph.visible)
        // The click area reaches a little beyond the glyph.
        mouseClick(glyph, glyph.width + 3, glyph.height / 2)
        compare(search.text, "")
        verify(!search.activeFocus)
        verify(!glyph.visible)
    }

    function test_markupShowsLiterally() {
        const name = "<b>Bold</b> & <i>x</i>"
        partImporter.parts = [Fx.part("m", name)]
        const host = makeHost([Fx.sheet([Fx.mixEntry("m", name, 1)])])
        const nameCell = cell(rows(host)[0], "cellName")
        compare(nameCell.textFormat, Text.PlainText)
        compare(nameCell.text, name)
        part(host, "search").text = "<b>zz"
        const empty = part(host, "tableEmpty")
        tryVerify(() => empty.visible)
        compare(empty.textFormat, Text.PlainText)
        compare(empty.text, "No part matches “<b>zz”.")
    }

    // Header labels and the cells of the first row, by column.
    function widths(host) {
        const labels = Array.from(part(host, "tableHeader").children).filter(t => t.text !== undefined)
        const cells = part(rows(host)[0], "cells")
        compare(labels.length, 12)
        const h = [], c = []
        for (let i = 0; i < 12; ++i) {
            h.push({ x: labels[i].x, w: labels[i].width })
            c.push({ x: cells.children[i].x, w: cells.children[i].width })
        }
        return { header: h, cells: c }
    }

    function test_columnsKeepTheirWidths_data() {
        return [
            { tag: "narrow: scrolls sideways", width: 700, scrolls: true },
            { tag: "just wide enough", width: -1, scrolls: false },
            { tag: "wide: only the name grows", width: 1300, scrolls: false }
        ]
    }

    function test_columnsKeepTheirWidths(data) {
        const host = makeHost([Fx.sheet([Fx.mixEntry("p1", "Bracket", 3)])])
        const card = part(host, "partsCard")
        // The declared widths, each widened to its header label where that is longer.
        const labels = Array.from(part(host, "tableHeader").children).filter(t => t.text !== undefined)
        const declared = host.columns.map((c, i) => Math.max(c.w, Math.ceil(labels[i].implicitWidth)))
        const minWidth = declared.reduce((sum, w) => sum + w, 0) + 11 * Theme.space2
        verify(minWidth > 952, "some labels are wider than their declared columns")
        compare(card.tableMinWidth, minWidth)
        const width = data.width > 0 ? data.width : minWidth + 2 * Theme.space3
        host.width = width + Theme.panelWidth + Theme.space4
        waitForRendering(host)
        compare(card.width, width)
        const scroll = part(host, "tableScroll")
        compare(scroll.width, width - 2 * Theme.space3)
        const bar = part(host, "tableHBar")
        compare(bar.policy, data.scrolls ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff)
        compare(scroll.contentWidth, Math.max(scroll.width, minWidth))
        const spare = Math.max(0, scroll.width - minWidth)
        const nameCell = part(rows(host)[0], "cellName")
        tryCompare(nameCell, "width", declared[2] + spare)
        const w = widths(host)
        for (let i = 0; i < 12; ++i) {
            verify(!labels[i].truncated, labels[i].text + " shown whole")
            compare(w.cells[i].w, declared[i] + (i === 2 ? spare : 0), "cell " + i)
            compare(w.header[i].w, w.cells[i].w, "header " + i)
            compare(w.header[i].x, w.cells[i].x, "header over cell " + i)
        }
        if (!data.scrolls)
            return
        // The sideways bar lies under the rows, not over the last one shown.
        const list = part(host, "partsTable")
        const listBottom = list.mapToItem(scroll, 0, list.height).y
        verify(listBottom <= bar.y + 0.5, "rows end at " + listBottom + ", the bar starts at " + bar.y)
        // Header and rows move together.
        const header = part(host, "tableHeader")
        const firstCell = part(rows(host)[0], "cellNo")
        scroll.contentX = 200
        const hx = header.mapToItem(scroll, 0, 0).x
        const cx = firstCell.mapToItem(scroll, 0, 0).x
        compare(hx, -200)
        compare(cx, hx)
    }

    function test_headerKeepsClearOfTheRowsScrollBar() {
        const mix = []
        for (let i = 0; i < 20; ++i)
            mix.push(Fx.mixEntry("p1", "Bracket " + i, 1))
        const host = makeHost([Fx.sheet(mix)])
        const list = part(host, "partsTable")
        verify(list.barShown)
        const w = widths(host)
        compare(w.header[11].x + w.header[11].w, w.cells[11].x + w.cells[11].w)
        compare(rows(host)[0].width, list.width - list.barWidth)
    }
}
