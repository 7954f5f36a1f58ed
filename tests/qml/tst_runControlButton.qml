import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// RunControlButton: the glyph scales with the button, the disabled look, the animated fill and
// the tooltip only with a text.
TestCase {
    id: testCase
    name: "RunControlButton"
    width: 400
    height: 300
    when: windowShown
    visible: true

    Component {
        id: buttonComponent
        RunControlButton {
            x: 100
            y: 100
            glyph: "\u25B6"
            accent: Theme.success
        }
    }

    function test_glyphSize_data() {
        return [
            { tag: "implicit 42", height: undefined, pixelSize: 18 },
            { tag: "60", height: 60, pixelSize: 25 },
            { tag: "20 keeps the floor", height: 20, pixelSize: Theme.fontSmall },
        ]
    }

    function test_glyphSize(data) {
        const props = data.height === undefined ? {} : { width: data.height, height: data.height }
        const button = createTemporaryObject(buttonComponent, testCase, props)
        compare(button.height, data.height === undefined ? 42 : data.height)
        compare(findChild(button, "glyph").font.pixelSize, data.pixelSize)
    }

    function test_disabledLook() {
        const button = createTemporaryObject(buttonComponent, testCase, { enabled: false })
        const circle = findChild(button, "circle")
        tryVerify(() => Qt.colorEqual(circle.color, Theme.surfaceSoft))
        verify(Qt.colorEqual(circle.border.color, Theme.border))
        verify(Qt.colorEqual(findChild(button, "glyph").color, Theme.faint))
        button.enabled = true
        verify(Qt.colorEqual(circle.border.color, Qt.darker(Theme.success, 1.2)))
        verify(Qt.colorEqual(findChild(button, "glyph").color, Theme.textOnPrimary))
    }

    function test_fillChangeAnimates() {
        const button = createTemporaryObject(buttonComponent, testCase)
        const circle = findChild(button, "circle")
        tryVerify(() => Qt.colorEqual(circle.color, Theme.success))
        button.accent = Theme.danger
        button.glyph = "\u25A0"
        // The glyph changes at once, the fill passes through colours in between.
        compare(findChild(button, "glyph").text, "\u25A0")
        verify(!Qt.colorEqual(circle.color, Theme.danger), "not there at once")
        tryVerify(() => Qt.colorEqual(circle.color, Theme.danger), 1000)
    }

    function test_hoverAndPressShades() {
        const button = createTemporaryObject(buttonComponent, testCase)
        const circle = findChild(button, "circle")
        mouseMove(button, 21, 21)
        tryVerify(() => Qt.colorEqual(circle.color, Qt.lighter(Theme.success, 1.08)))
        mousePress(button, 21, 21)
        tryVerify(() => Qt.colorEqual(circle.color, Qt.darker(Theme.success, 1.18)))
        mouseRelease(button, 21, 21)
        mouseMove(testCase, 390, 290)
    }

    function test_tooltipOnlyWithText() {
        const button = createTemporaryObject(buttonComponent, testCase)
        mouseMove(button, 21, 21)
        tryCompare(button, "hovered", true)
        const tip = findChild(button, "toolTip")
        compare(tip.visible, false)
        button.ToolTip.text = "Start nesting"
        compare(tip.text, "Start nesting")
        tryCompare(tip, "visible", true, 3000)
        mouseMove(testCase, 390, 290)
        tryCompare(button, "hovered", false)
        tryCompare(tip, "visible", false, 3000)
    }
}
