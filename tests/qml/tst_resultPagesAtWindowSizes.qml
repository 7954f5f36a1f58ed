import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "data/windowSizeChecks.js" as Reach
import "gallery/reviewFixture.js" as Fixture

// The Nesting, Review, Report and Export pages in the page area of a main window of common
// sizes, the side bar open (a window narrower than 1100 px always shows the rail): every section
// and control of each page can be reached, on the page or by scrolling, no control sticks out of
// the card that holds it, and no section lies over another.
TestCase {
    id: testCase
    name: "ResultPagesAtWindowSizes"
    width: 1900
    height: 1100
    when: windowShown
    visible: true

    // The page area: the window less the title bar, the activity bar and the side bar.
    Item {
        id: area
        readonly property int activityBar: 34
    }

    Component { id: nestingPage; NestingPage { anchors.fill: parent } }
    Component { id: reviewPage; ReviewPage { anchors.fill: parent } }
    Component { id: reportPage; ReportPage { anchors.fill: parent } }
    Component { id: exportPage; ExportPage { anchors.fill: parent } }


    function libraryParts(count) {
        const rows = []
        for (let i = 0; i < count; ++i)
            rows.push({ partId: "p" + i, name: "Bracket " + (i + 1), qty: 4 + i, selected: true,
                        partStatus: "loaded", previewPath: "M0 0 L10 0 L10 10 L0 10 Z",
                        previewWidth: 10, previewHeight: 10, widthMm: 40,
                        heightMm: 40, netArea: 1600, totalCut: 160, contourCut: 160,
                        holeCut: 0, holeCount: 0 })
        return rows
    }

    function resetControllers() {
        nester.reset()
        nester.isRunning = false
        nester.isConsolidating = false
        nester.isCanceling = false
        nester.resultSheets = []
        nester.resultSummary = ""
        nester.currentJobName = ""
        nester.sheets = [{ row: 0, name: "Stock 3000", width: 3000, height: 1500, thickness: 3,
                           material: "S235", quantity: 1, autoQuantity: false, enabled: true,
                           isDefault: true }]
        partImporter.reset()
        partImporter.parts = []
    }

    function init() {
        failOnWarning(/Binding loop/)
        resetControllers()
    }

    function cleanup() {
        Theme.windowWidth = 1440
        Theme.sidebarUserCollapsed = false
        resetControllers()
    }

    // What the page under test shows and which of its items must be reachable, which must lie
    // inside which, and which must keep apart.
    readonly property var pages: ({
        "nesting, before a run": {
            component: nestingPage, parts: 8, sheets: 0,
            reach: ["workflowBar", "runToolbar", "transportButton", "limitInput", "rotationBox",
                    "mirrorBox", "directionBox", "repeatBox", "optimizeButton", "resultPanel",
                    "canvas", "jobPanel", "specList", "changeSheetButton", "partsList",
                    "partsButton"],
            within: [["transportButton", "runToolbar"], ["optimizeButton", "runToolbar"],
                     ["repeatBox", "runToolbar"], ["canvas", "resultPanel"],
                     ["specList", "jobPanel"], ["partsList", "jobPanel"],
                     ["changeSheetButton", "jobPanel"], ["partsButton", "jobPanel"]],
            apart: [["runToolbar", "resultPanel"], ["runToolbar", "jobPanel"],
                    ["resultPanel", "jobPanel"]],
            uncut: [["jobPanel", "specValue"], ["jobPanel", "sheetName"]]
        },
        "nesting, with a result": {
            component: nestingPage, parts: 8, sheets: [3, 1, 1],
            reach: ["runToolbar", "resultPanel", "canvas", "chips", "jobPanel", "specList",
                    "partsList"],
            within: [["canvas", "resultPanel"], ["chips", "resultPanel"],
                     ["partsList", "jobPanel"]],
            apart: [["runToolbar", "resultPanel"], ["resultPanel", "jobPanel"],
                    ["canvas", "chips"]],
            uncut: [["resultPanel", "title"], ["resultPanel", "detail"],
                    ["jobPanel", "specValue"]]
        },
        "review, overview": {
            component: reviewPage, parts: 8, sheets: [3, 1, 1],
            reach: ["workflowBar", "pageToolbar", "adjustButton", "reportButton", "sheetColumn",
                    "modeSwitch", "groupingButton", "sheetList", "sidePanel"],
            within: [["modeSwitch", "sheetColumn"], ["sheetList", "sheetColumn"],
                     ["sheetCard0/timeFigure", "sheetCard0"],
                     ["sheetCard0/uncoveredFigure", "sheetCard0"]],
            apart: [["sheetColumn", "sidePanel"], ["pageToolbar", "sheetColumn"],
                    ["listLabel", "groupingButton"]],
            uncut: [["sidePanel", "key"], ["sidePanel", "value"], ["sheetList", "value"],
                    ["sheetList", "caption"], ["viewSwitchRow", "listLabel"]]
        },
        "review, single sheet": {
            component: reviewPage, parts: 8, sheets: [3, 1, 1], single: true,
            reach: ["sheetColumn", "singleHeader", "largeView", "singleStrip", "sidePanel"],
            within: [["largeView", "sheetColumn"], ["singleStrip", "sheetColumn"]],
            apart: [["sheetColumn", "sidePanel"], ["largeView", "singleStrip"],
                    ["singleHeader", "largeView"]]
        },
        "report": {
            component: reportPage, parts: 8, sheets: [3, 1, 1],
            reach: ["breadcrumb", "pageToolbar", "backButton", "exportPdfButton",
                    "exportDxfButton", "railCard", "sheetViewCard", "zoomCombo", "chipIds",
                    "chipOrder", "chipGrid", "bigCanvas", "bigCanvas/zoomControl", "partsCard",
                    "search", "tableScroll", "summaryColumn", "sheetSummaryCard"],
            within: [["zoomCombo", "sheetViewCard"], ["chipIds", "sheetViewCard"],
                     ["chipOrder", "sheetViewCard"], ["chipGrid", "sheetViewCard"],
                     ["bigCanvas", "sheetViewCard"], ["bigCanvas/zoomControl", "bigCanvas"],
                     ["search", "partsCard"], ["tableScroll", "partsCard"]],
            apart: [["railCard", "sheetViewCard"], ["sheetViewCard", "summaryColumn"],
                    ["partsCard", "summaryColumn"], ["railCard", "partsCard"],
                    ["sheetViewCard", "partsCard"], ["zoomCombo", "chipIds"],
                    ["chipIds", "chipOrder"], ["chipOrder", "chipGrid"]],
            uncut: [["partsCard", "tableTitle"], ["summaryColumn", "key"],
                    ["summaryColumn", "summaryTitle"], ["summaryColumn", "positionLabel"]]
        },
        "export": {
            component: exportPage, parts: 0, sheets: 0,
            reach: ["pageHeader", "previewCard", "sheetPreview", "backButton", "reportButton",
                    "dxfButton", "optionsCard", "formatCombo", "summaryLine", "statusLine"],
            within: [["backButton", "previewCard"], ["reportButton", "previewCard"],
                     ["dxfButton", "previewCard"], ["formatCombo", "optionsCard"],
                     ["summaryLine", "optionsCard"], ["statusLine", "optionsCard"]],
            apart: [["previewCard", "optionsCard"], ["sheetPreview", "backButton"]]
        }
    })

    readonly property var sizes: [
        { width: 880, height: 640 },
        { width: 1100, height: 720 },
        { width: 1280, height: 800 },
        { width: 1366, height: 768 },
        { width: 1920, height: 1080 }
    ]

    // Every item under `root` whose objectName is `name`.
    function allNamed(root, name) {
        const found = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name)
                    found.push(c)
                walk(c)
            }
        }
        walk(root)
        return found
    }

    function test_everythingIsReachable_data() {
        const rows = []
        for (const name in pages) {
            for (const size of sizes)
                rows.push({ tag: name + " at " + size.width + " × " + size.height, page: name,
                            width: size.width, height: size.height })
        }
        return rows
    }

    // On a compact window the report shows neither its rail nor its summary column.
    function expectedHidden(data) {
        return data.page === "report" && data.width < Theme.breakpointCompact
               ? ["railCard", "summaryColumn", "sheetSummaryCard"] : []
    }

    function test_everythingIsReachable(data) {
        const expected = pages[data.page]
        Theme.windowWidth = data.width
        Theme.sidebarUserCollapsed = false
        area.width = data.width - Theme.sidebarWidth
        area.height = data.height - Theme.titleBarHeight - area.activityBar
        partImporter.parts = libraryParts(expected.parts)
        if (expected.sheets !== 0) {
            nester.resultSheets = Fixture.job(expected.sheets)
            nester.resultSummary = "Placed 340 / 340 parts across " + nester.resultSheets.length
                                   + " sheets"
        }
        const page = createTemporaryObject(expected.component, area)
        verify(page !== null)
        if (expected.single === true)
            page.singleSheet = true
        waitForRendering(page)
        wait(50)

        const hidden = expectedHidden(data)
        const problems = []
        // "a/b" names the item b inside the item a.
        const item = path => {
            let found = page
            for (const name of path.split("/"))
                found = found ? findChild(found, name) : null
            if (found === null)
                problems.push("no item " + path)
            return found
        }
        for (const name of expected.reach) {
            if (hidden.indexOf(name) >= 0)
                continue
            const found = item(name)
            const why = found ? Reach.reachable(found, page) : ""
            if (why !== "")
                problems.push(why)
        }
        for (const pair of expected.within) {
            if (hidden.indexOf(pair[0]) >= 0 || hidden.indexOf(pair[1]) >= 0)
                continue
            const a = item(pair[0])
            const b = item(pair[1])
            const why = a && b && a.visible ? Reach.inside(a, b) : ""
            if (why !== "")
                problems.push(why)
        }
        for (const pair of expected.apart) {
            const a = item(pair[0])
            const b = item(pair[1])
            const why = a && b ? Reach.apart(a, b, page) : ""
            if (why !== "")
                problems.push(why)
        }
        // Labels that must read in full: no elision.
        for (const pair of expected.uncut || []) {
            if (hidden.indexOf(pair[0]) >= 0)
                continue
            const holder = item(pair[0])
            for (const text of holder ? allNamed(holder, pair[1]) : []) {
                if (text.visible && text.truncated)
                    problems.push("\"" + text.text + "\" is cut in " + pair[0])
            }
        }
        verify(problems.length === 0, problems.join("\n"))
    }

    // A three-sheet result on the review page of a real window size: choosing the second sheet
    // and turning the wheel over the cards and over the large view leave the page drawing
    // frames, and every card keeps its drawing and its figures inside its border. (The card
    // grid once laid itself out for ever here, or read a card it had already let go.)
    function test_reviewCardsHoldThroughSelectionAndWheel_data() {
        return [{ tag: "880 × 640", width: 880, height: 640 },
                { tag: "1280 × 800", width: 1280, height: 800 },
                { tag: "1920 × 1080", width: 1920, height: 1080 }]
    }

    function test_reviewCardsHoldThroughSelectionAndWheel(data) {
        Theme.windowWidth = data.width
        Theme.sidebarUserCollapsed = false
        area.width = data.width - Theme.sidebarWidth
        area.height = data.height - Theme.titleBarHeight - area.activityBar
        nester.resultSheets = Fixture.job([1, 1, 1])
        const page = createTemporaryObject(reviewPage, area)
        verify(page !== null)
        waitForRendering(page)
        const grid = findChild(page, "sheetList")
        const cardsInBounds = () => {
            const problems = []
            for (let i = 0; i < grid.count; ++i) {
                const card = findChild(grid, "sheetCard" + i)
                if (card === null || !card.visible)
                    continue
                for (const name of ["thumbnail", "figures", "timeFigure", "uncoveredFigure",
                                    "partsFigure", "cardUtilisation", "cardSize"]) {
                    const inner = findChild(card, name)
                    const why = inner === null ? "no " + name + " in card " + i
                                               : Reach.inside(inner, card)
                    if (why !== "")
                        problems.push("card " + i + ": " + why)
                }
            }
            return problems
        }
        let problems = cardsInBounds()
        verify(problems.length === 0, problems.join("\n"))

        grid.positionViewAtIndex(1, GridView.Beginning)
        waitForRendering(page)
        const second = findChild(grid, "sheetCard1")
        verify(second !== null)
        mouseClick(second, second.width / 2, Math.min(second.height / 2, 20))
        compare(page.currentSheet, 1)
        waitForRendering(page)
        const large = findChild(page, "largeView")
        for (let i = 0; i < 4; ++i)
            mouseWheel(large, large.width / 2, large.height / 2, 0, -120)
        waitForRendering(page)
        mouseClick(findChild(page, "overviewSegment"))
        waitForRendering(page)
        for (let i = 0; i < 6; ++i) {
            mouseWheel(grid, grid.width / 2, grid.height / 2, 0, i < 3 ? -120 : 120)
            waitForRendering(page)
        }
        verify(findChild(grid, "sheetCard1").selected)
        problems = cardsInBounds()
        verify(problems.length === 0, problems.join("\n"))
    }
}
