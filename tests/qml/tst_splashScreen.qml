import QtQuick
import QtTest

TestCase {
    id: testCase
    name: "SplashScreen"
    when: windowShown

    property var splash: null
    property real clock: 0

    function init() {
        const component = Qt.createComponent("qrc:/app/SplashScreen.qml")
        compare(component.status, Component.Ready, component.errorString())
        clock = 0
        splash = component.createObject(null)
        verify(splash)
        // The test drives the pacing clock: time 0 is the window's creation.
        const start = splash.startedAt
        splash.now = function () { return start + testCase.clock }
        findChild(splash.contentItem, "ticker").stop()
    }
    function cleanup() {
        splash.destroy()
        splash = null
    }

    function at(ms) {
        clock = ms
        splash.tick()
    }
    function statusText() { return findChild(splash.contentItem, "statusText").text }
    function percentText() { return findChild(splash.contentItem, "percentText").text }

    function test_beforeTheFirstTick() {
        compare(percentText(), "0%")
        compare(statusText(), "STARTING ORBELANT\u2026")
        verify(!findChild(splash.contentItem, "fill").visible)
    }

    // Start-up done in one second: the bar still fills over four.
    function test_fastStartIsPacedByTime() {
        at(500)
        splash.progress = 1.0
        splash.mainReady = true
        at(2000)
        compare(percentText(), "50%")
        verify(statusText() !== "READY")
        at(3990)
        compare(percentText(), "100%")
        verify(statusText() !== "READY")
        at(4000)
        compare(statusText(), "READY")
        verify(!splash.done)
        tryCompare(splash, "done", true, 1000)
    }

    function test_slowStepHoldsTheBar() {
        splash.progress = 0.45
        splash.status = "Loading preferences"
        at(6000)
        compare(percentText(), "45%")
        compare(statusText(), "LOADING PREFERENCES\u2026")
        splash.progress = 0.2
        at(6100)
        compare(percentText(), "45%")
    }

    function test_noDoneWithoutMainReady() {
        splash.progress = 1.0
        at(5000)
        compare(statusText(), "READY")
        wait(500)
        verify(!splash.done)
        splash.mainReady = true
        at(5016)
        tryCompare(splash, "done", true, 1000)
    }

    function test_fontFromStartUp() {
        // The harness publishes no splashFont.
        compare(splash.fontFamily, "Segoe UI")
    }
}
