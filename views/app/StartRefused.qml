import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window

// Says why the program did not start (the data folder is in use, or its lock cannot be
// made). Loaded in an engine of its own before any controller exists, so it keeps its colours
// to itself; start-up passes `message` and `dark` and waits until the window is closed.
Window {
    id: root

    property string message: ""
    property bool dark: false

    readonly property color surface: dark ? "#1f2329" : "#ffffff"
    readonly property color ink: dark ? "#e8eaed" : "#1d2127"
    readonly property color muted: dark ? "#9aa1ab" : "#5b6470"
    readonly property color accent: dark ? "#f08a5d" : "#d9622b"
    readonly property color rule: dark ? "#343a42" : "#e3e6ea"

    title: qsTr("Orbelant did not start")
    width: 520
    height: Math.max(200, content.implicitHeight + 48)
    minimumWidth: 420
    minimumHeight: 180
    flags: Qt.Dialog
    color: surface
    visible: true

    Component.onCompleted: {
        x = Screen.virtualX + (Screen.width - width) / 2
        y = Screen.virtualY + (Screen.height - height) / 3
    }

    Shortcut {
        sequences: [StandardKey.Cancel, "Return", "Enter"]
        onActivated: root.close()
    }

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 24
        spacing: 12

        RowLayout {
            spacing: 12
            Layout.fillWidth: true

            Rectangle {
                width: 28
                height: 28
                radius: 14
                color: root.accent
                Layout.alignment: Qt.AlignTop

                Text {
                    anchors.centerIn: parent
                    text: "!"
                    color: "#ffffff"
                    font.pixelSize: 18
                    font.bold: true
                }
            }

            Text {
                text: qsTr("Orbelant did not start")
                color: root.ink
                font.pixelSize: 18
                font.weight: Font.DemiBold
                Layout.fillWidth: true
                elide: Text.ElideRight
            }
        }

        Text {
            objectName: "refusalMessage"
            text: root.message
            textFormat: Text.PlainText
            font.preferShaping: false
            color: root.ink
            font.pixelSize: 14
            wrapMode: Text.Wrap
            lineHeight: 1.2
            Layout.fillWidth: true
            Layout.leftMargin: 40
        }

        Item { Layout.fillHeight: true }

        Rectangle {
            color: root.rule
            height: 1
            Layout.fillWidth: true
        }

        Button {
            id: closeButton
            objectName: "closeButton"
            text: qsTr("Close")
            Layout.alignment: Qt.AlignRight
            focus: true
            onClicked: root.close()

            contentItem: Text {
                text: closeButton.text
                color: "#ffffff"
                font.pixelSize: 14
                font.weight: Font.DemiBold
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 96
                implicitHeight: 34
                radius: 6
                color: closeButton.down ? Qt.darker(root.accent, 1.15) : root.accent
            }
        }
    }
}
