import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The window's job operations over the controller doubles: where each one lands, the order of
// the controller calls, the job, star and part actions, and the two refusals (a running nest,
// a draft that could not be saved).
TestCase {
    id: testCase
    name: "JobLifecycle"
    when: windowShown

    property var win: null
    // Calls of both doubles in one sequence: "nester.clearParts", "partImporter.clear", …
    property var trace: []

    readonly property var twoDemos: [
        { name: "Demo 1", spacing: 5, machineQty: 1, parts: [{ name: "A" }], sheets: [] },
        { name: "Demo 2", spacing: 5, machineQty: 1, parts: [{ name: "B" }], sheets: [] }
    ]
    readonly property var loadedRow: ({ partId: "p1", name: "Plate", fileName: "plate.dxf",
                                        partStatus: "loaded", selected: true })
    readonly property var failedRow: ({ partId: "p2", name: "Broken", fileName: "broken.dxf",
                                        partStatus: "failed", selected: true })

    Connections {
        target: nester
        function onCalled(name, args) { testCase.trace = testCase.trace.concat(["nester." + name]) }
    }
    Connections {
        target: partImporter
        function onCalled(name, args) {
            testCase.trace = testCase.trace.concat(["partImporter." + name])
        }
    }

    function init() {
        windowHelper.geometry = Qt.rect(0, 0, 1600, 1000)
        nester.reset()
        nester.currentJobId = ""
        nester.resultSheets = []
        nester.isRunning = false
        nester.isConsolidating = false
        nester.isRefining = false
        partImporter.reset()
        partImporter.parts = []
        harness.setDemoJobCatalogue([])
        MockBackend.lastAction = "Ready"
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        trace = []
    }
    function cleanup() {
        win.destroy()
        win = null
        ActivityLog.clear()
    }

    // Waits for the deferred work that the last call handed to the busy overlay.
    function settle() {
        tryVerify(function () { return win._busyWork === null }, 2000)
    }
    function messages() {
        return ActivityLog.entries.map(function (e) { return e.message + "/" + e.severity })
    }
    // The traced calls among `names`, in order.
    function traced(names) {
        return trace.filter(function (t) { return names.indexOf(t) >= 0 })
    }

    // ---- Where each operation lands ----

    function test_landing_data() {
        return [
            { tag: "new job", run: function () { win.newJob() }, route: "parts",
              busy: "Saving your work and starting a new job…", requestImport: true,
              lastAction: "Started a new job" },
            { tag: "new job to the jobs list", run: function () { win.startNewJob("jobs") },
              route: "jobs", requestImport: false, lastAction: "Started a new job" },
            { tag: "nested job", job: { name: "Brackets", status: "nested" }, loads: true,
              sheets: [{ sheetIndex: 0 }], route: "review", busy: "Opening Brackets…",
              lastAction: "Opened Brackets" },
            // A stored layout set aside while the job opened leaves nothing to review.
            { tag: "nested job whose layout was set aside", job: { name: "Brackets", status: "nested" },
              loads: true, route: "parts", lastAction: "Opened Brackets" },
            { tag: "exported job without a layout", job: { name: "Brackets", status: "exported" },
              loads: true, route: "parts", lastAction: "Opened Brackets" },
            { tag: "draft", job: { name: "Brackets", status: "draft" }, loads: true,
              route: "parts", lastAction: "Opened Brackets" },
            { tag: "interrupted", job: { name: "Brackets", status: "interrupted" }, loads: true,
              route: "parts", lastAction: "Opened Brackets" },
            { tag: "restored from a demo, layout kept", job: { name: "Demo 1", status: "nested" },
              loads: false, restores: true, route: "nest", lastAction: "Recovered Demo 1",
              notice: "Restored Demo 1's parts from the bundled demo./" + Toast.Info },
            { tag: "restored from a demo, no layout", job: { name: "Demo 1", status: "nested" },
              loads: false, restores: false, route: "parts", lastAction: "Recovered Demo 1",
              discards: true,
              notice: "Restored Demo 1's parts from the bundled demo./" + Toast.Info },
            { tag: "failed load, no demo", job: { name: "Lost job", status: "draft" },
              loads: false, route: "home", lastAction: "Ready",
              notice: "That job's parts could not be found./" + Toast.Error },
            { tag: "demo-02", jobId: "demo-02", demoLoads: 40, route: "parts",
              busy: "Opening job…", lastAction: "Loaded Demo 2: 40 parts" }
        ]
    }
    function test_landing(data) {
        harness.setDemoJobCatalogue(twoDemos)
        // An open job: nothing to ask and nothing to save on the way.
        nester.currentJobId = "job-open"
        partImporter.parts = [loadedRow]
        const returns = {}
        if (data.job !== undefined) {
            returns.jobById = data.job
            returns.loadSavedJobById = data.loads
            returns.restoreStoredResult = data.restores === true
        }
        if (data.demoLoads !== undefined)
            returns.loadDemoJob = data.demoLoads
        nester.returns = returns
        partImporter.returns = returns
        if (data.sheets !== undefined)
            nester.resultSheets = data.sheets
        if (data.run !== undefined)
            data.run()
        else
            win.openJob(data.jobId !== undefined ? data.jobId : "job-7")
        if (data.busy !== undefined)
            compare(win.busyText, data.busy)
        settle()
        compare(win.currentPage, data.route)
        compare(MockBackend.lastAction, data.lastAction)
        // A new job on the parts route opens the library's file chooser once the page is
        // there; the router's request is then spent. Elsewhere no request is left behind.
        if (data.requestImport !== undefined) {
            compare(win.pageRouter.requestImport, false)
            if (data.requestImport) {
                const page = win.pageRouter.item
                tryVerify(() => findChild(page, "importDialog").visible
                                || findChild(page, "dialogUnavailable").visible)
            }
        }
        if (data.notice !== undefined)
            compare(messages(), [data.notice])
        else
            compare(messages(), [])
        compare(nester.callCount("discardJobResult"), data.discards === true ? 1 : 0)
        verify(!win.reopenDialog.visible)
        // Opening a saved job makes no second library load.
        compare(nester.callCount("loadJobPartsIntoLibrary"), 0)
    }

    function test_exportedJobWithLayoutAsksHowToReopen() {
        nester.returns = { jobById: { name: "Brackets", status: "exported" },
                           loadSavedJobById: true }
        nester.resultSheets = [{ sheetIndex: 0 }]
        win.openJob("job-7")
        settle()
        verify(win.reopenDialog.opened || win.reopenDialog.visible)
        compare(win.currentPage, "home")
        compare([win.pendingActionId, win.pendingActionName, win.pendingActionExported],
                ["job-7", "Brackets", true])
    }

    function test_unknownDemoIdsStayPutButTheDraftIsSaved_data() {
        return [{ tag: "demo-00", jobId: "demo-00" }, { tag: "demo-3", jobId: "demo-3" }]
    }
    function test_unknownDemoIdsStayPutButTheDraftIsSaved(data) {
        harness.setDemoJobCatalogue(twoDemos)
        partImporter.parts = [loadedRow]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "draft-1" }
        ignoreWarning("openJob: no such job: " + data.jobId)
        win.loadJob(data.jobId)
        settle()
        compare(win.currentPage, "home")
        compare(nester.callCount("ensureJobForLoadedParts"), 1)
        compare(MockBackend.lastAction, "Saved work in progress")
        compare(partImporter.callCount("loadDemoJob"), 0)
    }

    function test_newJobClearsInOrderAfterTheDraft() {
        partImporter.parts = [loadedRow]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "draft-1" }
        win.startNewJobNow()
        compare(traced(["nester.adoptImportedParts", "nester.ensureJobForLoadedParts",
                        "partImporter.clear", "nester.clearParts", "nester.clearResult"]),
                ["nester.adoptImportedParts", "nester.ensureJobForLoadedParts",
                 "partImporter.clear", "nester.clearParts", "nester.clearResult"])
        // The draft gets the default stock before its files are written.
        verify(trace.indexOf("nester.setSheetName") < trace.indexOf("nester.ensureJobForLoadedParts"))
        compare(win.currentPage, "parts")
    }

    // The job left is let go and the result cleared as for a new job, before the demo's parts
    // arrive: they must not become an edit of that job, nor show under its layout. The demo
    // keeps its own stock: no preset is put on it.
    function test_demoRoadLeavesTheJobThenAdoptsThenNames() {
        harness.setDemoJobCatalogue(twoDemos)
        nester.currentJobId = "job-open"
        partImporter.returns = { loadDemoJob: 7 }
        win.loadJobNow("demo-01")
        compare(traced(["partImporter.clear", "nester.clearParts", "nester.clearResult",
                        "partImporter.loadDemoJob", "nester.adoptImportedParts",
                        "nester.adoptDemoJob"]),
                ["partImporter.clear", "nester.clearParts", "nester.clearResult",
                 "partImporter.loadDemoJob", "nester.adoptImportedParts",
                 "nester.adoptDemoJob"])
        compare(nester.callCount("setSheetName"), 0)
        compare(nester.callCount("setSpacing"), 0)
        compare(nester.lastArgs("adoptDemoJob")[0].name, "Demo 1")
        compare(partImporter.lastArgs("loadDemoJob")[0].name, "Demo 1")
        compare(win.currentPage, "parts")
    }

    // A demo without parts opens into the library but does not become a job.
    function test_emptyDemoOpensWithoutBecomingAJob() {
        harness.setDemoJobCatalogue(twoDemos)
        win.loadJobNow("demo-02")
        compare(nester.callCount("adoptDemoJob"), 0)
        compare(MockBackend.lastAction, "Loaded Demo 2: 0 parts")
        compare(win.currentPage, "parts")
    }

    // Only work that no job owns asks first; with a job open, nothing is adopted again.
    function test_askOnlyForUnownedWork_data() {
        return [
            { tag: "empty library", rows: [], jobId: "", asks: false },
            { tag: "open job", rows: [loadedRow], jobId: "job-open", asks: false },
            { tag: "fresh import", rows: [loadedRow], jobId: "", asks: true }
        ]
    }
    function test_askOnlyForUnownedWork(data) {
        partImporter.parts = data.rows
        nester.currentJobId = data.jobId
        win.openJob("job-7")
        compare(win.overwriteDialog.visible, data.asks)
        compare(win.busyText !== "", !data.asks)
        compare(win.pendingJobId, data.asks ? "job-7" : "")
        settle()
        if (data.jobId !== "")
            compare(nester.callCount("adoptImportedParts"), 0)
    }

    function test_jobForId_data() {
        return [
            { tag: "demo-01", jobId: "demo-01", name: "Demo 1" },
            { tag: "demo-2", jobId: "demo-2", name: "Demo 2" },
            { tag: "demo-00", jobId: "demo-00", name: null },
            { tag: "demo-3", jobId: "demo-3", name: null },
            { tag: "saved id", jobId: "3f2a-demo-01", name: null },
            { tag: "no digits", jobId: "demo-", name: null }
        ]
    }
    function test_jobForId(data) {
        harness.setDemoJobCatalogue(twoDemos)
        const job = win.jobForId(data.jobId)
        compare(job === null ? null : job.name, data.name)
        compare(win.demoByName("Demo 2").name, "Demo 2")
        compare(win.demoByName("demo 2"), null)
    }

    // ---- Job, star and part actions ----

    function test_jobActions_data() {
        return [
            { tag: "rename on a demo", jobId: "demo-01", action: "rename",
              notice: ["Open this demo first to make it your own job./" + Toast.Info] },
            { tag: "duplicate on a demo", jobId: "demo-01", action: "duplicate",
              notice: ["Open this demo first to make it your own job./" + Toast.Info] },
            { tag: "copy", jobId: "job-7", action: "duplicate", copyId: "job-8",
              notice: ["Copied Brackets./" + Toast.Success] },
            { tag: "failed copy", jobId: "job-7", action: "duplicate", copyId: "", notice: [] },
            { tag: "recover", jobId: "job-7", action: "recover", notice: [] },
            { tag: "inspect", jobId: "job-7", action: "inspect", notice: [] },
            { tag: "row of a job already gone", jobId: "job-7", action: "duplicate", gone: true,
              notice: [] }
        ]
    }
    function test_jobActions(data) {
        nester.returns = { jobById: data.gone ? ({}) : { name: "Brackets", status: "draft" },
                           duplicateSavedJob: data.copyId !== undefined ? data.copyId : "" }
        win.pageRouter.jobActionRequested(data.jobId, data.action)
        compare(MockBackend.lastAction, "Job " + data.jobId + ": " + data.action)
        compare(messages(), data.notice)
        compare(nester.callCount("duplicateSavedJob"),
                data.action === "duplicate" && data.jobId !== "demo-01" && !data.gone ? 1 : 0)
        verify(!win.renameDialog.visible && !win.deleteDialog.visible)
        compare(win.busyText, "")
    }

    function test_renameAndDeleteParkTheJob() {
        nester.returns = { jobById: { name: "Brackets", status: "draft" } }
        win.pageRouter.jobActionRequested("job-7", "rename")
        verify(win.renameDialog.visible)
        compare([win.pendingActionId, win.renameField.text], ["job-7", "Brackets"])
        win.renameDialog.close()
        win.pageRouter.jobActionRequested("job-9", "delete")
        verify(win.deleteDialog.visible)
        compare([win.pendingActionId, win.pendingActionName], ["job-9", "Brackets"])
    }

    function test_star_data() {
        return [
            { tag: "saved job", jobId: "job-7", favorite: true, stored: [["job-7", true]],
              text: "Job job-7 favorited" },
            { tag: "cleared", jobId: "job-7", favorite: false, stored: [["job-7", false]],
              text: "Job job-7 unfavorited" },
            { tag: "demo", jobId: "demo-01", favorite: true, stored: [],
              text: "Job demo-01 favorited" }
        ]
    }
    function test_star(data) {
        win.pageRouter.jobFavoriteToggled(data.jobId, data.favorite)
        compare(nester.callsTo("setJobFavorite"), data.stored)
        compare(MockBackend.lastAction, data.text)
    }

    function test_partActionOnlyRecords() {
        win.pageRouter.partActionRequested("bracket.dxf", "edit")
        compare(MockBackend.lastAction, "Part bracket.dxf: edit")
        win.pageRouter.partActionRequested("", "deleted")
        compare(MockBackend.lastAction, "Part : deleted")
        compare(nester.callCount(), 0)
        compare(partImporter.callCount(), 0)
    }

    function test_routerRequestsReachTheWindow() {
        win.pageRouter.newJobRequested()
        compare(win.busyText, "Saving your work and starting a new job…")
        settle()
        compare(win.currentPage, "parts")
        win.pageRouter.installRequested()
        compare(updater.callCount("installAndRestart"), 1)
        updater.reset()
    }

    // ---- Drafts ----

    function test_saveWorkInProgress_data() {
        return [
            { tag: "fresh import saved", rows: [loadedRow], unsaved: true, draft: "draft-1",
              safe: true, adopts: 1, lastAction: "Saved work in progress" },
            { tag: "write failed", rows: [loadedRow], unsaved: true, draft: "", safe: false,
              adopts: 1, lastAction: "Ready" },
            { tag: "only failed rows", rows: [failedRow], unsaved: true, draft: "", safe: true,
              adopts: 1, lastAction: "Ready" },
            { tag: "nothing adopted", rows: [loadedRow], unsaved: false, draft: "", safe: false,
              adopts: 1, lastAction: "Ready" },
            { tag: "empty library", rows: [], unsaved: false, draft: "", safe: true, adopts: 0,
              lastAction: "Ready" },
            { tag: "job open", rows: [loadedRow], jobId: "job-open", unsaved: false, draft: "",
              safe: true, adopts: 0, lastAction: "Ready" }
        ]
    }
    function test_saveWorkInProgress(data) {
        partImporter.parts = data.rows
        nester.currentJobId = data.jobId !== undefined ? data.jobId : ""
        nester.returns = { hasUnsavedParts: data.unsaved, ensureJobForLoadedParts: data.draft }
        compare(win.saveWorkInProgress(), data.safe)
        compare(nester.callCount("adoptImportedParts"), data.adopts)
        compare(nester.callCount("ensureJobForLoadedParts"), data.unsaved ? 1 : 0)
        compare(MockBackend.lastAction, data.lastAction)
        compare(messages(), [])
    }

    // An unsaved import is neither cleared nor replaced nor quit away.
    function test_unsavedDraftStopsTheSwitch_data() {
        return [
            { tag: "new job", run: function () { win.startNewJobNow() } },
            { tag: "open a job", run: function () { win.loadJobNow("job-7") } },
            { tag: "open a demo", run: function () { win.loadJobNow("demo-01") } },
            { tag: "install", run: function () { win.installUpdate() } }
        ]
    }
    function test_unsavedDraftStopsTheSwitch(data) {
        harness.setDemoJobCatalogue(twoDemos)
        partImporter.parts = [loadedRow]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "" }
        data.run()
        compare(messages(), ["Your imported parts could not be saved, so nothing was changed./"
                             + Toast.Warning])
        compare(partImporter.callCount("clear"), 0)
        compare(partImporter.callCount("loadDemoJob"), 0)
        compare(nester.callCount("clearParts") + nester.callCount("loadSavedJobById"), 0)
        compare(updater.callCount("installAndRestart"), 0)
        compare(win.currentPage, "home")
        updater.reset()
    }

    // ---- A running nest ----

    function test_noSwitchDuringARun_data() {
        return [
            { tag: "new job while placing", flag: "isRunning", run: function () { win.newJob() } },
            { tag: "open while consolidating", flag: "isConsolidating",
              run: function () { win.openJob("job-7") } },
            { tag: "open from a row while refining", flag: "isRefining",
              run: function () { win.pageRouter.jobActionRequested("job-7", "open") } },
            { tag: "export's new job while placing", flag: "isRunning",
              run: function () { win.startNewJob("jobs") } }
        ]
    }
    function test_noSwitchDuringARun(data) {
        partImporter.parts = [loadedRow]
        nester[data.flag] = true
        nester.reset()
        data.run()
        compare(messages(), ["Stop or finish the running nest, then switch jobs./" + Toast.Warning])
        compare(win.busyText, "")
        verify(!win.overwriteDialog.visible)
        compare(nester.callCount("adoptImportedParts") + nester.callCount("loadSavedJobById"), 0)
        compare(win.currentPage, "home")
    }

    // ---- Closing ----

    function test_closingSavesUnownedWork() {
        partImporter.parts = [loadedRow]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "draft-1" }
        win.showWorkspace()
        win.close()
        tryVerify(function () { return !win.visible })
        compare(nester.callCount("ensureJobForLoadedParts"), 1)
        compare(nester.callCount("forkIntoNewJob"), 0)
    }

    // Regression: the window closed over an edit whose save had failed, and it was lost without
    // a word. The first close says so and stays open; the next one closes.
    function test_aCloseOverAnUnsavedEditSaysSoOnce() {
        nester.currentJobId = "job-open"
        nester.saveError = "Permission denied"
        nester.returns = { saveBeforeClose: false }
        win.showWorkspace()
        win.close()
        verify(win.visible)
        compare(nester.callCount("saveBeforeClose"), 1)
        compare(messages(), ["Your last changes could not be saved (Permission denied). They stay "
                             + "open here; close again to close without them./" + Toast.Error])
        win.close()
        tryVerify(function () { return !win.visible })
        compare(messages().length, 1)
        nester.saveError = ""
    }

    // The held autosave would otherwise take the added parts with it.
    function test_closingAnswersAnOpenForkQuestionWithANewJob() {
        nester.currentJobId = "job-open"
        win.showWorkspace()
        nester.forkDecisionRequested("Brackets", 2)
        verify(win.forkDialog.visible)
        nester.reset()
        win.close()
        tryVerify(function () { return !win.visible })
        compare(nester.callCount("forkIntoNewJob"), 1)
        compare(nester.callCount("keepEditingCurrentJob"), 0)
        verify(!win.forkDialog.visible)
    }

    function test_installAnswersAnOpenForkQuestionFirst() {
        nester.currentJobId = "job-open"
        nester.forkDecisionRequested("Brackets", 1)
        updater.returns = { installAndRestart: true }
        trace = []
        win.installUpdate()
        compare(traced(["nester.forkIntoNewJob", "nester.hasUnsavedParts"]),
                ["nester.forkIntoNewJob", "nester.hasUnsavedParts"])
        compare(updater.callCount("installAndRestart"), 1)
        updater.reset()
    }
}
