import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "nestResultGeometry.js" as Geo

// The output card of the run console: a header that reports the run while it places and the
// result once placement is done, the controller's note about the optimisation pass, a progress
// bar while placing, the selected sheet drawn to scale and the sheet chips. It reports the run
// and never finishes one: its only action asks the page to move on to the review.
Card {
    id: panel

    level: 1

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    readonly property bool running: hasEngine && nester.isRunning
    readonly property bool canceling: hasEngine && nester.isCanceling
    readonly property bool consolidating: hasEngine && nester.isConsolidating
    // Read once per result change: every read of the controller's list is a fresh copy.
    readonly property var sheets: _sheets
    readonly property int sheetCount: sheets ? sheets.length : 0
    readonly property bool hasResult: sheetCount > 0
    readonly property bool settled: hasResult && !running && !consolidating && !canceling
    // The layout shown is what a stop during placement kept, not a finished nest.
    readonly property bool partial: hasEngine && hasResult && nester.resultPartial === true
    // The job's parts, stock or clearances are no longer those the layout was nested with.
    readonly property bool outOfDate: hasEngine && hasResult && !running && !consolidating
                                      && nester.resultOutOfDate === true
    property int currentSheet: 0
    // The height below which the drawing or the chips would run out of the card; a host that
    // cannot give it scrolls instead.
    readonly property real contentMinimumHeight: body.Layout.minimumHeight + 2 * Theme.space4
    readonly property real overallUtilization: Geo.overallUtilization(sheets)
    readonly property int totalPlaced: Geo.totalPlaced(sheets)

    property var _sheets: _readSheets()

    signal runSettled()
    signal reviewRequested()

    function _readSheets() {
        if (!hasEngine)
            return []
        const list = nester.resultSheets
        return list ? list : []
    }

    function stepSheet(delta) {
        chips.step(delta)
    }

    function notify(msg, level) {
        if (typeof win !== "undefined" && win !== null && typeof win.notify === "function")
            win.notify(msg, level)
    }

    // Each turn of `settled` to true is reported once, the panel's creation over a settled
    // result included; the host decides whether that settling is its run's. The flag keeps the
    // first evaluation of the bindings and the completion from reporting it twice.
    property bool _settledReported: false
    function _reportSettled() {
        if (!settled) {
            _settledReported = false
        } else if (!_settledReported) {
            _settledReported = true
            runSettled()
        }
    }
    onSettledChanged: _reportSettled()
    Component.onCompleted: _reportSettled()

    Connections {
        target: panel.hasEngine ? nester : null
        ignoreUnknownSignals: true
        function onResultChanged() {
            panel._sheets = panel._readSheets()
            if (panel.currentSheet >= panel.sheetCount)
                panel.currentSheet = 0
        }
        function onCurrentJobChanged() { panel.currentSheet = 0 }
    }

    ColumnLayout {
        id: body
        anchors.fill: parent
        anchors.margins: Theme.space4
        spacing: Theme.space3

        // The state and the figures share one row where both fit; on a narrow panel the
        // figures and the way on to Review go to a row of their own rather than squeeze the
        // title and the summary down to a few letters.
        GridLayout {
            id: header
            objectName: "header"
            readonly property bool wraps: width < statusRow.implicitWidth + columnSpacing
                                                  + outcomeRow.implicitWidth
            Layout.fillWidth: true
            columns: wraps ? 1 : 2
            columnSpacing: Theme.space3
            rowSpacing: Theme.space2

            RowLayout {
                id: statusRow
                Layout.fillWidth: true
                spacing: Theme.space3

                Rectangle {
                    id: dot
                    objectName: "statusDot"
                    Layout.alignment: Qt.AlignVCenter
                    width: 10
                    height: 10
                    radius: 5
                    color: panel.canceling ? Theme.warning
                         : panel.running ? Theme.primary
                         : panel.consolidating ? Theme.info
                         : panel.outOfDate ? Theme.warning
                         : panel.hasResult ? Theme.success : Theme.faint

                    SequentialAnimation on opacity {
                        running: panel.running
                        loops: Animation.Infinite
                        NumberAnimation { to: 0.35; duration: 620 }
                        NumberAnimation { to: 1.0; duration: 620 }
                    }
                    // A pulse stopped half-way would leave the dot dimmed after the run.
                    Connections {
                        target: panel
                        function onRunningChanged() { if (!panel.running) dot.opacity = 1.0 }
                    }
                    onVisibleChanged: if (!panel.running) opacity = 1.0
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        objectName: "title"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        text: panel.canceling ? qsTr("Stopping…")
                            : panel.running ? qsTr("Nesting…")
                            : panel.consolidating ? qsTr("Optimising…")
                            : panel.outOfDate ? qsTr("Nest out of date")
                            : panel.partial ? qsTr("Partial nest")
                            : panel.hasResult ? qsTr("Nest complete") : qsTr("No result yet")
                        color: Theme.text
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontMedium_
                        font.bold: true
                    }
                    Text {
                        objectName: "detail"
                        Layout.fillWidth: true
                        elide: Text.ElideRight
                        // The count of a run placing stays one line; a result's summary may
                        // end with the copies a job could not hold, which must not be cut.
                        wrapMode: panel.running ? Text.NoWrap : Text.WordWrap
                        maximumLineCount: 2
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        text: !panel.hasEngine ? ""
                            : panel.running ? qsTr("Placed %1 of %2 parts").arg(nester.progressPlaced)
                                                                            .arg(nester.progressTot)
                            : panel.outOfDate
                              ? qsTr("The parts, sheets, part spacing or edge margins changed after this nest — nest again before you export it.")
                            : panel.hasResult ? nester.resultSummary
                            : qsTr("Press Start to nest the selected parts.")
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                    }
                }
            }

            RowLayout {
                id: outcomeRow
                Layout.alignment: Qt.AlignRight
                Layout.fillWidth: header.wraps
                spacing: 0
                // Out of the header while it has nothing to show: a row whose items are all
                // hidden keeps the width it last had, and would hold the header, and the whole
                // panel with it, wider than the card during a run.
                visible: panel.settled || (panel.hasResult && !panel.running)

                component Figure: ColumnLayout {
                    property string value
                    property string caption
                    property color valueColor
                    Layout.leftMargin: Theme.space3
                    spacing: 0
                    visible: panel.hasResult && !panel.running
                    Text {
                        objectName: "value"
                        Layout.alignment: Qt.AlignHCenter
                        text: parent.value
                        color: parent.valueColor
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontLarge
                        font.bold: true
                    }
                    Text {
                        Layout.alignment: Qt.AlignHCenter
                        text: parent.caption
                        color: Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                    }
                }

                Figure {
                    objectName: "utilisationFigure"
                    caption: qsTr("Utilisation")
                    value: (panel.overallUtilization * 100).toFixed(1) + "%"
                    valueColor: Theme.success
                }
                Figure {
                    objectName: "partsFigure"
                    caption: qsTr("Parts")
                    value: String(panel.totalPlaced)
                    valueColor: Theme.primary
                }
                Figure {
                    objectName: "sheetsFigure"
                    caption: qsTr("Sheets")
                    value: String(panel.sheetCount)
                    valueColor: Theme.text
                }

                Item {
                    Layout.fillWidth: true
                    visible: header.wraps
                }

                UiButton {
                    objectName: "reviewButton"
                    Layout.leftMargin: Theme.space3
                    primary: true
                    text: qsTr("Review Nest")
                    visible: panel.settled
                    onClicked: panel.reviewRequested()
                }
            }
        }

        Rectangle {
            objectName: "noteBand"
            Layout.fillWidth: true
            Layout.preferredHeight: noteText.implicitHeight + 2 * Theme.space2
            // A finished pass's note speaks of that layout and its files, which no longer
            // match a job whose parts or stock changed since.
            visible: panel.hasEngine && !panel.running && nester.consolidationStatus !== ""
                     && (panel.consolidating || nester.resultOutOfDate !== true)
            radius: Theme.radiusSm
            border.width: Theme.borderWidth
            color: panel.consolidating ? Theme.infoSoft : Theme.surfaceSoft
            border.color: panel.consolidating ? Theme.info : Theme.border

            RowLayout {
                anchors.fill: parent
                anchors.margins: Theme.space2
                spacing: Theme.space2

                BusyIndicator {
                    objectName: "noteSpinner"
                    Layout.preferredWidth: Theme.iconSm
                    Layout.preferredHeight: Theme.iconSm
                    Layout.alignment: Qt.AlignTop
                    // The style's own inset would shrink it to a dot at this size.
                    padding: 0
                    visible: panel.consolidating
                    running: visible
                }
                Text {
                    objectName: "noteTick"
                    Layout.preferredWidth: Theme.iconSm
                    Layout.alignment: Qt.AlignTop
                    horizontalAlignment: Text.AlignHCenter
                    visible: !panel.consolidating
                    text: "✓"
                    color: Theme.success
                    font.pixelSize: Theme.fontSmall
                }
                Text {
                    id: noteText
                    objectName: "noteText"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    text: panel.hasEngine ? nester.consolidationStatus : ""
                    font.family: Theme.fontUi
                    color: panel.consolidating ? Theme.info : Theme.muted
                    font.pixelSize: panel.consolidating ? Theme.fontSmall : Theme.fontTiny
                    font.bold: panel.consolidating
                }
            }
        }

        ProgressBar {
            id: progress
            objectName: "progressBar"
            Layout.fillWidth: true
            Layout.preferredHeight: 6
            visible: panel.running
            readonly property int total: panel.hasEngine ? nester.progressTot : 0
            from: 0
            to: Math.max(1, total)
            value: panel.hasEngine ? nester.progressCur : 0
            indeterminate: panel.consolidating || total <= 0

            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: Theme.borderSoft
            }
            contentItem: Item {
                implicitHeight: 6
                clip: true
                Rectangle {
                    id: fill
                    objectName: "progressFill"
                    height: parent.height
                    radius: 3
                    color: Theme.primary
                    width: progress.indeterminate ? parent.width * 0.3
                                                  : Math.max(0, Math.min(1, progress.visualPosition))
                                                    * parent.width
                    onXChanged: if (!progress.indeterminate) x = 0

                    NumberAnimation on x {
                        running: progress.indeterminate && progress.visible
                        loops: Animation.Infinite
                        from: 0
                        to: progress.width * 0.7
                        duration: 1100
                        easing.type: Easing.InOutQuad
                        onRunningChanged: if (!running) fill.x = 0
                    }
                }
            }
        }

        NestResultCanvas {
            id: canvas
            objectName: "canvas"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumHeight: 240
            Layout.maximumHeight: canvas.hasResult
                                  ? Math.max(240, canvas.width / canvas.sheetAspect
                                                  + 2 * canvas.fitMargin + canvas.bottomReserve)
                                  : Number.POSITIVE_INFINITY
            sheets: panel.sheets
            sheetIndex: panel.currentSheet
            pageable: true
            readonly property real sheetAspect: canvas.hasResult && canvas.sheet
                                                && canvas.sheet.height > 0
                                                ? canvas.sheet.width / canvas.sheet.height : 2.0
            onPageRequested: (delta) => panel.stepSheet(delta)
        }

        SheetChipStrip {
            id: chips
            objectName: "chips"
            Layout.fillWidth: true
            Layout.preferredHeight: implicitHeight
            visible: panel.sheetCount > 1
            sheets: panel.sheets
            currentSheet: panel.currentSheet
            grouped: true
            onSheetSelected: (sheetIndex) => panel.currentSheet = sheetIndex
        }

        // Height the capped drawing leaves over goes below the chips, so they stay under it.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
