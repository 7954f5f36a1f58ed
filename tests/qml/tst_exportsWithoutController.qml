import QtQuick
import QtTest
import "qrc:/pages"
import "qrc:/widgets"

// Without a controller and without a main window: the report page shows its empty state and
// the export actions do nothing at all.
TestCase {
    id: testCase
    name: "ExportsWithoutController"
    width: 900
    height: 700
    when: windowShown
    visible: true

    // Hides the harness's controller from everything made in this file.
    property var nester: null

    Component {
        id: actionsComponent
        NestExportActions {
            property int cleared: 0
            onResultCleared: cleared += 1
        }
    }

    Component {
        id: pageComponent
        ReportPage {
            anchors.fill: parent
        }
    }

    function test_nothingHappens() {
        const actions = createTemporaryObject(actionsComponent, testCase)
        verify(!actions.hasEngine)
        compare(actions.exportTo("dxf", "file:///tmp/a.dxf"), false)
        compare(actions.exportTo("report", "file:///tmp/a.pdf"), false)
        actions.exportSheetSummary(0)
        findChild(actions, "sheetSummaryDialog").close()
        compare(actions.exportTo("sheetSummary", "file:///tmp/a.pdf"), false)

        // No window to start a new job in: OK only closes the question.
        actions.newJob()
        const dialog = findChild(actions, "newJobDialog")
        tryCompare(dialog, "opened", true)
        mouseClick(findChild(dialog.footer, "newJobOk"))
        tryCompare(dialog, "visible", false)
        compare(actions.cleared, 0)

        const page = createTemporaryObject(pageComponent, testCase)
        verify(!page.hasEngine)
        verify(findChild(page, "emptyState").visible)
        compare(page.sheetCount, 0)
    }
}
