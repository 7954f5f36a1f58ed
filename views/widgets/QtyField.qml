import QtQuick

// Inline editor of one quantity that lives elsewhere. The field shows `value`, which the host
// binds, and reports a settled new number through `modified`; the host writes it back and the
// new value flows in again. It never reports per keystroke and keeps no number of its own.
Item {
    id: root

    property int value: 1
    property int minimum: 1
    property int maximum: 9999
    property bool editable: true

    property color textColor: "#0F1B33"
    property color mutedColor: "#5B6B85"
    property color faintColor: "#8B96AA"
    property color borderColor: "#E4E7EE"
    property color accentColor: "#0877FF"
    property color surfaceColor: "#FFFFFF"
    property color hoverColor: "#F0F4FC"
    property string fontFamily: "Inter"
    property int fontSize: 12

    signal modified(int value)

    implicitWidth: 84
    implicitHeight: 30

    // The one path by which a number leaves the field.
    function commit(next) {
        const c = Math.max(root.minimum, Math.min(root.maximum, next))
        if (c !== root.value)
            root.modified(c)
        // A refused or clamped entry never stays in the box as if it had been accepted.
        field.text = String(c)
    }

    // The typed text as a number; text that reads as no number counts as the minimum.
    function typedNumber() {
        const n = parseInt(field.text, 10)
        return isNaN(n) ? root.minimum : n
    }

    function step(delta) {
        // Steps start from the bound value: unsettled typing is discarded.
        commit(root.value + delta)
    }

    // While the number is not being edited it follows the bound value at once.
    onValueChanged: {
        if (!field.activeFocus)
            field.text = String(root.value)
    }
    Component.onCompleted: field.text = String(root.value)

    Rectangle {
        id: background
        anchors.fill: parent
        radius: 6
        color: !root.editable ? "transparent"
               : field.activeFocus ? root.surfaceColor
               : hover.hovered ? root.hoverColor
               : "transparent"
        border.width: root.editable && (field.activeFocus || hover.hovered) ? 1 : 0
        border.color: field.activeFocus ? root.accentColor : root.borderColor

        TextInput {
            id: field
            objectName: "field"
            anchors.fill: parent
            anchors.leftMargin: 6
            // The stepper's room stays reserved, so the number never shifts sideways.
            anchors.rightMargin: root.editable ? 21 : 6
            horizontalAlignment: TextInput.AlignHCenter
            verticalAlignment: TextInput.AlignVCenter
            clip: true
            enabled: root.editable
            activeFocusOnTab: true
            selectByMouse: true
            font.family: root.fontFamily
            font.pixelSize: root.fontSize
            font.weight: Font.DemiBold
            color: root.editable ? root.textColor : root.faintColor
            selectionColor: root.accentColor
            selectedTextColor: "#FFFFFF"
            validator: IntValidator {
                bottom: root.minimum
                top: root.maximum
                // Digits only: no group separators that would read as a different number.
                locale: "C"
            }
            onActiveFocusChanged: {
                if (activeFocus) {
                    text = String(root.value)
                    // After the press that gave the focus has placed the cursor.
                    Qt.callLater(function () {
                        if (field.activeFocus)
                            field.selectAll()
                    })
                } else {
                    if (acceptableInput)
                        root.commit(root.typedNumber())
                    text = String(root.value)
                }
            }

            Keys.onPressed: function (event) {
                switch (event.key) {
                case Qt.Key_Return:
                case Qt.Key_Enter:
                    if (field.acceptableInput)
                        root.commit(root.typedNumber())
                    event.accepted = true
                    break
                case Qt.Key_Up:
                    root.step(1)
                    event.accepted = true
                    break
                case Qt.Key_Down:
                    root.step(-1)
                    event.accepted = true
                    break
                case Qt.Key_Escape:
                    field.text = String(root.value)
                    field.focus = false
                    event.accepted = true
                    break
                }
            }
        }

        Column {
            id: stepper
            objectName: "stepper"
            visible: root.editable
            anchors.right: parent.right
            anchors.rightMargin: 3
            anchors.top: parent.top
            anchors.topMargin: 2
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 2
            spacing: 1

            Repeater {
                model: [{ glyph: "\u25B4", delta: 1 }, { glyph: "\u25BE", delta: -1 }]

                delegate: Rectangle {
                    id: stepButton
                    objectName: modelData.delta > 0 ? "stepUp" : "stepDown"

                    readonly property int delta: modelData.delta
                    readonly property bool atLimit: delta > 0 ? root.value >= root.maximum
                                                              : root.value <= root.minimum
                    readonly property bool lit: !atLimit && stepArea.containsMouse

                    width: 15
                    height: (root.height - 5) / 2
                    radius: 3
                    color: lit ? root.hoverColor : "transparent"
                    opacity: atLimit ? 0.25
                             : (field.activeFocus || hover.hovered) ? 1 : 0.5
                    Behavior on opacity { NumberAnimation { duration: 90 } }

                    Text {
                        anchors.centerIn: parent
                        text: modelData.glyph
                        font.pixelSize: 9
                        color: stepButton.lit ? root.accentColor : root.mutedColor
                    }

                    MouseArea {
                        id: stepArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: stepButton.atLimit ? Qt.ArrowCursor : Qt.PointingHandCursor
                        // No focus change: a click steps whether or not the number is being edited.
                        onClicked: {
                            if (!stepButton.atLimit)
                                root.step(stepButton.delta)
                        }
                    }
                }
            }
        }
    }

    HoverHandler {
        id: hover
        enabled: root.editable
    }

    // Wheel steps only while the number is being edited; otherwise the wheel reaches the view
    // around the field, so scrolling a table never changes the quantities passing under it.
    MouseArea {
        id: wheelArea
        objectName: "wheelArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        enabled: root.editable && field.activeFocus
        onWheel: function (wheel) {
            // A sideways swipe is no step and belongs to the view around.
            if (wheel.angleDelta.y === 0) {
                wheel.accepted = false
                return
            }
            root.step(wheel.angleDelta.y > 0 ? 1 : -1)
            wheel.accepted = true
        }
    }
}
