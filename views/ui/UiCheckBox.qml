import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// Check box in the theme's colours. The square looks the same enabled or not; only the label
// fades. A partly checked box shows like an unchecked one.
CheckBox {
    id: control

    font.family: Theme.fontUi
    font.pixelSize: Theme.fontBody
    spacing: Theme.space2

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: Theme.radiusSm
        color: control.checked ? Theme.primary : Theme.surfaceAlt
        border.width: control.activeFocus ? Theme.borderWidthFocus : Theme.borderWidth
        border.color: control.checked || control.activeFocus ? Theme.primary : Theme.borderStrong

        Text {
            anchors.centerIn: parent
            visible: control.checked
            text: "\u2713"
            color: Theme.textOnPrimary
            font.pixelSize: 14
            font.bold: true
        }
    }

    contentItem: Text {
        text: control.text
        // Labels can carry material names read from drawings.
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.text : Theme.faint
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
    }
}
