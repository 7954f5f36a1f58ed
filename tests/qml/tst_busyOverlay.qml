import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The busy overlay of the real main window: shown at once, work about 40 ms later, gone on the
// second frame after the work (or by the failsafe when no frames come), the last call winning,
// the import card over the fake importer, and the input trap over the title bar, side bar, grips
// and page.
TestCase {
    id: testCase
    name: "BusyOverlay"
    when: windowShown

    property var win: null
    property bool recording: false
    property var frames: []
    // Called on every frame after the window's own handler, when set.
    property var frameHook: null

    Connections {
        target: testCase.win
        function onAfterAnimating() {
            if (testCase.frameHook)
                testCase.frameHook()
            if (testCase.recording)
                testCase.frames = testCase.frames.concat([[testCase.win._busyFramesLeft,
                                                            testCase.win.busyText]])
        }
    }

    // Something beneath the overlay that counts what reaches it.
    Component {
        id: probeComponent
        MouseArea {
            anchors.fill: parent
            z: 50
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            property int presses: 0
            property int wheels: 0
            onPressed: presses += 1
            onWheel: function (wheel) { wheels += 1 }
        }
    }

    function init() {
        windowHelper.geometry = Qt.rect(0, 0, 1600, 1000)
        partImporter.reset()
        partImporter.importing = false
        partImporter.importDone = 0
        partImporter.importTotal = 0
        partImporter.importCurrentFile = ""
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        recording = false
        frames = []
    }
    function cleanup() {
        recording = false
        frameHook = null
        partImporter.importing = false
        win.destroy()
        win = null
        ActivityLog.clear()
    }

    function overlay() { return win.busyOverlay }
    function part(name) {
        const item = findChild(win.contentItem, name)
        verify(item, name)
        return item
    }
    function show() {
        win.showWorkspace()
        waitForRendering(win.contentItem)
    }

    function test_showsAtOnceRunsLaterGoesOnTheSecondFrame() {
        show()
        let ranAt = 0
        const calledAt = Date.now()
        win.runBusy("Opening job…", function () {
            ranAt = Date.now()
            win.go("jobs")
            testCase.recording = true
        })
        verify(overlay().visible)
        compare(part("busyLabel").text, "Opening job…")
        compare(part("busyLabel").textFormat, Text.PlainText)
        verify(!part("busyFile").visible)
        verify(!part("busyProgress").visible)
        verify(!part("busyStop").visible)
        compare(ranAt, 0, "the work waits for the overlay's frame")

        tryVerify(function () { return ranAt > 0 }, 1000)
        verify(ranAt - calledAt >= 35, "work ran after " + (ranAt - calledAt) + " ms")
        tryVerify(function () { return testCase.frames.length >= 2 }, 2000)
        // The first frame after the work counts down, the second takes the overlay away.
        compare(frames[0], [1, "Opening job…"])
        compare(frames[1], [0, ""])
        verify(!overlay().visible)
        compare(win.currentPage, "jobs")
    }

    function test_lastCallWins() {
        show()
        let runs = []
        win.runBusy("Saving draft…", function () { runs.push("first") })
        wait(10)
        win.runBusy("Opening Bracket set…", function () { runs.push("second") })
        compare(part("busyLabel").text, "Opening Bracket set…")
        tryCompare(win, "busyText", "", 3000)
        compare(runs, ["second"])
    }

    // A new action during the countdown of the last one keeps the overlay up until its own
    // work's frames have passed.
    function test_newActionDuringTheCountdown() {
        show()
        let restartedAt = -1
        let seenInSecondWork = ""
        win.runBusy("Clearing parts…", function () {})
        // On the first frame after the first work, while one frame is left to count.
        frameHook = function () {
            if (win._busyFramesLeft !== 1 || restartedAt >= 0)
                return
            restartedAt = Date.now()
            win.runBusy("Opening job…", function () { seenInSecondWork = win.busyText })
        }
        tryVerify(function () { return restartedAt >= 0 }, 2000)
        frameHook = null
        tryVerify(function () { return seenInSecondWork !== "" }, 1000)
        compare(seenInSecondWork, "Opening job…", "the old countdown did not end the new action")
        tryCompare(win, "busyText", "", 3000)
    }

    function test_throwingWorkStillClears() {
        show()
        ignoreWarning(new RegExp("broken work"))
        win.runBusy("Opening job…", function () { throw new Error("broken work") })
        tryVerify(function () { return win._busyFramesLeft > 0 || win.busyText === "" }, 1000)
        tryCompare(win, "busyText", "", 3500)
        verify(!overlay().visible)
    }

    function test_nullWorkJustCountsDown() {
        show()
        win.runBusy("Opening job…", null)
        tryCompare(win, "busyText", "", 3500)
    }

    // Without frames (a hidden or minimised window) the failsafe takes it down 3000 ms after
    // the work returned.
    function test_failsafeWithoutFrames() {
        verify(!win.visible)
        let doneAt = 0
        win.runBusy("Opening job…", function () { doneAt = Date.now() })
        tryVerify(function () { return doneAt > 0 }, 1000)
        wait(2500)
        compare(win.busyText, "Opening job…")
        tryCompare(win, "busyText", "", 1500)
        const took = Date.now() - doneAt
        verify(took >= 2950 && took < 3600, "failsafe after " + took + " ms")
    }

    function test_importCard() {
        show()
        const fileName = "bracket-left-mounting-plate-with-slots-revision-c-final-approved-copy-2.dxf"
        partImporter.importTotal = 3
        partImporter.importDone = 0
        partImporter.importCurrentFile = fileName
        partImporter.importing = true
        verify(win.importing)
        verify(overlay().visible)
        waitForRendering(win.contentItem)
        compare(part("busyLabel").text, "Reading files 1 of 3")
        const file = part("busyFile")
        verify(file.visible)
        compare(file.text, fileName)
        compare(file.textFormat, Text.PlainText)
        compare(file.elide, Text.ElideMiddle)
        verify(file.truncated, "a long name is elided")
        const bar = part("busyProgress")
        verify(bar.visible)
        compare([bar.from, bar.to, bar.value], [0, 3, 0])
        const stop = part("busyStop")
        verify(stop.visible)
        compare(stop.text, "Stop")
        const card = part("busyCard")
        compare(card.width, 420)
        verify(stop.mapToItem(card, stop.width, 0).x > card.width - 30, "Stop sits on the right")

        // After the second file, before the import ends.
        partImporter.importDone = 2
        compare(part("busyLabel").text, "Reading files 3 of 3")
        compare(bar.value, 2)

        // Stop is asked once; the card says so until the import has ended.
        mouseClick(stop)
        compare(partImporter.callCount("cancelImport"), 1)
        compare(part("busyLabel").text, "Stopping \u2014 the files read so far are kept")
        verify(!stop.enabled)
        mouseClick(stop)
        compare(partImporter.callCount("cancelImport"), 1)
        partImporter.importing = false
        verify(!overlay().visible)

        // The next import starts afresh.
        partImporter.importDone = 0
        partImporter.importing = true
        compare(part("busyLabel").text, "Reading files 1 of 3")
        verify(stop.enabled)
        partImporter.importing = false
    }

    function test_importOutlastsABusyAction() {
        show()
        partImporter.importTotal = 2
        partImporter.importing = true
        win.runBusy("Opening job…", function () {})
        compare(part("busyLabel").text, "Reading files 1 of 2", "the import line wins")
        tryCompare(win, "busyText", "", 3500)
        verify(overlay().visible)
        partImporter.importing = false
        verify(!overlay().visible)
    }

    // Presses, wheel turns and hover over the overlay reach nothing beneath: not the page, the
    // side bar, the title bar's buttons or the resize grips.
    function test_inputTrap() {
        show()
        win.restoreWindow()
        waitForRendering(win.contentItem)
        const probe = createTemporaryObject(probeComponent, win.contentItem)
        verify(probe)
        partImporter.importTotal = 1
        partImporter.importing = true
        waitForRendering(win.contentItem)

        const closeButton = part("closeButton")
        const nav = part("nav_jobs")
        const grip = part("leftGrip")
        verify(grip.enabled, "the window is restored, so the grips are live")
        mouseMove(closeButton, closeButton.width / 2, closeButton.height / 2)
        verify(!closeButton.hovered)
        mouseClick(closeButton)
        mouseClick(nav)
        mouseMove(win.contentItem, 3, 300)
        verify(!grip.containsMouse)
        mousePress(win.contentItem, 3, 300)
        verify(!grip.pressed)
        mouseRelease(win.contentItem, 3, 300)
        mouseClick(win.contentItem, win.width / 2, win.height / 2, Qt.RightButton)
        mouseWheel(win.contentItem, win.width / 2, win.height / 2, 0, -120)
        mouseWheel(win.contentItem, 400, 400, 0, 120)

        verify(win.visible, "close was not reached")
        compare(win.currentPage, "home", "the rail was not reached")
        compare(probe.presses, 0)
        compare(probe.wheels, 0)
        verify(!probe.containsMouse)

        partImporter.importing = false
        mouseWheel(win.contentItem, 400, 400, 0, 120)
        compare(probe.wheels, 1, "the probe hears once the overlay is gone")
    }
}
