import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The announcement of a new version, its prompt (deferred behind the delete question), the
// install question and the install itself over the updater double.
TestCase {
    id: testCase
    name: "UpdatePrompt"
    when: windowShown

    property var win: null

    function init() {
        windowHelper.geometry = Qt.rect(0, 0, 1600, 1000)
        nester.reset()
        nester.currentJobId = ""
        nester.isRunning = false
        nester.isConsolidating = false
        nester.isRefining = false
        partImporter.reset()
        partImporter.parts = []
        updater.reset()
        updater.currentVersion = "1.0"
        updater.latestVersion = "2.0"
        updater.required = false
        updater.releaseNotes = "Faster nesting."
        updater.errorString = ""
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        win.showWorkspace()
        win.requestActivate()
        tryVerify(function () { return win.active })
    }
    function cleanup() {
        win.destroy()
        win = null
        ActivityLog.clear()
    }

    function messages() {
        return ActivityLog.entries.map(function (e) { return e.message + "/" + e.severity })
    }
    function button(dialog, name) {
        const item = findChild(dialog.footer, name)
        verify(item, name)
        return item
    }
    readonly property string announced: "Orbelant 2.0 is available. See Settings → Updates./" + Toast.Info

    function test_skippedVersionIsOnlyAnnounced() {
        updater.updateFound(false)
        compare(messages(), [announced])
        verify(!win.updateDialog.visible)
        verify(!win.updatePromptRetry.running)
    }

    function test_promptTexts_data() {
        return [
            { tag: "optional", required: false, tone: AppDialog.Info,
              title: "Orbelant 2.0 is available",
              message: "You have version 1.0. Download the new version now; your jobs and settings are kept.",
              buttons: ["Later", "Skip this version", "Download"] },
            { tag: "required", required: true, tone: AppDialog.Warning, title: "Update required",
              message: "This version (1.0) is no longer supported. Install version 2.0 to keep working.",
              buttons: ["Later", "Download"] }
        ]
    }
    function test_promptTexts(data) {
        updater.required = data.required
        updater.updateFound(true)
        compare(messages(), [announced])
        tryVerify(function () { return win.updateDialog.opened })
        const d = win.updateDialog
        compare([d.tone, d.title, d.message, d.detail, d.iconKind],
                [data.tone, data.title, data.message, "Faster nesting.", "import"])
        const shown = ["cancelButton", "alternateButton", "confirmButton"]
            .map(function (n) { return button(d, n) })
            .filter(function (b) { return b.visible })
            .map(function (b) { return b.text })
        compare(shown, data.buttons)
    }

    function test_promptAnswers_data() {
        return [
            { tag: "Download", button: "confirmButton", calls: ["download"], route: "settings" },
            { tag: "Skip this version", button: "alternateButton", calls: ["skipThisVersion"],
              route: "home" },
            { tag: "Later", button: "cancelButton", calls: [], route: "home" }
        ]
    }
    function test_promptAnswers(data) {
        updater.updateFound(true)
        tryVerify(function () { return win.updateDialog.opened })
        mouseClick(button(win.updateDialog, data.button))
        tryVerify(function () { return !win.updateDialog.visible })
        compare(updater.calls.map(function (c) { return c.name }), data.calls)
        compare(win.currentPage, data.route)
    }

    // The prompt waits for the delete question and comes at the first retry after it closed.
    function test_promptWaitsForTheDeleteQuestion() {
        nester.returns = { jobById: { name: "Brackets", status: "draft" } }
        win.pageRouter.jobActionRequested("job-7", "delete")
        tryVerify(function () { return win.deleteDialog.opened })
        updater.updateFound(true)
        compare(messages(), [announced])
        verify(!win.updateDialog.visible)
        verify(win.updatePromptRetry.running)
        compare(win.updatePromptRetry.interval, 5000)
        // A retry while the question is still open defers again.
        win.updatePromptRetry.stop()
        win.updatePromptRetry.triggered()
        verify(!win.updateDialog.visible)
        verify(win.updatePromptRetry.running)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !win.deleteDialog.visible })
        verify(!win.updateDialog.visible)
        win.updatePromptRetry.stop()
        win.updatePromptRetry.triggered()
        tryVerify(function () { return win.updateDialog.opened })
        verify(!win.updatePromptRetry.running)
    }

    function test_downloadReadyOpensTheInstallQuestionOverOthers() {
        nester.returns = { jobById: { name: "Brackets", status: "draft" } }
        win.pageRouter.jobActionRequested("job-7", "rename")
        tryVerify(function () { return win.renameDialog.opened })
        updater.downloadReady()
        tryVerify(function () { return win.installDialog.opened })
        verify(win.renameDialog.visible)
        const d = win.installDialog
        compare([d.title, d.message, d.detail, d.confirmText, d.cancelText],
                ["Update ready to install",
                 "Orbelant 2.0 has been downloaded and checked. Orbelant will close, install it and reopen. Your open job is saved first.",
                 "Your system may ask for permission to make changes.",
                 "Install and restart", "Later"])
        // Asked while the install question is open, the prompt waits too.
        updater.updateFound(true)
        verify(!win.updateDialog.visible)
        verify(win.updatePromptRetry.running)
    }

    function test_downloadFailureIsAnError() {
        updater.downloadFailed("The downloaded file is damaged or incomplete, so it was deleted. Try again.")
        compare(messages(), ["The downloaded file is damaged or incomplete, so it was deleted. Try again./"
                             + Toast.Error])
    }

    function test_install_data() {
        return [
            { tag: "started", starts: true, error: "", notice: [] },
            { tag: "refused by the launcher", starts: false,
              error: "The installer could not be started (error 2).",
              notice: ["The installer could not be started (error 2)./" + Toast.Error] },
            { tag: "refused without a text", starts: false, error: "", notice: [] }
        ]
    }
    function test_install(data) {
        partImporter.parts = [{ partId: "p1", partStatus: "loaded", selected: true }]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "draft-1" }
        updater.returns = { installAndRestart: data.starts }
        updater.errorString = data.error
        updater.downloadReady()
        tryVerify(function () { return win.installDialog.opened })
        mouseClick(button(win.installDialog, "confirmButton"))
        tryVerify(function () { return !win.installDialog.visible })
        // The work is saved first: the installer closes the program.
        compare(nester.callCount("ensureJobForLoadedParts"), 1)
        compare(updater.callCount("installAndRestart"), 1)
        compare(messages(), data.notice)
    }

    function test_noInstallDuringARun_data() {
        return [{ tag: "placing", flag: "isRunning" }, { tag: "consolidating", flag: "isConsolidating" },
                { tag: "refining", flag: "isRefining" }]
    }
    function test_noInstallDuringARun(data) {
        partImporter.parts = [{ partId: "p1", partStatus: "loaded", selected: true }]
        nester[data.flag] = true
        nester.reset()
        win.installUpdate()
        compare(messages(), ["Stop or finish the running nest, then install the update./"
                             + Toast.Warning])
        compare(nester.callCount(), 0)
        compare(updater.callCount("installAndRestart"), 0)
    }
}
