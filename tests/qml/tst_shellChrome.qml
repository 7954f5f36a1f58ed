import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import "qrc:/theme"

// The chrome inside the real main window: the rail drives the route and follows it, takes the
// theme's width (forced to the rail in a compact window), the save state sits under the buttons,
// and the grips and overlay stack over the title bar and come and go with the window state.
TestCase {
    id: testCase
    name: "ShellChrome"
    when: windowShown

    property var win: null

    function init() {
        harness.clearSettings()
        windowHelper.geometry = Qt.rect(0, 0, 1600, 1000)
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
    }
    function cleanup() {
        win.destroy()
        win = null
        Theme.sidebarUserWidth = Theme.sidebarDefaultWidth
        Theme.sidebarUserCollapsed = false
        nester.currentJobId = ""
        ActivityLog.clear()
    }

    function part(name) {
        const item = findChild(win.contentItem, name)
        verify(item, name)
        return item
    }
    function show() {
        win.showWorkspace()
        waitForRendering(win.contentItem)
    }

    function test_railNavigates() {
        show()
        const sideBar = part("sideBar")
        compare(sideBar.currentRoute, "home")
        verify(part("nav_home").checked)
        mouseClick(part("nav_sheets"))
        compare(win.currentPage, "sheets")
        verify(part("nav_sheets").checked)
        verify(!part("nav_home").checked)
        win.go("review")
        compare(sideBar.currentRoute, "review")
        for (const name of ["home", "jobs", "parts", "sheets", "nest", "settings"])
            verify(!part("nav_" + name).checked, name)
    }

    // The rail sits left of the page under the title bar, as wide as the theme says.
    function test_railPlacementAndWidth() {
        show()
        const sideBar = part("sideBar")
        const titleBar = part("titleBar")
        compare(sideBar.mapToItem(win.contentItem, 0, 0).x, 0)
        compare(sideBar.mapToItem(win.contentItem, 0, 0).y, titleBar.height)
        compare(sideBar.height, win.height - titleBar.height)
        compare(sideBar.width, 244)
        const router = part("pageRouter")
        compare(router.mapToItem(win.contentItem, 0, 0).x, 244)
        Theme.sidebarUserWidth = 300
        waitForRendering(win.contentItem)
        compare(sideBar.width, 300)
        compare(router.mapToItem(win.contentItem, 0, 0).x, 300)
    }

    // A window below 1100 px forces the rail; widening gives the user's width back.
    function test_compactWindowForcesTheRail() {
        show()
        Theme.sidebarUserWidth = 300
        win.restoreWindow()
        win.setWindowRect(Qt.rect(20, 20, 1000, 700))
        waitForRendering(win.contentItem)
        compare(Theme.windowWidth, 1000)
        compare(part("sideBar").width, 72)
        verify(!part("resizeArea").enabled)
        win.setWindowRect(Qt.rect(20, 20, 1200, 700))
        waitForRendering(win.contentItem)
        compare(part("sideBar").width, 300)
        verify(part("resizeArea").enabled)
    }

    function test_storedWidthIsRestoredWithTheWindow() {
        appSettings.setValue("ui/sidebarWidth", "212")
        appSettings.setValue("ui/sidebarCollapsed", "false")
        win.destroy()
        win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
        show()
        compare(part("sideBar").width, 212)
    }

    function test_saveChipUnderTheButtons() {
        show()
        const chip = part("saveChip")
        verify(!chip.visible, "no open job")
        nester.currentJobId = "job-1"
        waitForRendering(win.contentItem)
        verify(chip.visible)
        const last = part("nav_settings")
        const lastBottom = last.mapToItem(win.contentItem, 0, last.height).y
        const chipTop = chip.mapToItem(win.contentItem, 0, 0).y
        compare(chipTop - lastBottom, Theme.space2 + Theme.space4)
    }

    // Grips over the title bar, the overlay over everything; grips only while restored.
    function test_stackingAndGripStates() {
        show()
        const resizer = part("windowResizer")
        const titleBar = part("titleBar")
        verify(resizer.z > titleBar.z)
        verify(part("busyOverlay").z > resizer.z)
        compare(resizer.targetWindow, win)
        verify(!resizer.active, "maximised by the program")
        win.restoreWindow()
        verify(resizer.active)
        const topLeft = part("topLeftGrip")
        compare(topLeft.width, 14)
        // The top strip of the title bar belongs to the grip above it.
        compare(win.contentItem.childAt(300, 2), resizer)
        win.maximizeWindow()
        verify(!resizer.active)
        win.restoreWindow()
        verify(resizer.active)
    }
}
