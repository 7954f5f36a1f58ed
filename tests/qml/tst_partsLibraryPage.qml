import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "data/libraryRows.js" as Rows

// The parts library page over the fake importer: the frame in its empty and filled states, the
// import hand-over and the landing on the first new row, the file chooser's fallback, the stock
// fill, the collection card (title, bulk delete, header strip, the list's signals), the status
// tabs and the detail pane's wiring and width.
TestCase {
    id: testCase
    name: "PartsLibraryPage"
    width: 1400
    height: 900
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        PartsLibraryPage { width: 1200; height: 860 }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function row(i, status, selected) { return Rows.row(i, status, selected) }
    function library(letters) { return Rows.library(letters) }

    function seededPreset(extra) {
        const p = { presetId: "MS-STD", name: "MS Standard", material: "Mild Steel",
                    materialShort: "MS", length: 2500, width: 1250, thickness: "2", margin: 5,
                    gap: 5, isDefault: true }
        for (const key in extra)
            p[key] = extra[key]
        return p
    }

    function init() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        MockBackend.sheetPresets = [seededPreset()]
        MockBackend.lastAction = "Ready"
        nester.reset()
        partImporter.reset()
        partImporter.parts = []
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function cleanup() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
    }

    function makePage(props) {
        const page = createTemporaryObject(pageComponent, testCase, props || {})
        verify(page)
        waitForRendering(page, 1000)
        return page
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function tab(page, key) { return item(page, "tab_" + key) }
    function tabs(page) { return item(page, "partsTabs") }
    function list(page) { return item(page, "partList") }

    function pillOf(page, key) {
        return findChild(tab(page, key), "tabPill")
    }

    function pillTextOf(page, key) {
        return findChild(tab(page, key), "tabPillText")
    }

    // ----- frame -----

    function test_emptyLibraryFrame() {
        const page = makePage()
        verify(!item(page, "addPartsButton").visible, "no Add Parts on an empty library")
        const next = item(page, "nextButton")
        compare(next.text, "Next")
        verify(!next.enabled)
        verify(item(page, "emptyLibrary").visible)
        verify(!item(page, "collectionScroll").visible)
        compare(page.selectedPart, null)
        verify(!item(page, "detailPane").hasPart, "the pane shows its placeholder")
        compare(item(page, "collectionTitle").text, "Parts (0)")
        verify(!item(page, "headerStrip").visible)
        verify(!item(page, "bulkDeleteSlot").visible)
        compare(item(page, "emptyTitle").text, "No parts in your library yet")
        compare(item(page, "emptyText").text,
                "Import DXF or SVG files to build the parts list for this job. You can add more at any time.")
        compare(item(page, "importDxfButton").text, "Import DXF")
    }

    function test_firstRowsSwitchTheFrame() {
        const page = makePage()
        partImporter.parts = library("L")
        verify(item(page, "addPartsButton").visible)
        verify(!item(page, "emptyLibrary").visible)
        verify(item(page, "collectionScroll").visible)
        compare(page.selectedPart.name, "Part 0")
        verify(item(page, "detailPane").hasPart)
        partImporter.parts = []
        verify(item(page, "emptyLibrary").visible)
        compare(page.selectedPart, null)
    }

    function test_nextCountsTicksOfTheWholeLibrary() {
        partImporter.parts = library("LlIiF")
        const page = makePage()
        tabs(page).currentIndex = 3
        const next = item(page, "nextButton")
        compare(next.text, "Next (3)")
        verify(next.enabled)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: page, signalName: "navigate" })
        mouseClick(next)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "sheets")
    }

    function test_workflowBarNavigates() {
        const page = makePage()
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: page, signalName: "navigate" })
        item(page, "workflowBar").stepClicked(0)
        compare(spy.signalArguments[0][0], "parts")
    }

    function test_paneWidth_data() {
        return [
            // The card beside a 320 px pane would leave the table less than its narrowest row:
            // the pane gives way, as on a compact window.
            { tag: "page 800", window: 1200, page: 800, pane: 320, shown: false },
            { tag: "page 900", window: 1200, page: 900, pane: 342 },
            { tag: "page 1000", window: 1200, page: 1000, pane: 380 },
            { tag: "page 1200", window: 1300, page: 1200, pane: 410 },
            { tag: "expanded, page 1200", window: 1400, page: 1200, pane: 456 },
            { tag: "expanded, page 1300", window: 1600, page: 1300, pane: 480 }
        ]
    }

    function test_paneWidth(data) {
        Theme.windowWidth = data.window
        partImporter.parts = library("L")
        const page = makePage({ width: data.page })
        const pane = item(page, "detailPane")
        compare(page.paneWidth, data.pane)
        const card = item(page, "collectionCard")
        if (data.shown === false) {
            verify(!pane.visible)
            tryCompare(card, "width", data.page - 2 * Theme.pagePadding)
            return
        }
        verify(pane.visible)
        tryCompare(pane, "width", data.pane)
        compare(card.width, data.page - 2 * Theme.pagePadding - Theme.space5 - data.pane)
    }

    function test_compactWindowHidesThePane() {
        Theme.windowWidth = 1099
        partImporter.parts = library("L")
        const page = makePage({ width: 1000 })
        verify(!item(page, "detailPane").visible)
        tryCompare(item(page, "collectionCard"), "width", 1000 - 2 * 16)
        Theme.windowWidth = 1100
        verify(item(page, "detailPane").visible)
    }

    function test_paneEditsGoThroughTheList() {
        partImporter.parts = library("LLL")
        const page = makePage()
        list(page).currentRow = 2
        const pane = item(page, "detailPane")
        pane.quantityEdited(7)
        pane.nameEdited("Renamed")
        compare(partImporter.lastArgs("setQuantity"), [2, 7])
        compare(partImporter.lastArgs("setName"), [2, "Renamed"])
    }

    // The pane's × closes it and the card takes its width; choosing a part opens it again.
    function test_paneCloseButtonClosesThePane() {
        partImporter.parts = library("LLL")
        const page = makePage()
        const pane = item(page, "detailPane")
        const card = item(page, "collectionCard")
        verify(pane.visible)
        mouseClick(item(pane, "closeButton"))
        verify(!pane.visible)
        tryCompare(card, "width", page.width - 2 * Theme.pagePadding)
        list(page).activateRow(1)
        verify(pane.visible)
        compare(page.selectedPart.name, "Part 1")
    }

    function test_paneKeepsAPartTheTabHides() {
        partImporter.parts = library("LF")
        const page = makePage()
        tabs(page).currentIndex = 3
        compare(list(page).filteredCount, 1)
        compare(page.selectedPart.name, "Part 0")
        list(page).currentRow = 5
        compare(page.selectedPart, null, "a stale row gives the placeholder")
    }

    // ----- stock fill -----

    function test_stockFillRunsOnceAfterEachBurst() {
        partImporter.parts = library("L")
        const page = makePage()
        compare(partImporter.callCount("fillBlankStock"), 1, "filled at creation")
        compare(partImporter.lastArgs("fillBlankStock"), ["Mild Steel", 2])
        partImporter.partsChanged()
        partImporter.partsChanged()
        compare(partImporter.callCount("fillBlankStock"), 1, "deferred, not inside the handler")
        tryVerify(() => partImporter.callCount("fillBlankStock") === 2, 1000)
        wait(50)
        compare(partImporter.callCount("fillBlankStock"), 2, "two announcements, one fill")
    }

    // ----- import -----

    function test_importHandsOverStockThenFiles_data() {
        return [
            { tag: "aluminium 1.5", presets: [seededPreset({ material: "Aluminium", thickness: "1.5" })],
              material: "Aluminium", thickness: 1.5 },
            { tag: "thickness with unit", presets: [seededPreset({ thickness: " 2.5 mm" })],
              material: "Mild Steel", thickness: 2.5 },
            { tag: "thickness not a number", presets: [seededPreset({ thickness: "abc" })],
              material: "Mild Steel", thickness: 0 },
            { tag: "default preset wins over the first",
              presets: [seededPreset({ presetId: "A", isDefault: false, material: "Brass" }),
                        seededPreset({ presetId: "B", material: "Copper", thickness: "4" })],
              material: "Copper", thickness: 4 },
            { tag: "no preset", presets: [], material: "", thickness: 0 }
        ]
    }

    function test_importHandsOverStockThenFiles(data) {
        MockBackend.sheetPresets = data.presets
        partImporter.parts = library("LLLLL")
        const page = makePage()
        partImporter.reset()
        page.importChosen(["file:///drawings/a b/2x Plate #1 50%.dxf", "file:///drawings/b.svg"],
                          "file:///drawings/a b")
        const names = partImporter.calls.map(c => c.name)
        compare(names, ["setImportStock", "importFiles"])
        compare(partImporter.lastArgs("setImportStock"), [data.material, data.thickness])
        const files = partImporter.lastArgs("importFiles")[0]
        compare(files.length, 2)
        compare(typeof files[0], "string", "URLs handed over as text")
        compare(files[0], "file:///drawings/a b/2x Plate #1 50%.dxf")
        compare(page.importStartCount, 5)
        compare(String(page.lastFolder), "file:///drawings/a b")
    }

    function test_importLandsOnTheFirstNewRow_data() {
        return [
            { tag: "five rows, three files, one unreadable", before: "LLLLL", after: "LLLLLLLF",
              added: 3, failed: 1, current: 5 },
            { tag: "first import", before: "", after: "L", added: 1, failed: 0, current: 0 },
            { tag: "all unreadable", before: "", after: "FF", added: 2, failed: 2, current: 0 }
        ]
    }

    function test_importLandsOnTheFirstNewRow(data) {
        partImporter.parts = library(data.before)
        const page = makePage()
        list(page).currentRow = 1
        page.importChosen(["file:///tmp/x.dxf"], "file:///tmp")
        partImporter.parts = library(data.after)
        partImporter.importFinished(data.added, data.failed)
        compare(list(page).currentRow, data.current)
        compare(page.selectedPart.name, "Part " + data.current)
        compare(MockBackend.lastAction, "Imported " + data.added + " part(s)")
        verify(item(page, "addPartsButton").visible)
        verify(!item(page, "emptyLibrary").visible)
    }

    function test_importThatAddedNothingLeavesThePage() {
        partImporter.parts = library("LLL")
        const page = makePage()
        list(page).currentRow = 2
        page.importChosen(["file:///tmp/x.dxf"], "file:///tmp")
        partImporter.importFinished(0, 0)
        compare(list(page).currentRow, 2)
        compare(MockBackend.lastAction, "Ready")
    }

    function test_emptyChoiceChangesNothing() {
        partImporter.parts = library("LL")
        const page = makePage()
        page.importChosen(["file:///first/a.dxf"], "file:///first")
        partImporter.reset()
        page.importChosen([], "file:///elsewhere")
        compare(partImporter.callCount(), 0)
        compare(String(page.lastFolder), "file:///first")
    }

    // The test program has no widgets and no platform chooser, so every way in ends at the
    // fallback dialog.
    function test_chooserFallback_data() {
        return [
            { tag: "Add Parts", rows: "L", button: "addPartsButton", width: 1200, dialog: 420 },
            { tag: "Import DXF", rows: "", button: "importDxfButton", width: 1200, dialog: 420 },
            { tag: "page of 460", rows: "", button: "importDxfButton", width: 460, dialog: 420,
              window: 1000 },
            { tag: "narrow page", rows: "", button: "importDxfButton", width: 400, dialog: 360,
              window: 1000 }
        ]
    }

    function test_chooserFallback(data) {
        if (data.window !== undefined)
            Theme.windowWidth = data.window
        partImporter.parts = library(data.rows)
        const page = makePage({ width: data.width })
        const dialog = item(page, "dialogUnavailable")
        mouseClick(item(page, data.button))
        tryCompare(dialog, "opened", true)
        compare(dialog.title, "Cannot open the file chooser")
        compare(item(dialog.contentItem, "dialogUnavailableText").text,
                "The system file chooser did not open. Install an xdg-desktop-portal backend, or check that the Qt platform theme plugins are available.")
        compare(dialog.width, data.dialog)
        compare(dialog.contentItem.implicitHeight, 96)
        compare(partImporter.callCount("importFiles"), 0)
        dialog.accept()
        tryCompare(dialog, "visible", false)
    }

    // The plain dialog's own palette is light; the theme's text must not land on it in dark mode.
    function test_chooserFallbackFollowsTheTheme() {
        Theme.darkMode = true
        const page = makePage()
        const dialog = item(page, "dialogUnavailable")
        page.openImportDialog()
        tryCompare(dialog, "opened", true)
        compare(dialog.background.color, Theme.overlay)
        compare(item(dialog.contentItem, "dialogUnavailableText").color, Theme.text)
        dialog.accept()
        tryCompare(dialog, "visible", false)
    }

    function test_chooserSettings() {
        const page = makePage()
        const chooser = findChild(page, "importDialog")
        verify(chooser, "the chooser exists")
        compare(chooser.title, "Add parts")
        compare(chooser.nameFilters, ["CAD files (*.dxf *.svg)", "DXF files (*.dxf)",
                                      "SVG files (*.svg)", "All files (*)"])
    }

    // ----- collection card -----

    function test_bulkDelete_data() {
        return [
            { tag: "issues, none ticked", rows: "Liiii", tab: 2, shown: true, enabled: false,
              text: "Delete Selected", hint: "Tick the parts you want to remove" },
            { tag: "issues, two ticked", rows: "LIIiiF", tab: 2, shown: true, enabled: true,
              text: "Delete Selected (2)", hint: "Remove the ticked parts from the library" },
            { tag: "all parts, ticks", rows: "LIIF", tab: 0, shown: false },
            { tag: "loaded, ticks", rows: "LLI", tab: 1, shown: false },
            { tag: "failed tab empty", rows: "LI", tab: 3, shown: false },
            { tag: "failed, one ticked", rows: "LFf", tab: 3, shown: true, enabled: true,
              text: "Delete Selected (1)", hint: "Remove the ticked parts from the library" }
        ]
    }

    function test_bulkDelete(data) {
        partImporter.parts = library(data.rows)
        const page = makePage()
        tabs(page).currentIndex = data.tab
        const slot = item(page, "bulkDeleteSlot")
        const button = item(page, "bulkDelete")
        compare(slot.visible, data.shown)
        if (!data.shown)
            return
        compare(button.enabled, data.enabled)
        compare(button.text, data.text)
        const tip = item(page, "bulkDeleteToolTip")
        // The first move only places the pointer; the second one enters the slot.
        mouseMove(slot, slot.width / 2, slot.height / 2)
        wait(50)
        mouseMove(slot, slot.width / 2 + 3, slot.height / 2)
        tryCompare(tip, "visible", true, 3000)
        compare(tip.text, data.hint)
    }

    function test_bulkDeleteAsksAboutTheTabsTicks() {
        partImporter.parts = library("IIi")
        const page = makePage()
        tabs(page).currentIndex = 2
        mouseClick(item(page, "bulkDelete"))
        const dialog = item(list(page), "bulkDeleteDialog")
        tryCompare(dialog, "opened", true)
        compare(dialog.targetRows, [0, 1])
        dialog.reject()
    }

    function test_titleCountsTheShownRows() {
        partImporter.parts = library("LLFLLLFLLL")
        const page = makePage()
        compare(item(page, "collectionTitle").text, "Parts (10)")
        tabs(page).currentIndex = 3
        compare(item(page, "collectionTitle").text, "Parts (2)")
    }

    function test_headerStripOnlyInTheTableWithRows() {
        partImporter.parts = library("LLI")
        const page = makePage()
        const strip = item(page, "headerStrip")
        verify(strip.visible)
        compare(strip.height, 40)
        const header = list(page).stickyHeader
        compare(header.parent, strip, "the table header lives in the strip")
        tabs(page).currentIndex = 3
        verify(!strip.visible, "no rows on the tab")
        tabs(page).currentIndex = 0
        const scroll = item(page, "collectionScroll")
        waitForRendering(page)
        const tableTop = scroll.y
        mouseClick(item(item(page, "viewToggle"), "gridHalf"))
        compare(list(page).viewMode, "grid")
        verify(!strip.visible, "the grid has no columns")
        waitForRendering(page)
        compare(scroll.y, tableTop - 40 - Theme.space2, "the strip takes no height")
    }

    function test_tickRecordsTheFile() {
        partImporter.parts = library("ll")
        const page = makePage()
        const tick = findChild(list(page), "tickArea")
        verify(tick)
        mouseClick(tick)
        compare(partImporter.lastArgs("setSelected")[1], true)
        compare(MockBackend.lastAction, "Selected part-0.dxf")
        list(page).setAllVisible(false)
        compare(MockBackend.lastAction, "Deselected *")
    }

    function test_cardDeleteIsForwarded() {
        partImporter.parts = library("LL")
        const page = makePage()
        mouseClick(item(item(page, "viewToggle"), "gridHalf"))
        waitForRendering(page)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: page, signalName: "partActionRequested" })
        const area = findChild(list(page), "deleteArea")
        verify(area)
        // The tile's buttons show while the pointer is over the tile.
        mouseMove(area, area.width / 2, area.height / 2)
        tryVerify(() => findChild(list(page), "actionRow").visible)
        mouseClick(area)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "part-0.dxf")
        compare(spy.signalArguments[0][1], "delete")
        const dialog = item(list(page), "deleteDialog")
        tryCompare(dialog, "opened", true)
        dialog.reject()
    }

    function test_listTakesThemeValues() {
        partImporter.parts = library("L")
        const page = makePage()
        const l = list(page)
        compare(l.cardWidth, 240)
        compare(l.viewMode, "list")
        compare(l.sortMode, "nameAsc")
        compare(l.searchText, "")
        compare(l.width, item(page, "collectionScroll").width - 16)
        Theme.darkMode = true
        compare(l.surfaceColor, Theme.surface)
        compare(l.borderColor, Theme.divider)
        compare(l.dangerColor, Theme.statusErrorFg)
        compare(l.statusStyleFn("failed").bg, Theme.statusErrorBg)
    }

    // ----- status tabs -----

    function test_tabCountsFollowTheLibrary() {
        partImporter.parts = library("LLIF")
        const page = makePage()
        compare(["all", "loaded", "issues", "failed"].map(k => pillTextOf(page, k).text),
                ["4", "2", "1", "1"])
        partImporter.parts = library("LI")
        compare(["all", "loaded", "issues", "failed"].map(k => pillTextOf(page, k).text),
                ["2", "1", "1", "0"])
    }

    function test_failedPillColours_data() {
        return [
            { tag: "failed rows, other tab", rows: "LF", tab: 0, fill: "statusErrorBg", ink: "statusErrorFg" },
            { tag: "failed rows, failed tab", rows: "LF", tab: 3, fill: "statusErrorBg", ink: "statusErrorFg" },
            { tag: "no failed rows, failed tab", rows: "L", tab: 3, fill: "primarySoft", ink: "primary" },
            { tag: "no failed rows, other tab", rows: "L", tab: 0, fill: "surfaceAlt", ink: "faint" }
        ]
    }

    function test_failedPillColours(data) {
        partImporter.parts = library(data.rows)
        const page = makePage()
        tabs(page).currentIndex = data.tab
        compare(pillOf(page, "failed").color, Theme[data.fill])
        compare(pillTextOf(page, "failed").color, Theme[data.ink])
    }

    function test_emptyLibraryDimsTheToolbar() {
        const page = makePage()
        const toolbar = item(page, "libraryToolbar")
        verify(!toolbar.enabled)
        compare(toolbar.opacity, 0.45)
        compare(["all", "loaded", "issues", "failed"].map(k => pillTextOf(page, k).text),
                ["0", "0", "0", "0"])
        compare(pillOf(page, "failed").color, Theme.surfaceAlt)
        mouseMove(tab(page, "issues"))
        mouseClick(tab(page, "issues"))
        compare(tabs(page).currentIndex, 0, "clicks are ignored")
        compare(tab(page, "issues").background.color, Qt.rgba(0, 0, 0, 0), "no hover look")
        verify(findChild(tab(page, "all"), "tabUnderline").visible, "the underline stays")
        partImporter.parts = library("L")
        verify(toolbar.enabled)
        tryCompare(toolbar, "opacity", 1)
    }

    function test_tabMinimumWidth_data() {
        return [
            { tag: "compact", window: 1099, minimum: 78 },
            { tag: "wide", window: 1100, minimum: 104 }
        ]
    }

    function test_tabMinimumWidth(data) {
        Theme.windowWidth = data.window
        partImporter.parts = library("L")
        const page = makePage()
        const all = ["all", "loaded", "issues", "failed"].map(k => tab(page, k).width)
        verify(all.every(w => w >= data.minimum), String(all))
        compare(tab(page, "loaded").width, Math.max(data.minimum, tab(page, "loaded").implicitWidth))
    }
}
