import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"

// The frameless main window's own title bar: brand on the left, the theme switch and the window
// buttons on the right. Any press on the bar outside the buttons moves the window, a
// double-click maximises or restores it. It controls `targetWindow` only, never a window found
// through its parents.
Rectangle {
    id: bar

    property var targetWindow: null
    readonly property bool isMaximized: !!targetWindow && targetWindow.appMaximized === true

    function toggleMaximized() {
        if (targetWindow)
            targetWindow.toggleMaximized()
    }

    height: Theme.titleBarHeight
    color: Theme.surface
    border.color: Theme.border

    // Beneath the controls, so each button keeps its own clicks.
    MouseArea {
        objectName: "dragArea"
        anchors.fill: parent
        z: -1
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.ArrowCursor
        onPressed: {
            if (bar.targetWindow && !bar.isMaximized
                    && bar.targetWindow.visibility === Window.Windowed)
                bar.targetWindow.startSystemMove()
        }
        onDoubleClicked: bar.toggleMaximized()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.space6
        anchors.rightMargin: Theme.space3
        spacing: Theme.space5

        Image {
            objectName: "logo"
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            Layout.alignment: Qt.AlignVCenter
            source: "qrc:/images/brand/logo.png"
            sourceSize: Qt.size(56, 56)
            fillMode: Image.PreserveAspectFit
            mipmap: true
        }

        ColumnLayout {
            Layout.alignment: Qt.AlignVCenter
            spacing: -1

            // The one rich-text label: the product name, its second half in the brand colour.
            Label {
                objectName: "wordmark"
                textFormat: Text.RichText
                text: "Orbe<font color=\"" + Theme.primary + "\">lant</font>"
                color: Theme.text
                font.bold: true
                font.pixelSize: Theme.fontLarge
            }
            Label {
                objectName: "tagline"
                text: qsTr("Nesting for laser cutting")
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.muted
                font.pixelSize: Theme.fontMicro
            }
        }

        // The job being edited, so that a change that moved the edit into a new job shows where
        // the work now is.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Label {
                objectName: "currentJobLabel"
                readonly property string jobName: typeof nester !== "undefined" && nester
                                                  && nester.currentJobName
                                                  ? String(nester.currentJobName) : ""
                anchors.fill: parent
                visible: jobName !== ""
                text: jobName
                textFormat: Text.PlainText
                font.preferShaping: false
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideMiddle
                color: Theme.text
                font.pixelSize: Theme.fontBody
                font.weight: Font.DemiBold
            }
        }

        RowLayout {
            Layout.preferredHeight: 30
            spacing: Theme.space2

            Rectangle {
                Layout.preferredWidth: 1
                Layout.preferredHeight: 22
                Layout.rightMargin: Theme.space1
                color: Theme.border
            }
            TitleIconButton {
                objectName: "themeButton"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 30
                iconKind: Theme.darkMode ? "sun" : "moon"
                normalColor: Theme.text
                ToolTip.text: Theme.darkMode ? qsTr("Light mode") : qsTr("Dark mode")
                onClicked: Theme.darkMode = !Theme.darkMode
            }
            Rectangle {
                Layout.preferredWidth: 1
                Layout.preferredHeight: 22
                Layout.leftMargin: Theme.space1
                Layout.rightMargin: Theme.space1
                color: Theme.border
            }
            TitleIconButton {
                objectName: "minimizeButton"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 30
                iconKind: "minimize"
                normalColor: Theme.text
                ToolTip.text: qsTr("Minimize")
                onClicked: if (bar.targetWindow) bar.targetWindow.showMinimized()
            }
            TitleIconButton {
                objectName: "maximizeButton"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 30
                iconKind: bar.isMaximized ? "restore" : "maximize"
                normalColor: Theme.text
                ToolTip.text: bar.isMaximized ? qsTr("Restore") : qsTr("Maximize")
                onClicked: bar.toggleMaximized()
            }
            TitleIconButton {
                objectName: "closeButton"
                Layout.preferredWidth: 32
                Layout.preferredHeight: 30
                iconKind: "close"
                closeButton: true
                normalColor: Theme.text
                ToolTip.text: qsTr("Close")
                onClicked: if (bar.targetWindow) bar.targetWindow.close()
            }
        }
    }
}
