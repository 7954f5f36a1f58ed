import QtQuick
import "qrc:/theme"
import "qrc:/pages"
import "resultFixture.js" as Fixture

// Gallery of the Nesting page over the fake controllers and a made-up library and result.
//   --state=empty | ready | placing | optimising | stopping | settled (default)
//   --limit=MIN   a configured run time limit        --elapsed=MS   the controller's run clock
Rectangle {
    id: gallery
    color: Theme.window

    function option(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
        }
        return fallback
    }

    readonly property string state_: option("state", "settled")
    readonly property var sheets: Fixture.result(6)

    function libraryRow(kind, index, qty) {
        return { partId: kind.key, name: kind.name, fileName: kind.name.toLowerCase() + ".dxf",
                 qty: qty, selected: true, partStatus: index === 2 ? "issues" : "loaded",
                 loops: [kind.make(0, 0).contour.reduce((loop, v, i, flat) => {
                     if (i % 2 === 0)
                         loop.push({ x: flat[i], y: flat[i + 1] })
                     return loop
                 }, [])] }
    }

    Component.onCompleted: {
        nester.sheets = [{ row: 0, name: "Stock 3000", width: 3000, height: 1500, thickness: 3,
                           material: "S235", quantity: 1, autoQuantity: false, enabled: true,
                           isDefault: true }]
        nester.currentJobId = "gallery-job"
        nester.returns = { runElapsedMs: Number(option("elapsed", "0")),
                           runTimeLimitConfigured: option("limit", "") !== "",
                           runTimeLimitMinutes: Number(option("limit", "0")) }
        if (state_ !== "empty") {
            partImporter.parts = Fixture.kinds.map((k, i) => libraryRow(k, i, [12, 8, 20, 16, 6, 40][i]))
        }
        nester.progressTot = 312
        nester.progressPlaced = 117
        nester.progressCur = 121
        switch (state_) {
        case "empty":
        case "ready":
            break
        case "placing":
            nester.isRunning = true
            nester.resultSheets = sheets.slice(0, 2)
            nester.resultSummary = "Placed 117 / 312 parts across 2 sheets  ·  195 unplaced"
            break
        case "optimising":
            nester.isConsolidating = true
            nester.resultSheets = sheets
            nester.resultSummary = "Placed 312 / 312 parts across 6 sheets"
            nester.consolidationStatus = "This nest is finished and ready to export. Still trying "
                + "to fit it on fewer sheets — press Stop to finish now and keep this layout."
            break
        case "stopping":
            nester.isConsolidating = true
            nester.isCanceling = true
            nester.resultSheets = sheets
            nester.resultSummary = "Placed 312 / 312 parts across 6 sheets"
            break
        default:
            nester.resultSheets = sheets
            nester.resultSummary = "Placed 312 / 312 parts across 6 sheets"
            nester.consolidationStatus = "Optimisation done — no sheet reduction was possible "
                + "(6 sheets). Your saved report and DXF are up to date."
        }
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: NestingPage {}
    }
}
