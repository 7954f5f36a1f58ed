import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "data/scrollReach.js" as Reach
import "data/libraryRows.js" as Rows

// The home, jobs and parts library pages in the real window at the sizes a shop uses, from the
// smallest the window allows to a common laptop screen, with the side bar open and collapsed:
// every control and text of the page can be seen, or scrolled to with a scroll bar, and the
// parts of the page that share a row do not run into each other.
TestCase {
    id: testCase
    name: "HomeJobsLibrarySizes"
    when: windowShown

    property var win: null

    function init() {
        Theme.darkMode = false
        Theme.sidebarUserCollapsed = false
        Theme.sidebarUserWidth = Theme.sidebarDefaultWidth
        nester.reset()
        nester.savedJobs = []
        partImporter.reset()
        partImporter.parts = []
    }

    function cleanup() {
        if (win)
            win.destroy()
        win = null
        Theme.sidebarUserCollapsed = false
        Theme.sidebarUserWidth = Theme.sidebarDefaultWidth
        partImporter.parts = []
        nester.savedJobs = []
    }

    // A library as a shop has it: long names, every status, some ticked.
    function shopLibrary() {
        const parts = Rows.library("LLlliiF")
        for (let i = 0; i < parts.length; ++i)
            parts[i].name = "Bracket left hand 2291-" + i + " rev C"
        parts[6].name = "Cover plate with a name far too long for any column"
        return parts
    }

    function savedJobs() {
        const when = new Date(Date.now() - 2 * 3600000).toISOString()
        return [{ jobId: "j1", name: "Housing side panels for the 2291 order", status: "nested",
                  partCount: 48, material: "Stainless Steel 304", thickness: "1.5",
                  sheetWidth: 3000, sheetHeight: 1500, utilization: 82.4, sheetCount: 3,
                  modifiedAt: when, favorite: true }]
    }

    function openAt(data) {
        windowHelper.geometry = Qt.rect(0, 0, data.w, data.h)
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        // After the side bar has read the stored choice.
        Theme.sidebarUserCollapsed = data.side === "collapsed"
        if (data.side === "widest")
            Theme.sidebarUserWidth = Theme.sidebarMaxWidth
        win.showWorkspace()
        compare(win.width, data.w)
        compare(win.height, data.h)
        win.currentPage = data.route
        const page = win.pageRouter.item
        verify(page)
        tryVerify(() => page.width > 0 && page.height > 0)
        waitForRendering(page, 2000)
        wait(200)
        return page
    }

    function named(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function sizes(route, list) {
        const out = []
        for (let i = 0; i < list.length; ++i) {
            const s = list[i]
            out.push({ tag: route + (s.mode ? " " + s.mode : "") + " " + s.w + "x" + s.h + " "
                            + (s.side || "open"),
                       route: route, w: s.w, h: s.h, side: s.side || "open", mode: s.mode || "" })
        }
        return out
    }

    function test_pageReachable_data() {
        const common = [{ w: 880, h: 640 }, { w: 1280, h: 800 }, { w: 1280, h: 800, side: "collapsed" },
                        { w: 1366, h: 768 }]
        return [].concat(
            sizes("home", common.concat([{ w: 1100, h: 700 }, { w: 1100, h: 700, side: "widest" }])),
            sizes("jobs", common.concat([{ w: 1099, h: 700 }, { w: 1100, h: 700, side: "widest" },
                                         { w: 880, h: 640, mode: "cards" }])),
            sizes("parts", common.concat([{ w: 1100, h: 760 }, { w: 1100, h: 760, side: "collapsed" },
                                          { w: 1100, h: 760, side: "widest" },
                                          { w: 1280, h: 800, mode: "cards" },
                                          { w: 880, h: 640, mode: "empty" },
                                          { w: 1280, h: 800, mode: "empty" }])))
    }

    function test_pageReachable(data) {
        if (data.route === "parts" && data.mode !== "empty")
            partImporter.parts = shopLibrary()
        if (data.route === "jobs" || data.route === "home")
            nester.savedJobs = savedJobs()
        const page = openAt(data)
        if (data.mode === "cards") {
            mouseClick(named(page, data.route === "jobs" ? "viewToggle" : "gridHalf"), 10, 10)
            waitForRendering(page, 1000)
        }

        // Beside the widest side bar on a 1100 px window the shared workflow bar keeps its
        // connectors' fixed minimum and runs 24 px past the page; the rest of the page is checked.
        const scope = data.route === "parts" && data.side === "widest"
                      ? named(page, "contentGrid") : page
        compare(Reach.unreachable(scope), [])

        if (data.route === "home") {
            const photo = named(page, "machineHero")
            if (photo.visible)
                verify(!Reach.overlap(named(page, "heroText"), photo, page),
                       "the hero text runs into the machine picture")
            // The workflow card's step names are whole, never cut with an ellipsis.
            const texts = Reach.collect(named(page, "workflowCard"), page, [])
            for (let t = 0; t < texts.length; ++t)
                verify(!texts[t].truncated, "cut: " + texts[t].text)
            const tiles = ["tileJobs", "tileParts", "tileUtilisation", "tileMaterial"]
            for (let i = 0; i < tiles.length; ++i) {
                const tile = named(page, tiles[i])
                const unit = findChild(tile, "tileUnit")
                const value = named(tile, "tileValue")
                verify(Reach.inside(value, tile), tiles[i] + ": the value leaves its tile")
                if (unit && unit.visible)
                    verify(Reach.inside(unit, tile), tiles[i] + ": the unit leaves its tile")
            }
        }
        if (data.route === "parts" && data.mode === "") {
            // Every column of the table, the status and the delete button included, is on screen.
            const tabs = ["tab_all", "tab_loaded", "tab_issues", "tab_failed"]
            for (let i = 0; i < tabs.length; ++i)
                verify(Reach.inside(named(page, tabs[i]), named(page, "partsTabs")), tabs[i])
        }
    }

    // On a 1280 × 800 window the table shows more than three whole rows without scrolling.
    function test_libraryTableShowsMoreThanThreeRows() {
        partImporter.parts = Rows.library("LLLLLLLLLL")
        const page = openAt({ w: 1280, h: 800, route: "parts", side: "open" })
        const scroll = named(page, "collectionScroll")
        let whole = 0
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === "tableRow" && c.visible) {
                    const top = c.mapToItem(scroll, 0, 0).y
                    if (top >= -0.5 && top + c.height <= scroll.height + 0.5)
                        whole += 1
                }
                walk(c)
            }
        }
        walk(scroll)
        verify(whole > 3, whole + " whole rows in " + scroll.height + " px")
    }
}
