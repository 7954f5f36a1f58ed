import QtQuick
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/widgets"
import "resultFixture.js" as Fixture

// Gallery of the nest result views over a made-up six-sheet result put into the fake
// controller: the run console's result panel in each run state beside a large zoomable sheet
// view and a row of thumbnails.
//   --state=empty | busy | placing | optimising | settled (default)
//   --sheet=N      the sheet of the large view (0-based)        --zoom=F   its zoom factor
//   --pan=X,Y      its pan in pixels                             --labels=ids | order
//   --panel-sheet=N  the panel's selected sheet
Rectangle {
    id: page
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

    Component.onCompleted: {
        nester.progressTot = 312
        nester.progressPlaced = 117
        nester.progressCur = 121
        switch (state_) {
        case "empty":
            break
        case "busy":
            nester.isRunning = true
            nester.progressPlaced = 0
            nester.progressCur = 4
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
        default:
            nester.resultSheets = sheets
            nester.resultSummary = "Placed 312 / 312 parts across 6 sheets"
            nester.consolidationStatus = "Optimisation done — no sheet reduction was possible "
                + "(6 sheets). Your saved report and DXF are up to date."
        }
        panel.currentSheet = Number(option("panel-sheet", "0"))
        large.sheetIndex = Number(option("sheet", "0"))
        large.zoomFactor = Number(option("zoom", "1"))
        const pan = option("pan", "0,0").split(",")
        large.panX = Number(pan[0])
        large.panY = Number(pan[1])
        large.fit()
    }

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.space6
        spacing: Theme.space6

        NestResultPanel {
            id: panel
            Layout.preferredWidth: 900
            Layout.fillHeight: true
            Layout.maximumHeight: 760
            Layout.alignment: Qt.AlignTop
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.space4

            NestResultCanvas {
                id: large
                Layout.fillWidth: true
                Layout.fillHeight: true
                zoomable: true
                pageable: true
                showPartIds: page.option("labels", "") === "ids"
                showCutOrder: page.option("labels", "") === "order"
                onPageRequested: (delta) => sheetIndex = Math.max(0, Math.min(sheetCount - 1,
                                                                             sheetIndex + delta))
            }

            Flow {
                Layout.fillWidth: true
                spacing: Theme.space3
                Repeater {
                    model: page.sheets.length
                    NestResultCanvas {
                        required property int index
                        width: 150
                        height: 84
                        compact: true
                        sheetIndex: index
                    }
                }
            }
        }
    }
}
