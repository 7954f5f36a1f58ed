import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"

// The browser of saved jobs and shipped demos: a fixed frame with the header, a row of status
// tabs with their counts beside the search, sort and view controls, and the job list in the
// height that is left. The list scrolls inside itself and builds cards and rows only for what
// is on screen, so the page never scrolls as a whole and the list is never sized to its rows.
// The page changes no job: every request leaves as a signal for the shell.
Item {
    id: root

    // Gap between the page's edges and its content, on every side.
    property int pagePadding: Theme.pagePadding
    // Tab counts, over all rows whatever the tab and the search.
    readonly property int allJobsCount: jobList.counts.all
    readonly property int recentJobsCount: jobList.counts.recent
    readonly property int favoritesCount: jobList.counts.favorites
    readonly property int draftsCount: jobList.counts.drafts
    readonly property int nestedCount: jobList.counts.nested
    readonly property int exportedCount: jobList.counts.exported
    // Off in a compact window: then only "All Jobs" carries its count.
    readonly property bool showAllTabCounts: !Theme.isCompact
    property alias currentTabIndex: jobsTabs.currentIndex
    // The filter key of each tab, in tab order.
    readonly property var filterKeys: ["all", "recent", "favorites", "drafts", "nested", "exported"]
    // An index without a key (no tab current) still filters as "all".
    readonly property string currentFilter: currentTabIndex >= 0
                                            && currentTabIndex < filterKeys.length
                                            ? filterKeys[currentTabIndex] : "all"
    readonly property var tabCounts: [allJobsCount, recentJobsCount, favoritesCount, draftsCount,
                                      nestedCount, exportedCount]

    // Declared because the router connects it on every page; this page never sends it.
    signal navigate(string route)
    signal newJobRequested()
    signal jobActionRequested(string jobId, string action)
    signal jobFavoriteToggled(string jobId, bool favorite)

    clip: true

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: root.pagePadding
        spacing: Theme.space5

        PageToolbar {
            objectName: "jobsHeader"
            Layout.fillWidth: true
            title: qsTr("Jobs")
            subtitle: qsTr("Open saved workspaces or create a new nesting job.")

            UiButton {
                objectName: "newJobButton"
                text: qsTr("New Job")
                primary: true
                icon.source: "qrc:/icons/jobs/create-job.svg"
                onClicked: root.newJobRequested()
            }
        }

        // The tabs with the search, sort and view controls beside them while every tab fits
        // there at its own width; otherwise the controls go under the tabs, so that no tab is
        // cut off.
        GridLayout {
            id: jobsToolbar
            objectName: "jobsToolbar"

            // The controls' width beside the tabs: narrower search and sort on a compact window.
            readonly property real besideControlsWidth: (Theme.isCompact ? 150 + 140 : 230 + 190)
                                                        + viewToggle.Layout.preferredWidth
                                                        + 2 * jobsControls.spacing
            readonly property bool stacked: jobsTabs.contentWidth + columnSpacing
                                            + besideControlsWidth > width

            Layout.fillWidth: true
            columns: stacked ? 1 : 2
            columnSpacing: 16
            rowSpacing: Theme.space3

            TabBar {
                id: jobsTabs
                objectName: "jobsTabs"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                position: TabBar.Header
                padding: 0
                spacing: 8
                clip: true
                currentIndex: 0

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
                    model: [qsTr("All Jobs"), qsTr("Recent"), qsTr("Favorites"), qsTr("Drafts"),
                            qsTr("Nested"), qsTr("Exported")]

                    delegate: TabButton {
                        id: tab

                        required property int index
                        required property string modelData

                        objectName: "tab_" + root.filterKeys[index]
                        text: index === 0 || root.showAllTabCounts
                              ? modelData + " (" + root.tabCounts[index] + ")" : modelData
                        hoverEnabled: true
                        // Packed from the left at their own widths, never stretched to the bar.
                        implicitWidth: Math.max(90, implicitContentWidth + leftPadding + rightPadding)
                        implicitHeight: 48
                        width: implicitWidth
                        height: jobsTabs.availableHeight
                        leftPadding: 14
                        rightPadding: 14
                        topPadding: 0
                        bottomPadding: 2
                        leftInset: 0
                        rightInset: 0
                        topInset: 0
                        bottomInset: 0

                        contentItem: Text {
                            objectName: "tabLabel"
                            text: tab.text
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontBody
                            font.weight: tab.checked ? Font.DemiBold : Font.Medium
                            color: tab.checked ? Theme.text : Theme.muted
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            elide: Text.ElideRight
                            Behavior on color { ColorAnimation { duration: 120 } }
                        }

                        background: Item {
                            Rectangle {
                                objectName: "tabHover"
                                anchors.fill: parent
                                color: tab.hovered ? Theme.hoverAlt : "transparent"
                            }
                            Rectangle {
                                objectName: "tabMarker"
                                anchors.left: parent.left
                                anchors.right: parent.right
                                anchors.bottom: parent.bottom
                                height: 2
                                color: Theme.primary
                                visible: tab.checked
                            }
                        }
                    }
                }
            }

            RowLayout {
                id: jobsControls
                objectName: "jobsControls"
                Layout.alignment: jobsToolbar.stacked ? Qt.AlignLeft : Qt.AlignVCenter
                spacing: Theme.space2

                Rectangle {
                    id: searchBox
                    objectName: "searchBox"
                    // Narrow beside the tabs on a compact window; on a row of their own the
                    // controls have the room.
                    Layout.preferredWidth: Theme.isCompact && !jobsToolbar.stacked ? 150 : 230
                    Layout.preferredHeight: Theme.controlHeight
                    radius: Theme.radiusMd
                    color: Theme.surfaceAlt
                    border.width: searchField.activeFocus ? Theme.borderWidthFocus : Theme.borderWidth
                    border.color: searchField.activeFocus ? Theme.primary : Theme.divider

                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 11
                        anchors.rightMargin: 8
                        spacing: 8

                        AppIcon {
                            Layout.preferredWidth: Theme.iconSm
                            Layout.preferredHeight: Theme.iconSm
                            Layout.alignment: Qt.AlignVCenter
                            kind: "search"
                            color: Theme.faint
                        }

                        TextField {
                            id: searchField
                            objectName: "searchField"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            placeholderText: qsTr("Search jobs, material…")
                            placeholderTextColor: Theme.faint
                            color: Theme.text
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontBody
                            font.weight: Font.Normal
                            // The interface font's contextual forms draw an x between digits
                            // as ×: what was typed is shown as typed.
                            font.preferShaping: false
                            leftPadding: 0
                            rightPadding: 0
                            topPadding: 0
                            bottomPadding: 0
                            verticalAlignment: TextInput.AlignVCenter
                            selectByMouse: true
                            background: Item {}
                        }

                        ToolButton {
                            objectName: "searchClear"
                            visible: searchField.text.length > 0
                            Layout.preferredWidth: 22
                            Layout.preferredHeight: 22
                            Layout.alignment: Qt.AlignVCenter
                            hoverEnabled: true
                            // The field keeps the focus, so typing goes on after a clear.
                            focusPolicy: Qt.NoFocus
                            padding: 0

                            contentItem: Text {
                                text: "×"
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.muted
                                font.pixelSize: 17
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                            background: Rectangle {
                                radius: 4
                                color: parent.hovered ? Theme.divider : "transparent"
                            }
                            onClicked: searchField.clear()
                        }
                    }
                }

                ComboBox {
                    id: sortCombo
                    objectName: "sortCombo"

                    // The key of each entry, by the entry's index.
                    readonly property var sortKeys: ["nameAsc", "nameDesc", "modifiedDesc",
                                                     "modifiedAsc", "sizeDesc", "sizeAsc"]
                    // The open list is at least as wide as the box, and wide enough for the
                    // longest label in the current entry's weight beside the tick: a list as
                    // narrow as the compact box would elide every entry.
                    readonly property real listWidth: {
                        let widest = 0
                        for (let i = 0; i < model.length; ++i)
                            widest = Math.max(widest, sortMetrics.advanceWidth(model[i]))
                        const row = 10 + Math.ceil(widest) + Theme.space2
                                    + Math.ceil(sortMetrics.advanceWidth("✓")) + 10
                        return Math.max(width, row + 2 * 6)
                    }

                    Layout.preferredWidth: Theme.isCompact && !jobsToolbar.stacked ? 140 : 190
                    Layout.preferredHeight: Theme.controlHeight
                    model: ["Name: A → Z", "Name: Z → A", "Modified: New → Old",
                            "Modified: Old → New", "Sheet: Large → Small", "Sheet: Small → Large"]
                    currentIndex: 2
                    hoverEnabled: true
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontBody
                    leftPadding: 12
                    rightPadding: 32

                    background: Rectangle {
                        radius: 8
                        color: sortCombo.hovered ? Theme.hoverAlt : Theme.surfaceAlt
                        border.width: sortCombo.activeFocus ? Theme.borderWidthFocus
                                                            : Theme.borderWidth
                        border.color: sortCombo.activeFocus ? Theme.primary : Theme.divider
                    }

                    contentItem: Text {
                        objectName: "sortLabel"
                        text: sortCombo.displayText
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.Normal
                        color: Theme.text
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }

                    indicator: Item {
                        x: sortCombo.width - width
                        width: 30
                        height: sortCombo.height

                        Text {
                            anchors.centerIn: parent
                            text: "⌄"
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            color: Theme.muted
                            font.pixelSize: 15
                        }
                    }

                    FontMetrics {
                        id: sortMetrics
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                    }

                    popup: Popup {
                        objectName: "sortPopup"
                        y: sortCombo.height + 5
                        width: sortCombo.listWidth
                        height: contentItem.implicitHeight + topPadding + bottomPadding
                        padding: 6

                        contentItem: ListView {
                            objectName: "sortList"
                            clip: true
                            implicitHeight: contentHeight
                            // Rows exist only while the list is open.
                            model: sortCombo.popup.visible ? sortCombo.delegateModel : null
                            currentIndex: sortCombo.highlightedIndex
                            ScrollIndicator.vertical: ScrollIndicator {}
                        }

                        background: Rectangle {
                            radius: Theme.radiusMd
                            color: Theme.overlay
                            border.width: Theme.borderWidth
                            border.color: Theme.divider
                        }
                    }

                    delegate: ItemDelegate {
                        id: sortDelegate

                        required property int index
                        required property string modelData
                        readonly property bool current: index === sortCombo.currentIndex

                        objectName: "sortRow"
                        // The list's width, inside the popup's padding, so the tick is not cut.
                        width: ListView.view ? ListView.view.width : sortCombo.popup.availableWidth
                        height: 38
                        highlighted: sortCombo.highlightedIndex === index
                        leftPadding: 10
                        rightPadding: 10
                        topPadding: 0
                        bottomPadding: 0

                        contentItem: RowLayout {
                            spacing: Theme.space2

                            Text {
                                objectName: "sortRowLabel"
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                text: sortDelegate.modelData
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontBody
                                font.weight: sortDelegate.current ? Font.DemiBold : Font.Normal
                                color: sortDelegate.current ? Theme.info : Theme.text
                                elide: Text.ElideRight
                            }
                            Text {
                                objectName: "sortTick"
                                Layout.alignment: Qt.AlignVCenter
                                visible: sortDelegate.current
                                text: "✓"
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.info
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                        }

                        background: Rectangle {
                            radius: 6
                            color: sortDelegate.highlighted ? Theme.infoSoft : "transparent"
                        }
                    }
                }

                Rectangle {
                    id: viewToggle
                    objectName: "viewToggle"

                    // True: the card grid; false: the table.
                    property bool gridView: false

                    Layout.preferredWidth: 72
                    Layout.preferredHeight: Theme.controlHeight
                    radius: Theme.radiusMd
                    color: Theme.surfaceAlt
                    border.width: Theme.borderWidth
                    border.color: Theme.divider

                    Row {
                        anchors.fill: parent

                        Repeater {
                            model: [{ grid: true, kind: "view-grid" }, { grid: false, kind: "view-list" }]

                            delegate: Rectangle {
                                id: half

                                required property var modelData
                                readonly property bool selected: viewToggle.gridView === modelData.grid

                                objectName: modelData.grid ? "gridHalf" : "listHalf"
                                width: viewToggle.width / 2
                                height: viewToggle.height
                                radius: 7
                                color: selected ? Theme.primary : "transparent"

                                AppIcon {
                                    anchors.centerIn: parent
                                    width: Theme.iconSm
                                    height: Theme.iconSm
                                    kind: half.modelData.kind
                                    color: half.selected ? Theme.textOnPrimary : Theme.muted
                                }

                                MouseArea {
                                    anchors.fill: parent
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: viewToggle.gridView = half.modelData.grid
                                }
                            }
                        }
                    }
                }
            }
        }

        JobList {
            id: jobList
            objectName: "jobList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            filter: root.currentFilter
            // The controls above hold the three view settings; the list follows them at once,
            // the search text as typed (the list trims and folds it).
            searchText: searchField.text
            sortMode: sortCombo.sortKeys[sortCombo.currentIndex] || "modifiedDesc"
            viewMode: viewToggle.gridView ? "grid" : "list"
            cardWidth: Theme.cardWidth
            cardSpacing: Theme.cardSpacing
            fontFamily: Theme.fontUi
            monoFontFamily: Theme.fontMono
            surfaceColor: Theme.surface
            headerColor: Theme.surfaceSoft
            borderColor: Theme.divider
            textColor: Theme.text
            mutedColor: Theme.muted
            faintColor: Theme.faint
            accentColor: Theme.info
            accentHover: Theme.primaryHover
            accentPressed: Theme.primaryDark
            accentTextColor: Theme.textOnPrimary
            hoverColor: Theme.hoverAlt
            hoverSurfaceColor: Theme.surfaceSoft
            pressedColor: Theme.pressed
            borderHoverColor: Theme.borderStrong
            starColor: Theme.star
            starOffColor: Theme.borderStrong
            successColor: Theme.statusNestedFg
            errorBorder: Theme.statusBorder
            versionFg: Theme.purple2
            versionBg: Theme.alpha(Theme.purple2, 0.14)
            statusStyleFn: Theme.statusStyle
            // Thumbnails sit on a white sheet in both themes, so parts read the same either way.
            previewBackground: "#FFFFFF"
            onActionRequested: (jobId, action) => root.jobActionRequested(jobId, action)
            onFavoriteToggled: (jobId, favorite) => root.jobFavoriteToggled(jobId, favorite)
        }
    }
}
