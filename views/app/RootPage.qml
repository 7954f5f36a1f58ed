import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"

// The one working window: frameless, with its own maximised state (a frameless window that the
// system has maximised cannot be resized back from the program). Created hidden; start-up puts
// it on screen with showWorkspace().
ApplicationWindow {
    id: win

    width: 1440
    height: 900
    minimumWidth: 880
    minimumHeight: 640
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Orbelant V1"
    color: Theme.window
    font.family: Theme.fontUi
    font.pixelSize: Theme.fontMedium_

    property bool appMaximized: false
    property rect normalGeometry: Qt.rect(0, 0, 0, 0)
    property string currentPage: Routes.defaultRoute
    readonly property bool importing: typeof partImporter !== "undefined" && partImporter !== null
                                      ? partImporter.importing === true : false

    property bool smokePages: Qt.application.arguments.indexOf("--smoke-pages") >= 0
    property int smokeIndex: 0
    property alias smokeTimer: smokeTimer
    property alias pageRouter: pageRouter

    function usableArea() {
        if (typeof windowHelper !== "undefined" && windowHelper !== null) {
            const r = windowHelper.availableGeometry(win)
            if (r && r.width > 0 && r.height > 0)
                return Qt.rect(r.x, r.y, r.width, r.height)
        }
        return Qt.rect(win.screen.virtualX, win.screen.virtualY, win.screen.width, win.screen.height)
    }
    function setWindowRect(r) {
        win.x = r.x
        win.y = r.y
        win.width = r.width
        win.height = r.height
    }
    function maximizeWindow() {
        if (!appMaximized && win.visibility === Window.Windowed)
            normalGeometry = Qt.rect(win.x, win.y, win.width, win.height)
        appMaximized = true
        if (win.visibility === Window.Maximized || win.visibility === Window.FullScreen)
            win.visibility = Window.Windowed
        setWindowRect(usableArea())
    }
    // Halves round up, as Math.round does.
    function restoreWindow() {
        const a = usableArea()
        let g = normalGeometry
        if (g.width < minimumWidth || g.height < minimumHeight
                || g.width >= a.width || g.height >= a.height) {
            const w = Math.max(880, Math.min(1440, Math.round(a.width * 0.85)))
            const h = Math.max(640, Math.min(900, Math.round(a.height * 0.85)))
            g = Qt.rect(a.x + Math.round((a.width - w) / 2), a.y + Math.round((a.height - h) / 2), w, h)
        }
        appMaximized = false
        setWindowRect(g)
    }
    function toggleMaximized() {
        if (appMaximized)
            restoreWindow()
        else
            maximizeWindow()
    }
    function showWorkspace() {
        maximizeWindow()
        visible = true
        _reportStartupNotices()
        // The page tour starts once the window is on screen, so every page is painted.
        if (smokePages && !smokeTimer.running)
            smokeTimer.start()
    }
    function notify(message, level) {
        ActivityLog.append(message, level === undefined ? Toast.Info : level)
    }
    function notifyAsk(message, level) {
        notify(message, level)
    }

    function go(route) {
        if (!Routes.exists(route)) {
            console.warn("Unknown route:", route)
            return
        }
        currentPage = route
    }
    function goWorkflow(step) {
        go(Routes.workflowRoute(step))
    }

    // ---- Job lifecycle -------------------------------------------------------------------
    // Pages ask; the window decides. Opening or starting a job replaces the parts library, and
    // work that no job owns (the library holds parts, no job is current) is saved as a draft
    // first and asked about before it is replaced.

    property string pendingJobId: ""
    property string forkJobName: ""
    property int forkAddedCount: 0
    property string pendingActionId: ""
    property string pendingActionName: ""
    property bool pendingActionExported: false
    readonly property int loadedPartCount: _importer() !== null ? partImporter.count : 0

    readonly property string _draftNotSavedText:
        qsTr("Your imported parts could not be saved, so nothing was changed.")

    function _nester() {
        return typeof nester !== "undefined" && nester !== null ? nester : null
    }
    function _importer() {
        return typeof partImporter !== "undefined" && partImporter !== null ? partImporter : null
    }
    // What the back end found while it started and has not told yet (a damaged job catalogue
    // kept aside); each notice is handed out once.
    function _reportStartupNotices() {
        const n = _nester()
        if (!n || typeof n.takeStartupNotices !== "function")
            return
        const notices = n.takeStartupNotices()
        for (let i = 0; i < notices.length; ++i)
            notify(notices[i], Toast.Warning)
    }
    function _updater() {
        return typeof updater !== "undefined" && updater !== null ? updater : null
    }
    function _isDemoId(jobId) {
        return /^demo-\d+$/.test(String(jobId))
    }
    function _text(value) {
        return value === undefined || value === null ? "" : String(value)
    }
    function _libraryOwned() {
        const n = _nester()
        return n !== null && _text(n.currentJobId) !== ""
    }
    function _runActive() {
        const n = _nester()
        return n !== null && (n.isRunning === true || n.isConsolidating === true
                              || n.isRefining === true)
    }
    // A result that lands while another job is open would be shown as that job's; switching
    // waits for the run.
    function _refuseSwitchDuringRun() {
        if (!_runActive())
            return false
        notify(qsTr("Stop or finish the running nest, then switch jobs."), Toast.Warning)
        return true
    }
    // Rows that could be nested and that no job holds: what clearing the library would lose.
    function _unsavedRowsLeft() {
        if (_libraryOwned())
            return false
        const imp = _importer()
        return imp !== null && Number(imp.count) - Number(imp.failedCount) > 0
    }
    // An open fork question holds every autosave of the open job, the last one included: the
    // added parts go to a new job and the original stays as it was.
    function _answerOpenForkQuestion() {
        if (!forkDialog.visible)
            return
        const n = _nester()
        if (n !== null)
            n.forkIntoNewJob()
        forkDialog.close()
    }

    // Saves the parts that no job owns as a draft job. True when nothing that could be saved
    // is left unsaved (also when there was nothing to save); false when library rows that did
    // not fail are still owned by no job.
    function saveWorkInProgress() {
        const n = _nester()
        if (n === null)
            return true
        // The controller's own list stays empty until something adopts the library.
        if (loadedPartCount > 0 && _text(n.currentJobId) === "")
            n.adoptImportedParts()
        if (!n.hasUnsavedParts())
            return !_unsavedRowsLeft()
        // The draft's files are written at once, so it gets its stock first.
        MockBackend.applyDefaultPresetTo(n)
        const jobId = _text(n.ensureJobForLoadedParts())
        if (jobId !== "") {
            MockBackend.lastAction = "Saved work in progress"
            return true
        }
        return !_unsavedRowsLeft()
    }

    function newJob() {
        if (_refuseSwitchDuringRun())
            return
        if (loadedPartCount > 0 && !_libraryOwned()) {
            pendingJobId = ""
            overwriteDialog.open()
            return
        }
        startNewJob()
    }
    function startNewJob(route) {
        if (_refuseSwitchDuringRun())
            return
        runBusy(qsTr("Saving your work and starting a new job…"),
                function () { win.startNewJobNow(route) })
    }
    function startNewJobNow(route) {
        if (_refuseSwitchDuringRun())
            return
        if (!saveWorkInProgress()) {
            notify(_draftNotSavedText, Toast.Warning)
            return
        }
        _leaveCurrentJob()
        MockBackend.lastAction = "Started a new job"
        const target = typeof route === "string" && route !== "" ? route : "parts"
        pageRouter.requestImport = target === "parts"
        go(target)
    }

    // Empties the library and makes the controller let go of the open job and of the result on
    // screen, so that what comes next is neither an edit of that job nor shown with its layout.
    function _leaveCurrentJob() {
        const imp = _importer()
        if (imp !== null)
            imp.clear()
        const n = _nester()
        if (n !== null) {
            // Detach the job being left first: clearing the result of a current job would
            // throw away that job's stored layout.
            n.clearParts()
            n.clearResult()
        }
    }

    function openJob(jobId) {
        if (_refuseSwitchDuringRun())
            return
        // Not hasUnsavedParts(): after a plain import the controller's list is still empty.
        if (loadedPartCount > 0 && !_libraryOwned()) {
            pendingJobId = jobId
            overwriteDialog.open()
            return
        }
        loadJob(jobId)
    }
    function loadJob(jobId) {
        if (_refuseSwitchDuringRun())
            return
        const n = _nester()
        const entry = n !== null ? n.jobById(jobId) : null
        const name = entry ? _text(entry.name) : ""
        runBusy(name !== "" ? qsTr("Opening %1…").arg(name) : qsTr("Opening job…"),
                function () { win.loadJobNow(jobId) })
    }
    function loadJobNow(jobId) {
        const imp = _importer()
        if (imp === null) {
            console.warn("openJob: partImporter is not available")
            return
        }
        if (_refuseSwitchDuringRun())
            return
        // Before both roads: a demo replaces the library just as a saved job does.
        if (!saveWorkInProgress()) {
            notify(_draftNotSavedText, Toast.Warning)
            return
        }
        const n = _nester()
        if (!_isDemoId(jobId)) {
            if (n === null)
                return
            const entry = n.jobById(jobId) || ({})
            const name = _text(entry.name)
            const status = _text(entry.status)
            if (!n.loadSavedJobById(jobId)) {
                _restorePartsFromDemo(jobId, entry)
                return
            }
            MockBackend.lastAction = "Opened " + name
            // A stored layout set aside during the open leaves the job a draft with nothing
            // to review.
            const sheets = n.resultSheets
            const hasLayout = !!sheets && sheets.length > 0
            if (status === "exported" && hasLayout) {
                pendingActionId = jobId
                pendingActionName = name
                pendingActionExported = true
                reopenDialog.open()
                return
            }
            go(hasLayout && (status === "nested" || status === "exported") ? "review" : "parts")
            return
        }

        const demo = jobForId(jobId)
        if (demo === null) {
            console.warn("openJob: no such job:", jobId)
            return
        }
        // As for a new job: a demo that cannot be saved as a job of its own must not end up in
        // the job that was open, and the layout on screen is not the demo's.
        _leaveCurrentJob()
        const loaded = Number(imp.loadDemoJob(demo)) || 0
        MockBackend.lastAction = "Loaded " + _text(demo.name) + ": " + loaded + " parts"
        // The job made of it is the demo as shipped: its own sheets and spacing, its date.
        if (n !== null && loaded > 0) {
            n.adoptImportedParts()
            n.adoptDemoJob(demo, DemoJobs.buildDate)
        }
        go("parts")
    }
    // A saved job whose parts file is gone: a shipped demo of the same name gives the parts back.
    function _restorePartsFromDemo(jobId, entry) {
        const name = _text(entry.name)
        const demo = name !== "" ? demoByName(name) : null
        if (demo === null) {
            notify(qsTr("That job's parts could not be found."), Toast.Error)
            return
        }
        const n = _nester()
        const imp = _importer()
        imp.loadDemoJob(demo)
        if (Number(imp.count) > 0) {
            n.adoptImportedParts()
            n.adoptJobNamed(name)
        }
        MockBackend.lastAction = "Recovered " + name
        notify(qsTr("Restored %1's parts from the bundled demo.").arg(name), Toast.Info)
        if (n.restoreStoredResult(jobId)) {
            go("nest")
            return
        }
        // Demoted only when the layout file is really gone: a restore also fails while a run
        // owns the result, or for a layout of a newer format.
        const status = _text(entry.status)
        if ((status === "nested" || status === "exported") && !n.hasStoredResult(jobId))
            n.discardJobResult(jobId)
        go("parts")
    }

    function demoByName(name) {
        const jobs = DemoJobs.jobs
        for (let i = 0; i < jobs.length; ++i) {
            if (jobs[i] && jobs[i].name === name)
                return jobs[i]
        }
        return null
    }
    function jobForId(jobId) {
        const match = /^demo-(\d+)$/.exec(String(jobId))
        if (!match)
            return null
        const index = parseInt(match[1], 10) - 1
        const jobs = DemoJobs.jobs
        return index >= 0 && index < jobs.length ? jobs[index] : null
    }

    function jobAction(jobId, action) {
        MockBackend.lastAction = "Job " + jobId + ": " + action
        if (action === "open" || action === "setup") {
            openJob(jobId)
            return
        }
        // A shipped demo has no catalogue entry to rename, copy or delete.
        if (_isDemoId(jobId)) {
            notify(qsTr("Open this demo first to make it your own job."), Toast.Info)
            return
        }
        const n = _nester()
        if (n === null)
            return
        const entry = n.jobById(jobId)
        if (!entry || Object.keys(entry).length === 0)
            return
        const name = _text(entry.name)
        if (action === "rename") {
            pendingActionId = jobId
            renameField.text = name
            renameDialog.open()
        } else if (action === "duplicate") {
            if (_text(n.duplicateSavedJob(jobId)) !== "")
                notify(qsTr("Copied %1.").arg(name), Toast.Success)
        } else if (action === "delete") {
            pendingActionId = jobId
            pendingActionName = name
            deleteDialog.open()
        }
    }
    function toggleJobFavorite(jobId, favorite) {
        MockBackend.lastAction = "Job " + jobId + (favorite ? " favorited" : " unfavorited")
        const n = _nester()
        if (n !== null && !_isDemoId(jobId))
            n.setJobFavorite(jobId, favorite)
    }
    // The parts library page performs its part operations itself.
    function partAction(partId, action) {
        MockBackend.lastAction = "Part " + partId + ": " + action
    }

    // Set once a close was held back because the last changes could not be written: the next
    // close goes ahead without them.
    property bool _closeWithoutUnsavedChanges: false
    onClosing: function (close) {
        win._answerOpenForkQuestion()
        win.saveWorkInProgress()
        const n = _nester()
        if (n === null || _closeWithoutUnsavedChanges || n.saveBeforeClose() !== false)
            return
        close.accepted = false
        _closeWithoutUnsavedChanges = true
        notify(qsTr("Your last changes could not be saved (%1). They stay open here; close again "
                    + "to close without them.").arg(_text(n.saveError)), Toast.Error)
    }

    Connections {
        target: win._nester()
        ignoreUnknownSignals: true
        function onForkDecisionRequested(jobName, addedCount) {
            win.forkJobName = jobName
            win.forkAddedCount = addedCount
            forkDialog.open()
        }
    }

    // ---- Updates -------------------------------------------------------------------------

    property alias updateDialog: updateDialog
    property alias installDialog: installDialog
    property alias updatePromptRetry: updatePromptRetry

    function showUpdatePrompt() {
        if (deleteDialog.visible || installDialog.visible) {
            updatePromptRetry.restart()
            return
        }
        updateDialog.open()
    }
    function installUpdate() {
        const u = _updater()
        if (u === null)
            return
        if (_runActive()) {
            notify(qsTr("Stop or finish the running nest, then install the update."), Toast.Warning)
            return
        }
        // The installer closes the program, and the held autosave with it.
        _answerOpenForkQuestion()
        if (!saveWorkInProgress()) {
            notify(_draftNotSavedText, Toast.Warning)
            return
        }
        if (!u.installAndRestart()) {
            const error = _text(u.errorString)
            if (error !== "")
                notify(error, Toast.Error)
        }
    }

    Timer {
        id: updatePromptRetry
        interval: 5000
        repeat: false
        onTriggered: win.showUpdatePrompt()
    }

    Connections {
        target: win._updater()
        ignoreUnknownSignals: true
        function onUpdateFound(prompt) {
            win.notify(qsTr("Orbelant %1 is available. See Settings → Updates.")
                       .arg(updater.latestVersion), Toast.Info)
            if (prompt)
                win.showUpdatePrompt()
        }
        function onDownloadReady() { installDialog.open() }
        function onDownloadFailed(message) { win.notify(message, Toast.Error) }
    }

    Binding {
        target: Theme
        property: "windowWidth"
        value: win.width
    }

    Connections {
        target: typeof nester !== "undefined" ? nester : null
        ignoreUnknownSignals: true
        function onErrorReported(message) { ActivityLog.append(message, Toast.Error) }
        function onNoticeReported(message) { ActivityLog.append(message, Toast.Info) }
        // An edit of a job with a nest went into a new job; the title bar names it from now on.
        function onJobForked(newJobId, newName) {
            win.notify(qsTr("Your change went into a new job, “%1”: the job it came from keeps its parts and its nest.")
                       .arg(newName), Toast.Warning)
        }
    }
    Connections {
        target: typeof partImporter !== "undefined" ? partImporter : null
        ignoreUnknownSignals: true
        function onNoticeReported(message) { ActivityLog.append(message, Toast.Info) }
        function onImportFinished(added, failed) {
            if (added === 0 && failed === 0)
                return
            if (failed > 0)
                win.notify(qsTr("Imported %1 part(s); %2 file(s) could not be read.")
                           .arg(added - failed).arg(failed), Toast.Warning)
            else
                win.notify(qsTr("Imported %1 part(s).").arg(added), Toast.Success)
        }
    }

    Timer {
        id: smokeTimer
        interval: 180
        repeat: true
        running: false
        onTriggered: {
            if (win.smokeIndex >= Routes.allNames.length) {
                stop()
                Qt.quit()
                return
            }
            win.currentPage = Routes.allNames[win.smokeIndex]
            win.smokeIndex += 1
        }
    }

    RowLayout {
        id: shell
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        spacing: 0

        SideBar {
            id: sideBar
            objectName: "sideBar"
            Layout.preferredWidth: Theme.sidebarWidth
            Layout.fillHeight: true
            currentRoute: win.currentPage
            onNavigate: function (route) { win.go(route) }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            PageRouter {
                id: pageRouter
                objectName: "pageRouter"
                Layout.fillWidth: true
                Layout.fillHeight: true
                route: win.currentPage
                onNavigate: function (route) { win.go(route) }
                onWorkflowStep: function (step) { win.goWorkflow(step) }
                onNewJobRequested: win.newJob()
                onInstallRequested: win.installUpdate()
                onJobActionRequested: function (jobId, action) { win.jobAction(jobId, action) }
                onJobFavoriteToggled: function (jobId, favorite) { win.toggleJobFavorite(jobId, favorite) }
                onPartActionRequested: function (partId, action) { win.partAction(partId, action) }
            }
            ActivityPanel {
                id: activityPanel
                objectName: "activityPanel"
                Layout.fillWidth: true
            }
        }
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        z: 100
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        targetWindow: win
    }

    // Above the title bar, so a press on the outer border resizes instead of moving.
    WindowResizer {
        objectName: "windowResizer"
        z: 2000
        targetWindow: win
    }

    // Busy overlay: work that blocks the GUI thread (saving a draft, clearing the library,
    // opening a job) goes through runBusy, which puts the overlay on screen first, runs the work
    // 40 ms later and takes the overlay down on the second frame after it, once the page the
    // work went to has painted. A failsafe takes it down when no frames come. Actions are not
    // queued: a second call before the first work started replaces it.
    property string busyText: ""
    property var _busyWork: null
    property int _busyFramesLeft: 0
    property real _busyStartedAt: 0
    property alias busyOverlay: busyOverlay

    function runBusy(text, work) {
        _busyFramesLeft = 0
        busyFailsafe.stop()
        busyText = text
        _busyWork = work
        busyStart.restart()
    }
    function finishBusy() {
        busyFailsafe.stop()
        _busyFramesLeft = 0
        if (busyText !== "" && _busyStartedAt > 0)
            console.info("[open] " + busyText + " finished in " + (Date.now() - _busyStartedAt)
                         + " ms (incl. first paint)")
        _busyStartedAt = 0
        busyText = ""
    }

    onAfterAnimating: {
        if (_busyFramesLeft <= 0)
            return
        _busyFramesLeft -= 1
        if (_busyFramesLeft === 0)
            finishBusy()
    }

    Timer {
        id: busyStart
        interval: 40
        onTriggered: {
            const work = win._busyWork
            win._busyWork = null
            const startedAt = Date.now()
            // A throwing work still starts the countdown; its error goes to the engine's output.
            try {
                if (typeof work === "function")
                    work()
            } finally {
                win._busyStartedAt = startedAt
                win._busyFramesLeft = 2
                busyFailsafe.restart()
            }
        }
    }
    Timer {
        id: busyFailsafe
        interval: 3000
        onTriggered: win.finishBusy()
    }

    Rectangle {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        z: 10000
        visible: win.busyText !== "" || win.importing
        color: Qt.rgba(0, 0, 0, 0.28)

        readonly property bool _hasImporter: typeof partImporter !== "undefined"
                                             && partImporter !== null
        // Stop was pressed during the import on show; the next import starts without it.
        property bool _stopAsked: false
        readonly property int _importDone: win.importing && _hasImporter ? partImporter.importDone : 0
        readonly property int _importTotal: win.importing && _hasImporter ? partImporter.importTotal
                                                                          : 0

        Connections {
            target: win
            function onImportingChanged() { busyOverlay._stopAsked = false }
        }

        // Takes every press, wheel turn and hover, so nothing beneath can start another action.
        MouseArea {
            objectName: "busyInputTrap"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: function (wheel) { wheel.accepted = true }
        }

        Rectangle {
            objectName: "busyCard"
            anchors.centerIn: parent
            width: Math.min(420, busyOverlay.width - 64)
            height: busyColumn.implicitHeight + 44
            radius: Theme.radiusLg
            color: Theme.surface
            border.width: Theme.borderWidth
            border.color: Theme.divider

            ColumnLayout {
                id: busyColumn
                anchors.fill: parent
                anchors.margins: 22
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    // The style's own controls, inked from the theme so they read in dark mode.
                    BusyIndicator {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        running: busyOverlay.visible
                        palette.dark: Theme.primary
                    }
                    Label {
                        objectName: "busyLabel"
                        Layout.fillWidth: true
                        // Carries job names.
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        text: !win.importing ? win.busyText
                              : busyOverlay._stopAsked
                                ? qsTr("Stopping \u2014 the files read so far are kept")
                                : qsTr("Reading files %1 of %2")
                                  .arg(Math.min(busyOverlay._importDone + 1, busyOverlay._importTotal))
                                  .arg(busyOverlay._importTotal)
                        color: Theme.text
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                }
                Label {
                    objectName: "busyFile"
                    Layout.fillWidth: true
                    visible: win.importing
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    text: win.importing && busyOverlay._hasImporter
                          ? String(partImporter.importCurrentFile) : ""
                    color: Theme.muted
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideMiddle
                }
                ProgressBar {
                    objectName: "busyProgress"
                    Layout.fillWidth: true
                    visible: win.importing
                    from: 0
                    to: win.importing ? Math.max(1, busyOverlay._importTotal) : 1
                    value: win.importing ? busyOverlay._importDone : 0
                    palette.dark: Theme.primary
                    palette.midlight: Theme.border
                }
                UiButton {
                    objectName: "busyStop"
                    Layout.alignment: Qt.AlignRight
                    visible: win.importing
                    enabled: !busyOverlay._stopAsked
                    text: qsTr("Stop")
                    onClicked: {
                        if (!busyOverlay._hasImporter)
                            return
                        busyOverlay._stopAsked = true
                        partImporter.cancelImport()
                    }
                }
            }
        }
    }

    // ---- Job dialogs ---------------------------------------------------------------------
    // Opened only by the job lifecycle above, after it has parked what they act on.

    property alias overwriteDialog: overwriteDialog
    property alias forkDialog: forkDialog
    property alias reopenDialog: reopenDialog
    property alias renameDialog: renameDialog
    property alias renameField: renameField
    property alias deleteDialog: deleteDialog

    ShellDialog {
        id: overwriteDialog
        objectName: "overwriteDialog"

        readonly property bool opensJob: win.pendingJobId !== ""
        readonly property string partsText: qsTr("The parts library already holds %1 part%2.")
            .arg(win.loadedPartCount).arg(win.loadedPartCount === 1 ? "" : "s")

        widthCap: 440
        title: opensJob ? qsTr("Replace the parts library?") : qsTr("Start a new job?")
        text: partsText + " "
              + (opensJob ? qsTr("Opening this job removes them and loads the job's own parts instead.")
                          : qsTr("Starting a new job removes them so you can import a fresh set."))
              + "\n\n" + qsTr("Your imported parts are saved first as a draft job on the Jobs page.")

        buttons: [
            UiButton {
                objectName: "overwriteCancel"
                text: qsTr("Cancel")
                onClicked: overwriteDialog.reject()
            },
            UiButton {
                objectName: "overwriteConfirm"
                primary: true
                text: overwriteDialog.opensJob ? qsTr("Replace parts") : qsTr("Clear and start")
                onClicked: overwriteDialog.accept()
            }
        ]

        onAccepted: {
            const jobId = win.pendingJobId
            win.pendingJobId = ""
            if (jobId === "")
                win.startNewJob()
            else
                win.loadJob(jobId)
        }
        onRejected: win.pendingJobId = ""
    }

    ShellDialog {
        id: forkDialog
        objectName: "forkDialog"

        widthCap: 500
        // The controller holds the open job's saves until it is answered.
        closePolicy: Popup.NoAutoClose
        title: qsTr("Save to this job, or a new one?")
        text: qsTr("You added %1 part%2 to “%3”.").arg(win.forkAddedCount)
              .arg(win.forkAddedCount === 1 ? "" : "s").arg(win.forkJobName)
              + "\n\n"
              + qsTr("Keep them in this job, or split them into a new one and leave the original as it was?")

        buttons: [
            UiButton {
                objectName: "forkNewJob"
                text: qsTr("New job")
                onClicked: {
                    const n = win._nester()
                    if (n !== null)
                        n.forkIntoNewJob()
                    forkDialog.close()
                }
            },
            UiButton {
                objectName: "forkKeep"
                primary: true
                text: qsTr("Keep in this job")
                onClicked: {
                    const n = win._nester()
                    if (n !== null)
                        n.keepEditingCurrentJob()
                    forkDialog.close()
                }
            }
        ]
    }

    ShellDialog {
        id: reopenDialog
        objectName: "reopenDialog"

        widthCap: 480
        title: qsTr("Open this nest")
        text: qsTr("“%1” already has a nested layout.").arg(win.pendingActionName) + "\n\n"
              + qsTr("Review it, or start again from the Parts Library with this job’s parts and sheets already loaded.")

        function leaveFor(route) {
            win.pendingActionId = ""
            win.pendingActionName = ""
            close()
            win.go(route)
        }

        Rectangle {
            objectName: "reopenWarning"
            visible: win.pendingActionExported
            Layout.fillWidth: true
            implicitHeight: reopenWarningRow.implicitHeight + 2 * Theme.space3
            radius: Theme.radiusSm
            color: Theme.warningSoft
            border.width: Theme.borderWidth
            border.color: Theme.warning

            RowLayout {
                id: reopenWarningRow
                anchors.fill: parent
                anchors.margins: Theme.space3
                spacing: Theme.space2

                Label {
                    Layout.alignment: Qt.AlignTop
                    text: "!"
                    color: Theme.warning
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontLarge
                    font.bold: true
                }
                Label {
                    objectName: "reopenWarningText"
                    Layout.fillWidth: true
                    text: qsTr("Nesting again replaces this layout. The current one, and the files already exported from it, will no longer match this job.")
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    wrapMode: Text.Wrap
                    color: Theme.warning
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                }
            }
        }

        buttons: [
            UiButton {
                objectName: "reopenCancel"
                text: qsTr("Cancel")
                onClicked: reopenDialog.close()
            },
            UiButton {
                objectName: "reopenRenest"
                text: qsTr("Re-nest")
                onClicked: reopenDialog.leaveFor("parts")
            },
            UiButton {
                objectName: "reopenReview"
                primary: true
                text: qsTr("Review")
                onClicked: reopenDialog.leaveFor("review")
            }
        ]
    }

    ShellDialog {
        id: renameDialog
        objectName: "renameDialog"

        widthCap: 440
        title: qsTr("Rename job")
        // The name is ready to be typed over.
        onOpened: {
            renameField.forceActiveFocus()
            renameField.selectAll()
        }

        UiTextField {
            id: renameField
            objectName: "renameField"
            Layout.fillWidth: true
            selectByMouse: true
            onAccepted: renameDialog.accept()
        }

        buttons: [
            UiButton {
                objectName: "renameCancel"
                text: qsTr("Cancel")
                onClicked: renameDialog.reject()
            },
            UiButton {
                objectName: "renameConfirm"
                primary: true
                text: qsTr("Rename")
                onClicked: renameDialog.accept()
            }
        ]

        onAccepted: {
            const jobId = win.pendingActionId
            win.pendingActionId = ""
            const name = renameField.text.trim()
            const n = win._nester()
            if (jobId !== "" && name !== "" && n !== null)
                n.renameSavedJobById(jobId, name)
        }
        onRejected: win.pendingActionId = ""
    }

    AppDialog {
        id: deleteDialog
        objectName: "deleteDialog"

        tone: AppDialog.Danger
        title: qsTr("Delete this job?")
        message: qsTr("“%1” and its nested layout will be removed from this computer.")
            .arg(win.pendingActionName)
        warning: qsTr("This cannot be undone.")
        warningDetail: qsTr("The job and its result are deleted from disk.")
        confirmText: qsTr("Delete Job")
        cancelText: qsTr("Keep Job")

        onConfirmed: {
            const jobId = win.pendingActionId
            const name = win.pendingActionName
            win.pendingActionId = ""
            win.pendingActionName = ""
            const n = win._nester()
            if (jobId === "" || n === null)
                return
            const before = n.jobById(jobId)
            const existed = before && Object.keys(before).length > 0
            n.deleteSavedJobById(jobId)
            const after = n.jobById(jobId)
            // Said only when the job really went.
            if (existed && (!after || Object.keys(after).length === 0))
                win.notify(qsTr("Deleted %1.").arg(name), Toast.Info)
        }
        onCancelled: {
            win.pendingActionId = ""
            win.pendingActionName = ""
        }
    }

    // ---- Update dialogs ------------------------------------------------------------------

    AppDialog {
        id: updateDialog
        objectName: "updateDialog"

        readonly property bool mustUpdate: win._updater() !== null && updater.required === true
        readonly property bool _hasUpdater: win._updater() !== null

        tone: mustUpdate ? AppDialog.Warning : AppDialog.Info
        iconKind: "import"
        title: !_hasUpdater ? "" : mustUpdate ? qsTr("Update required")
                                              : qsTr("Orbelant %1 is available").arg(updater.latestVersion)
        message: !_hasUpdater ? ""
                 : mustUpdate ? qsTr("This version (%1) is no longer supported. Install version %2 to keep working.")
                                .arg(updater.currentVersion).arg(updater.latestVersion)
                              : qsTr("You have version %1.").arg(updater.currentVersion) + " "
                                + qsTr("Download the new version now; your jobs and settings are kept.")
        detail: _hasUpdater ? win._text(updater.releaseNotes) : ""
        confirmText: qsTr("Download")
        altText: mustUpdate ? "" : qsTr("Skip this version")
        cancelText: qsTr("Later")

        onConfirmed: {
            const u = win._updater()
            if (u !== null)
                u.download()
            win.go("settings")
        }
        onAlternate: {
            const u = win._updater()
            if (u !== null)
                u.skipThisVersion()
        }
    }

    AppDialog {
        id: installDialog
        objectName: "installDialog"

        iconKind: "import"
        title: qsTr("Update ready to install")
        message: win._updater() === null ? ""
                 : qsTr("Orbelant %1 has been downloaded and checked. Orbelant will close, install it and reopen. Your open job is saved first.")
                   .arg(updater.latestVersion)
        detail: qsTr("Your system may ask for permission to make changes.")
        confirmText: qsTr("Install and restart")
        cancelText: qsTr("Later")

        onConfirmed: win.installUpdate()
    }
}
