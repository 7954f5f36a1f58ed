import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"
import "../widgets/nestResultGeometry.js" as Geo
import "resultFormats.js" as Fmt
import "reviewFigures.js" as Fig

// The finished nest before anything is written out: every sheet (or every distinct layout) as a
// card with its drawing and figures, one sheet drawn large with a chip strip to move across the
// job, and a column of job-wide totals, the settings the run used and the placement verdict.
// The page reads the controller and calls nothing on it; it writes no file.
Item {
    id: page

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    // Read once per result change: each read of the controller's list is a fresh copy.
    readonly property var sheets: _sheets
    readonly property int sheetCount: sheets ? sheets.length : 0
    readonly property bool hasResult: sheetCount > 0
    // The sheet drawn in Single Sheet and outlined in the Overview.
    property int currentSheet: 0
    property bool singleSheet: false
    // One card and one chip per distinct layout rather than per physical sheet.
    property bool groupNests: true
    readonly property var visibleSheetIdx: hasResult ? Geo.chipSheets(sheets, groupNests) : []
    readonly property int nestCount: hasResult && sheets[0] && Number(sheets[0].nestCount) > 0
                                     ? Number(sheets[0].nestCount) : 0
    readonly property bool hasRepeats: nestCount > 0 && nestCount !== sheetCount

    // The parts, the stock or the settings changed after this layout was nested: what it lacks
    // against the job as it is now is no shortfall of the nest, so none is counted.
    readonly property bool outOfDate: hasEngine && hasResult && nester.resultOutOfDate === true
    // The layout is what a Stop kept of a nest that was still placing parts, not a finished
    // nest; the parts it lacks were never tried.
    readonly property bool stoppedEarly: hasEngine && hasResult && !outOfDate
                                         && nester.resultPartial === true
    // Kept by a Stop, whether or not the job changed since.
    readonly property bool stoppedLayout: hasEngine && hasResult && nester.resultPartial === true
    readonly property var _counts: Fig.partCounts(sheets, hasEngine ? nester.totalQuantity : 0,
                                                  hasEngine)
    readonly property int totalPlaced: _counts.placed
    readonly property int totalRequested: _counts.requested
    readonly property int unplaced: outOfDate ? 0 : _counts.unplaced
    // Copies the job's parts asked for beyond what a job holds of a part: never nested, so a
    // nest that placed every copy it was given is still short of the order.
    readonly property int quantityCut: hasEngine && hasResult && !outOfDate
                                       ? Math.max(0, Number(nester.quantityCut) || 0) : 0
    readonly property int quantityAsked: totalRequested + quantityCut
    readonly property bool shortOfOrder: unplaced > 0 || quantityCut > 0

    readonly property var _areas: Fig.areaTotals(sheets)
    readonly property real overallUtilization: _areas.utilization
    readonly property real totalPartArea: _areas.part
    readonly property real totalStockArea: _areas.stock
    readonly property real totalUncoveredArea: _areas.uncovered
    readonly property real totalCutLength: _areas.cutLength
    readonly property var jobWeights: Fig.jobWeights(sheets)
    // What the shown layout was nested with; the job's own spacing only while there is none.
    readonly property var runSettings: ({
        partSpacing: !hasEngine ? 5.0 : hasResult ? Number(nester.resultSpacing)
                                                  : Number(nester.spacing),
        mirror: false })
    // The margins the layout was cut with, from the record the out-of-date test judges by; the
    // job's own while there is no layout.
    readonly property string edgeMarginText: {
        const basis = hasEngine && hasResult ? nester.resultBasis : null
        if (basis && basis.margins)
            return MockBackend.marginsText(basis.margins)
        if (hasEngine)
            return MockBackend.marginsText(nester.edgeMargins)
        return MockBackend.marginsText(MockBackend.activeEdgeMargins)
    }

    property var _sheets: _readSheets()
    // The narrowest card that holds the figures of every sheet the overview shows beside its
    // drawing, the time wrapped under the other two where need be.
    readonly property var _figureNeeds: {
        let two = 0
        let three = 0
        for (const i of visibleSheetIdx) {
            const w = figureWidths(sheets[i])
            two = Math.max(two, w.two)
            three = Math.max(three, w.three)
        }
        return { two: two, three: three }
    }
    readonly property real cardWidthForFigures: Fig.cardWidthFor(_figureNeeds.two, Theme.space3)
    readonly property real widestThreeFigures: _figureNeeds.three
    // The height a wrapped row of figures adds to a card: a value over a caption, and the gap.
    readonly property real figureRowHeight: Math.ceil(figureValueMetrics.height
                                                      + figureCaptionMetrics.height) + Theme.space2

    signal navigate(string route)

    function _readSheets() {
        if (!hasEngine)
            return []
        const list = nester.resultSheets
        return list ? list : []
    }

    // Walks the strip's chips, so a grouped view steps from nest to nest; clamped, never wraps.
    function stepSheet(delta) {
        singleStrip.step(delta)
    }

    function uncoveredAreaOf(sheet) {
        return Fig.uncoveredAreaOf(sheet)
    }

    // The three figures of a sheet card, in order.
    function cardFigures(sheet) {
        return [
            { name: "partsFigure", caption: qsTr("Parts placed"), right: false,
              value: sheet ? String(Number(sheet.parts) || 0) : "" },
            { name: "uncoveredFigure", caption: qsTr("Uncovered area"), right: false,
              value: Fmt.formatArea(Fig.uncoveredAreaOf(sheet)) },
            { name: "timeFigure", caption: qsTr("Est. @ 30 mm/s"), right: true,
              value: Fmt.formatDuration(sheet ? sheet.estSeconds : 0) }
        ]
    }

    // The figure column of a card `cardWidth` px wide, beside its drawing.
    function figureColumnOf(cardWidth) {
        return Fig.figureColumnOf(cardWidth, Theme.space3)
    }

    // The widths a sheet card's figures need side by side and with the time wrapped.
    function figureWidths(sheet) {
        return Fig.figureWidths(cardFigures(sheet), t => figureValueMetrics.advanceWidth(t),
                                t => figureCaptionMetrics.advanceWidth(t), Theme.space3)
    }

    // The pill is judged on the sheet's own figure, never its place in the list, so it cannot
    // contradict the percentage printed beside it. A layout that a Stop kept has no sheet the
    // solver finished with, however full it looks.
    function sheetIsFull(index) {
        const s = index >= 0 && index < sheetCount ? sheets[index] : null
        return !stoppedLayout && s !== null && s !== undefined && Number(s.utilization) >= 0.70
    }

    // The height of a card whose drawing stands above its figures: the margins, the drawing at
    // its least, the gap under it, the name and size, the utilisation and one or two rows of
    // figures.
    function stackedCardHeight(wrapped) {
        const rows = wrapped ? 2 : 1
        return Math.ceil(2 * Theme.space3 + 70 + Theme.space2
                         + Math.max(cardTitleMetrics.height, 22) + Theme.space1
                         + figureCaptionMetrics.height + Theme.space1
                         + cardUtilisationMetrics.height + figureCaptionMetrics.height
                         + Theme.space1 + rows * (figureValueMetrics.height
                                                  + figureCaptionMetrics.height)
                         + (rows - 1) * Theme.space2)
    }

    function openSheet(index) {
        currentSheet = index
        singleSheet = true
    }

    FontMetrics {
        id: figureValueMetrics
        font.family: Theme.fontMono
        font.pixelSize: Theme.fontMedium_
        font.bold: true
    }
    FontMetrics {
        id: cardTitleMetrics
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontLarge
        font.bold: true
    }
    FontMetrics {
        id: cardUtilisationMetrics
        font.family: Theme.fontMono
        font.pixelSize: Theme.fontH2
        font.bold: true
    }
    FontMetrics {
        id: figureCaptionMetrics
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontTiny
    }

    Connections {
        target: page.hasEngine ? nester : null
        ignoreUnknownSignals: true
        function onResultChanged() {
            page._sheets = page._readSheets()
            if (page.currentSheet >= page.sheetCount)
                page.currentSheet = 0
        }
        function onCurrentJobChanged() { page.currentSheet = 0 }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pagePadding
        spacing: Theme.space5

        WorkflowBar {
            id: workflowBar
            objectName: "workflowBar"
            Layout.fillWidth: true
            activeStep: 3
            // A result was nested from parts on sheets; without one, only what the job has.
            doneSteps: {
                const parts = page.hasResult || (typeof partImporter !== "undefined"
                                                 && partImporter !== null
                                                 && Number(partImporter.selectedCount) > 0)
                const sheets = page.hasResult || (parts && page.hasEngine && nester.sheets
                                                  && nester.sheets.length > 0)
                return [parts, sheets, page.hasResult]
            }
            onStepClicked: step => page.navigate(workflowBar.steps[step].route)
        }

        PageToolbar {
            objectName: "pageToolbar"
            Layout.fillWidth: true
            title: qsTr("Nesting Results")
            subtitle: !page.hasResult ? qsTr("No nest has been run yet.")
                    : page.outOfDate
                      ? qsTr("The parts, sheets, part spacing or edge margins changed after this nest. It is out of date and must be nested again.")
                    : page.stoppedEarly
                      ? (page.sheetCount === 1
                         ? qsTr("The nest was stopped before it finished — 1 sheet holds the parts placed so far.")
                         : qsTr("The nest was stopped before it finished — %1 sheets hold the parts placed so far.")
                               .arg(page.sheetCount))
                    : page.quantityCut > 0
                      ? qsTr("Nesting completed — %1 sheet%2 used, but %3 of the %4 copies asked could not go into the job.")
                            .arg(page.sheetCount).arg(page.sheetCount === 1 ? "" : "s")
                            .arg(Fmt.group(page.quantityCut)).arg(Fmt.group(page.quantityAsked))
                      : qsTr("Nesting completed successfully. %1 sheet%2 used.")
                            .arg(page.sheetCount).arg(page.sheetCount === 1 ? "" : "s")
            badgeText: !page.hasResult ? "" : page.outOfDate ? qsTr("OUT OF DATE")
                     : page.shortOfOrder ? qsTr("PARTIAL") : qsTr("OK")
            badgeColor: page.outOfDate || page.shortOfOrder ? Theme.warning : Theme.success

            UiButton {
                objectName: "adjustButton"
                text: qsTr("Adjust & Nest Again")
                icon.source: "qrc:/icons/common/arrow-left.svg"
                onClicked: page.navigate("nest")
            }
            UiButton {
                objectName: "reportButton"
                visible: page.hasResult
                primary: true
                text: qsTr("Report")
                onClicked: page.navigate("report")
            }
        }

        Card {
            objectName: "emptyState"
            visible: !page.hasResult
            Layout.fillWidth: true
            Layout.fillHeight: true
            level: 1

            ColumnLayout {
                anchors.centerIn: parent
                width: Math.min(420, parent.width - 2 * Theme.space7)
                spacing: Theme.space4

                Text {
                    objectName: "emptyTitle"
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Nothing to review yet")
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
                    text: qsTr("Run a nest and the finished sheets, their utilisation and the settings used will appear here.")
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

        // Side by side the body fits the space left and each column scrolls on its own. Stacked,
        // the summary sits under the sheets at its full height, and the body scrolls when the
        // two together are taller than the page.
        Flickable {
            id: bodyFlick
            objectName: "bodyFlick"
            visible: page.hasResult
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: Math.max(height, body.implicitHeight)
            interactive: contentHeight > height + 0.5
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            flickableDirection: Flickable.VerticalFlick
            ScrollBar.vertical: ScrollBar {
                id: bodyBar
                objectName: "bodyBar"
                policy: bodyFlick.interactive ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
            }

            GridLayout {
                id: body
                objectName: "reviewBody"
                // Clear of the bar, which would otherwise lie over the right-hand edge.
                width: bodyFlick.width - (bodyFlick.interactive ? bodyBar.width + Theme.space2 : 0)
                height: bodyFlick.contentHeight
                columns: Theme.stackPanels ? 1 : 2
                columnSpacing: Theme.space4
                rowSpacing: Theme.space4

                ColumnLayout {
                    id: sheetColumn
                    objectName: "sheetColumn"
                    readonly property real stackedHeight: Math.max(430, page.height / 2)
                    // The width the body gives the column beside the summary (or all of it,
                    // stacked), from the body's own width.
                    readonly property real columnWidth: Theme.stackPanels
                        ? body.width : Math.max(0, body.width - Theme.panelWidth - body.columnSpacing)
                    Layout.fillWidth: true
                    Layout.fillHeight: !Theme.stackPanels
                    Layout.preferredHeight: Theme.stackPanels ? stackedHeight : -1
                    Layout.minimumHeight: Theme.stackPanels ? 430 : 0
                    spacing: Theme.space3

                    // The label and the switches share a row where both fit; otherwise the
                    // switches go under the label, so that the label is never cut short.
                    GridLayout {
                        id: viewSwitchRow
                        objectName: "viewSwitchRow"
                        // Judged on the column's width as the page sets it, not on the width
                        // this grid is given: the column count changes what the grid asks for.
                        readonly property bool wraps: sheetColumn.columnWidth
                                                      < listLabel.implicitWidth + columnSpacing
                                                        + viewSwitches.implicitWidth
                        Layout.fillWidth: true
                        columns: wraps ? 1 : 2
                        columnSpacing: Theme.space2
                        rowSpacing: Theme.space2

                        Text {
                            id: listLabel
                            objectName: "listLabel"
                            readonly property string head: page.groupNests && page.hasRepeats
                                ? qsTr("Nests  ·  %1 layouts, %2 sheets").arg(page.nestCount)
                                      .arg(page.sheetCount)
                                : qsTr("All Sheets")
                            Layout.fillWidth: true
                            text: page.unplaced > 0 ? qsTr("%1  ·  %2 unplaced").arg(head)
                                                          .arg(page.unplaced)
                                                    : head
                            elide: Text.ElideRight
                            color: page.unplaced > 0 ? Theme.warning : Theme.text
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontLarge
                            font.bold: true
                        }

                        RowLayout {
                            id: viewSwitches
                            Layout.alignment: Qt.AlignRight
                            spacing: Theme.space2

                            UiButton {
                                objectName: "groupingButton"
                                visible: !page.singleSheet && page.hasRepeats
                                implicitHeight: Theme.controlHeight
                                text: page.groupNests ? qsTr("Show all sheets") : qsTr("Group repeats")
                                onClicked: page.groupNests = !page.groupNests
                            }

                            Row {
                                objectName: "modeSwitch"
                                spacing: -Theme.borderWidth

                                Repeater {
                                    model: [{ label: qsTr("Overview"), single: false },
                                            { label: qsTr("Single Sheet"), single: true }]
                                    delegate: Rectangle {
                                        id: segment
                                        required property var modelData
                                        readonly property bool selected: modelData.single === page.singleSheet
                                        objectName: modelData.single ? "singleSegment" : "overviewSegment"
                                        width: segmentLabel.implicitWidth + 2 * Theme.space4
                                        height: Theme.controlHeight
                                        radius: Theme.radiusSm
                                        border.width: Theme.borderWidth
                                        border.color: selected ? Theme.primary : Theme.border
                                        color: selected ? Theme.primary
                                               : segmentArea.containsMouse ? Theme.hover : Theme.surface
                                        z: selected ? 1 : 0

                                        Behavior on color {
                                            ColorAnimation { duration: Theme.durationFast }
                                        }

                                        Text {
                                            id: segmentLabel
                                            anchors.centerIn: parent
                                            text: segment.modelData.label
                                            color: segment.selected ? Theme.textOnPrimary : Theme.muted
                                            font.family: Theme.fontUi
                                            font.pixelSize: Theme.fontSmall
                                            font.bold: segment.selected
                                        }

                                        MouseArea {
                                            id: segmentArea
                                            anchors.fill: parent
                                            hoverEnabled: true
                                            cursorShape: Qt.PointingHandCursor
                                            onClicked: page.singleSheet = segment.modelData.single
                                        }
                                    }
                                }
                            }
                        }
                    }

                    // Cards are made only for the cells in view, so a long job does not draw
                    // every thumbnail at once.
                    GridView {
                        id: sheetList
                        objectName: "sheetList"
                        // Two to a row from 720 px, and only where half the width still
                        // gives each card room for its figures beside its drawing.
                        readonly property int twoUpMin: Math.max(720, 2 * (page.cardWidthForFigures
                                                                           + gutter)
                                                                      + listBar.width)
                        readonly property int columnCount: width >= twoUpMin ? 2 : 1
                        readonly property int gutter: Theme.space3
                        // From the rows the model fills, not from contentHeight, which follows
                        // the cell width that the bar itself narrows.
                        readonly property bool barShown: Math.ceil(count / columnCount) * cellHeight
                                                         > height
                        readonly property real usableWidth: width - (barShown ? listBar.width : 0)
                        visible: !page.singleSheet
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        cellWidth: Math.floor(usableWidth / columnCount)
                        // 196, and a figure row more where the cards' figures wrap onto two
                        // rows. Judged with the bar's room taken off, since the bar itself
                        // depends on the cell height.
                        readonly property real cardWidth: Math.floor((width - listBar.width)
                                                                     / columnCount) - gutter
                        readonly property bool figuresWrap: page.figureColumnOf(cardWidth)
                                                            < Math.max(260, page.widestThreeFigures)
                        // A stacked card (narrower than 330 px) puts its drawing, at least
                        // 70 px high, above the figures.
                        readonly property bool cardsStacked: cardWidth < 330
                        cellHeight: Math.max(196 + (figuresWrap ? page.figureRowHeight : 0),
                                             cardsStacked ? page.stackedCardHeight(figuresWrap) : 0)
                                    + gutter
                        model: page.visibleSheetIdx
                        ScrollBar.vertical: ScrollBar {
                            id: listBar
                            objectName: "listBar"
                            policy: sheetList.barShown ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                        }

                        delegate: Item {
                            id: cell
                            required property int index
                            required property int modelData
                            width: sheetList.cellWidth
                            height: sheetList.cellHeight

                            ReviewSheetCard {
                                objectName: "sheetCard" + cell.index
                                width: cell.width - sheetList.gutter
                                height: cell.height - sheetList.gutter
                                host: page
                                sheetIndex: cell.modelData
                                onClicked: page.openSheet(cell.modelData)
                            }
                        }
                    }

                    ReviewSheetHeader {
                        id: singleHeader
                        objectName: "singleHeader"
                        Layout.fillWidth: true
                        host: page
                        visible: page.singleSheet && sheet !== null
                    }

                    NestResultCanvas {
                        id: largeView
                        objectName: "largeView"
                        visible: page.singleSheet
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        Layout.minimumHeight: 240
                        sheets: page.sheets
                        sheetIndex: page.currentSheet
                        zoomable: true
                        pageable: true
                        onPageRequested: delta => page.stepSheet(delta)
                    }

                    SheetChipStrip {
                        id: singleStrip
                        objectName: "singleStrip"
                        visible: page.singleSheet && page.sheetCount > 1
                        Layout.fillWidth: true
                        Layout.preferredHeight: implicitHeight
                        sheets: page.sheets
                        currentSheet: page.currentSheet
                        grouped: page.groupNests
                        onSheetSelected: sheetIndex => page.currentSheet = sheetIndex
                        // Hidden in the Overview the strip has no width, and a chip brought
                        // into view there leaves the row scrolled; it starts again from the
                        // first chip once it is shown.
                        onWidthChanged: {
                            if (width > 0) {
                                positionViewAtBeginning()
                                if (currentIndex >= 0)
                                    positionViewAtIndex(currentIndex, ListView.Contain)
                            }
                        }
                    }
                }

                ReviewSummaryColumn {
                    id: sidePanel
                    objectName: "sidePanel"
                    host: page
                    Layout.fillWidth: Theme.stackPanels
                    Layout.preferredWidth: Theme.stackPanels ? -1 : Theme.panelWidth
                    Layout.fillHeight: !Theme.stackPanels
                    Layout.preferredHeight: Theme.stackPanels ? contentHeight : -1
                    Layout.minimumHeight: Theme.stackPanels ? contentHeight : 0
                    Layout.alignment: Qt.AlignTop
                }
            }
        }
    }
}
