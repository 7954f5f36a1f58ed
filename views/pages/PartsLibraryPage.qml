import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qt.labs.platform as Platform
import "../theme"
import "../ui"
import "../widgets"
import "../style/Orbelant" as Styled

// The first workflow step: the parts library. The user adds drawings, reviews the parts by
// import status, ticks the ones to nest and inspects the current one in the detail pane. The
// frame (workflow bar, header, toolbar, both columns) stays the same whether the library is
// empty or not; only the card's contents and the pane change. Every edit goes to the importer
// and comes back as fresh rows.
Item {
    id: root

    // The filter key of each status tab, in tab order.
    readonly property var filterKeys: ["all", "loaded", "issues", "failed"]
    readonly property string currentFilter: partsTabs.currentIndex >= 0
                                            && partsTabs.currentIndex < filterKeys.length
                                            ? filterKeys[partsTabs.currentIndex] : "all"
    readonly property var importer: typeof partImporter !== "undefined" && partImporter
                                    ? partImporter : null
    readonly property bool hasParts: importer !== null && importer.count > 0
    // A library row, not a position in the filtered view: the pane keeps its part when the tab
    // or the search hides that row.
    readonly property int selectedPartIndex: partList.currentRow
    readonly property var selectedPart: importer !== null && selectedPartIndex >= 0
                                        && importer.count > selectedPartIndex
                                        ? importer.parts[selectedPartIndex] : null
    // Ticked rows of the whole library, whatever the tab shows.
    readonly property int selectedCount: importer !== null ? importer.selectedCount : 0
    // The list controls go under the status tabs on a compact window, and wherever the tabs at
    // their own widths and the controls at the widths they take beside them do not share the
    // row; a tab is never cut off.
    // The detail pane's width beside the collection card.
    readonly property real paneWidth: Math.min(Theme.isExpanded ? 480 : 410,
                                               Math.max(320, 0.38 * width))
    // The pane stands beside the card on a wide window, as long as the card then leaves the
    // table its narrowest row (a wide side bar on a medium window leaves less); otherwise it
    // is hidden, as on a compact window, and the card takes the whole width.
    readonly property bool showPane: !paneClosed && !Theme.stackPanels
        && width - 2 * Theme.pagePadding - Theme.space5 - paneWidth
           - 2 * Theme.space3 - Theme.space4 >= partList.compactMinimum
    // Set by the pane's close button; choosing a part opens the pane again.
    property bool paneClosed: false
    // The collection card's floor on a short window: its title, the empty-library invitation
    // without its picture (or a few table rows) and the footer.
    readonly property int cardMinimumHeight: 380
    readonly property real minimumContentHeight: 2 * Theme.pagePadding + workflowBar.implicitHeight
                                                 + pageToolbar.implicitHeight
                                                 + toolbar.implicitHeight + 3 * Theme.space5
                                                 + cardMinimumHeight
    readonly property bool toolbarStacked: Theme.isCompact
                                           || partsTabs.contentWidth + toolbar.columnSpacing
                                              + controlRow.besideWidth > toolbar.width

    // The library's size when the chooser was accepted: the row the first new part lands on.
    property int importStartCount: 0
    // Where the chooser opens; empty lets the platform choose.
    property url lastFolder

    signal navigate(string route)
    signal partActionRequested(string partId, string action)

    // One end of the machine quantity stepper: a plate with its glyph, squared on the side
    // that meets the value so that the ends and the value read as one field. A click is one
    // step; a press held for the platform's press-and-hold time repeats every 90 ms.
    component StepButton: Rectangle {
        id: end

        property string symbol: ""
        // The inner edge is the right one for the left end, the left one otherwise.
        property bool leftEnd: true
        // The machine quantity sits at this end's bound: the end is dimmed and takes no input.
        property bool atLimit: false

        signal triggered()

        radius: Theme.radiusSm
        color: atLimit ? Theme.surfaceSoft
             : stepArea.pressed ? Theme.pressed
             : stepArea.containsMouse ? Theme.primarySoft : Theme.surfaceSoft

        Behavior on color { ColorAnimation { duration: Theme.durationFast } }

        Rectangle {
            objectName: "innerCorners"
            x: end.leftEnd ? end.width - width : 0
            width: end.radius
            height: end.height
            color: end.color
        }

        Rectangle {
            objectName: "innerHairline"
            x: end.leftEnd ? end.width - width : 0
            width: Theme.borderWidth
            height: end.height
            visible: !end.atLimit
            color: Theme.border
        }

        Text {
            objectName: "glyph"
            anchors.centerIn: parent
            text: end.symbol
            color: end.atLimit ? Theme.faint
                 : stepArea.containsMouse ? Theme.primary : Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontLarge

            Behavior on color { ColorAnimation { duration: Theme.durationFast } }
        }

        MouseArea {
            id: stepArea
            objectName: "stepArea"
            anchors.fill: parent
            hoverEnabled: true
            enabled: !end.atLimit
            cursorShape: Qt.PointingHandCursor
            // A handled hold suppresses the click of its release.
            onClicked: end.triggered()
            onPressAndHold: repeatTimer.start()
            onReleased: repeatTimer.stop()
            onCanceled: repeatTimer.stop()
        }

        Timer {
            id: repeatTimer
            objectName: "repeatTimer"
            interval: 90
            repeat: true
            onTriggered: {
                if (end.atLimit)
                    stop()
                else
                    end.triggered()
            }
        }
    }

    // Opens the file chooser, or says so where the platform has none to show.
    function openImportDialog() {
        importDialog.open()
        if (!importDialog.visible)
            dialogUnavailable.open()
    }

    // The number at the start of a preset's thickness text ("1.5", " 2 mm"); 0 when there is
    // none.
    function stockThickness(preset) {
        const value = preset && preset.thickness !== undefined && preset.thickness !== null
                      ? parseFloat(String(preset.thickness)) : NaN
        return isFinite(value) ? value : 0
    }

    // What an accepted chooser does: the default sheet's stock first, so that the importer
    // gives it to the new rows and announces them once, then the files as "file:" URL texts.
    function importChosen(files, folder) {
        if (!importer || !files || files.length === 0)
            return
        lastFolder = folder
        importStartCount = importer.count
        const urls = []
        for (let i = 0; i < files.length; ++i)
            urls.push(String(files[i]))
        const preset = MockBackend.defaultPresetOrFirst()
        const material = preset && preset.material !== undefined && preset.material !== null
                         ? String(preset.material) : ""
        importer.setImportStock(material, stockThickness(preset))
        importer.importFiles(urls)
    }

    function fillStock() {
        MockBackend.fillLibraryStock()
    }

    Component.onCompleted: fillStock()

    Connections {
        target: root.importer

        // Deferred: the fill may itself announce the rows, inside the emission being delivered.
        // Any number of schedules before the event loop runs give one fill.
        function onPartsChanged() { Qt.callLater(root.fillStock) }

        function onImportFinished(added, failed) {
            if (added <= 0)
                return
            partList.currentRow = root.importStartCount
            MockBackend.lastAction = "Imported %1 part(s)".arg(added)
        }
    }

    // The page scrolls only where the window is too short for the frame and a usable card: the
    // card keeps at least this height, and everything above it keeps its own.
    Flickable {
        id: pageScroll
        objectName: "pageScroll"
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, root.minimumContentHeight)
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height
        clip: true
        ScrollBar.vertical: ScrollBar {
            objectName: "pageScrollBar"
            policy: ScrollBar.AsNeeded
        }

        ColumnLayout {
            id: pageColumn
            x: Theme.pagePadding
            y: Theme.pagePadding
            width: pageScroll.width - 2 * Theme.pagePadding
            height: pageScroll.contentHeight - 2 * Theme.pagePadding
            spacing: Theme.space5

            WorkflowBar {
                id: workflowBar
                objectName: "workflowBar"
                Layout.fillWidth: true
                activeStep: 0
                onStepClicked: step => root.navigate(workflowBar.steps[step].route)
            }

            PageToolbar {
                id: pageToolbar
                objectName: "pageToolbar"
                Layout.fillWidth: true
                // A nested layout fills both ways by default; only the content grid takes height.
                Layout.fillHeight: false
                title: qsTr("Parts Library")
                subtitle: qsTr("Review imported part profiles before sheet setup.")

                UiButton {
                    objectName: "addPartsButton"
                    visible: root.hasParts
                    text: qsTr("Add Parts")
                    icon.source: "qrc:/icons/common/import-dxf.svg"
                    onClicked: root.openImportDialog()
                }

                UiButton {
                    objectName: "nextButton"
                    primary: true
                    enabled: root.selectedCount > 0
                    text: root.selectedCount > 0 ? qsTr("Next (%1)").arg(root.selectedCount)
                                                 : qsTr("Next")
                    icon.source: "qrc:/icons/common/next.svg"
                    onClicked: root.navigate("sheets")
                }
            }

            // Status tabs and, beside them (under them on a compact window), the row of list
            // controls. Dimmed and inert, never hidden, while the library is empty.
            GridLayout {
                id: toolbar
                objectName: "libraryToolbar"
                Layout.fillWidth: true
                Layout.fillHeight: false
                enabled: root.hasParts
                opacity: root.hasParts ? 1 : 0.45
                columns: root.toolbarStacked ? 1 : 2
                columnSpacing: Theme.space4
                rowSpacing: Theme.space3

                Behavior on opacity {
                    NumberAnimation { duration: Theme.durationFast; easing.type: Easing.Linear }
                }

                TabBar {
                    id: partsTabs
                    objectName: "partsTabs"

                    readonly property int minTabWidth: Theme.isCompact ? 78 : 104

                    Layout.fillWidth: true
                    Layout.preferredHeight: 44
                    padding: 0
                    spacing: Theme.space2
                    position: TabBar.Header
                    clip: true

                    background: Item {
                        Rectangle {
                            anchors.left: parent.left
                            anchors.right: parent.right
                            anchors.bottom: parent.bottom
                            height: 1
                            color: Theme.divider
                        }
                    }

                    Repeater {
                        model: [
                            { label: qsTr("All Parts"), key: "all" },
                            { label: qsTr("Loaded"), key: "loaded" },
                            { label: qsTr("Issues"), key: "issues" },
                            { label: qsTr("Failed"), key: "failed" }
                        ]

                        delegate: TabButton {
                            id: tab

                            readonly property string key: modelData.key
                            readonly property int tabCount: partList.counts
                                                            && partList.counts[key] !== undefined
                                                            ? partList.counts[key] : 0
                            readonly property bool alarming: key === "failed" && tabCount > 0
                            readonly property bool pointed: hovered && enabled

                            objectName: "tab_" + key
                            width: Math.max(partsTabs.minTabWidth, implicitWidth)
                            // The bar takes its content height from the tabs' implicit height: with
                            // only a fixed height the tabs stood 7 px above the bar's rule.
                            implicitHeight: 44
                            height: partsTabs.availableHeight

                            contentItem: Row {
                                spacing: Theme.space1 + 2

                                Text {
                                    objectName: "tabLabel"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: modelData.label
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontBody
                                    font.weight: tab.checked ? Theme.weightSemiBold
                                                             : Theme.weightMedium
                                    color: tab.checked ? Theme.primary
                                                       : tab.pointed ? Theme.text : Theme.muted
                                    Behavior on color { ColorAnimation { duration: Theme.durationFast } }
                                }

                                Rectangle {
                                    objectName: "tabPill"
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: pillText.implicitWidth + 12
                                    height: 18
                                    radius: Theme.radiusPill
                                    color: tab.alarming ? Theme.statusErrorBg
                                         : tab.checked ? Theme.primarySoft : Theme.surfaceAlt

                                    Text {
                                        id: pillText
                                        objectName: "tabPillText"
                                        anchors.centerIn: parent
                                        text: String(tab.tabCount)
                                        font.family: Theme.fontUi
                                        font.pixelSize: Theme.fontTiny
                                        font.weight: Theme.weightSemiBold
                                        color: tab.alarming ? Theme.statusErrorFg
                                             : tab.checked ? Theme.primary : Theme.faint
                                    }
                                }
                            }

                            background: Rectangle {
                                color: tab.pointed ? Theme.hoverAlt : "transparent"

                                Rectangle {
                                    objectName: "tabUnderline"
                                    anchors.left: parent.left
                                    anchors.right: parent.right
                                    anchors.bottom: parent.bottom
                                    height: 2
                                    visible: tab.checked
                                    color: Theme.primary
                                }
                            }
                        }
                    }
                }

                // What the list shows and how: select-all over the shown rows, the search, the
                // order and the view. Beside the tabs on a wide window, under them on a compact one.
                RowLayout {
                    id: controlRow
                    objectName: "controlRow"

                    // The row's width beside the tabs, whichever arrangement shows.
                    readonly property real besideWidth: {
                        const sort = Math.max(180, sortCombo.fittingWidth)
                        return selectAllButton.Layout.preferredWidth + Math.max(160, 400 - sort) + sort
                               + viewToggle.Layout.preferredWidth + 3 * spacing
                    }
                    spacing: Theme.space2
                    Layout.fillWidth: root.toolbarStacked
                    Layout.alignment: root.toolbarStacked ? Qt.AlignLeft : (Qt.AlignRight | Qt.AlignVCenter)

                    // Keeps no state: the box shows how many of the shown rows are ticked.
                    Rectangle {
                        id: selectAllButton
                        objectName: "selectAllButton"

                        readonly property bool active: partList.selectableVisible > 0
                        readonly property bool anySelected: partList.selectedVisible > 0

                        Layout.preferredWidth: selectAllContent.implicitWidth + 2 * Theme.space4
                        Layout.preferredHeight: Theme.controlHeight
                        enabled: active
                        opacity: active ? 1 : 0.5
                        radius: Theme.radiusSm
                        color: selectAllArea.pressed ? Theme.pressed
                             : selectAllArea.containsMouse ? Theme.hoverAlt : Theme.surfaceAlt
                        border.width: Theme.borderWidth
                        border.color: anySelected ? Theme.primary : Theme.border

                        Behavior on color { ColorAnimation { duration: Theme.durationFast } }
                        Behavior on opacity { NumberAnimation { duration: Theme.durationFast } }

                        Row {
                            id: selectAllContent
                            anchors.centerIn: parent
                            spacing: Theme.space2

                            Rectangle {
                                objectName: "selectAllBox"
                                anchors.verticalCenter: parent.verticalCenter
                                width: 18
                                height: 18
                                radius: Theme.radiusSm
                                color: selectAllButton.anySelected ? Theme.primary : Theme.surface
                                border.width: selectAllButton.anySelected ? 0 : Theme.borderWidth
                                border.color: Theme.borderStrong

                                Rectangle {
                                    objectName: "selectAllDash"
                                    anchors.centerIn: parent
                                    visible: selectAllButton.anySelected && !partList.allVisibleSelected
                                    width: 9
                                    height: 2
                                    radius: 1
                                    color: Theme.textOnPrimary
                                }

                                Text {
                                    objectName: "selectAllTick"
                                    anchors.centerIn: parent
                                    visible: partList.allVisibleSelected
                                    text: "\u2713"
                                    color: Theme.textOnPrimary
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontSmall
                                    font.bold: true
                                }
                            }

                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                text: qsTr("Select All")
                                color: Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontMedium_
                            }
                        }

                        MouseArea {
                            id: selectAllArea
                            objectName: "selectAllArea"
                            anchors.fill: parent
                            enabled: selectAllButton.active
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            // A partial selection becomes a full one; only a full one is cleared.
                            onClicked: partList.setAllVisible(!partList.allVisibleSelected)
                        }

                        Styled.ToolTip {
                            objectName: "selectAllToolTip"
                            visible: selectAllArea.containsMouse
                            text: partList.allVisibleSelected
                                  ? qsTr("Deselect all")
                                  : qsTr("Select all %1 visible").arg(partList.selectableVisible)
                        }
                    }

                    // The list narrows on every keystroke: searching is cheap and reading as you
                    // type is the point.
                    UiTextField {
                        id: searchField
                        objectName: "searchField"
                        Layout.fillWidth: root.toolbarStacked
                        // Compact: both stretch and share what the fixed controls leave equally.
                        // Beside the tabs it gives the sort box what that needs beyond 180 px, so
                        // the row leaves the tabs the room it would at 220 and 180.
                        Layout.preferredWidth: root.toolbarStacked ? 1
                                                               : Math.max(160, 400 - sortCombo.Layout.preferredWidth)
                        placeholderText: qsTr("Search parts\u2026")
                        leftPadding: Theme.space7
                        rightPadding: text !== "" ? Theme.space7 : Theme.space3

                        AppIcon {
                            objectName: "searchIcon"
                            kind: "search"
                            x: Theme.space3
                            anchors.verticalCenter: parent.verticalCenter
                            width: Theme.iconSm
                            height: Theme.iconSm
                            color: Theme.faint
                        }

                        Rectangle {
                            id: clearButton
                            objectName: "clearButton"
                            x: searchField.width - width - Theme.space2
                            anchors.verticalCenter: parent.verticalCenter
                            width: 22
                            height: 22
                            visible: searchField.text !== ""
                            radius: Theme.radiusSm
                            color: clearArea.containsMouse ? Theme.divider : "transparent"

                            Text {
                                anchors.centerIn: parent
                                text: "\u00D7"
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontH3
                            }

                            MouseArea {
                                id: clearArea
                                objectName: "clearArea"
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: searchField.clear()
                            }
                        }
                    }

                    UiComboBox {
                        id: sortCombo
                        objectName: "sortCombo"

                        // The list's sort key for each entry, index for index.
                        readonly property var sortKeys: ["nameAsc", "nameDesc", "addedDesc", "addedAsc",
                                                         "qtyDesc", "sizeDesc", "sizeAsc"]

                        // The longest labels do not fit the value's room at 180 px; a sort order
                        // cut off mid-word reads as a different order.
                        readonly property real fittingWidth: {
                            const labels = model
                            // Read for its change signal: the measure below is a call.
                            const font = sortMetrics.font
                            let widest = 0
                            for (let i = 0; i < labels.length; ++i)
                                widest = Math.max(widest, sortMetrics.boundingRect(labels[i]).width)
                            return Math.ceil(widest) + leftPadding + rightPadding
                                   + contentItem.leftPadding + contentItem.rightPadding
                        }

                        Layout.fillWidth: root.toolbarStacked
                        Layout.preferredWidth: root.toolbarStacked ? 1 : Math.max(180, fittingWidth)
                        model: [qsTr("Name: A \u2192 Z"), qsTr("Name: Z \u2192 A"),
                                qsTr("Added: New \u2192 Old"), qsTr("Added: Old \u2192 New"),
                                qsTr("Quantity: High \u2192 Low"), qsTr("Size: Large \u2192 Small"),
                                qsTr("Size: Small \u2192 Large")]

                        FontMetrics {
                            id: sortMetrics
                            font: sortCombo.font
                        }
                    }

                    Rectangle {
                        id: viewToggle
                        objectName: "viewToggle"

                        // Cards when true; the library opens as a table.
                        property bool gridView: false

                        Layout.preferredWidth: 72
                        Layout.preferredHeight: Theme.controlHeight
                        radius: Theme.radiusSm
                        color: Theme.surfaceAlt
                        border.width: Theme.borderWidth
                        border.color: Theme.border

                        Row {
                            anchors.fill: parent

                            Repeater {
                                model: [{ kind: "view-grid", grid: true }, { kind: "view-list", grid: false }]

                                delegate: Rectangle {
                                    id: toggleHalf

                                    readonly property bool active: viewToggle.gridView === modelData.grid

                                    objectName: modelData.grid ? "gridHalf" : "listHalf"
                                    width: viewToggle.width / 2
                                    height: viewToggle.height
                                    radius: Theme.radiusSm
                                    color: active ? Theme.primary : "transparent"

                                    Behavior on color { ColorAnimation { duration: Theme.durationFast } }

                                    AppIcon {
                                        objectName: "halfIcon"
                                        anchors.centerIn: parent
                                        kind: modelData.kind
                                        width: Theme.iconSm
                                        height: Theme.iconSm
                                        color: toggleHalf.active ? Theme.textOnPrimary : Theme.muted
                                    }

                                    MouseArea {
                                        objectName: "halfArea"
                                        anchors.fill: parent
                                        cursorShape: Qt.PointingHandCursor
                                        onClicked: viewToggle.gridView = modelData.grid
                                    }
                                }
                            }
                        }
                    }
                }
            }

            // The card and, while it shows, the pane beside it; a hidden pane takes no room.
            RowLayout {
                id: contentGrid
                objectName: "contentGrid"
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: root.showPane ? Theme.space5 : 0

                Rectangle {
                    id: collectionCard
                    objectName: "collectionCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumWidth: 0
                    radius: Theme.radiusMd
                    color: Theme.surface
                    border.width: Theme.borderWidth
                    border.color: Theme.border
                    clip: true

                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: Theme.space3
                        spacing: Theme.space2

                        RowLayout {
                            Layout.fillWidth: true
                            // As high with the bulk delete as without it, so that switching to a
                            // problem tab does not push the list down.
                            Layout.minimumHeight: bulkDelete.implicitHeight
                            spacing: Theme.space2

                            Text {
                                objectName: "collectionTitle"
                                Layout.leftMargin: Theme.space1
                                Layout.alignment: Qt.AlignVCenter
                                text: qsTr("Parts (%1)").arg(partList.filteredCount)
                                color: Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontLarge
                                font.bold: true
                            }

                            Item { Layout.fillWidth: true }

                            // Holds the bulk delete with its hint: a disabled button sees no
                            // pointer, and the hint matters most while it is disabled.
                            Item {
                                objectName: "bulkDeleteSlot"
                                implicitWidth: bulkDelete.implicitWidth
                                implicitHeight: bulkDelete.implicitHeight
                                visible: bulkDelete.shown

                                HoverHandler {
                                    id: bulkHover
                                    objectName: "bulkDeleteHover"
                                }

                                UiButton {
                                    id: bulkDelete
                                    objectName: "bulkDelete"

                                    readonly property bool onProblemTab: root.currentFilter === "issues"
                                                                         || root.currentFilter === "failed"
                                    // Ticked rows that this tab and the search show.
                                    readonly property int pickedCount: partList.selectedVisibleRows.length
                                    readonly property bool shown: onProblemTab && partList.filteredCount > 0
                                    readonly property string hint: pickedCount > 0
                                        ? qsTr("Remove the ticked parts from the library")
                                        : qsTr("Tick the parts you want to remove")

                                    anchors.fill: parent
                                    visible: shown
                                    enabled: pickedCount > 0
                                    danger: true
                                    text: pickedCount > 0 ? qsTr("Delete Selected (%1)").arg(pickedCount)
                                                          : qsTr("Delete Selected")
                                    onClicked: partList.requestRemoveSelected()
                                }

                                Styled.ToolTip {
                                    objectName: "bulkDeleteToolTip"
                                    text: bulkDelete.hint
                                    // The enabled button takes the hover from the slot.
                                    visible: bulkHover.hovered || bulkDelete.hovered
                                }
                            }
                        }

                        // The table's column titles, pinned here so they stay put while rows scroll.
                        Item {
                            id: headerStrip
                            objectName: "headerStrip"

                            readonly property bool active: !viewToggle.gridView
                                                           && partList.filteredCount > 0

                            Layout.fillWidth: true
                            // Ends where the rows end, short of the scroll bar's band.
                            Layout.rightMargin: Theme.space4
                            Layout.preferredHeight: active ? 40 : 0
                            visible: active

                            Component.onCompleted: partList.pinHeaderTo(headerStrip)
                        }

                        ColumnLayout {
                            id: emptyLibrary
                            objectName: "emptyLibrary"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            visible: !root.hasParts
                            spacing: Theme.space4

                            Item { Layout.fillHeight: true }

                            // Gives up height before anything else on a short card, down to
                            // nothing; the drawing keeps its proportions.
                            EmptyPartsArt {
                                objectName: "emptyArt"
                                Layout.alignment: Qt.AlignHCenter
                                Layout.fillHeight: true
                                Layout.minimumHeight: 0
                                Layout.maximumHeight: designH
                                Layout.preferredHeight: designH
                                Layout.preferredWidth: Math.round(height * designW / designH)
                                // Squeezed to a stamp it reads as a stray icon: then not drawn.
                                opacity: height >= designH / 2 ? 1 : 0
                            }

                            Text {
                                objectName: "emptyTitle"
                                Layout.fillWidth: true
                                Layout.topMargin: Theme.space2
                                horizontalAlignment: Text.AlignHCenter
                                text: qsTr("No parts in your library yet")
                                color: Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontH2
                                font.bold: true
                                wrapMode: Text.WordWrap
                            }

                            Text {
                                objectName: "emptyText"
                                Layout.fillWidth: true
                                Layout.maximumWidth: 460
                                Layout.alignment: Qt.AlignHCenter
                                horizontalAlignment: Text.AlignHCenter
                                text: qsTr("Import DXF or SVG files to build the parts list for this job. You can add more at any time.")
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontBody
                                wrapMode: Text.WordWrap
                            }

                            UiButton {
                                objectName: "importDxfButton"
                                Layout.alignment: Qt.AlignHCenter
                                Layout.topMargin: Theme.space2
                                primary: true
                                text: qsTr("Import DXF")
                                icon.source: "qrc:/icons/common/import-dxf.svg"
                                onClicked: root.openImportDialog()
                            }

                            Item { Layout.fillHeight: true }
                        }

                        Flickable {
                            id: collectionScroll
                            objectName: "collectionScroll"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            visible: root.hasParts
                            contentWidth: width
                            contentHeight: partList.implicitHeight + Theme.space4
                            flickableDirection: Flickable.VerticalFlick
                            boundsBehavior: Flickable.StopAtBounds
                            clip: true
                            ScrollBar.vertical: ScrollBar {
                                objectName: "collectionScrollBar"
                                policy: ScrollBar.AsNeeded
                            }

                            PartList {
                                id: partList
                                objectName: "partList"

                                // A band for the scroll bar, which is drawn inside the area.
                                width: collectionScroll.width - Theme.space4
                                viewportTop: collectionScroll.contentY
                                viewportHeight: collectionScroll.height
                                filter: root.currentFilter
                                searchText: searchField.text
                                sortMode: sortCombo.currentIndex >= 0
                                          && sortCombo.currentIndex < sortCombo.sortKeys.length
                                          ? sortCombo.sortKeys[sortCombo.currentIndex] : "nameAsc"
                                viewMode: viewToggle.gridView ? "grid" : "list"
                                cardWidth: 240
                                cardSpacing: Theme.cardSpacing
                                statusStyleFn: Theme.partStatusStyle

                                fontFamily: Theme.fontUi
                                monoFontFamily: Theme.fontMono
                                fontMicro: Theme.fontMicro
                                fontTiny: Theme.fontTiny
                                fontSmall: Theme.fontSmall
                                fontBody: Theme.fontBody
                                fontMedium: Theme.fontMedium_
                                fontLarge: Theme.fontLarge

                                surfaceColor: Theme.surface
                                previewBg: Theme.surfaceSoft
                                borderColor: Theme.divider
                                textColor: Theme.text
                                mutedColor: Theme.muted
                                faintColor: Theme.faint
                                accentColor: Theme.primary
                                accentHover: Theme.primaryHover
                                accentPressed: Theme.primaryDark
                                accentTextColor: Theme.textOnPrimary
                                accentSoft: Theme.primarySoft
                                hoverColor: Theme.hoverAlt
                                hoverSurfaceColor: Theme.surfaceSoft
                                pressedColor: Theme.pressed
                                borderStrongColor: Theme.borderStrong
                                starColor: Theme.star
                                starOffColor: Theme.borderStrong
                                dividerColor: Theme.borderSoft
                                headerBg: Theme.surfaceSoft
                                previewFill: Theme.previewFill
                                previewStroke: Theme.previewStrokeLine
                                dangerColor: Theme.statusErrorFg
                                dangerSoftColor: Theme.statusErrorBg
                                infoColor: Theme.statusExportFg
                                infoSoftColor: Theme.statusExportBg

                                onActionRequested: (partId, action) => root.partActionRequested(partId, action)
                                onPartActivated: row => root.paneClosed = false
                                onSelectionToggled: (partId, selected) => {
                                    MockBackend.lastAction = selected ? qsTr("Selected %1").arg(partId)
                                                                      : qsTr("Deselected %1").arg(partId)
                                }
                            }
                        }

                        // The list scrolls under the footer; without the rule the footer reads as
                        // one more row that lost its columns.
                        Rectangle {
                            objectName: "footerRule"
                            Layout.fillWidth: true
                            Layout.preferredHeight: Theme.borderWidth
                            Layout.topMargin: Theme.space2
                            color: Theme.divider
                        }

                        RowLayout {
                            objectName: "footerRow"
                            Layout.fillWidth: true
                            Layout.fillHeight: false
                            Layout.margins: Theme.space1
                            spacing: Theme.space3

                            // Takes the free width, so that the machine quantity sits at the right end,
                            // and gives way first when the card is narrow.
                            Text {
                                objectName: "selectionSummary"
                                Layout.fillWidth: true
                                Layout.minimumWidth: 0
                                elide: Text.ElideRight
                                text: qsTr("%1 of %2 parts selected").arg(root.selectedCount)
                                                                     .arg(root.importer ? root.importer.count : 0)
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                            }

                            Text {
                                Layout.minimumWidth: implicitWidth
                                text: qsTr("Machine Quantity")
                                color: Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                                font.weight: Font.DemiBold
                            }

                            // The importer holds the machine quantity and folds it into every row;
                            // the field shows its value and sends settled changes, never keystrokes,
                            // since every change rewrites every row.
                            Rectangle {
                                id: machineQtyField
                                objectName: "machineQtyField"

                                readonly property int stepWidth: 38

                                // Sends the number at the start of `value` (a number or a text) and
                                // shows the importer's value again. A value the importer would clamp
                                // to the one it holds is not sent, as it would change nothing, unless
                                // it lies above the range: the importer then says what it kept.
                                function commit(value) {
                                    const number = parseInt(String(value), 10)
                                    if (root.importer && !isNaN(number)
                                            && (number > 9999 || Math.max(1, number)
                                                                 !== root.importer.machineQuantity))
                                        root.importer.setMachineQuantity(number)
                                    sync()
                                }

                                // Shows the importer's value; typed text that was not committed is lost.
                                function sync() {
                                    const shown = String(root.importer ? root.importer.machineQuantity : 1)
                                    if (qtyInput.text !== shown)
                                        qtyInput.text = shown
                                }

                                // Each step starts from the applied value, never from the typed text,
                                // and stays within the range: a step past a limit asks for nothing.
                                function step(delta) {
                                    const from = root.importer ? root.importer.machineQuantity : 1
                                    commit(Math.max(1, Math.min(9999, from + delta)))
                                }

                                Layout.preferredWidth: 148
                                Layout.minimumWidth: 148
                                Layout.preferredHeight: Theme.controlHeight
                                enabled: root.hasParts
                                opacity: enabled ? 1 : 0.5
                                radius: Theme.radiusSm
                                color: Theme.surfaceAlt
                                border.width: qtyInput.activeFocus ? Theme.borderWidthFocus : Theme.borderWidth
                                border.color: qtyInput.activeFocus ? Theme.primary
                                            : hoverProbe.hovered ? Theme.borderStrong : Theme.border

                                Behavior on border.color { ColorAnimation { duration: Theme.durationFast } }
                                Behavior on opacity { NumberAnimation { duration: Theme.durationFast } }

                                Component.onCompleted: sync()

                                Connections {
                                    target: root.importer
                                    // A new job, an opened job or this field: the shown value follows.
                                    function onMachineQuantityChanged() { machineQtyField.sync() }
                                }

                                StepButton {
                                    id: decButton
                                    objectName: "decButton"
                                    anchors.left: parent.left
                                    anchors.top: parent.top
                                    anchors.bottom: parent.bottom
                                    width: machineQtyField.stepWidth
                                    symbol: "\u2212"
                                    leftEnd: true
                                    atLimit: !root.importer || root.importer.machineQuantity <= 1
                                    onTriggered: machineQtyField.step(-1)
                                }

                                Rectangle {
                                    x: decButton.width
                                    y: 6
                                    width: 1
                                    height: parent.height - 12
                                    color: Theme.border
                                }

                                TextInput {
                                    id: qtyInput
                                    objectName: "qtyInput"
                                    anchors.left: decButton.right
                                    anchors.right: incButton.left
                                    anchors.leftMargin: 4
                                    anchors.rightMargin: 4
                                    anchors.top: parent.top
                                    anchors.bottom: parent.bottom
                                    horizontalAlignment: TextInput.AlignHCenter
                                    verticalAlignment: TextInput.AlignVCenter
                                    clip: true
                                    color: Theme.text
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontMedium_
                                    font.weight: Font.DemiBold
                                    selectByMouse: true
                                    selectionColor: Theme.primary
                                    selectedTextColor: Theme.textOnPrimary
                                    inputMethodHints: Qt.ImhDigitsOnly
                                    // Any count an int holds may be typed: the importer keeps it
                                    // within 1..9999 and says so when it was more.
                                    validator: IntValidator {
                                        bottom: 1
                                        top: 2147483647
                                        // Digits only: a group separator would read as another number.
                                        locale: "C"
                                    }

                                    // Only for a value of 1 or more; the loss of focus that follows
                                    // finds it applied and sends nothing more.
                                    onAccepted: {
                                        machineQtyField.commit(text)
                                        focus = false
                                    }
                                    onActiveFocusChanged: {
                                        if (activeFocus) {
                                            // After the press that gave the focus has placed the cursor.
                                            Qt.callLater(() => {
                                                if (qtyInput.activeFocus)
                                                    qtyInput.selectAll()
                                            })
                                        } else {
                                            machineQtyField.commit(text)
                                        }
                                    }

                                    Keys.onUpPressed: event => machineQtyField.step(1)
                                    Keys.onDownPressed: event => machineQtyField.step(-1)
                                    Keys.onEscapePressed: event => {
                                        machineQtyField.sync()
                                        qtyInput.focus = false
                                    }
                                    // The tool tip's window-wide Escape would otherwise take the key
                                    // while the pointer rests on the field.
                                    Keys.onShortcutOverride: event => {
                                        if (event.key === Qt.Key_Escape)
                                            event.accepted = true
                                    }
                                }

                                Rectangle {
                                    x: incButton.x - 1
                                    y: 6
                                    width: 1
                                    height: parent.height - 12
                                    color: Theme.border
                                }

                                StepButton {
                                    id: incButton
                                    objectName: "incButton"
                                    anchors.right: parent.right
                                    anchors.top: parent.top
                                    anchors.bottom: parent.bottom
                                    width: machineQtyField.stepWidth
                                    symbol: "+"
                                    leftEnd: false
                                    atLimit: !root.importer || root.importer.machineQuantity >= 9999
                                    onTriggered: machineQtyField.step(1)
                                }

                                // Reports the pointer over any part of the field. A handler, not a
                                // mouse area: a hover-tracking area above the ends would take the
                                // hover from them, and the end under the pointer must light up too.
                                HoverHandler {
                                    id: hoverProbe
                                    objectName: "hoverProbe"
                                }

                                Styled.ToolTip {
                                    objectName: "machineQtyToolTip"
                                    visible: hoverProbe.hovered
                                    text: qsTr("Cut the whole job this many times. Every part's quantity is multiplied to match.")
                                }
                            }

                            Text {
                                objectName: "totalQuantityText"
                                Layout.minimumWidth: implicitWidth
                                text: qsTr("= %1 parts").arg(root.importer ? root.importer.totalQuantity : 0)
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                            }

                            // Copies the machine quantity asks beyond what a part row holds: the
                            // rows and the total above show what will be nested, this says what
                            // will not.
                            Text {
                                id: cutText
                                objectName: "quantityCutText"
                                readonly property int cut: root.importer && root.importer.quantityCut !== undefined
                                                           ? Number(root.importer.quantityCut) : 0
                                visible: cut > 0
                                Layout.minimumWidth: implicitWidth
                                text: qsTr("(%1 left out)").arg(cut)
                                color: Theme.warning
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                                font.weight: Font.DemiBold

                                HoverHandler { id: cutHover }
                                Styled.ToolTip {
                                    visible: cutHover.hovered
                                    text: qsTr("A part holds at most 9999 copies in a job: %1 asked by the machine quantity are not nested.").arg(cutText.cut)
                                }
                            }
                        }
                    }
                }

                PartDetailPanel {
                    id: detailPane
                    objectName: "detailPane"
                    visible: root.showPane
                    Layout.fillHeight: true
                    // No width and no gap while hidden: the row did not always lay itself out again
                    // on the visibility change alone, and left the card at its width beside the pane.
                    Layout.preferredWidth: root.showPane ? root.paneWidth : 0
                    part: root.selectedPart
                    onQuantityEdited: qty => partList.setRow(root.selectedPartIndex, "qty", qty)
                    onNameEdited: name => partList.setRow(root.selectedPartIndex, "name", name)
                    onCloseRequested: root.paneClosed = true
                }
            }
        }
    }

    Platform.FileDialog {
        id: importDialog
        objectName: "importDialog"
        title: qsTr("Add parts")
        fileMode: Platform.FileDialog.OpenFiles
        folder: root.lastFolder
        nameFilters: [qsTr("CAD files (*.dxf *.svg)"), qsTr("DXF files (*.dxf)"),
                      qsTr("SVG files (*.svg)"), qsTr("All files (*)")]
        onAccepted: root.importChosen(files, folder)
    }

    Dialog {
        id: dialogUnavailable
        objectName: "dialogUnavailable"
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(root.width - Theme.space8, 420)
        title: qsTr("Cannot open the file chooser")
        standardButtons: Dialog.Ok
        // The plain dialog draws from its palette, which defaults to light colours: without
        // these its text, in the theme's colour, is unreadable in dark mode.
        palette.window: Theme.overlay
        palette.windowText: Theme.text
        palette.dark: Theme.border
        palette.button: Theme.surfaceAlt
        palette.mid: Theme.pressed
        palette.buttonText: Theme.text

        // Fixed height: a wrapping label takes its height from its width, and the dialog its
        // width from its content.
        contentItem: Item {
            implicitHeight: 96

            Label {
                objectName: "dialogUnavailableText"
                anchors.fill: parent
                anchors.margins: Theme.space4
                text: qsTr("The system file chooser did not open. Install an xdg-desktop-portal backend, or check that the Qt platform theme plugins are available.")
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
