import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/app"
import "qrc:/pages"

// The jobs page over the shipped demos and a fake catalogue: the tab labels and their counts
// in both widths, the filter key of each tab, the hand-over of the page's and the list's
// requests, and the search, sort and view controls with their start state and their reset on
// a new visit.
TestCase {
    id: testCase
    name: "JobsPage"
    width: 1300
    height: 860
    visible: true
    when: windowShown

    readonly property var demos: harness.shippedDemoJobs()
    readonly property var tabKeys: ["all", "recent", "favorites", "drafts", "nested", "exported"]

    Component {
        id: pageComponent
        JobsPage { width: 1280; height: 840 }
    }
    Component {
        id: routerComponent
        PageRouter { width: 1280; height: 840 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        nester.reset()
        nester.savedJobs = []
        harness.setDemoJobCatalogue(demos)
    }

    function cleanup() {
        Theme.windowWidth = 1440
        harness.setDemoJobCatalogue([])
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        waitForRendering(page)
        return page
    }
    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase,
                                     { target: target, signalName: signalName })
    }
    function argsOf(s) {
        return s.signalArguments.map(a => Array.prototype.slice.call(a))
    }
    function tabLabels(page) {
        return tabKeys.map(key => findChild(page, "tab_" + key).text)
    }
    function typeText(text) {
        for (let i = 0; i < text.length; ++i)
            keyClick(text[i])
    }
    function savedJob(id, status, hoursAgo, extra) {
        return Object.assign({ jobId: id, name: "Job " + id, status: status,
                               modifiedAt: new Date(Date.now() - hoursAgo * 3600000).toISOString(),
                               partTypeCount: 1, partCount: 4, materialSummary: "Mild Steel",
                               thicknessSummary: "2", configSheetW: 3000, configSheetH: 1500,
                               configSheetCount: 1 }, extra || {})
    }

    // The two shipped demos are drafts, nothing is starred, recent or nested: every tab shows
    // its count, zeros included, in a wide window; a compact one counts only "All Jobs" and
    // puts "New Job" under the title.
    function test_tabLabels_data() {
        return [
            { tag: "1100 wide", width: 1100, padding: 32, buttonBelow: false,
              labels: ["All Jobs (2)", "Recent (0)", "Favorites (0)", "Drafts (2)", "Nested (0)",
                       "Exported (0)"] },
            { tag: "1099 wide", width: 1099, padding: 16, buttonBelow: true,
              labels: ["All Jobs (2)", "Recent", "Favorites", "Drafts", "Nested", "Exported"] }
        ]
    }
    function test_tabLabels(data) {
        Theme.windowWidth = data.width
        const page = makePage()
        compare(tabLabels(page), data.labels)
        compare(page.pagePadding, data.padding)
        const list = findChild(page, "jobList")
        compare(list.mapToItem(page, 0, 0).x, data.padding)
        const header = findChild(page, "jobsHeader")
        const button = findChild(page, "newJobButton")
        const title = findChild(header, "title")
        const buttonTop = button.mapToItem(page, 0, 0).y
        const titleBottom = title.mapToItem(page, 0, title.height).y
        compare(buttonTop > titleBottom, data.buttonBelow)
        // The tab row keeps its height whatever fits in it.
        compare(findChild(page, "jobsToolbar").height, 48)
    }

    // The counts follow the catalogue, not the tab or the search.
    function test_countsIgnoreTabAndSearch() {
        nester.savedJobs = [savedJob("a", "nested", 2, { favorite: true }),
                            savedJob("b", "exported", 400)]
        const page = makePage()
        const before = tabLabels(page)
        compare(before, ["All Jobs (4)", "Recent (1)", "Favorites (1)", "Drafts (2)",
                         "Nested (1)", "Exported (1)"])
        const list = findChild(page, "jobList")
        page.currentTabIndex = 4
        compare(list.filter, "nested")
        compare(list.filteredCount, 1)
        findChild(page, "searchField").text = "no such job"
        compare(list.filteredCount, 0)
        compare(tabLabels(page), before)
        compare(page.allJobsCount, 4)
    }

    function test_filterKeyOfEachTab_data() {
        return [
            { tag: "0", index: 0, key: "all" }, { tag: "1", index: 1, key: "recent" },
            { tag: "2", index: 2, key: "favorites" }, { tag: "3", index: 3, key: "drafts" },
            { tag: "4", index: 4, key: "nested" }, { tag: "5", index: 5, key: "exported" },
            { tag: "none current", index: -1, key: "all" }
        ]
    }
    function test_filterKeyOfEachTab(data) {
        const page = makePage()
        page.currentTabIndex = data.index
        compare(page.currentFilter, data.key)
        compare(findChild(page, "jobList").filter, data.key)
    }

    function test_clickingATabSelectsItsFilter() {
        const page = makePage()
        const tab = findChild(page, "tab_drafts")
        mouseClick(tab)
        compare(page.currentTabIndex, 3)
        compare(findChild(page, "jobList").filter, "drafts")
        compare(findChild(tab, "tabMarker").visible, true)
        compare(findChild(findChild(page, "tab_all"), "tabMarker").visible, false)
    }

    function test_newJobButtonAsksForANewJob() {
        const page = makePage()
        const asked = spy(page, "newJobRequested")
        const actions = spy(page, "jobActionRequested")
        mouseClick(findChild(page, "newJobButton"))
        compare(asked.count, 1)
        compare(actions.count, 0)
    }

    // Whatever the list sends leaves the page as it came, a demo's id included.
    function test_listRequestsPassUnchanged_data() {
        return [
            { tag: "demo open", signal: "actionRequested", args: ["demo-01", "open"],
              out: "jobActionRequested" },
            { tag: "saved delete", signal: "actionRequested", args: ["6d1f-aa", "delete"],
              out: "jobActionRequested" },
            { tag: "empty id", signal: "actionRequested", args: ["", "rename"],
              out: "jobActionRequested" },
            { tag: "star a demo", signal: "favoriteToggled", args: ["demo-02", true],
              out: "jobFavoriteToggled" },
            { tag: "unstar", signal: "favoriteToggled", args: ["6d1f-aa", false],
              out: "jobFavoriteToggled" }
        ]
    }
    function test_listRequestsPassUnchanged(data) {
        const page = makePage()
        const out = spy(page, data.out)
        const list = findChild(page, "jobList")
        list[data.signal](data.args[0], data.args[1])
        compare(argsOf(out), [data.args])
    }

    // A real click in the table: the demo row's open action reaches the page with its id.
    function test_openingADemoRowFromTheTable() {
        const page = makePage()
        const out = spy(page, "jobActionRequested")
        const rows = findChild(findChild(page, "jobList"), "rowsView")
        tryVerify(() => rows.itemAtIndex(0) !== null)
        const row = rows.itemAtIndex(0)
        mouseClick(row, 200, row.height / 2)
        compare(out.count, 1)
        const sent = argsOf(out)[0]
        compare(sent[1], "open")
        verify(sent[0] === "demo-01" || sent[0] === "demo-02", sent[0])
    }

    function test_startState() {
        const page = makePage()
        const field = findChild(page, "searchField")
        const combo = findChild(page, "sortCombo")
        const list = findChild(page, "jobList")
        compare(field.placeholderText, "Search jobs, material…")
        compare(field.text, "")
        compare(findChild(page, "searchClear").visible, false)
        compare(combo.currentIndex, 2)
        compare(combo.displayText, "Modified: New → Old")
        compare(findChild(page, "viewToggle").gridView, false)
        compare(findChild(page, "listHalf").color, Theme.primary)
        compare(findChild(page, "gridHalf").color, Qt.rgba(0, 0, 0, 0))
        compare(list.searchText, "")
        compare(list.sortMode, "modifiedDesc")
        compare(list.viewMode, "list")
        compare(page.currentTabIndex, 0)
    }

    // Typed text reaches the list as typed; the list does the trimming and the case folding.
    function test_searchReachesTheListUnchanged_data() {
        return [
            { tag: "blanks", text: "   ", shown: 2 },
            { tag: "upper case", text: "STEEL", shown: 0 }
        ]
    }
    function test_searchReachesTheListUnchanged(data) {
        const page = makePage()
        const field = findChild(page, "searchField")
        const list = findChild(page, "jobList")
        const clear = findChild(page, "searchClear")
        field.forceActiveFocus()
        keyClick(data.text[0])
        compare(clear.visible, true)
        typeText(data.text.substring(1))
        compare(field.text, data.text)
        compare(list.searchText, data.text)
        compare(list.filteredCount, data.shown)
        compare(findChild(page, "searchBox").border.color, Theme.primary)
        mouseClick(clear)
        compare(field.text, "")
        compare(list.searchText, "")
        compare(clear.visible, false)
        compare(list.filteredCount, 2)
    }

    function openSortList(page) {
        const combo = findChild(page, "sortCombo")
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        const view = combo.popup.contentItem
        tryVerify(() => view.count === 6 && view.itemAtIndex(5) !== null)
        return view
    }
    function ticksShown(view) {
        const out = []
        for (let i = 0; i < view.count; ++i) {
            if (findChild(view.itemAtIndex(i), "sortTick").visible)
                out.push(i)
        }
        return out
    }

    function test_sortEntries_data() {
        return [
            { tag: "0", index: 0, label: "Name: A → Z", key: "nameAsc" },
            { tag: "1", index: 1, label: "Name: Z → A", key: "nameDesc" },
            { tag: "2", index: 2, label: "Modified: New → Old", key: "modifiedDesc" },
            { tag: "3", index: 3, label: "Modified: Old → New", key: "modifiedAsc" },
            { tag: "4", index: 4, label: "Sheet: Large → Small", key: "sizeDesc" },
            { tag: "5", index: 5, label: "Sheet: Small → Large", key: "sizeAsc" }
        ]
    }
    function test_sortEntries(data) {
        const page = makePage()
        const combo = findChild(page, "sortCombo")
        const list = findChild(page, "jobList")
        let view = openSortList(page)
        compare(view.height, 228)
        compare(combo.popup.height, 240)
        compare(ticksShown(view), [2])
        const row = view.itemAtIndex(data.index)
        compare(findChild(row, "sortRowLabel").text, data.label)
        // The row lies inside the list, so its tick is not cut at the right edge.
        compare(row.width, view.width)
        mouseClick(row)
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, data.index)
        compare(combo.displayText, data.label)
        compare(list.sortMode, data.key)
        view = openSortList(page)
        compare(ticksShown(view), [data.index])
        const current = findChild(view.itemAtIndex(data.index), "sortRowLabel")
        compare(current.color, Theme.info)
        compare(current.font.weight, Font.DemiBold)
        combo.popup.close()
    }

    function test_compactControls() {
        Theme.windowWidth = 1099
        const page = makePage()
        const combo = findChild(page, "sortCombo")
        compare(combo.width, 140)
        compare(findChild(page, "searchBox").width, 150)
        compare(findChild(page, "viewToggle").width, 72)
        const label = findChild(combo, "sortLabel")
        compare(label.width, 96)
        verify(label.truncated)
        // The open list is not held to the box: every entry reads whole, the current one in
        // its heavier weight too.
        const view = openSortList(page)
        verify(combo.popup.width > 140)
        compare(combo.popup.x, 0)
        for (let i = 0; i < view.count; ++i)
            verify(!findChild(view.itemAtIndex(i), "sortRowLabel").truncated, i)
        combo.popup.close()
        // Crossing back keeps what was chosen.
        findChild(page, "searchField").text = "bracket"
        Theme.windowWidth = 1440
        tryCompare(combo, "width", 190)
        compare(findChild(page, "searchField").text, "bracket")
    }

    function test_viewToggle() {
        const page = makePage()
        const list = findChild(page, "jobList")
        const grid = findChild(page, "gridHalf")
        const table = findChild(page, "listHalf")
        for (const step of [{ half: grid, mode: "grid" }, { half: grid, mode: "grid" },
                            { half: table, mode: "list" }, { half: table, mode: "list" }]) {
            mouseClick(step.half)
            compare(list.viewMode, step.mode)
            compare(grid.color, step.mode === "grid" ? Theme.primary : Qt.rgba(0, 0, 0, 0))
            compare(table.color, step.mode === "list" ? Theme.primary : Qt.rgba(0, 0, 0, 0))
        }
    }

    // The router builds a new page on every visit: nothing chosen before carries over.
    function test_aRevisitStartsFromTheDefaults() {
        const router = createTemporaryObject(routerComponent, testCase, { route: "jobs" })
        let page = router.item
        waitForRendering(page)
        page.currentTabIndex = 3
        findChild(page, "searchField").text = "frame"
        findChild(page, "sortCombo").currentIndex = 0
        mouseClick(findChild(page, "gridHalf"))
        compare(findChild(page, "jobList").viewMode, "grid")
        router.route = "home"
        router.route = "jobs"
        page = router.item
        const list = findChild(page, "jobList")
        compare(page.currentTabIndex, 0)
        compare(list.filter, "all")
        compare(list.searchText, "")
        compare(list.sortMode, "modifiedDesc")
        compare(list.viewMode, "list")
    }

    function test_themeTokensReachTheList() {
        Theme.darkMode = true
        const page = makePage()
        const list = findChild(page, "jobList")
        compare(list.surfaceColor, Theme.surface)
        compare(list.accentColor, Theme.info)
        compare(list.previewBackground, "#ffffff")
        compare(list.statusStyleFn("nested").label, "Nested")
        Theme.darkMode = false
        compare(list.surfaceColor, Theme.surface)
    }
}
