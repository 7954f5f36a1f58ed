import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"

// A page's title row: an optional round badge, the title and an optional subtitle.
RowLayout {
    id: root

    property string title: ""
    property string subtitle: ""
    property string badgeText: ""
    // The badge's fill: green for a verdict that is good news, the page's own colour otherwise.
    property color badgeColor: Theme.success

    spacing: Theme.space4

    Rectangle {
        objectName: "badge"
        visible: root.badgeText !== ""
        // A circle for a short text; a word longer than the circle stretches it into a pill
        // rather than spilling over its edges.
        Layout.preferredWidth: Math.max(56, Math.ceil(badgeLabel.implicitWidth) + 2 * Theme.space2)
        Layout.preferredHeight: 56
        radius: Theme.radiusPill
        color: root.badgeColor

        Label {
            id: badgeLabel
            anchors.centerIn: parent
            text: root.badgeText
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.textOnPrimary
            font.pixelSize: Theme.fontH2
            font.bold: true
        }
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.space1

        Label {
            objectName: "title"
            Layout.fillWidth: true
            text: root.title
            // Titles carry job and file names.
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontH1
            font.bold: true
            elide: Text.ElideRight
        }

        Label {
            objectName: "subtitle"
            visible: root.subtitle !== ""
            Layout.fillWidth: true
            text: root.subtitle
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontMedium_
            wrapMode: Text.Wrap
        }
    }
}
