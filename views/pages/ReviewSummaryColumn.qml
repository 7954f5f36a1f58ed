import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "resultFormats.js" as Fmt

// The review page's right-hand column: the job-wide totals, the settings the run used and the
// placement verdict, in a pane that scrolls on its own so that a short window never pushes the
// verdict off the page. Every figure is the host page's; the column keeps none of its own.
Flickable {
    id: pane

    // The review page, whose totals the column shows.
    property Item host: null

    readonly property bool barShown: contentHeight > height + 0.5
    readonly property bool _partial: host !== null && host.unplaced > 0
    readonly property bool _outOfDate: host !== null && host.outOfDate === true
    // Parts are missing because a Stop ended the nest, not because they found no room.
    readonly property bool _stopped: _partial && host.stoppedEarly === true
    // The job's parts asked for more copies than a job holds: the nest is short of the order
    // even when it placed every copy it was given.
    readonly property bool _cut: host !== null && host.quantityCut > 0
    // Why those copies are missing; said alone, or after the advice of a nest that is short of
    // sheets or was stopped: nesting again places what the job holds, never the copies it was
    // not given.
    readonly property string _cutSentence: _cut
        ? qsTr("A job holds at most 9,999 of a part, so %1 asked were left out.").arg(Fmt.group(host.quantityCut))
        : ""
    readonly property string _cutAfterShortfall: _cut ? " " + _cutSentence : ""
    // The verdict warns for a layout that is out of date as for one that is short.
    readonly property bool _warn: _partial || _outOfDate || _cut
    readonly property bool _weighed: host !== null && host.jobWeights.unknown < host.sheetCount

    // A key and its figure on one line where both fit; otherwise the figure goes under the key,
    // right-aligned, rather than either being cut: "Est. Time @ 30 mm/s" states the assumption
    // the figure rests on.
    component SummaryRow: GridLayout {
        id: summaryRow
        property string key: ""
        property string value: ""
        property bool warn: false
        readonly property bool wraps: width < keyText.implicitWidth + columnSpacing
                                              + valueText.implicitWidth
        Layout.fillWidth: true
        columns: wraps ? 1 : 2
        columnSpacing: Theme.space3
        rowSpacing: 0

        Text {
            id: keyText
            objectName: "key"
            Layout.fillWidth: true
            text: summaryRow.key
            elide: Text.ElideRight
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
        Text {
            id: valueText
            objectName: "value"
            Layout.alignment: Qt.AlignRight
            text: summaryRow.value
            color: summaryRow.warn ? Theme.warning : Theme.text
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
    }

    component CardTitle: Text {
        Layout.fillWidth: true
        color: Theme.text
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontH3
        font.bold: true
        wrapMode: Text.WordWrap
    }

    contentWidth: width
    contentHeight: sideColumn.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    interactive: barShown
    ScrollBar.vertical: ScrollBar {
        id: paneBar
        policy: pane.barShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
    }

    ColumnLayout {
        id: sideColumn
        objectName: "sideColumn"
        width: pane.width - (pane.barShown ? paneBar.width + Theme.space2 : 0)
        spacing: Theme.space4

        Card {
            objectName: "summaryCard"
            Layout.fillWidth: true
            Layout.preferredHeight: summaryRows.implicitHeight + 2 * Theme.space5
            level: 1

            ColumnLayout {
                id: summaryRows
                anchors.fill: parent
                anchors.margins: Theme.space5
                spacing: Theme.space3

                CardTitle { text: qsTr("Nesting Summary") }

                SummaryRow {
                    objectName: "totalSheetsRow"
                    key: qsTr("Total Sheets")
                    value: pane.host ? String(pane.host.sheetCount) : ""
                }
                SummaryRow {
                    objectName: "distinctNestsRow"
                    visible: pane.host !== null && pane.host.nestCount !== pane.host.sheetCount
                    key: qsTr("Distinct Nests")
                    value: pane.host ? String(pane.host.nestCount) : ""
                }
                SummaryRow {
                    objectName: "totalPartsRow"
                    key: qsTr("Total Parts")
                    value: pane.host ? String(pane.host.totalRequested) : ""
                }
                SummaryRow {
                    objectName: "partsAskedRow"
                    visible: pane._cut
                    key: qsTr("Asked, Beyond the Job's Limit")
                    value: pane.host ? String(pane.host.quantityCut) : ""
                    warn: true
                }
                SummaryRow {
                    objectName: "partsPlacedRow"
                    key: qsTr("Parts Placed")
                    value: pane.host ? String(pane.host.totalPlaced) : ""
                }
                SummaryRow {
                    objectName: "unplacedRow"
                    key: qsTr("Unplaced Parts")
                    value: !pane.host ? "" : pane._outOfDate ? "—" : String(pane.host.unplaced)
                    warn: pane._partial
                }
                SummaryRow {
                    objectName: "utilisationRow"
                    key: qsTr("Overall Utilisation")
                    value: pane.host ? Fmt.formatPercent(pane.host.overallUtilization) : ""
                }
                SummaryRow {
                    objectName: "partAreaRow"
                    key: qsTr("Total Part Area")
                    value: pane.host ? Fmt.formatArea(pane.host.totalPartArea) : ""
                }
                SummaryRow {
                    objectName: "stockAreaRow"
                    key: qsTr("Total Stock Area")
                    value: pane.host ? Fmt.formatArea(pane.host.totalStockArea) : ""
                }
                SummaryRow {
                    objectName: "uncoveredAreaRow"
                    key: qsTr("Total Uncovered Area")
                    value: pane.host ? Fmt.formatArea(pane.host.totalUncoveredArea) : ""
                }
                SummaryRow {
                    objectName: "cutLengthRow"
                    key: qsTr("Total Cut Length")
                    value: pane.host ? Fmt.formatLength(pane.host.totalCutLength) : ""
                }
                SummaryRow {
                    objectName: "cutTimeRow"
                    key: qsTr("Est. Time @ 30 mm/s")
                    value: pane.host ? Fmt.formatDuration(pane.host.totalCutLength / 30) : ""
                }
                SummaryRow {
                    objectName: "stockWeightRow"
                    visible: pane._weighed
                    key: qsTr("Total Stock Weight")
                    value: pane.host ? Fmt.formatKg(pane.host.jobWeights.sheet) : ""
                }
                SummaryRow {
                    objectName: "partWeightRow"
                    visible: pane._weighed
                    key: qsTr("Total Part Weight")
                    value: pane.host ? Fmt.formatKg(pane.host.jobWeights.part) : ""
                }
                SummaryRow {
                    objectName: "chargedWeightRow"
                    visible: pane._weighed
                    key: qsTr("Charged Weight")
                    value: pane.host ? Fmt.formatKg(pane.host.jobWeights.charged) : ""
                }
                SummaryRow {
                    objectName: "notWeighedRow"
                    visible: pane.host !== null && pane.host.jobWeights.unknown > 0
                    key: qsTr("Sheets Not Weighed")
                    value: pane.host ? String(pane.host.jobWeights.unknown) : ""
                    warn: true
                }
            }
        }

        Card {
            objectName: "settingsCard"
            Layout.fillWidth: true
            Layout.preferredHeight: settingsRows.implicitHeight + 2 * Theme.space5
            level: 1

            ColumnLayout {
                id: settingsRows
                anchors.fill: parent
                anchors.margins: Theme.space5
                spacing: Theme.space3

                CardTitle { text: qsTr("Nesting Settings (Used)") }

                SummaryRow {
                    objectName: "spacingRow"
                    key: qsTr("Part Spacing")
                    value: pane.host ? pane.host.runSettings.partSpacing.toFixed(1) + " mm" : ""
                }
                // The engine tries every part at these four angles and makes no mirrored copy.
                SummaryRow {
                    objectName: "rotationsRow"
                    key: qsTr("Rotations Tried")
                    value: qsTr("0°, 90°, 180°, 270°")
                }
                SummaryRow {
                    objectName: "mirrorRow"
                    key: qsTr("Mirrored Parts")
                    value: pane.host && pane.host.runSettings.mirror ? qsTr("Yes") : qsTr("No")
                }
                SummaryRow {
                    objectName: "marginRow"
                    key: qsTr("Sheet Edge Margin")
                    value: pane.host ? pane.host.edgeMarginText : ""
                }
            }
        }

        Card {
            objectName: "verdictCard"
            Layout.fillWidth: true
            Layout.preferredHeight: verdictRow.implicitHeight + 2 * Theme.space4
            level: 0
            color: pane._warn ? Theme.warningSoft : Theme.successSoft
            border.color: pane._warn ? Theme.warning : Theme.success

            RowLayout {
                id: verdictRow
                anchors.fill: parent
                anchors.margins: Theme.space4
                spacing: Theme.space3

                Text {
                    objectName: "verdictMark"
                    Layout.alignment: Qt.AlignTop
                    text: pane._warn ? "!" : "✓"
                    color: pane._warn ? Theme.warning : Theme.success
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontH3
                    font.bold: true
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: Theme.space1

                    Text {
                        objectName: "verdictHeadline"
                        Layout.fillWidth: true
                        text: pane._outOfDate ? qsTr("This nest is out of date.")
                            : pane._stopped
                              ? (pane.host.unplaced === 1
                                 ? qsTr("1 part was not placed — the nest was stopped before it finished.")
                                 : qsTr("%1 parts were not placed — the nest was stopped before it finished.")
                                       .arg(pane.host.unplaced))
                            : pane._partial
                              ? qsTr("%1 part%2 could not be placed.").arg(pane.host.unplaced)
                                    .arg(pane.host.unplaced === 1 ? "" : "s")
                            : pane._cut
                              ? qsTr("%1 of the %2 copies asked were nested.")
                                    .arg(Fmt.group(pane.host.totalPlaced))
                                    .arg(Fmt.group(pane.host.quantityAsked))
                              : qsTr("All parts were successfully placed!")
                        color: pane._warn ? Theme.warning : Theme.success
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontMedium_
                        font.bold: true
                        wrapMode: Text.WordWrap
                    }
                    Text {
                        objectName: "verdictAdvice"
                        Layout.fillWidth: true
                        text: pane._outOfDate
                              ? qsTr("Nest again to match the job's parts, sheets, part spacing and edge margins before you export it.")
                            : pane._stopped
                              ? qsTr("Nest again and let it finish — this layout holds only the parts placed before the stop.")
                                + pane._cutAfterShortfall
                            : pane._partial
                              ? qsTr("Add a sheet or reduce the quantity, then nest again.") + pane._cutAfterShortfall
                            : pane._cut
                              ? pane._cutSentence + " "
                                + qsTr("Lower the machine quantity, or cut the rest as another job.")
                              : qsTr("You can now review the nests or export the result.")
                        color: pane._warn ? Theme.warning : Theme.success
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        wrapMode: Text.WordWrap
                    }
                }
            }
        }
    }
}
