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

    // The groups in the order they stand, with where each lies in the toolbar.
    function groupBoxes(bar) {
        return ["runGroup", "rotationGroup", "directionGroup", "strategyGroup"].map(name => {
            const g = child(bar, name)
            const p = g.mapToItem(bar, 0, 0)
            return { name: name, x: p.x, y: p.y, right: p.x + g.width, bottom: p.y + g.height }
        })
    }

    // The ribbon as wide as the Nesting page gives it: 1500 and 1144 hold every group in one row
    // (a wide window; 1280 px with the side bar collapsed); 972 and 776 do not (1280 px with the
    // side bar open; the smallest window), and there the other groups wrap beside the run group,
    // which is two controls tall anyway, instead of starting a row under it.
    function test_groupsKeepToOneBandOfTheRibbon_data() {
        return [
            { tag: "1500", width: 1500, oneRow: true },
            { tag: "1144", width: 1144, oneRow: true },
            { tag: "972", width: 972, oneRow: false },
            { tag: "776", width: 776, oneRow: false }
        ]
    }

    function test_groupsKeepToOneBandOfTheRibbon(data) {
        const bar = makeToolbar({ width: data.width })
        waitForRendering(bar)
        const boxes = groupBoxes(bar)
        const run = boxes[0]
        for (const b of boxes) {
            verify(b.x >= 0 && b.right <= bar.width + 0.5, b.name + " sticks out of the ribbon")
            verify(b.bottom <= bar.height + 0.5, b.name + " sticks out below the ribbon")
        }
        for (const b of boxes.slice(1)) {
            verify(b.x >= run.right, b.name + " is not beside the run group")
            verify(b.y < run.bottom, b.name + " starts a row under the run group")
            if (data.oneRow)
                compare(b.y, boxes[1].y, b.name + " is not on the first row")
        }
        compare(bar.height, Math.max(run.bottom, ...boxes.map(b => b.bottom)) + Theme.space2)
    }

    // A run that starts or ends changes the caption, the icon and the state dot; the run group
    // keeps its width, so the groups beside it do not move.
    function test_runGroupKeepsItsWidthAcrossRunStates() {
        const bar = makeToolbar({ width: 1144 })
        const group = child(bar, "runGroup")
        // Layouts settle their sizes before the next frame.
        const settled = () => { waitForRendering(bar); return group.width }
        const idle = settled()
        nester.isRunning = true
        compare(settled(), idle, "running")
        nester.isRunning = false
        nester.isConsolidating = true
        nester.isCanceling = true
        compare(settled(), idle, "stopping")
        nester.isConsolidating = false
        nester.isCanceling = false
        nester.resultSheets = [{ index: 1, name: "S", width: 3000, height: 1500,
                                 utilization: 0.5, parts: 1 }]
        compare(child(bar, "transportButton").text, "Nest Again")
        compare(settled(), idle, "with a result")
    }
}
