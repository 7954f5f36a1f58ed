import QtQuick
import "../theme"

// A single figure with an explanation: a tinted square badge on the left, a bold title and a
// wrapping note beside it.
Rectangle {
    id: root

    property string title: ""
    property string value: ""
    property string note: ""
    property color accent: Theme.primary

    implicitHeight: 104
    radius: Theme.radiusMd
    color: Theme.surface
    border.width: 1
    border.color: Theme.border

    Row {
        anchors.fill: parent
        anchors.margins: Theme.space3
        spacing: Theme.space3

        Rectangle {
            id: badge
            objectName: "badge"
            width: 48
            height: 48
            radius: Theme.radiusMd
            color: Theme.alpha(root.accent, 0.12)

            Text {
                id: badgeText
                objectName: "badgeText"
                anchors.centerIn: parent
                // Room for three characters; a longer figure shows its first one.
                text: root.value.length <= 3 ? root.value : root.value.charAt(0)
                textFormat: Text.PlainText
                font.preferShaping: false
                color: root.accent
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontH2
                font.bold: true
            }
        }

        Column {
            width: parent.width - badge.width - parent.spacing
            spacing: Theme.space1

            Text {
                objectName: "titleText"
                width: parent.width
                text: root.title
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontMedium_
                font.bold: true
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                objectName: "noteText"
                width: parent.width
                text: root.note
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                wrapMode: Text.WordWrap
            }
        }
    }
}
