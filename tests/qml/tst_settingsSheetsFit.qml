import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "reachH8.js" as Reach

// The settings and sheet setup pages inside the real main window at the sizes a shop meets,
// from the smallest the window allows to a common laptop screen, with the side bar open and
// collapsed: the scroll area holds every section and reaches its end, every control and text
// lies inside the page and the scrolled area, and nothing is drawn over anything else.
TestCase {
    id: testCase
    name: "SettingsSheetsFit"
    when: windowShown

    property var win: null

    function init() {
        windowHelper.geometry = Qt.rect(0, 0, 2560, 1440)
        harness.clearSettings()
        nester.reset()
        partImporter.parts = []
        MockBackend.sheetPresets = [
            { presetId: "MS-STD", name: "MS Standard", material: "Mild Steel", materialShort: "MS",
              length: 2500, width: 1250, thickness: "2", margin: 5, gap: 5, isDefault: true, favorite: true },
            { presetId: "SS-STD", name: "Stainless offcut with a long name for the card", material: "Stainless Steel",
              materialShort: "SS", length: 1234, width: 2000, thickness: "3", margin: 5,
              margins: { top: 10, right: 5, bottom: 25, left: 5 }, gap: 5, isDefault: false, favorite: false },
            { presetId: "AL-THIN", name: "Aluminium Thin", material: "Aluminium", materialShort: "Aluminium",
              length: 2500, width: 1250, thickness: "1.5", margin: 3, gap: 4, isDefault: false, favorite: false }
        ]
        updater.state = "idle"
        updater.updateAvailable = false
        updater.latestVersion = ""
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
    }

    function cleanup() {
        win.destroy()
        win = null
        Theme.sidebarUserCollapsed = false
        Theme.darkMode = false
        updater.state = "idle"
        updater.updateAvailable = false
        const settingsDefaults = { unitSystem: "Metric (mm)", kerfSide: "Outside contour",
                                   leadInType: "Arc", cutSequence: "Inner contours first",
                                   clampZoneEdge: "Right", importUnits: "Auto-detect",
                                   reportFormat: "PDF", kerfWidth: 0.15, leadInLength: 4 }
        for (const key in settingsDefaults)
            MockBackend[key] = settingsDefaults[key]
    }

    function test_pageFits_data() {
        const sizes = [
            { size: "880x640", w: 880, h: 640, collapsed: false },
            { size: "1280x800", w: 1280, h: 800, collapsed: false },
            { size: "1280x800 rail", w: 1280, h: 800, collapsed: true },
            { size: "1366x768", w: 1366, h: 768, collapsed: false }
        ]
        const pages = [
            { page: "settings", state: "no update" },
            { page: "settings", state: "update available" },
            { page: "settings", state: "downloading" },
            { page: "settings", state: "longest choices" },
            { page: "sheets", state: "library" },
            { page: "sheets", state: "add form" },
            { page: "sheets", state: "edit per side" },
            { page: "sheets", state: "edit, name and size messages" },
            { page: "sheets", state: "edit, margin message" }
        ]
        const rows = []
        for (const p of pages) {
            for (const s of sizes) {
                rows.push({ tag: p.page + ", " + p.state + ", " + s.size, route: p.page, state: p.state,
                            w: s.w, h: s.h, collapsed: s.collapsed })
            }
        }
        return rows
    }

    function test_pageFits(data) {
        Theme.sidebarUserCollapsed = data.collapsed
        if (data.state === "update available" || data.state === "downloading") {
            updater.updateAvailable = true
            updater.latestVersion = "1.4.2"
            updater.releaseDate = "2026-03-02"
            updater.downloadSize = 48 * 1048576
            updater.state = data.state === "downloading" ? "downloading" : "available"
            updater.progress = 0.4
        }
        // Every choice on its longest entry, lengths in inches.
        if (data.state === "longest choices") {
            MockBackend.unitSystem = "Imperial (in)"
            MockBackend.kerfSide = "No compensation"
            MockBackend.leadInType = "Linear"
            MockBackend.cutSequence = "By position (serpentine)"
            MockBackend.clampZoneEdge = "Bottom"
            MockBackend.importUnits = "Auto-detect"
            MockBackend.reportFormat = "XLSX"
            MockBackend.kerfWidth = 1.5
            MockBackend.leadInLength = 88
        }
        win.setWindowRect(Qt.rect(0, 0, data.w, data.h))
        win.visible = true
        win.go(data.route)
        const page = win.pageRouter.item
        verify(page, data.route)
        if (data.state === "add form")
            page.openAddDialog()
        if (data.state === "edit per side")
            page.openEditDialog(MockBackend.sheetPresets[1])
        // The messages at their fields: a copied name with no width, or margins past the length.
        if (data.state === "edit, name and size messages") {
            page.openEditDialog({ presetId: "BAD", name: "MS Standard", material: "Mild Steel",
                                  length: 1234, width: 0, thickness: "2", margin: 5, gap: 5 })
        }
        if (data.state === "edit, margin message") {
            page.openEditDialog({ presetId: "BAD", name: "Narrow strip", material: "Mild Steel",
                                  length: 80, width: 1000, thickness: "2", gap: 5,
                                  margins: { top: 5, right: 40, bottom: 5, left: 45 } })
        }
        waitForRendering(win.contentItem, 2000)
        compare([win.width, win.height], [data.w, data.h])

        const flick = data.route === "settings" ? page : findChild(page, "pageFlick")
        verify(flick)
        const root = win.contentItem
        const windowArea = { x: 0, y: 0, w: win.width, h: win.height }
        const routerArea = Reach.rectIn(win.pageRouter, root)
        const viewport = Reach.rectIn(flick, root)
        verify(Reach.inside(routerArea, windowArea), "the page lies in the window " + Reach.describe(routerArea))
        verify(Reach.inside(viewport, routerArea), "the scroll area lies in the page " + Reach.describe(viewport))
        verify(viewport.h >= 200, "the scroll area keeps a usable height: " + Reach.describe(viewport))

        // The page's fixed header, above the scroll area.
        const header = findChild(page, "pageHeader")
        if (header) {
            const fixed = Reach.shownItems(header, root)
            compare(Reach.outside(fixed, routerArea), [], "header items outside the page")
            compare(Reach.overlaps(fixed), [], "header items drawn over each other")
            const bottom = Reach.rectIn(header, root)
            verify(viewport.y >= bottom.y + bottom.h, "the scroll area starts below the header")
        }

        // The scroll area holds everything it shows; nothing sticks out sideways.
        const content = flick.contentItem
        const entries = Reach.shownItems(content, content)
        verify(entries.length > 20, "found " + entries.length + " items")
        const scrolled = { x: 0, y: 0, w: flick.width, h: flick.contentHeight }
        compare(Reach.outside(entries, scrolled), [], "items outside the scroll area")
        compare(Reach.overlaps(entries), [], "items drawn over each other")
        compare(Reach.cutValues(entries), [], "values cut inside their controls")
        const body = findChild(page, "body")
        verify(body.y + body.height <= flick.contentHeight + 0.5, "the scroll area holds the body")
        if (data.route === "settings") {
            for (let i = 0; i < body.children.length; ++i) {
                const section = body.children[i]
                if (section.title === undefined)
                    continue
                const r = Reach.rectIn(section, content)
                verify(Reach.inside(r, scrolled), section.title + " " + Reach.describe(r))
            }
        }

        // A scroll bar reaches the end, and at the end the lowest item shows whole.
        if (flick.contentHeight > flick.height + 0.5) {
            const bar = flick.ScrollBar.vertical
            verify(bar && bar.visible && bar.size < 1, "a scroll bar that moves")
            flick.contentY = flick.contentHeight - flick.height
            waitForRendering(flick, 1000)
            let lowest = entries[0]
            for (const e of entries) {
                if (e.rect.y + e.rect.h > lowest.rect.y + lowest.rect.h)
                    lowest = e
            }
            const shown = lowest.kind === "text" ? Reach.textRectIn(lowest.item, root)
                                                 : Reach.rectIn(lowest.item, root)
            verify(Reach.inside(shown, viewport), "the last item shows at the end: " + Reach.nameOf(lowest))
        }
    }
}
