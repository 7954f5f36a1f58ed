import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../style/Orbelant" as Styled

// One entry of the side bar's navigation rail: icon and label, checked while its route is the
// one shown, with an optional count pill (a dot on the icon in the collapsed rail).
Button {
    id: root

    property string route: ""
    property string currentRoute: ""
    property string iconKind: "home"
    property string badgeText: ""

    signal navigate(string route)

    readonly property bool _collapsed: Theme.sidebarCollapsed

    checkable: true
    checked: route === currentRoute
    Layout.fillWidth: true
    implicitHeight: 46
    padding: 0

    // A click toggles a checkable button; the entry's state is its route's, so the binding is
    // put back (clicking the entry already shown must not uncheck it).
    onToggled: checked = Qt.binding(() => root.route === root.currentRoute)
    onClicked: navigate(route)

    // The themed panel, not the controls library's own: the rail's tips follow dark mode.
    Styled.ToolTip {
        objectName: "toolTip"
        visible: Theme.sidebarCollapsed && root.hovered
        text: root.text
    }

    background: Rectangle {
        objectName: "background"
        radius: Theme.radiusMd
        color: root.checked ? Theme.primarySoft : root.hovered ? Theme.hover : "transparent"

        Rectangle {
            objectName: "indicator"
            width: 4
            height: parent.height
            radius: 2
            color: root.checked ? Theme.primary : "transparent"
        }
    }

    contentItem: Item {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: root._collapsed ? 0 : 18
            anchors.rightMargin: root._collapsed ? 0 : 12
            spacing: root._collapsed ? 0 : Theme.space3

            Item {
                visible: root._collapsed
                Layout.fillWidth: true
            }

            AppIcon {
                objectName: "icon"
                Layout.preferredWidth: Theme.iconLg
                Layout.preferredHeight: Theme.iconLg
                Layout.alignment: Qt.AlignVCenter
                kind: root.iconKind
                color: root.checked ? Theme.primary : Theme.muted

                Rectangle {
                    objectName: "badgeDot"
                    visible: root._collapsed && root.badgeText !== ""
                    width: 8
                    height: 8
                    radius: 4
                    color: Theme.danger
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: -2
                    anchors.rightMargin: -2
                }
            }

            Item {
                visible: root._collapsed
                Layout.fillWidth: true
            }

            Label {
                objectName: "label"
                visible: !root._collapsed
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: root.text
                textFormat: Text.PlainText
                font.preferShaping: false
                color: root.checked ? Theme.primary : Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontMedium_
                font.bold: root.checked
            }

            Rectangle {
                objectName: "badgePill"
                visible: !root._collapsed && root.badgeText !== ""
                Layout.preferredHeight: 18
                Layout.preferredWidth: Math.max(18, badgeLabel.implicitWidth + 10)
                Layout.alignment: Qt.AlignVCenter
                radius: 9
                color: Theme.danger

                Label {
                    id: badgeLabel
                    anchors.centerIn: parent
                    text: root.badgeText
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.textOnPrimary
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontMicro
                    font.bold: true
                }
            }
        }
    }
}
