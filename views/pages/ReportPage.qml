import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"
import "../style/Orbelant" as Styled
import "../widgets/nestResultGeometry.js" as Geo
import "resultFormats.js" as Fmt

// The finished nest read sheet by sheet, and the one place its files are written: a rail of
// the nests (a layout cut several times is one card), the current sheet drawn large with its
// overlays, the table of its parts, its cut and weights, and the exports. Everything describes
// the result sheets themselves, never the job's current stock list, which may have changed
// since the layout was made.
Item {
    id: page

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    readonly property bool hasImporter: typeof partImporter !== "undefined"
                                        && partImporter !== null
    // Read once per result change: each read of the controller's list is a fresh copy.
    readonly property var sheets: _sheets
    readonly property int sheetCount: sheets ? sheets.length : 0
    readonly property bool hasResult: sheetCount > 0
    property int currentSheet: 0
    property bool showPartIds: true
    property bool showCutOrder: false
    property bool showGrid: false
    // 1.0 is fit to frame; kept in step with the large drawing's own zoom in both directions.
    property real zoom: 1.0
    readonly property var sheet: hasResult && currentSheet >= 0 && currentSheet < sheetCount
                                 ? sheets[currentSheet] : null
    // The stock this nest was cut from, as the run used it.
    readonly property var stock: sheet
    // One entry per nest, its first sheet; every sheet when the result carries no grouping.
    readonly property var railSheets: Geo.chipSheets(sheets, true)
    readonly property int nestCount: railSheets.length
    readonly property int partsOnSheet: sheet ? Number(sheet.parts) || 0 : 0
    readonly property string positionText: {
        if (!sheet)
            return ""
        const qty = Number(sheet.nestQty) > 0 ? Number(sheet.nestQty) : 1
        // As soon as one layout repeats the page counts nests rather than sheets.
        if (nestCount > 0 && nestCount < sheetCount) {
            const nest = qsTr("Nest %1 of %2").arg(railIndexOf(currentSheet) + 1).arg(nestCount)
            return qty > 1 ? nest + qsTr("  ·  %1 sheets").arg(qty) : nest
        }
        return qsTr("Sheet %1 of %2").arg(currentSheet + 1).arg(sheetCount)
    }
    readonly property string jobName: hasEngine && nester.currentJobName
                                      ? String(nester.currentJobName) : qsTr("Current Job")
    // The centre keeps room for the drawing and the controls over it. Where the rail and the
    // summary at their own widths would leave it less, the summary cards stand under the parts
    // table instead, and the page scrolls.
    readonly property int centreMinWidth: 440
    readonly property bool summaryBeside: columnsRow.width
                                          - (railCard.visible ? 190 + Theme.space4 : 0)
                                          - Theme.panelWidth - Theme.space4 >= centreMinWidth

    // The figures of the sheet shown: its parts joined to the library, cut, areas, weights.
    readonly property alias partInfo: figures.partInfo
    readonly property alias sheetRows: figures.sheetRows
    readonly property alias tableRows: figures.tableRows
    readonly property alias filteredRows: figures.filteredRows
    readonly property alias cutByLayer: figures.cutByLayer
    readonly property alias sheetArea: figures.sheetArea
    readonly property alias usedArea: figures.usedArea
    readonly property alias uniqueOnSheet: figures.uniqueOnSheet
    readonly property alias totalPlacedAll: figures.totalPlacedAll
    readonly property alias weightKnown: figures.weightKnown
    readonly property alias jobWeights: figures.jobWeights
    readonly property alias columns: figures.columns
    readonly property alias tableMinWidth: figures.tableMinWidth

    property var _sheets: _readSheets()

    signal navigate(string route)

    function _readSheets() {
        if (!hasEngine)
            return []
        const list = nester.resultSheets
        return list ? list : []
    }

    function pieceKg(netAreaMm2) { return figures.pieceKg(netAreaMm2) }

    // The rail entry of the nest that sheet belongs to, for later sheets of a nest too.
    function railIndexOf(sheetIndex) {
        return Geo.chipFor(sheets, railSheets, true, sheetIndex)
    }

    // By nests, so a layout cut five times is not shown five times over; stops at the ends.
    function stepSheet(delta) {
        const target = Geo.stepTarget(sheets, railSheets, true, currentSheet, delta)
        if (target >= 0)
            currentSheet = target
    }

    function sheetLabel(s) {
        if (s && typeof s.name === "string" && s.name.length > 0)
            return s.name
        return qsTr("Sheet %1").arg(s ? s.index : 0)
    }

    // Marks the list entry that reads exactly as the zoom, if there is one and it is not the
    // one marked; the box itself always shows the level the drawing is at.
    function _showZoomInList() {
        const text = Math.round(zoom * 100) + "%"
        const index = zoomCombo.model.indexOf(text)
        if (index >= 0 && index !== zoomCombo.currentIndex)
            zoomCombo.currentIndex = index
    }

    onZoomChanged: {
        if (bigCanvas.zoomFactor !== zoom)
            bigCanvas.zoomFactor = zoom
        _showZoomInList()
    }

    Connections {
        target: page.hasEngine ? nester : null
        ignoreUnknownSignals: true
        function onResultChanged() {
            page._sheets = page._readSheets()
            if (page.currentSheet >= page.sheetCount)
                page.currentSheet = 0
        }
    }

    ReportFigures {
        id: figures
        sheets: page.sheets
        sheet: page.sheet
        parts: page.hasImporter && partImporter.parts ? partImporter.parts : []
        searchText: partsCard.searchText
    }

    NestExportActions {
        id: nestActions
        objectName: "nestActions"
        onResultCleared: page.currentSheet = 0
    }

    Card {
        objectName: "emptyState"
        visible: !page.hasResult
        anchors.fill: parent
        anchors.margins: Theme.pagePadding
        level: 1

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 2 * Theme.space7)
            spacing: Theme.space4

            Text {
                objectName: "emptyTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("No nest to report on")
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontH2
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "emptyMessage"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Run a nest and its sheets, parts and cut distances will be reported here.")
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                wrapMode: Text.WordWrap
            }
            UiButton {
                objectName: "goToNestingButton"
                Layout.alignment: Qt.AlignHCenter
                primary: true
                text: qsTr("Go to Nesting")
                onClicked: page.navigate("nest")
            }
        }
    }

    // The drawing and the table take the height the window gives; on a short window they keep
    // what they need, and the page scrolls.
    PageScroller {
        id: scroller
        objectName: "pageScroller"
        visible: page.hasResult
        anchors.fill: parent

        ColumnLayout {
            objectName: "report"
            visible: page.hasResult
            anchors.fill: parent
            spacing: Theme.space4

            RowLayout {
                objectName: "breadcrumb"
                Layout.fillWidth: true
                spacing: Theme.space2

                // A fixed count rather than a list of texts, so that a renamed job changes one
                // label instead of making the crumbs anew.
                Repeater {
                    model: 3
                    delegate: RowLayout {
                        id: crumb
                        required property int index
                        readonly property string route: ["jobs", "review", ""][index]
                        readonly property bool isLink: route !== ""
                        spacing: Theme.space2
                        Layout.fillWidth: false

                        Text {
                            objectName: "crumb" + crumb.index
                            // A long job name gives way before the other crumbs do.
                            Layout.maximumWidth: crumb.index === 1 ? Math.max(80, page.width / 2)
                                                                   : Number.POSITIVE_INFINITY
                            text: [qsTr("Jobs"), page.jobName, qsTr("Nesting Report")][crumb.index]
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            elide: Text.ElideRight
                            color: !crumb.isLink ? Theme.text
                                 : crumbArea.containsMouse ? Theme.primary : Theme.muted
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontSmall
                            font.bold: !crumb.isLink

                            MouseArea {
                                id: crumbArea
                                anchors.fill: parent
                                enabled: crumb.isLink
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: page.navigate(crumb.route)
                            }
                        }
                        Text {
                            visible: crumb.isLink
                            text: "\u203A"
                            color: Theme.faint
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontBody
                        }
                    }
                }
                Item {
                    Layout.fillWidth: true
                }
            }

            PageToolbar {
                objectName: "pageToolbar"
                Layout.fillWidth: true
                title: qsTr("Nesting Report")
                subtitle: qsTr("%1  ·  %2 parts on this sheet").arg(page.positionText)
                                                               .arg(page.partsOnSheet)

                UiButton {
                    objectName: "backButton"
                    quiet: true
                    text: qsTr("Back to Review")
                    icon.source: "qrc:/icons/common/arrow-left.svg"
                    onClicked: page.navigate("review")
                }
                Rectangle {
                    objectName: "actionDivider"
                    Layout.preferredWidth: Theme.borderWidth
                    Layout.preferredHeight: Theme.controlHeight - Theme.space2
                    Layout.leftMargin: Theme.space1
                    Layout.rightMargin: Theme.space1
                    Layout.alignment: Qt.AlignVCenter
                    color: Theme.divider
                }
                // Two files for two readers, told apart by icon and tile colour: the printable
                // report for the office, the cut file for the machine. Neither outranks the other.
                UiButton {
                    id: pdfButton
                    objectName: "exportPdfButton"
                    text: qsTr("Export PDF")
                    icon.source: "qrc:/icons/export/report.svg"
                    icon.color: Theme.danger
                    iconTile: true
                    onClicked: nestActions.exportReport()

                    Styled.ToolTip {
                        objectName: "exportPdfTip"
                        text: qsTr("Printable nesting report: sheets, parts and utilization, to share or file")
                        delay: 400
                        visible: pdfButton.hovered
                    }
                }
                UiButton {
                    id: dxfButton
                    objectName: "exportDxfButton"
                    text: qsTr("Export DXF")
                    icon.source: "qrc:/icons/export/dxf.svg"
                    icon.color: Theme.primary
                    iconTile: true
                    onClicked: nestActions.exportDxf()

                    Styled.ToolTip {
                        objectName: "exportDxfTip"
                        text: qsTr("Cut file for the laser: the nested sheets as a DXF drawing")
                        delay: 400
                        visible: dxfButton.hovered
                    }
                }
            }

            // The parts, the stock, the spacing or the edge margins changed after this layout was
            // nested; its exports ask first.
            WarningStrip {
                objectName: "outOfDateStrip"
                visible: page.hasEngine && nester.resultOutOfDate === true
                textName: "outOfDateText"
                text: qsTr("This nest is out of date: the parts, sheets, part spacing or edge margins changed after it was nested. Nest again before you cut from it.")
                shaped: false
            }

            // The job's parts asked for more copies than a job holds of a part: the rest were
            // never nested, whatever this layout placed.
            WarningStrip {
                id: cutStrip
                objectName: "quantityCutStrip"
                readonly property int cut: page.hasEngine && nester.resultOutOfDate !== true
                                           ? Math.max(0, Number(nester.quantityCut) || 0) : 0
                readonly property int held: page.hasEngine ? Number(nester.totalQuantity) || 0 : 0
                visible: page.hasResult && cut > 0
                textName: "quantityCutText"
                text: qsTr("%1 copies were asked and this job holds %2: a job holds at most 9,999 of a part, so %3 were never nested. Cut them as another job.")
                      .arg(Fmt.group(cutStrip.held + cutStrip.cut))
                      .arg(Fmt.group(cutStrip.held))
                      .arg(Fmt.group(cutStrip.cut))
            }

            RowLayout {
                id: columnsRow
                objectName: "columns"
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: Theme.space4

                Card {
                    id: railCard
                    objectName: "railCard"
                    // Counted in sheets: five identical sheets still show their one card and badge.
                    visible: !Theme.isCompact && page.sheetCount > 1
                    Layout.preferredWidth: 190
                    Layout.fillHeight: true
                    // A title and one card.
                    Layout.minimumHeight: 2 * Theme.space3 + railTitle.implicitHeight + Theme.space2
                                          + rail.cardHeight
                    level: 1

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: Theme.space3
                        spacing: Theme.space2

                        Text {
                            id: railTitle
                            objectName: "railTitle"
                            text: qsTr("Sheets")
                            color: Theme.text
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontLarge
                            font.bold: true
                        }

                        ListView {
                            id: rail
                            objectName: "rail"
                            readonly property int cardHeight: 128
                            // From the fixed card height, so the bar never depends on the width it
                            // takes away.
                            readonly property bool barShown: count * cardHeight
                                                             + Math.max(0, count - 1) * spacing > height
                            readonly property int _litCard: page.railIndexOf(page.currentSheet)

                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            clip: true
                            spacing: Theme.space2
                            boundsBehavior: Flickable.StopAtBounds
                            highlightFollowsCurrentItem: false
                            model: page.railSheets
                            currentIndex: -1
                            ScrollBar.vertical: ScrollBar {
                                id: railBar
                                objectName: "railBar"
                                policy: rail.barShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                            }

                            // A new model resets the view's current index on its own, so the index
                            // is put back whenever it strays rather than bound.
                            function _syncCurrent() {
                                if (currentIndex !== _litCard)
                                    currentIndex = _litCard
                            }
                            function _keepCurrentInView() {
                                if (currentIndex >= 0 && count > 0)
                                    positionViewAtIndex(currentIndex, ListView.Contain)
                            }
                            on_LitCardChanged: _syncCurrent()
                            onCurrentIndexChanged: {
                                if (currentIndex !== _litCard) {
                                    _syncCurrent()
                                    return
                                }
                                _keepCurrentInView()
                            }
                            onCountChanged: {
                                _syncCurrent()
                                _keepCurrentInView()
                            }
                            onHeightChanged: _keepCurrentInView()
                            Component.onCompleted: _syncCurrent()

                            delegate: Rectangle {
                                id: card
                                required property int index
                                required property int modelData

                                readonly property int sheetIdx: modelData
                                readonly property var s: sheetIdx < page.sheetCount
                                                         ? page.sheets[sheetIdx] : null
                                readonly property bool selected: index === rail.currentIndex
                                readonly property int repeats: s && Number(s.nestQty) > 0
                                                               ? Number(s.nestQty) : 1

                                objectName: "railCard" + index
                                width: rail.width - (rail.barShown ? railBar.width : 0)
                                height: rail.cardHeight
                                radius: Theme.radiusMd
                                color: selected ? Theme.primarySoft
                                     : cardArea.containsMouse ? Theme.hover : Theme.surface
                                border.width: selected ? Theme.borderWidthFocus : Theme.borderWidth
                                border.color: selected ? Theme.primary : Theme.border
                                Behavior on color {
                                    ColorAnimation { duration: Theme.durationFast }
                                }

                                ColumnLayout {
                                    anchors.fill: parent
                                    anchors.margins: Theme.space2
                                    spacing: Theme.space1

                                    NestResultCanvas {
                                        objectName: "thumbnail"
                                        Layout.fillWidth: true
                                        Layout.fillHeight: true
                                        sheets: page.sheets
                                        sheetIndex: card.sheetIdx
                                        compact: true
                                    }
                                    // A long sheet name takes a second line.
                                    Text {
                                        objectName: "cardLabel"
                                        Layout.fillWidth: true
                                        text: page.sheetLabel(card.s)
                                        textFormat: Text.PlainText
                                        font.preferShaping: false
                                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                        color: card.selected ? Theme.primary : Theme.text
                                        font.family: Theme.fontUi
                                        font.pixelSize: Theme.fontSmall
                                        font.bold: true
                                    }
                                    Text {
                                        objectName: "cardSize"
                                        Layout.fillWidth: true
                                        Layout.rightMargin: badge.visible
                                                            ? badge.width + Theme.space1 : 0
                                        text: card.s ? Math.round(Number(card.s.width)) + " × "
                                                       + Math.round(Number(card.s.height)) + " mm"
                                                     : ""
                                        elide: Text.ElideRight
                                        color: Theme.muted
                                        font.family: Theme.fontUi
                                        font.pixelSize: Theme.fontTiny
                                    }
                                }

                                // How many sheets are cut from this nest.
                                Rectangle {
                                    id: badge
                                    objectName: "repeatBadge"
                                    visible: card.repeats > 1
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    anchors.margins: Theme.space2
                                    width: badgeText.implicitWidth + 2 * Theme.space2
                                    height: badgeText.implicitHeight + Theme.space1
                                    radius: Theme.radiusSm
                                    color: Theme.primary

                                    Text {
                                        id: badgeText
                                        anchors.centerIn: parent
                                        text: "× " + card.repeats
                                        color: Theme.textOnPrimary
                                        font.family: Theme.fontUi
                                        font.pixelSize: Theme.fontTiny
                                        font.bold: true
                                    }
                                }

                                MouseArea {
                                    id: cardArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: page.currentSheet = card.sheetIdx
                                }

                                Styled.ToolTip {
                                    objectName: "repeatTip"
                                    text: qsTr("This layout is cut on %1 sheets").arg(card.repeats)
                                    delay: 500
                                    visible: cardArea.containsMouse && card.repeats > 1
                                }
                            }
                        }
                    }
                }

                // The centre: the sheet drawn large, and the table of its parts under it.
                ColumnLayout {
                    id: centreColumn
                    objectName: "centreColumn"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: Theme.space4

                    Card {
                        objectName: "sheetViewCard"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        // 300, or more where the header takes two rows: the drawing keeps at
                        // least the height of the other large views.
                        Layout.minimumHeight: Math.max(300, sheetViewColumn.Layout.minimumHeight
                                                            + 2 * Theme.space3)
                        level: 1

                        ColumnLayout {
                            id: sheetViewColumn
                            anchors.fill: parent
                            anchors.margins: Theme.space3
                            spacing: Theme.space3

                            // One row where it fits; on a narrow centre the overlay toggles go to
                            // a second row under the title rather than off the card.
                            GridLayout {
                                id: sheetViewHeader
                                objectName: "sheetViewHeader"
                                readonly property bool wraps: width < viewTitle.implicitWidth
                                                                      + zoomCombo.Layout.preferredWidth
                                                                      + overlayChips.implicitWidth
                                                                      + 2 * columnSpacing
                                Layout.fillWidth: true
                                columns: wraps ? 2 : 3
                                columnSpacing: Theme.space3
                                rowSpacing: Theme.space2

                                Text {
                                    id: viewTitle
                                    Layout.fillWidth: true
                                    text: qsTr("Sheet View")
                                    color: Theme.text
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontMedium_
                                    font.bold: true
                                }
                                UiComboBox {
                                    id: zoomCombo
                                    objectName: "zoomCombo"
                                    Layout.preferredWidth: 110
                                    model: ["50%", "75%", "100%", "150%", "200%"]
                                    currentIndex: 2
                                    // The drawing's level, as its readout gives it, also between
                                    // or beyond the entries a wheel or pinch reaches.
                                    displayText: Math.round(page.zoom * 100) + "%"
                                    // 100 % also drops any pan, or the sheet stays dragged off
                                    // centre inside its own frame.
                                    onActivated: index => {
                                        const z = parseInt(model[index], 10) / 100
                                        if (Math.abs(z - 1.0) < 0.0001)
                                            bigCanvas.resetView()
                                        else
                                            page.zoom = z
                                    }
                                }
                                RowLayout {
                                    id: overlayChips
                                    Layout.columnSpan: sheetViewHeader.wraps ? 2 : 1
                                    spacing: Theme.space3

                                    OverlayChip {
                                        objectName: "chipIds"
                                        label: qsTr("Table Row #")
                                        checked: page.showPartIds
                                        onToggled: page.showPartIds = !page.showPartIds
                                    }
                                    OverlayChip {
                                        objectName: "chipOrder"
                                        label: qsTr("Placement Order")
                                        checked: page.showCutOrder
                                        onToggled: page.showCutOrder = !page.showCutOrder
                                    }
                                    OverlayChip {
                                        objectName: "chipGrid"
                                        label: qsTr("Grid")
                                        checked: page.showGrid
                                        onToggled: page.showGrid = !page.showGrid
                                    }
                                }
                            }

                            // The page owns the sheet: the drawing only asks for the previous or
                            // next one, because the rail marks the same sheet.
                            NestResultCanvas {
                                id: bigCanvas
                                objectName: "bigCanvas"
                                Layout.fillWidth: true
                                Layout.fillHeight: true
                                Layout.minimumHeight: 240
                                sheets: page.sheets
                                sheetIndex: page.currentSheet
                                zoomable: true
                                pageable: true
                                showGrid: page.showGrid
                                showPartIds: page.showPartIds
                                showCutOrder: page.showCutOrder
                                onZoomFactorChanged: {
                                    if (page.zoom !== zoomFactor)
                                        page.zoom = zoomFactor
                                }
                                onPageRequested: delta => page.stepSheet(delta)
                            }
                        }
                    }

                    ReportPartsTable {
                        id: partsCard
                        objectName: "partsCard"
                        host: page
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.max(300, contentMinimumHeight)
                        Layout.minimumHeight: contentMinimumHeight
                    }
                }

                // Beside the centre as its third column, or under the parts table at the centre's
                // width, where it scrolls with the page rather than in a column of its own.
                ReportSummaryColumn {
                    objectName: "summaryColumn"
                    parent: page.summaryBeside ? columnsRow : centreColumn
                    host: page
                    stacked: !page.summaryBeside
                    Layout.preferredWidth: stacked ? -1 : Theme.panelWidth
                    Layout.fillWidth: stacked
                    Layout.fillHeight: !stacked
                    Layout.preferredHeight: stacked ? contentHeight : -1
                    Layout.minimumHeight: stacked ? contentHeight : 0
                }
            }
        }
    }

    // A warning across the page above the report: a mark, then a sentence that wraps.
    component WarningStrip: Rectangle {
        id: strip
        property string text: ""
        // The objectName of the sentence, for tests to find it.
        property string textName: ""
        property bool shaped: true

        Layout.fillWidth: true
        implicitHeight: stripRow.implicitHeight + 2 * Theme.space3
        radius: Theme.radiusSm
        color: Theme.warningSoft
        border.width: Theme.borderWidth
        border.color: Theme.warning

        RowLayout {
            id: stripRow
            anchors.fill: parent
            anchors.margins: Theme.space3
            spacing: Theme.space2

            Text {
                Layout.alignment: Qt.AlignTop
                text: "!"
                color: Theme.warning
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontLarge
                font.bold: true
            }
            Text {
                objectName: strip.textName
                Layout.fillWidth: true
                text: strip.text
                textFormat: Text.PlainText
                font.preferShaping: strip.shaped
                wrapMode: Text.Wrap
                color: Theme.warning
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
            }
        }
    }

    component OverlayChip: Rectangle {
        id: chip
        property string label: ""
        property bool checked: false
        signal toggled()

        implicitWidth: chipLabel.implicitWidth + 2 * Theme.space3
        implicitHeight: Theme.controlHeightSm
        radius: Theme.radiusSm
        border.width: Theme.borderWidth
        border.color: checked ? Theme.primary : Theme.border
        color: checked ? Theme.primarySoft : chipArea.containsMouse ? Theme.hover : Theme.surface
        Behavior on color {
            ColorAnimation { duration: Theme.durationFast }
        }

        Text {
            id: chipLabel
            objectName: "chipLabel"
            anchors.centerIn: parent
            text: chip.label
            color: chip.checked ? Theme.primary : Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            font.bold: chip.checked
        }
        MouseArea {
            id: chipArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.toggled()
        }
    }
}
