import QtQuick 2.15
import QtQuick.Controls 2.15
import "../theme"

// Combo box in the theme's colours, fixed-choice or editable. The value is one text input in
// both modes; a fixed-choice box keeps the start of a long entry in view and opens its list
// from a click anywhere on the value.
ComboBox {
    id: control

    implicitHeight: Theme.controlHeight
    leftPadding: Theme.space3
    rightPadding: Theme.space7
    font.family: Theme.fontUi
    font.pixelSize: Theme.fontBody

    contentItem: TextInput {
        id: input

        // An input scrolls to its cursor, which would sit at the end and show the tail of a
        // long choice; the first characters identify it.
        function keepStart() {
            if (!control.editable)
                cursorPosition = 0
        }

        text: control.editable ? control.editText : control.displayText
        color: control.enabled ? Theme.text : Theme.faint
        selectionColor: Theme.primary
        selectedTextColor: Theme.textOnPrimary
        font: control.font
        verticalAlignment: Text.AlignVCenter
        horizontalAlignment: Text.AlignLeft
        clip: true
        rightPadding: Theme.space5
        readOnly: !control.editable
        selectByMouse: control.editable
        validator: control.validator
        inputMethodHints: control.inputMethodHints

        Component.onCompleted: keepStart()
        onTextChanged: keepStart()
        onActiveFocusChanged: {
            keepStart()
            if (activeFocus && control.editable)
                selectAll()
        }

        Connections {
            target: control
            function onActiveFocusChanged() { input.keepStart() }
        }

        // Without this the input would take the press and only the strip at the right would
        // open the list.
        MouseArea {
            anchors.fill: parent
            enabled: !control.editable
            acceptedButtons: Qt.LeftButton
            hoverEnabled: false
            onClicked: {
                control.forceActiveFocus()
                if (control.popup.visible)
                    control.popup.close()
                else
                    control.popup.open()
            }
        }
    }

    indicator: Text {
        x: control.width - width - Theme.space3
        y: (control.height - height) / 2
        text: "\u25BE"
        color: Theme.muted
        font.pixelSize: Theme.fontSmall
    }

    background: Rectangle {
        radius: Theme.radiusSm
        color: !control.enabled ? Theme.surfaceSoft
                                : (control.hovered ? Theme.hoverAlt : Theme.surfaceAlt)
        border.width: control.activeFocus || input.activeFocus ? Theme.borderWidthFocus
                                                               : Theme.borderWidth
        border.color: control.activeFocus || input.activeFocus ? Theme.primary : Theme.border
    }

    delegate: ItemDelegate {
        id: row
        width: control.width
        height: 34
        highlighted: control.highlightedIndex === index
        contentItem: Text {
            text: modelData
            // Material and sheet names come from drawings.
            textFormat: Text.PlainText
            font.preferShaping: false
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
            color: control.currentIndex === index ? Theme.primary : Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle {
            color: row.highlighted ? Theme.primarySoft : "transparent"
        }
    }

    popup: Popup {
        y: control.height + 2
        width: control.width
        padding: Theme.space1
        implicitHeight: Math.min(contentItem.implicitHeight + 8, 260)

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            // Rows exist only while the list is open.
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            ScrollIndicator.vertical: ScrollIndicator {}
        }

        background: Rectangle {
            radius: Theme.radiusSm
            color: Theme.overlay
            border.width: Theme.borderWidth
            border.color: Theme.border
        }
    }
}
