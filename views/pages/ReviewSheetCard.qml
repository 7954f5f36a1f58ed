import QtQuick
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"
import "resultFormats.js" as Fmt
import "reviewFigures.js" as Fig

// One result sheet (or, grouped, one layout) in the review page's overview: a compact drawing
// with the sheet's size, utilisation, parts placed, uncovered area and cutting time. Outlined
// while it is the host's selected sheet; a click asks to look at it.
Card {
    id: card

    // The review page, which owns the sheet list, the selection and the grouping.
    property Item host: null
    property int sheetIndex: -1

    readonly property var sheet: host && sheetIndex >= 0 && sheetIndex < host.sheetCount
                                 ? host.sheets[sheetIndex] : null
    readonly property bool selected: host !== null && sheetIndex === host.currentSheet
    // Below this width the figures no longer fit beside the drawing.
    readonly property bool stacked: width < 330
    readonly property var figures: host ? host.cardFigures(sheet) : []
    // What the figures need side by side; narrower, the time goes under the other two.
    readonly property real threeFiguresWidth: host ? host.figureWidths(sheet).three : 0

    signal clicked()

    level: 1
    hovered: cardArea.containsMouse
    border.color: selected ? Theme.primary : Theme.border

    GridLayout {
        anchors.fill: parent
        anchors.margins: Theme.space3
        columns: card.stacked ? 1 : 2
        columnSpacing: Theme.space3
        rowSpacing: Theme.space2

        NestResultCanvas {
            objectName: "thumbnail"
            Layout.preferredWidth: card.stacked ? -1 : Math.round(0.42 * card.width)
            Layout.fillWidth: card.stacked
            Layout.fillHeight: true
            Layout.minimumHeight: card.stacked ? 70 : 0
            sheets: card.host ? card.host.sheets : []
            sheetIndex: card.sheetIndex
            compact: true
        }

        ColumnLayout {
            objectName: "figures"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 0
            spacing: Theme.space1

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space2

                Text {
                    objectName: "cardTitle"
                    Layout.fillWidth: true
                    text: card.sheet && typeof card.sheet.name === "string" && card.sheet.name !== ""
                          ? card.sheet.name
                          : qsTr("Sheet %1").arg(card.sheet ? card.sheet.index : "")
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontLarge
                    font.bold: true
                }
                ReviewSheetMarks {
                    objectName: "marks"
                    host: card.host
                    sheetIndex: card.sheetIndex
                }
            }

            Text {
                objectName: "cardSize"
                Layout.fillWidth: true
                text: Fig.sizeText(card.sheet)
                elide: Text.ElideRight
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }

            Item { Layout.fillHeight: true }

            Text {
                objectName: "cardUtilisation"
                Layout.fillWidth: true
                text: card.sheet ? Fmt.formatPercent(card.sheet.utilization) : ""
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontMono
                font.pixelSize: Theme.fontH2
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                text: qsTr("Utilisation")
                elide: Text.ElideRight
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }

            GridLayout {
                id: figureGrid
                objectName: "figureGrid"
                Layout.fillWidth: true
                Layout.topMargin: Theme.space1
                columns: width >= Math.max(260, card.threeFiguresWidth) ? 3 : 2
                columnSpacing: Theme.space3
                rowSpacing: Theme.space2

                Repeater {
                    model: card.figures
                    delegate: ColumnLayout {
                        id: figure
                        required property var modelData
                        required property int index
                        objectName: modelData.name
                        // Wrapped onto a row of its own, the time spans it and keeps to the
                        // card's right edge.
                        Layout.columnSpan: figureGrid.columns === 2 && index === 2 ? 2 : 1
                        // Each figure asks for its own text's width, so a short count leaves its
                        // room to a long area; all may shrink below the text, so nothing leaves
                        // the card.
                        Layout.fillWidth: true
                        Layout.preferredWidth: Math.max(valueText.implicitWidth,
                                                        captionText.implicitWidth)
                        Layout.minimumWidth: 0
                        spacing: 0

                        Text {
                            id: valueText
                            objectName: "value"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: figure.modelData.value
                            horizontalAlignment: figure.modelData.right ? Text.AlignRight
                                                                        : Text.AlignLeft
                            elide: Text.ElideRight
                            color: Theme.text
                            font.family: Theme.fontMono
                            font.pixelSize: Theme.fontMedium_
                            font.bold: true
                        }
                        Text {
                            id: captionText
                            objectName: "caption"
                            Layout.fillWidth: true
                            Layout.minimumWidth: 0
                            text: figure.modelData.caption
                            horizontalAlignment: figure.modelData.right ? Text.AlignRight
                                                                        : Text.AlignLeft
                            elide: Text.ElideRight
                            color: Theme.faint
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontTiny
                        }
                    }
                }
            }
        }
    }

    MouseArea {
        id: cardArea
        objectName: "cardArea"
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: card.clicked()
    }
}
