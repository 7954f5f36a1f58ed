import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"

// The run console: the run settings, the result as it grows and the stock and parts it uses.
// It checks, prepares and starts a run, and hands a run started here over to Review once it
// has settled. The run, its clock and its result live in the controller.
Item {
    id: page

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    readonly property bool hasImporter: typeof partImporter !== "undefined" && partImporter !== null
    // Library rows selected for nesting; 0 shows the empty state.
    readonly property int importedPartCount: hasImporter ? Number(partImporter.selectedCount) : 0
    readonly property int enabledSheetCount: {
        if (!hasEngine)
            return 0
        const sheets = nester.sheets || []
        let count = 0
        for (let i = 0; i < sheets.length; ++i) {
            if (sheets[i] && sheets[i].enabled === true)
                ++count
        }
        return count
    }
    // The id of the sheet preset in use; empty without presets.
    readonly property string defaultPresetId: MockBackend.activeStock
                                              ? String(MockBackend.activeStock.presetId || "") : ""
    // The job's row taken from the preset in use, or -1. Found by the preset's id: a row of the
    // job's own may carry the same name.
    readonly property int presetSheetRow: hasEngine ? MockBackend.presetRowOf(nester, defaultPresetId)
                                                    : -1
    // The row offered when no sheet is enabled: the row taken from the preset in use, else the
    // first default row, else row 0, else -1. A reopened job keeps the rows it was saved with,
    // and the row it marked default may be an older preset's.
    readonly property int defaultSheetRow: {
        if (!hasEngine)
            return -1
        if (presetSheetRow >= 0)
            return presetSheetRow
        const sheets = nester.sheets || []
        for (let i = 0; i < sheets.length; ++i) {
            if (sheets[i] && sheets[i].isDefault === true)
                return i
        }
        return sheets.length > 0 ? 0 : -1
    }
    // Armed by a start from this page, spent by the first settling of a run.
    property bool autoReview: false

    signal navigate(string route)

    function notify(msg, level) {
        if (typeof win !== "undefined" && win && typeof win.notify === "function")
            win.notify(msg, level)
    }

    function startNest() {
        if (!hasEngine)
            return
        if (importedPartCount <= 0) {
            notify(qsTr("No parts selected. Import or select parts in the Parts Library first."),
                   Toast.Warning)
            navigate("parts")
            return
        }
        // The stock may have changed since the page opened; the sheet test below must see it.
        // An open job keeps its own stock: only work without a job takes the default preset.
        MockBackend.applyDefaultPresetToUnownedJob(nester)
        if (enabledSheetCount <= 0) {
            const row = defaultSheetRow
            if (row < 0) {
                notify(qsTr("No sheets are set up. Add one in Sheet Setup first."), Toast.Warning)
                navigate("sheets")
                return
            }
            const presetRow = presetSheetRow
            nester.setSheetEnabled(row, true)
            nester.setRunSheetSelection([row])
            const sheets = nester.sheets || []
            const name = sheets[row] && sheets[row].name !== undefined ? String(sheets[row].name) : ""
            // Only the preset in use is called the default.
            if (row === presetRow)
                notify(qsTr("No sheet was selected — using your default, %1.").arg(name), Toast.Info)
            else
                notify(qsTr("No sheet was selected — using this job's default sheet, %1.").arg(name),
                       Toast.Info)
        }
        const adopted = Number(nester.adoptImportedParts())
        if (!(adopted > 0)) {
            notify(qsTr("None of the selected parts have a usable outline to nest."), Toast.Error)
            return
        }
        // An open job nests with its own spacing, the one its pages show.
        if (!MockBackend.ownsSavedJob(nester))
            nester.setSpacing(runToolbar.partSpacing)
        autoReview = true
        nester.runNest()
        // A refused run starts nothing; it must not leave the hand-off armed for a later
        // Optimize, which stays on this page.
        if (nester.isRunning !== true)
            autoReview = false
    }

    Component.onCompleted: {
        if (hasEngine)
            MockBackend.applyDefaultPresetToUnownedJob(nester)
    }

    // The drawing and the job panel take the height the window gives; on a short window they
    // keep what they need to show their content, and the page scrolls.
    PageScroller {
        id: scroller
        objectName: "pageScroller"
        anchors.fill: parent

        ColumnLayout {
            anchors.fill: parent
            spacing: Theme.space5

            WorkflowBar {
                id: workflowBar
                objectName: "workflowBar"
                Layout.fillWidth: true
                activeStep: 2
                // Without parts (no job open) neither the parts nor the sheets are done.
                doneSteps: [page.importedPartCount > 0,
                            page.importedPartCount > 0
                            && (page.enabledSheetCount > 0 || page.defaultSheetRow >= 0)]
                onStepClicked: step => page.navigate(workflowBar.steps[step].route)
            }

            PageHeader {
                Layout.fillWidth: true
                title: "Nesting"
                subtitle: "Set the run up, nest, and review the result."
            }

            ColumnLayout {
                objectName: "emptyState"
                visible: page.importedPartCount <= 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: Theme.space3

                Item { Layout.fillHeight: true }
                EmptyPartsArt {
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 240
                    Layout.preferredHeight: 175
                }
                Label {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.space2
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Nothing to nest yet")
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontH2
                    font.bold: true
                }
                Label {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Import the parts you want to cut, then come back to run the nest.")
                    color: Theme.muted
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.WordWrap
                }
                UiButton {
                    objectName: "goToPartsButton"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.topMargin: Theme.space2
                    primary: true
                    text: qsTr("Go to Parts Library")
                    icon.source: "qrc:/icons/nav/parts.svg"
                    onClicked: page.navigate("parts")
                }
                Item { Layout.fillHeight: true }
            }

            // Created with the page even while hidden: it brings the controller's clearances and
            // time limit in line on its own creation.
            NestRunToolbar {
                id: runToolbar
                objectName: "runToolbar"
                visible: page.importedPartCount > 0
                Layout.fillWidth: true
                onStartRequested: page.startNest()
                onStopRequested: if (page.hasEngine) nester.cancel()
                onOptimizeRequested: if (page.hasEngine) nester.optimizeNest()
            }

            GridLayout {
                objectName: "outputGrid"
                visible: page.importedPartCount > 0
                Layout.fillWidth: true
                Layout.fillHeight: true
                columns: Theme.stackPanels ? 1 : 2
                columnSpacing: Theme.space4
                rowSpacing: Theme.space4

                NestResultPanel {
                    id: resultPanel
                    objectName: "resultPanel"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredHeight: Theme.stackPanels
                                            ? Math.max(320, 0.45 * page.height, contentMinimumHeight)
                                            : -1
                    Layout.minimumHeight: Theme.stackPanels ? Math.max(320, contentMinimumHeight)
                                                            : contentMinimumHeight
                    onRunSettled: {
                        if (!page.autoReview)
                            return
                        page.autoReview = false
                        page.navigate("review")
                    }
                    onReviewRequested: page.navigate("review")
                }

                NestJobPanel {
                    objectName: "jobPanel"
                    Layout.preferredWidth: Theme.stackPanels ? -1 : Theme.panelWidth
                    Layout.fillWidth: Theme.stackPanels
                    Layout.fillHeight: !Theme.stackPanels
                    Layout.preferredHeight: Theme.stackPanels ? Math.max(400, contentMinimumHeight)
                                                              : -1
                    Layout.minimumHeight: contentMinimumHeight
                    // A nest out of date is no longer what the next nest uses: the card then
                    // describes the stock and the parts of that next nest.
                    resultSheetIndex: resultPanel.hasResult && !resultPanel.outOfDate
                                      ? resultPanel.currentSheet : -1
                    // What the next nest uses: the controller's own values.
                    partGap: page.hasEngine ? Number(nester.spacing) : runToolbar.partSpacing
                    edgeMargin: page.hasEngine ? Number(nester.edgeMargin) : runToolbar.sheetSpacing
                    edgeMarginText: MockBackend.marginsText(page.hasEngine ? nester.edgeMargins
                                                                           : runToolbar.sheetMargins)
                    keepsOwnSheet: page.hasEngine && MockBackend.jobKeepsOwnSheet(nester)
                    onNavigate: route => page.navigate(route)
                }
            }
        }
    }
}
