import QtQml
import "../theme"
import "reportFigures.js" as Fig
import "reviewFigures.js" as Sums

// The report's figures for the sheet it shows: the sheet's part mix joined to the parts
// library, the table rows and their search, the cut split into contour and hole cut, areas,
// counts and weights, and the table's columns. The page binds its inputs and reads the rest.
QtObject {
    // Every physical sheet of the result, and the one shown (null when there is none).
    property var sheets: []
    property var sheet: null
    // The parts library rows; empty without an importer.
    property var parts: []
    property string searchText: ""

    // Indexed once per change of the library, so the join is one lookup per part-mix entry.
    readonly property var partInfo: Fig.partInfo(parts)
    readonly property var sheetRows: Fig.sheetRows(sheet, partInfo)
    readonly property var tableRows: sheetRows
    readonly property var filteredRows: Fig.filterRows(tableRows, searchText)
    readonly property var cutByLayer: Fig.cutByLayer(sheetRows, partInfo, [
        { label: qsTr("Outer Cut (contours)"), color: Theme.danger },
        { label: qsTr("Inner Cut (holes)"), color: Theme.primary }
    ])
    readonly property real sheetArea: Fig.sheetArea(sheet)
    readonly property real usedArea: Fig.usedArea(sheet)
    readonly property int uniqueOnSheet: sheetRows.length
    readonly property int totalPlacedAll: Fig.totalPlaced(sheets)
    readonly property bool weightKnown: Fig.weightKnown(sheet)
    readonly property var jobWeights: Sums.jobWeights(sheets)
    // One definition drives the header and every row, so the two cannot fall out of step.
    readonly property var columns: [
        { title: "#", w: 28 },
        { title: qsTr("Preview"), w: 60 },
        { title: qsTr("Part Name"), w: 130, grow: true },
        { title: qsTr("On Sheet"), w: 62, right: true },
        { title: qsTr("Requested"), w: 68, right: true },
        { title: qsTr("Nested"), w: 58, right: true },
        { title: qsTr("Remaining"), w: 70, right: true },
        { title: qsTr("Size (mm)"), w: 96, right: true },
        { title: qsTr("Area (mm²)"), w: 84, right: true },
        { title: qsTr("Cut (mm)"), w: 78, right: true },
        { title: qsTr("Holes"), w: 50, right: true },
        { title: qsTr("Weight (kg)"), w: 80, right: true }
    ]
    // Below this width the table scrolls sideways rather than squeezing its columns.
    readonly property real tableMinWidth: Fig.tableMinWidth(columns, Theme.space2)

    function areaInM2(mm2) { return Fig.areaInM2(mm2) }
    function pieceKg(netAreaMm2) { return Fig.pieceKg(sheet, netAreaMm2) }
}
