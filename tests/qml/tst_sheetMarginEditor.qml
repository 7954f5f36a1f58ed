import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The margin editor is controlled: it reports every user change with all four sides and never
// writes its bound values itself; the host here deliberately writes nothing back.
TestCase {
    id: testCase
    name: "SheetMarginEditor"
    width: 600
    height: 400
    when: windowShown
    visible: true

    Component {
        id: editorComponent
        SheetMarginEditor { x: 20; y: 20; width: 420 }
    }

    // Every signal of the editor in order, as [name, args...].
    property var events: []

    function makeEditor(props) {
        events = []
        const editor = createTemporaryObject(editorComponent, testCase, props || {})
        verify(editor)
        editor.edited.connect((t, r, b, l) => events = events.concat([["edited", t, r, b, l]]))
        editor.linkedToggled.connect(on => events = events.concat([["linkedToggled", on]]))
        waitForRendering(editor, 1000)
        return editor
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function sides(t, r, b, l, linked) {
        return { marginTop: t, marginRight: r, marginBottom: b, marginLeft: l, linked: linked }
    }

    function spinOf(editor, boxName) {
        return item(item(editor, boxName), "spin")
    }

    function stepUp(spin) {
        mouseClick(spin, spin.width - 6, spin.height / 2)
    }

    function cleanup() {
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function test_modeSwitch_data() {
        return [
            { tag: "all sides evens out to the largest", props: sides(5, 20, 5, 10, false),
              click: "allSidesSegment", events: [["linkedToggled", true], ["edited", 20, 20, 20, 20]] },
            { tag: "all sides on equal sides still reports both", props: sides(8, 8, 8, 8, false),
              click: "allSidesSegment", events: [["linkedToggled", true], ["edited", 8, 8, 8, 8]] },
            { tag: "per side keeps the margins", props: sides(5, 20, 5, 10, true),
              click: "perSideSegment", events: [["linkedToggled", false]] },
            { tag: "the mode already on", props: sides(5, 5, 5, 5, true), click: "allSidesSegment",
              events: [] },
            { tag: "per side already on", props: sides(5, 20, 5, 10, false), click: "perSideSegment",
              events: [] }
        ]
    }

    function test_modeSwitch(data) {
        const editor = makeEditor(data.props)
        mouseClick(item(editor, data.click))
        compare(events, data.events)
        // The host decides the mode; the editor changes nothing of its own.
        compare(editor.linked, data.props.linked)
        compare(editor.marginRight, data.props.marginRight)
    }

    function test_sideBoxReportsAllFour() {
        const editor = makeEditor(sides(10, 5, 10, 5, false))
        verify(item(editor, "sideGrid").visible)
        verify(!item(editor, "allSidesBox").visible)
        stepUp(spinOf(editor, "leftBox"))
        compare(events, [["edited", 10, 5, 10, 6]])
        compare(editor.marginLeft, 5, "nothing written back by the editor")
    }

    function test_linkedBoxShowsTopAndSetsEverySide() {
        const editor = makeEditor(sides(5, 20, 5, 10, true))
        const box = item(editor, "allSidesBox")
        verify(!item(editor, "sideGrid").visible)
        compare(box.value, 5)
        stepUp(box)
        compare(events, [["edited", 6, 6, 6, 6]])
    }

    function test_valueAboveMaximumIsHeldUntilChanged() {
        const editor = makeEditor(sides(150, 5, 5, 5, false))
        compare(spinOf(editor, "topBox").value, 100)
        compare(events, [])
        editor.linkAll()
        compare(events, [["linkedToggled", true], ["edited", 150, 150, 150, 150]])
        events = []
        editor.setSide("middle", 3)
        compare(events, [["edited", 150, 5, 5, 5]])
    }

    function test_band_data() {
        return [
            { tag: "largest side", sides: [20, 5, 5, 5], v: 20, px: 14 },
            { tag: "share of the largest", sides: [20, 5, 5, 5], v: 5, px: 5.75 },
            { tag: "zero side", sides: [20, 5, 5, 5], v: 0, px: 0 },
            { tag: "all zero keeps maxSide 1", sides: [0, 0, 0, 0], v: 0, px: 0, maxSide: 1 }
        ]
    }

    function test_band(data) {
        const s = data.sides
        const editor = makeEditor(sides(s[0], s[1], s[2], s[3], false))
        compare(editor.band(data.v), data.px)
        if (data.maxSide !== undefined)
            compare(editor.maxSide, data.maxSide)
    }

    function test_glyphDrawsTheBands() {
        const editor = makeEditor(sides(20, 5, 0, 5, false))
        const glyph = item(editor, "glyph")
        compare(item(editor, "topBand").height, 14)
        fuzzyCompare(item(editor, "rightBand").width, 5.75, 0.001)
        verify(!item(editor, "bottomBand").visible, "a zero side draws no band")
        const usable = item(editor, "glyphUsable")
        fuzzyCompare(usable.x, 5.75, 0.001)
        compare(usable.y, 14)
        fuzzyCompare(usable.width, glyph.width - 11.5, 0.001)
        compare(usable.height, glyph.height - 14)
        verify(glyph.width <= 112)

        editor.marginTop = 0
        editor.marginRight = 0
        editor.marginLeft = 0
        compare(editor.maxSide, 1)
        compare([usable.x, usable.y, usable.width, usable.height], [0, 0, glyph.width, glyph.height])
    }

    function test_lastEngagedBoxWins() {
        const editor = makeEditor(sides(10, 5, 10, 5, false))
        const top = item(editor, "topBox")
        const left = item(editor, "leftBox")
        compare(editor.activeSide, "")
        spinOf(editor, "topBox").contentItem.forceActiveFocus()
        compare(editor.activeSide, "top")
        const leftSpin = spinOf(editor, "leftBox")
        mouseMove(leftSpin, leftSpin.width / 2, leftSpin.height / 2)
        tryCompare(editor, "activeSide", "left")
        verify(top.engaged && left.engaged)
        const band = item(editor, "leftBand")
        tryVerify(() => Qt.colorEqual(band.color, Theme.alpha(Theme.primary, 0.45)), 1000)
        verify(Qt.colorEqual(item(editor, "topBand").color, Theme.alpha(Theme.previewStrokeLine, 0.14)))
        // The last one lets go: nothing is named although the top box still has the focus.
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
        tryCompare(editor, "activeSide", "")
        verify(top.engaged)
        verify(!left.engaged)
    }

    function test_uniform_data() {
        return [
            { tag: "equal", s: [5, 5, 5, 5], uniform: true },
            { tag: "left differs", s: [5, 5, 5, 6], uniform: false },
            { tag: "top differs", s: [4, 5, 5, 5], uniform: false }
        ]
    }

    function test_uniform(data) {
        const editor = makeEditor(sides(data.s[0], data.s[1], data.s[2], data.s[3], true))
        compare(editor.uniform, data.uniform)
    }

    // Side boxes that kept their preferred width ran past a narrow editor's edge.
    function test_perSideFitsItsWidth_data() {
        return [{ tag: "wide", width: 420, boxWidth: 116 }, { tag: "narrowest", width: 276 }]
    }

    function test_perSideFitsItsWidth(data) {
        const editor = makeEditor(sides(10, 5, 10, 5, false))
        editor.width = data.width
        waitForRendering(editor, 1000)
        for (const name of ["topBox", "leftBox", "rightBox", "bottomBox"]) {
            const box = item(editor, name)
            const right = box.mapToItem(editor, box.width, 0).x
            verify(right <= editor.width + 0.5, name + " ends at " + right)
            verify(box.width >= 84, name + " is " + box.width)
            if (data.boxWidth)
                compare(box.width, data.boxWidth)
        }
    }
}
