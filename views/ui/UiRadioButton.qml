import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// Radio button on the check box's geometry (20 px indicator, same spacing and focus ring), so
// both line up in one form. The dot carries the state; a disabled one greys fill, ring and dot.
RadioButton {
    id: control

    font.family: Theme.fontUi
    font.pixelSize: Theme.fontBody
    spacing: Theme.space2

    indicator: Rectangle {
        implicitWidth: 20
        implicitHeight: 20
        x: control.leftPadding
        y: (control.height - height) / 2
        radius: width / 2
        color: control.enabled ? Theme.surfaceAlt : Theme.surfaceSoft
        border.width: control.checked || control.activeFocus ? Theme.borderWidthFocus
                                                            : Theme.borderWidth
        border.color: !control.enabled ? Theme.border
                      : (control.checked || control.activeFocus ? Theme.primary
                                                                : Theme.borderStrong)

        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            visible: control.checked
            color: control.enabled ? Theme.primary : Theme.faint
        }
    }

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.text : Theme.faint
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        leftPadding: control.indicator.width + control.spacing
    }
}
