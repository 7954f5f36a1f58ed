import QtQuick
import QtTest
import "qrc:/widgets"

// What the list shows of the library: the per-status counts, the tab filter, the search and
// the sort order, over the importer double's rows.
TestCase {
    id: testCase
    name: "PartListModel"

    Component {
        id: listComponent
        PartList { width: 900 }
    }

    // Eight rows: five loaded, two with issues, one failed; equal keys where a sort could tie.
    readonly property var library: [
        { name: "Bracket", fileName: "bracket.dxf", material: "S235JR", partStatus: "loaded", qty: 4, totalCut: 300, widthMm: 120 },
        { name: "Flange", fileName: "4 - flange.dxf", material: "Stainless", partStatus: "loaded", qty: 4, totalCut: 900, widthMm: 300 },
        { name: "Gusset", fileName: "gusset.svg", material: "", partStatus: "issues", qty: 8, totalCut: 300, widthMm: 200 },
        { name: "Bracket", fileName: "bracket-b.dxf", material: "S235JR", partStatus: "loaded", qty: 1, totalCut: 120, widthMm: 120 },
        { name: "Washer", fileName: "20x washer.dxf", partStatus: "loaded", qty: 20, totalCut: 50, widthMm: 60 },
        { name: "Cover", fileName: "cover.svg", material: "Aluminium", partStatus: "issues", qty: 3, totalCut: 700, widthMm: 700 },
        { name: "Plate", fileName: "plate.dxf", partStatus: "failed", qty: 1, widthMm: 0 },
        { name: "Motor mount", fileName: "motor.dxf", material: "stainless 1.4301", partStatus: "loaded", qty: 5, totalCut: 900, widthMm: 250 },
    ]

    function init() {
        partImporter.reset()
        partImporter.parts = library
    }

    function names(list) {
        return list.visibleRows.map(r => library[r].name)
    }

    function test_countsCoverTheWholeLibrary_data() {
        return [
            { tag: "all", filter: "all" },
            { tag: "loaded tab", filter: "loaded" },
            { tag: "failed tab, sorted by size", filter: "failed", sort: "sizeDesc" },
            { tag: "search", search: "bracket" },
            { tag: "search matching nothing", search: "no such part", visible: 0 },
            { tag: "unknown filter", filter: "Loaded", visible: 0 },
        ]
    }

    function test_countsCoverTheWholeLibrary(data) {
        const list = createTemporaryObject(listComponent, testCase)
        if (data.filter) list.filter = data.filter
        if (data.sort) list.sortMode = data.sort
        if (data.search) list.searchText = data.search
        compare(list.counts, { all: 8, loaded: 5, issues: 2, failed: 1 })
        compare(list.counts.loaded, partImporter.loadedCount)
        compare(list.counts.issues, partImporter.issuesCount)
        compare(list.counts.failed, partImporter.failedCount)
        if (data.visible !== undefined)
            compare(list.filteredCount, data.visible)
        compare(list.filteredCount, list.visibleRows.length)
    }

    // The table's row delegates in the order the list made them.
    function tableRows(list) {
        const found = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === "tableRow")
                    found.push(c)
                walk(c)
            }
        }
        walk(list)
        return found
    }

    // An edit that leaves the shown rows and their order as they were (a quantity, sorted by
    // name) keeps every row the table made: each reads its new figures and none is built
    // again, so a large library does not rebuild thousands of rows for one quantity.
    function test_anEditThatKeepsTheOrderKeepsTheRows() {
        const list = createTemporaryObject(listComponent, testCase, { viewMode: "list" })
        const shown = list.visibleRows
        const before = tableRows(list)
        compare(before.length, library.length)
        partImporter.parts = library.map((p, i) => i === 4 ? Object.assign({}, p, { qty: 21 }) : p)
        verify(list.visibleRows === shown, "the same rows in the same order")
        const after = tableRows(list)
        compare(after.length, before.length)
        for (let i = 0; i < after.length; ++i)
            verify(after[i] === before[i], "row " + i + " kept")
        compare(after.find(r => r.row === 4).part.qty, 21)
        // A change of order does build the rows again.
        list.sortMode = "qtyDesc"
        compare(names(list)[0], "Washer")
    }

    function test_filterAndSearch_data() {
        return [
            { tag: "loaded", filter: "loaded", rows: [0, 3, 1, 7, 4] },
            { tag: "issues", filter: "issues", rows: [5, 2] },
            { tag: "failed", filter: "failed", rows: [6] },
            { tag: "name, any case, trimmed", search: "  BRACKET ", rows: [0, 3] },
            { tag: "file name", search: "washer.dxf", rows: [4] },
            { tag: "material", search: "stainless", rows: [1, 7] },
            { tag: "search within a tab", filter: "loaded", search: ".svg", rows: [] },
            { tag: "blank search keeps all", search: "   ", rows: [0, 3, 5, 1, 2, 7, 6, 4] },
        ]
    }

    function test_filterAndSearch(data) {
        const list = createTemporaryObject(listComponent, testCase)
        if (data.filter) list.filter = data.filter
        if (data.search) list.searchText = data.search
        compare(list.visibleRows, data.rows)
    }

    // Equal keys keep library order in every mode.
    function test_sortModes_data() {
        return [
            { tag: "nameAsc", rows: [0, 3, 5, 1, 2, 7, 6, 4] },
            { tag: "nameDesc", rows: [4, 6, 7, 2, 1, 5, 0, 3] },
            { tag: "qtyDesc", rows: [4, 2, 7, 0, 1, 5, 3, 6] },
            { tag: "qtyAsc", rows: [3, 6, 5, 0, 1, 7, 2, 4] },
            { tag: "cutDesc", rows: [1, 7, 5, 0, 2, 3, 4, 6] },
            { tag: "sizeDesc", rows: [5, 1, 7, 2, 0, 3, 4, 6] },
            { tag: "sizeAsc", rows: [6, 4, 0, 3, 2, 7, 1, 5] },
            { tag: "addedDesc", rows: [7, 6, 5, 4, 3, 2, 1, 0] },
            { tag: "addedAsc", rows: [0, 1, 2, 3, 4, 5, 6, 7] },
            { tag: "unknown mode", mode: "colour", rows: [0, 1, 2, 3, 4, 5, 6, 7] },
        ]
    }

    function test_sortModes(data) {
        const list = createTemporaryObject(listComponent, testCase)
        list.sortMode = data.mode || data.tag
        compare(list.visibleRows, data.rows, names(list).join(", "))
    }

    function test_refreshFollowsTheLibrary() {
        const list = createTemporaryObject(listComponent, testCase)
        list.filter = "failed"
        compare(list.visibleRows, [6])
        partImporter.parts = library.concat([{ name: "Broken", partStatus: "failed" }])
        partImporter.partsChanged()
        compare(list.visibleRows, [8, 6])
        compare(list.counts.failed, 2)
        compare(list.counts.all, 9)
    }

    function test_partAtAndSetRow() {
        const list = createTemporaryObject(listComponent, testCase)
        compare(list.partAt(4).name, "Washer")
        compare(list.partAt(8), undefined)
        compare(list.partAt(-1), undefined)
        list.setRow(2, "qty", 12)
        list.setRow(2, "name", "Gusset B")
        list.setRow(2, "selected", true)
        list.setRow(2, "material", "S355")
        list.setRow(2, "thickness", "4")
        list.setRow(2, "colour", "red")
        list.setRow(8, "qty", 3)
        compare(partImporter.calls.map(c => [c.name].concat(c.args)),
                [["setQuantity", 2, 12], ["setName", 2, "Gusset B"], ["setSelected", 2, true],
                 ["setMaterial", 2, "S355"], ["setThickness", 2, "4"]])
    }

    function withTicks(rows) {
        return library.map((p, i) => Object.assign({}, p, { selected: rows.indexOf(i) >= 0 }))
    }

    // Select-all is one call over exactly the visible rows, failed ones included, and toggles
    // against the visible tally only.
    function test_selectAll_data() {
        return [
            { tag: "none ticked: tick all", ticked: [], filter: "all", selectable: 8, selected: 0,
              next: true, rows: [0, 3, 5, 1, 2, 7, 6, 4] },
            { tag: "one of two: tick both", ticked: [0], search: "bracket", selectable: 2,
              selected: 1, next: true, rows: [0, 3] },
            { tag: "the one shown is ticked: untick", ticked: [0], search: "bracket.dxf",
              selectable: 1, selected: 1, next: false, rows: [0] },
            { tag: "issues tab, one of two", ticked: [2], filter: "issues", selectable: 2, selected: 1,
              next: true, rows: [5, 2] },
            { tag: "all visible ticked: untick", ticked: [5, 2, 4], filter: "issues", selectable: 2,
              selected: 2, next: false, rows: [5, 2] },
            { tag: "failed tab", ticked: [], filter: "failed", selectable: 1, selected: 0, next: true,
              rows: [6] },
        ]
    }

    function test_selectAll(data) {
        partImporter.parts = withTicks(data.ticked)
        const list = createTemporaryObject(listComponent, testCase)
        if (data.filter) list.filter = data.filter
        if (data.search) list.searchText = data.search
        compare(list.selectableVisible, data.selectable)
        compare(list.selectedVisible, data.selected)
        compare(list.allVisibleSelected, data.selectable > 0 && data.selected === data.selectable)
        const toggled = []
        list.selectionToggled.connect((id, on) => toggled.push([id, on]))
        partImporter.reset()
        list.setAllVisible(!list.allVisibleSelected)
        compare(partImporter.callCount(), 1)
        compare(partImporter.lastArgs("setSelectedRows"), [data.rows, data.next])
        compare(toggled, [["*", data.next]])
    }

    function test_noVisibleRowIsNotAllSelected() {
        partImporter.parts = withTicks([0, 1])
        const list = createTemporaryObject(listComponent, testCase)
        list.searchText = "nothing like this"
        compare(list.selectableVisible, 0)
        verify(!list.allVisibleSelected)
        compare(list.selectedVisibleRows, [])
    }

    function test_selectedVisibleRowsFollowTheView() {
        partImporter.parts = withTicks([0, 2, 5, 6])
        const list = createTemporaryObject(listComponent, testCase)
        compare(list.selectedVisibleRows, [0, 5, 2, 6])
        list.filter = "issues"
        compare(list.selectedVisibleRows, [5, 2])
        // A stale entry (the library shrank before the next refresh) is skipped.
        list.visibleRows = [5, 2, 40]
        compare(list.selectedVisibleRows, [5, 2])
        compare(list.selectableVisible, 2)
    }
}
