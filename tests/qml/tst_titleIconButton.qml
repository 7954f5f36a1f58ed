import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// TitleIconButton: the hover box and glyph ink of the close button and of the others, and the
// tooltip only with a text.
TestCase {
    id: testCase
    name: "TitleIconButton"
    width: 400
    height: 300
    when: windowShown
    visible: true

    Component {
        id: buttonComponent
        TitleIconButton {
            x: 100
            y: 100
            iconKind: "moon"
        }
    }

    function cleanup() {
        mouseMove(testCase, 390, 290)
    }

    function test_hoverLook_data() {
        return [
            { tag: "close", close: true, boxWidth: 34, fill: "danger", glyph: "textOnPrimary" },
            { tag: "other", close: false, boxWidth: 32, fill: "primarySoft", glyph: "text" },
        ]
    }

    function test_hoverLook(data) {
        const button = createTemporaryObject(buttonComponent, testCase, { closeButton: data.close })
        compare(button.implicitWidth, 34)
        compare(button.implicitHeight, 32)
        const box = findChild(button, "hoverBox")
        const glyph = findChild(button, "glyph")
        compare(box.width, data.boxWidth)
        compare(box.height, 30)
        compare(box.x, (34 - data.boxWidth) / 2)
        compare(box.y, 1)
        compare(box.color, Qt.rgba(0, 0, 0, 0))
        verify(Qt.colorEqual(glyph.color, Theme.text))
        compare(glyph.width, Theme.iconLg)

        mouseMove(button, 17, 16)
        tryCompare(button, "hovered", true)
        verify(Qt.colorEqual(box.color, Theme[data.fill]), "hover fill")
        verify(Qt.colorEqual(glyph.color, Theme[data.glyph]), "hover glyph")
        // No pressed look of its own.
        mousePress(button, 17, 16)
        verify(Qt.colorEqual(box.color, Theme[data.fill]), "pressed fill")
        mouseRelease(button, 17, 16)
    }

    function test_normalColorIsTheGlyphInk() {
        const button = createTemporaryObject(buttonComponent, testCase, { normalColor: Theme.muted })
        verify(Qt.colorEqual(findChild(button, "glyph").color, Theme.muted))
        compare(findChild(button, "glyph").kind, "moon")
    }

    function test_tooltipOnlyWithText() {
        const button = createTemporaryObject(buttonComponent, testCase)
        mouseMove(button, 17, 16)
        tryCompare(button, "hovered", true)
        const tip = findChild(button, "toolTip")
        compare(tip.visible, false)
        button.ToolTip.text = "Dark mode"
        compare(tip.text, "Dark mode")
        tryCompare(tip, "visible", true, 3000)
        button.ToolTip.text = ""
        tryCompare(tip, "visible", false, 3000)
    }
}
