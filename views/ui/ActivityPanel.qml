import QtQuick 2.15
import QtQuick.Controls 2.15
import QtQuick.Layouts 1.15
import "../theme"

// The activity footer: a slim bar that tells how many issues the log holds and how many
// arrivals are unread, and a history list drawn above the bar, over the page, so that opening
// it never takes height from the page. Warnings and errors open it by themselves and it closes
// again after nine seconds unless the pointer rests on the list.
Item {
    id: panel

    readonly property int barHeight: 34
    readonly property int maxListHeight: 240
    readonly property int emptyListHeight: 64
    readonly property int listHeight: ActivityLog.entries.length === 0
        ? emptyListHeight
        : Math.min(maxListHeight, Math.max(emptyListHeight, Math.ceil(list.contentHeight) + 2))
    property bool expanded: false
    implicitHeight: barHeight
    // Timestamps of the problems that opened the panel, highlighted until the user closes it.
    property var justArrived: ({})

    function _isProblem(severity) {
        return severity === ActivityLog.Severity.Warning || severity === ActivityLog.Severity.Error
    }

    function toggle() {
        autoCloseTimer.stop()
        expanded = !expanded
        if (expanded)
            ActivityLog.markRead()
        else
            justArrived = ({})
    }

    Connections {
        target: ActivityLog
        function onAppended(entry) {
            // Read the moment it lands; a running countdown goes on unchanged.
            if (panel.expanded) {
                ActivityLog.markRead()
                return
            }
            if (!panel._isProblem(entry.severity))
                return
            panel.justArrived[entry.timestamp] = true
            panel.justArrivedChanged()
            panel.expanded = true
            ActivityLog.markRead()
            autoCloseTimer.restart()
        }
    }

    Timer {
        id: autoCloseTimer
        objectName: "autoCloseTimer"
        interval: 9000
        repeat: false
        // A message never vanishes while it is being read: with the pointer on the list the
        // panel stays open until the user closes it.
        onTriggered: {
            if (panel.expanded && !listHover.hovered)
                panel.expanded = false
        }
    }

    Rectangle {
        id: listArea
        objectName: "listArea"
        visible: panel.expanded
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.top
        height: panel.listHeight
        clip: true
        z: 50
        color: Theme.surfaceAlt

        HoverHandler { id: listHover; objectName: "listHover" }

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.borderWidth
            color: Theme.divider
        }

        Column {
            objectName: "emptyState"
            visible: ActivityLog.entries.length === 0
            anchors.centerIn: parent
            width: parent.width - 2 * Theme.space6
            spacing: 2
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Nothing to report")
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
                font.weight: Theme.weightSemiBold
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Exports, saves and anything that goes wrong will be listed here.")
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }
        }

        ListView {
            id: list
            objectName: "list"
            visible: ActivityLog.entries.length > 0
            anchors.fill: parent
            anchors.topMargin: Theme.borderWidth
            anchors.leftMargin: Theme.space4
            anchors.rightMargin: Theme.space2
            clip: true
            spacing: 0
            model: ActivityLog.entries
            ScrollBar.vertical: ScrollBar {
                policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            delegate: Rectangle {
                id: row
                objectName: "row"

                required property var modelData
                required property int index

                readonly property bool isProblem: panel._isProblem(modelData.severity)
                readonly property color accent:
                    modelData.severity === ActivityLog.Severity.Success ? Theme.success
                    : modelData.severity === ActivityLog.Severity.Warning ? Theme.warning
                    : modelData.severity === ActivityLog.Severity.Error ? Theme.danger
                    : Theme.info
                readonly property bool isNew: isProblem
                                              && panel.justArrived[modelData.timestamp] === true

                width: ListView.view.width - Theme.space2
                height: rowLayout.implicitHeight + 2 * Theme.space3
                color: rowHover.hovered ? Theme.hover
                       : isNew ? Theme.alpha(accent, 0.16)
                       : isProblem ? Theme.alpha(accent, 0.06)
                       : "transparent"

                HoverHandler { id: rowHover; objectName: "rowHover" }

                Rectangle {
                    objectName: "stripe"
                    visible: row.isProblem
                    anchors.left: parent.left
                    anchors.top: parent.top
                    anchors.bottom: parent.bottom
                    width: row.isNew ? 4 : 3
                    color: row.accent
                }

                RowLayout {
                    id: rowLayout
                    objectName: "rowLayout"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: Theme.space3
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.space3

                    AppIcon {
                        objectName: "severityIcon"
                        Layout.preferredWidth: Theme.iconSm
                        Layout.preferredHeight: Theme.iconSm
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        kind: row.modelData.severity === ActivityLog.Severity.Success ? "check-square"
                              : row.isProblem ? "alert" : "clock"
                        color: row.accent
                    }

                    // Selectable, so that a path or a reader error can be copied into a report.
                    TextEdit {
                        objectName: "message"
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        text: row.modelData.message
                        textFormat: TextEdit.PlainText
                        // Messages carry typed names: an x between digits stays an x.
                        font.preferShaping: false
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        font.weight: row.isProblem ? Theme.weightMedium : Theme.weightRegular
                        color: row.isProblem ? Theme.textStrong : Theme.text
                        selectionColor: Theme.primary
                        selectedTextColor: Theme.textOnPrimary
                    }

                    Text {
                        Layout.alignment: Qt.AlignTop
                        Layout.topMargin: 1
                        text: row.modelData.time
                        color: Theme.faint
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontMicro
                    }
                }

                Rectangle {
                    objectName: "separator"
                    visible: row.index < row.ListView.view.count - 1
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: 1
                    color: Theme.borderSoft
                }
            }
        }
    }

    Rectangle {
        id: bar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: panel.barHeight
        color: Theme.surface

        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            height: Theme.borderWidth
            color: Theme.divider
        }

        Row {
            anchors.right: parent.right
            anchors.rightMargin: Theme.space4
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.space2

            Button {
                id: clearButton
                objectName: "clearButton"
                visible: panel.expanded && ActivityLog.entries.length > 0
                padding: 0
                leftPadding: Theme.space2
                rightPadding: Theme.space2
                implicitHeight: panel.barHeight - 8
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Clear activity history")
                onClicked: ActivityLog.clear()

                background: Rectangle {
                    radius: Theme.radiusSm
                    color: clearButton.pressed ? Theme.pressed
                           : (clearButton.hovered ? Theme.hover : "transparent")
                    border.width: clearButton.visualFocus ? Theme.borderWidth : 0
                    border.color: Theme.primary
                }
                contentItem: Text {
                    text: qsTr("Clear")
                    verticalAlignment: Text.AlignVCenter
                    color: clearButton.hovered ? Theme.text : Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                }
            }

            Button {
                id: toggleButton
                objectName: "toggleButton"
                padding: 0
                leftPadding: Theme.space3
                rightPadding: Theme.space3
                implicitHeight: panel.barHeight - 8
                Accessible.role: Accessible.Button
                Accessible.name: qsTr("Activity")
                Accessible.description: panel.expanded
                    ? qsTr("Hide notification history")
                    : qsTr("Show notification history, %1 unread").arg(ActivityLog.unreadCount)
                onClicked: panel.toggle()

                background: Rectangle {
                    radius: Theme.radiusSm
                    color: toggleButton.pressed ? Theme.pressed
                           : (toggleButton.hovered ? Theme.hover : "transparent")
                    border.width: toggleButton.visualFocus ? Theme.borderWidth : 0
                    border.color: Theme.primary
                }
                contentItem: Row {
                    spacing: Theme.space2
                    Text {
                        objectName: "chevron"
                        anchors.verticalCenter: parent.verticalCenter
                        text: panel.expanded ? "\u2304" : "\u2303"
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                    }
                    Text {
                        objectName: "title"
                        anchors.verticalCenter: parent.verticalCenter
                        text: ActivityLog.problemCount === 1 ? qsTr("Activity \u00B7 1 issue")
                              : ActivityLog.problemCount > 1
                                ? qsTr("Activity \u00B7 %1 issues").arg(ActivityLog.problemCount)
                                : qsTr("Activity")
                        color: ActivityLog.problemCount > 0 ? Theme.warning : Theme.text
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        font.weight: Theme.weightSemiBold
                    }
                    Rectangle {
                        objectName: "badgeBox"
                        anchors.verticalCenter: parent.verticalCenter
                        visible: ActivityLog.unreadCount > 0
                        height: 16
                        width: Math.max(16, badge.implicitWidth + Theme.space2)
                        radius: 8
                        color: Theme.primary
                        Text {
                            id: badge
                            objectName: "badge"
                            anchors.centerIn: parent
                            text: ActivityLog.unreadCount > 99 ? "99+" : String(ActivityLog.unreadCount)
                            color: Theme.textOnPrimary
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontMicro
                            font.bold: true
                        }
                    }
                }
            }
        }
    }
}
