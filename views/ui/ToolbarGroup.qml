import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"

// One titled section of the run toolbar's ribbon: a heading with an icon above a row of
// controls, a trailing divider and, when highlighted, a tinted outlined panel. As wide as its
// content: no width cap, no fill.
RowLayout {
    id: root

    // The older name of the heading; call sites that set it still work.
    property string label: ""
    property string title: label
    property string iconKind: ""
    property bool showDivider: true
    property bool highlighted: false
    property color highlightAccent: Theme.primary
    default property alias groupItems: content.data

    spacing: Theme.space3

    // The panel fills a plain wrapper that takes the layout cell, and the body sits on top of it,
    // so nothing anchors across a layout boundary.
    Item {
        objectName: "wrapper"
        Layout.alignment: Qt.AlignVCenter
        implicitWidth: body.implicitWidth + (root.highlighted ? 2 * Theme.space3 : 0)
        implicitHeight: body.implicitHeight + (root.highlighted ? 2 * Theme.space3 : 0)

        Rectangle {
            objectName: "panel"
            anchors.fill: parent
            visible: root.highlighted
            radius: Theme.radiusMd
            color: Theme.alpha(root.highlightAccent, 0.07)
            border.width: Theme.borderWidth
            border.color: Theme.alpha(root.highlightAccent, 0.35)

            Behavior on color {
                ColorAnimation { duration: Theme.durationFast }
            }
            Behavior on border.color {
                ColorAnimation { duration: Theme.durationFast }
            }
        }

        ColumnLayout {
            id: body
            objectName: "body"
            anchors.centerIn: parent
            spacing: Theme.space2

            RowLayout {
                objectName: "heading"
                Layout.fillWidth: true
                spacing: Theme.space1

                AppIcon {
                    objectName: "headingIcon"
                    visible: root.iconKind !== ""
                    Layout.preferredWidth: Theme.iconSm
                    Layout.preferredHeight: Theme.iconSm
                    Layout.alignment: Qt.AlignVCenter
                    kind: root.iconKind
                    color: root.highlighted ? root.highlightAccent : Theme.primary
                }

                Label {
                    objectName: "headingLabel"
                    visible: root.title !== ""
                    Layout.fillWidth: true
                    text: root.title
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                    elide: Text.ElideRight
                }
            }

            RowLayout {
                id: content
                objectName: "content"
                Layout.alignment: Qt.AlignVCenter
                spacing: Theme.space3
            }
        }
    }

    Rectangle {
        objectName: "divider"
        visible: root.showDivider
        Layout.preferredWidth: Theme.borderWidth
        Layout.fillHeight: true
        Layout.topMargin: Theme.space1
        Layout.bottomMargin: Theme.space1
        color: Theme.divider
    }
}
