import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/pages"

// The export placeholder: its buttons only change the interface's status line, and its cards
// stack on a narrow window.
TestCase {
    id: testCase
    name: "ExportPage"
    width: 1500
    height: 900
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        ExportPage {
            anchors.fill: parent
            property var routes: []
            onNavigate: route => routes = routes.concat([route])
        }
    }

    function init() {
        nester.reset()
        Theme.windowWidth = 1440
    }

    function cleanup() {
        Theme.windowWidth = 1440
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function test_buttonsOnlyChangeTheStatusLine() {
        MockBackend.lastAction = "Ready"
        const page = createTemporaryObject(pageComponent, testCase)
        waitForRendering(page)
        // The store hands its preset library over when it first comes up.
        nester.reset()
        const status = part(page, "statusLine")
        compare(status.text, "Ready")
        compare(part(page, "summaryLine").text, "6 sheets / 241 parts / 74.9% utilization")
        compare(part(page, "formatCombo").model, ["DXF R12 (ASCII)", "DXF R14", "PDF report only"])

        mouseClick(part(page, "reportButton"))
        compare(status.text, "Report export placeholder clicked")
        compare(MockBackend.workflowStep < 4, true, "a report click records no export")
        mouseClick(part(page, "dxfButton"))
        compare(status.text, "DXF export placeholder clicked")
        compare(MockBackend.workflowStep, 4)
        const back = part(page, "backButton")
        mouseClick(back)
        compare(page.routes, ["review"])
        compare(nester.calls, [], "neither button reaches the controller")

        // The status may quote a file name: shown as it stands.
        MockBackend.lastAction = "Saved <b>a.dxf</b>"
        compare(status.text, "Saved <b>a.dxf</b>")
        compare(status.textFormat, Text.PlainText)
    }

    function test_cardsStackBelow1100_data() {
        return [
            { tag: "1099", width: 1099, columns: 1 },
            { tag: "1100", width: 1100, columns: 2 }
        ]
    }

    function test_cardsStackBelow1100(data) {
        Theme.windowWidth = data.width
        const page = createTemporaryObject(pageComponent, testCase)
        waitForRendering(page)
        compare(part(page, "exportGrid").columns, data.columns)
        const preview = part(page, "previewCard")
        const options = part(page, "optionsCard")
        if (data.columns === 1) {
            verify(options.y >= preview.y + preview.height, "options under the preview")
            compare(options.width, preview.width)
        } else {
            compare(options.width, 360)
            compare(options.y, preview.y)
        }
    }
}
