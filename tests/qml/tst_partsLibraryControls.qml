import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "data/libraryRows.js" as Rows

// The parts library page's list controls and footer over the fake importer: select-all over the
// shown rows, the search, the sort choice and the view toggle, the control row's place in wide
// and compact windows, the machine quantity field (what it sends and when, its ends, their hold
// and limits) and the colours that follow pointer, press, focus and selection.
TestCase {
    id: testCase
    name: "PartsLibraryControls"
    width: 1400
    height: 900
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        PartsLibraryPage { width: 1200; height: 860 }
    }

    function init() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        MockBackend.sheetPresets = []
        MockBackend.lastAction = "Ready"
        partImporter.reset()
        partImporter.parts = []
        partImporter.machineQuantity = 1
        partImporter.totalQuantity = 0
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function cleanup() {
        Theme.windowWidth = 1440
    }

    function makePage(props) {
        const page = createTemporaryObject(pageComponent, testCase, props || {})
        verify(page)
        waitForRendering(page, 1000)
        return page
    }

    // The item named by the last element of `path`, each name looked up inside the one before.
    function item(root, path) {
        let found = root
        for (const name of [].concat(path)) {
            found = findChild(found, name)
            verify(found, "no item " + name)
        }
        return found
    }

    function list(page) { return item(page, "partList") }
    function input(page) { return item(page, "qtyInput") }

    // The importer applies what the page sends, as the real one does.
    function applyChanges() {
        partImporter.returns = {
            setMachineQuantity: q => { partImporter.machineQuantity = Math.max(1, Math.min(9999, q)) },
            setSelectedRows: (rows, selected) => {
                partImporter.parts = Rows.withSelection(partImporter.parts, rows, selected)
            }
        }
    }

    function sent() { return partImporter.callsTo("setMachineQuantity").map(a => a[0]) }

    // The first move only places the pointer; the second one enters the item.
    function hover(target) {
        mouseMove(target, target.width / 2, target.height / 2)
        wait(20)
        mouseMove(target, target.width / 2 + 1, target.height / 2)
    }

    // Focus in the value with the whole text selected, ready to be typed over.
    function startTyping(page) {
        mouseClick(input(page))
        tryVerify(() => input(page).activeFocus && input(page).selectedText === input(page).text)
    }

    function type(text) {
        for (const c of text)
            keyClick(c)
    }

    function isColour(value, expected) {
        return Qt.colorEqual(value, expected)
    }

    // ----- select-all -----

    function test_selectAllStates_data() {
        return [
            { tag: "none", rows: "lll", dash: false, tick: false, tip: "Select all 3 visible" },
            { tag: "some", rows: "lLl", dash: true, tick: false, tip: "Select all 3 visible" },
            { tag: "all", rows: "LLL", dash: false, tick: true, tip: "Deselect all" },
            { tag: "all failed rows on the failed tab", rows: "lFF", tab: 3, dash: false,
              tick: true, tip: "Deselect all" }
        ]
    }

    function test_selectAllStates(data) {
        partImporter.parts = Rows.library(data.rows)
        const page = makePage()
        if (data.tab !== undefined)
            item(page, "partsTabs").currentIndex = data.tab
        const button = item(page, "selectAllButton")
        verify(button.enabled)
        tryCompare(button, "opacity", 1)
        compare(item(button, "selectAllDash").visible, data.dash)
        compare(item(button, "selectAllTick").visible, data.tick)
        const tip = item(button, "selectAllToolTip")
        hover(button)
        tryCompare(tip, "visible", true, 3000)
        compare(tip.text, data.tip)
    }

    function test_selectAllClick_data() {
        return [
            { tag: "some become all", rows: "lLl", rowsSent: [0, 1, 2], selected: true },
            { tag: "all are cleared", rows: "LLL", rowsSent: [0, 1, 2], selected: false },
            { tag: "only the tab's rows", rows: "LlIi", tab: 2, rowsSent: [2, 3], selected: true },
            { tag: "only the rows the search shows", rows: "llll", search: "part-2",
              rowsSent: [2], selected: true }
        ]
    }

    function test_selectAllClick(data) {
        partImporter.parts = Rows.library(data.rows)
        const page = makePage()
        if (data.tab !== undefined)
            item(page, "partsTabs").currentIndex = data.tab
        if (data.search !== undefined)
            item(page, "searchField").text = data.search
        mouseClick(item(page, "selectAllButton"))
        compare(partImporter.callCount("setSelectedRows"), 1, "one call for all shown rows")
        compare(partImporter.callCount("setSelected"), 0)
        const args = partImporter.lastArgs("setSelectedRows")
        compare(args[0].slice().sort(), data.rowsSent)
        compare(args[1], data.selected)
        compare(MockBackend.lastAction, (data.selected ? "Selected" : "Deselected") + " *")
    }

    // Deselecting the "Issues" rows leaves the others ticked: back on "All Parts" the box shows
    // the dash.
    function test_deselectingOneTabLeavesTheOthers() {
        applyChanges()
        partImporter.parts = Rows.library("LLII")
        const page = makePage()
        const button = item(page, "selectAllButton")
        verify(item(button, "selectAllTick").visible)
        item(page, "partsTabs").currentIndex = 2
        verify(item(button, "selectAllTick").visible, "the Issues rows are all ticked too")
        mouseClick(button)
        verify(!item(button, "selectAllTick").visible)
        verify(!item(button, "selectAllDash").visible)
        item(page, "partsTabs").currentIndex = 0
        verify(item(button, "selectAllDash").visible)
        compare(partImporter.parts.map(p => p.selected), [true, true, false, false])
    }

    // A search that matches nothing: select-all is dimmed and inert, everything else still works.
    function test_nothingShownLeavesSelectAllInert() {
        partImporter.parts = Rows.library("LLl")
        const page = makePage()
        const button = item(page, "selectAllButton")
        const search = item(page, "searchField")
        mouseClick(search)
        type("zzz")
        compare(list(page).filteredCount, 0)
        verify(!button.enabled)
        tryCompare(button, "opacity", 0.5)
        verify(!item(button, "selectAllDash").visible, "an empty box")
        verify(!item(button, "selectAllTick").visible)
        hover(button)
        mouseClick(button)
        compare(partImporter.callCount("setSelectedRows"), 0)
        wait(900)
        verify(!item(button, "selectAllToolTip").visible, "no tool tip")

        mouseClick(item(page, ["viewToggle", "gridHalf"]))
        compare(list(page).viewMode, "grid")
        item(page, "sortCombo").currentIndex = 1
        compare(list(page).sortMode, "nameDesc")
        mouseClick(item(page, "clearButton"))
        compare(list(page).filteredCount, 3)
        verify(button.enabled)
    }

    // ----- search and sort -----

    function test_searchNarrowsOnEveryKeystroke() {
        partImporter.parts = [Rows.row(0, "loaded", false, { name: "Bracket" }),
                              Rows.row(1, "loaded", false, { name: "Base plate" }),
                              Rows.row(2, "loaded", false, { name: "Brace" }),
                              Rows.row(3, "issues", false, { name: "Flange" })]
        const page = makePage()
        mouseClick(item(page, "searchField"))
        const shown = []
        for (const c of "brac") {
            keyClick(c)
            shown.push(list(page).filteredCount)
        }
        compare(shown, [3, 2, 2, 2])
        keyClick("k")
        compare(list(page).visibleRows, [0])
        compare(item(page, "collectionTitle").text, "Parts (1)")
    }

    function test_searchOfSpacesFiltersNothing() {
        partImporter.parts = Rows.library("lllf")
        const page = makePage()
        const search = item(page, "searchField")
        mouseClick(search)
        type("   ")
        verify(item(page, "clearButton").visible)
        compare(search.rightPadding, Theme.space7)
        compare(list(page).filteredCount, 4)
    }

    function test_clearButtonRestoresTheTab() {
        partImporter.parts = Rows.library("llliF")
        const page = makePage()
        item(page, "partsTabs").currentIndex = 1
        const search = item(page, "searchField")
        compare(search.rightPadding, Theme.space3)
        verify(!item(page, "clearButton").visible)
        mouseClick(search)
        type("part-1")
        compare(list(page).filteredCount, 1)
        mouseClick(item(page, "clearButton"))
        compare(search.text, "")
        verify(!item(page, "clearButton").visible)
        compare(search.rightPadding, Theme.space3)
        compare(list(page).filteredCount, 3, "the Loaded tab's rows")
        compare(item(page, "partsTabs").currentIndex, 1)
    }

    function test_sortChoices_data() {
        return [
            { tag: "0", label: "Name: A \u2192 Z", key: "nameAsc" },
            { tag: "1", label: "Name: Z \u2192 A", key: "nameDesc" },
            { tag: "2", label: "Added: New \u2192 Old", key: "addedDesc" },
            { tag: "3", label: "Added: Old \u2192 New", key: "addedAsc" },
            { tag: "4", label: "Quantity: High \u2192 Low", key: "qtyDesc" },
            { tag: "5", label: "Size: Large \u2192 Small", key: "sizeDesc" },
            { tag: "6", label: "Size: Small \u2192 Large", key: "sizeAsc" }
        ]
    }

    function test_sortChoices(data) {
        partImporter.parts = Rows.library("ll")
        const page = makePage()
        const combo = item(page, "sortCombo")
        compare(combo.count, 7)
        const index = Number(data.tag)
        compare(combo.textAt(index), data.label)
        combo.currentIndex = index
        compare(list(page).sortMode, data.key)
    }

    // At its width beside the tabs the box shows each label whole.
    function test_sortLabelsFit() {
        partImporter.parts = Rows.library("ll")
        const page = makePage()
        const combo = item(page, "sortCombo")
        const value = combo.contentItem
        for (let i = 0; i < combo.count; ++i) {
            combo.currentIndex = i
            verify(value.contentWidth <= value.width - value.leftPadding - value.rightPadding,
                   combo.displayText + ": " + value.contentWidth + " in " + value.width)
        }
    }

    // The user's road: the list opens, an entry is clicked, the rows come in the new order.
    function test_sortFromTheOpenList() {
        partImporter.parts = [Rows.row(0, "loaded", false, { name: "Bravo", qty: 7 }),
                              Rows.row(1, "loaded", false, { name: "Alpha", qty: 1 }),
                              Rows.row(2, "loaded", false, { name: "Charlie", qty: 3 })]
        const page = makePage()
        const combo = item(page, "sortCombo")
        compare(combo.displayText, "Name: A \u2192 Z")
        compare(list(page).visibleRows, [1, 0, 2])
        mouseClick(combo)
        tryCompare(combo.popup, "opened", true)
        const view = combo.popup.contentItem
        tryVerify(() => view.itemAtIndex(4) !== null)
        mouseClick(view.itemAtIndex(4))
        tryCompare(combo.popup, "visible", false)
        compare(combo.currentIndex, 4)
        compare(list(page).visibleRows, [0, 2, 1])
    }

    // ----- view toggle -----

    function test_viewToggle() {
        partImporter.parts = Rows.library("lll")
        const page = makePage()
        const toggle = item(page, "viewToggle")
        const strip = item(page, "headerStrip")
        verify(!toggle.gridView, "the table first")
        compare(list(page).viewMode, "list")
        verify(strip.visible)
        mouseClick(item(toggle, "gridHalf"))
        verify(toggle.gridView)
        compare(list(page).viewMode, "grid")
        verify(!strip.visible)
        mouseClick(item(toggle, "gridHalf"))
        verify(toggle.gridView, "the active half changes nothing")
        mouseClick(item(toggle, "listHalf"))
        compare(list(page).viewMode, "list")
        verify(strip.visible)
        compare(strip.height, 40)
    }

    // ----- layout -----

    function test_controlRowPlace_data() {
        return [
            { tag: "1099 px: under the tabs", window: 1099, page: 1039, compact: true },
            // The tabs at their 104 px and the controls beside them need about 1080 px.
            { tag: "1100 px, no room beside the tabs: under them", window: 1100, page: 1040,
              compact: true },
            { tag: "1440 px: beside the tabs", window: 1440, page: 1200, compact: false }
        ]
    }

    function test_controlRowPlace(data) {
        Theme.windowWidth = data.window
        partImporter.parts = Rows.library("lll")
        const page = makePage({ width: data.page })
        const toolbar = item(page, "libraryToolbar")
        const row = item(page, "controlRow")
        const tabs = item(page, "partsTabs")
        const search = item(page, "searchField")
        const sort = item(page, "sortCombo")
        waitForRendering(page)
        compare(item(page, "viewToggle").width, 72)
        compare(item(page, "selectAllButton").height, Theme.controlHeight)
        if (data.compact) {
            verify(row.y >= tabs.y + tabs.height, "on a line of its own")
            verify(tabs.contentWidth <= tabs.width, "every tab whole")
            compare(row.x, 0)
            compare(row.width, toolbar.width)
            fuzzyCompare(search.width, sort.width, 1, "the two share the width")
            verify(search.width > 220, String(search.width))
        } else {
            fuzzyCompare(row.y + row.height / 2, tabs.y + tabs.height / 2, 1)
            compare(row.x + row.width, toolbar.width)
            verify(sort.width >= 180, String(sort.width))
            compare(search.width + sort.width, 220 + 180)
        }
    }

    // ----- machine quantity -----

    function test_footerTexts() {
        partImporter.parts = Rows.library("Llf")
        partImporter.totalQuantity = 7
        const page = makePage()
        compare(item(page, "selectionSummary").text, "1 of 3 parts selected")
        compare(item(page, "totalQuantityText").text, "= 7 parts")
        partImporter.totalQuantity = 15
        compare(item(page, "totalQuantityText").text, "= 15 parts")
    }

    function test_emptyLibraryFooter() {
        partImporter.machineQuantity = 4
        const page = makePage()
        const field = item(page, "machineQtyField")
        compare(item(page, "selectionSummary").text, "0 of 0 parts selected")
        compare(item(page, "totalQuantityText").text, "= 0 parts")
        verify(!field.enabled)
        compare(field.opacity, 0.5)
        compare(input(page).text, "4")
        mouseClick(item(page, "incButton"))
        compare(partImporter.callCount("setMachineQuantity"), 0)
    }

    function test_enterSendsOnceAndLetsGo() {
        applyChanges()
        partImporter.parts = Rows.library("L")
        const page = makePage()
        startTyping(page)
        type("12")
        compare(partImporter.callCount("setMachineQuantity"), 0, "nothing while typing")
        keyClick(Qt.Key_Return)
        compare(sent(), [12])
        verify(!input(page).activeFocus)
        compare(input(page).text, "12")
    }

    function test_enterWithoutAValue_data() {
        return [{ tag: "empty", text: "" }, { tag: "0", text: "0" }]
    }

    function test_enterWithoutAValue(data) {
        partImporter.parts = Rows.library("L")
        const page = makePage()
        startTyping(page)
        keyClick(Qt.Key_Backspace)
        type(data.text)
        keyClick(Qt.Key_Enter)
        compare(partImporter.callCount("setMachineQuantity"), 0)
        verify(input(page).activeFocus)
        compare(input(page).text, data.text)
    }

    // Also with the pointer resting on the field, where its tool tip is open.
    function test_escapeRestoresTheAppliedValue_data() {
        return [{ tag: "pointer away", hover: false }, { tag: "tool tip open", hover: true }]
    }

    function test_escapeRestoresTheAppliedValue(data) {
        partImporter.machineQuantity = 4
        partImporter.parts = Rows.library("L")
        const page = makePage()
        if (data.hover) {
            hover(input(page))
            tryCompare(item(page, "machineQtyToolTip"), "visible", true, 3000)
        }
        startTyping(page)
        type("25")
        keyClick(Qt.Key_Escape)
        compare(input(page).text, "4")
        verify(!input(page).activeFocus)
        compare(partImporter.callCount("setMachineQuantity"), 0)
    }

    function test_stepStartsFromTheAppliedValue_data() {
        return [
            { tag: "Up", key: Qt.Key_Up, expected: 4, focused: true },
            { tag: "Down", key: Qt.Key_Down, expected: 2, focused: true },
            { tag: "click on +", button: "incButton", expected: 4, focused: false },
            { tag: "click on \u2212", button: "decButton", expected: 2, focused: false }
        ]
    }

    function test_stepStartsFromTheAppliedValue(data) {
        applyChanges()
        partImporter.machineQuantity = 3
        partImporter.parts = Rows.library("L")
        const page = makePage()
        startTyping(page)
        type("25")
        if (data.key !== undefined)
            keyClick(data.key)
        else
            mouseClick(item(page, data.button))
        compare(sent(), [data.expected], "typed text is dropped, not stepped from")
        compare(input(page).text, String(data.expected))
        if (data.focused)
            verify(input(page).activeFocus, "the arrow keys leave the focus where it is")
    }

    function test_focusLossSendsTheTypedValue() {
        applyChanges()
        partImporter.parts = Rows.library("L")
        const page = makePage()
        startTyping(page)
        type("37")
        mouseClick(item(page, "searchField"))
        verify(!input(page).activeFocus)
        compare(sent(), [37])
    }

    function test_lowerLimit() {
        partImporter.parts = Rows.library("L")
        const page = makePage()
        const dec = item(page, "decButton")
        mouseClick(dec)
        mousePress(dec)
        wait(Qt.styleHints.mousePressAndHoldInterval + 400)
        mouseRelease(dec)
        startTyping(page)
        keyClick(Qt.Key_Down)
        compare(partImporter.callCount("setMachineQuantity"), 0)
        compare(input(page).text, "1")
        verify(!item(dec, "innerHairline").visible)
        verify(isColour(item(dec, "glyph").color, Theme.faint))
        verify(item(page, ["incButton", "innerHairline"]).visible)
    }

    function test_holdRepeatsUpToTheLimit() {
        applyChanges()
        partImporter.machineQuantity = 9990
        partImporter.parts = Rows.library("L")
        const page = makePage()
        const inc = item(page, "incButton")
        mousePress(inc)
        tryCompare(partImporter, "machineQuantity", 9999, 5000)
        wait(300)
        mouseRelease(inc)
        wait(200)
        compare(sent(), [9991, 9992, 9993, 9994, 9995, 9996, 9997, 9998, 9999])
        compare(input(page).text, "9999")
    }

    function test_shortPressIsOneStep() {
        applyChanges()
        partImporter.parts = Rows.library("L")
        const page = makePage()
        const inc = item(page, "incButton")
        mousePress(inc)
        wait(Qt.styleHints.mousePressAndHoldInterval / 2)
        mouseRelease(inc)
        wait(300)
        compare(sent(), [2])
    }

    // A change from elsewhere (a new job, an opened job) replaces what is being typed at once.
    function test_outsideChangeReplacesTheTypedText() {
        partImporter.parts = Rows.library("L")
        const page = makePage()
        startTyping(page)
        type("25")
        partImporter.machineQuantity = 6
        compare(input(page).text, "6")
        mouseClick(item(page, "searchField"))
        compare(partImporter.callCount("setMachineQuantity"), 0, "the value shown is applied")
    }

    // ----- state colours -----

    function test_stateColours_data() {
        return [
            { tag: "select-all at rest", rows: "Lllll", act: p => {},
              expect: [["selectAllButton", "color", "surfaceAlt"]] },
            { tag: "select-all hovered", rows: "Lllll",
              act: p => hover(item(p, "selectAllButton")),
              expect: [["selectAllButton", "color", "hoverAlt"]] },
            { tag: "select-all pressed", rows: "Lllll", press: "selectAllButton",
              expect: [["selectAllButton", "color", "pressed"]] },
            { tag: "1 of 5 selected", rows: "Lllll", act: p => {},
              expect: [["selectAllButton", "border.color", "primary"],
                       [["selectAllButton", "selectAllBox"], "color", "primary"],
                       [["selectAllButton", "selectAllBox"], "border.width", 0]] },
            { tag: "5 of 5 selected", rows: "LLLLL", act: p => {},
              expect: [["selectAllButton", "border.color", "primary"],
                       [["selectAllButton", "selectAllBox"], "color", "primary"],
                       [["selectAllButton", "selectAllBox"], "border.width", 0]] },
            { tag: "none shown selected, hidden rows selected", rows: "lllFF", tab: 1,
              act: p => {},
              expect: [["selectAllButton", "border.color", "border"],
                       [["selectAllButton", "selectAllBox"], "color", "surface"],
                       [["selectAllButton", "selectAllBox"], "border.width", Theme.borderWidth],
                       [["selectAllButton", "selectAllBox"], "border.color", "borderStrong"]] },
            { tag: "\u2212 at its limit, hovered", rows: "L", machine: 1,
              act: p => hover(item(p, "decButton")),
              expect: [["decButton", "color", "surfaceSoft"],
                       [["decButton", "glyph"], "color", "faint"],
                       [["decButton", "innerHairline"], "visible", false]] },
            { tag: "\u2212 at its limit, pressed", rows: "L", machine: 1, press: "decButton",
              expect: [["decButton", "color", "surfaceSoft"],
                       [["decButton", "glyph"], "color", "faint"]] },
            { tag: "+ at its limit, hovered", rows: "L", machine: 9999,
              act: p => hover(item(p, "incButton")),
              expect: [["incButton", "color", "surfaceSoft"],
                       [["incButton", "glyph"], "color", "faint"],
                       [["decButton", "glyph"], "color", "text"],
                       [["decButton", "innerHairline"], "visible", true]] },
            { tag: "+ hovered", rows: "L", machine: 1,
              act: p => hover(item(p, "incButton")),
              expect: [["incButton", "color", "primarySoft"],
                       [["incButton", "glyph"], "color", "primary"],
                       // The probe sees the pointer over the end as well.
                       ["machineQtyField", "border.color", "borderStrong"]] },
            { tag: "+ pressed", rows: "L", machine: 1, press: "incButton",
              expect: [["incButton", "color", "pressed"],
                       [["incButton", "glyph"], "color", "primary"]] },
            { tag: "+ at rest", rows: "L", machine: 1, act: p => {},
              expect: [["incButton", "color", "surfaceSoft"],
                       [["incButton", "glyph"], "color", "text"],
                       [["incButton", "innerHairline"], "visible", true]] },
            { tag: "field focused and hovered", rows: "L",
              act: p => { hover(input(p)); mouseClick(input(p)) },
              expect: [["machineQtyField", "border.color", "primary"],
                       ["machineQtyField", "border.width", Theme.borderWidthFocus]] },
            { tag: "field hovered", rows: "L", act: p => hover(input(p)),
              expect: [["machineQtyField", "border.color", "borderStrong"],
                       ["machineQtyField", "border.width", Theme.borderWidth]] },
            { tag: "field at rest", rows: "L", act: p => {},
              expect: [["machineQtyField", "border.color", "border"]] },
            { tag: "toggle on a new page", rows: "L", act: p => {},
              expect: [[["viewToggle", "listHalf"], "color", "primary"],
                       [["viewToggle", "listHalf", "halfIcon"], "color", "textOnPrimary"],
                       [["viewToggle", "gridHalf"], "color", "transparent"],
                       [["viewToggle", "gridHalf", "halfIcon"], "color", "muted"]] },
            { tag: "toggle after choosing the grid", rows: "L",
              act: p => mouseClick(item(p, ["viewToggle", "gridHalf"])),
              expect: [[["viewToggle", "gridHalf"], "color", "primary"],
                       [["viewToggle", "gridHalf", "halfIcon"], "color", "textOnPrimary"],
                       [["viewToggle", "listHalf"], "color", "transparent"],
                       [["viewToggle", "listHalf", "halfIcon"], "color", "muted"]] }
        ]
    }

    function test_stateColours(data) {
        if (data.machine !== undefined)
            partImporter.machineQuantity = data.machine
        partImporter.parts = Rows.library(data.rows)
        const page = makePage()
        if (data.tab !== undefined)
            item(page, "partsTabs").currentIndex = data.tab
        let pressed = null
        if (data.press !== undefined) {
            pressed = item(page, data.press)
            hover(pressed)
            mousePress(pressed)
        } else {
            data.act(page)
        }
        for (const [path, property, expected] of data.expect) {
            const target = item(page, path)
            const read = () => property.split(".").reduce((o, k) => o[k], target)
            if (typeof expected === "string") {
                const colour = Theme[expected] !== undefined ? Theme[expected] : expected
                tryVerify(() => isColour(read(), colour), 1000,
                          path + " " + property + " is " + read() + ", not " + expected)
            } else {
                compare(read(), expected, path + " " + property)
            }
        }
        if (pressed)
            mouseRelease(pressed)
    }

    // ----- selection notice -----

    function test_selectionNotice_data() {
        return [
            { tag: "a tick on a row without a file name", rows: [Rows.row(0, "loaded", false, { fileName: "" })],
              act: p => mouseClick(findChild(list(p), "tickArea")), action: "Selected " },
            { tag: "an untick", rows: [Rows.row(0, "loaded", true)],
              act: p => mouseClick(findChild(list(p), "tickArea")), action: "Deselected part-0.dxf" },
            { tag: "select-none", rows: Rows.library("LL"),
              act: p => mouseClick(item(p, "selectAllButton")), action: "Deselected *" }
        ]
    }

    function test_selectionNotice(data) {
        partImporter.parts = data.rows
        const page = makePage()
        data.act(page)
        compare(MockBackend.lastAction, data.action)
    }
}
