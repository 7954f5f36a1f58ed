import QtQuick
import QtQuick.Controls
import "../theme"
import "../style/Orbelant" as Styled

// A large round start/stop button with a text glyph. The caller changes glyph and accent
// together with the run state; the fill's colour change animates so it reads as one control
// changing role.
AbstractButton {
    id: root

    property color accent: Theme.primary
    property string glyph: ""

    implicitWidth: 42
    implicitHeight: 42
    hoverEnabled: true

    // Callers give the text through the attached ToolTip.text; it is shown in the themed
    // panel, which follows dark mode, instead of the controls library's own.
    Styled.ToolTip {
        objectName: "toolTip"
        text: root.ToolTip.text
        visible: root.hovered && text !== ""
    }

    background: Rectangle {
        objectName: "circle"
        radius: width / 2
        color: !root.enabled ? Theme.surfaceSoft
             : root.down ? Qt.darker(root.accent, 1.18)
             : root.hovered ? Qt.lighter(root.accent, 1.08)
             : root.accent
        border.width: Theme.borderWidth
        border.color: root.enabled ? Qt.darker(root.accent, 1.2) : Theme.border

        Behavior on color {
            ColorAnimation { duration: Theme.durationFast }
        }
    }

    contentItem: Label {
        objectName: "glyph"
        text: root.glyph
        textFormat: Text.PlainText
        font.preferShaping: false
        color: root.enabled ? Theme.textOnPrimary : Theme.faint
        font.pixelSize: Math.max(Theme.fontSmall, Math.round(root.height * 0.42))
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
