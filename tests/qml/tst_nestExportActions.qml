import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/ui"
import "qrc:/widgets"

// The export actions over the fake controller and a fake main window: what an accepted save
// dialog calls and reports, what a cancelled one does (nothing), and the new-job question.
TestCase {
    id: testCase
    name: "NestExportActions"
    width: 900
    height: 700
    when: windowShown
    visible: true

    // The main window as the item sees it; `log` keeps the order of window calls and signals.
    QtObject {
        id: win
        property var lines: []
        property var log: []
        function notify(msg, level) {
            lines = lines.concat([{ msg: msg, level: level }])
        }
        function startNewJob(route) {
            log = log.concat(["startNewJob " + route])
        }
    }

    Component {
        id: actionsComponent
        NestExportActions {
            onResultCleared: win.log = win.log.concat(["resultCleared"])
        }
    }

    // Records the save dialogs it would open: the platform's file dialog cannot open here.
    Component {
        id: recordingComponent
        NestExportActions {
            property var opened: []
            function openSaveDialog(kind) {
                opened = opened.concat([kind])
            }
        }
    }

    function init() {
        nester.reset()
        nester.resultOutOfDate = false
        win.lines = []
        win.log = []
    }

    function makeActions() {
        const actions = createTemporaryObject(actionsComponent, testCase)
        verify(actions !== null)
        return actions
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function test_dialogs_data() {
        return [
            { tag: "dxf", dialog: "dxfDialog", title: "Export nested sheets as DXF",
              suffix: "dxf", filters: ["DXF drawing (*.dxf)", "All files (*)"] },
            { tag: "report", dialog: "reportDialog", title: "Export nest report",
              suffix: "pdf", filters: ["PDF document (*.pdf)", "All files (*)"] },
            { tag: "summary", dialog: "sheetSummaryDialog", title: "Export sheet summary",
              suffix: "pdf", filters: ["PDF document (*.pdf)", "All files (*)"] }
        ]
    }

    function test_dialogs(data) {
        const dialog = part(makeActions(), data.dialog)
        compare(dialog.title, data.title)
        compare(dialog.defaultSuffix, data.suffix)
        compare(dialog.nameFilters, data.filters)
        // Cancelling writes nothing and says nothing.
        dialog.rejected()
        compare(nester.calls, [])
        compare(win.lines, [])
    }

    // Accepting goes through the dialog's own signal with the file it holds; the controller
    // gets the file as text and only a confirmed write adds a line.
    function test_acceptedDialogCallsItsExport_data() {
        // As a dialog hands it over: a space and a "#" in the name are escaped.
        const url = "file:///tmp/out%20dir/nest%201%23a"
        // The text form keeps the "#" escaped, so the controller reads it back as part of the
        // name rather than as the start of a fragment.
        const text = "file:///tmp/out dir/nest 1%23a"
        return [
            { tag: "dxf written", dialog: "dxfDialog", call: "exportDxf", written: true,
              args: [text + ".dxf"], file: url + ".dxf",
              line: "Exported DXF. Saved as “nest 1#a.dxf”." },
            { tag: "dxf refused", dialog: "dxfDialog", call: "exportDxf", written: false,
              args: [text + ".dxf"], file: url + ".dxf", line: "" },
            { tag: "report written", dialog: "reportDialog", call: "exportReport", written: true,
              args: [text + ".pdf"], file: url + ".pdf",
              line: "Exported report. Saved as “nest 1#a.pdf”." },
            { tag: "report refused", dialog: "reportDialog", call: "exportReport",
              written: false, args: [text + ".pdf"], file: url + ".pdf", line: "" },
            { tag: "summary written", dialog: "sheetSummaryDialog", call: "exportSheetSummary",
              index: 2, written: true, args: [text + ".pdf", 2], file: url + ".pdf",
              line: "Exported sheet summary. Saved as “nest 1#a.pdf”." },
            { tag: "summary past the end", dialog: "sheetSummaryDialog",
              call: "exportSheetSummary", index: 9, written: false, args: [text + ".pdf", 9],
              file: url + ".pdf", line: "" }
        ]
    }

    function test_acceptedDialogCallsItsExport(data) {
        const actions = makeActions()
        const dialog = part(actions, data.dialog)
        if (data.index !== undefined)
            dialog.sheetIndex = data.index
        nester.returns = { [data.call]: data.written }
        dialog.file = data.file
        dialog.accepted()
        compare(nester.callsTo(data.call), [data.args])
        compare(nester.callCount(), 1)
        compare(win.lines, data.line === "" ? [] : [{ msg: data.line, level: Toast.Success }])
    }

    // Each save dialog opens on a file name made from the job's name, never a path: the
    // characters a file system refuses become "_", and a job without a usable name gives
    // "Nest". The sheet summary names its sheet.
    function test_dialogsProposeANameFromTheJob_data() {
        return [
            { tag: "plain", job: "Demo 1", dxf: "Demo 1.dxf", report: "Demo 1 report.pdf",
              summary: "Demo 1 sheet 3.pdf" },
            { tag: "refused characters", job: "Bracket 12/3: \"A\" <B>?*|", dxf: "Bracket 12_3_ _A_ _B____.dxf",
              report: "Bracket 12_3_ _A_ _B____ report.pdf",
              summary: "Bracket 12_3_ _A_ _B____ sheet 3.pdf" },
            { tag: "a path", job: "../../etc/passwd", dxf: "_.._etc_passwd.dxf",
              report: "_.._etc_passwd report.pdf", summary: "_.._etc_passwd sheet 3.pdf" },
            { tag: "a Windows device name", job: "con", dxf: "con_.dxf",
              report: "con report.pdf", summary: "con sheet 3.pdf" },
            { tag: "only dots and spaces", job: " .. ", dxf: "Nest.dxf", report: "Nest report.pdf",
              summary: "Nest sheet 3.pdf" },
            { tag: "no job", job: "", dxf: "Nest.dxf", report: "Nest report.pdf",
              summary: "Nest sheet 3.pdf" },
            { tag: "a control character and a tab", job: "Line\u0007\tTwo", dxf: "Line_ Two.dxf",
              report: "Line_ Two report.pdf", summary: "Line_ Two sheet 3.pdf" }
        ]
    }

    function test_dialogsProposeANameFromTheJob(data) {
        nester.currentJobName = data.job
        const actions = makeActions()
        const proposed = (name, open) => {
            const dialog = part(actions, name)
            open()
            const file = String(dialog.currentFile)
            dialog.close()
            verify(file.indexOf("/") < 0 || file.indexOf("file:") === 0, file)
            return decodeURIComponent(file.slice(file.lastIndexOf("/") + 1))
        }
        compare(proposed("dxfDialog", () => actions.exportDxf()), data.dxf)
        compare(proposed("reportDialog", () => actions.exportReport()), data.report)
        compare(proposed("sheetSummaryDialog", () => actions.exportSheetSummary(2)), data.summary)
        compare(nester.calls.filter(c => c.name.indexOf("export") === 0), [], "nothing is written")
        nester.currentJobName = ""
    }

    // A very long job name is cut to a length every file system takes.
    function test_aLongJobNameGivesAShortFileName() {
        nester.currentJobName = "Frame ".repeat(60)
        const actions = makeActions()
        const dialog = part(actions, "dxfDialog")
        actions.exportDxf()
        const file = decodeURIComponent(String(dialog.currentFile))
        dialog.close()
        verify(file.length <= 124, file.length)
        verify(/^Frame[ A-Za-z]*[a-z]\.dxf$/.test(file), file)
        nester.currentJobName = ""
    }

    function test_summaryWithoutASheetCallsNothing() {
        const actions = makeActions()
        const dialog = part(actions, "sheetSummaryDialog")
        compare(dialog.sheetIndex, -1)
        nester.returns = { exportSheetSummary: true }
        compare(actions.exportTo("sheetSummary", "file:///tmp/s.pdf"), false)
        actions.exportSheetSummary(-3)
        compare(dialog.sheetIndex, -3)
        dialog.close()
        compare(actions.exportTo("sheetSummary", "file:///tmp/s.pdf"), false)
        compare(nester.calls, [])
        compare(win.lines, [])
        // The index given stays with the dialog until the next call.
        actions.exportSheetSummary(4)
        dialog.close()
        verify(actions.exportTo("sheetSummary", "file:///tmp/s.pdf"))
        compare(nester.lastArgs("exportSheetSummary"), ["file:///tmp/s.pdf", 4])
    }

    // An out-of-date layout is written only after the user says so: the question comes first,
    // and the save dialog only on the answer to export anyway.
    function test_outOfDateExportAsksFirst_data() {
        return [
            { tag: "dxf, exported anyway", run: a => a.exportDxf(), kind: "dxf",
              answer: "outOfDateExport" },
            { tag: "report, exported anyway", run: a => a.exportReport(), kind: "report",
              answer: "outOfDateExport" },
            { tag: "summary, exported anyway", run: a => a.exportSheetSummary(1),
              kind: "sheetSummary", answer: "outOfDateExport" },
            { tag: "dxf, cancelled", run: a => a.exportDxf(), kind: "dxf",
              answer: "outOfDateCancel" },
            { tag: "dxf, Escape", run: a => a.exportDxf(), kind: "dxf", answer: "" }
        ]
    }
    function test_outOfDateExportAsksFirst(data) {
        nester.resultOutOfDate = true
        const actions = createTemporaryObject(recordingComponent, testCase)
        const question = part(actions, "outOfDateExportDialog")
        data.run(actions)
        tryCompare(question, "opened", true)
        compare(question.title, "Export an out-of-date nest?")
        compare(question.contentItem.text,
                "The parts, sheets, part spacing or edge margins changed after this nest was "
                + "made, so the file will not match the job as it is now.\n\nNest again to bring "
                + "it up to date, or export this layout as it is.")
        compare(actions.opened, [])
        if (data.answer === "")
            keyClick(Qt.Key_Escape)
        else
            mouseClick(part(question.footer, data.answer))
        tryCompare(question, "visible", false)
        compare(actions.opened, data.answer === "outOfDateExport" ? [data.kind] : [])
        compare(nester.calls, [])
        compare(win.lines, [])
    }

    // A current layout goes straight to its save dialog.
    function test_currentExportAsksNothing() {
        const actions = createTemporaryObject(recordingComponent, testCase)
        actions.exportDxf()
        actions.exportSheetSummary(2)
        compare(actions.opened, ["dxf", "sheetSummary"])
        compare(part(actions, "sheetSummaryDialog").sheetIndex, 2)
        verify(!part(actions, "outOfDateExportDialog").visible)
    }

    function openNewJob(actions) {
        const dialog = part(actions, "newJobDialog")
        actions.newJob()
        tryCompare(dialog, "opened", true)
        return dialog
    }

    function test_newJobDialog() {
        const actions = makeActions()
        const dialog = openNewJob(actions)
        compare(dialog.title, "Start a new job?")
        compare(dialog.contentItem.objectName, "newJobMessage")
        compare(dialog.contentItem.text,
                "This nest is saved in your Jobs list, layout included, and stays there.\n\n"
                + "You will be taken to Jobs, with the parts library cleared and your sheet setup kept.")
        compare(dialog.width, 480)
        mouseClick(part(dialog.footer, "newJobOk"))
        compare(win.log, ["resultCleared", "startNewJob jobs"])
        tryCompare(dialog, "visible", false)
        compare(nester.calls, [], "the shell clears the result, not this item")
    }

    function test_newJobDeclined_data() {
        return [
            { tag: "Escape", how: "escape" },
            { tag: "press outside", how: "outside" },
            { tag: "Cancel", how: "cancel" }
        ]
    }

    function test_newJobDeclined(data) {
        const actions = makeActions()
        const dialog = openNewJob(actions)
        if (data.how === "escape")
            keyClick(Qt.Key_Escape)
        else if (data.how === "outside")
            mouseClick(testCase, 5, 5)
        else
            mouseClick(part(dialog.footer, "newJobCancel"))
        tryCompare(dialog, "visible", false)
        compare(win.log, [])
        compare(nester.calls, [])
    }
}
