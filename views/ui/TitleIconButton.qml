import QtQuick
import QtQuick.Controls
import "../theme"
import "../style/Orbelant" as Styled

// An icon-only window-chrome button (theme switch, minimise, maximise, close, a dialog's close).
// The close button turns red with a white glyph under the pointer. The tooltip shows only when
// the caller gives a text.
Button {
    id: root

    property string iconKind: "help"
    property bool closeButton: false
    property color normalColor: Theme.text

    implicitWidth: 34
    implicitHeight: 32
    padding: 0
    hoverEnabled: true

    // Callers give the text through the attached ToolTip.text; it is shown in the themed
    // panel, which follows dark mode, instead of the controls library's own.
    Styled.ToolTip {
        objectName: "toolTip"
        text: root.ToolTip.text
        visible: root.hovered && text !== ""
    }

    background: Rectangle {
        objectName: "hoverBox"
        width: root.closeButton ? 34 : 32
        height: 30
        x: (root.width - width) / 2
        y: (root.height - height) / 2
        radius: Theme.radiusSm
        color: root.hovered ? (root.closeButton ? Theme.danger : Theme.primarySoft) : "transparent"
    }

    contentItem: Item {
        AppIcon {
            objectName: "glyph"
            anchors.centerIn: parent
            width: Theme.iconLg
            height: Theme.iconLg
            kind: root.iconKind
            color: root.closeButton && root.hovered ? Theme.textOnPrimary : root.normalColor
        }
    }
}
