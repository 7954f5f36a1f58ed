import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/widgets"

// The quantity field driven by real key, mouse and wheel events inside a scrolling host, the
// way a table row holds it. Each case lists what the user does and what the host is told.
TestCase {
    id: testCase
    name: "QtyField"
    width: 600
    height: 400
    when: windowShown
    visible: true

    Component {
        id: hostComponent
        Item {
            id: host
            width: 600
            height: 400
            property alias field: qty
            property alias flick: flick
            property var reports: []
            // A host that writes the number back, as the part list does.
            property bool feedBack: true

            // Something else to click, which takes the keyboard focus like another row would.
            Rectangle {
                id: elsewhere
                objectName: "elsewhere"
                x: 400
                width: 120
                height: 40
                color: "#EEEEEE"
                activeFocusOnTab: true
                MouseArea { anchors.fill: parent; onClicked: elsewhere.forceActiveFocus() }
            }

            Flickable {
                id: flick
                y: 60
                width: 300
                height: 200
                contentWidth: 2000
                contentHeight: 2000
                clip: true

                QtyField {
                    id: qty
                    x: 40
                    y: 40
                    onModified: function (v) {
                        host.reports = host.reports.concat([v])
                        if (host.feedBack)
                            qty.value = v
                    }
                }
            }
        }
    }

    function makeHost(start, feedBack) {
        const host = createTemporaryObject(hostComponent, testCase)
        host.field.value = start
        host.feedBack = feedBack !== false
        return host
    }

    function part(host, name) {
        return findChild(host.field, name)
    }

    function focusField(host) {
        const input = part(host, "field")
        mouseClick(input, input.width / 2, input.height / 2)
        verify(input.activeFocus)
        // The whole number is selected once the click has placed the cursor.
        tryVerify(() => input.selectedText === input.text)
    }

    function perform(host, action) {
        const input = part(host, "field")
        if (action === "focus") {
            focusField(host)
        } else if (action.startsWith("type:")) {
            const keys = action.slice(5)
            for (let i = 0; i < keys.length; ++i)
                keyClick(keys[i])
        } else if (action === "clear") {
            keyClick(Qt.Key_A, Qt.ControlModifier)
            keyClick(Qt.Key_Backspace)
        } else if (action === "enter") {
            keyClick(Qt.Key_Return)
        } else if (action === "escape") {
            keyClick(Qt.Key_Escape)
        } else if (action === "up") {
            keyClick(Qt.Key_Up)
        } else if (action === "down") {
            keyClick(Qt.Key_Down)
        } else if (action === "clickElsewhere") {
            mouseClick(findChild(host, "elsewhere"))
        } else if (action === "upButton" || action === "downButton") {
            mouseClick(part(host, action === "upButton" ? "stepUp" : "stepDown"))
        } else if (action === "wheelUp" || action === "wheelDown") {
            mouseWheel(host.field, 42, 15, 0, action === "wheelUp" ? 120 : -120)
        } else if (action === "wheelSideways") {
            mouseWheel(host.field, 42, 15, -120, 0)
        } else if (action.startsWith("setValue:")) {
            host.field.value = Number(action.slice(9))
        } else {
            fail("unknown action " + action)
        }
    }

    function test_userActions_data() {
        return [
            { tag: "types 12, Enter", start: 5, actions: ["focus", "type:12", "enter"],
              reports: [12], text: "12", focused: true },
            { tag: "types 7, Escape", start: 5, actions: ["focus", "type:7", "escape"],
              reports: [], text: "5", focused: false },
            { tag: "clears, clicks elsewhere", start: 5,
              actions: ["focus", "clear", "clickElsewhere"], reports: [], text: "5", focused: false },
            { tag: "clears, Enter", start: 5, actions: ["focus", "clear", "enter"],
              reports: [], text: "", focused: true },
            { tag: "Enter on the unchanged number", start: 5, actions: ["focus", "enter"],
              reports: [], text: "5", focused: true },
            { tag: "0 below the minimum is dropped", start: 5,
              actions: ["focus", "type:0", "enter", "clickElsewhere"], reports: [], text: "5",
              focused: false },
            { tag: "leading zero, then a fifth digit", start: 5,
              actions: ["focus", "type:09999", "enter", "type:9"], reports: [9999], text: "9999",
              focused: true },
            { tag: "typed over the maximum", start: 5, actions: ["focus", "type:99999", "enter"],
              reports: [9999], text: "9999", focused: true },
            { tag: "letters are refused", start: 5, actions: ["focus", "type:1a2", "enter"],
              reports: [12], text: "12", focused: true },
            { tag: "typing settles on leaving", start: 5,
              actions: ["focus", "type:40", "clickElsewhere"], reports: [40], text: "40",
              focused: false },
            { tag: "at the maximum nothing steps up", start: 9999,
              actions: ["focus", "up", "wheelUp", "upButton"], reports: [], text: "9999",
              focused: true },
            { tag: "at the minimum nothing steps down", start: 1,
              actions: ["focus", "down", "wheelDown", "downButton"], reports: [], text: "1",
              focused: true },
            { tag: "0 from the host", start: 0, feedBack: false,
              actions: ["focus", "up", "down", "upButton", "wheelUp", "wheelDown", "downButton"],
              reports: [1, 1, 1, 1, 1], text: "1", focused: true },
            { tag: "10000 from the host", start: 10000, feedBack: false,
              actions: ["focus", "up", "down", "downButton", "wheelUp", "wheelDown", "upButton"],
              reports: [9999, 9999, 9999, 9999, 9999], text: "9999", focused: true },
            { tag: "a step discards unsettled typing", start: 5, actions: ["focus", "type:7", "up"],
              reports: [6], text: "6", focused: true },
            { tag: "buttons step without taking focus", start: 5,
              actions: ["upButton", "upButton", "downButton"], reports: [6, 7, 6], text: "6",
              focused: false },
            { tag: "without feedback a second step repeats", start: 5, feedBack: false,
              actions: ["upButton", "upButton"], reports: [6, 6], text: "6", focused: false },
            { tag: "wheel while focused", start: 5, actions: ["focus", "wheelUp", "wheelUp", "wheelDown"],
              reports: [6, 7, 6], text: "6", focused: true },
            { tag: "wheel while unfocused", start: 5, actions: ["wheelUp", "wheelDown"],
              reports: [], text: "5", focused: false, scrolls: true },
            { tag: "sideways wheel while focused", start: 5, actions: ["focus", "wheelSideways"],
              reports: [], text: "5", focused: true, scrolls: true },
            { tag: "outside change shows on the next focus", start: 5,
              actions: ["focus", "type:7", "enter", "clickElsewhere", "setValue:20", "focus",
                        "clickElsewhere"],
              reports: [7], text: "20", focused: false },
        ]
    }

    function test_userActions(data) {
        const host = makeHost(data.start, data.feedBack)
        const input = part(host, "field")
        compare(input.text, String(data.start))
        for (let i = 0; i < data.actions.length; ++i)
            perform(host, data.actions[i])
        compare(host.reports, data.reports)
        compare(input.text, data.text)
        compare(input.activeFocus, data.focused)
        if (data.scrolls === true)
            tryVerify(() => host.flick.contentX > 0 || host.flick.contentY > 0, 2000,
                      "the wheel reached the view around the field")
        else if (data.scrolls === false)
            compare(host.flick.contentY, 0)
    }

    // The view around a focused field does not scroll on a vertical wheel: the field took it.
    function test_focusedWheelIsConsumed() {
        const host = makeHost(5)
        focusField(host)
        mouseWheel(host.field, 42, 15, 0, -120)
        compare(host.reports, [4])
        wait(100)
        compare(host.flick.contentY, 0)
        compare(host.flick.contentX, 0)
    }

    function test_limitButtonIsDimmedAndInert_data() {
        return [
            { tag: "upper at 9999", start: 9999, dimmed: "stepUp", live: "stepDown" },
            { tag: "lower at 1", start: 1, dimmed: "stepDown", live: "stepUp" },
            { tag: "lower at 0", start: 0, dimmed: "stepDown", live: "stepUp" },
            { tag: "upper at 10000", start: 10000, dimmed: "stepUp", live: "stepDown" },
        ]
    }

    function test_limitButtonIsDimmedAndInert(data) {
        const host = makeHost(data.start, false)
        const dimmed = part(host, data.dimmed)
        const live = part(host, data.live)
        // Under the pointer the live button lights up; the dimmed one never does.
        mouseMove(dimmed, dimmed.width / 2, dimmed.height / 2)
        tryCompare(dimmed, "opacity", 0.25)
        verify(Qt.colorEqual(dimmed.color, "transparent"))
        mouseClick(dimmed)
        compare(host.reports, [])
        mouseMove(live, live.width / 2, live.height / 2)
        tryCompare(live, "opacity", 1)
        verify(Qt.colorEqual(live.color, host.field.hoverColor))
        // Focused, the dimmed button stays at 0.25 as well.
        focusField(host)
        tryCompare(dimmed, "opacity", 0.25)
    }

    function test_looks_data() {
        return [
            { tag: "not editable", editable: false, pointer: false, focus: false,
              fill: "transparent", border: 0, number: "faint", stepper: false, right: 6 },
            { tag: "at rest", editable: true, pointer: false, focus: false,
              fill: "transparent", border: 0, number: "text", stepper: true, buttons: 0.5, right: 21 },
            { tag: "pointer over it", editable: true, pointer: true, focus: false,
              fill: "hover", border: 1, borderColor: "border", number: "text", stepper: true,
              buttons: 1, right: 21 },
            { tag: "focused", editable: true, pointer: false, focus: true, fill: "surface",
              border: 1, borderColor: "accent", number: "text", stepper: true, buttons: 1, right: 21 },
            { tag: "focused, pointer over it", editable: true, pointer: true, focus: true,
              fill: "surface", border: 1, borderColor: "accent", number: "text", stepper: true,
              buttons: 1, right: 21 },
        ]
    }

    function test_looks(data) {
        const host = makeHost(5)
        const field = host.field
        // Distinct colours, so that each look names the one it uses.
        field.textColor = "#101010"
        field.faintColor = "#A0A0A0"
        field.borderColor = "#C0C0C0"
        field.accentColor = "#0000F0"
        field.surfaceColor = "#FFFFF0"
        field.hoverColor = "#F0F0FF"
        field.editable = data.editable
        const colours = { hover: field.hoverColor, surface: field.surfaceColor,
                          border: field.borderColor, accent: field.accentColor,
                          text: field.textColor, faint: field.faintColor }
        const input = part(host, "field")
        if (data.focus)
            input.forceActiveFocus()
        if (data.pointer)
            mouseMove(field, 10, 15)
        else
            mouseMove(host, 580, 380)
        const background = input.parent
        if (data.fill === "transparent")
            tryVerify(() => Qt.colorEqual(background.color, "transparent"))
        else
            tryVerify(() => Qt.colorEqual(background.color, colours[data.fill]))
        compare(background.radius, 6)
        compare(background.border.width, data.border)
        if (data.border > 0)
            verify(Qt.colorEqual(background.border.color, colours[data.borderColor]))
        verify(Qt.colorEqual(input.color, colours[data.number]))
        compare(part(host, "stepper").visible, data.stepper)
        compare(input.x, 6)
        compare(field.width - input.x - input.width, data.right)
        if (data.stepper) {
            tryCompare(part(host, "stepUp"), "opacity", data.buttons)
            tryCompare(part(host, "stepDown"), "opacity", data.buttons)
        }
        // Only an editable field can be given the keyboard.
        if (!data.editable) {
            input.forceActiveFocus()
            verify(!input.activeFocus)
            mouseClick(input)
            verify(!input.activeFocus)
        }
    }

    // The stepper fills its column exactly: two buttons of (height − 5) / 2 and the gaps.
    function test_stepperGeometry() {
        const host = makeHost(5)
        const up = part(host, "stepUp")
        const down = part(host, "stepDown")
        const stepper = part(host, "stepper")
        compare(host.field.width, 84)
        compare(host.field.height, 30)
        compare(up.width, 15)
        compare(up.height, 12.5)
        compare(down.y - (up.y + up.height), 1)
        compare(stepper.y, 2)
        compare(host.field.height - (stepper.y + stepper.height), 2)
        compare(host.field.width - (stepper.x + stepper.width), 3)
    }

    function test_hoveredButtonLightsUp() {
        const host = makeHost(5)
        const up = part(host, "stepUp")
        const glyph = up.children[0]
        verify(Qt.colorEqual(glyph.color, host.field.mutedColor))
        mouseMove(up, up.width / 2, up.height / 2)
        tryVerify(() => Qt.colorEqual(up.color, host.field.hoverColor))
        verify(Qt.colorEqual(glyph.color, host.field.accentColor))
    }

    // Tab moves into the field with the number selected, so typing replaces it.
    function test_tabSelectsTheNumber() {
        const host = makeHost(37)
        findChild(host, "elsewhere").forceActiveFocus()
        const input = part(host, "field")
        keyClick(Qt.Key_Tab)
        verify(input.activeFocus)
        tryCompare(input, "selectedText", "37")
        keyClick("8")
        keyClick(Qt.Key_Tab)
        compare(host.reports, [8])
    }

    // While the user types, a value arriving from outside does not replace the text.
    function test_outsideChangeWhileTyping() {
        const host = makeHost(5)
        const input = part(host, "field")
        focusField(host)
        keyClick("3")
        host.field.value = 44
        compare(input.text, "3")
        keyClick(Qt.Key_Escape)
        compare(input.text, "44")
        compare(host.reports, [])
    }
}
