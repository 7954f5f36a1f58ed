import QtQuick
import QtQuick.Layouts
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// WorkflowBar: the done/current/upcoming looks and which steps take clicks at each active step,
// the crossed connectors, the click margin around a step, sizes by window class and the tick
// stroke.
TestCase {
    id: testCase
    name: "WorkflowBar"
    width: 1300
    height: 200
    when: windowShown
    visible: true

    Component {
        id: barComponent
        WorkflowBar {
            x: 20
            y: 40
            width: 1200
        }
    }

    SignalSpy {
        id: clickSpy
        signalName: "stepClicked"
    }

    function cleanup() {
        Theme.darkMode = false
        Theme.windowWidth = 1440
        clickSpy.clear()
        clickSpy.target = null
    }

    function makeBar(props) {
        const bar = createTemporaryObject(barComponent, testCase, props || {})
        verify(bar)
        clickSpy.target = bar
        waitForRendering(bar)
        return bar
    }

    function stepRow(bar, i) {
        const row = findChild(bar, "step" + i)
        verify(row, "step row " + i)
        return row
    }
    function part(bar, i, name) {
        const item = findChild(stepRow(bar, i), name)
        verify(item, name + " of step " + i)
        return item
    }

    function lookOf(bar, i) {
        const circle = part(bar, i, "circle")
        const tick = part(bar, i, "tick")
        const halo = part(bar, i, "halo")
        const ordinal = part(bar, i, "ordinal")
        const name = part(bar, i, "name")
        if (tick.visible && !ordinal.visible && !halo.visible
                && Qt.colorEqual(circle.color, Theme.primary) && circle.border.width === 0
                && Qt.colorEqual(name.color, Theme.text) && !name.font.bold)
            return "done"
        if (!tick.visible && ordinal.visible && halo.visible
                && Qt.colorEqual(circle.color, Theme.current) && circle.border.width === 0
                && Qt.colorEqual(ordinal.color, Theme.textOnCurrent)
                && Qt.colorEqual(name.color, Theme.textStrong) && name.font.bold)
            return "current"
        if (!tick.visible && ordinal.visible && !halo.visible
                && Qt.colorEqual(circle.color, Theme.surfaceAlt)
                && circle.border.width === Theme.borderWidth
                && Qt.colorEqual(circle.border.color, Theme.border)
                && Qt.colorEqual(ordinal.color, Theme.muted)
                && Qt.colorEqual(name.color, Theme.faint) && !name.font.bold)
            return "upcoming"
        return "mixed"
    }

    // Clicks the centre of a step's circle; returns whether the bar reported that step.
    function clickStep(bar, i) {
        clickSpy.clear()
        const circle = part(bar, i, "circle")
        mouseClick(circle, circle.width / 2, circle.height / 2)
        return clickSpy.count === 1 && clickSpy.signalArguments[0][0] === i
    }

    // looks: one letter per step (d done, c current, u upcoming); lines: p primary, b border.
    function test_stepsAt_data() {
        return [
            { tag: "parts (0)", active: 0, looks: "cuuuu", clickable: [0], lines: "bbbb" },
            { tag: "review (3)", active: 3, looks: "dddcu", clickable: [0, 1, 2, 3], lines: "pppb" },
            { tag: "export (4)", active: 4, looks: "ddddc", clickable: [0, 1, 2, 3, 4], lines: "pppp" },
            { tag: "past the end (5)", active: 5, looks: "ddddd", clickable: [0, 1, 2, 3, 4], lines: "pppp" },
            { tag: "negative (-1)", active: -1, looks: "uuuuu", clickable: [], lines: "bbbb" }
        ]
    }
    function test_stepsAt(data) {
        const bar = makeBar({ activeStep: data.active })
        const names = { d: "done", c: "current", u: "upcoming" }
        for (let i = 0; i < 5; ++i) {
            compare(lookOf(bar, i), names[data.looks[i]], "look of step " + i)
            compare(clickStep(bar, i), data.clickable.indexOf(i) >= 0, "click on step " + i)
            const area = part(bar, i, "clickTarget")
            compare(area.cursorShape, area.enabled ? Qt.PointingHandCursor : Qt.ArrowCursor)
        }
        for (let c = 0; c < 4; ++c) {
            const connector = part(bar, c, "connector")
            verify(connector.visible)
            const want = data.lines[c] === "p" ? Theme.primary : Theme.border
            verify(Qt.colorEqual(part(bar, c, "line").color, want), "connector " + c)
            verify(Qt.colorEqual(part(bar, c, "arrowHead").strokeColor, want), "arrow " + c)
        }
        verify(!part(bar, 4, "connector").visible, "the last step has no connector")
    }

    function test_labelsAndRoutes() {
        const bar = makeBar({ activeStep: 2 })
        const labels = ["Parts", "Sheet Setup", "Nesting", "Review", "Export"]
        const routes = ["parts", "sheets", "nest", "review", "export"]
        for (let i = 0; i < 5; ++i) {
            compare(part(bar, i, "name").text, labels[i])
            compare(bar.steps[i].route, routes[i])
            if (i !== 4)
                compare(part(bar, i, "ordinal").text, String(i + 1))
        }
    }

    // The target reaches space1 beyond the step on every side; a connector never counts.
    function test_clickMargins() {
        const bar = makeBar({ activeStep: 3 })
        const item = part(bar, 1, "stepItem")
        const m = Theme.space1
        const inside = [[-m + 1, item.height / 2], [item.width + m - 1, item.height / 2],
                        [item.width / 2, -m + 1], [item.width / 2, item.height + m - 1]]
        for (let k = 0; k < inside.length; ++k) {
            clickSpy.clear()
            mouseClick(item, inside[k][0], inside[k][1])
            compare(clickSpy.count, 1, "near miss " + k)
            compare(clickSpy.signalArguments[0][0], 1)
        }
        clickSpy.clear()
        mouseClick(item, -m - 2, item.height / 2)
        mouseClick(item, item.width + m + 2, item.height / 2)
        compare(clickSpy.count, 0, "beyond the margin")

        for (let c = 0; c < 4; ++c) {
            const connector = part(bar, c, "connector")
            mouseClick(connector, connector.width / 2, connector.height / 2)
            mouseClick(connector, connector.width - 3, connector.height / 2)
        }
        compare(clickSpy.count, 0, "connectors take no clicks")
    }

    function test_notNavigable() {
        const bar = makeBar({ activeStep: 4, navigable: false })
        for (let i = 0; i < 5; ++i) {
            verify(!clickStep(bar, i), "step " + i)
            compare(part(bar, i, "clickTarget").cursorShape, Qt.ArrowCursor)
            compare(part(bar, i, "clickTarget").hoverEnabled, false)
        }
        compare(clickSpy.count, 0)
        compare(lookOf(bar, 0), "done", "looks stay as they are")
    }

    function test_sizes_data() {
        return [
            { tag: "compact", windowWidth: 1099, circle: 24, label: 13, ordinal: 13, height: 48,
              tick: 12, stroke: 1.92, halo: 32, minConnector: 24 },
            { tag: "medium low", windowWidth: 1100, circle: 28, label: 14, ordinal: 13, height: 52,
              tick: 14, stroke: 2.24, halo: 36, minConnector: 40 },
            { tag: "medium high", windowWidth: 1399, circle: 28, label: 14, ordinal: 13, height: 52,
              tick: 14, stroke: 2.24, halo: 36, minConnector: 40 },
            { tag: "expanded", windowWidth: 1400, circle: 34, label: 15, ordinal: 14, height: 58,
              tick: 17, stroke: 2.72, halo: 42, minConnector: 40 }
        ]
    }
    function test_sizes(data) {
        Theme.windowWidth = data.windowWidth
        const bar = makeBar({ activeStep: 2 })
        compare(bar.implicitHeight, data.height)
        compare(part(bar, 0, "circle").width, data.circle)
        compare(part(bar, 2, "name").font.pixelSize, data.label)
        compare(part(bar, 2, "ordinal").font.pixelSize, data.ordinal)
        compare(part(bar, 2, "halo").width, data.halo)
        const tick = part(bar, 0, "tick")
        compare(tick.width, data.tick)
        compare(tick.height, data.tick)
        fuzzyCompare(tick.lineWidth, data.stroke, 1e-9)
        compare(part(bar, 0, "connector").minimumWidth, data.minConnector)
    }

    // A narrow bar squeezes the connectors no further than their minimum (the compact one where
    // the full one would not fit); a wide one gives the spare width to the four connectors alike
    // and leaves the last step at its natural width.
    function test_widthSharing() {
        const bar = makeBar({ activeStep: 1 })
        const widths = []
        for (let c = 0; c < 4; ++c)
            widths.push(part(bar, c, "connector").width)
        for (let c = 1; c < 4; ++c)
            fuzzyCompare(widths[c], widths[0], 1)
        verify(widths[0] > 100, "spare width went to the connectors")
        const last = part(bar, 4, "stepItem")
        const lastRight = last.mapToItem(bar, last.width, 0).x
        fuzzyCompare(lastRight, bar.width - Theme.space4, 4)

        // Too narrow for the full minimum but not for the compact one: the connectors give way
        // and the last step still ends inside the bar.
        let steps = 0
        for (let s = 0; s < 5; ++s)
            steps += part(bar, s, "stepItem").width
        bar.width = steps + 8 * Theme.space3 + 2 * Theme.space4 + 4 * 30
        tryVerify(() => [0, 1, 2, 3].every(c => part(bar, c, "connector").width < 40), 1000,
                  "the strip laid out again")
        for (let c = 0; c < 4; ++c) {
            const w = part(bar, c, "connector").width
            verify(w >= 24 && w < 40, "connector " + c + " gave way to " + w)
        }
        const right = last.mapToItem(bar, last.width, 0).x
        verify(right <= bar.width - Theme.space4 + 1, "last step ends at " + right + " of "
               + bar.width)

        bar.width = 300
        waitForRendering(bar)
        for (let c = 0; c < 4; ++c)
            verify(part(bar, c, "connector").width >= 24, "connector " + c + " at its minimum")
    }

    // The tick is drawn in the on-primary ink inside the primary circle.
    function test_tickPainted() {
        const bar = makeBar({ activeStep: 1 })
        const tick = part(bar, 0, "tick")
        const image = grabImage(bar)
        const w = tick.width
        // The lightest pixel around a point: the stroke is thin and antialiased.
        function lightest(px, py) {
            const p = tick.mapToItem(bar, px * w, py * w)
            let best = 0
            for (let dx = -1; dx <= 1; ++dx) {
                for (let dy = -1; dy <= 1; ++dy) {
                    const c = image.pixel(Math.round(p.x) + dx, Math.round(p.y) + dy)
                    best = Math.max(best, c.r + c.g + c.b)
                }
            }
            return best
        }
        // The middle of each stroke, and the circle's fill away from the tick.
        verify(lightest(0.29, 0.66) > 2.9, "first stroke is white")
        verify(lightest(0.64, 0.51) > 2.9, "second stroke is white")
        const away = tick.mapToItem(bar, 0.2 * w, 0.2 * w)
        verify(Qt.colorEqual(image.pixel(Math.round(away.x), Math.round(away.y)), Theme.primary),
               "circle fill is primary")
    }

    // Dark mode recolours the current and upcoming circles and the uncrossed connectors; done
    // circles keep the same primary fill.
    function test_darkMode() {
        const bar = makeBar({ activeStep: 2 })
        Theme.darkMode = true
        compare(lookOf(bar, 0), "done")
        compare(lookOf(bar, 2), "current")
        compare(lookOf(bar, 4), "upcoming")
        verify(Qt.colorEqual(part(bar, 3, "arrowHead").strokeColor, "#2f3c56"))
        verify(Qt.colorEqual(part(bar, 2, "circle").color, "#ffae33"))
    }
}
