import QtQuick
import "reviewFixture.js" as Fixture
import "resultFixture.js" as Base

// The main window on the run and result routes over a made-up finished job in the fake
// controllers, for looking at them at every window size:
//   --route=nest | review | report | export (default report)
//   --state=result (default) | ready | placing       the Nesting page's run state
//   --collapsed   the side bar collapsed             --single   Review in Single Sheet
//   --outofdate   the result no longer matches its job
// The window is maximised; resize it from outside (xdotool) to the size to look at.
Item {
    id: page
    property var win: null

    function arg(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].indexOf("--" + name + "=") === 0)
                return args[i].substring(name.length + 3)
            if (args[i] === "--" + name)
                return "yes"
        }
        return fallback
    }

    function libraryRow(kind, index, qty) {
        const loop = []
        const flat = kind.make(0, 0).contour
        for (let i = 0; i + 1 < flat.length; i += 2)
            loop.push({ x: flat[i], y: flat[i + 1] })
        return { partId: kind.key, name: kind.name, fileName: kind.name.toLowerCase() + ".dxf",
                 qty: qty, selected: true, partStatus: "loaded", loops: [loop],
                 widthMm: kind.w, heightMm: kind.h, netArea: kind.w * kind.h * 0.8,
                 totalCut: 2 * (kind.w + kind.h), contourCut: 2 * (kind.w + kind.h),
                 holeCut: 0, holeCount: 0 }
    }

    // The first item under `item` that has the property `name`.
    function findWith(item, name) {
        if (item[name] !== undefined)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const found = findWith(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            const state = page.arg("state", "result")
            const sheets = Fixture.job([3, 1, 1, 1])
            let placed = 0
            for (const s of sheets)
                placed += s.parts
            nester.totalQuantity = placed
            nester.currentJobName = "Bracket run 12/3"
            nester.sheets = [{ row: 0, name: "Stock 3000", width: 3000, height: 1500,
                               thickness: 3, material: "S235", quantity: 1,
                               autoQuantity: false, enabled: true, isDefault: true }]
            partImporter.parts = Base.kinds.map((k, i) => page.libraryRow(k, i,
                                                                      [12, 8, 20, 16, 6, 40][i]))
            if (state === "placing") {
                nester.isRunning = true
                nester.progressTot = 312
                nester.progressPlaced = 117
                nester.progressCur = 121
                nester.resultSheets = sheets.slice(0, 2)
                nester.resultSummary = "Placed 117 / 312 parts across 2 sheets"
            } else if (state === "result") {
                nester.resultSheets = sheets
                nester.resultSummary = "Placed " + placed + " / " + placed + " parts across "
                                       + sheets.length + " sheets"
                nester.consolidationStatus = "Optimisation done — no sheet reduction was "
                    + "possible (6 sheets). Your saved report and DXF are up to date."
            }
            nester.resultOutOfDate = page.arg("outofdate", "") !== ""
            // The side bar restores its state from the settings store when it is made.
            appSettings.setValue("ui/sidebarCollapsed", page.arg("collapsed", "") !== "")
            page.win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
            page.win.showWorkspace()
            page.win.go(page.arg("route", "report"))
            if (page.arg("single", "") !== "")
                Qt.callLater(() => {
                    const review = page.findWith(page.win.contentItem, "singleSheet")
                    if (review)
                        review.singleSheet = true
                })
        }
    }
}
