import QtQuick
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/pages"

// Stands in for the report page's root where the tests need only its figures: the sheet and
// result properties are plain settable ones, and the figures, the parts table and the summary
// column are wired exactly as the page wires them.
Item {
    id: page

    property bool hasEngine: true
    property bool hasImporter: true
    property var sheets: []
    property int currentSheet: 0
    readonly property int sheetCount: sheets ? sheets.length : 0
    readonly property var sheet: currentSheet >= 0 && currentSheet < sheetCount
                                 ? sheets[currentSheet] : null
    readonly property var stock: sheet
    readonly property int partsOnSheet: sheet ? Number(sheet.parts) || 0 : 0
    property string positionText: ""

    readonly property alias partInfo: figures.partInfo
    readonly property alias sheetRows: figures.sheetRows
    readonly property alias tableRows: figures.tableRows
    readonly property alias filteredRows: figures.filteredRows
    readonly property alias cutByLayer: figures.cutByLayer
    readonly property alias sheetArea: figures.sheetArea
    readonly property alias usedArea: figures.usedArea
    readonly property alias uniqueOnSheet: figures.uniqueOnSheet
    readonly property alias totalPlacedAll: figures.totalPlacedAll
    readonly property alias weightKnown: figures.weightKnown
    readonly property alias jobWeights: figures.jobWeights
    readonly property alias columns: figures.columns
    readonly property alias tableMinWidth: figures.tableMinWidth

    function pieceKg(netAreaMm2) { return figures.pieceKg(netAreaMm2) }

    ReportFigures {
        id: figures
        sheets: page.sheets
        sheet: page.sheet
        parts: page.hasImporter ? partImporter.parts : []
        searchText: partsCard.searchText
    }

    // Drawn above the table when given, as the page draws its sheet view there.
    property Component sheetView: null
    // The table's height; it fills the column when there is no sheet view.
    property real tableHeight: 300

    RowLayout {
        anchors.fill: parent
        spacing: Theme.space4

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.space4

            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                visible: page.sheetView !== null
                sourceComponent: page.sheetView
            }
            ReportPartsTable {
                id: partsCard
                objectName: "partsCard"
                host: page
                Layout.fillWidth: true
                Layout.fillHeight: page.sheetView === null
                Layout.preferredHeight: page.tableHeight
            }
        }
        ReportSummaryColumn {
            objectName: "summaryColumn"
            host: page
            Layout.preferredWidth: Theme.panelWidth
            Layout.fillHeight: true
        }
    }
}
