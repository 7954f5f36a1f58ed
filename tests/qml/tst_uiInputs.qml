import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// Text field, check box, radio button and spin box: state colours from the theme tokens,
// plain-text labels and the spin box's select-on-focus and commit-on-Return.
TestCase {
    id: testCase
    name: "UiInputs"
    width: 600
    height: 400
    when: windowShown
    visible: true

    Component { id: fieldComponent; UiTextField { width: 200 } }
    Component { id: otherFieldComponent; UiTextField { x: 300; width: 100 } }
    Component { id: checkComponent; UiCheckBox { text: "Mirror parts" } }
    Component { id: radioComponent; UiRadioButton { text: "Inner first" } }
    Component { id: spinComponent; UiSpinBox { width: 140; from: 0; to: 500; value: 5 } }

    function cleanup() { Theme.darkMode = false }

    function same(actual, token, what) {
        verify(Qt.colorEqual(actual, token), what + ": " + actual + " is not " + token)
    }

    function test_textFieldStates_data() {
        return [
            { tag: "valid, unfocused", invalid: false, focus: false, enabled: true,
              fill: "surfaceAlt", width: 1, border: "border" },
            { tag: "valid, focused", invalid: false, focus: true, enabled: true,
              fill: "surfaceAlt", width: 2, border: "primary" },
            { tag: "invalid, unfocused", invalid: true, focus: false, enabled: true,
              fill: "dangerSoft", width: 2, border: "danger" },
            { tag: "invalid, focused", invalid: true, focus: true, enabled: true,
              fill: "dangerSoft", width: 2, border: "primary" },
            { tag: "disabled, valid", invalid: false, focus: false, enabled: false,
              fill: "surfaceSoft", width: 1, border: "border" },
            { tag: "disabled, invalid", invalid: true, focus: false, enabled: false,
              fill: "dangerSoft", width: 2, border: "danger" }
        ]
    }

    function test_textFieldStates(data) {
        for (const dark of [false, true]) {
            Theme.darkMode = dark
            const field = createTemporaryObject(fieldComponent, testCase,
                                                { text: "Bracket", invalid: data.invalid })
            field.enabled = data.enabled
            if (data.focus) {
                field.forceActiveFocus()
                verify(field.activeFocus)
            }
            const bg = field.background
            same(bg.color, Theme[data.fill], "fill")
            compare(bg.border.width, data.width)
            same(bg.border.color, Theme[data.border], "border")
            same(field.color, Theme.text, "text")  // disabled included
            compare(field.height, 39)
        }
    }

    function test_textFieldReturnsToValidWhenFixed() {
        const field = createTemporaryObject(fieldComponent, testCase, { invalid: true })
        field.forceActiveFocus()
        field.invalid = false
        same(field.background.color, Theme.surfaceAlt, "fill")
        compare(field.background.border.width, 2)
        same(field.background.border.color, Theme.primary, "border")
        const other = createTemporaryObject(otherFieldComponent, testCase)
        other.forceActiveFocus()
        compare(field.background.border.width, 1)
        same(field.background.border.color, Theme.border, "border")
    }

    function test_textFieldWithoutWidthFollowsItsText() {
        const field = createTemporaryObject(Qt.createComponent("qrc:/ui/UiTextField.qml"),
                                            testCase, { placeholderText: "Search parts" })
        const probe = createTemporaryObject(textProbe, testCase, { text: "Search parts" })
        fuzzyCompare(field.implicitWidth, probe.implicitWidth + 24, 2)
    }
    Component { id: textProbe; Text { font.family: Theme.fontUi; font.pixelSize: Theme.fontBody } }

    function test_checkedDisabledCheckBoxKeepsItsSquare() {
        for (const dark of [false, true]) {
            Theme.darkMode = dark
            const box = createTemporaryObject(checkComponent, testCase, { checked: true })
            box.enabled = false
            const ind = box.indicator
            same(ind.color, Theme.primary, "square")
            same(ind.border.color, Theme.primary, "square border")
            verify(ind.children[0].visible, "tick shown")
            same(ind.children[0].color, Theme.textOnPrimary, "tick")
            same(box.contentItem.color, Theme.faint, "label")
            compare(ind.width, 20)
        }
    }

    function test_uncheckedCheckBoxAndFocus() {
        const box = createTemporaryObject(checkComponent, testCase)
        same(box.indicator.color, Theme.surfaceAlt, "square")
        same(box.indicator.border.color, Theme.borderStrong, "border")
        verify(!box.indicator.children[0].visible, "no tick")
        box.forceActiveFocus()
        compare(box.indicator.border.width, 2)
        same(box.indicator.border.color, Theme.primary, "focus border")
        // The label starts 8 px after the square.
        compare(box.contentItem.leftPadding, 28)
        mouseClick(box)
        verify(box.checked)
    }

    function test_checkedDisabledRadioButtonGreysItsRingAndDot() {
        const radio = createTemporaryObject(radioComponent, testCase, { checked: true })
        same(radio.indicator.color, Theme.surfaceAlt, "fill while enabled")
        same(radio.indicator.border.color, Theme.primary, "ring while enabled")
        same(radio.indicator.children[0].color, Theme.primary, "dot while enabled")
        radio.enabled = false
        same(radio.indicator.color, Theme.surfaceSoft, "fill")
        compare(radio.indicator.border.width, 2)
        same(radio.indicator.border.color, Theme.border, "ring")
        verify(radio.indicator.children[0].visible, "dot shown")
        same(radio.indicator.children[0].color, Theme.faint, "dot")
        same(radio.contentItem.color, Theme.faint, "label")
    }

    function test_labelsArePlainText() {
        const box = createTemporaryObject(checkComponent, testCase, { text: "<b>Steel</b>" })
        const radio = createTemporaryObject(radioComponent, testCase, { text: "<b>Steel</b>" })
        const plain = createTemporaryObject(textProbe, testCase,
                                            { text: "<b>Steel</b>", textFormat: Text.PlainText })
        fuzzyCompare(box.contentItem.contentWidth, plain.contentWidth, 1)
        fuzzyCompare(radio.contentItem.contentWidth, plain.contentWidth, 1)
    }

    function test_editableSpinBoxSelectsOnFocusAndCommitsOnReturn() {
        const spin = createTemporaryObject(spinComponent, testCase, { editable: true })
        const input = spin.contentItem
        mouseClick(input)
        verify(input.activeFocus)
        compare(input.selectedText, "5")
        keyClick(Qt.Key_1)
        keyClick(Qt.Key_2)
        compare(input.text, "12")
        compare(spin.value, 5)
        keyClick(Qt.Key_Return)
        compare(spin.value, 12)
        verify(!input.activeFocus, "Return leaves the field")
        verify(!spin.activeFocus)
        compare(spin.background.border.width, 1)
    }

    function test_fixedSpinBoxNeitherEditsNorSelects() {
        const spin = createTemporaryObject(spinComponent, testCase)
        const input = spin.contentItem
        verify(input.readOnly)
        mouseClick(input)
        compare(input.selectedText, "")
        keyClick(Qt.Key_7)
        compare(input.text, "5")
        compare(spin.value, 5)
    }

    function test_spinBoxButtonsStepTheValue() {
        const spin = createTemporaryObject(spinComponent, testCase)
        mouseClick(spin, spin.width - 10, spin.height / 2)
        compare(spin.value, 6)
        mouseClick(spin, 10, spin.height / 2)
        mouseClick(spin, 10, spin.height / 2)
        compare(spin.value, 4)
        compare(spin.down.indicator.children[0].text, "\u2212")
    }
}
