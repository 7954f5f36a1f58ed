import QtQuick
import QtTest
import "qrc:/widgets"
import "data/libraryRows.js" as Rows

// A large library in the list: delegates only for the rows in and near the host's viewport,
// each at its own place, and an in-place edit of the importer read for the edited rows alone.
TestCase {
    id: testCase
    name: "PartListWindow"
    width: 1300
    height: 900
    visible: true
    when: windowShown

    Component {
        id: listComponent
        PartList { width: 1200 }
    }

    // 300 rows named so that name order is library order; every tenth one failed.
    function bigLibrary() {
        const rows = []
        for (let i = 0; i < 300; ++i) {
            const r = Rows.row(i, i % 10 === 9 ? "failed" : "loaded", i % 3 === 0,
                               { name: "Part " + String(i).padStart(3, "0"), qty: 1 + i % 7 })
            r.row = i
            rows.push(r)
        }
        return rows
    }

    function init() {
        partImporter.reset()
        partImporter.parts = bigLibrary()
        partImporter.rowReads = 0
    }

    function delegatesOf(list, name) {
        const found = []
        const walk = node => {
            for (let i = 0; i < node.children.length; ++i) {
                const c = node.children[i]
                if (c.objectName === name || (name === "tile" && c.partName !== undefined
                                               && c.parent && c.parent.objectName === "cards"))
                    found.push(c)
                walk(c)
            }
        }
        walk(list)
        return found
    }

    function makeList(properties) {
        const list = createTemporaryObject(listComponent, testCase, properties)
        verify(list !== null)
        waitForRendering(list)
        return list
    }

    // Every delegate shows the shown row of its place, at that place; together they cover the
    // viewport.
    function checkCoverage(list, name, itemTop, pitch, columns) {
        const shown = delegatesOf(list, name)
        verify(shown.length > 0)
        const places = {}
        for (const d of shown) {
            compare(d.row, list.visibleRows[d.at], "delegate at " + d.at)
            compare(d.part.name, partImporter.parts[d.row].name)
            const top = d.mapToItem(list, 0, 0).y
            fuzzyCompare(top, itemTop + Math.floor(d.at / columns) * pitch, 0.01)
            places[d.at] = true
        }
        const first = Math.floor(Math.max(0, list.viewportTop - itemTop) / pitch) * columns
        const last = Math.min(list.filteredCount - 1,
                              Math.floor((list.viewportTop + list.viewportHeight - itemTop) / pitch)
                              * columns + columns - 1)
        for (let at = first; at <= last; ++at)
            verify(places[at] === true, "place " + at + " in the viewport has a delegate")
        return shown.length
    }

    function test_onlyRowsNearTheViewportHaveDelegates_data() {
        return [
            { tag: "table at the top", mode: "list", top: 0 },
            { tag: "table scrolled", mode: "list", top: 46 * 120 + 17 },
            { tag: "table at the end", mode: "list", top: 46 * 300 },
            { tag: "grid at the top", mode: "grid", top: 0 },
            { tag: "grid scrolled", mode: "grid", top: 2500 },
        ]
    }

    function test_onlyRowsNearTheViewportHaveDelegates(data) {
        const list = makeList({ viewMode: data.mode, viewportHeight: 600 })
        list.viewportTop = data.top
        waitForRendering(list)
        compare(list.filteredCount, 300)
        if (data.mode === "list") {
            const n = checkCoverage(list, "tableRow", 40, list.tableRowHeight, 1)
            verify(n <= Math.ceil(600 / list.tableRowHeight) + 6, n + " rows")
            compare(list.implicitHeight, 40 + 300 * list.tableRowHeight)
        } else {
            const cards = findChild(list, "cards")
            const n = checkCoverage(list, "tile", 0, cards.pitch, cards.columns)
            verify(n <= (Math.ceil(600 / cards.pitch) + 3) * cards.columns, n + " tiles")
            fuzzyCompare(list.implicitHeight, Math.ceil(300 / cards.columns) * cards.pitch
                                              - cards.spacing, 0.01)
        }
    }

    // Scrolling hands the slots new rows without making delegates.
    function test_scrollingKeepsTheDelegates() {
        const list = makeList({ viewMode: "list", viewportHeight: 600 })
        const before = delegatesOf(list, "tableRow")
        list.viewportTop = 46 * 200
        waitForRendering(list)
        const after = delegatesOf(list, "tableRow")
        compare(after.length, before.length)
        for (const d of after)
            verify(before.indexOf(d) >= 0)
        checkCoverage(list, "tableRow", 40, list.tableRowHeight, 1)
    }

    // A quantity edit reads the edited row alone: every other row keeps the object it had, and
    // the order follows where the sort reads the quantity.
    function test_anEditReadsOnlyTheEditedRows_data() {
        return [
            { tag: "sorted by name", sort: "nameAsc", row: 4, qty: 50 },
            { tag: "sorted by quantity", sort: "qtyDesc", row: 4, qty: 50 },
            { tag: "sorted by quantity, moved down", sort: "qtyDesc", row: 6, qty: 1 },
        ]
    }

    function test_anEditReadsOnlyTheEditedRows(data) {
        const list = makeList({ viewMode: "list", viewportHeight: 600, sortMode: data.sort })
        const kept = list.partAt(200)
        const edited = Object.assign({}, partImporter.parts[data.row], { qty: data.qty })
        partImporter.editRows(data.row, data.row, ["qty"], [edited])
        compare(partImporter.rowReads, 1)
        verify(list.partAt(200) === kept, "an untouched row is not read again")
        compare(list.partAt(data.row).qty, data.qty)

        // The order is the one a fresh read of the whole list gives.
        const patched = list.visibleRows.slice()
        list.reload()
        compare(patched, list.visibleRows)
        waitForRendering(list)
        const shown = delegatesOf(list, "tableRow").filter(d => d.row === data.row)
        if (shown.length === 1)
            compare(findChild(shown[0], "qtyField").value, data.qty)
    }

    // A tick on one row moves the selection tally without reading the list again.
    function test_aTickMovesTheTally() {
        const list = makeList({ viewMode: "list", viewportHeight: 600 })
        const before = list.selectedVisible
        const row = 1
        partImporter.editRows(row, row, ["selected"],
                              [Object.assign({}, partImporter.parts[row], { selected: true })])
        compare(list.selectedVisible, before + 1)
        compare(partImporter.rowReads, 1)
    }
}
