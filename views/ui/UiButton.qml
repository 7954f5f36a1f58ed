import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import "../theme"

// The themed push button. Variants are flags: primary (brand fill), danger (red fill), warning
// (amber fill, dark ink), quiet (no fill until hovered); busy shows a spinner in the icon slot,
// trailingIcon an arrow after the label, iconTile puts the icon on a tile of its own tint.
Button {
    id: root

    property bool primary: false
    property bool danger: false
    property bool warning: false
    // Not "flat": the base type's flat is final and redeclaring it breaks loading.
    property bool quiet: false
    // A request in flight. It does not disable the button; the caller does that if needed.
    property bool busy: false
    property url trailingIcon
    property bool iconTile: false
    readonly property bool _trailing: String(trailingIcon) !== "" && !busy
    readonly property color _accent: danger ? Theme.danger : Theme.primary

    readonly property bool _hasIcon: String(icon.source) !== ""
    readonly property color _tileInk: enabled ? icon.color : Theme.muted
    readonly property color _spinnerInk: (primary || danger) && !quiet ? Theme.textOnPrimary
                                                                       : Theme.primary

    implicitHeight: Theme.controlHeightLg
    padding: Theme.space3
    font.family: Theme.fontUi
    font.pixelSize: Theme.fontMedium_
    // Entries and labels may be names the user typed; shown as typed.
    font.preferShaping: false
    font.bold: primary
    icon.width: Theme.icon
    icon.height: Theme.icon
    icon.color: quiet ? _accent : (primary || danger) ? Theme.textOnPrimary : Theme.primary

    contentItem: RowLayout {
        spacing: Theme.space2

        Item {
            objectName: "spinnerSlot"
            visible: root.busy
            Layout.preferredWidth: root.iconTile ? 26 : Theme.icon
            Layout.preferredHeight: Theme.icon
            Layout.alignment: Qt.AlignVCenter

            // A bordered ring with one dot, turned by an animator: nothing repaints while it
            // spins.
            Rectangle {
                id: spinner
                objectName: "spinner"
                anchors.centerIn: parent
                width: Theme.iconSm
                height: Theme.iconSm
                radius: width / 2
                color: "transparent"
                border.width: 2
                border.color: Theme.alpha(root._spinnerInk, 0.3)

                Rectangle {
                    x: spinner.width / 2 - 1
                    y: -1
                    width: 2
                    height: 2
                    radius: 1
                    color: root._spinnerInk
                }

                RotationAnimator on rotation {
                    objectName: "spinnerAnimator"
                    from: 0
                    to: 360
                    duration: 900
                    loops: Animation.Infinite
                    running: root.busy && root.visible
                }
            }
        }

        IconImage {
            objectName: "plainIcon"
            visible: !root.busy && !root.iconTile && root._hasIcon
            Layout.preferredWidth: Theme.icon
            Layout.preferredHeight: Theme.icon
            Layout.alignment: Qt.AlignVCenter
            source: root.icon.source
            sourceSize.width: Theme.icon
            sourceSize.height: Theme.icon
            color: root.icon.color
        }

        Rectangle {
            objectName: "iconTile"
            visible: !root.busy && root.iconTile && root._hasIcon
            Layout.preferredWidth: 26
            Layout.preferredHeight: 26
            Layout.alignment: Qt.AlignVCenter
            radius: Theme.radiusSm
            color: Theme.alpha(root._tileInk, Theme.darkMode ? 0.20 : 0.12)

            IconImage {
                objectName: "tileIcon"
                anchors.centerIn: parent
                width: Theme.icon
                height: Theme.icon
                source: root.icon.source
                sourceSize.width: Theme.icon
                sourceSize.height: Theme.icon
                color: root._tileInk
            }
        }

        Item {
            objectName: "leadingSpacer"
            visible: root._trailing
            Layout.fillWidth: true
        }

        Label {
            objectName: "label"
            Layout.fillWidth: !root._trailing
            Layout.alignment: Qt.AlignVCenter
            text: root.text
            // Labels may carry job and file names.
            textFormat: Text.PlainText
            font: root.font
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            color: !root.enabled && root.quiet ? Theme.faint
                 : !root.enabled ? Theme.muted
                 : root.quiet ? root._accent
                 : root.warning ? Theme.textOnCurrent
                 : root.primary || root.danger ? Theme.textOnPrimary
                 : Theme.text
        }

        IconImage {
            objectName: "trailingIcon"
            visible: root._trailing
            Layout.preferredWidth: Theme.iconSm
            Layout.preferredHeight: Theme.iconSm
            Layout.alignment: Qt.AlignVCenter
            source: root.trailingIcon
            sourceSize.width: Theme.iconSm
            sourceSize.height: Theme.iconSm
            color: root.enabled ? root.icon.color : Theme.muted
        }

        Item {
            objectName: "trailingSpacer"
            visible: root._trailing
            Layout.fillWidth: true
        }
    }

    background: Rectangle {
        objectName: "background"
        radius: Theme.radiusMd
        color: !root.enabled && root.quiet ? "transparent"
             : !root.enabled ? Theme.alpha(Theme.faint, 0.28)
             : root.quiet ? (root.down || root.hovered ? Theme.alpha(root._accent, 0.12)
                                                       : "transparent")
             : root.danger ? Theme.danger
             : root.warning ? (root.down ? Qt.darker(Theme.current, 1.1) : Theme.current)
             : root.primary ? (root.down ? Theme.primaryDark : Theme.primary)
             : root.hovered ? Theme.primarySoft : Theme.surface
        border.width: root.quiet ? (root.hovered ? Theme.borderWidth : 0)
                    : root.enabled && (root.primary || root.danger || root.warning) ? 0
                    : Theme.borderWidth
        border.color: root.quiet ? Theme.alpha(root._accent, 0.35) : Theme.borderStrong
    }
}
