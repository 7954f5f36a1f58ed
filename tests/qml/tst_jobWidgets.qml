import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The small job widgets: the job menu's entries, a table glyph button's tooltip and name, the
// workflow stepper's current step, compact size and theme-following chevrons, and the stat
// card's badge.
TestCase {
    id: testCase
    name: "JobWidgets"
    width: 1200
    height: 600
    when: windowShown
    visible: true

    Component { id: menuComponent; JobMenu { x: 20; y: 20 } }
    Component { id: actionComponent; JobRowAction { x: 300; y: 200 } }
    Component { id: stepperComponent; WorkflowStepper { x: 0; y: 0; width: 1100 } }
    Component { id: statComponent; StatCard { x: 20; y: 300; width: 300 } }
    Component { id: spyComponent; SignalSpy {} }

    function cleanup() {
        Theme.darkMode = false
        Theme.windowWidth = 1440
    }

    function test_menuEntriesAndTheirActions() {
        const menu = createTemporaryObject(menuComponent, testCase)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: menu, signalName: "actionChosen" })
        const expected = [["renameEntry", "Rename", false, "rename"],
                          ["duplicateEntry", "Duplicate", false, "duplicate"],
                          ["deleteEntry", "Delete…", true, "delete"]]
        for (let i = 0; i < expected.length; ++i) {
            menu.open()
            tryCompare(menu, "opened", true)
            const entry = findChild(menu.contentItem, expected[i][0])
            compare(entry.text, expected[i][1])
            compare(entry.destructive, expected[i][2])
            mouseClick(entry)
            tryCompare(menu, "visible", false)
            compare(spy.count, i + 1)
            compare(spy.signalArguments[i][0], expected[i][3])
        }
        compare(menu.count, 4)   // with the separator before the delete entry
    }

    function test_menuClosedWithoutAChoiceSaysNothing() {
        const menu = createTemporaryObject(menuComponent, testCase)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: menu, signalName: "actionChosen" })
        menu.open()
        tryCompare(menu, "opened", true)
        menu.close()
        tryCompare(menu, "visible", false)
        compare(spy.count, 0)
    }

    function test_rowActionTipAndName() {
        const button = createTemporaryObject(actionComponent, testCase,
                                             { symbol: "↗", tip: "Open", iconColor: "#336699" })
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: button, signalName: "triggered" })
        compare(button.width, 38)
        compare(button.Accessible.name, "Open")
        mouseMove(testCase, 1, 1)
        mouseMove(button, 19, 19)
        tryCompare(button, "hovered", true)
        tryCompare(button.toolTip, "visible", true)
        verify(Qt.colorEqual(button.background.border.color, button.hoverBorderColor))
        compare(button.background.border.width, 1)
        const darker = String(Qt.darker("#336699", 1.45))
        tryVerify(() => String(button.contentItem.color) === darker, 3000, "darkened glyph")

        // An empty tip: no tooltip and no accessible name, under the pointer as well.
        button.tip = ""
        tryCompare(button.toolTip, "visible", false)
        compare(button.Accessible.name, "")
        mouseMove(testCase, 1, 1)
        mouseMove(button, 20, 20)
        tryCompare(button, "hovered", true)
        compare(button.toolTip.visible, false)
        mouseClick(button)
        compare(spy.count, 1)
    }

    function steps(stepper) {
        const list = []
        for (let i = 0; i < 5; ++i)
            list.push(findChild(stepper, "step" + i))
        return list
    }

    function test_currentStep_data() {
        return [
            { tag: "first", active: 0, current: [true, false, false, false, false] },
            { tag: "nest", active: 2, current: [false, false, true, false, false] },
            { tag: "last", active: 4, current: [false, false, false, false, true] },
            { tag: "past the end", active: 5, current: [false, false, false, false, false] },
            { tag: "before the start", active: -1, current: [false, false, false, false, false] }
        ]
    }
    function test_currentStep(data) {
        const stepper = createTemporaryObject(stepperComponent, testCase, { activeStep: data.active })
        const all = steps(stepper)
        const hues = [Theme.blue2, Theme.purple2, Theme.green2, Theme.orange2, Theme.primary]
        for (let i = 0; i < 5; ++i) {
            const on = data.current[i]
            compare(all[i].current, on, "step " + i)
            compare(all[i].chip.color.a.toFixed(2), on ? "0.20" : "0.12")
            verify(Qt.colorEqual(all[i].number.color, on ? hues[i] : Theme.faint))
            verify(Qt.colorEqual(all[i].name.color, on ? Theme.textStrong : Theme.text))
        }
        compare(all[2].number.text + " " + all[2].name.text, "03 Nest")
    }

    // A laptop window with the side bar open leaves the card about 650 px: every step's name is
    // shown whole, at a smaller size where it must be, and never below the micro size.
    function test_namesWholeInANarrowCard() {
        const stepper = createTemporaryObject(stepperComponent, testCase, { width: 650 })
        waitForRendering(stepper)
        const all = steps(stepper)
        for (let i = 0; i < 5; ++i) {
            verify(!all[i].name.truncated, all[i].name.text + " is cut")
            verify(all[i].name.contentWidth <= all[i].name.width + 0.5, all[i].name.text)
            verify(all[i].name.fontInfo.pixelSize >= Theme.fontMicro, all[i].name.text)
        }
        compare(all[2].name.fontInfo.pixelSize, Theme.fontSmall, "a short name keeps its size")
    }

    function test_compactIsTwentyThreePixelsLower() {
        const stepper = createTemporaryObject(stepperComponent, testCase)
        const wide = stepper.implicitHeight
        const note = steps(stepper)[0].note
        compare(note.visible, true)
        Theme.windowWidth = 1000
        compare(wide - stepper.implicitHeight, 23)
        compare(note.visible, false)
        compare(steps(stepper)[0].chip.width, 32)
        Theme.windowWidth = 1440
        compare(stepper.implicitHeight, wide)
    }

    function test_chevronFollowsTheTheme() {
        const stepper = createTemporaryObject(stepperComponent, testCase)
        const chevron = findChild(stepper, "chevron0")
        // The most inked pixel of the chevron's canvas, against the card surface.
        function ink() {
            const image = grabImage(testCase)
            const origin = chevron.mapToItem(testCase, 0, 0)
            const surface = Theme.surface
            let best = null, bestDistance = -1
            for (let y = 0; y < chevron.height; ++y) {
                for (let x = 0; x < chevron.width; ++x) {
                    const c = image.pixel(Math.floor(origin.x) + x, Math.floor(origin.y) + y)
                    const d = Math.abs(c.r - surface.r) + Math.abs(c.g - surface.g)
                              + Math.abs(c.b - surface.b)
                    if (d > bestDistance) {
                        bestDistance = d
                        best = c
                    }
                }
            }
            return best
        }
        function near(a, b) {
            return Math.abs(a.r - b.r) < 0.1 && Math.abs(a.g - b.g) < 0.1
                   && Math.abs(a.b - b.b) < 0.1
        }
        tryVerify(() => near(ink(), Theme.muted), 3000, "light chevron")
        Theme.darkMode = true
        tryVerify(() => near(ink(), Theme.muted), 3000, "dark chevron")
    }

    function test_statBadge_data() {
        return [
            { tag: "short figure", value: "42", shown: "42" },
            { tag: "three characters", value: "7.5", shown: "7.5" },
            { tag: "long figure", value: "1,234", shown: "1" },
            { tag: "empty", value: "", shown: "" }
        ]
    }
    function test_statBadge(data) {
        const card = createTemporaryObject(statComponent, testCase,
                                           { value: data.value, title: "<b>Sheets</b>", note: "n" })
        compare(findChild(card, "badgeText").text, data.shown)
        compare(findChild(card, "titleText").textFormat, Text.PlainText)
        compare(findChild(card, "noteText").textFormat, Text.PlainText)
        compare(card.implicitHeight, 104)
    }
}
