import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// Spin box in the theme's colours with − and + buttons at its ends. In an editable box focus
// selects the value, so typing replaces it, and Return commits it by leaving the field.
SpinBox {
    id: control

    implicitHeight: Theme.controlHeight
    font.family: Theme.fontUi
    font.pixelSize: Theme.fontBody

    contentItem: TextInput {
        id: input
        text: control.displayText
        color: control.enabled ? Theme.text : Theme.faint
        selectionColor: Theme.primary
        selectedTextColor: Theme.textOnPrimary
        font: control.font
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        readOnly: !control.editable
        validator: control.validator
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        selectByMouse: control.editable

        onActiveFocusChanged: {
            if (activeFocus && control.editable)
                selectAll()
        }

        // The spin box takes the typed text when it loses focus.
        function leave() {
            input.focus = false
            control.focus = false
        }
        Keys.onReturnPressed: leave()
        Keys.onEnterPressed: leave()
    }

    down.indicator: Rectangle {
        x: control.mirrored ? parent.width - width : 0
        height: parent.height
        implicitWidth: 28
        radius: Theme.radiusSm
        color: control.down.pressed ? Theme.pressed
                                    : (control.down.hovered ? Theme.hoverAlt : "transparent")
        Text {
            anchors.centerIn: parent
            text: "\u2212"
            color: Theme.muted
            font.pixelSize: Theme.fontLarge
        }
    }

    up.indicator: Rectangle {
        x: control.mirrored ? 0 : parent.width - width
        height: parent.height
        implicitWidth: 28
        radius: Theme.radiusSm
        color: control.up.pressed ? Theme.pressed
                                  : (control.up.hovered ? Theme.hoverAlt : "transparent")
        Text {
            anchors.centerIn: parent
            text: "+"
            color: Theme.muted
            font.pixelSize: Theme.fontLarge
        }
    }

    background: Rectangle {
        radius: Theme.radiusSm
        color: control.enabled ? Theme.surfaceAlt : Theme.surfaceSoft
        border.width: control.activeFocus || input.activeFocus ? Theme.borderWidthFocus
                                                               : Theme.borderWidth
        border.color: control.activeFocus || input.activeFocus ? Theme.primary : Theme.border
    }
}
