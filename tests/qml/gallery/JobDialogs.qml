import QtQuick

// The main window with one of its job or update questions open over the home page:
// --dialog=overwrite-new | overwrite-open | fork | reopen | rename | delete | update |
// update-required | install. --dark comes from the gallery.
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
            const w = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
            page.win = w
            w.showWorkspace()
            const rows = []
            for (let i = 0; i < 3; ++i)
                rows.push({ partId: "p" + i, name: "Bracket " + i, fileName: "bracket" + i + ".dxf",
                            partStatus: "loaded", selected: true })
            updater.currentVersion = "1.4.2"
            updater.latestVersion = "2.0.0"
            updater.releaseNotes = "Faster nesting of parts with many holes; DXF export keeps layer names."
            nester.returns = { jobById: { name: "Gusset plates – 6 mm S355", status: "exported" },
                               loadSavedJobById: true }
            switch (page.arg("dialog", "overwrite-new")) {
            case "overwrite-new":
                partImporter.parts = rows
                w.newJob()
                break
            case "overwrite-open":
                partImporter.parts = rows.slice(0, 1)
                w.openJob("job-7")
                break
            case "fork":
                nester.forkDecisionRequested("Gusset plates – 6 mm S355", 2)
                break
            case "reopen":
                nester.resultSheets = [{ sheetIndex: 0 }]
                w.openJob("job-7")
                break
            case "rename":
                w.pageRouter.jobActionRequested("job-7", "rename")
                break
            case "delete":
                w.pageRouter.jobActionRequested("job-7", "delete")
                break
            case "update":
                updater.updateFound(true)
                break
            case "update-required":
                updater.required = true
                updater.updateFound(true)
                break
            case "install":
                updater.downloadReady()
                break
            }
            raiser.start()
        }
    }
    // Over the gallery's own window, whichever the window system mapped last.
    Timer {
        id: raiser
        interval: 600
        onTriggered: {
            page.win.raise()
            page.win.requestActivate()
        }
    }
}
