import QtQuick
import "../theme"
import "../ui"
import "../widgets"
import "resultFormats.js" as Fmt
import "reviewFigures.js" as Fig

// One result sheet (or, grouped, one layout) in the review page's overview: a compact drawing
// with the sheet's size, utilisation, parts placed, uncovered area and cutting time. Outlined
// while it is the host's selected sheet; a click asks to look at it.
//
// Every position inside the card is worked out from the card's own size and the texts'
// natural sizes, never from what a layout made of them: the grid view resizes and drops cards
// while it scrolls, and a layout that fed its own results back into itself went on laying out
// for ever, or read a figure it had already let go.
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

    readonly property int pad: Theme.space3
    readonly property int thumbnailWidth: stacked ? Math.max(0, width - 2 * pad)
                                                  : Math.round(0.42 * width)
    readonly property real figuresWidth: stacked ? Math.max(0, width - 2 * pad)
                                                 : Math.max(0, width - 3 * pad - thumbnailWidth)

    signal clicked()

    function figureText(i, key) {
        return i < figures.length ? figures[i][key] : ""
    }

    level: 1
    hovered: cardArea.containsMouse
    border.color: selected ? Theme.primary : Theme.border

    NestResultCanvas {
        id: thumbnail
        objectName: "thumbnail"
        x: card.pad
        y: card.pad
        width: card.thumbnailWidth
        // Stacked, the drawing takes what the figures leave, never less than 70 px.
        height: card.stacked ? Math.max(70, card.height - 2 * card.pad - Theme.space2
                                                - figureColumn.implicitHeight)
                             : Math.max(0, card.height - 2 * card.pad)
        sheets: card.host ? card.host.sheets : []
        sheetIndex: card.sheetIndex
        compact: true
    }

    Item {
        id: figureColumn
        objectName: "figures"
        readonly property real headHeight: titleRow.height + Theme.space1 + sizeText.implicitHeight
        implicitHeight: headHeight + Theme.space1 + figureFoot.implicitHeight
        x: card.stacked ? card.pad : card.pad + card.thumbnailWidth + Theme.space3
        y: card.stacked ? thumbnail.y + thumbnail.height + Theme.space2 : card.pad
        width: card.figuresWidth
        height: card.stacked ? implicitHeight : Math.max(implicitHeight, card.height - 2 * card.pad)

        Item {
            id: titleRow
            width: parent.width
            height: Math.max(titleText.implicitHeight, marks.implicitHeight)

            Text {
                id: titleText
                objectName: "cardTitle"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, titleRow.width
                                   - (marks.implicitWidth > 0 ? marks.implicitWidth + Theme.space2 : 0))
                text: card.sheet && typeof card.sheet.name === "string" && card.sheet.name !== ""
                      ? card.sheet.name
                      : qsTr("Sheet %1").arg(card.sheet ? card.sheet.index : "")
                textFormat: Text.PlainText
                font.preferShaping: false
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontLarge
                font.bold: true
            }
            ReviewSheetMarks {
                id: marks
                objectName: "marks"
                anchors.verticalCenter: parent.verticalCenter
                x: titleRow.width - implicitWidth
                host: card.host
                sheetIndex: card.sheetIndex
            }
        }

        Text {
            id: sizeText
            objectName: "cardSize"
            y: titleRow.height + Theme.space1
            width: parent.width
            text: Fig.sizeText(card.sheet)
            elide: Text.ElideRight
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }

        // The utilisation and the three figures keep to the card's foot; the room between
        // them and the size is the card's flexible gap.
        Column {
            id: figureFoot
            y: parent.height - height
            width: parent.width
            spacing: 0

            Text {
                objectName: "cardUtilisation"
                width: parent.width
                text: card.sheet ? Fmt.formatPercent(card.sheet.utilization) : ""
                elide: Text.ElideRight
                color: Theme.text
                font.family: Theme.fontMono
                font.pixelSize: Theme.fontH2
                font.bold: true
            }
            Text {
                width: parent.width
                text: qsTr("Utilisation")
                elide: Text.ElideRight
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }
            Item {
                width: 1
                height: Theme.space1
            }

            Item {
                id: figureGrid
                objectName: "figureGrid"
                readonly property int columns: width >= Math.max(260, card.threeFiguresWidth) ? 3 : 2
                readonly property int columnSpacing: Theme.space3
                readonly property int rowSpacing: Theme.space2
                readonly property real rowHeight: Math.max(partsFigure.implicitHeight,
                                                           uncoveredFigure.implicitHeight,
                                                           timeFigure.implicitHeight)
                readonly property var cells: Fig.figureCells(
                    [partsFigure.askedWidth, uncoveredFigure.askedWidth, timeFigure.askedWidth],
                    width, columns, columnSpacing)
                width: card.figuresWidth
                height: columns === 3 ? rowHeight : 2 * rowHeight + rowSpacing

                CardFigure {
                    id: partsFigure
                    objectName: "partsFigure"
                    cell: figureGrid.cells[0]
                    value: card.figureText(0, "value")
                    caption: card.figureText(0, "caption")
                }
                CardFigure {
                    id: uncoveredFigure
                    objectName: "uncoveredFigure"
                    cell: figureGrid.cells[1]
                    value: card.figureText(1, "value")
                    caption: card.figureText(1, "caption")
                }
                CardFigure {
                    id: timeFigure
                    objectName: "timeFigure"
                    cell: figureGrid.cells[2]
                    rightAligned: true
                    value: card.figureText(2, "value")
                    caption: card.figureText(2, "caption")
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

    // A value over its caption in the cell the grid gives it; both elide where the cell is
    // narrower than the text.
    component CardFigure: Item {
        id: figure

        property var cell: ({ x: 0, row: 0, width: 0 })
        property string value: ""
        property string caption: ""
        property bool rightAligned: false
        readonly property real askedWidth: Math.ceil(Math.max(valueText.implicitWidth,
                                                              captionText.implicitWidth))

        x: cell.x
        y: cell.row * (figureGrid.rowHeight + figureGrid.rowSpacing)
        width: cell.width
        implicitHeight: valueText.implicitHeight + captionText.implicitHeight
        height: implicitHeight

        Text {
            id: valueText
            objectName: "value"
            width: figure.width
            text: figure.value
            horizontalAlignment: figure.rightAligned ? Text.AlignRight : Text.AlignLeft
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontMedium_
            font.bold: true
        }
        Text {
            id: captionText
            objectName: "caption"
            y: valueText.implicitHeight
            width: figure.width
            text: figure.caption
            horizontalAlignment: figure.rightAligned ? Text.AlignRight : Text.AlignLeft
            elide: Text.ElideRight
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }
    }
}
