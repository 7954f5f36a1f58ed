import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// ToolbarGroup: heading from label or title, the highlighted panel's extra room and tint, the
// divider, and the controls landing in the content row.
TestCase {
    id: testCase
    name: "ToolbarGroup"
    width: 600
    height: 300
    when: windowShown
    visible: true

    Component {
        id: groupComponent
        ToolbarGroup {
            UiButton { objectName: "runButton"; text: "Start" }
        }
    }

    function make(props) {
        const group = createTemporaryObject(groupComponent, testCase, props)
        waitForRendering(group)
        return group
    }

    function test_labelAloneGivesTheHeading() {
        const group = make({ label: "Spacing" })
        const heading = findChild(group, "headingLabel")
        compare(group.title, "Spacing")
        verify(heading.visible)
        compare(heading.text, "Spacing")
        compare(heading.textFormat, Text.PlainText)
        compare(findChild(group, "headingIcon").visible, false)
    }

    function test_noTitleNoIconNoHeadingItems() {
        const group = make({})
        compare(findChild(group, "headingLabel").visible, false)
        compare(findChild(group, "headingIcon").visible, false)
    }

    function test_highlightedPanel() {
        const group = make({ title: "Run", iconKind: "clock", highlighted: true,
                             highlightAccent: Theme.warning })
        const wrapper = findChild(group, "wrapper")
        const body = findChild(group, "body")
        const panel = findChild(group, "panel")
        compare(wrapper.implicitWidth, body.implicitWidth + 24)
        compare(wrapper.implicitHeight, body.implicitHeight + 24)
        verify(panel.visible)
        tryVerify(() => Qt.colorEqual(panel.color, Theme.alpha(Theme.warning, 0.07)))
        tryVerify(() => Qt.colorEqual(panel.border.color, Theme.alpha(Theme.warning, 0.35)))
        verify(Qt.colorEqual(findChild(group, "headingIcon").color, Theme.warning))

        group.highlighted = false
        compare(wrapper.implicitWidth, body.implicitWidth)
        compare(wrapper.implicitHeight, body.implicitHeight)
        compare(panel.visible, false)
        verify(Qt.colorEqual(findChild(group, "headingIcon").color, Theme.primary))
    }

    function test_controlsLandInTheContentRow() {
        const group = make({ title: "Run" })
        const button = findChild(group, "runButton")
        compare(button.parent, findChild(group, "content"))
        // Flush with the heading, not indented under it.
        compare(button.mapToItem(group, 0, 0).x, findChild(group, "heading").mapToItem(group, 0, 0).x)
    }

    function test_divider() {
        const group = make({ title: "Run" })
        const divider = findChild(group, "divider")
        verify(divider.visible)
        compare(divider.width, Theme.borderWidth)
        verify(Qt.colorEqual(divider.color, Theme.divider))
        group.showDivider = false
        compare(divider.visible, false)
    }
}
