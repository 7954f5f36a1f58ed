import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/widgets"

// Gallery page of the part detail panel, with a small host that stores renames and quantities
// back into its rows as the parts library does.
//
//   --rows=<file.json>   the importer's rows (a JSON array of row maps); reading a local file
//                        needs QML_XHR_ALLOW_FILE_READ=1. Without it a few hand-made rows stand in.
//   --view=states        (default) placeholder, a part with holes, an "issues" part, a failed part
//   --view=wide          the two-column layout, a rename in progress and a short, scrolled panel
Rectangle {
    id: page
    color: Theme.window

    function option(name) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
        }
        return ""
    }

    readonly property string view: option("view") || "states"
    property var rows: []

    readonly property var fallbackRows: [
        { name: "4 - flange", fileName: "4 - flange.dxf", partStatus: "loaded", statusNote: "",
          qty: 4, material: "", thickness: "", widthMm: 120, heightMm: 80,
          loops: [[{ x: 0, y: 0 }, { x: 120, y: 0 }, { x: 120, y: 80 }, { x: 0, y: 80 }],
                  [{ x: 50, y: 30 }, { x: 70, y: 30 }, { x: 70, y: 50 }, { x: 50, y: 50 }]],
          contourArea: 9600, holeArea: 400, netArea: 9200, contourCut: 400, holeCut: 80,
          totalCut: 480, holeCount: 1 },
        { name: "<b>Plate.dxf", fileName: "<b>Plate.dxf", partStatus: "failed",
          statusNote: "No drawing entities found", qty: 1, widthMm: 0, heightMm: 0, loops: [] }
    ]

    function loadRows() {
        const path = option("rows")
        if (path === "") {
            rows = fallbackRows
            return
        }
        const request = new XMLHttpRequest()
        request.open("GET", "file://" + path, false)
        request.send()
        try {
            rows = JSON.parse(request.responseText)
        } catch (e) {
            console.warn("rows not read:", e)
            rows = fallbackRows
        }
    }

    function pick(name, status) {
        const byName = rows.findIndex(r => r.name === name)
        if (byName >= 0)
            return byName
        return rows.findIndex(r => r.partStatus === status)
    }

    // What a stock fill would have given the part.
    function stocked(index, material, thickness) {
        if (index < 0)
            return null
        const r = Object.assign({}, rows[index])
        if (!r.material)
            r.material = material
        if (!r.thickness)
            r.thickness = thickness
        return r
    }

    function store(panel, key, value) {
        const r = Object.assign({}, panel.part)
        r[key] = value
        panel.part = r
    }

    Component.onCompleted: loadRows()

    component Host: PartDetailPanel {
        onNameEdited: name => page.store(this, "name", name)
        onQuantityEdited: qty => page.store(this, "qty", qty)
        onCloseRequested: part = null
    }

    Row {
        visible: page.view === "states"
        x: 24
        y: 24
        spacing: 24

        // The widths the parts library gives the pane: 320 to 480 px.
        Host { width: 320; height: page.height - 48 }
        Host {
            width: 480; height: page.height - 48
            part: page.stocked(page.pick("4 - flange", "loaded"), "S235JR", "3 mm")
        }
        Host {
            width: 410; height: page.height - 48
            part: page.stocked(page.pick("", "issues"), "Stainless 1.4301", "")
        }
        Host {
            width: 320; height: page.height - 48
            part: page.stocked(page.pick("", "failed"), "", "")
        }
    }

    Row {
        visible: page.view === "wide"
        x: 24
        y: 24
        spacing: 24

        Host {
            width: 640; height: page.height - 48
            part: page.stocked(page.pick("ellipse_cover", "loaded"), "Aluminium 5754", "2 mm")
        }
        Host {
            id: renaming
            width: 410; height: page.height - 48
            part: page.stocked(page.pick("12x bracket", "loaded"), "S235JR", "3 mm")
        }
        Host {
            id: shortPanel
            width: 320; height: 520
            part: page.stocked(page.pick("2 - base frame", "loaded"), "S355", "8 mm")
        }
    }

    // Opens a rename and types into it, and scrolls the short panel, once the window is up.
    Timer {
        running: page.view === "wide"
        interval: 400
        onTriggered: {
            const field = page.findNamed(renaming, "nameField")
            field.nameEditing = true
            field.forceActiveFocus()
            field.selectAll()
            field.insert(field.length, " (left)")
            const scroll = page.findNamed(shortPanel, "scroll")
            scroll.contentY = 180
        }
    }

    function findNamed(root, name) {
        if (root.objectName === name)
            return root
        for (let i = 0; i < root.children.length; ++i) {
            const found = findNamed(root.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
