import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// NavButton: the checked look follows the current route, the badge as a pill in the expanded
// rail and a dot in the collapsed one, and the label as a tooltip in the collapsed rail.
TestCase {
    id: testCase
    name: "NavButton"
    width: 400
    height: 300
    when: windowShown
    visible: true

    Component {
        id: navComponent
        NavButton {
            x: 20
            y: 20
            width: 220
            route: "settings"
            currentRoute: "home"
            iconKind: "settings"
            text: "Settings"
            hoverEnabled: true
        }
    }

    SignalSpy {
        id: navigateSpy
        signalName: "navigate"
    }

    function cleanup() {
        Theme.sidebarUserCollapsed = false
        Theme.windowWidth = 1440
        mouseMove(testCase, 390, 290)
    }

    function test_checkedLookFollowsTheRoute() {
        const nav = createTemporaryObject(navComponent, testCase)
        const label = findChild(nav, "label")
        compare(nav.checked, false)
        verify(Qt.colorEqual(findChild(nav, "background").color, "transparent"))
        verify(Qt.colorEqual(findChild(nav, "indicator").color, "transparent"))
        verify(Qt.colorEqual(label.color, Theme.muted))
        compare(label.font.bold, false)

        nav.currentRoute = "settings"
        compare(nav.checked, true)
        verify(Qt.colorEqual(findChild(nav, "background").color, Theme.primarySoft))
        const indicator = findChild(nav, "indicator")
        verify(Qt.colorEqual(indicator.color, Theme.primary))
        compare(indicator.width, 4)
        compare(indicator.height, nav.height)
        verify(Qt.colorEqual(label.color, Theme.primary))
        compare(label.font.bold, true)
        verify(Qt.colorEqual(findChild(nav, "icon").color, Theme.primary))
    }

    // A click asks for the route; the caller's current route decides the checked state, also
    // when the entry clicked is the one already shown.
    function test_clickNavigatesAndKeepsTheRouteState() {
        const nav = createTemporaryObject(navComponent, testCase, { currentRoute: "settings" })
        navigateSpy.target = nav
        navigateSpy.clear()
        mouseClick(nav)
        compare(navigateSpy.count, 1)
        compare(navigateSpy.signalArguments[0][0], "settings")
        compare(nav.checked, true)
        nav.currentRoute = "home"
        compare(nav.checked, false)
        mouseClick(nav)
        compare(navigateSpy.count, 2)
        nav.currentRoute = "settings"
        compare(nav.checked, true)
        navigateSpy.target = null
    }

    function test_badgeForms_data() {
        return [
            { tag: "expanded with badge", collapsed: false, badge: "1", pill: true, dot: false },
            { tag: "collapsed with badge", collapsed: true, badge: "1", pill: false, dot: true },
            { tag: "expanded without", collapsed: false, badge: "", pill: false, dot: false },
            { tag: "collapsed without", collapsed: true, badge: "", pill: false, dot: false },
        ]
    }

    function test_badgeForms(data) {
        Theme.sidebarUserCollapsed = data.collapsed
        const nav = createTemporaryObject(navComponent, testCase,
                                          { badgeText: data.badge, width: data.collapsed ? 72 : 220 })
        const pill = findChild(nav, "badgePill")
        const dot = findChild(nav, "badgeDot")
        compare(pill.visible, data.pill)
        compare(dot.visible, data.dot)
        compare(findChild(nav, "label").visible, !data.collapsed)
        waitForRendering(nav)
        if (data.pill) {
            compare(pill.width, 18)
            compare(pill.height, 18)
            verify(Qt.colorEqual(pill.color, Theme.danger))
            verify(pill.mapToItem(nav, 0, 0).x > findChild(nav, "label").mapToItem(nav, 0, 0).x)
        }
        if (data.dot) {
            compare(dot.width, 8)
            compare(dot.height, 8)
            verify(Qt.colorEqual(dot.color, Theme.danger))
            // Overhangs the icon's top right corner by 2 px.
            const icon = findChild(nav, "icon")
            compare(dot.x, icon.width - 8 + 2)
            compare(dot.y, -2)
        }
        if (data.collapsed) {
            // The icon is centred in the rail.
            const icon = findChild(nav, "icon")
            fuzzyCompare(icon.mapToItem(nav, 0, 0).x + icon.width / 2, nav.width / 2, 1)
        }
    }

    function test_longBadgeWidensThePill() {
        const nav = createTemporaryObject(navComponent, testCase, { badgeText: "128" })
        const pill = findChild(nav, "badgePill")
        waitForRendering(nav)
        verify(pill.width > 18)
    }

    function test_collapsedTooltipShowsTheLabel() {
        const nav = createTemporaryObject(navComponent, testCase, { width: 72 })
        mouseMove(nav, 36, 23)
        tryCompare(nav, "hovered", true)
        const tip = findChild(nav, "toolTip")
        compare(tip.visible, false)
        // A compact window collapses the rail as well as the user's choice does.
        Theme.windowWidth = 1000
        tryCompare(tip, "visible", true, 3000)
        compare(tip.text, "Settings")
    }
}
