import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"
import "qrc:/style/Orbelant" as Styled

TestCase {
    id: testCase
    name: "StyledToolTip"
    width: 800
    height: 600
    when: windowShown
    visible: true

    Component {
        id: hostComponent
        Rectangle {
            property alias tip: tip
            x: 300; y: 200; width: 30; height: 30
            color: "transparent"
            Styled.ToolTip {
                id: tip
                property var opacities: []
                onOpacityChanged: opacities.push(opacity)
            }
        }
    }

    // A reference of the tooltip's own text settings, for widths measured independently.
    Component {
        id: probeComponent
        Text { font.family: Theme.fontUi; font.pixelSize: Theme.fontSmall; textFormat: Text.PlainText }
    }

    readonly property string sentences: "The nest keeps the parts that fit on the open sheets. "
        + "Parts that need a larger sheet stay in the list and are marked, so nothing is lost "
        + "when the run ends early."

    // The window-chrome controls, each hovered with a text to show.
    Component {
        id: navComponent
        NavButton { x: 20; y: 60; width: 72; text: "Settings"; iconKind: "settings"; hoverEnabled: true }
    }
    Component {
        id: titleButtonComponent
        TitleIconButton { x: 20; y: 60; iconKind: "moon"; ToolTip.text: "Dark mode" }
    }
    Component {
        id: runButtonComponent
        RunControlButton { x: 20; y: 60; glyph: "\u25B6"; ToolTip.text: "Start nesting" }
    }

    function cleanup() {
        Theme.darkMode = false
        Theme.sidebarUserCollapsed = false
        mouseMove(testCase, testCase.width / 2, testCase.height - 2)
    }

    function measure(text) {
        return createTemporaryObject(probeComponent, testCase, { text: text }).implicitWidth
    }

    function test_centredOverItsParent_data() {
        return [
            { tag: "176 over 30", parentWidth: 30, content: 176, width: 200, x: -85 },
            // (31 − 200) / 2 = −84.5: halves round up.
            { tag: "half rounds up", parentWidth: 31, content: 176, width: 200, x: -84 },
            { tag: "narrower than parent", parentWidth: 120, content: 50, width: 74, x: 23 },
            { tag: "capped", parentWidth: 30, content: 500, width: 320, x: -145 }
        ]
    }

    // Opened at once: a popup places itself when it opens.
    function openNow(host, text) {
        host.tip.text = text
        host.tip.delay = 0
        host.tip.visible = true
        tryCompare(host.tip, "opened", true, 3000)
    }

    function test_centredOverItsParent(data) {
        const host = createTemporaryObject(hostComponent, testCase)
        host.width = data.parentWidth
        host.tip.contentWidth = data.content
        openNow(host, "x")
        compare(host.tip.implicitWidth, data.width)
        compare(host.tip.width, data.width)
        compare(host.tip.x, data.x)
        compare(host.tip.y, -host.tip.implicitHeight - 8)
    }

    function test_withoutParentItStaysAtTheLeft() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.tip.contentWidth = 176
        host.tip.parent = null
        host.tip.delay = 0
        host.tip.visible = true
        compare(host.tip.x, 0)
    }

    function test_oneWordIsOneLineWithPaddings() {
        const host = createTemporaryObject(hostComponent, testCase)
        openNow(host, "Spacing")
        const label = host.tip.contentItem
        compare(label.lineCount, 1)
        compare(host.tip.implicitWidth, measure("Spacing") + 24)
        compare(host.tip.implicitHeight, label.implicitHeight + 16)
        compare(host.tip.x, Math.round((30 - host.tip.implicitWidth) / 2))
    }

    function test_sentencesWrapIntoTheCappedColumn() {
        const host = createTemporaryObject(hostComponent, testCase)
        const one = createTemporaryObject(hostComponent, testCase)
        one.tip.text = "Spacing"
        host.tip.text = sentences
        verify(measure(sentences) > 296)
        host.tip.visible = true
        tryCompare(host.tip, "opened", true, 3000)
        const label = host.tip.contentItem
        compare(host.tip.width, 320)
        compare(label.width, 296)
        verify(label.lineCount > 1, "lines: " + label.lineCount)
        verify(label.contentWidth <= 296, "widest line " + label.contentWidth)
        verify(host.tip.height > one.tip.implicitHeight, "grows in height")
        compare(host.tip.height, label.contentHeight + 16)
    }

    function test_aLongWordIsNotBrokenInside() {
        const host = createTemporaryObject(hostComponent, testCase)
        // No break opportunity anywhere (a path would break after its slashes and hyphens).
        const word = "Blechzuschnittoptimierungsverfahrensbeschreibungsunterlagen"
        verify(measure(word) > 296)
        host.tip.text = word
        host.tip.visible = true
        tryCompare(host.tip, "opened", true, 3000)
        const label = host.tip.contentItem
        compare(host.tip.width, 320)
        compare(label.lineCount, 1)
        verify(label.contentWidth > 296)
    }

    function test_markupIsShownAsWritten() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.tip.text = "<b>x</b>"
        compare(host.tip.contentItem.text, "<b>x</b>")
        compare(host.tip.implicitWidth, measure("<b>x</b>") + 24)
        verify(measure("<b>x</b>") > measure("x") * 3)
    }

    function test_opensAfterItsDelayAndFades() {
        const host = createTemporaryObject(hostComponent, testCase)
        host.tip.text = "Run"
        host.tip.visible = true
        compare(host.tip.opened, false)
        tryCompare(host.tip, "opened", true, 3000)
        const fadeIn = host.tip.opacities.slice()
        compare(fadeIn[0], 0)
        compare(fadeIn[fadeIn.length - 1], 1)
        verify(fadeIn.some(o => o > 0 && o < 1), "steps between: " + fadeIn)

        host.tip.opacities = []
        host.tip.visible = false
        tryCompare(host.tip, "opened", false, 3000)
        tryVerify(() => host.tip.opacities.indexOf(0) >= 0, 1000)
        verify(host.tip.opacities.some(o => o > 0 && o < 1), "fades out: " + host.tip.opacities)
    }

    function test_escapeClosesAndAPressInsideTheParentDoesNot() {
        const host = createTemporaryObject(hostComponent, testCase)
        openNow(host, "Minimise")
        mouseClick(host, 15, 15)
        compare(host.tip.visible, true)
        keyClick(Qt.Key_Escape)
        tryCompare(host.tip, "visible", false, 1000)
    }

    function test_coloursFollowTheTheme_data() {
        return [
            { tag: "light", dark: false, fill: "#ffffff", border: "#c7d7ef", ink: "#0f1b33" },
            { tag: "dark", dark: true, fill: "#202a3d", border: "#3d4c6c", ink: "#eef5ff" }
        ]
    }

    function test_coloursFollowTheTheme(data) {
        const host = createTemporaryObject(hostComponent, testCase)
        openNow(host, "Theme")
        // Switched while open: the panel re-colours at once.
        Theme.darkMode = data.dark
        compare(String(host.tip.background.color), data.fill)
        compare(String(host.tip.background.border.color), data.border)
        compare(host.tip.background.border.width, 1)
        compare(host.tip.background.radius, 6)
        compare(String(host.tip.contentItem.color), data.ink)
        compare(host.tip.contentItem.font.pixelSize, 13)
    }

    // Where centring over the parent would put the panel past the window's edge, it is moved
    // back inside, clear of the window's frame by the 8 px the panel keeps from its parent;
    // above the window's top it goes below its parent instead of covering it.
    function test_staysInsideTheWindow_data() {
        return [
            { tag: "right edge", x: 780, y: 200, below: false },
            { tag: "left edge", x: 0, y: 200, below: false },
            { tag: "top edge", x: 300, y: 0, below: true },
            { tag: "top right corner", x: 785, y: 4, below: true }
        ]
    }

    function test_staysInsideTheWindow(data) {
        const host = createTemporaryObject(hostComponent, testCase, { x: data.x, y: data.y })
        host.width = 15
        openNow(host, "Cut file for the laser: the nested sheets as a DXF drawing")
        const panel = host.tip.background
        const topLeft = panel.mapToItem(testCase, 0, 0)
        verify(topLeft.x >= 8, "left " + topLeft.x)
        verify(topLeft.x + panel.width <= testCase.width - 8, "right " + (topLeft.x + panel.width))
        verify(topLeft.y >= 0, "top " + topLeft.y)
        verify(topLeft.y + panel.height <= testCase.height - 8, "bottom " + (topLeft.y + panel.height))
        if (data.below)
            verify(topLeft.y >= data.y + host.height, "below its parent: " + topLeft.y)
        else
            verify(topLeft.y + panel.height <= data.y, "above its parent: " + topLeft.y)
    }

    // The side rail, the title bar and the run button show the themed panel, never the
    // controls library's own dark box, so their tips follow dark mode.
    function test_chromeControlsShowTheThemedTip_data() {
        return [
            { tag: "side rail entry", component: navComponent, text: "Settings", collapse: true },
            { tag: "title bar button", component: titleButtonComponent, text: "Dark mode" },
            { tag: "run button", component: runButtonComponent, text: "Start nesting" }
        ]
    }

    function test_chromeControlsShowTheThemedTip(data) {
        Theme.darkMode = true
        Theme.sidebarUserCollapsed = !!data.collapse
        const control = createTemporaryObject(data.component, testCase)
        mouseMove(control, control.width / 2, control.height / 2)
        tryCompare(control, "hovered", true)
        const tip = findChild(control, "toolTip")
        verify(tip, "the control holds a themed tip")
        tryCompare(tip, "opened", true, 3000)
        compare(tip.text, data.text)
        compare(String(tip.background.color), String(Theme.overlay))
        compare(control.ToolTip.visible, false)
        mouseMove(testCase, testCase.width / 2, testCase.height - 2)
        tryCompare(tip, "visible", false, 3000)
    }
}
