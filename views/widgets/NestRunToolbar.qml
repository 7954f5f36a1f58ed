import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../style/Orbelant" as Styled

// The ribbon of run settings on the Nesting page: the transport button with the run's phase,
// the run time limit and the elapsed clock, then the rotation, fill-direction and strategy
// choices with Optimize. It owns pushing the clearances and the time limit into the controller
// and reads the run state back from it; starting, stopping and optimising are the page's.
Card {
    id: toolbar

    // A run time limit is armed; true exactly when a positive limit was committed.
    property bool fixedRun: false
    // The run time limit in minutes; 0 runs to completion.
    property int fixedRunMinutes: 0
    property int rotationStep: 90
    property real tilt: 0.0
    property bool mirrorAllowed: false
    // Clearances of the active sheet preset, in mm; only spacing and margins reach the
    // controller, the single margin is for the job panel.
    property real partSpacing: MockBackend.activePartGap
    property real sheetSpacing: MockBackend.activeEdgeMargin
    property var sheetMargins: MockBackend.activeEdgeMargins
    property int direction: 0
    // 0 Efficiency, 1 Balanced, 2 Prefer repeats.
    property int repeatMode: 0
    // Whole seconds of the controller's run clock.
    property int elapsedSeconds: 0
    // The creation pushes once, in order; a host reading these values while the toolbar is
    // still being built makes their bindings settle early and notify, which must not push.
    property bool _created: false

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    // The clearances reach only work that no saved job holds: a saved job takes them from the
    // preset its sheet was taken from, or keeps its own, and the controller sees to both.
    readonly property bool pushesClearances: !hasEngine || String(nester.currentJobId || "") === ""
    readonly property bool running: hasEngine && nester.isRunning === true
    readonly property bool canceling: hasEngine && nester.isCanceling === true
    readonly property bool consolidating: hasEngine && nester.isConsolidating === true
    readonly property bool hasResult: hasEngine && !!nester.resultSheets
                                      && nester.resultSheets.length > 0
    readonly property bool canStart: !running && !consolidating
    readonly property bool canStop: (running || consolidating) && !canceling
    readonly property bool canOptimize: hasResult && !running && !consolidating && !canceling
    readonly property var directionModel: [qsTr("Left → Right"), qsTr("Right → Left"),
                                           qsTr("Top → Bottom"), qsTr("Bottom → Top")]
    readonly property var rotationModel: ["0", "15", "30", "45", "90", "180"]
    readonly property int groupCount: 4

    signal startRequested()
    signal stopRequested()
    signal optimizeRequested()

    function pushSpacing() {
        if (hasEngine)
            MockBackend.pushSpacingTo(nester, partSpacing)
    }

    function pushEdgeMargin() {
        if (hasEngine)
            MockBackend.pushEdgeMarginsTo(nester, sheetMargins)
    }

    function pushRunLimit() {
        if (hasEngine)
            nester.setRunTimeLimitMinutes(fixedRun ? fixedRunMinutes : 0)
    }

    function syncElapsed() {
        if (hasEngine)
            elapsedSeconds = Math.floor(Number(nester.runElapsedMs()) / 1000)
    }

    function _two(n) {
        return n < 10 ? "0" + n : String(n)
    }

    function formatElapsed(total) {
        const s = Math.max(0, Math.floor(total))
        return _two(Math.floor(s / 3600)) + ":" + _two(Math.floor(s / 60) % 60) + ":" + _two(s % 60)
    }

    function formatLimit(minutes) {
        const m = Math.max(0, Math.floor(minutes))
        return _two(Math.floor(m / 60)) + "h:" + _two(m % 60) + "m"
    }

    function dividerFor(index) {
        return index < groupCount - 1
    }

    // Commits a finished limit text: "HHh:MMm" sets the limit, anything else changes nothing.
    function commitLimitText(text) {
        const match = /^(\d+)h:(\d+)m$/.exec(String(text))
        if (!match)
            return
        const minutes = parseInt(match[1], 10) * 60 + parseInt(match[2], 10)
        fixedRunMinutes = minutes
        fixedRun = minutes > 0
    }

    onPartSpacingChanged: if (_created && pushesClearances) pushSpacing()
    onSheetMarginsChanged: if (_created && pushesClearances) pushEdgeMargin()
    onFixedRunChanged: if (_created) pushRunLimit()
    onFixedRunMinutesChanged: if (_created) pushRunLimit()
    onRunningChanged: syncElapsed()
    onConsolidatingChanged: syncElapsed()

    // Another job opened, or the result cleared, takes the clock of the last run with it.
    Connections {
        target: toolbar.hasEngine ? nester : null
        ignoreUnknownSignals: true
        function onResultChanged() {
            if (!toolbar.running && !toolbar.consolidating)
                toolbar.syncElapsed()
        }
    }

    Component.onCompleted: {
        if (hasEngine && nester.runTimeLimitConfigured() === true) {
            // Adopted values go back through the change handlers; the controller ends with
            // the limit it had.
            _created = true
            const minutes = Number(nester.runTimeLimitMinutes())
            fixedRun = minutes > 0
            if (minutes > 0)
                fixedRunMinutes = minutes
        } else {
            pushRunLimit()
        }
        _created = true
        syncElapsed()
        if (pushesClearances) {
            pushSpacing()
            pushEdgeMargin()
        }
    }

    level: 1
    implicitHeight: flow.implicitHeight + 2 * Theme.space2

    Timer {
        objectName: "elapsedPoll"
        interval: 250
        repeat: true
        running: toolbar.running || toolbar.consolidating
        onTriggered: toolbar.syncElapsed()
    }

    // A caption above one control, so the ribbon stays one control tall.
    component Field: ColumnLayout {
        id: field
        property string label: ""
        default property alias slotItems: slot.data

        Layout.alignment: Qt.AlignVCenter
        spacing: 4

        Label {
            objectName: "fieldCaption"
            Layout.fillWidth: true
            Layout.preferredHeight: Theme.fontTiny + 2
            text: field.label
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }
        RowLayout {
            id: slot
            Layout.preferredHeight: Theme.controlHeightSm
            Layout.maximumHeight: Theme.controlHeightSm
            spacing: Theme.space2
        }
    }

    // One row while the four groups fit. Where they do not, the run group, two controls tall
    // anyway, keeps the left and the other three wrap in the room beside it, so the ribbon
    // does not grow a row under the run group; only where even the widest of them cannot
    // stand beside it do they go under it.
    Flow {
        id: flow
        x: Theme.space2
        y: Theme.space2
        width: toolbar.width - 2 * Theme.space2
        spacing: Theme.space5

        ToolbarGroup {
            id: runGroup
            objectName: "runGroup"
            title: qsTr("Run Settings")
            iconKind: "clock"
            showDivider: toolbar.dividerFor(0)
            highlighted: true
            highlightAccent: toolbar.canceling ? Theme.warning
                                               : (toolbar.running || toolbar.consolidating
                                                  ? Theme.primary : Theme.borderStrong)

            ColumnLayout {
                spacing: Theme.space2

                RowLayout {
                    spacing: Theme.space3

                    Item {
                        Layout.minimumWidth: 140
                        // As wide as the widest of its captions, so that neither the button nor
                        // the groups beside it move when a run starts or ends.
                        implicitWidth: Math.max(140, transport.implicitWidth,
                                                startCaption.implicitWidth,
                                                againCaption.implicitWidth,
                                                stopCaption.implicitWidth)
                        implicitHeight: transport.implicitHeight

                        HoverHandler { id: transportHover }

                        UiButton {
                            id: startCaption
                            visible: false
                            primary: true
                            text: qsTr("Start Nesting")
                            icon.source: "qrc:/icons/common/run.svg"
                        }
                        UiButton {
                            id: againCaption
                            visible: false
                            primary: true
                            text: qsTr("Nest Again")
                            icon.source: "qrc:/icons/common/run.svg"
                        }
                        UiButton {
                            id: stopCaption
                            visible: false
                            danger: true
                            text: qsTr("Stop Nesting")
                        }

                        UiButton {
                            id: transport
                            objectName: "transportButton"
                            anchors.fill: parent
                            text: toolbar.canStop ? qsTr("Stop Nesting")
                                                  : (toolbar.hasResult ? qsTr("Nest Again")
                                                                       : qsTr("Start Nesting"))
                            icon.source: toolbar.canStop ? "" : "qrc:/icons/common/run.svg"
                            primary: !toolbar.canStop
                            danger: toolbar.canStop
                            enabled: toolbar.canStart || toolbar.canStop
                            onClicked: {
                                if (toolbar.canStop)
                                    toolbar.stopRequested()
                                else if (toolbar.canStart)
                                    toolbar.startRequested()
                            }

                            Styled.ToolTip {
                                objectName: "transportTip"
                                delay: 600
                                visible: transportHover.hovered
                                text: toolbar.canceling ? qsTr("Stopping — finishing the current step")
                                    : toolbar.consolidating ? qsTr("Stop optimising — keep this layout")
                                    : toolbar.running ? qsTr("Stop nesting — keep what has been placed")
                                    : qsTr("Nest the selected parts onto the chosen stock")
                            }
                        }
                    }

                    // The dot's place is kept while it is hidden, so the phase word stays put.
                    Item {
                        Layout.alignment: Qt.AlignVCenter
                        implicitWidth: 8
                        implicitHeight: 8

                        Rectangle {
                            id: stateDot
                            objectName: "stateDot"
                            width: 8
                            height: 8
                            radius: 4
                            visible: toolbar.running || toolbar.consolidating || toolbar.canceling
                            color: toolbar.canceling ? Theme.warning : Theme.primary

                            SequentialAnimation on opacity {
                                running: stateDot.visible
                                loops: Animation.Infinite
                                onRunningChanged: if (!running) stateDot.opacity = 1.0
                                NumberAnimation { to: 0.25; duration: 600; easing.type: Easing.InOutQuad }
                                NumberAnimation { to: 1.0; duration: 600; easing.type: Easing.InOutQuad }
                            }
                        }
                    }

                    Label {
                        objectName: "phaseWord"
                        Layout.preferredWidth: 72
                        Layout.alignment: Qt.AlignVCenter
                        elide: Text.ElideRight
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                        font.bold: toolbar.running || toolbar.consolidating
                        text: toolbar.canceling ? qsTr("Stopping")
                              : toolbar.consolidating ? qsTr("Optimising")
                              : toolbar.running ? qsTr("Nesting") : qsTr("Ready")
                        color: toolbar.canceling ? Theme.warning
                               : (toolbar.consolidating || toolbar.running ? Theme.primary
                                                                           : Theme.faint)
                    }
                }

                RowLayout {
                    spacing: Theme.space3

                    Field {
                        objectName: "limitField"
                        label: toolbar.fixedRun ? qsTr("Run time limit") : qsTr("Run time limit (off)")

                        UiTextField {
                            id: limitInput
                            objectName: "limitInput"
                            Layout.preferredWidth: 94
                            Layout.preferredHeight: Theme.controlHeightSm
                            implicitHeight: Theme.controlHeightSm
                            horizontalAlignment: Text.AlignHCenter
                            font.family: Theme.fontMono
                            color: toolbar.fixedRun ? Theme.text : Theme.faint
                            inputMask: "99\\h:99\\m"
                            text: toolbar.formatLimit(toolbar.fixedRunMinutes)
                            enabled: !toolbar.running
                            onEditingFinished: {
                                toolbar.commitLimitText(text)
                                // Put the committed value back, whatever was typed.
                                text = Qt.binding(() => toolbar.formatLimit(toolbar.fixedRunMinutes))
                            }

                            Styled.ToolTip {
                                delay: 600
                                visible: limitInput.hovered
                                text: qsTr("Wall-clock budget for a run. Set 00h:00m to run to completion.")
                            }
                        }
                    }

                    Field {
                        objectName: "elapsedField"
                        label: qsTr("Elapsed")
                        visible: toolbar.running || toolbar.consolidating || toolbar.elapsedSeconds > 0

                        Label {
                            objectName: "elapsedLabel"
                            Layout.preferredWidth: 64
                            Layout.preferredHeight: Theme.controlHeightSm
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: toolbar.formatElapsed(toolbar.elapsedSeconds)
                            font.family: Theme.fontMono
                            font.pixelSize: Theme.fontBody
                            color: toolbar.running ? Theme.primary : Theme.muted
                        }
                    }
                }
            }
        }

        Flow {
            id: restFlow
            objectName: "restFlow"
            // The room beside the run group, while the widest of these groups fits in it.
            readonly property real besideWidth: flow.width - runGroup.implicitWidth - flow.spacing
            readonly property real widestGroup: Math.max(rotationGroup.implicitWidth,
                                                         directionGroup.implicitWidth,
                                                         strategyGroup.implicitWidth)
            width: besideWidth >= widestGroup ? besideWidth : flow.width
            spacing: Theme.space5

            ToolbarGroup {
                id: rotationGroup
                objectName: "rotationGroup"
                title: qsTr("Part Rotation")
                iconKind: "nest"
                showDivider: toolbar.dividerFor(1)

                RowLayout {
                    spacing: Theme.space3

                    Field {
                        label: qsTr("Rotation")

                        UiComboBox {
                            objectName: "rotationBox"
                            Layout.preferredWidth: 64
                            Layout.preferredHeight: Theme.controlHeightSm
                            implicitHeight: Theme.controlHeightSm
                            model: toolbar.rotationModel
                            currentIndex: Math.max(0, toolbar.rotationModel.indexOf(String(toolbar.rotationStep)))
                            onActivated: index => toolbar.rotationStep = parseInt(toolbar.rotationModel[index], 10)
                        }
                    }

                    Field {
                        label: qsTr("Tilt ±°")

                        UiTextField {
                            objectName: "tiltInput"
                            Layout.preferredWidth: 60
                            Layout.preferredHeight: Theme.controlHeightSm
                            implicitHeight: Theme.controlHeightSm
                            horizontalAlignment: Text.AlignHCenter
                            text: toolbar.tilt.toFixed(1)
                            validator: DoubleValidator {
                                bottom: 0.0
                                top: 90.0
                                decimals: 1
                                notation: DoubleValidator.StandardNotation
                                locale: "C"
                            }
                            onEditingFinished: {
                                const value = parseFloat(text)
                                toolbar.tilt = isNaN(value) ? 0.0 : value
                                text = Qt.binding(() => toolbar.tilt.toFixed(1))
                            }
                        }
                    }

                    Field {
                        label: ""

                        UiCheckBox {
                            objectName: "mirrorBox"
                            Layout.preferredHeight: Theme.controlHeightSm
                            text: qsTr("Allow mirror")
                            checked: toolbar.mirrorAllowed
                            onToggled: toolbar.mirrorAllowed = checked
                        }
                    }
                }
            }

            ToolbarGroup {
                id: directionGroup
                objectName: "directionGroup"
                title: qsTr("Fill Direction")
                iconKind: "export"
                showDivider: toolbar.dividerFor(2)

                RowLayout {
                    spacing: Theme.space2

                    Field {
                        label: qsTr("Fill from")

                        UiComboBox {
                            objectName: "directionBox"
                            Layout.preferredWidth: 138
                            Layout.preferredHeight: Theme.controlHeightSm
                            implicitHeight: Theme.controlHeightSm
                            model: toolbar.directionModel
                            currentIndex: toolbar.direction
                            onActivated: index => toolbar.direction = index
                        }
                    }

                    Field {
                        label: ""

                        Rectangle {
                            objectName: "directionChip"
                            Layout.preferredWidth: Theme.controlHeightSm
                            Layout.preferredHeight: Theme.controlHeightSm
                            radius: Theme.radiusSm
                            color: Theme.primarySoft

                            Label {
                                objectName: "directionArrow"
                                anchors.centerIn: parent
                                text: ["→", "←", "↓", "↑"][Math.max(0, Math.min(3, toolbar.direction))]
                                color: Theme.primary
                                font.pixelSize: Theme.fontMedium_
                            }
                        }
                    }
                }
            }

            ToolbarGroup {
                id: strategyGroup
                objectName: "strategyGroup"
                title: qsTr("Nesting Strategy")
                iconKind: "layers"
                showDivider: toolbar.dividerFor(3)

                RowLayout {
                    spacing: Theme.space3

                    Field {
                        label: qsTr("Repeats")

                        UiComboBox {
                            objectName: "repeatBox"
                            Layout.preferredWidth: 130
                            Layout.preferredHeight: Theme.controlHeightSm
                            implicitHeight: Theme.controlHeightSm
                            model: [qsTr("Efficiency"), qsTr("Balanced"), qsTr("Prefer repeats")]
                            currentIndex: toolbar.repeatMode
                            onActivated: index => toolbar.repeatMode = index
                        }
                    }

                    Field {
                        label: qsTr("Refine layout")

                        // A disabled button takes no hover, so the tip listens on a wrapper: it
                        // explains why Optimize is off.
                        Item {
                            implicitWidth: optimizeButton.implicitWidth
                            implicitHeight: Theme.controlHeightSm
                            Layout.preferredHeight: Theme.controlHeightSm

                            HoverHandler { id: optimizeHover }

                            UiButton {
                                id: optimizeButton
                                anchors.fill: parent
                                objectName: "optimizeButton"
                                text: qsTr("Optimize")
                                implicitHeight: Theme.controlHeightSm
                                topPadding: 0
                                bottomPadding: 0
                                enabled: toolbar.canOptimize
                                onClicked: toolbar.optimizeRequested()

                                Styled.ToolTip {
                                    objectName: "optimizeTip"
                                    delay: 600
                                    visible: optimizeHover.hovered
                                    text: toolbar.hasResult
                                          ? qsTr("Search for a tighter layout from this result. The current layout stays available and is kept if nothing better is found.")
                                          : qsTr("Run a nest first — Optimize improves an existing layout.")
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
