import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// PageHeader and PageToolbar: the badge, the title alone, plain-text titles, and the toolbar's
// actions beside the header on a wide window and under it on a compact one.
TestCase {
    id: testCase
    name: "PageHeaders"
    width: 1000
    height: 400
    when: windowShown
    visible: true

    Component {
        id: headerComponent
        PageHeader {
            width: 600
            title: "Review"
        }
    }

    Component {
        id: toolbarComponent
        PageToolbar {
            width: 900
            title: "Parts library"
            subtitle: "12 parts from 4 files"
            UiButton { objectName: "importButton"; text: "Import files" }
            UiButton { objectName: "clearButton"; text: "Clear" }
        }
    }

    function cleanup() {
        Theme.windowWidth = 1440
    }

    function test_titleAlone() {
        const header = createTemporaryObject(headerComponent, testCase)
        verify(findChild(header, "title").visible)
        compare(findChild(header, "subtitle").visible, false)
        compare(findChild(header, "badge").visible, false)
        compare(findChild(header, "title").font.pixelSize, Theme.fontH1)
    }

    function test_badgeIsASuccessCircleBeforeTheText() {
        const header = createTemporaryObject(headerComponent, testCase,
                                             { badgeText: "OK", subtitle: "All parts placed" })
        const badge = findChild(header, "badge")
        verify(badge.visible)
        waitForRendering(header)
        compare(badge.width, 56)
        compare(badge.height, 56)
        verify(badge.radius >= 28)
        verify(Qt.colorEqual(badge.color, Theme.success))
        const title = findChild(header, "title")
        compare(title.mapToItem(header, 0, 0).x, 56 + Theme.space4)
        verify(findChild(header, "subtitle").visible)
    }

    // "PARTIAL" is wider than the circle: the badge stretches around it and the title moves on.
    function test_longBadgeTextStaysInsideTheBadge() {
        const header = createTemporaryObject(headerComponent, testCase, { badgeText: "PARTIAL" })
        waitForRendering(header)
        const badge = findChild(header, "badge")
        const label = badge.children[0]
        verify(badge.width > 56)
        verify(label.x >= 0 && label.x + label.width <= badge.width)
        verify(findChild(header, "title").mapToItem(header, 0, 0).x >= badge.width + Theme.space4)
    }

    function test_textsArePlain() {
        const header = createTemporaryObject(headerComponent, testCase,
                                             { title: "<b>x</b>", subtitle: "<i>y</i>" })
        compare(findChild(header, "title").textFormat, Text.PlainText)
        compare(findChild(header, "subtitle").textFormat, Text.PlainText)
    }

    function test_toolbarWrapsAtTheCompactBreakpoint_data() {
        return [
            { tag: "1099", width: 1099, columns: 1 },
            { tag: "1100", width: 1100, columns: 2 },
        ]
    }

    function test_toolbarWrapsAtTheCompactBreakpoint(data) {
        Theme.windowWidth = data.width
        const toolbar = createTemporaryObject(toolbarComponent, testCase)
        compare(toolbar.columns, data.columns)
        const header = findChild(toolbar, "header")
        const actions = findChild(toolbar, "actions")
        compare(findChild(toolbar, "importButton").parent, actions)
        waitForRendering(toolbar)
        tryVerify(() => actions.width > 0)
        if (data.columns === 1) {
            // Under the header, at the left edge.
            verify(actions.y >= header.y + header.height, "actions below the header")
            compare(actions.x, 0)
        } else {
            // Beside the header, at the right edge, centred on it.
            verify(actions.x >= header.x + header.width, "actions beside the header")
            fuzzyCompare(actions.x + actions.width, toolbar.width, 1)
            fuzzyCompare(actions.y + actions.height / 2, header.y + header.height / 2, 1)
        }
        // Crossing the breakpoint reflows the same children.
        Theme.windowWidth = data.width === 1099 ? 1100 : 1099
        compare(toolbar.columns, data.columns === 1 ? 2 : 1)
        compare(findChild(toolbar, "importButton").parent, actions)
    }
}
