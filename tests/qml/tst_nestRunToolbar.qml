import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The run toolbar over the fake controller: what it shows in each run state, how the time limit
// is typed and committed, and which settings it pushes into the controller and when.
TestCase {
    id: testCase
    name: "NestRunToolbar"
    width: 1600
    height: 300
    when: windowShown
    visible: true

    Component {
        id: toolbarComponent
        NestRunToolbar {
            width: 1500
            property int starts: 0
            property int stops: 0
            property int optimizes: 0
            onStartRequested: starts += 1
            onStopRequested: stops += 1
            onOptimizeRequested: optimizes += 1
        }
    }

    // The real controller takes the values it is given; the double only records them, so the
    // test applies them as the controller would.
    Connections {
        target: nester
        function onCalled(name, args) {
            if (name === "setSpacing")
                nester.spacing = args[0]
            else if (name === "setEdgeMargins")
                nester.edgeMargins = { left: args[0], top: args[1], right: args[2], bottom: args[3] }
        }
    }

    function init() {
        nester.reset()
        nester.isRunning = false
        nester.isCanceling = false
        nester.isConsolidating = false
        nester.resultSheets = []
        nester.spacing = 5
        nester.edgeMargins = { left: 0, top: 0, right: 0, bottom: 0 }
    }

    function makeToolbar(props) {
        const bar = createTemporaryObject(toolbarComponent, testCase, props || {})
        verify(bar !== null)
        return bar
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found !== null, "no child " + name)
        return found
    }

    function oneSheet() {
        return [{ index: 1, name: "S", width: 3000, height: 1500, utilization: 0.5, parts: 1,
                  groups: [], partMix: [] }]
    }

    // The six rows of the run-state table: phase word, dot, accent, button caption, style,
    // whether it takes a click, the limit field and Optimize.
    function test_runStates_data() {
        return [
            { tag: "idle, no result", running: false, consolidating: false, canceling: false,
              result: false, word: "Ready", dot: false, accent: "borderStrong",
              caption: "Start Nesting", danger: false, enabled: true, limit: true, optimize: false },
            { tag: "idle, result", running: false, consolidating: false, canceling: false,
              result: true, word: "Ready", dot: false, accent: "borderStrong",
              caption: "Nest Again", danger: false, enabled: true, limit: true, optimize: true },
            { tag: "placing", running: true, consolidating: false, canceling: false,
              result: false, word: "Nesting", dot: true, accent: "primary",
              caption: "Stop Nesting", danger: true, enabled: true, limit: false, optimize: false },
            { tag: "optimising", running: false, consolidating: true, canceling: false,
              result: true, word: "Optimising", dot: true, accent: "primary",
              caption: "Stop Nesting", danger: true, enabled: true, limit: true, optimize: false },
            { tag: "stopping in placement", running: true, consolidating: false, canceling: true,
              result: false, word: "Stopping", dot: true, accent: "warning",
              caption: "Start Nesting", danger: false, enabled: false, limit: false, optimize: false },
            { tag: "stopping after both phases", running: false, consolidating: false,
              canceling: true, result: true, word: "Stopping", dot: true, accent: "warning",
              caption: "Nest Again", danger: false, enabled: true, limit: true, optimize: false }
        ]
    }

    function test_runStates(data) {
        nester.resultSheets = data.result ? oneSheet() : []
        nester.isRunning = data.running
        nester.isConsolidating = data.consolidating
        nester.isCanceling = data.canceling
        const bar = makeToolbar()
        compare(child(bar, "phaseWord").text, data.word)
        compare(child(bar, "stateDot").visible, data.dot)
        compare(String(child(bar, "runGroup").highlightAccent), String(Theme[data.accent]))
        const button = child(bar, "transportButton")
        compare(button.text, data.caption)
        compare(button.danger, data.danger)
        compare(button.primary, !data.danger)
        compare(button.enabled, data.enabled)
        compare(child(bar, "limitInput").enabled, data.limit)
        compare(child(bar, "optimizeButton").enabled, data.optimize)

        if (data.enabled) {
            mouseClick(button)
            compare(bar.stops, data.danger ? 1 : 0)
            compare(bar.starts, data.danger ? 0 : 1)
        }
    }

    // Typed limits are committed when editing ends; the caption and the controller follow.
    function test_limitTyping_data() {
        return [
            { tag: "ten minutes", typed: "00h:10m", minutes: 10, armed: true,
              shown: "00h:10m", caption: "Run time limit", pushed: 10 },
            { tag: "minutes carry into hours", typed: "00h:75m", minutes: 75, armed: true,
              shown: "01h:15m", caption: "Run time limit", pushed: 75 },
            { tag: "zero switches off", typed: "00h:00m", minutes: 0, armed: false,
              shown: "00h:00m", caption: "Run time limit (off)", pushed: 0 },
            { tag: "largest value", typed: "99h:99m", minutes: 6039, armed: true,
              shown: "100h:39m", caption: "Run time limit", pushed: 6039 }
        ]
    }

    function test_limitTyping(data) {
        const bar = makeToolbar()
        if (data.minutes === 0) {
            bar.fixedRunMinutes = 30
            bar.fixedRun = true
        }
        nester.reset()
        const field = child(bar, "limitInput")
        field.text = data.typed
        field.editingFinished()
        compare(bar.fixedRunMinutes, data.minutes)
        compare(bar.fixedRun, data.armed)
        compare(child(bar, "limitField").label, data.caption)
        compare(nester.lastArgs("setRunTimeLimitMinutes"), [data.pushed])
        if (data.minutes !== 6039)
            compare(field.text, data.shown)
    }

    function test_halfTypedLimitChangesNothing() {
        const bar = makeToolbar()
        bar.commitLimitText("0 h:1 m")
        bar.commitLimitText("")
        compare(bar.fixedRunMinutes, 0)
        compare(bar.fixedRun, false)
        compare(nester.callsTo("setRunTimeLimitMinutes"), [[0]], "only the creation's push")
    }

    // The first toolbar sets no limit; a later one adopts the controller's while a run goes on.
    function test_creationAdoptsAConfiguredLimit() {
        makeToolbar()
        compare(nester.callsTo("setRunTimeLimitMinutes"), [[0]])

        nester.reset()
        nester.returns = { runTimeLimitConfigured: true, runTimeLimitMinutes: 10 }
        nester.isRunning = true
        const second = makeToolbar()
        compare(second.fixedRun, true)
        compare(second.fixedRunMinutes, 10)
        compare(child(second, "limitInput").text, "00h:10m")
        compare(child(second, "limitField").label, "Run time limit")
        compare(nester.lastArgs("setRunTimeLimitMinutes"), [10], "the controller keeps its limit")
    }

    function test_formatters() {
        const bar = makeToolbar()
        compare(bar.formatElapsed(3725), "01:02:05")
        compare(bar.formatElapsed(360000), "100:00:00")
        compare(bar.formatElapsed(0), "00:00:00")
        compare(bar.formatLimit(10), "00h:10m")
        compare(bar.formatLimit(90), "01h:30m")
        compare([0, 1, 2, 3].map(i => bar.dividerFor(i)), [true, true, true, false])
    }

    // Margins T 1, R 2, B 3, L 4 reach the controller as left, top, right, bottom; values equal
    // to the controller's push nothing.
    function test_pushes() {
        nester.spacing = 5
        nester.edgeMargins = { left: 0, top: 0, right: 0, bottom: 0 }
        const bar = makeToolbar({ partSpacing: 7.5,
                                  sheetMargins: { top: 1, right: 2, bottom: 3, left: 4 } })
        compare(nester.callsTo("setSpacing"), [[7.5]])
        compare(nester.callsTo("setEdgeMargins"), [[4, 1, 2, 3]])

        nester.reset()
        nester.spacing = 6
        nester.edgeMargins = { left: 4, top: 1, right: 2, bottom: 3 }
        bar.partSpacing = 6
        bar.sheetMargins = { top: 1, right: 2, bottom: 3, left: 4 }
        compare(nester.callCount("setSpacing"), 0)
        compare(nester.callCount("setEdgeMargins"), 0)

        bar.sheetMargins = { top: 10, right: 2, bottom: 3, left: 4 }
        compare(nester.callsTo("setEdgeMargins"), [[4, 10, 2, 3]], "a changed preset pushes at once")
        bar.sheetSpacing = 12
        bar.rotationStep = 45
        bar.direction = 2
        compare(nester.callCount("setSpacing"), 0, "the single margin and the choices push nothing")
    }

    // The clock is the controller's: read at creation and polled while the run works.
    function test_elapsedFollowsTheControllersClock() {
        nester.returns = { runElapsedMs: 65900 }
        const bar = makeToolbar()
        compare(bar.elapsedSeconds, 65)
        const field = child(bar, "elapsedField")
        verify(field.visible, "a finished run's duration stays")
        compare(child(bar, "elapsedLabel").text, "00:01:05")

        nester.returns = { runElapsedMs: 0 }
        nester.isRunning = true
        compare(bar.elapsedSeconds, 0, "the start of a run reads the reset clock")
        verify(field.visible)
        nester.returns = { runElapsedMs: 3000 }
        tryCompare(bar, "elapsedSeconds", 3, 1000)
        compare(String(child(bar, "elapsedLabel").color), String(Theme.primary))
    }

    function test_noElapsedBeforeTheFirstRun() {
        const bar = makeToolbar()
        compare(child(bar, "elapsedField").visible, false)
    }

    function test_choicesStartFromTheirDefaults() {
        const bar = makeToolbar()
        compare(bar.rotationStep, 90)
        compare(child(bar, "rotationBox").currentIndex, 4)
        compare(bar.tilt, 0.0)
        compare(child(bar, "tiltInput").text, "0.0")
        compare(bar.mirrorAllowed, false)
        compare(child(bar, "directionBox").displayText, "Left → Right")
        compare(child(bar, "directionArrow").text, "→")
        compare(child(bar, "repeatBox").displayText, "Efficiency")
        bar.direction = 3
        compare(child(bar, "directionArrow").text, "↑")
    }

    function test_optimizeTipExplainsWhyItIsOff() {
        const bar = makeToolbar()
        compare(child(bar, "optimizeTip").text,
                "Run a nest first — Optimize improves an existing layout.")
        nester.resultSheets = oneSheet()
        verify(child(bar, "optimizeButton").enabled)
        mouseClick(child(bar, "optimizeButton"))
        compare(bar.optimizes, 1)
        verify(child(bar, "optimizeTip").text.indexOf("Search for a tighter layout") === 0)
    }
}
