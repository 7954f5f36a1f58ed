import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "nestJobPanel.js" as Job
import "partNames.js" as Names

// The read-only card beside the result on the Nesting page. Before a run it shows the stock the
// next run will use and the parts that will go onto it; once a result exists it follows the
// selected result sheet: its stock as cut, its utilisation, and the parts placed on it. Its
// two buttons only ask to go to the pages that own the data.
Card {
    id: panel

    // Position in `nester.resultSheets` of the sheet to describe; negative for the next run.
    property int resultSheetIndex: -1
    // Part-to-part clearance in mm.
    property real partGap: 5.0
    // Edge margin in mm, shown while `edgeMarginText` is empty.
    property real edgeMargin: 0.0
    // The edge margin already formatted ("5 mm", "T 5 · R 10 · B 5 · L 10 mm").
    property string edgeMarginText: ""
    // The open job keeps a sheet, part gap and edge margins of its own, which edits of the
    // sheet presets leave alone.
    property bool keepsOwnSheet: false

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    readonly property bool hasImporter: typeof partImporter !== "undefined" && partImporter !== null
    readonly property bool busy: hasEngine && (nester.isRunning === true
                                               || nester.isConsolidating === true)
    readonly property var resultSheet: {
        if (!hasEngine || resultSheetIndex < 0)
            return null
        const sheets = nester.resultSheets
        if (!sheets || resultSheetIndex >= sheets.length)
            return null
        return sheets[resultSheetIndex]
    }
    readonly property bool showingResult: resultSheet !== null
    readonly property var sheet: showingResult ? resultSheet
                                               : (hasEngine ? Job.stockSheet(nester.sheets) : null)
    readonly property bool hasSheet: sheet !== null
    readonly property real sheetUtilization: showingResult ? Job.number(resultSheet.utilization) : 0
    readonly property int sheetPartCount: showingResult ? Job.number(resultSheet.parts) : 0
    readonly property real sheetNestedArea: showingResult
        ? sheetUtilization * Job.number(resultSheet.width) * Job.number(resultSheet.height) : 0
    readonly property color utilColor: Job.utilBand(sheetUtilization) === "success" ? Theme.success
                                       : Job.utilBand(sheetUtilization) === "warning" ? Theme.warning
                                       : Theme.danger
    // Read from the library's rows when rows come, go or are renamed, never on a result change
    // (once per finished sheet during a run) nor on a quantity edit.
    property var previewsByKey: ({})
    // The rows a run will nest, as the library holds them: an edit of a quantity changes the
    // row objects in place and raises `rowsRevision`.
    property var _selectedRows: []
    property int rowsRevision: 0
    readonly property var partRows: showingResult
        ? Job.resultRows(resultSheet.partMix, previewsByKey) : _selectedRows
    readonly property int totalQty: {
        rowsRevision
        return showingResult || !hasImporter || partImporter.totalQuantity === undefined
               ? Job.totalQuantity(partRows) : Number(partImporter.totalQuantity)
    }
    readonly property real aspect: Job.aspect(sheet)
    // The height below which the parts list or the buttons would run out of the card; a host
    // that cannot give it scrolls instead.
    readonly property real contentMinimumHeight: body.Layout.minimumHeight + 2 * Theme.space4

    signal navigate(string route)

    function formatArea(mm2) {
        return Job.formatArea(mm2)
    }

    function _readLibrary() {
        const rows = library.store.rows
        previewsByKey = Job.previewsByKey(rows)
        _selectedRows = Job.selectedRows(rows)
        rowsRevision += 1
    }

    // Only a tick or a name reaches past the edited rows: the list of rows to nest and the
    // previews found by name.
    function _followEdit(first, last, keys) {
        if (keys.indexOf("name") >= 0 || keys.indexOf("partId") >= 0)
            previewsByKey = Job.previewsByKey(library.store.rows)
        if (keys.indexOf("selected") >= 0 || keys.indexOf("partStatus") >= 0)
            _selectedRows = Job.placeSelected(_selectedRows, library.store.rows, first, last,
                                              library.rowReadLimit)
        rowsRevision += 1
    }

    LibraryRows {
        id: library
        importer: panel.hasImporter ? partImporter : null
        onReloaded: panel._readLibrary()
        onPatched: (first, last, keys) => panel._followEdit(first, last, keys)
    }

    function sheetText(key, fallback) {
        return Job.sheetText(sheet, key, fallback)
    }

    level: 1

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: Theme.space4
        spacing: Theme.space4

        ColumnLayout {
            objectName: "sheetBlock"
            Layout.fillWidth: true
            spacing: Theme.space3

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0

                Label {
                    objectName: "kicker"
                    Layout.fillWidth: true
                    text: panel.showingResult ? qsTr("Selected sheet") : qsTr("Stock for this run")
                    color: Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                    elide: Text.ElideRight
                }
                Label {
                    objectName: "sheetName"
                    Layout.fillWidth: true
                    text: panel.sheetText("name", panel.showingResult ? qsTr("Selected Sheet")
                                                                     : qsTr("No sheet"))
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.textStrong
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontH3
                    font.bold: true
                    elide: Text.ElideRight
                }
            }

            // The figures beside the proportion tile, placed by hand: in a row layout the list
            // kept the height it had before its values wrapped, and what follows the row was
            // drawn over the material, thickness and gap.
            Item {
                id: specRow
                readonly property real spacing: Theme.space3
                Layout.fillWidth: true
                implicitHeight: Math.max(specList.implicitHeight, tile.visible ? tile.height : 0)

                // The size as its value label draws it, for the tile to make room for.
                TextMetrics {
                    id: sizeMetrics
                    text: panel.hasSheet ? Job.sizeText(panel.sheet) : "—"
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    font.preferShaping: false
                }

                // A positioner rather than a column layout: a row whose value wraps to one more
                // line when the row learns its width is moved down at once, where a layout
                // would keep the height it had while it was placing the rows.
                Column {
                    id: specList
                    objectName: "specList"
                    width: tile.visible ? specRow.width - tile.width - specRow.spacing : specRow.width
                    spacing: Theme.space2

                    Repeater {
                        model: [
                            { key: "size", label: qsTr("Size"), minor: false,
                              value: panel.hasSheet ? Job.sizeText(panel.sheet) : "—" },
                            { key: "material", label: qsTr("Material"), minor: false,
                              value: panel.sheetText("material", qsTr("Not set")) },
                            { key: "thickness", label: qsTr("Thickness"), minor: false,
                              value: Job.thicknessText(panel.sheet, qsTr("Not set")) },
                            { key: "gap", label: qsTr("Part gap"), minor: true,
                              value: Number(panel.partGap).toFixed(2) + " mm" },
                            { key: "margin", label: qsTr("Edge margin"), minor: true,
                              value: panel.edgeMarginText !== ""
                                     ? panel.edgeMarginText
                                     : Number(panel.edgeMargin).toFixed(2) + " mm" }
                        ]
                        // A plain item rather than a row layout: a wrapped value takes its
                        // height from the width the column gives the row, which a row layout
                        // would only learn after it had already placed the rows.
                        delegate: Item {
                            id: specItem
                            required property var modelData
                            readonly property bool notSet: modelData.value === qsTr("Not set")
                            objectName: "spec_" + modelData.key
                            width: parent ? parent.width : 0
                            implicitWidth: specLabel.width + Theme.space2 + specValue.implicitWidth
                            implicitHeight: Math.max(specLabel.implicitHeight, specValue.implicitHeight)

                            Label {
                                id: specLabel
                                objectName: "specLabel"
                                width: 86
                                height: specValue.lineCount > 1 ? implicitHeight : parent.height
                                verticalAlignment: Text.AlignVCenter
                                text: specItem.modelData.label
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                                elide: Text.ElideRight
                            }
                            Label {
                                id: specValue
                                objectName: "specValue"
                                x: specLabel.width + Theme.space2
                                width: parent.width - x
                                height: parent.height
                                verticalAlignment: Text.AlignVCenter
                                text: specItem.modelData.value
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                font.pixelSize: Theme.fontSmall
                                // A size or four margins wrap rather than lose their end.
                                wrapMode: Text.WordWrap
                                color: specItem.notSet ? Theme.faint
                                                       : (specItem.modelData.minor ? Theme.muted : Theme.text)
                                font.family: specItem.modelData.minor && !specItem.notSet
                                             ? Theme.fontMono : Theme.fontUi
                                font.bold: !specItem.notSet && !specItem.modelData.minor
                            }
                        }
                    }
                }

                Rectangle {
                    id: tile
                    objectName: "proportionTile"
                    visible: panel.hasSheet
                    readonly property real tileWidth: Job.tileWidth(specRow.width, 86,
                                                                    sizeMetrics.advanceWidth + 1,
                                                                    Theme.space2 + Theme.space3)
                    anchors.right: parent.right
                    width: tileWidth
                    height: Job.tileHeight(panel.aspect, tileWidth)
                    radius: Theme.radiusSm
                    color: Theme.previewBg
                    border.width: Theme.borderWidth
                    border.color: Theme.previewBorder
                    clip: true

                    Rectangle {
                        objectName: "tileFill"
                        visible: panel.showingResult
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: Theme.borderWidth
                        height: Math.max(0, (tile.height - 2 * Theme.borderWidth)
                                            * Math.min(1, panel.sheetUtilization))
                        color: Theme.alpha(panel.utilColor, 0.28)

                        Behavior on height {
                            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
                        }
                    }

                    Label {
                        objectName: "aspectLabel"
                        anchors.centerIn: parent
                        visible: !panel.showingResult && panel.hasSheet
                        text: Job.aspectText(panel.aspect)
                        color: Theme.faint
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontMicro
                    }
                }
            }

            Label {
                objectName: "ownSheetNote"
                Layout.fillWidth: true
                visible: panel.keepsOwnSheet
                text: qsTr("This job keeps its own sheet, part gap and edge margins — edits of the sheet presets leave it alone.")
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
                wrapMode: Text.WordWrap
            }

            ColumnLayout {
                objectName: "outcomeBlock"
                visible: panel.showingResult
                Layout.fillWidth: true
                Layout.topMargin: Theme.space1
                spacing: Theme.space2

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space2

                    Label {
                        objectName: "utilFigure"
                        text: (panel.sheetUtilization * 100).toFixed(1)
                        color: panel.utilColor
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontH2
                        font.bold: true
                    }
                    Label {
                        Layout.alignment: Qt.AlignBottom
                        Layout.bottomMargin: 3
                        text: "%"
                        color: panel.utilColor
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontBody
                        font.bold: true
                    }
                    Item { Layout.fillWidth: true }
                    Label {
                        Layout.alignment: Qt.AlignBottom
                        Layout.bottomMargin: 3
                        text: qsTr("utilisation")
                        color: Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                    }
                }

                Rectangle {
                    id: track
                    objectName: "utilTrack"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 6
                    radius: 3
                    color: Theme.surfaceAlt

                    Rectangle {
                        objectName: "utilFill"
                        height: track.height
                        radius: track.radius
                        width: Math.max(track.height, track.width * Math.min(1, panel.sheetUtilization))
                        color: panel.utilColor

                        Behavior on width {
                            NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
                        }
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.space1
                    spacing: Theme.space3

                    Repeater {
                        model: panel.showingResult
                               ? [{ key: "placed", value: String(panel.sheetPartCount),
                                    caption: qsTr("Parts placed") },
                                  { key: "area", value: panel.formatArea(panel.sheetNestedArea),
                                    caption: qsTr("Nested area") }]
                               : []
                        delegate: ColumnLayout {
                            required property var modelData
                            objectName: "figure_" + modelData.key
                            Layout.fillWidth: true
                            spacing: 0

                            Label {
                                objectName: "figureValue"
                                Layout.fillWidth: true
                                text: modelData.value
                                color: Theme.text
                                font.family: Theme.fontMono
                                font.pixelSize: Theme.fontBody
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Label {
                                Layout.fillWidth: true
                                text: modelData.caption
                                color: Theme.faint
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontTiny
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            UiButton {
                objectName: "changeSheetButton"
                Layout.fillWidth: true
                visible: !panel.showingResult && !panel.busy
                text: qsTr("Change Sheet")
                icon.source: "qrc:/icons/common/edit.svg"
                onClicked: panel.navigate("sheets")
            }
        }

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.borderWidth
            Layout.topMargin: Theme.space1
            Layout.bottomMargin: -Theme.space1
            color: Theme.divider
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space2

            Label {
                objectName: "partsHeading"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: panel.showingResult ? qsTr("Parts on This Sheet") : qsTr("Parts to Nest")
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
                font.bold: true
                font.capitalization: Font.AllUppercase
                font.letterSpacing: 0.6
                elide: Text.ElideRight
            }
            Rectangle {
                objectName: "countBadge"
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: badgeLabel.implicitWidth + 2 * Theme.space3
                Layout.preferredHeight: 22
                radius: Theme.radiusPill
                color: Theme.primarySoft

                Label {
                    id: badgeLabel
                    objectName: "countLabel"
                    anchors.centerIn: parent
                    text: qsTr("%1 parts").arg(panel.totalQty)
                    color: Theme.primary
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                }
            }
        }

        ListView {
            id: list
            objectName: "partsList"
            visible: panel.partRows.length > 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 80
            clip: true
            spacing: 4
            model: panel.partRows
            ScrollBar.vertical: ScrollBar {
                id: listBar
                policy: ScrollBar.AsNeeded
            }

            delegate: RowLayout {
                id: row
                required property var modelData
                required property int index
                objectName: "partRow" + index
                width: list.width - (listBar.visible ? listBar.width + Theme.space2 : 0)
                height: 32
                spacing: Theme.space2

                Rectangle {
                    Layout.preferredWidth: 34
                    Layout.preferredHeight: 22
                    Layout.alignment: Qt.AlignVCenter
                    radius: Theme.radiusSm
                    color: Theme.surfaceSoft
                    border.width: Theme.borderWidth
                    border.color: Theme.border

                    PartPreview {
                        objectName: "rowPreview"
                        anchors.fill: parent
                        anchors.margins: 2
                        path: {
                            panel.rowsRevision
                            return row.modelData.previewPath || ""
                        }
                        pathWidth: Number(row.modelData.previewWidth) || 0
                        pathHeight: Number(row.modelData.previewHeight) || 0
                        fillColor: Theme.partFillFor(Names.tagged(row.modelData), row.index, true)
                        strokeColor: Theme.partLineFor(Names.tagged(row.modelData), row.index, true)
                    }
                }
                PartNameText {
                    objectName: "rowName"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    Layout.alignment: Qt.AlignVCenter
                    name: {
                        panel.rowsRevision
                        return String(row.modelData.name === undefined ? "" : row.modelData.name)
                    }
                    tag: {
                        panel.rowsRevision
                        return Number(row.modelData.nameTag) || 0
                    }
                    color: Theme.text
                    tagColor: Theme.faint
                    fontFamily: Theme.fontUi
                    pixelSize: Theme.fontSmall
                }
                Label {
                    objectName: "rowQty"
                    Layout.preferredWidth: 30
                    Layout.alignment: Qt.AlignVCenter
                    horizontalAlignment: Text.AlignRight
                    text: {
                        panel.rowsRevision
                        return String(Job.shownQuantity(row.modelData.qty))
                    }
                    color: Theme.muted
                    font.family: Theme.fontMono
                    font.pixelSize: Theme.fontSmall
                }
            }
        }

        ColumnLayout {
            objectName: "emptyParts"
            visible: panel.partRows.length === 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Theme.space2

            Item { Layout.fillHeight: true }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("No parts selected")
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Choose parts in the Parts Library before running a nest.")
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
                wrapMode: Text.WordWrap
            }
            Item { Layout.fillHeight: true }
        }

        UiButton {
            objectName: "partsButton"
            Layout.fillWidth: true
            visible: !panel.busy && !panel.showingResult
            text: panel.partRows.length > 0 ? qsTr("View All Parts") : qsTr("Go to Parts Library")
            onClicked: panel.navigate("parts")
        }
    }
}
