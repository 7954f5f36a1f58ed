import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/ui"
import "qrc:/widgets"

// Both removals ask first: what each dialog says, how each way out of it ends, where the
// current row goes, and that a confirmation removes the parts that were asked about, even
// when the library changed behind the open dialog.
TestCase {
    id: testCase
    name: "PartListRemoval"
    width: 1400
    height: 900
    visible: true
    when: windowShown

    Component {
        id: listComponent
        PartList {
            width: 1200
            viewMode: "list"
            property var events: []
            onActionRequested: function (id, action) { events = events.concat([[id, action]]) }
        }
    }

    // Rows in library order; ids are the importer's, unique per part.
    readonly property var library: [
        { partId: "a", name: "Angle", fileName: "angle.dxf", partStatus: "loaded", qty: 1 },
        { partId: "b", name: "Bolt plate", fileName: "bolt.dxf", partStatus: "loaded", qty: 1 },
        { partId: "c", name: "Cover", fileName: "cover.dxf", partStatus: "issues", qty: 1 },
        { partId: "d", name: "Bracket", fileName: "bracket.dxf", partStatus: "loaded", qty: 1 },
        { partId: "e", name: "", fileName: "unnamed.dxf", partStatus: "loaded", qty: 1 },
        { partId: "f", name: "Flange", fileName: "flange.dxf", partStatus: "failed", qty: 1 },
        { partId: "g", name: "Gusset", fileName: "gusset.dxf", partStatus: "loaded", qty: 1 },
    ]

    // While set, removals on the importer double take the rows out, as the importer does:
    // every later row moves up, then one partsChanged.
    property bool live: false

    Connections {
        target: partImporter
        enabled: testCase.live
        function onCalled(name, args) {
            if (name === "removePart") {
                const row = args[0]
                if (row >= 0 && row < partImporter.parts.length)
                    partImporter.parts = partImporter.parts.filter((p, i) => i !== row)
            } else if (name === "removeParts") {
                const rows = args[0].filter(r => r >= 0 && r < partImporter.parts.length)
                partImporter.returns = { removeParts: rows.length }
                if (rows.length > 0)
                    partImporter.parts = partImporter.parts.filter((p, i) => rows.indexOf(i) < 0)
            }
        }
    }

    function init() {
        live = true
        partImporter.reset()
        partImporter.parts = library
    }

    function cleanup() {
        live = false
    }

    function makeList(properties) {
        const list = createTemporaryObject(listComponent, testCase, properties || {})
        verify(list !== null)
        // Positioners place their children when the frame is prepared.
        waitForRendering(list)
        return list
    }

    function openSingle(list, row) {
        list.removeRow(row)
        const dialog = findChild(list, "deleteDialog")
        tryVerify(() => dialog.opened)
        return dialog
    }

    function openBulk(list) {
        list.requestRemoveSelected()
        const dialog = findChild(list, "bulkDeleteDialog")
        tryVerify(() => dialog.opened)
        return dialog
    }

    function confirm(dialog) {
        mouseClick(findChild(dialog, "confirmButton"))
        tryVerify(() => !dialog.visible)
    }

    function withTicks(rows) {
        return library.map((p, i) => Object.assign({}, p, { selected: rows.indexOf(i) >= 0 }))
    }

    function names() {
        return partImporter.parts.map(p => p.name)
    }

    function test_singleRemovalMovesTheCurrentRowOnlyPastTheEnd_data() {
        return [
            { tag: "current last row", rows: 7, current: 6, remove: 6, after: 5 },
            { tag: "a row before the current one", rows: 7, current: 5, remove: 2, after: 5 },
            { tag: "a row after the current one", rows: 7, current: 1, remove: 4, after: 1 },
            { tag: "the only row", rows: 1, current: 0, remove: 0, after: 0 },
        ]
    }

    function test_singleRemovalMovesTheCurrentRowOnlyPastTheEnd(data) {
        partImporter.parts = library.slice(0, data.rows)
        const list = makeList({ currentRow: data.current })
        const dialog = openSingle(list, data.remove)
        compare(list.pendingDeleteRow, data.remove)
        confirm(dialog)
        compare(partImporter.callsTo("removePart"), [[data.remove]])
        compare(partImporter.parts.length, data.rows - 1)
        compare(list.currentRow, data.after)
        compare(list.pendingDeleteRow, -1)
        compare(list.events, [["", "deleted"]])
    }

    function test_singleDialogTexts_data() {
        return [
            { tag: "named", row: 3, message: "\u201CBracket\u201D will be removed from the parts library." },
            { tag: "unnamed", row: 4, message: "\u201Cthis part\u201D will be removed from the parts library." },
        ]
    }

    function test_singleDialogTexts(data) {
        const list = makeList()
        const dialog = openSingle(list, data.row)
        compare(dialog.tone, AppDialog.Danger)
        compare(dialog.title, "Delete this part?")
        compare(dialog.message, data.message)
        compare(dialog.warning, "The imported outline is discarded.")
        compare(dialog.warningDetail, "You would have to import the file again if you need it later.")
        compare(dialog.confirmText, "Delete Part")
        compare(dialog.cancelText, "Cancel")
        // The name stays what the user was asked about while the library changes.
        partImporter.parts = library.map(p => Object.assign({}, p, { name: "Renamed" }))
        compare(dialog.message, data.message)
        // Centred on the window, not on the table.
        compare(dialog.parent, Overlay.overlay)
        dialog.close()
    }

    // Ticks on other tabs stay out of a removal started on the "failed" tab.
    function test_bulkRemovalTakesWhatTheTabShowsTicked() {
        partImporter.parts = withTicks([0, 3, 5])
        const list = makeList({ filter: "failed", currentRow: 6 })
        const dialog = openBulk(list)
        compare(dialog.tone, AppDialog.Danger)
        compare(dialog.title, "Delete 1 selected part(s)?")
        compare(dialog.confirmText, "Delete 1 part(s)")
        compare(dialog.cancelText, "Keep Parts")
        compare(dialog.message, "The selected parts will be removed from the parts library.")
        compare(dialog.warning, "The imported outlines are discarded.")
        compare(dialog.warningDetail, "You would have to import the files again if you need them later.")
        confirm(dialog)
        compare(partImporter.callCount("removeParts"), 1)
        compare(partImporter.callsTo("removeParts"), [[[5]]])
        compare(partImporter.callCount("removePart"), 0)
        compare(names(), ["Angle", "Bolt plate", "Cover", "Bracket", "", "Gusset"])
        compare(list.currentRow, 5)
        compare(list.events, [["", "deleted"]])
        compare(dialog.targetRows, [])
    }

    function test_bulkTitleCountsTheSnapshot() {
        partImporter.parts = withTicks([0, 1, 6])
        const list = makeList()
        const dialog = openBulk(list)
        compare(dialog.targetRows, [0, 1, 6])
        compare(dialog.title, "Delete 3 selected part(s)?")
        compare(dialog.confirmText, "Delete 3 part(s)")
        // A tick changed behind the dialog changes neither the question nor the answer.
        partImporter.parts = withTicks([0, 1, 2, 6])
        compare(dialog.title, "Delete 3 selected part(s)?")
        confirm(dialog)
        compare(partImporter.callsTo("removeParts"), [[[0, 1, 6]]])
    }

    function test_nothingToAskAbout() {
        const list = makeList()
        list.requestRemoveSelected()
        list.removeRow(-1)
        list.removeRow(7)
        verify(!findChild(list, "deleteDialog").visible)
        verify(!findChild(list, "bulkDeleteDialog").visible)
        compare(list.pendingDeleteRow, -1)
        compare(partImporter.callCount(), 0)
    }

    // Every way out but the confirm button removes nothing and clears what was waiting.
    function test_waysOut_data() {
        return [
            { tag: "single: cancel button", bulk: false, way: "cancelButton" },
            { tag: "single: close button", bulk: false, way: "closeButton" },
            { tag: "single: Escape", bulk: false, way: "escape" },
            { tag: "single: Enter", bulk: false, way: "enter", stays: true },
            { tag: "single: Return", bulk: false, way: "return", stays: true },
            { tag: "bulk: cancel button", bulk: true, way: "cancelButton" },
            { tag: "bulk: close button", bulk: true, way: "closeButton" },
            { tag: "bulk: Escape", bulk: true, way: "escape" },
            { tag: "bulk: Enter", bulk: true, way: "enter", stays: true },
        ]
    }

    function test_waysOut(data) {
        partImporter.parts = withTicks([1, 2])
        const list = makeList({ currentRow: 2 })
        const dialog = data.bulk ? openBulk(list) : openSingle(list, 2)
        if (data.way === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.way === "enter")
            keyClick(Qt.Key_Enter)
        else if (data.way === "return")
            keyClick(Qt.Key_Return)
        else
            mouseClick(findChild(dialog, data.way))
        if (data.stays) {
            verify(dialog.opened)
            compare(data.bulk ? dialog.targetRows : list.pendingDeleteRow, data.bulk ? [1, 2] : 2)
            dialog.close()
        } else {
            tryVerify(() => !dialog.visible)
            compare(list.pendingDeleteRow, -1)
            compare(dialog.targetRows === undefined ? [] : dialog.targetRows, [])
        }
        compare(partImporter.callCount("removePart") + partImporter.callCount("removeParts"), 0)
        compare(partImporter.parts.length, 7)
        compare(list.events, [])
        compare(list.currentRow, 2)
    }

    // The dialog asked about a part; the confirmation removes that part wherever it is now,
    // or nothing when it has gone.
    function test_singleConfirmationFollowsThePart_data() {
        return [
            { tag: "unchanged", change: null, removed: [[3]], current: 5,
              left: ["Angle", "Bolt plate", "Cover", "", "Flange", "Gusset"] },
            { tag: "a row before it went", change: [0], removed: [[2]], current: 4,
              left: ["Bolt plate", "Cover", "", "Flange", "Gusset"] },
            // Another part now holds the row that was asked about: it stays, and so does the
            // current row, although it now points past the end (only a removal moves it).
            { tag: "it went itself", change: [3], removed: [], current: 6,
              left: ["Angle", "Bolt plate", "Cover", "", "Flange", "Gusset"] },
        ]
    }

    function test_singleConfirmationFollowsThePart(data) {
        const list = makeList({ currentRow: 6 })
        const dialog = openSingle(list, 3)
        compare(dialog.partName, "Bracket")
        if (data.change)
            partImporter.parts = partImporter.parts.filter((p, i) => data.change.indexOf(i) < 0)
        partImporter.reset()
        confirm(dialog)
        compare(partImporter.callsTo("removePart"), data.removed)
        compare(names(), data.left)
        compare(list.events, data.removed.length > 0 ? [["", "deleted"]] : [])
        compare(list.currentRow, data.current)
        compare(list.pendingDeleteRow, -1)
    }

    function test_bulkConfirmationFollowsTheParts_data() {
        return [
            { tag: "unchanged", change: null, removed: [[[2, 3]]],
              left: ["Angle", "Bolt plate", "", "Flange", "Gusset"] },
            { tag: "a row before them went", change: [0], removed: [[[1, 2]]],
              left: ["Bolt plate", "", "Flange", "Gusset"] },
            { tag: "one of them went", change: [3], removed: [[[2]]],
              left: ["Angle", "Bolt plate", "", "Flange", "Gusset"] },
            { tag: "both went", change: [2, 3], removed: [],
              left: ["Angle", "Bolt plate", "", "Flange", "Gusset"] },
            { tag: "moved by a new order", reorder: true, removed: [[[4, 3]]],
              left: ["Gusset", "Flange", "", "Bolt plate", "Angle"] },
        ]
    }

    function test_bulkConfirmationFollowsTheParts(data) {
        partImporter.parts = withTicks([2, 3])
        const list = makeList({ filter: "all", sortMode: "nameDesc" })
        const dialog = openBulk(list)
        compare(dialog.targetRows, [2, 3])
        if (data.change)
            partImporter.parts = partImporter.parts.filter((p, i) => data.change.indexOf(i) < 0)
        if (data.reorder)
            partImporter.parts = partImporter.parts.slice().reverse()
        partImporter.reset()
        confirm(dialog)
        compare(partImporter.callCount("removeParts"), data.removed.length)
        compare(partImporter.callsTo("removeParts"), data.removed)
        compare(names(), data.left)
        compare(list.events, data.removed.length > 0 ? [["", "deleted"]] : [])
    }

    // Called directly, the confirmed steps keep to the indices they are given.
    function test_confirmedStepsTakeIndices() {
        const list = makeList({ currentRow: 6 })
        list.confirmRemoveRow(7)
        list.confirmRemoveSelected([])
        compare(partImporter.callCount(), 0)
        list.confirmRemoveRow(6)
        compare(partImporter.callsTo("removePart"), [[6]])
        compare(list.currentRow, 5)
        list.confirmRemoveSelected([0, 1])
        compare(partImporter.callsTo("removeParts"), [[[0, 1]]])
        compare(list.currentRow, 3)
        compare(list.events, [["", "deleted"], ["", "deleted"]])
        // An importer that removed nothing: no signal, no move.
        live = false
        partImporter.reset()
        list.confirmRemoveSelected([40])
        compare(list.events.length, 2)
        compare(list.currentRow, 3)
    }
}
