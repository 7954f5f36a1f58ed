import QtQuick
import "qrc:/theme"
import "qrc:/pages"

// Gallery page of the sheet setup page's add/edit form.
//
//   --view=add        a blank form over the seeded library
//   --view=edit       a preset with per-side margins open for editing (Delete Sheet shown)
//   --view=custom     a one-off 1234 × 2000 offcut: the Custom size row
//   --view=collision  a new sheet named after an existing one: the name error
//   --view=perside    the same preset; prints where its Left box sits, so that a pointer can
//                     be moved there from outside to light that edge
// The window width decides the layout; run with --size 1099x1080 for the stacked one.
// --window=N takes N as the window's width instead of the page's, as beside the side bar.
Rectangle {
    id: gallery
    color: Theme.window

    function option(name) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
        }
        return ""
    }

    readonly property string view: option("view") || "add"

    Binding {
        target: Theme
        property: "windowWidth"
        value: gallery.option("window") !== "" ? parseInt(gallery.option("window")) : gallery.width
    }

    SheetSetupPage {
        id: page
        anchors.fill: parent
    }

    Timer {
        running: gallery.view === "perside"
        interval: 1500
        onTriggered: {
            const box = gallery.findChild(page, "leftBox")
            const p = box.mapToItem(null, box.width / 2, box.height - 12)
            console.log("leftBox at", Math.round(p.x), Math.round(p.y))
        }
    }

    Component.onCompleted: {
        if (typeof nester !== "undefined" && nester)
            nester.returns["materialDensity"] = 7.85
        MockBackend.sheetPresets = [
            { presetId: "MS-STD", name: "MS Standard", material: "Mild Steel", materialShort: "MS",
              length: 2500, width: 1250, thickness: "2", margin: 5, gap: 5, isDefault: true, favorite: true },
            { presetId: "SS-STD", name: "SS Standard", material: "Stainless Steel", materialShort: "SS",
              length: 3000, width: 1500, thickness: "3", margin: 10,
              margins: { top: 10, right: 3, bottom: 10, left: 20 }, gap: 5, isDefault: false, favorite: false },
            { presetId: "AL-THIN", name: "Aluminium Thin", material: "Aluminium", materialShort: "Aluminium",
              length: 2500, width: 1250, thickness: "1.5", margin: 3, gap: 4, isDefault: false, favorite: false },
            { presetId: "OFFCUT", name: "Offcut rack B", material: "Brass", materialShort: "Brass",
              length: 1234, width: 2000, thickness: "0.8", margin: 8, gap: 3, isDefault: false, favorite: false }
        ]
        if (view === "custom") {
            page.openEditDialog(MockBackend.sheetPresets[3])
        } else if (view === "edit" || view === "perside") {
            page.openEditDialog(MockBackend.sheetPresets[1])
        } else {
            page.openAddDialog()
            if (view === "collision")
                findChild(page, "sheetDialog").fName = "  ms standard  "
        }
    }

    function findChild(root, name) {
        if (root.objectName === name)
            return root
        const kids = root.children
        for (let i = 0; i < kids.length; ++i) {
            const found = findChild(kids[i], name)
            if (found)
                return found
        }
        return null
    }
}
