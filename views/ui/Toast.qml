import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"

// A transient message strip with a severity accent, a drawn severity mark and a close mark. It
// fades in on show(), away by itself after lifetimeMs (unless sticky) or when clicked. The
// component also owns Toast.Severity, the severity vocabulary of every notification.
Item {
    id: root

    // Equal, number for number, to ActivityLog.Severity.
    enum Severity {
        Info = 0,
        Success = 1,
        Warning = 2,
        Error = 3
    }

    property int severity: Toast.Info
    property string message: ""
    property int lifetimeMs: 4200
    property bool persistent: false
    readonly property bool showing: message.length > 0 && opacity > 0

    signal clicked()

    // One slot, no queue: a new message replaces the one shown and gets a full lifetime.
    function show(text, level) {
        message = text
        severity = level === undefined ? Toast.Info : level
        persistent = false
        opacity = 1
        hideTimer.restart()
    }

    function showSticky(text, level) {
        message = text
        severity = level === undefined ? Toast.Info : level
        persistent = true
        opacity = 1
        hideTimer.stop()
    }

    function dismiss() {
        hideTimer.stop()
        opacity = 0
    }

    // Any value outside the four known ones is shown like Info.
    readonly property color accent: severity === Toast.Error ? Theme.danger
                                  : severity === Toast.Warning ? Theme.warning
                                  : severity === Toast.Success ? Theme.success
                                  : Theme.primary
    readonly property color accentSoft: severity === Toast.Error ? Theme.dangerSoft
                                      : severity === Toast.Warning ? Theme.warningSoft
                                      : severity === Toast.Success ? Theme.successSoft
                                      : Theme.primarySoft

    implicitHeight: showing ? body.implicitHeight : 0
    visible: opacity > 0
    opacity: 0

    Behavior on opacity {
        NumberAnimation { duration: Theme.durationBase }
    }
    Behavior on implicitHeight {
        NumberAnimation { duration: Theme.durationBase }
    }

    Timer {
        id: hideTimer
        interval: root.lifetimeMs
        onTriggered: {
            if (!root.persistent)
                root.opacity = 0
        }
    }

    Rectangle {
        id: body
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        implicitHeight: row.implicitHeight + 2 * Theme.space3
        height: implicitHeight
        radius: Theme.radiusMd
        color: root.accentSoft
        border.width: Theme.borderWidth
        border.color: Theme.alpha(root.accent, 0.35)

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                root.clicked()
                root.dismiss()
            }
        }

        RowLayout {
            id: row
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.space4
            anchors.rightMargin: Theme.space4
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.space3

            Canvas {
                id: mark
                objectName: "severityMark"
                Layout.preferredWidth: 18
                Layout.preferredHeight: 18
                Layout.alignment: Qt.AlignVCenter

                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = root.accent
                    ctx.fillStyle = root.accent
                    ctx.lineWidth = 1.6
                    ctx.lineCap = "round"
                    ctx.lineJoin = "round"
                    ctx.beginPath()
                    ctx.arc(9, 9, 7.6, 0, 2 * Math.PI)
                    ctx.stroke()
                    if (root.severity === Toast.Success) {
                        ctx.beginPath()
                        ctx.moveTo(5.4, 9.2)
                        ctx.lineTo(8, 11.6)
                        ctx.lineTo(12.6, 6.4)
                        ctx.stroke()
                    } else {
                        ctx.beginPath()
                        ctx.moveTo(9, 4.8)
                        ctx.lineTo(9, 10.2)
                        ctx.stroke()
                        ctx.beginPath()
                        ctx.arc(9, 12.9, 1.05, 0, 2 * Math.PI)
                        ctx.fill()
                    }
                }

                Connections {
                    target: root
                    function onAccentChanged() { mark.requestPaint() }
                    function onSeverityChanged() { mark.requestPaint() }
                }
            }

            Label {
                id: messageLabel
                objectName: "messageLabel"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: root.message
                // Messages carry file and job names: never interpreted as markup.
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.textStrong
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "closeMark"
                Layout.alignment: Qt.AlignVCenter
                text: "\u2715"
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
            }
        }
    }
}
