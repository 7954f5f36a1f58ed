import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The result panel over the fake controller, walked through a run in the order the controller
// sets its flags: what the header, note band, bar, figures and chips show, when the run counts
// as settled, and how the selected sheet is kept in range.
TestCase {
    id: testCase
    name: "NestResultPanel"
    width: 1000
    height: 900
    when: windowShown
    visible: true

    Component {
        id: panelComponent
        NestResultPanel {
            width: 932
            height: 860
            property int settles: 0
            property int reviews: 0
            onRunSettled: settles += 1
            onReviewRequested: reviews += 1
        }
    }

    function rect(x, y, w, h) {
        return [x, y, x + w, y, x + w, y + h, x, y + h]
    }

    function sheet(i, w, h, utilization, parts, nest) {
        const map = { index: i + 1, name: "Stock (#" + (i + 1) + ")", width: w, height: h,
                      utilization: utilization, parts: parts, material: "", thickness: 0,
                      groups: [{ name: "P" + i, key: "p" + i, contour: rect(10, 10, 100, 50) }],
                      partMix: [] }
        for (const k in nest)
            map[k] = nest[k]
        return map
    }

    function twoSheets() {
        return [sheet(0, 3000, 1500, 0.9, 10), sheet(1, 1000, 500, 0.3, 2)]
    }

    // Sheets 0 to 4 carry one layout, sheet 5 one of its own.
    function sixSheets() {
        const list = []
        for (let i = 0; i < 6; ++i) {
            list.push(sheet(i, 3000, 1500, 0.5, 3,
                            { nestNo: i < 5 ? 1 : 2, nestQty: i < 5 ? 5 : 1, nestCount: 2,
                              nestFirst: i === 0 || i === 5 }))
        }
        return list
    }

    function resetNester() {
        nester.isRunning = false
        nester.isCanceling = false
        nester.isConsolidating = false
        nester.consolidationStatus = ""
        nester.progressCur = 0
        nester.progressTot = 0
        nester.progressPlaced = 0
        nester.resultSheets = []
        nester.resultSummary = ""
        nester.currentJobId = ""
        nester.resultOutOfDate = false
        nester.resultPartial = false
    }

    function init() { resetNester() }
    function cleanup() { resetNester() }

    function part(panel, name) {
        const item = findChild(panel, name)
        verify(item !== null, name)
        return item
    }

    function figure(panel, name) {
        return findChild(part(panel, name), "value").text
    }

    // What the panel shows, as one record to compare with a row of the state table.
    function shown(panel) {
        const dot = part(panel, "statusDot").color
        const colours = [["warning", Theme.warning], ["primary", Theme.primary],
                         ["info", Theme.info], ["success", Theme.success],
                         ["faint", Theme.faint]]
        let dotName = "?"
        for (const c of colours) {
            if (Qt.colorEqual(dot, c[1]))
                dotName = c[0]
        }
        const note = part(panel, "noteBand")
        return {
            dot: dotName,
            title: part(panel, "title").text,
            detail: part(panel, "detail").text,
            figures: part(panel, "utilisationFigure").visible,
            review: part(panel, "reviewButton").visible,
            note: !note.visible ? "hidden"
                  : part(panel, "noteSpinner").visible ? "spinner" : "tick",
            bar: part(panel, "progressBar").visible
        }
    }

    // One run from start to settled, each step as the controller takes it.
    function test_runWalksTheStateTable() {
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(shown(panel), { dot: "faint", title: "No result yet",
                                detail: "Press Start to nest the selected parts.",
                                figures: false, review: false, note: "hidden", bar: false })

        nester.isRunning = true
        nester.progressTot = 40
        nester.progressCur = 9
        nester.progressPlaced = 7
        compare(shown(panel), { dot: "primary", title: "Nesting…", detail: "Placed 7 of 40 parts",
                                figures: false, review: false, note: "hidden", bar: true })
        const bar = part(panel, "progressBar")
        verify(!bar.indeterminate)
        compare(bar.to, 40)
        compare(bar.value, 9)

        // Live sheets: the chips and the drawing, but still no figures.
        nester.resultSheets = twoSheets()
        nester.resultSummary = "Placed 12 / 40 parts across 2 sheets"
        verify(part(panel, "chips").visible)
        verify(part(panel, "canvas").hasResult)
        compare(shown(panel).figures, false)

        // The preliminary result: consolidating first, placement cleared after.
        nester.isConsolidating = true
        nester.consolidationStatus = "This nest is finished and ready to export. Still trying to "
                                     + "fit it on fewer sheets — press Stop to finish now and keep "
                                     + "this layout."
        nester.isRunning = false
        compare(shown(panel), { dot: "info", title: "Optimising…",
                                detail: "Placed 12 / 40 parts across 2 sheets",
                                figures: true, review: false, note: "spinner", bar: false })
        compare(part(panel, "noteText").color, Theme.info)
        compare(part(panel, "noteText").font.bold, true)
        compare(panel.settles, 0)

        // Stopping the pass, then its end.
        nester.isCanceling = true
        compare(shown(panel).dot, "warning")
        compare(shown(panel).title, "Stopping…")
        compare(shown(panel).note, "spinner")
        nester.isConsolidating = false
        nester.consolidationStatus = "Optimisation stopped — the layout below is the finished "
                                     + "nest and is ready to export."
        compare(shown(panel).note, "tick")
        compare(panel.settles, 0)
        nester.isCanceling = false
        compare(shown(panel), { dot: "success", title: "Nest complete",
                                detail: "Placed 12 / 40 parts across 2 sheets",
                                figures: true, review: true, note: "tick", bar: false })
        compare(part(panel, "noteText").color, Theme.muted)
        compare(panel.settles, 1, "settled once")
        compare(part(panel, "statusDot").opacity, 1, "the pulse does not leave the dot dimmed")

        mouseClick(part(panel, "reviewButton"))
        compare(panel.reviews, 1)

        // An optimise run settles again at its end.
        nester.isConsolidating = true
        compare(shown(panel).title, "Optimising…")
        nester.isConsolidating = false
        compare(panel.settles, 2)
    }

    // The closing note of a finished pass speaks of that layout and its files; once the parts
    // or the stock changed it no longer holds, and the panel stops showing it.
    function test_closingNoteGoesWhenTheResultIsOutOfDate() {
        nester.resultSheets = twoSheets()
        nester.consolidationStatus = "Optimisation done — no sheet reduction was possible "
                                     + "(2 sheets). Your saved report and DXF are up to date."
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(shown(panel).note, "tick")
        nester.resultOutOfDate = true
        compare(shown(panel).note, "hidden")
        // A pass that runs still says what it is doing.
        nester.isConsolidating = true
        compare(shown(panel).note, "spinner")
        nester.isConsolidating = false
        nester.resultOutOfDate = false
        compare(shown(panel).note, "tick")
    }

    function test_stoppingDuringPlacementFreezesTheCount() {
        const panel = createTemporaryObject(panelComponent, testCase)
        nester.isRunning = true
        nester.progressTot = 0
        verify(part(panel, "progressBar").indeterminate, "no total yet")
        nester.progressTot = 30
        nester.progressPlaced = 4
        nester.isCanceling = true
        compare(shown(panel), { dot: "warning", title: "Stopping…", detail: "Placed 4 of 30 parts",
                                figures: false, review: false, note: "hidden", bar: true })
        // Stopped before any sheet: no result and nothing settles.
        nester.isRunning = false
        nester.isCanceling = false
        compare(shown(panel).title, "No result yet")
        compare(panel.settles, 0)
    }

    function test_figuresAreAreaWeighted() {
        nester.resultSheets = twoSheets()
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(figure(panel, "utilisationFigure"), "84.0%")
        compare(figure(panel, "partsFigure"), "12")
        compare(figure(panel, "sheetsFigure"), "2")
        nester.resultSheets = [sheet(0, 3000, 1500, 0.9, 10)]
        compare(figure(panel, "utilisationFigure"), "90.0%")
        verify(!part(panel, "chips").visible, "one sheet: no chips")
    }

    function test_panelOverASettledResultReportsOnce() {
        nester.resultSheets = twoSheets()
        const panel = createTemporaryObject(panelComponent, testCase)
        compare(panel.settles, 1)
        // Clearing the result unsettles it without a signal; nothing else re-emits.
        nester.resultSheets = []
        compare(panel.settled, false)
        compare(panel.settles, 1)
    }

    function test_selectionIsKeptInRange() {
        nester.resultSheets = sixSheets()
        const panel = createTemporaryObject(panelComponent, testCase)
        panel.currentSheet = 5
        // A new run starts on an empty result: back to the first sheet, and live sheets
        // arriving later keep the held selection.
        nester.isRunning = true
        nester.resultSheets = []
        compare(panel.currentSheet, 0)
        nester.resultSheets = twoSheets()
        panel.currentSheet = 1
        nester.resultSheets = twoSheets().concat([sheet(2, 3000, 1500, 0.8, 4)])
        compare(panel.currentSheet, 1)
        // Another job: the first sheet, even though the index is still in range.
        nester.currentJobId = "another-job"
        compare(panel.currentSheet, 0)
    }

    // Paging walks the nests, not the sheets: five sheets of one layout are one step.
    function test_pagingWalksTheNests() {
        nester.resultSheets = sixSheets()
        const panel = createTemporaryObject(panelComponent, testCase)
        panel.stepSheet(1)
        compare(panel.currentSheet, 5)
        panel.stepSheet(1)
        compare(panel.currentSheet, 5)
        panel.stepSheet(-1)
        compare(panel.currentSheet, 0)
        // Shift+wheel over the drawing asks the panel for the next nest.
        const canvas = part(panel, "canvas")
        mouseWheel(canvas, canvas.width / 2, canvas.height / 2, 0, -120, Qt.NoButton,
                   Qt.ShiftModifier)
        compare(panel.currentSheet, 5)
        compare(part(panel, "chips").currentIndex, 1)
        // A single nest on several sheets: nothing to step.
        const one = sixSheets().slice(0, 5)
        nester.resultSheets = one
        panel.currentSheet = 2
        panel.stepSheet(1)
        compare(panel.currentSheet, 2)
    }

    // A settled result at the widths the Nesting page gives the panel: 932 (a wide window),
    // 656 (1280 px, side bar open) and 476 (1100 px, side bar open). The title and the summary
    // read in full; where they and the figures do not share a row, the figures and "Review
    // Nest" take the row under them. The summary of a job whose quantities were cut is longer
    // than a line at 1280 px, and its end is what says so: it wraps instead.
    function test_headerNeverCutsTheTitleOrTheSummary_data() {
        const cut = "Placed 9999 / 9999 parts across 1 sheet  ·  2001 more asked than the job "
                    + "holds (at most 9999 of a part)"
        return [
            { tag: "932", width: 932, oneRow: true },
            { tag: "656", width: 656, oneRow: true },
            { tag: "476", width: 476, oneRow: false },
            { tag: "quantities cut, 656", width: 656, summary: cut },
            { tag: "quantities cut, 476", width: 476, summary: cut }
        ]
    }

    function test_headerNeverCutsTheTitleOrTheSummary(data) {
        nester.resultSheets = sixSheets()
        nester.resultSummary = data.summary || "Placed 18 / 18 parts across 6 sheets"
        const panel = createTemporaryObject(panelComponent, testCase, { width: data.width })
        waitForRendering(panel)
        const title = part(panel, "title")
        const detail = part(panel, "detail")
        compare(title.text, "Nest complete")
        verify(!title.truncated, "the title is cut")
        verify(!detail.truncated, "the summary is cut")
        const button = part(panel, "reviewButton")
        verify(button.visible)
        const buttonBox = button.mapToItem(panel, 0, 0)
        verify(buttonBox.x + button.width <= panel.width - Theme.space4 + 0.5,
               "the button sticks out of the card")
        const below = buttonBox.y >= detail.mapToItem(panel, 0, 0).y + detail.height
        if (data.oneRow !== undefined)
            compare(below, !data.oneRow)
    }

    // The drawing is never taller than the sheet's shape needs: 900 px of canvas for a
    // 3000 x 1500 sheet gets at most 900 / 2 + 2 × 20, and the 32 px band under the sheet that
    // the size caption takes.
    function test_canvasHeightIsCapped() {
        nester.resultSheets = twoSheets()
        const panel = createTemporaryObject(panelComponent, testCase)
        const canvas = part(panel, "canvas")
        compare(canvas.width, 900)
        tryCompare(canvas, "height", 490 + 32)
        // A very wide sheet keeps the floor of 240; without a sheet the frame takes the room.
        nester.resultSheets = [sheet(0, 12000, 500, 0.5, 1)]
        tryCompare(canvas, "height", 240)
        nester.resultSheets = []
        tryVerify(() => canvas.height > 600, 2000, "unlimited without a result")
    }

    // Texts from outside are shown as they stand.
    function test_markupIsShownLiterally() {
        const markup = "<b>x</b><img src=\"file:///etc/hostname\">"
        const list = twoSheets()
        list[0].name = markup
        nester.resultSheets = list
        nester.resultSummary = markup
        nester.consolidationStatus = markup
        const panel = createTemporaryObject(panelComponent, testCase)
        for (const name of ["detail", "noteText"]) {
            compare(part(panel, name).text, markup, name)
            compare(part(panel, name).textFormat, Text.PlainText, name)
        }
        const chips = part(panel, "chips")
        const label = findChild(chips.itemAtIndex(0), "chipLabel")
        compare(label.text, markup)
        compare(label.textFormat, Text.PlainText)
    }
}
