import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// Text field in the theme's colours. `invalid` marks a value the user has to fix: the field
// itself turns red instead of a button elsewhere merely staying disabled.
TextField {
    id: control

    property bool invalid: false

    implicitHeight: Theme.controlHeight
    leftPadding: Theme.space3
    rightPadding: Theme.space3

    color: Theme.text
    placeholderTextColor: Theme.faint
    font.family: Theme.fontUi
    font.pixelSize: Theme.fontBody
    // What the user types is shown as typed: shaping would let the interface face draw an x
    // between two digits as a multiplication sign.
    font.preferShaping: false
    selectByMouse: true
    selectionColor: Theme.primary
    selectedTextColor: Theme.textOnPrimary

    background: Rectangle {
        radius: Theme.radiusSm
        color: control.invalid ? Theme.dangerSoft
                               : (control.enabled ? Theme.surfaceAlt : Theme.surfaceSoft)
        border.width: control.activeFocus || control.invalid ? Theme.borderWidthFocus
                                                            : Theme.borderWidth
        // Focus wins: a field being corrected reads as active while the user types.
        border.color: control.activeFocus ? Theme.primary
                                          : (control.invalid ? Theme.danger : Theme.border)
    }
}
