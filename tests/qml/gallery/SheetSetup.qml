import QtQuick
import "qrc:/theme"
import "qrc:/pages"
import "qrc:/widgets"

// Gallery page of the sheet setup page and its drawings.
//
//   --view=empty      the page with an empty preset library (the add tile alone, no panel)
//   --view=full       the page with a long library: mixed sizes, a portrait sheet, per-side
//                     margins, a long name and a card without a short code
//   --view=drawings   the to-scale drawing at several sheet sizes and states, and the decorative
//                     sheet at the export page's settings and at two others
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

    readonly property string view: option("view") || "full"

    function preset(id, name, material, shortCode, length, width, thickness, margin, gap, extra) {
        const p = { presetId: id, name: name, material: material, materialShort: shortCode,
                    length: length, width: width, thickness: thickness, margin: margin, gap: gap,
                    isDefault: false, favorite: false }
        for (const key in extra)
            p[key] = extra[key]
        return p
    }

    Component.onCompleted: {
        if (view === "empty") {
            MockBackend.sheetPresets = []
        } else if (view === "full") {
            MockBackend.sheetPresets = [
                preset("MS-STD", "MS Standard", "Mild Steel", "MS", 2500, 1250, "2", 5, 5),
                preset("SS-STD", "SS Standard", "Stainless Steel", "SS", 3000, 1500, "3", 5, 5,
                       { isDefault: true, margins: { top: 10, right: 3, bottom: 10, left: 3 } }),
                preset("AL-THIN", "Aluminium Thin", "Aluminium", "Aluminium", 2500, 1250, "1.5", 3, 4),
                preset("ACR-3", "Acrylic 3mm", "Acrylic", "Acrylic", 2500, 1250, "3", 3, 3),
                preset("PORTRAIT", "Upright offcut rack", "Mild Steel", "MS", 1500, 3000, "4", 10, 6),
                preset("JUMBO", "Jumbo plate for the big table, second shift", "Stainless Steel",
                       "1.4301 brushed", 6000, 2000, "8", 15, 8),
                preset("NOSHORT", "<b>Customer</b> stock", "Copper", undefined, 2000, 1000, "1", 5, 5),
                preset("BRASS", "Brass 0.8", "Brass", "CuZn", 2000, 1000, "0.8", 4, 2)
            ]
        }
    }

    SheetSetupPage {
        visible: gallery.view !== "drawings"
        anchors.fill: parent
    }

    component Labelled: Column {
        property string caption: ""
        default property alias content: holder.data
        spacing: 6
        Text {
            text: caption
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
        Item {
            id: holder
            width: childrenRect.width
            height: childrenRect.height
        }
    }

    Flow {
        visible: gallery.view === "drawings"
        x: 24
        y: 24
        width: gallery.width - 48
        spacing: 24

        Labelled {
            caption: "3000 × 1500, margins 5, gap 5 (288 × 250)"
            SheetSizePreview { width: 288; height: 250; sheetLength: 3000; sheetWidth: 1500 }
        }
        Labelled {
            caption: "1500 × 3000 upright"
            SheetSizePreview { width: 288; height: 250; sheetLength: 1500; sheetWidth: 3000 }
        }
        Labelled {
            caption: "1000 × 2000, margins 20, gap 10 (330 × 300)"
            SheetSizePreview { width: 330; height: 300; sheetLength: 1000; sheetWidth: 2000
                               margin: 20; gap: 10 }
        }
        Labelled {
            caption: "6000 × 2000 in the panel's 288 px"
            SheetSizePreview { width: 288; height: 250; sheetLength: 6000; sheetWidth: 2000; margin: 15 }
        }
        Labelled {
            caption: "400 × 300 offcut, per-side margins, left edited"
            SheetSizePreview { width: 288; height: 250; sheetLength: 400; sheetWidth: 300
                               marginTop: 40; marginRight: 10; marginBottom: 20; marginLeft: 60
                               activeSide: "left"; gap: 12 }
        }
        Labelled {
            caption: "margins too large"
            SheetSizePreview { width: 288; height: 250; sheetLength: 1000; sheetWidth: 500
                               marginLeft: 500; marginRight: 500 }
        }
        Labelled {
            caption: "no sheet (length 0)"
            SheetSizePreview { width: 288; height: 250; sheetLength: 0; sheetWidth: 1500 }
        }
        Labelled {
            caption: "decorative sheet: seed 11, fill 0.82 (export page)"
            SheetPreview { width: 420; height: 250; seed: 11; fillAmount: 0.82 }
        }
        Labelled {
            caption: "seed 0, fill 0.75, 300 × 100"
            SheetPreview { width: 300; height: 100 }
        }
        Labelled {
            caption: "seed 4, fill 1"
            SheetPreview { width: 300; height: 160; seed: 4; fillAmount: 1 }
        }
    }
}
