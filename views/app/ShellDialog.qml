import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"

// The shape of the window's own job questions: a themed surface (the style draws none), a bold
// one-line title, an optional paragraph above whatever the dialog adds, and a footer row of
// buttons at the right. Keys are the close policy's only: no key presses a button.
Dialog {
    id: root

    // The widest the dialog gets; a narrow window gives 40 px of dim on either side.
    property int widthCap: 440
    // The paragraph; names of jobs come through here, so it is plain text.
    property string text: ""
    // Items below the paragraph.
    default property alias content: column.data
    // The footer's buttons, left to right; the last one is the filled one.
    property alias buttons: buttonRow.data

    anchors.centerIn: Overlay.overlay
    width: Math.min(widthCap, (parent ? parent.width : widthCap + 80) - 80)
    modal: true
    padding: 22
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // The same dim as the window's other questions: the style's own lifts a dark window to grey,
    // and the dark surface of the dialog then hardly stands out from it.
    Overlay.modal: Rectangle {
        color: Theme.alpha(Theme.shadowColor, Theme.darkMode ? 0.55 : 0.32)
    }

    background: Rectangle {
        radius: Theme.radiusLg
        color: Theme.surface
        border.width: Theme.borderWidth
        border.color: Theme.divider
    }

    header: Label {
        objectName: "dialogTitle"
        text: root.title
        textFormat: Text.PlainText
        font.preferShaping: false
        color: Theme.text
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontH3
        font.bold: true
        leftPadding: 22
        rightPadding: 22
        topPadding: 20
        bottomPadding: 6
        maximumLineCount: 1
        elide: Text.ElideRight
    }

    contentItem: ColumnLayout {
        id: column
        spacing: Theme.space3

        Label {
            objectName: "dialogText"
            visible: root.text !== ""
            Layout.fillWidth: true
            text: root.text
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
            wrapMode: Text.Wrap
        }
    }

    footer: Item {
        implicitHeight: 64

        Row {
            id: buttonRow
            objectName: "dialogButtons"
            anchors.right: parent.right
            anchors.rightMargin: 22
            anchors.verticalCenter: parent.verticalCenter
            spacing: 10
        }
    }
}
