import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "qrc:/app"

TestCase {
    id: testCase
    name: "TitleBar"
    width: 1000
    height: 200
    visible: true
    when: windowShown

    // Stands in for the main window: the members the bar reads and calls.
    Component {
        id: fakeWindowComponent
        QtObject {
            property bool appMaximized: false
            property int visibility: Window.Windowed
            property var calls: []
            function startSystemMove() { calls.push("move") }
            function toggleMaximized() { calls.push("toggle"); appMaximized = !appMaximized }
            function showMinimized() { calls.push("minimize") }
            function close() { calls.push("close") }
        }
    }
    Component {
        id: barComponent
        TitleBar { width: 1000 }
    }

    function cleanup() { Theme.darkMode = false }

    function makeBar(target) {
        return createTemporaryObject(barComponent, testCase, { targetWindow: target })
    }

    function test_dragOnlyWhileWindowedAndRestored_data() {
        return [
            { tag: "restored", maximized: false, visibility: Window.Windowed, calls: ["move"] },
            { tag: "program maximised", maximized: true, visibility: Window.Windowed, calls: [] },
            { tag: "system maximised", maximized: false, visibility: Window.Maximized, calls: [] },
            { tag: "full screen", maximized: false, visibility: Window.FullScreen, calls: [] }
        ]
    }
    function test_dragOnlyWhileWindowedAndRestored(data) {
        const target = createTemporaryObject(fakeWindowComponent, testCase,
                                             { appMaximized: data.maximized, visibility: data.visibility })
        const bar = makeBar(target)
        // On the wordmark: every pixel outside the buttons moves the window.
        const wordmark = findChild(bar, "wordmark")
        mousePress(wordmark, 5, 5)
        mouseRelease(wordmark, 5, 5)
        compare(target.calls, data.calls)
        compare(findChild(bar, "maximizeButton").iconKind, data.maximized ? "restore" : "maximize")
    }

    function test_pressOnAButtonDoesNotMove() {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const bar = makeBar(target)
        mouseClick(findChild(bar, "minimizeButton"))
        compare(target.calls, ["minimize"])
    }

    function test_doubleClickToggles() {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const bar = makeBar(target)
        mouseDoubleClickSequence(bar, 300, 24)
        verify(target.calls.indexOf("toggle") >= 0)
        verify(target.appMaximized)
        compare(findChild(bar, "maximizeButton").ToolTip.text, "Restore")
        mouseDoubleClickSequence(bar, 300, 24)
        verify(!target.appMaximized)
        compare(findChild(bar, "maximizeButton").ToolTip.text, "Maximize")
    }

    function test_buttons() {
        const target = createTemporaryObject(fakeWindowComponent, testCase)
        const bar = makeBar(target)
        compare(findChild(bar, "minimizeButton").ToolTip.text, "Minimize")
        compare(findChild(bar, "closeButton").ToolTip.text, "Close")
        mouseClick(findChild(bar, "maximizeButton"))
        mouseClick(findChild(bar, "closeButton"))
        compare(target.calls, ["toggle", "close"])
    }

    function test_themeSwitchIsStored() {
        const bar = makeBar(null)
        const button = findChild(bar, "themeButton")
        compare(button.iconKind, "moon")
        compare(button.ToolTip.text, "Dark mode")
        mouseClick(button)
        verify(Theme.darkMode)
        compare(button.iconKind, "sun")
        compare(button.ToolTip.text, "Light mode")
        // What the next start restores.
        const stored = appSettings.value("Appearance/darkMode")
        verify(stored === true || stored === "true")
    }

    function test_withoutTargetOnlyTheThemeWorks() {
        const bar = makeBar(null)
        mousePress(findChild(bar, "wordmark"), 5, 5)
        mouseRelease(findChild(bar, "wordmark"), 5, 5)
        mouseDoubleClickSequence(bar, 300, 24)
        mouseClick(findChild(bar, "maximizeButton"))
        mouseClick(findChild(bar, "closeButton"))
        verify(!bar.isMaximized)
    }

    function test_wordmarkFollowsThePrimaryColour() {
        const bar = makeBar(null)
        const wordmark = findChild(bar, "wordmark")
        compare(wordmark.textFormat, Text.RichText)
        verify(wordmark.text.indexOf(String(Theme.primary)) >= 0)
        compare(findChild(bar, "tagline").textFormat, Text.PlainText)
    }
}
