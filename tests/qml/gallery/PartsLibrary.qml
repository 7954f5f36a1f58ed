import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/pages"

// Gallery page of the parts library page over the fake importer.
//
//   --rows=none          an empty library (default: a small mixed library)
//   --tab=<0..3>         the status tab (All Parts, Loaded, Issues, Failed)
//   --current=<row>      the part the pane shows (default 1)
//   --tick=<r,r,…>       rows ticked in addition to the sample's own
//   --chooser            opens the import (the fallback dialog where no chooser exists)
//   --search=<text>      the search field's text
//   --sort=<0..6>        the sort choice; --sort-open shows its list open
//   --grid               the card grid instead of the table
//   --machine=<n>        the machine quantity (default 1)
//   --shell              the whole main window on "parts" instead of the bare page
//   --importing          with --shell: an import of four files under way
//   --window=<px>        the main window width the theme's breakpoints see (default: the page's)
// --dark and --size come from the gallery.
Rectangle {
    id: gallery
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

    function measured(row) {
        const w = row.widthMm, h = row.heightMm
        const r = Object.assign({ contourArea: w * h * 0.8, holeArea: w * h * 0.05,
                                  netArea: w * h * 0.75, contourCut: 2 * (w + h),
                                  holeCut: (w + h) * 0.3, totalCut: 2.3 * (w + h),
                                  holeCount: Math.max(0, row.loops.length - 1),
                                  statusNote: "" }, row)
        return r
    }

    readonly property var sampleRows: [
        { partId: "a1", name: "Mounting bracket", fileName: "12x mounting-bracket.dxf",
          partStatus: "loaded", fileNote: "No unit in the drawing \u2014 read as millimetres", qty: 12, material: "Mild Steel", thickness: "2 mm", widthMm: 120,
          heightMm: 80, selected: true,
          loops: [[{ x: 0, y: 0 }, { x: 120, y: 0 }, { x: 120, y: 25 }, { x: 30, y: 25 },
                   { x: 30, y: 80 }, { x: 0, y: 80 }], ring(15, 12, 5, 16), ring(100, 12, 5, 16)] },
        { partId: "a2", name: "Flange DN80", fileName: "4x flange-dn80.dxf", partStatus: "loaded",
          qty: 4, material: "Stainless Steel", thickness: "3 mm", widthMm: 200, heightMm: 200,
          selected: true,
          loops: [ring(100, 100, 100, 48), ring(100, 100, 45, 32), ring(100, 25, 8, 16),
                  ring(175, 100, 8, 16), ring(100, 175, 8, 16), ring(25, 100, 8, 16)] },
        { partId: "a3", name: "Gusset", fileName: "gusset.svg", partStatus: "issues",
          statusNote: "2 open cut line(s) inside this part are not cut",
          fileNote: "Outline not closed at 212, 40, 60 \u00D7 30 mm (ends 0.8 mm apart) \u2014 left out", qty: 6, material: "Mild Steel", thickness: "2 mm",
          widthMm: 90, heightMm: 90, selected: false,
          loops: [[{ x: 0, y: 0 }, { x: 90, y: 0 }, { x: 0, y: 90 }]] },
        { partId: "a4", name: "Cover plate", fileName: "2x cover-plate-rev-c.dxf",
          partStatus: "loaded", qty: 2, material: "Aluminium", thickness: "1.5 mm", widthMm: 1880.3,
          heightMm: 1418.8, selected: true,
          loops: [box(0, 0, 1880.3, 1418.8), box(120, 120, 360, 240), box(1400, 1000, 360, 240)] },
        { partId: "a5", name: "broken", fileName: "broken.dxf", partStatus: "failed",
          statusNote: "No closed contours found", qty: 1, widthMm: 0, heightMm: 0,
          selected: false, loops: [] },
        { partId: "a6", name: "Washer M10", fileName: "250x washer-m10.dxf", partStatus: "loaded",
          statusNote: "2 text(s) cut as outlines", qty: 250, material: "Mild Steel", thickness: "2 mm", widthMm: 20, heightMm: 20,
          selected: true, loops: [ring(10, 10, 10, 32), ring(10, 10, 5.3, 24)] },
        { partId: "a7", name: "Side rail", fileName: "8x side-rail.dxf", partStatus: "issues",
          statusNote: "1 sliver(s) removed", qty: 8, material: "Mild Steel", thickness: "2 mm",
          widthMm: 1200, heightMm: 60, selected: false,
          loops: [box(0, 0, 1200, 60), ring(40, 30, 6, 16), ring(600, 30, 6, 16),
                  ring(1160, 30, 6, 16)] },
        { partId: "a8", name: "logo-plate", fileName: "logo-plate.svg", partStatus: "failed",
          statusNote: "File could not be opened", qty: 1, widthMm: 0, heightMm: 0,
          selected: false, loops: [] }
    ]

    function rows() {
        if (option("rows", "") === "none")
            return []
        const ticks = option("tick", "").split(",").filter(t => t !== "").map(Number)
        return sampleRows.map((r, i) => {
            const row = measured(r)
            if (ticks.indexOf(i) >= 0)
                row.selected = true
            return row
        })
    }

    property var page: null
    property var win: null

    Component {
        id: pageComponent
        PartsLibraryPage { anchors.fill: parent }
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            partImporter.parts = gallery.rows()
            partImporter.machineQuantity = Number(gallery.option("machine", "1"))
            // What the importer would report: ticked rows that did not fail, each at least once.
            partImporter.totalQuantity = partImporter.parts
                .filter(p => p.selected && p.partStatus !== "failed")
                .reduce((sum, p) => sum + Math.max(1, p.qty), 0)
            if (gallery.option("shell", "") !== "") {
                gallery.win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
                gallery.win.showWorkspace()
                gallery.win.go("parts")
                gallery.page = gallery.win.currentPageItem !== undefined
                               ? gallery.win.currentPageItem : null
                if (gallery.option("importing", "") !== "") {
                    partImporter.importTotal = 4
                    partImporter.importDone = 2
                    partImporter.importCurrentFile = "2x Plate #1 50%.dxf"
                    partImporter.importing = true
                }
                return
            }
            Theme.windowWidth = Number(gallery.option("window", String(gallery.width)))
            gallery.page = pageComponent.createObject(gallery)
            const tab = Number(gallery.option("tab", "0"))
            const tabs = gallery.findNamed(gallery.page, "partsTabs")
            if (tabs)
                tabs.currentIndex = tab
            const list = gallery.findNamed(gallery.page, "partList")
            if (list)
                list.currentRow = Number(gallery.option("current", "1"))
            const search = gallery.findNamed(gallery.page, "searchField")
            if (search)
                search.text = gallery.option("search", "")
            const sort = gallery.findNamed(gallery.page, "sortCombo")
            if (sort) {
                sort.currentIndex = Number(gallery.option("sort", "0"))
                if (gallery.option("sort-open", "") !== "")
                    sort.popup.open()
            }
            const toggle = gallery.findNamed(gallery.page, "viewToggle")
            if (toggle)
                toggle.gridView = gallery.option("grid", "") !== ""
            if (gallery.option("chooser", "") !== "")
                gallery.page.openImportDialog()
        }
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findNamed(kids[i], name)
            if (found)
                return found
        }
        return null
    }
}
