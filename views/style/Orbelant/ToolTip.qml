import QtQuick 2.15
import QtQuick.Templates 2.15 as T
import "../../theme"

// The application's tooltip: a themed panel centred 8 px above its parent, one line while the
// text fits in 320 px and a wrapped 296 px column after that. Near an edge of the window it is
// moved back inside, 8 px clear of the window's frame.
T.ToolTip {
    id: control

    delay: 650
    timeout: 7000

    x: parent ? Math.round((parent.width - implicitWidth) / 2) : 0
    y: -implicitHeight - 8

    implicitWidth: Math.min(contentWidth + leftPadding + rightPadding, 320)
    implicitHeight: contentHeight + topPadding + bottomPadding

    // A popup is kept inside the window only where its margins are set; the window's frame
    // runs along the edge, so a panel flush with it would read as cut off.
    margins: Theme.space2
    padding: Theme.space2
    leftPadding: Theme.space3
    rightPadding: Theme.space3

    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent
                 | T.Popup.CloseOnReleaseOutsideParent

    background: Rectangle {
        color: Theme.overlay
        border.width: Theme.borderWidth
        border.color: Theme.borderStrong
        radius: Theme.radiusSm
    }

    contentItem: Text {
        text: control.text
        // Tooltips quote file and part names: never read them as markup.
        textFormat: Text.PlainText
        font.preferShaping: false
        color: Theme.text
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontSmall
        wrapMode: Text.WordWrap
        width: Math.min(implicitWidth, 320 - control.leftPadding - control.rightPadding)
    }

    // The close policy's Escape reaches a popup only through its own key focus, which a tooltip
    // never takes (the control under the pointer keeps it), so Escape is caught for the window
    // while the tooltip is open.
    Shortcut {
        sequence: "Esc"
        enabled: control.opened
        onActivated: control.close()
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0.0; to: 1.0; duration: Theme.durationFast }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1.0; to: 0.0; duration: Theme.durationFast }
    }
}
