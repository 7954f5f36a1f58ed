import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The themed popup menu: its size from entries and separators, and the hover looks of plain,
// destructive and disabled entries.
TestCase {
    id: testCase
    name: "UiMenu"
    width: 600
    height: 500
    when: windowShown
    visible: true

    Component {
        id: menuComponent
        UiMenu {
            x: 40; y: 40
            property alias rename: rename
            property alias remove: remove
            property alias discard: discard
            UiMenu.Entry { id: rename; text: "Rename" }
            UiMenu.Separator {}
            UiMenu.Entry { id: remove; text: "Delete"; destructive: true }
            UiMenu.Entry { id: discard; text: "Discard result"; destructive: true; enabled: false }
        }
    }

    function cleanup() { Theme.darkMode = false }

    function openMenu() {
        const menu = createTemporaryObject(menuComponent, testCase)
        menu.open()
        tryCompare(menu, "opened", true)
        return menu
    }

    // The offscreen platform asks for no hover effects, so controls start without hover.
    function hover(entry) {
        entry.hoverEnabled = true
        mouseMove(testCase, 1, 1)   // away first, so that the move below enters the entry
        mouseMove(entry, entry.width / 2, entry.height / 2)
        tryCompare(entry, "hovered", true)
    }

    function test_threeEntriesAndASeparator() {
        const menu = openMenu()
        compare(menu.width, 176)
        compare(menu.height, 125)   // 6 + 3 × 34 + 11 + 6
        compare(menu.rename.width, 164)
        compare(menu.rename.height, 34)
        compare(menu.itemAt(1).height, 11)
        compare(menu.background.radius, 10)
    }

    function test_entryLooks_data() {
        return [
            { tag: "plain at rest", entry: "rename", hover: false, fill: "transparent", ink: "text", weight: Font.Normal },
            { tag: "plain hovered", entry: "rename", hover: true, fill: "hoverAlt", ink: "text", weight: Font.DemiBold },
            { tag: "destructive at rest", entry: "remove", hover: false, fill: "transparent", ink: "danger", weight: Font.Normal },
            { tag: "destructive hovered", entry: "remove", hover: true, fill: "danger", ink: "textOnPrimary", weight: Font.DemiBold },
            { tag: "disabled destructive hovered", entry: "discard", hover: true, fill: "transparent", ink: "faint", weight: Font.Normal }
        ]
    }

    function test_entryLooks(data) {
        for (const dark of [false, true]) {
            Theme.darkMode = dark
            const menu = openMenu()
            const entry = menu[data.entry]
            if (data.hover) {
                if (entry.enabled)
                    hover(entry)
                else
                    entry.hoverEnabled = true, mouseMove(testCase, 1, 1), mouseMove(entry, entry.width / 2, entry.height / 2)
            }
            const fill = data.fill === "transparent" ? "transparent" : Theme[data.fill]
            verify(Qt.colorEqual(entry.background.color, fill),
                   "fill " + entry.background.color + " is not " + data.fill)
            verify(Qt.colorEqual(entry.contentItem.color, Theme[data.ink]),
                   "ink " + entry.contentItem.color + " is not " + data.ink)
            compare(entry.contentItem.font.weight, data.weight)
            menu.close()
        }
    }

    function test_keyboardCurrentEntryKeepsItsRestingLook() {
        const menu = openMenu()
        keyClick(Qt.Key_Down)
        verify(menu.currentIndex >= 0)
        verify(Qt.colorEqual(menu.itemAt(menu.currentIndex).background.color, "transparent"))
    }

    function test_triggeringAnEntryClosesTheMenu() {
        const menu = openMenu()
        const spy = createTemporaryObject(spyComponent, testCase, { target: menu.remove })
        mouseClick(menu.remove)
        compare(spy.count, 1)
        tryCompare(menu, "visible", false)
    }
    Component { id: spyComponent; SignalSpy { signalName: "triggered" } }

    function test_entryTextIsPlain() {
        const menu = openMenu()
        menu.rename.text = "<i>Rename</i>"
        compare(menu.rename.contentItem.textFormat, Text.PlainText)
        verify(menu.rename.contentItem.contentWidth > menu.remove.contentItem.contentWidth * 1.5)
    }
}
