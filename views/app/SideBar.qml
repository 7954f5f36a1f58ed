import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../style/Orbelant" as Styled

// The main window's navigation rail: one button per side-bar route, the save state of the open
// job under them, and a drag handle on the right edge that resizes the rail, snaps it to the
// icon-only rail past the snap width and resets it on a double-click. The user's width and
// collapse choice live in Theme and are kept in the settings store; a compact window forces the
// icon-only rail without touching them.
Rectangle {
    id: root

    property string currentRoute: Routes.defaultRoute
    signal navigate(string route)

    readonly property bool hasSettings: typeof appSettings !== "undefined" && appSettings !== null
    readonly property bool _hasUpdater: typeof updater !== "undefined" && updater !== null
    readonly property bool updateBadge: _hasUpdater && updater.updateAvailable === true
                                        && updater.skipped !== true

    readonly property string _widthKey: "ui/sidebarWidth"
    readonly property string _collapsedKey: "ui/sidebarCollapsed"

    implicitWidth: Theme.sidebarWidth
    color: Theme.sidebar
    border.width: 1
    border.color: Theme.border

    // The user's values, never the rail a compact window forces.
    function storeSize() {
        if (!hasSettings)
            return
        appSettings.setValue(_widthKey, Theme.sidebarUserWidth)
        appSettings.setValue(_collapsedKey, Theme.sidebarUserCollapsed)
    }

    // Pointer position x (from the rail's left edge) during a drag of the handle.
    function dragTo(x) {
        if (x < Theme.sidebarSnapWidth) {
            Theme.sidebarUserCollapsed = true
            return
        }
        Theme.sidebarUserCollapsed = false
        Theme.sidebarUserWidth = Math.round(Math.max(Theme.sidebarMinWidth,
                                                     Math.min(Theme.sidebarMaxWidth, x)))
    }

    function resetSize() {
        Theme.sidebarUserCollapsed = false
        Theme.sidebarUserWidth = Theme.sidebarDefaultWidth
        storeSize()
    }

    // A text-based store hands numbers and booleans back as text: the width is read as its
    // leading integer, the flag as true or "true".
    function _restore() {
        if (!hasSettings)
            return
        const w = parseInt(String(appSettings.value(_widthKey, Theme.sidebarDefaultWidth)), 10)
        if (!isNaN(w))
            Theme.sidebarUserWidth = Math.max(Theme.sidebarMinWidth,
                                              Math.min(Theme.sidebarMaxWidth, w))
        const c = appSettings.value(_collapsedKey, false)
        Theme.sidebarUserCollapsed = c === true || c === "true"
    }

    Component.onCompleted: _restore()

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.leftMargin: Theme.sidebarCollapsed ? Theme.space2 : Theme.space4
        anchors.rightMargin: Theme.sidebarCollapsed ? Theme.space2 : Theme.space4
        anchors.topMargin: Theme.space5
        anchors.bottomMargin: Theme.space5
        spacing: Theme.space2

        Repeater {
            model: Routes.navRoutes

            NavButton {
                required property var modelData
                objectName: "nav_" + modelData.name
                text: modelData.title
                route: modelData.name
                iconKind: modelData.icon
                badgeText: modelData.name === "settings" && root.updateBadge ? "1" : ""
                currentRoute: root.currentRoute
                onNavigate: function (route) { root.navigate(route) }
            }
        }

        // The open job's save state. "dirty" reads as saving; every state but a failure stays
        // up for a dwell so a quick dirty-saving-saved run can be read, and a fresh save is
        // emphasised for a while. A failure shows at once with its reason and a retry.
        ColumnLayout {
            id: saveChip
            objectName: "saveChip"
            Layout.fillWidth: true
            Layout.topMargin: Theme.space4
            spacing: Theme.space2

            readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
            readonly property string rawState: hasEngine ? String(nester.saveState) : "saved"
            readonly property string engineState: rawState === "dirty" ? "saving" : rawState
            readonly property string saveError: hasEngine && nester.saveError ? String(nester.saveError)
                                                                              : ""
            property string shownState: ""
            property bool announcing: false
            property string _heldEngineState: ""
            property bool _started: false
            property alias dwell: dwell
            property alias announceHold: announceHold

            readonly property bool collapsed: Theme.sidebarCollapsed
            readonly property string savedCaption: hasEngine && nester.lastSavedAt
                                                   && String(nester.lastSavedAt) !== ""
                                                   ? qsTr("Saved %1").arg(nester.lastSavedAt)
                                                   : qsTr("Saved")
            // The look of the held state: failed, saving, a fresh save, or at rest.
            readonly property string look: shownState === "failed" ? "failed"
                                           : shownState === "saving" ? "saving"
                                           : announcing ? "announcing" : "resting"
            readonly property string caption: look === "failed" ? qsTr("Save failed")
                                              : look === "saving" ? qsTr("Saving…") : savedCaption
            readonly property color fillColor: look === "failed" ? Theme.dangerSoft
                                               : look === "saving" ? Theme.primarySoft
                                               : look === "announcing" ? Theme.successSoft
                                               : "transparent"
            readonly property color borderColor: look === "failed" ? Theme.danger
                                                 : look === "saving" ? Theme.primary
                                                 : look === "announcing" ? Theme.success
                                                 : Theme.borderSoft
            readonly property color dotColor: look === "failed" ? Theme.danger
                                              : look === "saving" ? Theme.primary : Theme.success
            readonly property color captionColor: look === "failed" ? Theme.danger
                                                  : look === "saving" ? Theme.primary
                                                  : look === "announcing" ? Theme.success
                                                  : Theme.muted
            readonly property bool captionBold: look !== "resting" || shownState !== "saved"

            visible: hasEngine && !!nester.currentJobId && String(nester.currentJobId) !== ""

            function _show(state) {
                shownState = state
                if (state === "saved") {
                    announcing = true
                    announceHold.restart()
                }
            }

            // Folding "dirty" into saving means a dirty/saving switch is no change here.
            function _onEngineState() {
                if (!_started || engineState === _heldEngineState)
                    return
                _heldEngineState = engineState
                if (engineState === "failed") {
                    dwell.stop()
                    announceHold.stop()
                    announcing = false
                    shownState = "failed"
                    return
                }
                if (dwell.running)
                    return
                _show(engineState)
                dwell.restart()
            }

            onEngineStateChanged: _onEngineState()
            // The state at creation is shown as it is, without a dwell or an emphasis.
            Component.onCompleted: {
                _heldEngineState = engineState
                shownState = engineState
                _started = true
            }

            Timer {
                id: dwell
                interval: 900
                onTriggered: {
                    if (saveChip.shownState === saveChip.engineState)
                        return
                    saveChip._show(saveChip.engineState)
                    dwell.restart()
                }
            }
            Timer {
                id: announceHold
                interval: 4000
                onTriggered: saveChip.announcing = false
            }

            Rectangle {
                id: saveBox
                objectName: "saveBox"
                readonly property string st: saveChip.shownState

                Layout.fillWidth: true
                Layout.preferredHeight: saveChip.collapsed
                                        ? Theme.controlHeightSm
                                        : Math.max(Theme.controlHeightSm,
                                                   contentRow.implicitHeight + 2 * Theme.space2)
                radius: Theme.radiusMd
                border.width: 1
                color: saveChip.fillColor
                border.color: saveChip.borderColor

                Behavior on color { ColorAnimation { duration: Theme.durationBase } }
                Behavior on border.color { ColorAnimation { duration: Theme.durationBase } }

                RowLayout {
                    id: contentRow
                    anchors.centerIn: parent
                    width: Math.min(implicitWidth, saveBox.width - 2 * Theme.space3)
                    spacing: Theme.space2

                    Rectangle {
                        id: saveDot
                        objectName: "saveDot"
                        Layout.preferredWidth: 7
                        Layout.preferredHeight: 7
                        Layout.alignment: Qt.AlignVCenter
                        radius: 3.5
                        color: saveChip.dotColor

                        onVisibleChanged: if (saveBox.st !== "saving") opacity = 1.0

                        SequentialAnimation on opacity {
                            id: pulse
                            running: saveBox.st === "saving"
                            loops: Animation.Infinite
                            NumberAnimation { to: 0.3; duration: 420 }
                            NumberAnimation { to: 1.0; duration: 420 }
                            // Stopped half way, the dot would stay dimmed.
                            onRunningChanged: if (!running) saveDot.opacity = 1.0
                        }
                    }

                    Label {
                        id: saveCaption
                        objectName: "saveCaption"
                        visible: !saveChip.collapsed
                        Layout.alignment: Qt.AlignVCenter
                        Layout.maximumWidth: Math.max(0, saveBox.width - 2 * Theme.space3 - 7
                                                         - contentRow.spacing)
                        text: saveChip.caption
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        elide: Text.ElideRight
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                        font.bold: saveChip.captionBold
                        color: saveChip.captionColor

                        Behavior on color { ColorAnimation { duration: Theme.durationBase } }
                    }
                }

                HoverHandler {
                    id: saveHover
                }

                Styled.ToolTip {
                    objectName: "saveTip"
                    visible: saveHover.hovered && saveBox.st === "failed" && saveChip.collapsed
                    text: saveChip.saveError
                }
            }

            Label {
                id: saveReason
                objectName: "saveReason"
                Layout.fillWidth: true
                // Wrapped to the column: its one-line width must not feed back into the layout.
                Layout.preferredWidth: 0
                visible: !saveChip.collapsed && saveChip.engineState === "failed"
                         && text !== ""
                text: saveChip.saveError
                // File-system messages quote paths: never markup.
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.danger
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                maximumLineCount: 3
                elide: Text.ElideRight
            }

            UiButton {
                objectName: "saveRetry"
                Layout.alignment: Qt.AlignHCenter
                visible: !saveChip.collapsed && saveChip.engineState === "failed"
                implicitHeight: Theme.controlHeightSm
                text: qsTr("Try again")
                onClicked: {
                    if (saveChip.hasEngine)
                        nester.saveNow()
                }
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    // The handle along the rail's right edge, inert while a compact window forces the rail.
    MouseArea {
        id: resizeArea
        objectName: "resizeArea"
        z: 10
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: parent.right
        width: 6
        hoverEnabled: true
        enabled: !Theme.isCompact
        cursorShape: Qt.SizeHorCursor

        onPositionChanged: function (mouse) {
            if (!pressed)
                return
            root.dragTo(mapToItem(root, mouse.x, mouse.y).x)
        }
        onReleased: root.storeSize()
        onDoubleClicked: root.resetSize()

        Rectangle {
            objectName: "edgeHighlight"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.right: parent.right
            width: 2
            color: Theme.primary
            opacity: resizeArea.pressed ? 1 : (resizeArea.containsMouse ? 0.6 : 0)
            Behavior on opacity { NumberAnimation { duration: Theme.durationFast } }
        }

        Styled.ToolTip {
            objectName: "resizeTip"
            delay: 600
            visible: resizeArea.containsMouse && !resizeArea.pressed
            text: qsTr("Drag to resize · double-click to reset")
        }
    }
}
