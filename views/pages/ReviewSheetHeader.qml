import QtQuick
import QtQuick.Layouts
import "../theme"
import "resultFormats.js" as Fmt
import "reviewFigures.js" as Fig

// The bar over the large sheet view of the review page: the selected sheet's name, marks and
// size, then its utilisation, parts placed and uncovered area, right-aligned so that they stay
// in place as the user pages through the job.
Rectangle {
    id: bar

    // The review page, which owns the sheet list and the selection.
    property Item host: null

    readonly property var sheet: host && host.currentSheet >= 0
                                 && host.currentSheet < host.sheetCount
                                 ? host.sheets[host.currentSheet] : null

    implicitHeight: row.implicitHeight + 2 * Theme.space3
    radius: Theme.radiusMd
    color: Theme.surface
    border.width: Theme.borderWidth
    border.color: Theme.border

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.space3
        spacing: Theme.space4

        ColumnLayout {
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            spacing: Theme.space1

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space2

                Text {
                    objectName: "headerTitle"
                    Layout.fillWidth: true
                    // Whole pixels: a layout rounds the width down, which would elide a
                    // name that fits.
                    Layout.maximumWidth: Math.ceil(implicitWidth)
                    text: bar.sheet && typeof bar.sheet.name === "string" && bar.sheet.name !== ""
                          ? bar.sheet.name : qsTr("Sheet")
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    elide: Text.ElideRight
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontLarge
                    font.bold: true
                }
                ReviewSheetMarks {
                    objectName: "headerMarks"
                    host: bar.host
                    sheetIndex: bar.host ? bar.host.currentSheet : -1
                }
                Item { Layout.fillWidth: true }
            }
            Text {
                objectName: "headerSize"
                Layout.fillWidth: true
                text: Fig.sizeText(bar.sheet)
                elide: Text.ElideRight
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
            }
        }

        // Three fixed figures rather than a repeater: a delegate remade on every change of
        // sheet would go while the row is laying it out.
        HeaderFigure {
            objectName: "headerUtilisation"
            big: true
            value: bar.sheet ? Fmt.formatPercent(bar.sheet.utilization) : ""
            caption: qsTr("Utilisation")
        }
        HeaderFigure {
            objectName: "headerParts"
            value: bar.sheet ? String(Number(bar.sheet.parts) || 0) : ""
            caption: qsTr("Parts placed")
        }
        HeaderFigure {
            objectName: "headerUncovered"
            value: Fmt.formatArea(Fig.uncoveredAreaOf(bar.sheet))
            caption: qsTr("Uncovered area")
        }
    }

    // A right-aligned value over its caption, centred in the bar's height.
    component HeaderFigure: ColumnLayout {
        id: figure

        property string value: ""
        property string caption: ""
        // The utilisation: larger and in the primary colour.
        property bool big: false

        Layout.alignment: Qt.AlignVCenter
        spacing: 0

        Text {
            objectName: "value"
            Layout.alignment: Qt.AlignRight
            text: figure.value
            color: figure.big ? Theme.primary : Theme.text
            font.family: Theme.fontMono
            font.pixelSize: figure.big ? Theme.fontH3 : Theme.fontMedium_
            font.bold: true
        }
        Text {
            objectName: "caption"
            Layout.alignment: Qt.AlignRight
            text: figure.caption
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }
    }
}
