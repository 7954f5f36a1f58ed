import QtQuick
import QtQuick.Controls
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The window's five job dialogs on screen: texts, buttons, what Escape and a press on the dim
// do, and what each answer calls and clears.
TestCase {
    id: testCase
    name: "JobDialogs"
    when: windowShown

    property var win: null

    readonly property var loadedRow: ({ partId: "p1", name: "Plate", fileName: "plate.dxf",
                                        partStatus: "loaded", selected: true })

    function init() {
        windowHelper.geometry = Qt.rect(0, 0, 1600, 1000)
        nester.reset()
        nester.currentJobId = ""
        nester.resultSheets = []
        partImporter.reset()
        partImporter.parts = []
        MockBackend.lastAction = "Ready"
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
        win.showWorkspace()
        win.requestActivate()
        tryVerify(function () { return win.active })
        waitForRendering(win.contentItem)
    }
    function cleanup() {
        win.destroy()
        win = null
        ActivityLog.clear()
    }

    function child(parentItem, name) {
        const item = findChild(parentItem, name)
        verify(item, name)
        return item
    }
    function openedFully(dialog) {
        tryVerify(function () { return dialog.opened }, 2000)
    }
    // Button texts of a dialog's footer, left to right, and which one is filled.
    function buttonsOf(dialog) {
        const row = child(dialog.footer, "dialogButtons")
        const list = []
        for (let i = 0; i < row.children.length; ++i) {
            const b = row.children[i]
            if (b.visible)
                list.push(b.text + (b.primary ? "*" : ""))
        }
        return list
    }
    function textOf(dialog) {
        return child(dialog.contentItem, "dialogText").text
    }
    function pressOutside() {
        mouseClick(win.contentItem, 8, win.height - 8)
    }
    function messages() {
        return ActivityLog.entries.map(function (e) { return e.message + "/" + e.severity })
    }

    // ---- Replace parts ----

    function test_overwriteTexts_data() {
        return [
            { tag: "new job, one part", rows: 1, jobId: "", title: "Start a new job?",
              first: "The parts library already holds 1 part. Starting a new job removes them so you can import a fresh set.",
              buttons: ["Cancel", "Clear and start*"] },
            { tag: "open, two parts", rows: 2, jobId: "job-7", title: "Replace the parts library?",
              first: "The parts library already holds 2 parts. Opening this job removes them and loads the job's own parts instead.",
              buttons: ["Cancel", "Replace parts*"] }
        ]
    }
    function test_overwriteTexts(data) {
        const rows = []
        for (let i = 0; i < data.rows; ++i)
            rows.push(loadedRow)
        partImporter.parts = rows
        if (data.jobId === "")
            win.newJob()
        else
            win.openJob(data.jobId)
        openedFully(win.overwriteDialog)
        compare(win.overwriteDialog.title, data.title)
        compare(win.overwriteDialog.header.objectName, "dialogTitle")
        compare(win.overwriteDialog.header.text, data.title)
        compare(textOf(win.overwriteDialog),
                data.first + "\n\nYour imported parts are saved first as a draft job on the Jobs page.")
        compare(buttonsOf(win.overwriteDialog), data.buttons)
        compare(win.overwriteDialog.width, 440)
    }

    function test_overwriteCancelledKeepsTheLibrary_data() {
        return [{ tag: "Escape", how: "escape" }, { tag: "press outside", how: "outside" },
                { tag: "Cancel", how: "button" }]
    }
    function test_overwriteCancelledKeepsTheLibrary(data) {
        partImporter.parts = [loadedRow]
        win.openJob("job-7")
        openedFully(win.overwriteDialog)
        compare(win.pendingJobId, "job-7")
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.how === "outside")
            pressOutside()
        else
            mouseClick(child(win.overwriteDialog.footer, "overwriteCancel"))
        tryVerify(function () { return !win.overwriteDialog.visible })
        compare(win.pendingJobId, "")
        compare(win.busyText, "")
        compare(nester.callCount("adoptImportedParts") + nester.callCount("loadSavedJobById"), 0)
        compare(partImporter.callCount(), 0)
    }

    // The parked job is opened, after the import became a draft.
    function test_replacePartsSavesTheDraftThenOpensTheParkedJob() {
        partImporter.parts = [loadedRow, loadedRow]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "draft-1",
                           jobById: { name: "Brackets", status: "draft" }, loadSavedJobById: true }
        win.openJob("job-7")
        openedFully(win.overwriteDialog)
        mouseClick(child(win.overwriteDialog.footer, "overwriteConfirm"))
        compare(win.pendingJobId, "")
        compare(win.busyText, "Opening Brackets…")
        tryCompare(win, "currentPage", "parts")
        const names = nester.calls.map(function (c) { return c.name })
        verify(names.indexOf("ensureJobForLoadedParts") >= 0)
        verify(names.indexOf("ensureJobForLoadedParts") < names.indexOf("loadSavedJobById"))
        compare(nester.callsTo("loadSavedJobById"), [["job-7"]])
    }

    function test_clearAndStartStartsANewJob() {
        partImporter.parts = [loadedRow]
        nester.returns = { hasUnsavedParts: true, ensureJobForLoadedParts: "draft-1" }
        win.newJob()
        openedFully(win.overwriteDialog)
        mouseClick(child(win.overwriteDialog.footer, "overwriteConfirm"))
        tryCompare(win, "currentPage", "parts")
        compare(partImporter.callCount("clear"), 1)
        compare(MockBackend.lastAction, "Started a new job")
    }

    // ---- Fork ----

    function test_forkTexts_data() {
        return [
            { tag: "one", count: 1, body: "You added 1 part to “Brackets”." },
            { tag: "two", count: 2, body: "You added 2 parts to “Brackets”." }
        ]
    }
    function test_forkTexts(data) {
        nester.forkDecisionRequested("Brackets", data.count)
        openedFully(win.forkDialog)
        compare([win.forkJobName, win.forkAddedCount], ["Brackets", data.count])
        compare(win.forkDialog.title, "Save to this job, or a new one?")
        compare(textOf(win.forkDialog), data.body
                + "\n\nKeep them in this job, or split them into a new one and leave the original as it was?")
        compare(buttonsOf(win.forkDialog), ["New job", "Keep in this job*"])
        compare(win.forkDialog.width, 500)
    }

    function test_forkIsAnsweredOnlyByItsButtons_data() {
        return [
            { tag: "New job", button: "forkNewJob", call: "forkIntoNewJob" },
            { tag: "Keep in this job", button: "forkKeep", call: "keepEditingCurrentJob" }
        ]
    }
    function test_forkIsAnsweredOnlyByItsButtons(data) {
        nester.forkDecisionRequested("Brackets", 2)
        openedFully(win.forkDialog)
        keyClick(Qt.Key_Escape)
        pressOutside()
        wait(50)
        verify(win.forkDialog.visible)
        compare(nester.callCount(), 0)
        mouseClick(child(win.forkDialog.footer, data.button))
        tryVerify(function () { return !win.forkDialog.visible })
        compare(nester.callsTo("forkIntoNewJob").length + nester.callsTo("keepEditingCurrentJob").length, 1)
        compare(nester.callCount(data.call), 1)
    }

    // ---- Reopen ----

    function openExported() {
        nester.returns = { jobById: { name: "Brackets <b>", status: "exported" },
                           loadSavedJobById: true }
        nester.resultSheets = [{ sheetIndex: 0 }]
        win.go("jobs")
        win.openJob("job-7")
        openedFully(win.reopenDialog)
    }

    function test_reopenTexts() {
        openExported()
        compare(win.reopenDialog.title, "Open this nest")
        compare(textOf(win.reopenDialog), "“Brackets <b>” already has a nested layout.\n\n"
                + "Review it, or start again from the Parts Library with this job’s parts and sheets already loaded.")
        compare(child(win.reopenDialog.contentItem, "dialogText").textFormat, Text.PlainText)
        compare(child(win.reopenDialog.contentItem, "reopenWarningText").text,
                "Nesting again replaces this layout. The current one, and the files already exported from it, will no longer match this job.")
        compare(buttonsOf(win.reopenDialog), ["Cancel", "Re-nest", "Review*"])
    }

    function test_reopenAnswers_data() {
        return [
            { tag: "Review", button: "reopenReview", route: "review", cleared: true },
            { tag: "Re-nest", button: "reopenRenest", route: "parts", cleared: true },
            { tag: "Cancel", button: "reopenCancel", route: "jobs", cleared: false },
            { tag: "Escape", key: Qt.Key_Escape, route: "jobs", cleared: false }
        ]
    }
    function test_reopenAnswers(data) {
        openExported()
        if (data.key !== undefined)
            keyClick(data.key)
        else
            mouseClick(child(win.reopenDialog.footer, data.button))
        tryVerify(function () { return !win.reopenDialog.visible })
        compare(win.currentPage, data.route)
        compare(win.pendingActionId, data.cleared ? "" : "job-7")
        compare(win.pendingActionName, data.cleared ? "" : "Brackets <b>")
        // Re-nest keeps the stored layout as the current result.
        compare(nester.callCount("clearResult"), 0)
        compare(partImporter.callCount("clear"), 0)
    }

    // ---- Rename ----

    function openRename() {
        nester.returns = { jobById: { name: "Brackets", status: "draft" } }
        win.pageRouter.jobActionRequested("job-7", "rename")
        openedFully(win.renameDialog)
        compare(win.renameField.text, "Brackets")
    }

    function test_renameAnswers_data() {
        return [
            { tag: "Rename button", typed: "  Brackets v2 ", how: "button", renamed: [["job-7", "Brackets v2"]] },
            { tag: "Return", typed: "Brackets v2", how: "return", renamed: [["job-7", "Brackets v2"]] },
            { tag: "blank", typed: "   ", how: "button", renamed: [] },
            { tag: "Cancel", typed: "Other", how: "cancel", renamed: [] },
            { tag: "press outside", typed: "Other", how: "outside", renamed: [] }
        ]
    }
    function test_renameAnswers(data) {
        openRename()
        verify(win.renameField.activeFocus)
        // The prefilled name is selected, so typing replaces it.
        for (let i = 0; i < data.typed.length; ++i)
            keyClick(data.typed[i])
        compare(win.renameField.text, data.typed)
        if (data.how === "return")
            keyClick(Qt.Key_Return)
        else if (data.how === "button")
            mouseClick(child(win.renameDialog.footer, "renameConfirm"))
        else if (data.how === "cancel")
            mouseClick(child(win.renameDialog.footer, "renameCancel"))
        else
            pressOutside()
        tryVerify(function () { return !win.renameDialog.visible })
        compare(nester.callsTo("renameSavedJobById"), data.renamed)
        compare(win.pendingActionId, "")
        compare(messages(), [])
    }

    // ---- Delete ----

    function openDelete() {
        nester.returns = { jobById: { name: "Brackets", status: "nested" } }
        win.pageRouter.jobActionRequested("job-7", "delete")
        openedFully(win.deleteDialog)
    }

    function test_deleteTexts() {
        openDelete()
        const d = win.deleteDialog
        compare([d.title, d.message, d.warning, d.warningDetail, d.confirmText, d.cancelText],
                ["Delete this job?", "“Brackets” and its nested layout will be removed from this computer.",
                 "This cannot be undone.", "The job and its result are deleted from disk.",
                 "Delete Job", "Keep Job"])
        compare(d.tone, AppDialog.Danger)
    }

    function test_deleteIsNotTakenByReturnOrAPressOutside() {
        openDelete()
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter, Qt.KeypadModifier)
        pressOutside()
        wait(50)
        verify(win.deleteDialog.visible)
        compare(nester.callCount("deleteSavedJobById"), 0)
        keyClick(Qt.Key_Escape)
        tryVerify(function () { return !win.deleteDialog.visible })
        compare(nester.callCount("deleteSavedJobById"), 0)
        compare([win.pendingActionId, win.pendingActionName], ["", ""])
    }

    // "Deleted" is said only when the job was there before the call and is gone after it.
    function test_deleteConfirmed_data() {
        return [
            { tag: "deleted", goes: true, notice: ["Deleted Brackets./" + Toast.Info] },
            { tag: "still listed", goes: false, notice: [] }
        ]
    }
    function test_deleteConfirmed(data) {
        openDelete()
        const drop = function (name) {
            if (name === "deleteSavedJobById" && data.goes)
                nester.returns = { jobById: {} }
        }
        nester.called.connect(drop)
        mouseClick(child(win.deleteDialog.footer, "confirmButton"))
        nester.called.disconnect(drop)
        tryVerify(function () { return !win.deleteDialog.visible })
        compare(nester.callsTo("deleteSavedJobById"), [["job-7"]])
        compare([win.pendingActionId, win.pendingActionName], ["", ""])
        compare(messages(), data.notice)
    }
}
