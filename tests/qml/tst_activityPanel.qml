import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The activity footer over the real activity log: opening by hand and by a problem, the
// countdown and the pointer, highlights of new problems, title, badge, empty state, list
// height, row looks and plain-text messages.
TestCase {
    id: testCase
    name: "ActivityPanel"
    width: 800
    height: 600
    when: windowShown
    visible: true

    Component {
        id: panelComponent
        ActivityPanel { x: 0; y: 560; width: 800 }
    }

    function init() {
        ActivityLog.clear()
        mouseMove(testCase, 400, 100)   // pointer off the list
    }
    function cleanup() {
        ActivityLog.clear()
        Theme.darkMode = false
    }

    function makePanel(interval) {
        const panel = createTemporaryObject(panelComponent, testCase)
        if (interval !== undefined)
            findChild(panel, "autoCloseTimer").interval = interval
        return panel
    }
    function title(panel) { return findChild(panel, "title") }
    function badgeBox(panel) { return findChild(panel, "badgeBox") }
    function listArea(panel) { return findChild(panel, "listArea") }
    function rows(panel) {
        const list = findChild(panel, "list")
        list.forceLayout()
        const found = []
        for (let i = 0; i < list.count; ++i)
            found.push(list.itemAtIndex(i))
        return found
    }
    function stripe(row) { return findChild(row, "stripe") }
    function tint(row) { return row.color.a }

    function test_startsCollapsedWithThePlainTitle() {
        const panel = makePanel()
        compare(panel.expanded, false)
        compare(panel.height, 34)
        compare(title(panel).text, "Activity")
        verify(Qt.colorEqual(title(panel).color, Theme.text))
        compare(badgeBox(panel).visible, false)
        compare(listArea(panel).visible, false)
        compare(findChild(panel, "chevron").text, "\u2303")
    }

    function test_openWithAnEmptyLog() {
        const panel = makePanel()
        mouseClick(findChild(panel, "toggleButton"))
        compare(panel.expanded, true)
        compare(panel.height, 34)   // the list is drawn above, not added to the height
        compare(listArea(panel).height, 64)
        compare(listArea(panel).y, -64)
        verify(findChild(panel, "emptyState").visible)
        compare(findChild(panel, "clearButton").visible, false)
        compare(title(panel).text, "Activity")
        compare(findChild(panel, "chevron").text, "\u2304")
    }

    function test_infoWhileCollapsedOnlyRaisesTheBadge_data() {
        return [ { tag: "info", level: Toast.Info }, { tag: "success", level: Toast.Success } ]
    }
    function test_infoWhileCollapsedOnlyRaisesTheBadge(data) {
        const panel = makePanel()
        ActivityLog.append("Exported DXF.", data.level)
        ActivityLog.append("Saved.", data.level)
        compare(panel.expanded, false)
        verify(badgeBox(panel).visible)
        compare(findChild(panel, "badge").text, "2")
        compare(title(panel).text, "Activity")
    }

    // The rows of the step table of the activity footer, one after the other.
    function test_problemOpensTheCountdownClosesAndHighlightsLast() {
        const panel = makePanel(200)
        ActivityLog.append("Sheet 2 has no parts.", Toast.Warning)
        compare(panel.expanded, true)
        compare(title(panel).text, "Activity \u00B7 1 issue")
        verify(Qt.colorEqual(title(panel).color, Theme.warning))
        compare(badgeBox(panel).visible, false)
        let row = rows(panel)[0]
        fuzzyCompare(tint(row), 0.16, 0.01)
        verify(Qt.colorEqual(Qt.rgba(row.color.r, row.color.g, row.color.b, 1), Theme.warning))
        compare(stripe(row).width, 4)
        verify(stripe(row).visible)

        // Countdown ends with the pointer away: closes, highlight kept.
        tryCompare(panel, "expanded", false, 2000)
        mouseClick(findChild(panel, "toggleButton"))
        row = rows(panel)[0]
        fuzzyCompare(tint(row), 0.16, 0.01)
        compare(stripe(row).width, 4)

        // Closed by the toggle: the highlight is acknowledged.
        mouseClick(findChild(panel, "toggleButton"))
        compare(panel.expanded, false)
        mouseClick(findChild(panel, "toggleButton"))
        row = rows(panel)[0]
        fuzzyCompare(tint(row), 0.06, 0.01)
        compare(stripe(row).width, 3)
    }

    function test_pointerOnTheListKeepsItOpen() {
        const panel = makePanel(200)
        ActivityLog.append("Could not read: bracket.dxf", Toast.Error)
        compare(panel.expanded, true)
        const area = listArea(panel)
        mouseMove(area, area.width / 2, area.height / 2)
        tryVerify(() => findChild(panel, "listHover").hovered)
        const timer = findChild(panel, "autoCloseTimer")
        tryCompare(timer, "running", false, 2000)
        compare(panel.expanded, true)
        // No new countdown starts: moving away leaves it open.
        mouseMove(testCase, 400, 100)
        wait(400)
        compare(panel.expanded, true)
        compare(timer.running, false)
    }

    function test_openedByHandNeverClosesByItself() {
        const panel = makePanel(200)
        ActivityLog.append("Autosave failed.", Toast.Error)
        mouseClick(findChild(panel, "toggleButton"))
        mouseClick(findChild(panel, "toggleButton"))
        compare(panel.expanded, true)
        compare(findChild(panel, "autoCloseTimer").running, false)
    }

    function test_arrivalWhileOpenIsReadWithoutHighlight() {
        const panel = makePanel(300)
        ActivityLog.append("First problem.", Toast.Warning)
        const timer = findChild(panel, "autoCloseTimer")
        verify(timer.running)
        const watch = createTemporaryObject(watchComponent, testCase, { target: timer })
        ActivityLog.append("Second problem.", Toast.Warning)
        ActivityLog.append("Exported.", Toast.Success)
        compare(watch.count, 0)   // countdown not restarted
        compare(ActivityLog.unreadCount, 0)
        compare(badgeBox(panel).visible, false)
        const r = rows(panel)
        compare(r.length, 3)
        fuzzyCompare(tint(r[1]), 0.06, 0.01)   // the second warning: no highlight
        compare(stripe(r[1]).width, 3)
        fuzzyCompare(tint(r[2]), 0.16, 0.01)   // the first still highlighted
        compare(title(panel).text, "Activity \u00B7 2 issues")
    }
    Component { id: watchComponent; SignalSpy { signalName: "runningChanged" } }

    function test_clearWhileOpen() {
        const panel = makePanel()
        ActivityLog.append("Problem.", Toast.Error)
        const clear = findChild(panel, "clearButton")
        verify(clear.visible)
        compare(clear.Accessible.name, "Clear activity history")
        // The bar's row places the button that just appeared left of the toggle.
        tryVerify(() => findChild(panel, "toggleButton").x > clear.x)
        mouseClick(clear)
        compare(panel.expanded, true)
        compare(ActivityLog.entries.length, 0)
        compare(listArea(panel).height, 64)
        verify(findChild(panel, "emptyState").visible)
        compare(clear.visible, false)
        compare(title(panel).text, "Activity")
    }

    function test_listHeightFollowsItsRows() {
        const panel = makePanel()
        ActivityLog.append("One short line.", Toast.Info)
        mouseClick(findChild(panel, "toggleButton"))
        const row = rows(panel)[0]
        compare(listArea(panel).height, Math.max(64, row.height + 2))
        for (let i = 0; i < 49; ++i)
            ActivityLog.append("Entry " + i, Toast.Info)
        const list = findChild(panel, "list")
        compare(listArea(panel).height, 240)
        verify(list.contentHeight > list.height, "the list scrolls")
        compare(list.ScrollBar.vertical.policy, ScrollBar.AlwaysOn)
    }

    function test_badgeCounts_data() {
        return [ { tag: "1", n: 1, text: "1" }, { tag: "99", n: 99, text: "99" },
                 { tag: "100", n: 100, text: "99+" } ]
    }
    function test_badgeCounts(data) {
        const panel = makePanel()
        for (let i = 0; i < data.n; ++i)
            ActivityLog.append("Saved " + i, Toast.Success)
        compare(findChild(panel, "badge").text, data.text)
        verify(badgeBox(panel).width >= 16)
        fuzzyCompare(badgeBox(panel).width,
                     Math.max(16, findChild(panel, "badge").implicitWidth + 8), 0.01)
    }

    function test_rowLooksBySeverity_data() {
        return [
            { tag: "info", level: Toast.Info, accent: "info", icon: "clock", stripe: false, alpha: 0 },
            { tag: "success", level: Toast.Success, accent: "success", icon: "check-square", stripe: false, alpha: 0 },
            { tag: "warning", level: Toast.Warning, accent: "warning", icon: "alert", stripe: true, alpha: 0.06 },
            { tag: "error", level: Toast.Error, accent: "danger", icon: "alert", stripe: true, alpha: 0.06 },
            { tag: "seven", level: 7, accent: "info", icon: "clock", stripe: false, alpha: 0 },
            { tag: "null", level: null, accent: "info", icon: "clock", stripe: false, alpha: 0 }
        ]
    }
    function test_rowLooksBySeverity(data) {
        const panel = makePanel()
        mouseClick(findChild(panel, "toggleButton"))   // open first: nothing is new
        ActivityLog.append("Message", data.level)
        const row = rows(panel)[0]
        const icon = findChild(row, "severityIcon")
        compare(icon.kind, data.icon)
        verify(Qt.colorEqual(icon.color, Theme[data.accent]))
        compare(stripe(row).visible, data.stripe)
        fuzzyCompare(tint(row), data.alpha, 0.01)
        const message = findChild(row, "message")
        verify(Qt.colorEqual(message.color, data.stripe ? Theme.textStrong : Theme.text))
    }

    function test_lastRowHasNoSeparator() {
        const panel = makePanel()
        ActivityLog.append("Older", Toast.Info)
        ActivityLog.append("Newer", Toast.Info)
        mouseClick(findChild(panel, "toggleButton"))
        const r = rows(panel)
        compare(findChild(r[0], "separator").visible, true)
        compare(findChild(r[1], "separator").visible, false)
    }

    function test_sameMillisecondOnlyTheProblemIsNew() {
        const panel = makePanel()
        // Two arrivals stamped in the same millisecond, entered as the log records them.
        const stamp = Date.now()
        const info = { message: "Imported 3 parts.", severity: Toast.Info, time: "09:05:07", timestamp: stamp }
        const warning = { message: "2 files were skipped.", severity: Toast.Warning, time: "09:05:07", timestamp: stamp }
        ActivityLog.entries = [info]
        ActivityLog.appended(info)
        ActivityLog.entries = [warning, info]
        ActivityLog.appended(warning)
        compare(panel.expanded, true)
        const r = rows(panel)
        verify(r[0].isNew)
        fuzzyCompare(tint(r[0]), 0.16, 0.01)
        compare(r[1].isNew, false)
        fuzzyCompare(tint(r[1]), 0, 0.01)
    }

    function test_hoveredRowTakesTheHoverFill() {
        const panel = makePanel()
        ActivityLog.append("Problem.", Toast.Warning)
        const row = rows(panel)[0]
        mouseMove(row, row.width / 2, row.height / 2)
        tryVerify(() => Qt.colorEqual(row.color, Theme.hover))
    }

    function test_messageIsPlainSelectableText() {
        const panel = makePanel()
        ActivityLog.append("<img src=\"x\"> <b>bold</b>", Toast.Error)
        const message = findChild(rows(panel)[0], "message")
        compare(message.text, "<img src=\"x\"> <b>bold</b>")
        compare(message.readOnly, true)
        message.selectAll()
        compare(message.selectedText, "<img src=\"x\"> <b>bold</b>")
    }

    Component {
        id: referenceText
        Text {
            textFormat: Text.PlainText
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.weight: Theme.weightRegular
        }
    }

    // Regression: a saved sheet name "Shop 2000x1000 S235" read "2000×1000" in the log: the
    // interface face draws an x between digits as a multiplication sign when the text is shaped.
    function test_aTypedNameIsDrawnAsTyped() {
        const typed = "Sheet \u201CShop 2000x1000 S235\u201D saved."
        const shaped = createTemporaryObject(referenceText, testCase, { text: typed })
        const asTyped = createTemporaryObject(referenceText, testCase,
                                              { text: typed, "font.preferShaping": false })
        verify(shaped.implicitWidth !== asTyped.implicitWidth,
               "the face draws the x between digits otherwise when shaping")
        const panel = makePanel()
        ActivityLog.append(typed, Toast.Info)
        const message = findChild(rows(panel)[0], "message")
        fuzzyCompare(message.contentWidth, asTyped.implicitWidth, 0.5)
    }
}
