import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The themed combo box: popup height by entry count, rows only while open, the start of a
// long entry kept in view, click-to-open on the value, the editable box's caret and selection,
// and the current entry's colour beside the highlight.
TestCase {
    id: testCase
    name: "UiComboBox"
    width: 600
    height: 500
    when: windowShown
    visible: true

    readonly property var directions: ["Left \u2192 Right then the next row upwards", "Right \u2192 Left",
                                       "Bottom \u2192 Top"]

    Component {
        id: probeComponent
        Text { font.family: Theme.fontUi; font.pixelSize: Theme.fontBody; textFormat: Text.PlainText }
    }
    Component { id: comboComponent; UiComboBox { x: 20; y: 20; width: 160 } }

    function entries(n) {
        const list = []
        for (let i = 0; i < n; ++i)
            list.push("Entry " + i)
        return list
    }

    function openAndSettle(combo) {
        combo.popup.open()
        tryCompare(combo.popup, "opened", true)
        // The list makes its rows on its first layout pass, which may follow the popup's opening.
        if (combo.count > 0)
            tryVerify(function() { return combo.popup.contentItem.itemAtIndex(0) !== null })
    }

    function test_popupHeight_data() {
        return [
            { tag: "none", count: 0, height: 8, scrolls: false },
            { tag: "five", count: 5, height: 178, scrolls: false },
            { tag: "seven", count: 7, height: 246, scrolls: false },
            { tag: "eight", count: 8, height: 260, scrolls: true },
            { tag: "twenty", count: 20, height: 260, scrolls: true }
        ]
    }

    function test_popupHeight(data) {
        const combo = createTemporaryObject(comboComponent, testCase, { model: entries(data.count) })
        openAndSettle(combo)
        compare(combo.popup.height, data.height)
        compare(combo.popup.y, combo.height + 2)
        compare(combo.popup.width, combo.width)
        const list = combo.popup.contentItem
        compare(list.contentHeight > list.height, data.scrolls)
    }

    function test_noRowsWhileClosed() {
        const combo = createTemporaryObject(comboComponent, testCase, { model: entries(6) })
        const list = combo.popup.contentItem
        compare(list.count, 0)
        openAndSettle(combo)
        compare(list.count, 6)
        combo.popup.close()
        tryCompare(combo.popup, "visible", false)
        compare(list.count, 0)
    }

    function test_longChoiceShowsItsBeginning() {
        const combo = createTemporaryObject(comboComponent, testCase, { model: directions })
        const input = combo.contentItem
        verify(input.contentWidth > input.width, "the entry is wider than its area")
        compare(input.cursorPosition, 0)
        compare(input.text, directions[0])
        combo.currentIndex = 1
        combo.currentIndex = 0
        compare(input.cursorPosition, 0)
        combo.forceActiveFocus()
        compare(input.cursorPosition, 0)
        combo.focus = false
        compare(input.cursorPosition, 0)
        // What is drawn: the first letter sits at the left padding.
        compare(input.positionToRectangle(0).x - input.leftPadding, 0)
    }

    function test_clickOnTheValueOpensAndClosesTheList() {
        const combo = createTemporaryObject(comboComponent, testCase, { model: directions })
        mouseClick(combo.contentItem, 20, combo.contentItem.height / 2)
        tryCompare(combo.popup, "opened", true)
        verify(combo.activeFocus)
        mouseClick(combo.contentItem, 20, combo.contentItem.height / 2)
        tryCompare(combo.popup, "visible", false)
    }

    function test_editableBoxPlacesTheCaretAndSelectsOnFocus() {
        const combo = createTemporaryObject(comboComponent, testCase,
                                            { model: ["Steel", "Stainless"], editable: true })
        const input = combo.contentItem
        compare(input.text, "Steel")
        verify(!input.readOnly)
        mouseClick(input, 5, input.height / 2)
        verify(input.activeFocus)
        compare(input.selectedText, "Steel")
        mouseClick(input, 5, input.height / 2)
        compare(input.selectedText, "")
        compare(combo.popup.visible, false)
        keyClick(Qt.Key_End)
        keyClick(Qt.Key_X)
        compare(combo.editText, "Steelx")
    }

    function test_currentEntryIsPrimaryWhileAnotherRowIsHighlighted() {
        const combo = createTemporaryObject(comboComponent, testCase,
                                            { model: entries(4), currentIndex: 1 })
        combo.forceActiveFocus()
        openAndSettle(combo)
        const list = combo.popup.contentItem
        tryVerify(function() { return list.itemAtIndex(3) !== null })
        keyClick(Qt.Key_Down)
        compare(combo.highlightedIndex, 2)
        const current = list.itemAtIndex(1)
        const lit = list.itemAtIndex(2)
        verify(Qt.colorEqual(current.contentItem.color, Theme.primary))
        verify(Qt.colorEqual(current.background.color, "transparent"))
        verify(Qt.colorEqual(lit.contentItem.color, Theme.text))
        verify(Qt.colorEqual(lit.background.color, Theme.primarySoft))
        compare(lit.height, 34)
        keyClick(Qt.Key_Down)
        verify(Qt.colorEqual(list.itemAtIndex(3).background.color, Theme.primarySoft))
        verify(Qt.colorEqual(lit.background.color, "transparent"))
    }

    function test_rowsShowMarkupAsText() {
        const combo = createTemporaryObject(comboComponent, testCase, { model: ["<b>S235</b>"] })
        openAndSettle(combo)
        const row = combo.popup.contentItem.itemAtIndex(0)
        const plain = createTemporaryObject(probeComponent, testCase, { text: "<b>S235</b>" })
        fuzzyCompare(row.contentItem.contentWidth, plain.contentWidth, 1)
        compare(combo.contentItem.text, "<b>S235</b>")
    }
}
