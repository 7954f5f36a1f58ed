import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "data/reportFixture.js" as Fx

// The report page with its parts table and summary column in place: the table numbers its
// rows as the drawing numbers the parts, the figures follow the result, the library and the
// shown sheet, and the summary column gives way on a compact window.
TestCase {
    id: testCase
    name: "ReportPageFigures"
    width: 1700
    height: 1000
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        ReportPage {
            width: 1600
            height: 950
        }
    }

    function init() {
        failOnWarning(/Binding loop/)
        Theme.windowWidth = 1920
        partImporter.parts = [Fx.part("p1", "Bracket"), Fx.part("p2", "bracket-2"),
                              Fx.part("p3", "Plate")]
    }

    function cleanup() {
        Theme.windowWidth = 1440
        partImporter.parts = []
        nester.resultSheets = []
        nester.currentJobName = ""
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function rows(page) {
        const list = part(page, "partsTable")
        const out = []
        for (let i = 0; i < list.contentItem.children.length; ++i) {
            const d = list.contentItem.children[i]
            if (d.modelData !== undefined && d.visible)
                out.push(d)
        }
        out.sort((a, b) => a.index - b.index)
        return out
    }

    function rect(x, y, w, h) {
        return [x, y, x + w, y, x + w, y + h, x, y + h]
    }

    // Two sheets with their placed copies; the second carries Bracket under its name only.
    function result() {
        const a = Fx.sheet([Fx.mixEntry("p3", "Plate", 1), Fx.mixEntry("p1", "Bracket", 2),
                            Fx.mixEntry("p2", "bracket-2", 1)],
                           { index: 1, groups: [
                               { name: "Plate", key: "p3", contour: rect(10, 10, 100, 50) },
                               { name: "Bracket", key: "p1", contour: rect(200, 10, 50, 50) },
                               { name: "Bracket", key: "p1", contour: rect(300, 10, 50, 50) },
                               { name: "bracket-2", key: "p2", contour: rect(400, 10, 50, 50) }] })
        const b = Fx.sheet([Fx.mixEntry("", "Bracket", 1), Fx.mixEntry("p3", "Plate", 3)],
                           { index: 2, groups: [
                               { name: "Bracket", contour: rect(10, 10, 50, 50) },
                               { name: "Plate", key: "p3", contour: rect(100, 10, 100, 50) }] })
        return [a, b]
    }

    function makePage(sheets) {
        nester.resultSheets = sheets
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page !== null)
        waitForRendering(page)
        return page
    }

    function test_rowNumbersAreTheDrawingsNumbers_data() {
        return [{ tag: "sheet with part ids", sheet: 0 },
                { tag: "sheet with a name key", sheet: 1 }]
    }

    function test_rowNumbersAreTheDrawingsNumbers(data) {
        const page = makePage(result())
        page.currentSheet = data.sheet
        const canvas = part(page, "bigCanvas")
        tryVerify(() => rows(page).length === page.sheet.partMix.length)
        const shown = rows(page)
        for (let i = 0; i < shown.length; ++i) {
            const key = shown[i].modelData.key
            compare(canvas.rowNoByKey[key], i + 1, key)
            compare(part(shown[i], "cellNo").text, String(i + 1))
        }
    }

    function test_figuresFollowTheSheetTheLibraryAndTheResult() {
        const page = makePage(result())
        compare(part(page, "tableTitle").text, "Parts on this Sheet  (3 unique / 4 total)")
        compare(page.totalPlacedAll, 8)
        compare(page.cutByLayer.total, 4 * 600)
        part(page, "search").text = "brack"
        tryVerify(() => rows(page).length === 2)

        // Another sheet keeps the query.
        page.stepSheet(1)
        compare(page.currentSheet, 1)
        compare(part(page, "search").text, "brack")
        tryVerify(() => rows(page).length === 1)
        verify(page.filteredRows[0].measured, "Bracket by its unique name")

        // A second Bracket in the library: the name no longer says which part it is.
        partImporter.parts = partImporter.parts.concat([Fx.part("p9", "Bracket")])
        verify(!page.filteredRows[0].measured)
        compare(part(rows(page)[0], "cellCut").text, "—")

        // A new result is read on the controller's notice.
        const next = result()
        next[1].partMix = [Fx.mixEntry("p2", "bracket-2", 6)]
        next[1].parts = 6
        nester.resultSheets = next
        nester.resultChanged()
        compare(part(page, "tableTitle").text, "Parts on this Sheet  (1 unique / 6 total)")
        compare(part(part(page, "totalPartsTile"), "figure").text, "6")
    }

    function test_summaryColumnGivesWayWhenCompact() {
        const page = makePage(result())
        const column = part(page, "summaryColumn")
        verify(column.visible)
        compare(column.width, Theme.panelWidth)
        Theme.windowWidth = 700
        verify(!column.visible)
        Theme.windowWidth = 1920
        verify(column.visible)
    }

    function test_jobNameShowsLiterally() {
        nester.currentJobName = "<b>Frames</b>"
        const page = makePage(result())
        const name = part(part(page, "jobNameRow"), "value")
        compare(name.text, "<b>Frames</b>")
        compare(name.textFormat, Text.PlainText)
    }
}
