import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/widgets"

// Gallery page of the parts-list widgets with the theme's tokens passed in, as the parts
// library does: part tiles in every status and mark, real outlines at table-row size, the
// eight made-up outlines and the quantity field in each look.
//
//   --rows=<file.json>   the importer's rows (a JSON array of row maps) to show on the tiles;
//                        reading a local file needs QML_XHR_ALLOW_FILE_READ=1. Without it a few
//                        hand-made rows stand in.
//   --focus=qty          gives the focused-look quantity field the keyboard focus.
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

    function mm(v) {
        return v === undefined || v === null || !(v > 0) ? "\u2014" : Number(v).toFixed(1) + " mm"
    }

    property var rows: []

    readonly property var fallbackRows: [
        { name: "Bracket", fileName: "12x bracket.dxf", partStatus: "loaded", qty: 12,
          widthMm: 120, heightMm: 80, loops: [[{ x: 0, y: 0 }, { x: 120, y: 0 }, { x: 120, y: 80 },
                                               { x: 0, y: 80 }]] },
        { name: "<b>Plate.dxf", fileName: "<b>Plate.dxf", partStatus: "failed",
          statusNote: "No drawing entities found", qty: 1, loops: [] }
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

    // The tiles to show: real rows, given stock where a shop would have set it, and marks.
    readonly property var tiles: {
        const pick = []
        const wanted = ["12x bracket", "4 - flange", "5 - motor mount", "3 - cover panel",
                        "2 - base frame", "20x washer", "8x gusset", "10x hinge leaf",
                        "cam_spline", "ellipse_cover", "nameplate_engraved", "sign_plate"]
        for (let w = 0; w < wanted.length; ++w) {
            const row = rows.find(r => r.name === wanted[w])
            if (row)
                pick.push(row)
        }
        for (let i = 0; i < rows.length; ++i) {
            if (rows[i].partStatus !== "loaded")
                pick.push(rows[i])
        }
        if (pick.length === 0)
            return rows
        return pick
    }

    Component.onCompleted: loadRows()

    component Heading: Text {
        color: Theme.muted
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontSmall
        font.weight: Theme.weightSemiBold
    }

    component Tile: PartCard {
        width: 210
        fontFamily: Theme.fontUi
        monoFontFamily: Theme.fontMono
        fontMicro: Theme.fontMicro
        fontTiny: Theme.fontTiny
        fontSmall: Theme.fontSmall
        fontBody: Theme.fontBody
        fontMedium: Theme.fontMedium_
        fontLarge: Theme.fontLarge
        surfaceColor: Theme.surface
        previewBg: Theme.surfaceSoft
        borderColor: Theme.divider
        textColor: Theme.text
        mutedColor: Theme.muted
        faintColor: Theme.faint
        accentColor: Theme.primary
        accentTextColor: Theme.textOnPrimary
        accentSoft: Theme.primarySoft
        hoverColor: Theme.hoverAlt
        hoverSurfaceColor: Theme.surfaceSoft
        pressedColor: Theme.pressed
        borderHoverColor: Theme.borderStrong
        previewFill: Theme.previewFill
        previewStroke: Theme.previewStrokeLine
        dangerColor: Theme.statusErrorFg
        dangerSoftColor: Theme.statusErrorBg
        statusPalette: Theme.partStatusStyle(partStatus)
    }

    component Qty: QtyField {
        fontFamily: Theme.fontUi
        fontSize: Theme.fontSmall
        textColor: Theme.text
        mutedColor: Theme.muted
        faintColor: Theme.faint
        borderColor: Theme.divider
        accentColor: Theme.primary
        surfaceColor: Theme.surface
        hoverColor: Theme.hoverAlt
        onModified: function (v) { value = v }
    }

    Column {
        x: Theme.pagePadding
        y: Theme.space5
        width: page.width - 2 * Theme.pagePadding
        spacing: Theme.space3

        Text {
            text: Theme.darkMode ? "Part widgets: dark" : "Part widgets: light"
            color: Theme.textStrong
            font.family: Theme.fontDisplay
            font.pixelSize: Theme.fontH2
            font.weight: Theme.weightBold
        }

        Heading { text: "Part tiles (importer rows from samples/ and tests/data/parts; tiles 2–3 selected, 4 current, 5 both)" }

        Flow {
            width: parent.width
            spacing: 16

            Repeater {
                model: page.tiles

                delegate: Tile {
                    objectName: "tile" + index
                    readonly property bool stocked: index % 3 !== 2
                    partName: modelData.name || ""
                    partStatus: modelData.partStatus || ""
                    fileName: modelData.fileName || ""
                    statusNote: modelData.statusNote || ""
                    material: stocked ? (index % 2 ? "Stainless 1.4301" : "S235JR") : ""
                    thickness: stocked ? (index % 2 ? "1.5 mm" : "3 mm") : ""
                    dimX: page.mm(modelData.widthMm)
                    dimY: page.mm(modelData.heightMm)
                    quantity: modelData.qty || 0
                    geometry: modelData.loops
                    isSelected: index === 1 || index === 2 || index === 4 || modelData.partStatus === "failed"
                    isCurrent: index === 3 || index === 4
                }
            }

            // A status that none of the three names (letter case counts), and an empty palette.
            Tile {
                partName: "Status in capitals"
                partStatus: "Failed"
                fileName: "capitals.dxf"
                material: "Aluminium 5754"
                thickness: "2 mm"
                dimX: "88.0 mm"
                dimY: "12.5 mm"
                quantity: 0
            }
            Tile {
                partName: "Failed, no note"
                partStatus: "failed"
                fileName: "empty.dxf"
                isCurrent: true
            }
        }

        Heading { text: "Real outlines at table-row size (44 px, inset 0.08) and at detail size" }

        Row {
            spacing: 8
            Repeater {
                model: page.rows.filter(r => r.partStatus !== "failed").slice(0, 26)
                delegate: Rectangle {
                    width: 64
                    height: 44
                    radius: 6
                    color: Theme.surfaceSoft
                    border.width: 1
                    border.color: Theme.divider
                    PartPreview {
                        anchors.fill: parent
                        anchors.margins: 4
                        inset: 0.08
                        polygons: modelData.loops
                        fillColor: Theme.previewFill
                        strokeColor: Theme.previewStrokeLine
                    }
                }
            }
        }

        Row {
            spacing: Theme.space5

            Repeater {
                model: ["rect", "slotted", "flange", "triangle", "vent", "gear", "motor", "clamp"]

                delegate: Column {
                    spacing: 4
                    Rectangle {
                        width: 150
                        height: 104
                        radius: 8
                        color: Theme.surfaceSoft
                        border.width: 1
                        border.color: Theme.divider
                        PartPreview {
                            anchors.fill: parent
                            shape: modelData
                            fillColor: Theme.previewFill
                            strokeColor: Theme.previewStrokeLine
                        }
                    }
                    Heading { text: modelData }
                }
            }

            Column {
                spacing: 4
                Rectangle {
                    width: 300
                    height: 104
                    radius: 8
                    color: Theme.surfaceSoft
                    border.width: 1
                    border.color: Theme.divider
                    PartPreview {
                        anchors.fill: parent
                        polygons: {
                            const row = page.rows.find(r => r.name === "4 - flange")
                            return row ? row.loops : null
                        }
                        fillColor: Theme.previewFill
                        strokeColor: Theme.previewStrokeLine
                    }
                }
                Heading { text: "4 - flange, 300 × 104" }
            }
        }

        Heading { text: "Quantity field: read-only, at rest, 0 from the host, 9999, 10000 from the host, focused, at a table cell of 64 px" }

        Row {
            spacing: Theme.space6

            Repeater {
                model: [
                    { value: 12, editable: false },
                    { value: 5, editable: true },
                    { value: 0, editable: true },
                    { value: 9999, editable: true },
                    { value: 10000, editable: true },
                    { value: 1, editable: true, focused: true },
                    { value: 240, editable: true, width: 64 },
                ]

                delegate: Rectangle {
                    width: 120
                    height: 48
                    radius: 8
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.divider
                    Qty {
                        objectName: modelData.focused ? "focusedQty" : ""
                        anchors.centerIn: parent
                        width: modelData.width || 84
                        height: 30
                        value: modelData.value
                        editable: modelData.editable
                    }
                }
            }
        }
    }

    Timer {
        interval: 1500
        running: true
        onTriggered: {
            if (page.option("focus") === "qty") {
                const field = page.findByName(page, "focusedQty")
                if (field)
                    field.children[0].children[0].forceActiveFocus()
            }
        }
    }

    function findByName(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findByName(item.children[i], name)
            if (found)
                return found
        }
        return null
    }
}
