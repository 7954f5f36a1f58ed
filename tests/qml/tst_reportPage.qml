import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/pages"

// The report page over the fake controller: the empty state, the rail by nest and the position
// text, paging and the corrections when the result changes, the crumbs, the overlays and how
// the zoom list and the drawing's own zoom follow each other.
TestCase {
    id: testCase
    name: "ReportPage"
    width: 1700
    height: 1000
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        ReportPage {
            width: 1600
            height: 950
            property var routes: []
            onNavigate: route => routes = routes.concat([route])
        }
    }

    function rect(x, y, w, h) {
        return [x, y, x + w, y, x + w, y + h, x, y + h]
    }

    // A 1000 × 500 sheet with one small part; `extra` adds or overrides fields.
    function sheet(i, extra) {
        const map = { index: i + 1, name: "Stock (#" + (i + 1) + ")", width: 1000, height: 500,
                      utilization: 0.5, parts: 4, partArea: 250000,
                      groups: [{ name: "P", key: "p", contour: rect(10 + i, 10, 100, 50) }],
                      partMix: [{ key: "p", partId: "p", name: "P", count: 4, nested: 4,
                                  requested: 4 }] }
        for (const k in extra)
            map[k] = extra[k]
        return map
    }

    // Layouts cut `repeats[k]` times each, in order, with the controller's grouping fields.
    function job(repeats) {
        const list = []
        for (let k = 0; k < repeats.length; ++k) {
            for (let r = 0; r < repeats[k]; ++r)
                list.push(sheet(list.length, { nestNo: k + 1, nestQty: repeats[k],
                                               nestCount: repeats.length, nestFirst: r === 0 }))
        }
        return list
    }

    function distinct(n) {
        const repeats = []
        for (let i = 0; i < n; ++i)
            repeats.push(1)
        return job(repeats)
    }

    function resetNester() {
        nester.resultSheets = []
        nester.currentJobName = ""
        nester.resultOutOfDate = false
        nester.reset()
    }

    function init() {
        failOnWarning(/Binding loop/)
        Theme.windowWidth = 1920
        resetNester()
    }

    function cleanup() {
        Theme.windowWidth = 1440
        resetNester()
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function makePage(sheets) {
        if (sheets !== undefined)
            nester.resultSheets = sheets
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function subtitle(page) {
        return part(page, "pageToolbar").subtitle
    }

    function test_emptyStateAndResultComingAndGoing() {
        const page = makePage()
        verify(part(page, "emptyState").visible)
        verify(!part(page, "report").visible)
        compare(part(page, "emptyTitle").text, "No nest to report on")
        compare(part(page, "emptyMessage").text,
                "Run a nest and its sheets, parts and cut distances will be reported here.")
        compare(page.sheet, null)
        compare(page.positionText, "")
        mouseClick(part(page, "goToNestingButton"))
        compare(page.routes, ["nest"])

        nester.resultSheets = distinct(3)
        verify(part(page, "report").visible)
        verify(!part(page, "emptyState").visible)
        const rail = part(page, "railCard")
        tryCompare(rail, "width", 190)
        verify(rail.height > 300)
        page.currentSheet = 2
        // Cleared while shown: back to the empty state; the next result opens at its start.
        nester.resultSheets = []
        verify(part(page, "emptyState").visible)
        compare(page.currentSheet, 0)
        nester.resultSheets = distinct(4)
        compare(page.currentSheet, 0)
        compare(page.positionText, "Sheet 1 of 4")
    }

    // Regression: at 1920 × 1080 the rail read "Plate 3000x1500 S23…" for each sheet. A long
    // name takes a second line within the card, above its size.
    function test_aLongSheetNameIsShownWholeInTheRail() {
        const page = makePage([sheet(0, { name: "Plate 3000x1500 S235" }),
                               sheet(1, { name: "Plate 3000x1500 S235 (#2)" })])
        const card = part(part(page, "rail"), "railCard1")
        const label = part(card, "cardLabel")
        verify(!label.truncated, label.text + " is cut short")
        compare(label.lineCount, 2)
        const size = part(card, "cardSize")
        verify(size.mapToItem(card, 0, size.height).y <= card.height, "the size leaves the card")
        verify(label.mapToItem(card, 0, label.height).y <= size.mapToItem(card, 0, 0).y + 0.5)
    }

    function test_railAndPosition_data() {
        const ungrouped = [sheet(0), sheet(1), sheet(2)]
        return [
            { tag: "one sheet", sheets: distinct(1), rail: false, cards: 1,
              position: "Sheet 1 of 1" },
            { tag: "26 distinct", sheets: distinct(26), rail: true, cards: 26,
              position: "Sheet 1 of 26" },
            { tag: "5 identical", sheets: job([5]), rail: true, cards: 1,
              position: "Nest 1 of 1  ·  5 sheets" },
            { tag: "no grouping fields", sheets: ungrouped, rail: true, cards: 3,
              position: "Sheet 1 of 3" }
        ]
    }

    function test_railAndPosition(data) {
        const page = makePage(data.sheets)
        compare(part(page, "railCard").visible, data.rail)
        compare(part(page, "rail").count, data.cards)
        compare(page.nestCount, data.cards)
        compare(page.positionText, data.position)
        compare(subtitle(page), data.position + "  ·  4 parts on this sheet")
    }

    // 26 sheets in 13 layouts; the first layout is cut 5 times, the second once.
    function thirteenLayouts() {
        const sheets = job([5, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1])
        compare(sheets.length, 26)
        for (let i = 0; i < 5; ++i)
            sheets[i].parts = 42
        return sheets
    }

    function test_repeatedLayoutsAreOneCardEach() {
        const page = makePage(thirteenLayouts())
        const rail = part(page, "rail")
        compare(rail.count, 13)
        compare(subtitle(page), "Nest 1 of 13  ·  5 sheets  ·  42 parts on this sheet")
        const first = part(rail, "railCard0")
        const badge = part(first, "repeatBadge")
        verify(badge.visible)
        compare(badge.children[0].text, "× 5")
        verify(!part(part(rail, "railCard1"), "repeatBadge").visible)
        compare(part(first, "cardSize").text, "1000 × 500 mm")

        const tip = part(first, "repeatTip")
        compare(tip.text, "This layout is cut on 5 sheets")
        compare(tip.delay, 500)
        mouseMove(first, first.width / 2, first.height / 2)
        tryCompare(tip, "visible", true)
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
        tryCompare(tip, "visible", false)

        mouseClick(part(rail, "railCard1"))
        compare(page.currentSheet, 5)
        compare(rail.currentIndex, 1)
        compare(page.positionText, "Nest 2 of 13")
    }

    function test_pagingByNestStopsAtBothEnds_data() {
        return [
            { tag: "26 distinct", sheets: distinct(26), last: 25, afterFirstStep: 1 },
            { tag: "13 layouts", sheets: thirteenLayouts(), last: 25, afterFirstStep: 5 },
            { tag: "5 identical", sheets: job([5]), last: 0, afterFirstStep: 0 }
        ]
    }

    function test_pagingByNestStopsAtBothEnds(data) {
        const page = makePage(data.sheets)
        page.stepSheet(-1)
        compare(page.currentSheet, 0, "no wrap at the start")
        page.stepSheet(1)
        compare(page.currentSheet, data.afterFirstStep)
        for (let i = 0; i < 30; ++i)
            page.stepSheet(1)
        compare(page.currentSheet, data.last)
        page.stepSheet(1)
        compare(page.currentSheet, data.last, "no wrap at the end")
    }

    // Paging on the drawing moves the lit card; the rail scrolls just far enough to show it.
    function test_railKeepsTheLitCardInView() {
        const page = makePage(distinct(26))
        const rail = part(page, "rail")
        verify(part(page, "railBar").visible, "26 cards do not fit")
        for (let i = 0; i < 20; ++i)
            page.stepSheet(1)
        compare(rail.currentIndex, 20)
        const card = part(rail, "railCard20")
        verify(card.y >= rail.contentY && card.y + card.height <= rail.contentY + rail.height + 0.5,
               "card 20 wholly in view")
        compare(card.width, rail.width - part(page, "railBar").width)
        page.currentSheet = 0
        compare(rail.contentY, 0)
    }

    function test_shiftWheelOnTheDrawingPages() {
        const page = makePage(job([3, 1, 1]))
        const canvas = part(page, "bigCanvas")
        mouseWheel(canvas, canvas.width / 2, canvas.height / 2, 0, -120, Qt.NoButton,
                   Qt.ShiftModifier)
        compare(page.currentSheet, 3)
        compare(part(page, "rail").currentIndex, 1)
        mouseWheel(canvas, canvas.width / 2, canvas.height / 2, 0, 120, Qt.NoButton,
                   Qt.ShiftModifier)
        compare(page.currentSheet, 0)
    }

    function test_shrinkingResultKeepsAnIndexInside_data() {
        return [
            { tag: "index 4 of 4 left", shown: 4, after: 0 },
            { tag: "index 2 stays", shown: 2, after: 2 }
        ]
    }

    function test_shrinkingResultKeepsAnIndexInside(data) {
        const page = makePage(distinct(5))
        page.currentSheet = data.shown
        nester.resultSheets = distinct(4)
        compare(page.currentSheet, data.after)
        verify(page.sheet !== null)
    }

    function test_keptIndexInsideANestMarksThatNest() {
        const page = makePage(distinct(5))
        page.currentSheet = 2
        // The same index is now the third sheet of the first nest.
        nester.resultSheets = job([3, 2])
        compare(page.currentSheet, 2)
        compare(part(page, "rail").currentIndex, 0)
        compare(page.railIndexOf(2), 0)
        compare(page.positionText, "Nest 1 of 2  ·  3 sheets")
        page.stepSheet(1)
        compare(page.currentSheet, 3)

        page.currentSheet = 2
        page.stepSheet(-1)
        compare(page.currentSheet, 0, "back from a later sheet lands on the nest's first")
    }

    function test_outsideTheListNothingIsRead() {
        const page = makePage(distinct(3))
        page.currentSheet = 7
        compare(page.sheet, null)
        compare(page.stock, null)
        compare(page.positionText, "")
        compare(page.partsOnSheet, 0)
        compare(page.railIndexOf(7), -1)
        compare(page.railIndexOf(-1), -1)
        compare(part(page, "rail").currentIndex, -1)
    }

    function test_newJobResetsTheSheet() {
        const page = makePage(distinct(3))
        page.currentSheet = 2
        part(page, "nestActions").resultCleared()
        compare(page.currentSheet, 0)
    }

    function test_sheetLabels() {
        const sheets = distinct(3)
        sheets[2].name = ""
        sheets[1].name = "<b>Plate</b> & co"
        const page = makePage(sheets)
        const rail = part(page, "rail")
        compare(part(part(rail, "railCard2"), "cardLabel").text, "Sheet 3")
        const marked = part(part(rail, "railCard1"), "cardLabel")
        compare(marked.text, "<b>Plate</b> & co")
        compare(marked.textFormat, Text.PlainText)
        compare(page.sheetLabel(null), "Sheet 0")
    }

    function test_breadcrumb() {
        nester.currentJobName = ""
        const page = makePage(distinct(2))
        const crumb = part(page, "crumb1")
        compare(crumb.text, "Current Job")
        mouseClick(part(page, "crumb0"))
        mouseClick(crumb)
        mouseClick(part(page, "crumb2"))
        compare(page.routes, ["jobs", "review"], "the last crumb is not a link")
        nester.currentJobName = "<i>Bracket</i> run"
        compare(crumb.text, "<i>Bracket</i> run")
        compare(crumb.textFormat, Text.PlainText)
        compare(part(page, "crumb2").text, "Nesting Report")
    }

    function test_titleBandActions() {
        const page = makePage(distinct(2))
        mouseClick(part(page, "backButton"))
        compare(page.routes, ["review"])
        compare(part(page, "exportPdfTip").text,
                "Printable nesting report: sheets, parts and utilization, to share or file")
        compare(part(page, "exportDxfTip").text,
                "Cut file for the laser: the nested sheets as a DXF drawing")
        verify(!part(page, "exportPdfButton").primary && !part(page, "exportDxfButton").primary)
    }

    // A layout nested before the parts or the stock changed says so above the report, and its
    // exports ask first; a current one carries no such strip.
    function test_outOfDateResultIsMarked() {
        const page = makePage(distinct(2))
        const strip = part(page, "outOfDateStrip")
        verify(!strip.visible)
        nester.resultOutOfDate = true
        verify(strip.visible)
        compare(part(page, "outOfDateText").text,
                "This nest is out of date: the parts, sheets, part spacing or edge margins "
                + "changed after it was nested. Nest again before you cut from it.")
        compare(part(page, "outOfDateText").textFormat, Text.PlainText)
        mouseClick(part(page, "exportDxfButton"))
        tryCompare(part(page, "outOfDateExportDialog"), "opened", true)
        compare(nester.callCount("exportDxf"), 0)
        nester.resultOutOfDate = false
        verify(!strip.visible)
    }

    function test_overlayChipsFlipTheDrawing() {
        const page = makePage(distinct(2))
        const canvas = part(page, "bigCanvas")
        compare([canvas.showPartIds, canvas.showCutOrder, canvas.showGrid], [true, false, false])
        mouseClick(part(page, "chipIds"))
        mouseClick(part(page, "chipOrder"))
        mouseClick(part(page, "chipGrid"))
        compare([page.showPartIds, page.showCutOrder, page.showGrid], [false, true, true])
        compare([canvas.showPartIds, canvas.showCutOrder, canvas.showGrid], [false, true, true])
        tryCompare(part(page, "chipGrid"), "color", Theme.primarySoft)
    }

    function choose(combo, text) {
        const index = combo.model.indexOf(text)
        verify(index >= 0, text)
        combo.currentIndex = index
        combo.activated(index)
    }

    function test_zoomListAndDrawingFollowEachOther() {
        const page = makePage(distinct(3))
        const combo = part(page, "zoomCombo")
        const canvas = part(page, "bigCanvas")
        const readout = part(canvas, "zoomText")
        compare(combo.currentText, "100%")
        const fitted = canvas.viewScale

        choose(combo, "200%")
        compare(page.zoom, 2.0)
        compare(canvas.zoomFactor, 2.0)
        fuzzyCompare(canvas.viewScale, 2 * fitted, 1e-9)
        const x = canvas.width / 2, y = canvas.height / 2
        mousePress(canvas, x, y)
        mouseMove(canvas, x + 40, y + 30)
        mouseRelease(canvas, x + 40, y + 30)
        verify(canvas.panX !== 0 || canvas.panY !== 0, "panned")

        choose(combo, "100%")
        compare(page.zoom, 1.0)
        compare([canvas.panX, canvas.panY], [0, 0])
        fuzzyCompare(canvas.viewScale, fitted, 1e-9)

        // A level between the list's entries is what the box shows, not the entry last chosen.
        mouseWheel(canvas, x, y, 0, 120)
        compare(readout.text, "115%")
        fuzzyCompare(page.zoom, 1.15, 1e-9)
        compare(combo.displayText, "115%")
        for (let i = 0; i < 8; ++i)
            mouseWheel(canvas, x, y, 0, 120)
        compare(combo.displayText, readout.text)
        verify(page.zoom > 3, "zoomed in past the list's entries")

        mouseClick(part(part(page, "rail"), "railCard1"))
        compare(page.zoom, 1.0)
        compare(combo.currentText, "100%")
        compare(combo.displayText, "100%")

        choose(combo, "150%")
        compare(canvas.zoomFactor, 1.5)
        // A double-click on the drawing goes back to fit and the list follows.
        mouseDoubleClickSequence(canvas, x, y)
        compare(page.zoom, 1.0)
        compare(combo.currentText, "100%")
    }

    function test_compactWindowHasNoRail() {
        Theme.windowWidth = 1099
        const page = makePage(distinct(5))
        verify(!part(page, "railCard").visible)
        verify(part(page, "pageToolbar").wrap, "the actions sit under the title")
        Theme.windowWidth = 1100
        verify(part(page, "railCard").visible)
    }
}
