import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "qrc:/pages/reviewFigures.js" as Fig

// The review page over the fake controller: the header and empty state, cards by nest and by
// sheet, the job-wide summary and verdict, the layout thresholds and how the selected sheet
// follows clicks, the strip, the wheel and new results.
TestCase {
    id: testCase
    name: "ReviewPage"
    width: 1600
    height: 1400
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        ReviewPage {
            width: 1500
            height: 1300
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
                      utilization: 0.8, parts: 4, partArea: 400000, cutLength: 3000,
                      estSeconds: 100, material: "", thickness: 0,
                      groups: [{ name: "P", key: "p", contour: rect(10, 10, 100, 50) }],
                      partMix: [] }
        for (const k in extra)
            map[k] = extra[k]
        return map
    }

    // Layouts cut `repeats[k]` times each, in order, with the controller's grouping fields.
    function job(repeats, extra) {
        const list = []
        for (let k = 0; k < repeats.length; ++k) {
            for (let r = 0; r < repeats[k]; ++r) {
                const s = sheet(list.length, { nestNo: k + 1, nestQty: repeats[k],
                                               nestCount: repeats.length, nestFirst: r === 0 })
                for (const key in extra)
                    s[key] = extra[key]
                list.push(s)
            }
        }
        return list
    }

    function publish(sheets, requested) {
        nester.totalQuantity = requested === undefined ? 0 : requested
        nester.resultSheets = sheets
    }

    function resetNester() {
        nester.resultSheets = []
        nester.totalQuantity = 0
        nester.quantityCut = 0
        nester.spacing = 5
        nester.resultSpacing = 5
        nester.resultBasis = { sheets: [], spacing: 5,
                               margins: { left: 0, top: 0, right: 0, bottom: 0 } }
        nester.edgeMargins = { left: 0, top: 0, right: 0, bottom: 0 }
        nester.currentJobId = ""
        nester.resultOutOfDate = false
        nester.resultPartial = false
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

    function rowValue(page, row) {
        return part(part(page, row), "value")
    }

    // The cards the grid has made, by the sheet each stands for.
    function cards(page) {
        const grid = part(page, "sheetList")
        const out = []
        for (let i = 0; i < grid.count; ++i) {
            const card = findChild(grid, "sheetCard" + i)
            if (card !== null)
                out.push(card)
        }
        return out
    }

    function makePage(sheets, requested) {
        if (sheets !== undefined)
            publish(sheets, requested)
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function test_emptyStateOffersTheWayToNesting() {
        const page = makePage()
        const toolbar = part(page, "pageToolbar")
        compare(toolbar.title, "Nesting Results")
        compare(toolbar.subtitle, "No nest has been run yet.")
        compare(toolbar.badgeText, "")
        verify(part(page, "adjustButton").visible)
        verify(!part(page, "reportButton").visible)
        verify(part(page, "emptyState").visible)
        verify(!part(page, "bodyFlick").visible)
        compare(part(page, "emptyTitle").text, "Nothing to review yet")

        mouseClick(part(page, "goToNestingButton"))
        mouseClick(part(page, "adjustButton"))
        part(page, "workflowBar").stepClicked(1)
        compare(page.routes, ["nest", "nest", "sheets"])

        publish([sheet(0)], 4)
        compare(toolbar.subtitle, "Nesting completed successfully. 1 sheet used.")
        verify(part(page, "reportButton").visible)
        verify(!part(page, "emptyState").visible)
        mouseClick(part(page, "reportButton"))
        compare(page.routes, ["nest", "nest", "sheets", "report"])
        compare(nester.callCount(), 0)
    }

    function test_repeatedLayoutsAreGroupedIntoNests() {
        const page = makePage(job([5, 5, 5, 5, 1, 1, 1, 1, 1]), 100)
        const label = part(page, "listLabel")
        const button = part(page, "groupingButton")
        compare(label.text, "Nests  ·  9 layouts, 25 sheets")
        compare(part(page, "sheetList").count, 9)
        let shown = cards(page)
        compare(shown.length, 9)
        compare(shown.filter(c => part(c, "repeatBadge").visible).length, 4)
        compare(part(shown[0], "repeatText").text, "× 5")
        compare(shown.map(c => c.sheetIndex), [0, 5, 10, 15, 20, 21, 22, 23, 24])
        compare(button.text, "Show all sheets")
        compare(rowValue(page, "totalSheetsRow").text, "25")
        verify(part(page, "distinctNestsRow").visible)
        compare(rowValue(page, "distinctNestsRow").text, "9")
        compare(part(page, "pageToolbar").subtitle,
                "Nesting completed successfully. 25 sheets used.")

        mouseClick(button)
        compare(page.groupNests, false)
        compare(label.text, "All Sheets")
        compare(button.text, "Group repeats")
        const grid = part(page, "sheetList")
        compare(grid.count, 25)
        waitForRendering(page)
        // The right-hand cards stay clear of the bar.
        verify(grid.barShown)
        verify(grid.cellWidth * grid.columnCount <= grid.width - part(page, "listBar").width)
        shown = cards(page)
        verify(shown.length > 0)
        compare(shown.filter(c => part(c, "repeatBadge").visible).length, 0)

        // The button belongs to the overview only.
        mouseClick(part(page, "singleSegment"))
        verify(!button.visible)
    }

    function test_distinctLayoutsHaveNoGrouping() {
        const page = makePage(job([1, 1, 1]), 12)
        compare(part(page, "listLabel").text, "All Sheets")
        verify(!part(page, "groupingButton").visible)
        verify(!part(page, "distinctNestsRow").visible)
        compare(cards(page).filter(c => part(c, "repeatBadge").visible).length, 0)
    }

    // A result without grouping fields lists every sheet and has no nest count.
    function test_resultWithoutGroupingListsEverySheet() {
        const page = makePage([sheet(0), sheet(1), sheet(2)], 12)
        compare(page.nestCount, 0)
        compare(page.visibleSheetIdx, [0, 1, 2])
        compare(part(page, "listLabel").text, "All Sheets")
        verify(!part(page, "groupingButton").visible)
    }

    function test_placementVerdict_data() {
        return [
            { tag: "all placed", parts: [4, 4], requested: 8, badge: "OK", label: "All Sheets",
              total: "8", unplaced: "0", warn: false, mark: "✓",
              headline: "All parts were successfully placed!",
              advice: "You can now review the nests or export the result." },
            { tag: "one unplaced", parts: [4, 4], requested: 9, badge: "PARTIAL",
              label: "All Sheets  ·  1 unplaced", total: "9", unplaced: "1", warn: true,
              mark: "!", headline: "1 part could not be placed.",
              advice: "Add a sheet or reduce the quantity, then nest again." },
            { tag: "three unplaced", parts: [4, 4], requested: 11, badge: "PARTIAL",
              label: "All Sheets  ·  3 unplaced", total: "11", unplaced: "3", warn: true,
              mark: "!", headline: "3 parts could not be placed.",
              advice: "Add a sheet or reduce the quantity, then nest again." },
            { tag: "requested below placed", parts: [4, 4], requested: 5, badge: "OK",
              label: "All Sheets", total: "8", unplaced: "0", warn: false, mark: "✓",
              headline: "All parts were successfully placed!",
              advice: "You can now review the nests or export the result." },
            // Regression: every copy the job held was placed, 2,001 asked beyond the 9,999 a job
            // holds of a part were never nested, and Review called all parts placed.
            { tag: "asked beyond what the job holds", parts: [4, 4], requested: 8, cut: 2001,
              badge: "PARTIAL", label: "All Sheets", total: "8", unplaced: "0", warn: true,
              mark: "!", headline: "8 of the 2,009 copies asked were nested.",
              advice: "A job holds at most 9,999 of a part, so 2,001 asked were left out. Lower the machine quantity, or cut the rest as another job." },
            // A nest short of sheets as well: the advice still says what the job never held.
            { tag: "unplaced and asked beyond what the job holds", parts: [4, 4], requested: 9, cut: 2001,
              badge: "PARTIAL", label: "All Sheets  ·  1 unplaced", total: "9", unplaced: "1", warn: true,
              unplacedWarn: true, mark: "!", headline: "1 part could not be placed.",
              advice: "Add a sheet or reduce the quantity, then nest again. A job holds at most 9,999 of a part, so 2,001 asked were left out." }
        ]
    }

    function test_placementVerdict(data) {
        nester.quantityCut = data.cut === undefined ? 0 : data.cut
        const page = makePage(data.parts.map((n, i) => sheet(i, { parts: n })), data.requested)
        const toolbar = part(page, "pageToolbar")
        compare(toolbar.badgeText, data.badge)
        verify(Qt.colorEqual(toolbar.badgeColor, data.badge === "OK" ? Theme.success : Theme.warning),
               "a PARTIAL badge is no success")
        // The copies a sheet lacked, not the ones the job could not hold.
        const unplacedWarn = data.unplacedWarn === true || (data.warn && !(data.cut > 0))
        const label = part(page, "listLabel")
        compare(label.text, data.label)
        verify(Qt.colorEqual(label.color, unplacedWarn ? Theme.warning : Theme.text))
        compare(rowValue(page, "totalPartsRow").text, data.total)
        compare(rowValue(page, "partsPlacedRow").text, "8")
        compare(rowValue(page, "unplacedRow").text, data.unplaced)
        verify(Qt.colorEqual(rowValue(page, "unplacedRow").color,
                             unplacedWarn ? Theme.warning : Theme.text))
        compare(part(page, "partsAskedRow").visible, data.cut > 0)
        compare(part(page, "verdictMark").text, data.mark)
        compare(part(page, "verdictHeadline").text, data.headline)
        compare(part(page, "verdictAdvice").text, data.advice)
        const verdict = part(page, "verdictCard")
        verify(Qt.colorEqual(verdict.color, data.warn ? Theme.warningSoft : Theme.successSoft))
        verify(Qt.colorEqual(verdict.border.color, data.warn ? Theme.warning : Theme.success))

        // The requested total follows the controller's quantity on its own.
        nester.quantityCut = 0
        nester.totalQuantity = 8
        compare(part(page, "pageToolbar").badgeText, "OK")
    }

    // A layout nested before the parts or the stock changed: the page says it is out of date
    // and no shortfall is counted against quantities the layout was never asked for.
    function test_outOfDateResultSaysSoInsteadOfWhatIsMissing_data() {
        return [
            { tag: "quantity raised since", requested: 9 },
            { tag: "quantity lowered since", requested: 5 }
        ]
    }
    function test_outOfDateResultSaysSoInsteadOfWhatIsMissing(data) {
        nester.resultOutOfDate = true
        const page = makePage([sheet(0), sheet(1)], data.requested)
        const toolbar = part(page, "pageToolbar")
        compare(toolbar.subtitle, "The parts, sheets, part spacing or edge margins changed "
                                  + "after this nest. It is out of date and must be nested again.")
        compare(toolbar.badgeText, "OUT OF DATE")
        verify(Qt.colorEqual(part(toolbar, "badge").color, Theme.warning))
        const label = part(page, "listLabel")
        compare(label.text, "All Sheets")
        verify(Qt.colorEqual(label.color, Theme.text))
        compare(rowValue(page, "unplacedRow").text, "—")
        compare(part(page, "verdictMark").text, "!")
        compare(part(page, "verdictHeadline").text, "This nest is out of date.")
        compare(part(page, "verdictAdvice").text,
                "Nest again to match the job's parts, sheets, part spacing and edge margins before you export it.")
        const verdict = part(page, "verdictCard")
        verify(Qt.colorEqual(verdict.color, Theme.warningSoft))
        verify(Qt.colorEqual(verdict.border.color, Theme.warning))
        verify(part(page, "reportButton").visible)

        // A new nest is current again.
        nester.resultOutOfDate = false
        compare(toolbar.subtitle, "Nesting completed successfully. 2 sheets used.")
        compare(toolbar.badgeText, data.requested > 8 ? "PARTIAL" : "OK")
        verify(Qt.colorEqual(part(toolbar, "badge").color,
                             data.requested > 8 ? Theme.warning : Theme.success))
    }

    // Regression: the layout a Stop kept while parts were still being placed was called a
    // successful nest, and the parts it lacks were said to find no room, with the advice to
    // add a sheet. It says the nest was stopped; out of date still wins; a finished nest reads
    // as before.
    function test_aStoppedNestIsNotCalledCompleteNorShortOfRoom_data() {
        const advice = "Nest again and let it finish — this layout holds only the parts placed "
                       + "before the stop."
        return [
            { tag: "one sheet, most parts not reached", parts: [7], requested: 296,
              subtitle: "The nest was stopped before it finished — 1 sheet holds the parts "
                        + "placed so far.",
              badge: "PARTIAL", warn: true, mark: "!",
              headline: "289 parts were not placed — the nest was stopped before it finished.",
              advice: advice,
              finished: "Nesting completed successfully. 1 sheet used.",
              finishedHeadline: "289 parts could not be placed." },
            { tag: "two sheets, one part not reached", parts: [4, 4], requested: 9,
              subtitle: "The nest was stopped before it finished — 2 sheets hold the parts "
                        + "placed so far.",
              badge: "PARTIAL", warn: true, mark: "!",
              headline: "1 part was not placed — the nest was stopped before it finished.",
              advice: advice,
              finished: "Nesting completed successfully. 2 sheets used.",
              finishedHeadline: "1 part could not be placed." },
            { tag: "every part placed before the stop", parts: [4, 4], requested: 8,
              subtitle: "The nest was stopped before it finished — 2 sheets hold the parts "
                        + "placed so far.",
              badge: "OK", warn: false, mark: "✓",
              headline: "All parts were successfully placed!",
              advice: "You can now review the nests or export the result.",
              finished: "Nesting completed successfully. 2 sheets used.",
              finishedHeadline: "All parts were successfully placed!" }
        ]
    }
    function test_aStoppedNestIsNotCalledCompleteNorShortOfRoom(data) {
        nester.resultPartial = true
        const page = makePage(data.parts.map((n, i) => sheet(i, { parts: n })), data.requested)
        const toolbar = part(page, "pageToolbar")
        compare(toolbar.subtitle, data.subtitle)
        compare(toolbar.badgeText, data.badge)
        compare(part(page, "verdictMark").text, data.mark)
        compare(part(page, "verdictHeadline").text, data.headline)
        compare(part(page, "verdictAdvice").text, data.advice)
        const verdict = part(page, "verdictCard")
        verify(Qt.colorEqual(verdict.color, data.warn ? Theme.warningSoft : Theme.successSoft))
        // Sheets 80 % full: a layout stopped while placing has no sheet the solver finished.
        const pills = () => cards(page).map(c => part(c, "pillText").text)
        compare(pills(), data.parts.map(() => "Partial"))
        verify(Qt.colorEqual(part(cards(page)[0], "pillText").color, Theme.warning))

        nester.resultOutOfDate = true
        compare(toolbar.subtitle, "The parts, sheets, part spacing or edge margins changed "
                                  + "after this nest. It is out of date and must be nested again.")
        compare(part(page, "verdictHeadline").text, "This nest is out of date.")

        nester.resultOutOfDate = false
        nester.resultPartial = false
        compare(toolbar.subtitle, data.finished)
        compare(part(page, "verdictHeadline").text, data.finishedHeadline)
        compare(pills(), data.parts.map(() => "Full"))
    }

    // The pill is judged on each sheet's own figure, wherever the sheet stands.
    function test_fullOrPartialByOwnUtilisation() {
        const page = makePage([sheet(0, { utilization: 0.699 }), sheet(1, { utilization: 0.70 }),
                               sheet(2, { utilization: 0.3 }), sheet(3, { utilization: 0.9 })], 16)
        const pills = cards(page).map(c => part(c, "pillText").text)
        compare(pills, ["Partial", "Full", "Partial", "Full"])
        compare(part(cards(page)[0], "cardUtilisation").text, "69.9%")
        compare(part(cards(page)[1], "cardUtilisation").text, "70.0%")
    }

    function test_cardFigures() {
        const page = makePage([sheet(0, { width: 3000.4, height: 1499.6, utilization: 0.5,
                                          parts: 12, estSeconds: 411.52 }),
                               sheet(1, { name: "", estSeconds: undefined })], 16)
        const card = cards(page)[0]
        compare(part(card, "cardTitle").text, "Stock (#1)")
        compare(part(card, "cardSize").text, "3000 × 1500 mm")
        compare(part(part(card, "partsFigure"), "value").text, "12")
        // 3000.4 × 1499.6 × 0.5 = 2,249,699.92 mm².
        compare(part(part(card, "uncoveredFigure"), "value").text, "2,249,700 mm²")
        compare(part(part(card, "timeFigure"), "value").text, "6min 51.5s")
        compare(part(part(card, "timeFigure"), "caption").text, "Est. @ 30 mm/s")
        const other = cards(page)[1]
        compare(part(other, "cardTitle").text, "Sheet 2")
        compare(part(part(other, "timeFigure"), "value").text, "0min 0.0s")
    }

    function test_summaryTotals() {
        const page = makePage([sheet(0, { width: 2000, height: 1000, utilization: 0.75,
                                          partArea: 1500000, cutLength: 12000 }),
                               sheet(1, { width: 1000, height: 500, utilization: 0.25,
                                          partArea: 125000, cutLength: 345.6 }),
                               sheet(2, { width: 0, height: 0, partArea: undefined,
                                          cutLength: undefined })], 12)
        // Area-weighted: (1.5e6 + 0.125e6) / 2.5e6, not the mean of the percentages.
        compare(rowValue(page, "utilisationRow").text, "65.0%")
        compare(rowValue(page, "partAreaRow").text, "1,625,000 mm²")
        compare(rowValue(page, "stockAreaRow").text, "2,500,000 mm²")
        compare(rowValue(page, "uncoveredAreaRow").text, "875,000 mm²")
        compare(rowValue(page, "cutLengthRow").text, "12,346 mm")
        compare(rowValue(page, "cutTimeRow").text, "6min 51.5s")
        compare(rowValue(page, "spacingRow").text, "5.0 mm")
        compare(rowValue(page, "rotationsRow").text, "0°, 90°, 180°, 270°")
        compare(rowValue(page, "mirrorRow").text, "No")
        nester.resultSpacing = 2.25
        compare(rowValue(page, "spacingRow").text, "2.3 mm")
    }

    // Regression: the card of the settings used showed the job's spacing of now, while the
    // layout (and its DXF) keeps the spacing it was nested with.
    function test_usedSpacingIsTheNestedOne() {
        nester.resultSpacing = 5
        const page = makePage([sheet(0, { width: 2000, height: 1000 })], 1)
        nester.spacing = 8
        nester.resultOutOfDate = true
        compare(rowValue(page, "spacingRow").text, "5.0 mm")
    }

    function test_weights_data() {
        const known = { weightKnown: true, sheetWeight: 100.04, partWeight: 60.5,
                        chargedWeight: 80.25 }
        return [
            { tag: "none weighable", weights: [{}, { weightKnown: false }, { weightKnown: 1 }],
              shown: false, notWeighed: "3" },
            { tag: "some weighable", weights: [known, {}, known], shown: true,
              stock: "200.1 kg", part: "121.0 kg", charged: "160.5 kg", notWeighed: "1" },
            { tag: "all weighable", weights: [known, known, known], shown: true,
              stock: "300.1 kg", part: "181.5 kg", charged: "240.8 kg", notWeighed: "" }
        ]
    }

    function test_weights(data) {
        const page = makePage(data.weights.map((w, i) => sheet(i, w)), 12)
        for (const row of ["stockWeightRow", "partWeightRow", "chargedWeightRow"])
            compare(part(page, row).visible, data.shown, row)
        if (data.shown) {
            compare(rowValue(page, "stockWeightRow").text, data.stock)
            compare(rowValue(page, "partWeightRow").text, data.part)
            compare(rowValue(page, "chargedWeightRow").text, data.charged)
        }
        const notWeighed = part(page, "notWeighedRow")
        compare(notWeighed.visible, data.notWeighed !== "")
        if (data.notWeighed !== "") {
            compare(rowValue(page, "notWeighedRow").text, data.notWeighed)
            verify(Qt.colorEqual(rowValue(page, "notWeighedRow").color, Theme.warning))
        }
    }

    function test_edgeMargin_data() {
        return [
            { tag: "four equal sides", basis: { top: 2.25, right: 2.25, bottom: 2.25, left: 2.25 },
              text: "2.3 mm" },
            { tag: "sides differ", basis: { top: 5, right: 10, bottom: 5, left: 10 },
              text: "T\u00a05 · R\u00a010 · B\u00a05 · L\u00a010\u00a0mm" },
            { tag: "result without a basis", basis: null, text: "7 mm" }
        ]
    }

    // The margins the layout was cut with, as the record the out-of-date verdict reads holds
    // them, win over the controller's current setting and over what a sheet map carries.
    function test_edgeMargin(data) {
        nester.edgeMargins = { left: 7, top: 7, right: 7, bottom: 7 }
        nester.resultBasis = data.basis === null ? null
                                                 : { sheets: [], spacing: 5, margins: data.basis }
        const page = makePage([sheet(0, { marginTop: 9, marginRight: 9, marginBottom: 9,
                                          marginLeft: 9 })], 4)
        compare(rowValue(page, "marginRow").text, data.text)
    }

    function test_sheetNameShowsLiterally() {
        const name = "<b>Rest</b> &amp; <i>cut</i>"
        const page = makePage([sheet(0, { name: name }), sheet(1)], 8)
        const title = part(cards(page)[0], "cardTitle")
        compare(title.text, name)
        compare(title.textFormat, Text.PlainText)
        mouseClick(cards(page)[0])
        const header = part(page, "headerTitle")
        compare(header.text, name)
        compare(header.textFormat, Text.PlainText)
    }

    Component {
        id: referenceText
        Text {
            textFormat: Text.PlainText
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontLarge
            font.bold: true
        }
    }

    // A name typed with an x between two sizes is drawn with that x: the interface face turns
    // it into a multiplication sign when the text is shaped, which would show the user a name
    // other than the one they typed.
    function test_sheetNameIsDrawnAsTyped() {
        const name = "Shop 2000x1000 S235"
        const shaped = createTemporaryObject(referenceText, testCase, { text: name })
        const asTyped = createTemporaryObject(referenceText, testCase,
                                              { text: name, "font.preferShaping": false })
        verify(shaped.implicitWidth !== asTyped.implicitWidth,
               "the face draws the x between digits otherwise when shaping")
        const page = makePage([sheet(0, { name: name }), sheet(1)], 8)
        const title = part(cards(page)[0], "cardTitle")
        compare(title.text, name)
        compare(title.implicitWidth, asTyped.implicitWidth)
        mouseClick(cards(page)[0])
        compare(part(page, "headerTitle").implicitWidth, asTyped.implicitWidth)
    }

    // Sets the page width so that the named item ends up `target` px wide.
    function widenTo(page, name, target) {
        const item = part(page, name)
        for (let attempt = 0; attempt < 40 && Math.round(item.width) !== target; ++attempt) {
            page.width += target - Math.round(item.width)
            waitForRendering(page)
        }
        compare(Math.round(item.width), target, name)
    }

    // Each figure takes the wider of its value and caption; wrapped, the time is a row alone.
    // Texts measured at 10 px a character; the gap is 12.
    function test_figureWidths_data() {
        const f = (v, c) => ({ value: v, caption: c })
        return [
            { tag: "captions wider", figures: [f("4", "Parts"), f("1,000", "Uncovered"), f("1s", "Time")],
              three: 50 + 90 + 40 + 24, two: 50 + 90 + 12 },
            { tag: "values wider", figures: [f("1234", "P"), f("2,899,076 mm²", "A"), f("35min 54.8s", "T")],
              three: 40 + 130 + 110 + 24, two: 40 + 130 + 12 },
            { tag: "the time is the widest", figures: [f("1", "P"), f("1", "A"), f("1h 12min 30.5s", "T")],
              three: 10 + 10 + 140 + 24, two: 140 },
            { tag: "too few figures", figures: [f("1", "P")], three: 0, two: 0 }
        ]
    }

    function test_figureWidths(data) {
        const w = Fig.figureWidths(data.figures, t => 10 * t.length, t => 10 * t.length, 12)
        compare(w.three, data.three)
        compare(w.two, data.two)
    }

    function test_cardWidthForItsFigures() {
        for (const need of [0, 181, 311]) {
            const card = Fig.cardWidthFor(need, 12)
            // The card's figure column: less the margins, the spacing and the drawing.
            verify(card - 36 - Math.round(0.42 * card) >= need, need)
            verify((card - 1) - 36 - Math.round(0.42 * (card - 1)) < need + 1, need)
        }
    }

    // Two cards to a row from 720 px, and only where each half-width card still holds its
    // figures beside its drawing: the captions alone need more than a 348 px card gives.
    function test_gridGoesTwoUpWhereHalfCardsHoldTheirFigures() {
        const page = makePage(job([1, 1]), 8)
        const grid = part(page, "sheetList")
        verify(grid.twoUpMin > 720, grid.twoUpMin)
        widenTo(page, "sheetList", grid.twoUpMin - 1)
        compare(grid.columnCount, 1)
        widenTo(page, "sheetList", grid.twoUpMin)
        compare(grid.columnCount, 2)
        // Two cards side by side, the gutter between them, their figures whole.
        waitForRendering(page)
        const shown = cards(page)
        compare(shown[1].mapToItem(grid, 0, 0).x, grid.cellWidth)
        compare(shown[0].width, grid.cellWidth - Theme.space3)
        for (const card of shown) {
            for (const name of ["partsFigure", "uncoveredFigure", "timeFigure"]) {
                const figure = part(part(card, "figureGrid"), name)
                verify(!part(figure, "value").truncated, name + " value")
                verify(!part(figure, "caption").truncated, name + " caption")
            }
        }
    }

    function test_cardStacksBelow330() {
        const page = makePage(job([1]), 4)
        Theme.windowWidth = 1920
        const grid = part(page, "sheetList")
        // One column, no bar: the card is the grid less the gutter.
        widenTo(page, "sheetList", 329 + Theme.space3)
        let card = cards(page)[0]
        compare(card.width, 329)
        verify(card.stacked)
        waitForRendering(page)
        let thumb = part(card, "thumbnail")
        let figures = part(card, "figures")
        verify(figures.y >= thumb.y + thumb.height, "figures under the drawing")
        widenTo(page, "sheetList", 330 + Theme.space3)
        card = cards(page)[0]
        compare(card.width, 330)
        verify(!card.stacked)
        waitForRendering(page)
        verify(figures.x >= thumb.x + thumb.width, "figures beside the drawing")
        compare(thumb.width, Math.round(0.42 * 330))
    }

    // Three figures side by side from 260 px, and only where the three texts fit: below, the
    // time takes a row of its own rather than cutting the area or its caption.
    function test_figureGridColumnsWhereTheFiguresFit() {
        const page = makePage(job([1]), 4)
        const card = cards(page)[0]
        const fgrid = part(card, "figureGrid")
        const threshold = Math.max(260, card.threeFiguresWidth)
        verify(threshold > 260, "the figures of this sheet need " + card.threeFiguresWidth)
        // One card per row: the figure grid grows by 0 or 1 px for each px of page width.
        for (const target of [threshold - 1, threshold]) {
            for (let n = 0; n < 200 && Math.round(fgrid.width) !== target; ++n) {
                page.width += Math.round(fgrid.width) < target ? 1 : -1
                waitForRendering(page)
            }
            compare(Math.round(fgrid.width), target)
            const wrapped = target < threshold
            compare(fgrid.columns, wrapped ? 2 : 3)
            // The time, right-aligned, ends at the card's right edge on either layout.
            const time = part(fgrid, "timeFigure")
            fuzzyCompare(time.x + time.width, fgrid.width, 1)
            compare(time.y > 0, wrapped)
            waitForRendering(page)
            for (const name of ["partsFigure", "uncoveredFigure", "timeFigure"])
                verify(!part(part(fgrid, name), "value").truncated, name + " at " + target)
        }
    }

    // A two-digit count needs little room: where the three texts fit side by side, a seven-digit
    // area and a long time are shown whole instead of each figure getting a third of the row.
    function test_figuresShareTheRowByTheirTexts() {
        const page = makePage([sheet(0, { width: 3000, height: 1500, utilization: 0.356, parts: 80,
                                          estSeconds: 2154.8 })], 4)
        const fgrid = part(cards(page)[0], "figureGrid")
        const names = ["partsFigure", "uncoveredFigure", "timeFigure"]
        const values = names.map(n => part(part(fgrid, n), "value"))
        compare(values[1].text, "2,898,000 mm²")
        const captions = names.map(n => part(part(fgrid, n), "caption"))
        const needed = values.reduce((sum, v, i) => sum + Math.max(v.implicitWidth,
                                                                   captions[i].implicitWidth), 0)
                + 2 * fgrid.columnSpacing
        for (let n = 0; n < 400 && fgrid.width < needed + 2; ++n) {
            page.width += 2
            waitForRendering(page)
        }
        verify(fgrid.width >= needed, "the grid grew wide enough for the three texts")
        compare(fgrid.columns, 3)
        for (const v of values)
            verify(!v.truncated, v.text + " shown whole")
        verify(part(fgrid, "partsFigure").width < part(fgrid, "uncoveredFigure").width)
    }

    function test_stackedBodyPutsSummaryUnderTheSheets() {
        Theme.windowWidth = 1099
        const page = makePage(job([2, 1]), 12)
        const column = part(page, "sheetColumn")
        const side = part(page, "sidePanel")
        const body = part(page, "reviewBody")
        waitForRendering(page)
        compare(column.height, Math.max(430, page.height / 2))
        verify(side.y >= column.y + column.height)
        compare(side.width, body.width)
        compare(side.height, side.contentHeight)
        // A short page keeps the sheets at least 430 px high and lets the body scroll.
        page.height = 600
        waitForRendering(page)
        compare(column.height, 430)
        const flick = part(page, "bodyFlick")
        verify(flick.interactive)
        // The bar does not lie over the body's right-hand edge.
        verify(body.width + part(page, "bodyBar").width <= flick.width)

        Theme.windowWidth = 1920
        waitForRendering(page)
        compare(side.width, Theme.panelWidth)
        verify(side.x >= column.x + column.width)
    }

    function test_cardClickOpensItsSheetAndOverviewOutlinesIt() {
        const page = makePage(job([1, 1, 1]), 12)
        mouseClick(cards(page)[2])
        compare(page.currentSheet, 2)
        compare(page.singleSheet, true)
        verify(part(page, "singleHeader").visible)
        verify(part(page, "singleStrip").visible)
        compare(part(page, "largeView").sheetIndex, 2)
        mouseClick(part(page, "overviewSegment"))
        compare(page.singleSheet, false)
        waitForRendering(page)
        // The border colour animates towards its value.
        tryVerify(() => cards(page).filter(c => Qt.colorEqual(c.border.color, Theme.primary))
                                   .map(c => c.sheetIndex).join() === "2")
    }

    // Grouped, a card stands for the first sheet of its nest only; the strip still lights it.
    function test_laterSheetOfANestOutlinesNoCardWhenGrouped() {
        const page = makePage(job([5, 1]), 24)
        mouseClick(part(page, "groupingButton"))
        waitForRendering(page)
        mouseClick(cards(page)[2])
        compare(page.currentSheet, 2)
        mouseClick(part(page, "overviewSegment"))
        mouseClick(part(page, "groupingButton"))
        compare(page.groupNests, true)
        waitForRendering(page)
        compare(cards(page).length, 2)
        compare(cards(page).filter(c => c.selected).length, 0)
        mouseClick(part(page, "singleSegment"))
        const strip = part(page, "singleStrip")
        compare(strip.currentIndex, 0)
        compare(part(page, "headerTitle").text, "Stock (#3)")
    }

    // The strip is hidden and 0 wide until Single Sheet opens; it must not stay scrolled past
    // the first chips once it is shown, and a name that fits the header is not elided.
    function test_singleSheetOpensWithTheStripFromItsStart() {
        const page = makePage(job([1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1]), 64)
        mouseClick(cards(page)[1])
        waitForRendering(page)
        const strip = part(page, "singleStrip")
        verify(strip.contentWidth > strip.width, "the chips overflow the row")
        compare(strip.currentIndex, 1)
        compare(strip.contentX, strip.originX)
        verify(!part(page, "headerTitle").truncated)
    }

    function test_selectionAcrossNewResults() {
        const page = makePage(job([1, 1, 1, 1, 1, 1]), 24)
        page.currentSheet = 4
        publish(job([1, 1, 1, 1, 1, 1, 1]), 28)
        compare(page.currentSheet, 4)
        publish(job([1, 1, 1]), 12)
        compare(page.currentSheet, 0)
        page.currentSheet = 2
        nester.currentJobId = "other"
        compare(page.currentSheet, 0)
    }

    function test_shiftWheelWalksNestsAndStopsAtTheEnds() {
        const page = makePage(job([5, 5, 1]), 44)
        page.singleSheet = true
        waitForRendering(page)
        const large = part(page, "largeView")
        const visited = []
        for (let i = 0; i < 3; ++i) {
            mouseWheel(large, large.width / 2, large.height / 2, 0, -120, Qt.NoButton,
                       Qt.ShiftModifier)
            visited.push(page.currentSheet)
        }
        compare(visited, [5, 10, 10])
        for (let i = 0; i < 3; ++i) {
            mouseWheel(large, large.width / 2, large.height / 2, 0, 120, Qt.NoButton,
                       Qt.ShiftModifier)
            visited.push(page.currentSheet)
        }
        compare(visited, [5, 10, 10, 5, 0, 0])
        // Ungrouped the same wheel walks single sheets.
        page.groupNests = false
        mouseWheel(large, large.width / 2, large.height / 2, 0, -120, Qt.NoButton,
                   Qt.ShiftModifier)
        compare(page.currentSheet, 1)
    }

    function test_oneSheetHidesTheStripAndPagingDoesNothing() {
        const page = makePage([sheet(0)], 4)
        page.singleSheet = true
        waitForRendering(page)
        verify(!part(page, "singleStrip").visible)
        page.stepSheet(1)
        compare(page.currentSheet, 0)
    }
}
