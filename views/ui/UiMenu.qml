import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// The one popup menu look of the application. Menus with fixed entries derive from it and
// list UiMenu.Entry and UiMenu.Separator items. Depth comes from a second hairline frame
// rather than a drop shadow.
Menu {
    id: control

    component Entry: MenuItem {
        id: entry

        // Deletes or discards something: red text that turns into a red bar under the pointer.
        property bool destructive: false

        implicitHeight: 34
        padding: 0
        leftPadding: 12
        rightPadding: 12

        contentItem: Text {
            text: entry.text
            textFormat: Text.PlainText
            font.preferShaping: false
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
            // A disabled entry does not react to the pointer at all.
            font.weight: entry.hovered && entry.enabled ? Font.DemiBold : Font.Normal
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: !entry.enabled ? Theme.faint
                   : entry.destructive ? (entry.hovered ? Theme.textOnPrimary : Theme.danger)
                   : Theme.text
        }

        background: Rectangle {
            radius: Theme.radiusSm
            color: !entry.hovered || !entry.enabled ? "transparent"
                   : (entry.destructive ? Theme.danger : Theme.hoverAlt)
        }
    }

    component Separator: MenuSeparator {
        padding: 0
        topPadding: 5
        bottomPadding: 5
        contentItem: Rectangle {
            implicitHeight: 1
            color: Theme.divider
        }
    }

    implicitWidth: 176
    padding: 6
    margins: 0

    background: Rectangle {
        radius: Theme.radiusMd
        color: Theme.overlay
        border.width: Theme.borderWidth
        border.color: Theme.divider

        // Only its outer hairline shows, just outside the frame.
        Rectangle {
            z: -1
            anchors.fill: parent
            anchors.margins: -1
            radius: Theme.radiusMd + 1
            color: "transparent"
            border.width: 1
            border.color: Theme.alpha(Theme.text, 0.06)
        }
    }
}
