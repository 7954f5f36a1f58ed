import QtQuick

// The main window with its busy overlay up, over the fake importer:
//   --mode=busy     a busy action ("Opening Bracket set for the north yard…")
//   --mode=import   an import of three files, the second being read
// --dark comes from the gallery.
Item {
    id: page
    property var win: null

    function arg(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].indexOf("--" + name + "=") === 0)
                return args[i].substring(name.length + 3)
        }
        return fallback
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            page.win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
            page.win.showWorkspace()
            page.win.go("parts")
            if (page.arg("mode", "busy") === "import") {
                partImporter.importTotal = 3
                partImporter.importDone = 1
                partImporter.importCurrentFile =
                    "bracket-left-mounting-plate-with-slots-revision-c-final-approved.dxf"
                partImporter.importing = true
            } else {
                // Held up without timers, for the picture.
                page.win.busyText = "Opening Bracket set for the north yard…"
            }
        }
    }
}
