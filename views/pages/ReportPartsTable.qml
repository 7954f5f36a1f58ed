import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"
import "reportFigures.js" as Fig
import "resultFormats.js" as Fmt
import "../widgets/partNames.js" as Names

// The parts of the sheet the report shows, one row per distinct part with its counts, its
// measurements from the parts library and its weight, narrowed by a name search. The columns
// keep their widths on a narrow window and the table scrolls sideways, header and rows together.
Card {
    id: card

    // The report page: its rows, counts, columns and the weight of one piece.
    property var host: null
    // The search as typed; the page filters its rows with it.
    readonly property alias searchText: search.text
    readonly property var rows: host ? host.filteredRows : []
    readonly property var columns: host ? host.columns : []
    // The columns as shown: each at its declared width, or wider where its upper-case header
    // label needs more, so no title is cut short; header and rows share these widths.
    readonly property var shownColumns: columns.map(
        c => Object.assign({}, c, { w: Math.max(c.w, Math.ceil(headerMetrics.advanceWidth(
                                                     c.title.toUpperCase()))) }))
    readonly property real tableMinWidth: Fig.tableMinWidth(shownColumns, Theme.space2)
    readonly property int rowHeight: 46
    // The height that shows the title, the column header and three rows; a host that cannot
    // give it scrolls instead.
    readonly property real contentMinimumHeight: body.Layout.minimumHeight + 2 * Theme.space3

    function cellWidth(col, rowWidth) {
        const c = shownColumns[col]
        if (!c)
            return 0
        return c.w + (c.grow ? Math.max(0, rowWidth - tableMinWidth) : 0)
    }

    FontMetrics {
        id: headerMetrics
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontTiny
        font.letterSpacing: 0.4
    }

    level: 1

    component Cell: Text {
        property int col: 0
        property real rowWidth: 0
        width: card.cellWidth(col, rowWidth)
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        horizontalAlignment: card.columns[col] && card.columns[col].right ? Text.AlignRight
                                                                          : Text.AlignLeft
        elide: Text.ElideRight
        color: Theme.text
        font.family: Theme.fontMono
        font.pixelSize: Theme.fontSmall
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: Theme.space3
        spacing: Theme.space2

        // The search stands beside the title where both fit, else under it at full width, so
        // that neither cuts the other.
        GridLayout {
            id: titleRow
            readonly property bool wraps: width < tableTitle.implicitWidth + columnSpacing + 220
            Layout.fillWidth: true
            columns: wraps ? 1 : 2
            columnSpacing: Theme.space2
            rowSpacing: Theme.space2

            Text {
                id: tableTitle
                objectName: "tableTitle"
                Layout.fillWidth: true
                text: qsTr("Parts on this Sheet  (%1 unique / %2 total)")
                          .arg(card.host ? card.host.uniqueOnSheet : 0)
                          .arg(card.host ? card.host.partsOnSheet : 0)
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontLarge
                font.bold: true
            }

            UiTextField {
                id: search
                objectName: "search"
                // Fixed and right-aligned side by side; the wrap only toggles the fill, since a
                // grid that changes its columns keeps a cell's old stretch.
                Layout.preferredWidth: 220
                Layout.fillWidth: titleRow.wraps
                Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                placeholderText: qsTr("Search parts…")
                rightPadding: clearGlyph.visible ? clearGlyph.width + 2 * Theme.space2
                                                 : Theme.space3
                // A finished search should not keep holding the keyboard.
                Keys.onEscapePressed: event => {
                    if (text.length > 0)
                        text = ""
                    else
                        focus = false
                    event.accepted = true
                }

                Text {
                    id: clearGlyph
                    objectName: "clearSearch"
                    visible: search.text.length > 0
                    anchors.right: parent.right
                    anchors.rightMargin: Theme.space2
                    anchors.verticalCenter: parent.verticalCenter
                    text: "×"
                    color: Theme.muted
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontMedium_

                    MouseArea {
                        anchors.fill: parent
                        anchors.margins: -4
                        cursorShape: Qt.PointingHandCursor
                        onClicked: {
                            search.text = ""
                            search.focus = false
                        }
                    }
                }
            }
        }

        Flickable {
            id: tableScroll
            objectName: "tableScroll"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: tableColumn.Layout.minimumHeight
                                  + (hBar.visible ? hBar.height : 0)
            clip: true
            // The rows span the content, which is never narrower than the columns need, less
            // the rows' own scroll bar; taken from the content rather than from the list, whose
            // width the header would otherwise hold up.
            readonly property real rowWidth: contentWidth - partsTable.barWidth
            contentWidth: Math.max(width, card.tableMinWidth)
            contentHeight: height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.horizontal: ScrollBar {
                id: hBar
                objectName: "tableHBar"
                policy: tableScroll.contentWidth > tableScroll.width + 0.5 ? ScrollBar.AlwaysOn
                                                                           : ScrollBar.AlwaysOff
            }

            ColumnLayout {
                id: tableColumn
                width: tableScroll.contentWidth
                // Above the sideways bar, which would otherwise lie over the last row shown.
                height: tableScroll.height - (hBar.visible ? hBar.height : 0)
                spacing: Theme.space2

                Row {
                    id: header
                    objectName: "tableHeader"
                    readonly property real rowWidth: tableScroll.rowWidth
                    // Clear of the rows' scroll bar, so the labels stay over their cells.
                    Layout.rightMargin: partsTable.barWidth
                    spacing: Theme.space2

                    Repeater {
                        model: card.columns
                        Text {
                            required property int index
                            required property var modelData
                            width: card.cellWidth(index, header.rowWidth)
                            text: modelData.title
                            horizontalAlignment: modelData.right ? Text.AlignRight : Text.AlignLeft
                            elide: Text.ElideRight
                            color: Theme.faint
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontTiny
                            font.capitalization: Font.AllUppercase
                            font.letterSpacing: 0.4
                        }
                    }
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: Theme.borderWidth
                    color: Theme.divider
                }

                ListView {
                    id: partsTable
                    objectName: "partsTable"
                    readonly property bool barShown: contentHeight > height + 0.5
                    readonly property real barWidth: barShown ? vBar.width : 0
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 3 * card.rowHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: card.rows
                    ScrollBar.vertical: ScrollBar {
                        id: vBar
                        policy: partsTable.barShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                    }

                    delegate: Item {
                        id: row
                        required property int index
                        required property var modelData
                        readonly property real rowWidth: tableScroll.rowWidth
                        readonly property var kg: modelData.measured
                                                  && card.host ? card.host.pieceKg(modelData.netArea)
                                                               : -1
                        readonly property var rest: Fig.remaining(modelData)
                        width: rowWidth
                        height: card.rowHeight

                        Rectangle {
                            anchors.fill: parent
                            color: rowHover.hovered ? Theme.hover : "transparent"
                        }
                        HoverHandler {
                            id: rowHover
                        }
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: Theme.borderWidth
                            color: Theme.borderSoft
                        }

                        Row {
                            objectName: "cells"
                            anchors.fill: parent
                            spacing: Theme.space2

                            Cell {
                                objectName: "cellNo"
                                col: 0
                                rowWidth: row.rowWidth
                                text: String(row.index + 1)
                                color: Theme.faint
                                font.pixelSize: Theme.fontTiny
                            }
                            Item {
                                width: card.cellWidth(1, row.rowWidth)
                                height: 34
                                anchors.verticalCenter: parent.verticalCenter

                                Rectangle {
                                    anchors.centerIn: parent
                                    width: 46
                                    height: 30
                                    radius: Theme.radiusSm
                                    color: Theme.surfaceSoft
                                    border.width: 1
                                    border.color: Theme.border

                                    PartPreview {
                                        objectName: "cellPreview"
                                        anchors.fill: parent
                                        anchors.margins: 3
                                        path: row.modelData.previewPath || ""
                                        pathWidth: Number(row.modelData.previewWidth) || 0
                                        pathHeight: Number(row.modelData.previewHeight) || 0
                                        fillColor: Theme.partFillFor(Names.tagged(row.modelData),
                                                                     row.index, true)
                                        strokeColor: Theme.partLineFor(Names.tagged(row.modelData),
                                                                       row.index, true)
                                    }
                                }
                            }
                            PartNameText {
                                objectName: "cellName"
                                width: card.cellWidth(2, row.rowWidth)
                                height: implicitHeight
                                anchors.verticalCenter: parent.verticalCenter
                                name: row.modelData.name
                                tag: row.modelData.nameTag || 0
                                color: Theme.text
                                tagColor: Theme.faint
                                fontFamily: Theme.fontUi
                                pixelSize: Theme.fontSmall
                            }
                            Cell {
                                objectName: "cellOnSheet"
                                col: 3
                                rowWidth: row.rowWidth
                                text: String(row.modelData.onSheet)
                            }
                            Cell {
                                objectName: "cellRequested"
                                col: 4
                                rowWidth: row.rowWidth
                                text: row.modelData.requested >= 0 ? String(row.modelData.requested)
                                                                   : "?"
                                color: row.modelData.requested >= 0 ? Theme.muted : Theme.faint
                            }
                            Cell {
                                objectName: "cellNested"
                                col: 5
                                rowWidth: row.rowWidth
                                text: String(row.modelData.nested)
                            }
                            Cell {
                                objectName: "cellRemaining"
                                col: 6
                                rowWidth: row.rowWidth
                                text: row.rest.text
                                // A shortage and an excess are what change the next step.
                                color: row.rest.tone === "short" ? Theme.danger
                                     : row.rest.tone === "over" ? Theme.warning
                                     : row.rest.tone === "done" ? Theme.muted : Theme.faint
                                font.bold: row.rest.tone === "short" || row.rest.tone === "over"
                            }
                            Cell {
                                objectName: "cellSize"
                                col: 7
                                rowWidth: row.rowWidth
                                text: Fig.sizeCell(row.modelData)
                                color: Theme.muted
                            }
                            Cell {
                                objectName: "cellArea"
                                col: 8
                                rowWidth: row.rowWidth
                                text: row.modelData.measured && card.host
                                      ? Fmt.group(row.modelData.netArea) : Fig.kDash
                                color: Theme.muted
                            }
                            Cell {
                                objectName: "cellCut"
                                col: 9
                                rowWidth: row.rowWidth
                                text: row.modelData.measured && card.host
                                      ? Fmt.group(row.modelData.cutDistance) : Fig.kDash
                            }
                            Cell {
                                objectName: "cellHoles"
                                col: 10
                                rowWidth: row.rowWidth
                                text: row.modelData.measured ? String(row.modelData.holeCount)
                                                             : Fig.kDash
                                color: Theme.muted
                            }
                            Cell {
                                objectName: "cellWeight"
                                col: 11
                                rowWidth: row.rowWidth
                                text: Fig.pieceKgText(row.kg)
                            }
                        }
                    }
                }
            }
        }

        Text {
            objectName: "tableEmpty"
            Layout.fillWidth: true
            visible: card.rows.length === 0
            text: search.text.length > 0 ? qsTr("No part matches “%1”.").arg(search.text)
                                         : qsTr("No parts on this sheet.")
            textFormat: Text.PlainText
            font.preferShaping: false
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
    }
}
