import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "jobListModel.js" as Model

// The saved jobs of the job store and the shipped demos as one list: tab counts, a search and
// six sort orders over one row model, shown as a card grid or a table. The list never sizes
// itself to its rows: the host fixes its height, so both views build delegates for what is on
// screen only. Rows carry no geometry; a thumbnail asks for it when drawn and the answer is
// remembered until the job is deleted or changes. Every action leaves as a signal with the id
// of the job whose control was used.
Item {
    id: list

    // The tab: "all", "recent", "favorites", "drafts", "nested" or "exported"; any other value
    // lets no row through.
    property string filter: "all"
    // As typed; trimmed and folded to lower case when the rows are chosen.
    property string searchText: ""
    // "modifiedDesc", "modifiedAsc", "nameAsc", "nameDesc", "sizeDesc" or "sizeAsc" (part
    // copies); any other value sorts newest first.
    property string sortMode: "modifiedDesc"
    // "list" for the table, "grid" for the cards; any other value shows neither.
    property string viewMode: "list"
    // The grid's target card width and gutter.
    property int cardWidth: 320
    property int cardSpacing: 16
    readonly property real viewHeight: height
    // Every card's height, measured on one hidden card.
    readonly property real cardHeight: cardSizer.implicitHeight
    property string fontFamily: "Inter"
    property string monoFontFamily: "IBM Plex Mono"

    property color surfaceColor: "#FFFFFF"
    property color borderColor: "#E4E7EE"
    property color textColor: "#0F1B33"
    property color mutedColor: "#5B6B85"
    property color faintColor: "#8B96AA"
    property color accentColor: "#2F6FED"
    property color accentHover: "#2862D8"
    property color accentPressed: "#2055BD"
    property color accentTextColor: "#FFFFFF"
    property color hoverColor: "#F6F7FA"
    property color hoverSurfaceColor: "#FBFCFE"
    property color pressedColor: "#F2F5FA"
    property color borderHoverColor: "#C7D7EF"
    property color headerColor: "#EEF3FA"
    property color starColor: "#F5A623"
    property color starOffColor: "#D9DEE8"
    property color successColor: "#1B8A5A"
    property color errorBorder: "#F0C6C6"
    property color versionFg: "#6B4FE0"
    property color versionBg: "#EFEBFD"

    // status -> { label, fg, bg }; null: the views use their own fallback colours.
    property var statusStyleFn: null
    property color previewBackground: "#FFFFFF"
    property bool colorJobsByName: false
    property color previewFill: Theme.partFill
    property color previewLine: Theme.partLine

    // The demo catalogue the demo rows come from; the shipped one unless a host hands another.
    property var demoCatalogue: DemoJobs.jobs

    // The row model; the views write its "favorite" role.
    property alias jobs: jobModel
    // Rows per tab over the whole model, whatever the search.
    property var counts: ({ all: 0, recent: 0, favorites: 0, drafts: 0, nested: 0, exported: 0 })
    property int filteredCount: 0
    // Model indices that pass the tab and the search, in display order: both views' model.
    property var visibleRows: []

    // Column widths of the table, shared by its header and every row. The name column takes
    // what the others leave, at least 150; a narrow list narrows the material and result columns.
    readonly property var colW: Model.tableColumns(width)

    // True while the model is refilled: the model watch then refreshes nothing.
    property bool bulkUpdating: false
    // Job id to the preview last read for it, and to the job's modification time back then.
    property var geometryCache: ({})
    property var geometryStamp: ({})
    // Raised on a later pass after the cache gained an entry; every thumbnail binding reads it.
    property int geometryRevision: 0
    // True once destruction begins: the views drop their look-ahead.
    property bool shuttingDown: false
    readonly property var blankRow: Object.freeze(Model.blankRow())

    // The rows as plain objects, in model order, read by the counts, the filter and rowAt. It
    // is a field of a constant holder, so refilling it notifies nothing: delegates keep what
    // they show until the refresh at the end of a rebuild hands the views their new rows.
    readonly property var _store: ({ rows: [] })
    // A view handed a list of the same indices as before keeps its delegates, so after rows
    // changed in place (a star just set, a rebuild) this is raised and each delegate reads its
    // row again. A refresh that only changes the list shown leaves it alone: the views then
    // build new delegates anyway, and their thumbnails are not drawn twice.
    property int _rowsRevision: 0
    property bool _rowsChanged: false

    readonly property var _nester: typeof nester !== "undefined" && nester ? nester : null

    signal actionRequested(string jobId, string action)
    signal favoriteToggled(string jobId, bool favorite)

    // A change of the model outside a rebuild: the rows of [first, last] are read again (every
    // row for -1), then the list refreshes.
    function _followModel(first, last) {
        if (bulkUpdating)
            return
        _rowsChanged = true
        const rows = _store.rows
        if (first < 0) {
            rows.length = 0
            for (let i = 0; i < jobModel.count; ++i)
                rows.push(_copy(jobModel.get(i)))
        } else {
            for (let r = first; r <= last && r < jobModel.count; ++r)
                rows[r] = _copy(jobModel.get(r))
        }
        refresh()
    }

    function _copy(item) {
        const row = {}
        for (const key in blankRow)
            row[key] = item[key]
        return row
    }

    function refresh() {
        updateCounts()
        updateFilteredCount()
    }

    function updateCounts() {
        counts = Model.countRows(_store.rows)
    }

    function updateFilteredCount() {
        const rows = Model.visibleRows(_store.rows, filter, searchText, sortMode)
        const kept = Model.sameRows(visibleRows, rows)
        visibleRows = rows
        filteredCount = rows.length
        if (_rowsChanged && kept)
            _rowsRevision += 1
        _rowsChanged = false
    }

    function rebuildFromCatalogue() {
        let filled = false
        bulkUpdating = true
        try {
            fillModel()
            filled = true
        } finally {
            bulkUpdating = false
        }
        if (filled)
            refresh()
    }

    function fillModel() {
        _rowsChanged = true
        jobModel.clear()
        const rows = []
        _store.rows = rows
        const saved = _nester ? _nester.savedJobs : []
        const ctx = Model.context(new Date())
        const savedNames = {}
        const count = saved ? saved.length : 0
        for (let i = 0; i < count; ++i) {
            const entry = saved[i] || {}
            savedNames[Model.text(entry.name)] = true
            const row = Model.savedRow(entry, ctx, id => list.geometryFor(id))
            rows.push(row)
            jobModel.append(row)
        }
        const demos = demoCatalogue || []
        for (let d = 0; d < demos.length; ++d) {
            const job = demos[d]
            const name = Model.text(job ? job.name : undefined)
            if (Object.prototype.hasOwnProperty.call(savedNames, name))
                continue
            const row = {
                jobId: Model.demoId(d), jobName: name, jobStatus: "draft",
                summaryLine: DemoJobs.summaryLine(job), modifiedText: DemoJobs.modifiedText(job),
                modifiedIso: "", partTypesText: DemoJobs.partTypesText(job),
                materialText: DemoJobs.materialText(job), thicknessText: DemoJobs.thicknessText(job),
                sheetSizeText: DemoJobs.sheetSizeText(job), utilization: -1, sheetCount: -1,
                partCount: DemoJobs.totalQuantity(job), favorite: false, recent: false, demo: true,
                revision: 1, demoIndex: d
            }
            rows.push(row)
            jobModel.append(row)
        }
    }

    function rowAt(index) {
        if (index === undefined || index === null || index < 0)
            return blankRow
        const row = _store.rows[index]
        return row ? row : blankRow
    }

    function previewGeometryFor(jobId, demoIndex) {
        if (demoIndex >= 0) {
            const demos = demoCatalogue || []
            return demoIndex < demos.length && demos[demoIndex] ? demos[demoIndex] : null
        }
        return geometryFor(jobId)
    }

    // A miss is never remembered: the job's file may not be written yet when the catalogue
    // already names it, so the next draw asks again.
    function geometryFor(jobId) {
        const id = Model.text(jobId)
        if (id === "" || Model.isDemoId(id) || !_nester)
            return null
        if (Object.prototype.hasOwnProperty.call(geometryCache, id))
            return geometryCache[id]
        const answer = _nester.jobPreview(id)
        const parts = answer ? answer.parts : null
        if (!parts || typeof parts.length !== "number" || parts.length === 0)
            return null
        geometryCache[id] = answer
        const entry = _nester.jobById(id)
        geometryStamp[id] = entry && entry.modifiedAt !== undefined && entry.modifiedAt !== null
                            ? String(entry.modifiedAt) : ""
        // Later, so that the binding that asked does not see its own dependency change.
        revisionTimer.start()
        return answer
    }

    function bumpGeometryRevision() {
        geometryRevision += 1
    }

    // Keeps the previews of the jobs that are still there with the same modification time.
    function pruneGeometryCache() {
        const saved = _nester ? _nester.savedJobs : []
        const stamps = {}
        const count = saved ? saved.length : 0
        for (let i = 0; i < count; ++i) {
            const entry = saved[i] || {}
            stamps[Model.text(entry.jobId)] = Model.text(entry.modifiedAt)
        }
        for (const id in geometryCache) {
            if (!Object.prototype.hasOwnProperty.call(stamps, id) || stamps[id] !== geometryStamp[id]) {
                delete geometryCache[id]
                delete geometryStamp[id]
            }
        }
    }

    function isRecent(isoDate) { return Model.isRecent(isoDate, Date.now()) }
    function stockText(value, suffix) { return Model.stockText(value, suffix) }
    function summarise(jobId, key, suffix) { return Model.summariseGeometry(geometryFor(jobId), key, suffix) }
    function configuredSheetFor(jobId) { return Model.geometrySheetSize(geometryFor(jobId)) }
    function materialTextFor(entry) {
        return Model.has(entry, "materialSummary") ? Model.stockText(entry.materialSummary, "")
                                                   : summarise(Model.text(entry.jobId), "material", "")
    }
    function thicknessTextFor(entry) {
        return Model.has(entry, "thicknessSummary") ? Model.stockText(entry.thicknessSummary, " mm")
                                                    : summarise(Model.text(entry.jobId), "thickness", " mm")
    }
    function sheetSizeFor(entry) {
        const text = Model.entrySheetSize(entry)
        return text !== null ? text : configuredSheetFor(Model.text(entry.jobId))
    }

    // The star of a card or a table row: the row first, so the star changes at once, then the
    // host, then the counts and the rows shown.
    function _toggleFavorite(modelIndex, jobId, favorite) {
        jobModel.setProperty(modelIndex, "favorite", favorite)
        favoriteToggled(jobId, favorite)
        refresh()
    }

    function _fill(row, index) {
        return colorJobsByName ? Theme.partFillFor(row.jobName, index, true) : previewFill
    }
    function _line(row, index) {
        return colorJobsByName ? Theme.partLineFor(row.jobName, index, true) : previewLine
    }

    onFilterChanged: updateFilteredCount()
    onSearchTextChanged: updateFilteredCount()
    onSortModeChanged: updateFilteredCount()
    Component.onCompleted: rebuildFromCatalogue()
    Component.onDestruction: shuttingDown = true

    ListModel {
        id: jobModel
    }

    Connections {
        target: jobModel
        function onCountChanged() { list._followModel(-1, -1) }
        function onModelReset() { list._followModel(-1, -1) }
        function onDataChanged(topLeft, bottomRight) {
            list._followModel(topLeft.row, bottomRight.row)
        }
    }

    Connections {
        target: list._nester
        ignoreUnknownSignals: true
        function onSavedJobsChanged() {
            list.pruneGeometryCache()
            list.rebuildFromCatalogue()
        }
        // A preview read aside is in: the cards that found none ask again.
        function onJobPreviewReady(jobId) { list.bumpGeometryRevision() }
    }

    Timer {
        id: revisionTimer
        interval: 0
        onTriggered: list.bumpGeometryRevision()
    }

    // One card of representative content that is never shown: its natural height is every
    // card's height.
    JobCard {
        id: cardSizer
        visible: false
        enabled: false
        width: Math.max(0, cards.cardW)
        previewJob: null
        jobName: "Sizer"
        modifiedText: "Sizer"
        partTypesText: "Sizer"
        materialText: "Sizer"
        thicknessText: "Sizer"
        sheetSizeText: "Sizer"
        jobStatus: "nested"
        utilization: 0
        sheetCount: 0
        partCount: 0
        fontFamily: list.fontFamily
        monoFontFamily: list.monoFontFamily
    }

    GridView {
        id: cards
        objectName: "cards"

        readonly property int scrollAllowance: 10
        readonly property var _geometry: Model.gridGeometry(width, list.cardWidth, list.cardSpacing,
                                                            scrollAllowance)
        readonly property real usableWidth: _geometry.usableWidth
        readonly property int columns: _geometry.columns
        readonly property real cardW: _geometry.cardW

        width: list.width
        height: list.viewHeight
        visible: list.viewMode === "grid" && list.filteredCount > 0
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flow: GridView.FlowLeftToRight
        cellWidth: _geometry.cellWidth
        cellHeight: list.cardHeight + list.cardSpacing
        cacheBuffer: list.shuttingDown ? 0 : Math.round(cellHeight)
        // A hidden view would still build delegates and read previews: it gets rows only
        // while it is the one shown.
        model: visible && !list.shuttingDown ? list.visibleRows : []
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

        delegate: Item {
            id: cell
            objectName: "cardCell"
            required property int index
            required property var modelData
            readonly property var model: {
                list._rowsRevision
                return list.rowAt(modelData)
            }

            width: cards.cellWidth
            height: cards.cellHeight

            JobCard {
                objectName: "jobCard"
                width: Math.max(0, cards.cardW)
                height: list.cardHeight
                jobName: cell.model.jobName
                jobStatus: cell.model.jobStatus
                utilization: cell.model.utilization
                sheetCount: cell.model.sheetCount
                partCount: cell.model.partCount
                revision: cell.model.revision
                isFavorite: cell.model.favorite
                isDemo: cell.model.demo
                modifiedText: cell.model.modifiedText
                partTypesText: cell.model.partTypesText
                materialText: cell.model.materialText
                thicknessText: cell.model.thicknessText
                sheetSizeText: cell.model.sheetSizeText
                previewJob: {
                    list.geometryRevision
                    return list.previewGeometryFor(cell.model.jobId, cell.model.demoIndex)
                }
                previewBackground: list.previewBackground
                previewFill: list._fill(cell.model, cell.modelData)
                previewLine: list._line(cell.model, cell.modelData)
                fontFamily: list.fontFamily
                monoFontFamily: list.monoFontFamily
                surfaceColor: list.surfaceColor
                borderColor: list.borderColor
                textColor: list.textColor
                mutedColor: list.mutedColor
                faintColor: list.faintColor
                accentColor: list.accentColor
                accentHover: list.accentHover
                accentPressed: list.accentPressed
                accentTextColor: list.accentTextColor
                hoverColor: list.hoverColor
                hoverSurfaceColor: list.hoverSurfaceColor
                pressedColor: list.pressedColor
                borderHoverColor: list.borderHoverColor
                starColor: list.starColor
                starOffColor: list.starOffColor
                successColor: list.successColor
                errorBorder: list.errorBorder
                versionFg: list.versionFg
                versionBg: list.versionBg
                statusPalette: list.statusStyleFn ? list.statusStyleFn(cell.model.jobStatus) : null
                onActionRequested: action => list.actionRequested(cell.model.jobId, action)
                onFavoriteRequested: favorite => list._toggleFavorite(cell.modelData,
                                                                      cell.model.jobId, favorite)
            }
        }
    }

    Column {
        id: table
        objectName: "table"
        width: list.width
        height: list.viewHeight
        spacing: 8
        visible: list.viewMode === "list" && list.filteredCount > 0

        Rectangle {
            id: headerBand
            objectName: "headerBand"
            width: table.width
            height: 42
            radius: 8
            color: list.headerColor

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 12

                Item {
                    visible: list.colW.thumb > 0
                    Layout.preferredWidth: list.colW.thumb
                    Layout.minimumWidth: list.colW.thumb
                }
                HeaderTitle {
                    text: "Job Name"
                    Layout.fillWidth: true
                    Layout.minimumWidth: 150
                }
                HeaderTitle { text: "Material & Sheet"; fixedWidth: list.colW.material }
                HeaderTitle { text: "Status"; fixedWidth: list.colW.status }
                HeaderTitle { text: "Parts"; fixedWidth: list.colW.parts; visible: fixedWidth > 0 }
                HeaderTitle { text: "Result"; fixedWidth: list.colW.result; visible: fixedWidth > 0 }
                HeaderTitle { text: "Actions"; fixedWidth: list.colW.actions }
            }
        }

        ListView {
            id: rowsView
            objectName: "rowsView"
            width: table.width
            height: Math.max(0, table.height - 42 - 8)
            clip: true
            spacing: 8
            boundsBehavior: Flickable.StopAtBounds
            cacheBuffer: list.shuttingDown ? 0 : 304
            model: table.visible && !list.shuttingDown ? list.visibleRows : []
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }

            delegate: Rectangle {
                id: jobRow
                objectName: "jobRow"
                required property int index
                required property var modelData
                readonly property var model: {
                    list._rowsRevision
                    return list.rowAt(modelData)
                }
                readonly property var statusStyle: list.statusStyleFn
                                                   ? list.statusStyleFn(model.jobStatus) : null

                width: rowsView.width
                height: 76
                radius: 8
                border.width: 1
                border.color: list.borderColor
                color: rowArea.containsMouse ? list.hoverColor : list.surfaceColor

                MouseArea {
                    id: rowArea
                    objectName: "rowArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: list.actionRequested(jobRow.model.jobId, "open")
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 14
                    anchors.rightMargin: 14
                    spacing: 12

                    Rectangle {
                        objectName: "thumbnail"
                        visible: list.colW.thumb > 0
                        Layout.preferredWidth: list.colW.thumb
                        Layout.minimumWidth: list.colW.thumb
                        Layout.preferredHeight: 52
                        Layout.alignment: Qt.AlignVCenter
                        radius: 6
                        color: list.previewBackground
                        border.width: 1
                        border.color: list.borderColor

                        JobPreview {
                            objectName: "preview"
                            anchors.fill: parent
                            anchors.margins: 4
                            job: {
                                list.geometryRevision
                                return list.previewGeometryFor(jobRow.model.jobId,
                                                               jobRow.model.demoIndex)
                            }
                            backgroundColor: list.previewBackground
                            fillColor: list._fill(jobRow.model, jobRow.modelData)
                            lineColor: list._line(jobRow.model, jobRow.modelData)
                        }
                    }

                    Item {
                        id: nameCell
                        objectName: "nameCell"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 150
                        Layout.alignment: Qt.AlignVCenter
                        implicitHeight: nameLines.implicitHeight

                        Column {
                            id: nameLines
                            width: parent.width
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 3

                            Item {
                                width: nameLines.width
                                height: nameText.implicitHeight

                                Text {
                                    id: nameText
                                    objectName: "nameText"
                                    width: Math.min(implicitWidth, Math.max(0, nameLines.width
                                                    - (demoLabel.visible ? demoLabel.width + 6 : 0)))
                                    text: jobRow.model.jobName
                                    textFormat: Text.PlainText
                                    font.preferShaping: false
                                    color: list.textColor
                                    font.family: list.fontFamily
                                    font.pixelSize: 14
                                    font.weight: Font.DemiBold
                                    elide: Text.ElideRight
                                    maximumLineCount: 1
                                }
                                Rectangle {
                                    id: demoLabel
                                    objectName: "demoLabel"
                                    visible: jobRow.model.demo
                                    x: nameText.width + 6
                                    anchors.verticalCenter: nameText.verticalCenter
                                    width: demoText.implicitWidth + 14
                                    height: 18
                                    radius: 9
                                    color: list.hoverColor
                                    Text {
                                        id: demoText
                                        anchors.centerIn: parent
                                        text: "Demo"
                                        textFormat: Text.PlainText
                                        font.preferShaping: false
                                        color: list.mutedColor
                                        font.family: list.fontFamily
                                        font.pixelSize: 11
                                        font.bold: true
                                    }
                                }
                            }
                            Text {
                                objectName: "detailText"
                                width: nameLines.width
                                text: jobRow.model.modifiedText + Model.kSeparator
                                      + jobRow.model.partTypesText
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: list.faintColor
                                font.family: list.fontFamily
                                font.pixelSize: 12
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                        }
                    }

                    Column {
                        objectName: "materialCell"
                        Layout.preferredWidth: list.colW.material
                        Layout.minimumWidth: list.colW.material
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 2
                        CellText {
                            objectName: "stockText"
                            width: parent.width
                            text: jobRow.model.materialText + Model.kSeparator
                                  + jobRow.model.thicknessText
                            font.pixelSize: 13
                        }
                        CellText {
                            objectName: "sheetText"
                            width: parent.width
                            text: jobRow.model.sheetSizeText
                            color: list.faintColor
                        }
                    }

                    Item {
                        objectName: "statusCell"
                        Layout.preferredWidth: list.colW.status
                        Layout.minimumWidth: list.colW.status
                        Layout.preferredHeight: 24
                        Layout.alignment: Qt.AlignVCenter

                        Rectangle {
                            objectName: "statusPill"
                            height: 24
                            radius: 12
                            width: statusContent.implicitWidth + 20
                            color: jobRow.statusStyle ? jobRow.statusStyle.bg : list.hoverColor

                            Row {
                                id: statusContent
                                anchors.centerIn: parent
                                spacing: 6
                                Rectangle {
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 7
                                    height: 7
                                    radius: 4
                                    color: statusLabel.color
                                }
                                Text {
                                    id: statusLabel
                                    objectName: "statusLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: jobRow.statusStyle ? String(jobRow.statusStyle.label)
                                                             : jobRow.model.jobStatus
                                    textFormat: Text.PlainText
                                    font.preferShaping: false
                                    color: jobRow.statusStyle ? jobRow.statusStyle.fg : list.mutedColor
                                    font.family: list.fontFamily
                                    font.pixelSize: 11
                                    font.bold: true
                                }
                            }
                        }
                    }

                    CellText {
                        objectName: "partsText"
                        visible: list.colW.parts > 0
                        Layout.preferredWidth: list.colW.parts
                        Layout.minimumWidth: list.colW.parts
                        Layout.alignment: Qt.AlignVCenter
                        text: "%1 parts".arg(jobRow.model.partCount)
                    }

                    Column {
                        id: resultCell
                        objectName: "resultCell"
                        visible: list.colW.result > 0
                        Layout.preferredWidth: list.colW.result
                        Layout.minimumWidth: list.colW.result
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 2
                        // A draft's or an interrupted run's figures are of a layout that is not
                        // the job's now: only a nested or exported job shows them, as its card does.
                        readonly property bool current: jobRow.model.jobStatus === "nested"
                                                        || jobRow.model.jobStatus === "exported"
                        CellText {
                            objectName: "utilizationText"
                            width: parent.width
                            readonly property bool known: resultCell.current && jobRow.model.utilization >= 0
                            text: known ? "%1% utilization".arg(jobRow.model.utilization.toFixed(1))
                                        : "—"
                            color: known ? list.successColor : list.faintColor
                            font.weight: Font.DemiBold
                        }
                        CellText {
                            objectName: "sheetsText"
                            width: parent.width
                            visible: resultCell.current && jobRow.model.sheetCount >= 0
                            text: jobRow.model.sheetCount === 1 ? "on 1 sheet"
                                  : "on %1 sheets".arg(jobRow.model.sheetCount)
                            color: list.faintColor
                        }
                    }

                    Row {
                        objectName: "actionsCell"
                        Layout.preferredWidth: list.colW.actions
                        Layout.minimumWidth: list.colW.actions
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 6

                        JobRowAction {
                            objectName: "openAction"
                            symbol: "↗"
                            tip: "Open"
                            iconColor: list.mutedColor
                            hoverColor: list.hoverColor
                            hoverBorderColor: list.borderHoverColor
                            onTriggered: list.actionRequested(jobRow.model.jobId, "open")
                        }
                        JobRowAction {
                            objectName: "duplicateAction"
                            symbol: "⧉"
                            tip: "Duplicate"
                            iconColor: list.mutedColor
                            hoverColor: list.hoverColor
                            hoverBorderColor: list.borderHoverColor
                            onTriggered: list.actionRequested(jobRow.model.jobId, "duplicate")
                        }
                        JobRowAction {
                            objectName: "favoriteAction"
                            symbol: "★"
                            tip: jobRow.model.favorite ? "Remove from favorites" : "Add to favorites"
                            iconColor: jobRow.model.favorite ? list.starColor : list.starOffColor
                            hoverColor: list.hoverColor
                            hoverBorderColor: list.borderHoverColor
                            onTriggered: list._toggleFavorite(jobRow.modelData, jobRow.model.jobId,
                                                              !jobRow.model.favorite)
                        }
                        JobRowAction {
                            id: moreAction
                            objectName: "moreAction"
                            symbol: "⋯"
                            tip: "More actions"
                            iconColor: list.faintColor
                            hoverColor: list.hoverColor
                            hoverBorderColor: list.borderHoverColor
                            // Built on first use: a menu in every row is a large share of the
                            // cost of building the row.
                            property var menu: null
                            onTriggered: {
                                if (!menu)
                                    menu = rowMenuComponent.createObject(moreAction)
                                menu.open()
                            }

                            Component {
                                id: rowMenuComponent
                                JobMenu {
                                    objectName: "rowMenu"
                                    x: moreAction.width - width
                                    y: moreAction.height + 4
                                    onActionChosen: action => list.actionRequested(jobRow.model.jobId,
                                                                                   action)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Text {
        objectName: "emptyText"
        anchors.centerIn: parent
        width: list.width
        visible: list.filteredCount === 0
        text: list.searchText.length > 0 ? qsTr("No jobs match your search.")
                                         : qsTr("No jobs in this tab.")
        textFormat: Text.PlainText
        font.preferShaping: false
        color: list.faintColor
        font.family: list.fontFamily
        font.pixelSize: 14
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.Wrap
    }

    // A title of the table's header band; a fixed column takes its width as its minimum too.
    component HeaderTitle: Text {
        property int fixedWidth: -1
        Layout.preferredWidth: fixedWidth >= 0 ? fixedWidth : -1
        Layout.minimumWidth: fixedWidth >= 0 ? fixedWidth : 0
        Layout.alignment: Qt.AlignVCenter
        textFormat: Text.PlainText
        font.preferShaping: false
        color: list.textColor
        font.family: list.fontFamily
        font.pixelSize: 13
        font.bold: true
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    // One line of a table cell: plain text, the cell's width, elided on the right.
    component CellText: Text {
        textFormat: Text.PlainText
        font.preferShaping: false
        color: list.textColor
        font.family: list.fontFamily
        font.pixelSize: 12
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
