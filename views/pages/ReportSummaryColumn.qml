import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "reportFigures.js" as Fig
import "resultFormats.js" as Fmt

// The report's right-hand column: what the shown sheet is and how full, how far the torch
// travels on it, what it weighs and what the job around it is. It only reads: every figure is
// the host page's or the current result sheet's.
ScrollView {
    id: pane

    // The report page, whose sheet and figures the column shows.
    property var host: null
    // Set where the page has no room for a third column and stands the cards under the parts
    // table: the cards then take the width they are given and the page scrolls them.
    property bool stacked: false
    readonly property real columnWidth: stacked ? width : Theme.panelWidth

    readonly property var sheet: host ? host.sheet : null
    readonly property var stock: host ? host.stock : null
    readonly property bool hasEngine: host ? host.hasEngine === true : false
    readonly property string dash: Fig.kDash
    // How many sheets carry the shown layout.
    readonly property int qty: Fig.qtyOf(sheet)
    readonly property bool grouped: sheet !== null && Number(sheet.nestNo) > 0
    // Judged with the sheet it describes: the figures can follow a cleared result a moment late.
    readonly property bool weighed: sheet !== null && (host ? host.weightKnown === true : false)
    readonly property var jobWeights: host ? host.jobWeights
                                           : ({ sheet: 0, part: 0, charged: 0, unknown: 0 })
    readonly property bool anyWeighed: host ? jobWeights.unknown < host.sheetCount : false
    // The weight rows of the shown sheet; none when it cannot be weighed.
    readonly property var weightRows: {
        if (!weighed)
            return []
        const s = sheet
        const rows = [
            { key: qsTr("Sheet"), kg: Fig.num(s.sheetWeight) },
            { key: qsTr("Parts"), kg: Fig.num(s.partWeight) },
            { key: qsTr("Scrap"), kg: Fig.num(s.scrapWeight) - Fig.num(s.remnantWeight) }
        ]
        if (s.remnantKept === true)
            rows.push({ key: qsTr("Remnant to stock"), kg: Fig.num(s.remnantWeight) })
        rows.push({ key: qsTr("Charged"), kg: Fig.num(s.chargedWeight), strong: true })
        return rows
    }
    readonly property string weightWarning: {
        if (!sheet || weighed)
            return ""
        if (!stock || !(Number(stock.thickness) > 0))
            return qsTr("This sheet has no thickness, so it cannot be weighed.")
        const material = stock.material ? String(stock.material) : ""
        return qsTr("No density is known for \"%1\". Set one on the sheet in Sheet Setup.")
                   .arg(material.length > 0 ? material : qsTr("this material"))
    }
    readonly property string weightNote: {
        const remnant = hasEngine ? Math.round(Number(nester.minReusableRemnant)) : 200
        let text = qsTr("Area × thickness × density. Charged leaves out a remnant of %1 mm or "
                        + "more, which goes back to stock.").arg(remnant)
        if (jobWeights.unknown > 0)
            text += " " + qsTr("%1 sheet(s) could not be weighed and are not in the job totals.")
                              .arg(jobWeights.unknown)
        return text
    }
    readonly property string jobNameText: hasEngine && nester.currentJobName
                                          ? String(nester.currentJobName) : qsTr("Unsaved")
    // The spacing the shown layout was nested with, not the one the job asks for now.
    readonly property string spacingText: !hasEngine ? dash
        : Number(sheet !== null ? nester.resultSpacing : nester.spacing).toFixed(1) + " mm"

    visible: !Theme.isCompact
    implicitWidth: stacked ? 0 : Theme.panelWidth
    clip: true
    contentWidth: columnWidth
    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff

    component CardTitle: Text {
        Layout.fillWidth: true
        color: Theme.text
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontH3
        font.bold: true
        elide: Text.ElideRight
    }

    component Divider: Rectangle {
        Layout.fillWidth: true
        Layout.preferredHeight: Theme.borderWidth
        color: Theme.divider
    }

    component KeyValue: RowLayout {
        id: kv
        property string key: ""
        property string value: ""
        property bool strong: false
        property bool mono: false
        property bool skip: false
        property bool strongKey: false
        Layout.fillWidth: true
        visible: !skip
        spacing: Theme.space3

        Text {
            objectName: "key"
            Layout.fillWidth: true
            text: kv.key
            elide: Text.ElideRight
            color: kv.strongKey ? Theme.text : Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.bold: kv.strongKey
        }
        Text {
            objectName: "value"
            text: kv.value
            textFormat: Text.PlainText
            font.preferShaping: false
            color: kv.strong ? Theme.primary : Theme.text
            font.family: kv.mono ? Theme.fontMono : Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
    }

    component Tile: ColumnLayout {
        id: tile
        property string caption: ""
        property string figure: ""
        property int figureSize: Theme.fontSmall
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        spacing: 0

        Text {
            Layout.fillWidth: true
            text: tile.caption
            elide: Text.ElideRight
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }
        Text {
            objectName: "figure"
            Layout.fillWidth: true
            text: tile.figure
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontMono
            font.pixelSize: tile.figureSize
            font.bold: true
        }
    }

    component SummaryCard: Card {
        id: sc
        default property alias body: inner.data
        Layout.fillWidth: true
        Layout.preferredHeight: inner.implicitHeight + 2 * Theme.space5
        level: 1

        ColumnLayout {
            id: inner
            anchors.fill: parent
            anchors.margins: Theme.space5
            spacing: Theme.space3
        }
    }

    ColumnLayout {
        objectName: "summaryColumn"
        width: pane.columnWidth
        spacing: Theme.space4

        SummaryCard {
            objectName: "sheetSummaryCard"

            // The position goes under the title where the two do not fit side by side, so
            // that neither is cut.
            GridLayout {
                id: summaryHeading
                readonly property bool wraps: width < summaryTitle.implicitWidth + columnSpacing
                                                      + positionLabel.implicitWidth
                Layout.fillWidth: true
                columns: wraps ? 1 : 2
                columnSpacing: Theme.space3
                rowSpacing: 0
                CardTitle {
                    id: summaryTitle
                    objectName: "summaryTitle"
                    text: qsTr("Sheet Summary")
                }
                Text {
                    id: positionLabel
                    objectName: "positionLabel"
                    text: pane.host ? pane.host.positionText : ""
                    color: Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                }
            }

            KeyValue {
                objectName: "sizeRow"
                key: qsTr("Sheet Size")
                value: pane.sheet ? Math.round(Fig.num(pane.sheet.width)) + " × "
                                    + Math.round(Fig.num(pane.sheet.height)) + " mm"
                                  : pane.dash
            }
            KeyValue {
                objectName: "materialRow"
                key: qsTr("Material")
                value: pane.stock && pane.stock.material ? String(pane.stock.material)
                                                         : qsTr("Not set")
            }
            KeyValue {
                objectName: "thicknessRow"
                key: qsTr("Thickness")
                value: pane.stock && Number(pane.stock.thickness) > 0
                       ? Number(pane.stock.thickness).toFixed(1) + " mm" : qsTr("Not set")
            }
            KeyValue {
                objectName: "nestRow"
                skip: !pane.grouped
                key: qsTr("Nest")
                value: pane.grouped ? qsTr("%1 of %2").arg(pane.sheet.nestNo)
                                                      .arg(pane.sheet.nestCount) : ""
            }
            KeyValue {
                objectName: "quantityRow"
                skip: !pane.grouped
                key: qsTr("Quantity")
                value: qsTr("%1 sheet(s)").arg(pane.qty)
                strong: pane.qty > 1
            }
            KeyValue {
                objectName: "nestLengthRow"
                key: qsTr("Nest Length")
                value: pane.sheet ? Fmt.formatLength(Fig.num(pane.sheet.nestExtent)) : pane.dash
            }
            KeyValue {
                objectName: "remnantRow"
                key: qsTr("Remnant")
                value: Fig.remnantText(pane.sheet)
            }
            KeyValue {
                objectName: "efficiencyRow"
                key: qsTr("Nest Efficiency")
                value: pane.sheet ? (Fig.num(pane.sheet.nestEfficiency) * 100).toFixed(1) + "%"
                                  : pane.dash
            }
            KeyValue {
                objectName: "timeRow"
                key: qsTr("Est. Time @ 30 mm/s")
                value: pane.sheet ? Fmt.formatDuration(Fig.num(pane.sheet.estSeconds)) : pane.dash
            }

            Divider {}

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space3

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space3

                    AreaTile {
                        objectName: "sheetAreaTile"
                        caption: qsTr("Sheet Area")
                        area: pane.host ? pane.host.sheetArea : 0
                    }
                    AreaTile {
                        objectName: "usedAreaTile"
                        caption: qsTr("Used Area")
                        area: pane.host ? pane.host.usedArea : 0
                    }
                }

                Item {
                    Layout.preferredWidth: 110
                    Layout.preferredHeight: 110
                    Layout.alignment: Qt.AlignVCenter

                    Canvas {
                        id: dial
                        objectName: "dial"
                        property real utilization: pane.sheet ? Fig.num(pane.sheet.utilization) : 0
                        property color trackColor: Theme.borderSoft
                        property color fillColor: Theme.success
                        // The fill arc this paint draws, or null for the track alone.
                        readonly property var arc: Fig.dialArc(utilization)
                        readonly property real radius: Math.min(width, height) / 2 - 8
                        anchors.fill: parent
                        antialiasing: true
                        onUtilizationChanged: requestPaint()
                        onTrackColorChanged: requestPaint()
                        onFillColorChanged: requestPaint()

                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.reset()
                            ctx.clearRect(0, 0, width, height)
                            ctx.lineWidth = 12
                            ctx.lineCap = "round"
                            ctx.strokeStyle = trackColor
                            ctx.beginPath()
                            ctx.arc(width / 2, height / 2, radius, 0, 2 * Math.PI)
                            ctx.stroke()
                            if (!arc)
                                return
                            ctx.strokeStyle = fillColor
                            ctx.beginPath()
                            ctx.arc(width / 2, height / 2, radius, arc.start, arc.end, false)
                            ctx.stroke()
                        }
                    }
                    Text {
                        objectName: "dialText"
                        anchors.centerIn: parent
                        text: pane.sheet ? (Fig.num(pane.sheet.utilization) * 100).toFixed(1) + "%"
                                         : pane.dash
                        color: Theme.text
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontH3
                        font.bold: true
                    }
                }
            }

            Divider {}

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space3
                Tile {
                    objectName: "totalPartsTile"
                    caption: qsTr("Total Parts")
                    figure: pane.host ? String(pane.host.partsOnSheet) : pane.dash
                    figureSize: Theme.fontMedium_
                }
                Tile {
                    objectName: "uniquePartsTile"
                    caption: qsTr("Unique Parts")
                    figure: pane.host ? String(pane.host.uniqueOnSheet) : pane.dash
                    figureSize: Theme.fontMedium_
                }
                Tile {
                    objectName: "cutTile"
                    caption: qsTr("Cut Distance")
                    figure: pane.host ? Fmt.group(pane.host.cutByLayer.total) : pane.dash
                    figureSize: Theme.fontMedium_
                }
            }
        }

        SummaryCard {
            objectName: "cutCard"

            CardTitle { text: qsTr("Cut Distance") }

            Repeater {
                model: pane.host ? pane.host.cutByLayer.rows : []
                RowLayout {
                    required property var modelData
                    objectName: "cutRow"
                    Layout.fillWidth: true
                    spacing: Theme.space2

                    Rectangle {
                        width: 10
                        height: 10
                        radius: 5
                        color: modelData.color
                    }
                    Text {
                        Layout.fillWidth: true
                        text: modelData.label
                        elide: Text.ElideRight
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                    }
                    Text {
                        objectName: "cutValue"
                        text: pane.host ? Fmt.group(modelData.value) : pane.dash
                        color: Theme.text
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }
                    Text {
                        objectName: "cutShare"
                        Layout.preferredWidth: 44
                        horizontalAlignment: Text.AlignRight
                        text: (modelData.pct * 100).toFixed(1) + "%"
                        color: Theme.faint
                        font.family: Theme.fontMono
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }

            Divider {}

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space2
                Text {
                    Layout.fillWidth: true
                    text: qsTr("Total")
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }
                Text {
                    objectName: "cutTotal"
                    text: pane.host ? Fmt.formatLength(pane.host.cutByLayer.total) : pane.dash
                    color: Theme.text
                    font.family: Theme.fontMono
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }
            }

            Text {
                Layout.fillWidth: true
                text: qsTr("Split by contour and hole. Per-layer figures need layer names, which "
                           + "the DXF import does not keep.")
                wrapMode: Text.WordWrap
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }
        }

        SummaryCard {
            objectName: "weightCard"

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space3
                CardTitle { text: qsTr("Weight") }
                Text {
                    objectName: "densityLabel"
                    visible: pane.weighed
                    text: pane.weighed ? qsTr("%1 g/cm³").arg(Fig.num(pane.sheet.density).toFixed(2))
                                       : ""
                    color: Theme.faint
                    font.family: Theme.fontMono
                    font.pixelSize: Theme.fontTiny
                }
            }

            Text {
                objectName: "weightWarning"
                Layout.fillWidth: true
                visible: pane.weightWarning.length > 0
                text: pane.weightWarning
                textFormat: Text.PlainText
                font.preferShaping: false
                wrapMode: Text.Wrap
                color: Theme.warning
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
            }

            Repeater {
                objectName: "weightRows"
                model: pane.weightRows
                KeyValue {
                    required property var modelData
                    objectName: "weightRow"
                    key: modelData.key
                    value: pane.host ? Fmt.formatKg(modelData.kg) : pane.dash
                    mono: true
                    strongKey: modelData.strong === true
                }
            }

            RowLayout {
                objectName: "repeatRow"
                Layout.fillWidth: true
                visible: pane.weighed && pane.qty > 1
                spacing: Theme.space3
                Text {
                    objectName: "repeatKey"
                    Layout.fillWidth: true
                    text: qsTr("Charged × %1 sheets").arg(pane.qty)
                    elide: Text.ElideRight
                    color: Theme.primary
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }
                Text {
                    objectName: "repeatValue"
                    text: pane.weighed ? Fmt.formatKg(Fig.num(pane.sheet.chargedWeight) * pane.qty)
                                       : ""
                    color: Theme.primary
                    font.family: Theme.fontMono
                    font.pixelSize: Theme.fontSmall
                    font.bold: true
                }
            }

            Divider {}

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space3
                Tile {
                    objectName: "jobStockTile"
                    caption: qsTr("Job Stock")
                    figure: pane.anyWeighed ? Fmt.formatKg(pane.jobWeights.sheet) : pane.dash
                }
                Tile {
                    objectName: "jobPartsTile"
                    caption: qsTr("Job Parts")
                    figure: pane.anyWeighed ? Fmt.formatKg(pane.jobWeights.part) : pane.dash
                }
                Tile {
                    objectName: "jobChargedTile"
                    caption: qsTr("Job Charged")
                    figure: pane.anyWeighed ? Fmt.formatKg(pane.jobWeights.charged) : pane.dash
                }
            }

            Text {
                objectName: "weightNote"
                Layout.fillWidth: true
                text: pane.weightNote
                wrapMode: Text.WordWrap
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }
        }

        SummaryCard {
            objectName: "jobCard"

            CardTitle { text: qsTr("Job Details") }

            JobValue {
                objectName: "jobNameRow"
                key: qsTr("Job Name")
                value: pane.jobNameText
            }
            JobValue {
                objectName: "sheetsUsedRow"
                key: qsTr("Sheets Used")
                value: pane.host ? String(pane.host.sheetCount) : "0"
            }
            JobValue {
                objectName: "partsNestedRow"
                key: qsTr("Parts Nested")
                value: pane.host ? String(pane.host.totalPlacedAll) : "0"
            }

            Divider {}

            Text {
                text: qsTr("Nesting Settings")
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
                font.bold: true
            }

            KeyValue {
                objectName: "spacingRow"
                key: qsTr("Part Spacing")
                value: pane.spacingText
                mono: true
            }
        }

        Item {
            Layout.fillHeight: true
        }
    }

    component AreaTile: ColumnLayout {
        id: at
        property string caption: ""
        property real area: 0
        Layout.fillWidth: true
        spacing: 0

        Text {
            Layout.fillWidth: true
            text: at.caption
            elide: Text.ElideRight
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }
        Text {
            objectName: "figure"
            Layout.fillWidth: true
            text: pane.host ? Fmt.formatArea(at.area) : pane.dash
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
        Text {
            objectName: "squareMetres"
            Layout.fillWidth: true
            text: "(" + (pane.host ? Fig.areaInM2(at.area) : pane.dash) + ")"
            color: Theme.faint
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontTiny
        }
    }

    // Job detail rows: the value is outside text, elided and never wider than 150 pixels.
    component JobValue: RowLayout {
        id: jv
        property string key: ""
        property string value: ""
        Layout.fillWidth: true
        spacing: Theme.space3

        Text {
            Layout.fillWidth: true
            text: jv.key
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
        Text {
            objectName: "value"
            Layout.maximumWidth: 150
            text: jv.value
            textFormat: Text.PlainText
            font.preferShaping: false
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.bold: true
        }
    }
}
