import QtQuick

// The parts library's rows as plain objects, read whole only when rows come, go or move, and
// kept up by the importer's in-place edits otherwise: after a quantity, a name or a tick only
// the edited rows are read again, so a large library costs an edit no walk over its rows.
QtObject {
    id: cache

    // `partImporter` or a test double; null holds no rows.
    property var importer: null
    // The rows in library order. A field of a constant holder: refilling it or patching a row
    // object in place notifies nothing, `revision` does.
    readonly property var store: ({ rows: [] })
    // Raised after every reload and every patch.
    property int revision: 0
    // The most rows a patch reads one by one; a larger edit reads only its changed keys.
    readonly property int rowReadLimit: 64

    // The whole list was read again.
    signal reloaded()
    // Rows first..last changed in place, only under `keys`; every other row is as it was.
    signal patched(int first, int last, var keys)

    // The in-place edit the importer announced for its next partsChanged; null for none.
    property var _edit: null

    function reload() {
        _edit = null
        const source = importer ? importer.parts : null
        const n = source ? source.length : 0
        const rows = new Array(n)
        // Each element access of the importer's list reads its property again, so the list is
        // walked once here and every later access is to the copy.
        for (let i = 0; i < n; ++i)
            rows[i] = source[i]
        store.rows = rows
        revision += 1
        reloaded()
    }

    function _follow() {
        const edit = _edit
        _edit = null
        const rows = store.rows
        if (!edit || !importer || typeof importer.part !== "function"
                || rows.length !== importer.count || edit.first < 0 || edit.last >= rows.length) {
            reload()
            return
        }
        const keys = []
        for (let k = 0; k < edit.keys.length; ++k)
            keys.push(String(edit.keys[k]))
        // Rows are patched in place, so a view that holds a row object sees its new values.
        if (edit.last - edit.first + 1 <= rowReadLimit) {
            for (let r = edit.first; r <= edit.last; ++r) {
                const fresh = importer.part(r)
                if (rows[r])
                    Object.assign(rows[r], fresh)
                else
                    rows[r] = fresh
            }
        } else {
            for (let k = 0; k < keys.length; ++k) {
                const values = importer.rowValues(keys[k])
                for (let r = edit.first; r <= edit.last; ++r) {
                    if (rows[r])
                        rows[r][keys[k]] = values[r]
                }
            }
        }
        revision += 1
        patched(edit.first, edit.last, keys)
    }

    property Connections _watch: Connections {
        target: cache.importer
        ignoreUnknownSignals: true

        function onRowsEdited(first, last, keys) {
            cache._edit = { first: first, last: last, keys: keys }
        }
        function onPartsChanged() {
            cache._follow()
        }
    }

    // Read once when made, whether the importer was set before or after the handler is
    // connected, and again whenever another importer is set.
    property bool _made: false
    onImporterChanged: {
        if (_made)
            reload()
    }
    Component.onCompleted: {
        _made = true
        reload()
    }
}
