import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/app"

// SideBar: the rail over the route table with the current route marked and the update badge,
// the drag handle (follow, clamp, snap to the rail, double-click reset), the stored width and
// collapse flag, and the rail that a compact window forces.
TestCase {
    id: testCase
    name: "SideBar"
    width: 800
    height: 700
    when: windowShown
    visible: true

    Component {
        id: barComponent
        SideBar {
            width: Theme.sidebarWidth
            height: 680
        }
    }

    SignalSpy {
        id: storeSpy
        target: appSettings
        signalName: "changed"
    }
    SignalSpy {
        id: navigateSpy
        signalName: "navigate"
    }

    function init() {
        harness.clearSettings()
        storeSpy.clear()
    }
    function cleanup() {
        Theme.sidebarUserWidth = Theme.sidebarDefaultWidth
        Theme.sidebarUserCollapsed = false
        Theme.windowWidth = 1440
        updater.updateAvailable = false
        updater.skipped = false
        navigateSpy.target = null
        navigateSpy.clear()
    }

    function makeBar(props) {
        const bar = createTemporaryObject(barComponent, testCase, props || {})
        verify(bar)
        waitForRendering(bar)
        return bar
    }
    function handleOf(bar) {
        const handle = findChild(bar, "resizeArea")
        verify(handle)
        return handle
    }
    function navButtons(bar) {
        const names = ["home", "jobs", "parts", "sheets", "nest", "settings"]
        return names.map(function (n) {
            const b = findChild(bar, "nav_" + n)
            verify(b, "button " + n)
            return b
        })
    }
    // Presses the handle, moves the pointer to each x (in the bar's coordinates) and releases
    // at the last one.
    function drag(bar, xs) {
        const handle = handleOf(bar)
        const y = 300
        const start = handle.mapToItem(bar, handle.width / 2, y)
        mousePress(bar, start.x, y)
        for (let i = 0; i < xs.length; ++i)
            mouseMove(bar, xs[i], y, -1, Qt.LeftButton)
        mouseRelease(bar, xs[xs.length - 1], y, Qt.LeftButton)
    }

    function test_railFollowsTheRouteTable() {
        const bar = makeBar({ currentRoute: "parts" })
        const buttons = navButtons(bar)
        compare(buttons.map(function (b) { return b.text }),
                ["Home", "Jobs", "Parts Library", "Sheet Setup", "Nesting", "Settings"])
        compare(buttons.map(function (b) { return b.iconKind }),
                ["home", "jobs", "parts", "sheets", "nesting", "settings"])
        compare(buttons.map(function (b) { return b.checked }), [false, false, true, false, false, false])
        // Buttons sit at the top, in table order.
        for (let i = 1; i < buttons.length; ++i)
            verify(buttons[i].mapToItem(bar, 0, 0).y > buttons[i - 1].mapToItem(bar, 0, 0).y)
    }

    // A click only asks; the route changes when the window answers through currentRoute.
    function test_clickAsksForTheRoute() {
        const bar = makeBar({ currentRoute: "home" })
        navigateSpy.target = bar
        const jobs = findChild(bar, "nav_jobs")
        mouseClick(jobs)
        compare(navigateSpy.count, 1)
        compare(navigateSpy.signalArguments[0][0], "jobs")
        compare(bar.currentRoute, "home")
        verify(!jobs.checked, "not marked before the window changes the route")
        bar.currentRoute = "jobs"
        verify(jobs.checked)
        verify(!findChild(bar, "nav_home").checked)
    }

    function test_workflowRoutesMarkNothing_data() {
        return [{ tag: "review", route: "review" }, { tag: "report", route: "report" },
                { tag: "export", route: "export" }]
    }
    function test_workflowRoutesMarkNothing(data) {
        const bar = makeBar({ currentRoute: data.route })
        compare(navButtons(bar).filter(function (b) { return b.checked }).length, 0)
    }

    function test_updateBadge() {
        const bar = makeBar()
        const settings = findChild(bar, "nav_settings")
        compare(settings.badgeText, "")
        updater.updateAvailable = true
        compare(settings.badgeText, "1")
        compare(navButtons(bar).filter(function (b) { return b.badgeText !== "" }).length, 1)
        updater.skipped = true
        compare(settings.badgeText, "", "skipping removes the badge at once")
        updater.skipped = false
        compare(settings.badgeText, "1")
        updater.updateAvailable = false
        compare(settings.badgeText, "")
    }

    // Pointer x → the rail: the edge follows between 180 and 360, holds at 180 down to the snap
    // width, and snaps to the 72 px rail below it (keeping the width chosen before). Test
    // pointer events carry whole pixels; the fractional cases go through the same mapping.
    function test_handle_data() {
        return [
            { tag: "243.5", x: 243.5, width: 244, collapsed: false, userWidth: 244 },
            { tag: "300", x: 300, width: 300, collapsed: false, userWidth: 300 },
            { tag: "400", x: 400, width: 360, collapsed: false, userWidth: 360 },
            { tag: "150", x: 150, width: 180, collapsed: false, userWidth: 180 },
            { tag: "130", x: 130, width: 180, collapsed: false, userWidth: 180 },
            { tag: "129.9", x: 129.9, width: 72, collapsed: true, userWidth: 200 },
            { tag: "129", x: 129, width: 72, collapsed: true, userWidth: 200 }
        ]
    }
    function test_handle(data) {
        const bar = makeBar()
        Theme.sidebarUserWidth = 200
        const handle = handleOf(bar)
        verify(handle.enabled)
        compare(handle.width, 6)
        compare(handle.mapToItem(bar, handle.width, 0).x, bar.width, "on the right edge")
        if (Math.round(data.x) === data.x) {
            // The pointer's position is taken in the bar's own coordinates.
            mousePress(handle, 3, 100)
            const local = bar.mapToItem(handle, data.x, 100)
            mouseMove(handle, local.x, 100, -1, Qt.LeftButton)
        } else {
            bar.dragTo(data.x)
        }
        compare(Theme.sidebarUserCollapsed, data.collapsed)
        compare(Theme.sidebarUserWidth, data.userWidth)
        compare(Theme.sidebarWidth, data.width)
        compare(bar.width, data.width)
        if (Math.round(data.x) === data.x) {
            mouseRelease(bar, data.x, 100, Qt.LeftButton)
            compare(appSettings.value("ui/sidebarWidth"), data.userWidth)
            compare(appSettings.value("ui/sidebarCollapsed"), data.collapsed)
        }
    }

    // Hover movement without a button changes nothing.
    function test_hoverDoesNotResize() {
        const bar = makeBar()
        const handle = handleOf(bar)
        mouseMove(handle, 3, 50)
        mouseMove(bar, 150, 50)
        mouseMove(bar, 100, 50)
        compare(Theme.sidebarUserWidth, 244)
        verify(!Theme.sidebarUserCollapsed)
        compare(storeSpy.count, 0)
    }

    // Inwards past the snap width: the width of the last move at or beyond 130 is kept and
    // stored with the collapsed flag; out again past 130 expands to at least 180.
    function test_dragInwardsCollapses() {
        const bar = makeBar()
        drag(bar, [230, 200, 160, 140, 120, 90])
        verify(Theme.sidebarUserCollapsed)
        compare(Theme.sidebarWidth, 72)
        compare(Theme.sidebarUserWidth, 180)
        compare(appSettings.value("ui/sidebarWidth"), 180)
        compare(appSettings.value("ui/sidebarCollapsed"), true)

        drag(bar, [60, 100, 140])
        verify(!Theme.sidebarUserCollapsed)
        compare(Theme.sidebarWidth, 180)
        compare(appSettings.value("ui/sidebarCollapsed"), false)
    }

    function test_clickWritesNothing() {
        appSettings.setValue("ui/sidebarWidth", 250)
        appSettings.setValue("ui/sidebarCollapsed", false)
        const bar = makeBar()
        compare(Theme.sidebarWidth, 250)
        storeSpy.clear()
        const handle = handleOf(bar)
        mouseClick(handle, 3, 200)
        compare(storeSpy.count, 0)
        compare(Theme.sidebarUserWidth, 250)
    }

    function test_doubleClickResets() {
        appSettings.setValue("ui/sidebarWidth", 320)
        appSettings.setValue("ui/sidebarCollapsed", true)
        const bar = makeBar()
        compare(Theme.sidebarWidth, 72)
        mouseDoubleClickSequence(handleOf(bar), 3, 200)
        verify(!Theme.sidebarUserCollapsed)
        compare(Theme.sidebarWidth, 244)
        compare(appSettings.value("ui/sidebarWidth"), 244)
        compare(appSettings.value("ui/sidebarCollapsed"), false)
    }

    // What the store hands back at start: the width by its leading integer, clamped; the flag
    // only as true or "true".
    function test_restore_data() {
        return [
            { tag: "250abc", width: "250abc", collapsed: false, userWidth: 250, userCollapsed: false },
            { tag: "abc", width: "abc", collapsed: false, userWidth: 244, userCollapsed: false },
            { tag: "100", width: 100, collapsed: false, userWidth: 180, userCollapsed: false },
            { tag: "500", width: "500", collapsed: false, userWidth: 360, userCollapsed: false },
            { tag: "text true", width: 300, collapsed: "true", userWidth: 300, userCollapsed: true },
            { tag: "boolean true", width: 300, collapsed: true, userWidth: 300, userCollapsed: true },
            { tag: "text 1", width: 300, collapsed: "1", userWidth: 300, userCollapsed: false },
            { tag: "text TRUE", width: 300, collapsed: "TRUE", userWidth: 300, userCollapsed: false },
            { tag: "boolean false", width: 300, collapsed: false, userWidth: 300, userCollapsed: false }
        ]
    }
    function test_restore(data) {
        appSettings.setValue("ui/sidebarWidth", data.width)
        appSettings.setValue("ui/sidebarCollapsed", data.collapsed)
        makeBar()
        compare(Theme.sidebarUserWidth, data.userWidth)
        compare(Theme.sidebarUserCollapsed, data.userCollapsed)
    }

    function test_nothingStoredStartsAtTheDefaults() {
        Theme.sidebarUserWidth = 300
        Theme.sidebarUserCollapsed = true
        makeBar()
        compare(Theme.sidebarUserWidth, 244)
        verify(!Theme.sidebarUserCollapsed)
        compare(harness.settingsFileText(), "")
    }

    // A compact window forces the rail and makes the handle inert; the user's choice returns
    // when the window is wide again.
    function test_compactWindowForcesTheRail() {
        appSettings.setValue("ui/sidebarWidth", 300)
        const bar = makeBar()
        const handle = handleOf(bar)
        Theme.windowWidth = 1099
        compare(Theme.sidebarWidth, 72)
        compare(bar.width, 72)
        verify(!handle.enabled)
        storeSpy.clear()
        const start = handle.mapToItem(bar, 3, 200)
        mousePress(bar, start.x, 200)
        mouseMove(bar, 250, 200, -1, Qt.LeftButton)
        mouseRelease(bar, 250, 200, Qt.LeftButton)
        mouseDoubleClickSequence(bar, start.x, 200)
        compare(Theme.sidebarUserWidth, 300)
        verify(!Theme.sidebarUserCollapsed)
        compare(storeSpy.count, 0)
        compare(findChild(handle, "edgeHighlight").opacity, 0)

        Theme.windowWidth = 1100
        compare(Theme.sidebarWidth, 300)
        verify(handle.enabled)
    }

    // In the rail the buttons show icons only, centred, and the badge as a dot.
    function test_collapsedRail() {
        appSettings.setValue("ui/sidebarCollapsed", true)
        updater.updateAvailable = true
        const bar = makeBar()
        compare(bar.width, 72)
        const settings = findChild(bar, "nav_settings")
        verify(!findChild(settings, "label").visible)
        verify(findChild(settings, "badgeDot").visible)
        const icon = findChild(settings, "icon")
        const centre = icon.mapToItem(bar, icon.width / 2, 0).x
        fuzzyCompare(centre, bar.width / 2, 1)
    }
}
