import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/widgets"

// Gallery page of the parts list over sample rows, with the theme passed in as the parts
// library does.
//
//   --view=grid|list     the view (default grid)
//   --width=<px>         the list's width (default 1072)
//   --filter=<tab>       the status tab; --search=<text> the search
//   --rows=none          an empty library
//   --pinned             the table header in a strip above the list, as the page holds it
//   --dialog=single|bulk opens a removal dialog after start
Rectangle {
    id: page
    color: Theme.window

    function option(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i] === "--" + name)
                return "1"
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
        }
        return fallback
    }

    function ring(cx, cy, r, n) {
        const pts = []
        for (let i = 0; i < n; ++i) {
            const a = 2 * Math.PI * i / n
            pts.push({ x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) })
        }
        return pts
    }

    function box(x, y, w, h) {
        return [{ x: x, y: y }, { x: x + w, y: y }, { x: x + w, y: y + h }, { x: x, y: y + h }]
    }

    readonly property var sampleRows: [
        { partId: "1", name: "Mounting bracket", fileName: "12x mounting-bracket.dxf",
          partStatus: "loaded", qty: 12, material: "S235JR", thickness: "3 mm", widthMm: 120,
          heightMm: 80, selected: true,
          loops: [[{ x: 0, y: 0 }, { x: 120, y: 0 }, { x: 120, y: 25 }, { x: 30, y: 25 },
                   { x: 30, y: 80 }, { x: 0, y: 80 }], ring(15, 12, 5, 16), ring(100, 12, 5, 16)] },
        { partId: "2", name: "Flange DN80", fileName: "flange-dn80.dxf", partStatus: "loaded",
          qty: 4, material: "Stainless 1.4301", thickness: "2 mm", widthMm: 200, heightMm: 200,
          selected: true,
          loops: [ring(100, 100, 100, 48), ring(100, 100, 45, 32), ring(100, 25, 8, 16),
                  ring(175, 100, 8, 16), ring(100, 175, 8, 16), ring(25, 100, 8, 16)] },
        { partId: "3", name: "Gusset", fileName: "gusset.svg", partStatus: "issues",
          statusNote: "2 open paths skipped", qty: 20000, material: "", thickness: "",
          widthMm: 90, heightMm: 90, selected: false,
          loops: [[{ x: 0, y: 0 }, { x: 90, y: 0 }, { x: 0, y: 90 }]] },
        { partId: "4", name: "Cover plate with a rather long name for a narrow column",
          fileName: "cover-plate-rev-c-final-2026.dxf", partStatus: "loaded", qty: 2,
          material: "Aluminium 5754", thickness: "1.5 mm", widthMm: 640, heightMm: 420,
          selected: false, loops: [box(0, 0, 640, 420), box(40, 40, 120, 80), box(480, 300, 120, 80)] },
        { partId: "5", name: "Damaged drawing", fileName: "broken.dxf", partStatus: "failed",
          statusNote: "No closed contours found", qty: 1, widthMm: 0, heightMm: 0,
          selected: false, loops: [] },
        { partId: "6", name: "Washer M10", fileName: "washer-m10.dxf", partStatus: "loaded",
          qty: 250, material: "S235JR", thickness: "2 mm", widthMm: 20, heightMm: 20,
          selected: true, loops: [ring(10, 10, 10, 32), ring(10, 10, 5.3, 24)] },
        { partId: "7", name: "Side rail", fileName: "side-rail.dxf", partStatus: "issues",
          statusNote: "1 sliver(s) removed", qty: 8, material: "S355", thickness: "4 mm",
          widthMm: 1200, heightMm: 60, selected: false,
          loops: [box(0, 0, 1200, 60), ring(40, 30, 6, 16), ring(600, 30, 6, 16), ring(1160, 30, 6, 16)] },
        { partId: "8", name: "Spacer", fileName: "spacer.dxf", partStatus: "loaded", qty: 16,
          material: "S235JR", thickness: "3 mm", widthMm: 50, heightMm: 30, selected: false,
          loops: [box(0, 0, 50, 30), box(20, 10, 10, 10)] },
    ]

    readonly property bool pinned: option("pinned", "") !== ""

    Component.onCompleted: {
        partImporter.parts = option("rows", "") === "none" ? [] : sampleRows
    }

    Rectangle {
        id: strip
        visible: page.pinned && list.viewMode === "list" && list.filteredCount > 0
        x: 24
        y: 24
        width: list.width
        height: 40
        color: "transparent"
        Component.onCompleted: if (page.pinned) list.pinHeaderTo(strip)
    }

    Flickable {
        id: scroller
        x: 24
        y: page.pinned ? 64 : 24
        width: list.width
        height: page.height - y - 24
        contentHeight: list.implicitHeight
        clip: true

        Rectangle {
            width: list.width
            height: list.implicitHeight
            color: list.viewMode === "list" ? Theme.surface : "transparent"
            radius: 8
        }

        PartList {
            id: list
            width: Number(page.option("width", "1072"))
            viewMode: page.option("view", "grid")
            filter: page.option("filter", "all")
            searchText: page.option("search", "")
            cardWidth: 240
            cardSpacing: Theme.cardSpacing
            currentRow: 1
            statusStyleFn: Theme.partStatusStyle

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
            borderColor: Theme.border
            textColor: Theme.text
            mutedColor: Theme.muted
            faintColor: Theme.faint
            accentColor: Theme.primary
            accentHover: Theme.primaryHover
            accentPressed: Theme.primaryDark
            accentTextColor: Theme.textOnPrimary
            accentSoft: Theme.primarySoft
            hoverColor: Theme.hoverAlt
            hoverSurfaceColor: Theme.surfaceSoft
            pressedColor: Theme.pressed
            borderStrongColor: Theme.borderStrong
            starColor: Theme.star
            dividerColor: Theme.divider
            previewFill: Theme.previewFill
            previewStroke: Theme.previewStrokeLine
            dangerColor: Theme.danger
            dangerSoftColor: Theme.dangerSoft
            headerBg: Theme.surfaceSoft
        }
    }

    Text {
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 8
        text: "list width " + list.width + " · " + list.viewMode + " · " + list.filteredCount + " shown"
        color: Theme.faint
        font.family: Theme.fontUi
        font.pixelSize: 11
    }

    Timer {
        interval: 400
        running: page.option("dialog", "") !== ""
        onTriggered: {
            if (page.option("dialog", "") === "single")
                list.removeRow(3)
            else
                list.requestRemoveSelected()
        }
    }
}
