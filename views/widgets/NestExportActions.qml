import QtQuick
import QtQuick.Controls
import Qt.labs.platform as Platform
import "../theme"
import "../ui"
import "exportFiles.js" as Files

// What can be done with a finished nest: write it as a DXF for the machine, as a PDF report,
// write a one-page PDF of one sheet, or leave it behind and start the next job. Shows nothing
// of its own: the host's buttons call the functions below, which open the save dialogs or the
// new-job question; the files are written by the controller when a dialog is accepted.
Item {
    id: root

    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null

    // Raised just before the result is cleared for a new job, so a host that holds a sheet
    // index can reset it rather than point past the end of an empty list.
    signal resultCleared()

    // The job's name, which the save dialogs make their proposed file names from.
    readonly property string jobName: hasEngine && nester.currentJobName
                                      ? String(nester.currentJobName) : ""

    visible: false

    function exportDxf() {
        requestExport("dxf")
    }

    function exportReport() {
        requestExport("report")
    }

    // A file dialog cannot carry a value from its opening to its acceptance, so the sheet waits
    // on the dialog itself until the next call.
    function exportSheetSummary(index) {
        sheetSummaryDialog.sheetIndex = index
        requestExport("sheetSummary")
    }

    // A layout that no longer matches its job is written only once the user has said so.
    // `kind` is "dxf", "report" or "sheetSummary".
    function requestExport(kind) {
        if (hasEngine && nester.resultOutOfDate === true) {
            outOfDateExportDialog.kind = kind
            outOfDateExportDialog.open()
            return
        }
        openSaveDialog(kind)
    }

    // Each save dialog opens on a file name made from the job's name.
    function openSaveDialog(kind) {
        if (kind === "dxf") {
            _openProposing(dxfDialog, Files.proposedName(jobName, "", "dxf", qsTr("Nest")))
        } else if (kind === "report") {
            _openProposing(reportDialog, Files.proposedName(jobName, qsTr("report"), "pdf",
                                                            qsTr("Nest")))
        } else if (kind === "sheetSummary") {
            const sheet = qsTr("sheet %1").arg(sheetSummaryDialog.sheetIndex + 1)
            _openProposing(sheetSummaryDialog, Files.proposedName(jobName, sheet, "pdf",
                                                                  qsTr("Nest")))
        }
    }

    // Opens a save dialog on a proposed file name in the folder it opens in anyway. A dialog
    // takes a name only as a whole file URL, and only once it is open, so it is given after.
    function _openProposing(dialog, name) {
        dialog.open()
        dialog.currentFile = Files.fileUrl(dialog.folder, name)
    }

    function newJob() {
        newJobDialog.open()
    }

    // Every save dialog's acceptance lands here with the chosen file. `kind` is "dxf", "report"
    // or "sheetSummary". Only a write the controller confirms gets a line of its own: a refusal
    // or failure has already been reported by the controller, naming the file and the cause.
    function exportTo(kind, fileUrl) {
        if (!hasEngine)
            return false
        const file = String(fileUrl)
        let written = false
        let message = ""
        if (kind === "dxf") {
            written = nester.exportDxf(file) === true
            message = qsTr("Exported DXF.")
        } else if (kind === "report") {
            written = nester.exportReport(file) === true
            message = qsTr("Exported report.")
        } else if (kind === "sheetSummary") {
            if (sheetSummaryDialog.sheetIndex < 0)
                return false
            written = nester.exportSheetSummary(file, sheetSummaryDialog.sheetIndex) === true
            message = qsTr("Exported sheet summary.")
        } else {
            return false
        }
        if (written)
            notify(qsTr("%1 Saved as “%2”.").arg(message).arg(Files.fileNameOf(file)),
                   Toast.Success)
        return written
    }

    function notify(msg, level) {
        if (typeof win !== "undefined" && win !== null && typeof win.notify === "function")
            win.notify(msg, level)
    }

    // The nest is already in the Jobs list with its layout; the shell lets the job go before it
    // clears the result view, so that layout survives. No controller call is made here.
    function startNewJob() {
        if (typeof win === "undefined" || win === null || typeof win.startNewJob !== "function")
            return
        resultCleared()
        win.startNewJob("jobs")
    }

    Platform.FileDialog {
        id: dxfDialog
        objectName: "dxfDialog"
        title: qsTr("Export nested sheets as DXF")
        fileMode: Platform.FileDialog.SaveFile
        defaultSuffix: "dxf"
        nameFilters: [qsTr("DXF drawing (*.dxf)"), qsTr("All files (*)")]
        onAccepted: root.exportTo("dxf", file)
    }

    Platform.FileDialog {
        id: reportDialog
        objectName: "reportDialog"
        title: qsTr("Export nest report")
        fileMode: Platform.FileDialog.SaveFile
        defaultSuffix: "pdf"
        nameFilters: [qsTr("PDF document (*.pdf)"), qsTr("All files (*)")]
        onAccepted: root.exportTo("report", file)
    }

    Platform.FileDialog {
        id: sheetSummaryDialog
        objectName: "sheetSummaryDialog"
        property int sheetIndex: -1
        title: qsTr("Export sheet summary")
        fileMode: Platform.FileDialog.SaveFile
        defaultSuffix: "pdf"
        nameFilters: [qsTr("PDF document (*.pdf)"), qsTr("All files (*)")]
        onAccepted: root.exportTo("sheetSummary", file)
    }

    // Asked before an out-of-date layout goes to a file: a shop cuts what the file says. Built
    // as the new-job question below is.
    Dialog {
        id: outOfDateExportDialog
        objectName: "outOfDateExportDialog"
        // The export waiting for the answer.
        property string kind: ""
        anchors.centerIn: Overlay.overlay
        modal: true
        width: Math.min(480, (root.Window.window ? root.Window.window.width : 560) - 80)
        padding: 22
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: qsTr("Export an out-of-date nest?")

        background: Rectangle {
            radius: Theme.radiusLg
            color: Theme.surface
            border.width: Theme.borderWidth
            border.color: Theme.divider
        }

        header: Label {
            text: outOfDateExportDialog.title
            textFormat: Text.PlainText
            font.preferShaping: false
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontH3
            font.bold: true
            leftPadding: 22
            rightPadding: 22
            topPadding: 20
            bottomPadding: 6
        }

        contentItem: Label {
            objectName: "outOfDateExportMessage"
            text: qsTr("The parts, sheets, part spacing or edge margins changed after this nest was made, so the file will not match the job as it is now.\n\nNest again to bring it up to date, or export this layout as it is.")
            textFormat: Text.PlainText
            font.preferShaping: false
            wrapMode: Text.WordWrap
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
        }

        footer: Item {
            implicitHeight: 64

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 22
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                UiButton {
                    objectName: "outOfDateCancel"
                    text: qsTr("Cancel")
                    onClicked: outOfDateExportDialog.close()
                }
                UiButton {
                    objectName: "outOfDateExport"
                    primary: true
                    text: qsTr("Export Anyway")
                    onClicked: {
                        outOfDateExportDialog.close()
                        root.openSaveDialog(outOfDateExportDialog.kind)
                    }
                }
            }
        }
    }

    // A plain yes-or-no question: nothing is lost by moving on. The "Basic" style draws no
    // themed dialog surface, so every part of the dialog is given here.
    Dialog {
        id: newJobDialog
        objectName: "newJobDialog"
        anchors.centerIn: Overlay.overlay
        modal: true
        width: Math.min(480, (root.Window.window ? root.Window.window.width : 560) - 80)
        padding: 22
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: qsTr("Start a new job?")

        background: Rectangle {
            radius: Theme.radiusLg
            color: Theme.surface
            border.width: Theme.borderWidth
            border.color: Theme.divider
        }

        header: Label {
            objectName: "newJobTitle"
            text: newJobDialog.title
            textFormat: Text.PlainText
            font.preferShaping: false
            elide: Text.ElideRight
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontH3
            font.bold: true
            leftPadding: 22
            rightPadding: 22
            topPadding: 20
            bottomPadding: 6
        }

        contentItem: Label {
            objectName: "newJobMessage"
            text: qsTr("This nest is saved in your Jobs list, layout included, and stays there.\n\nYou will be taken to Jobs, with the parts library cleared and your sheet setup kept.")
            textFormat: Text.PlainText
            font.preferShaping: false
            wrapMode: Text.WordWrap
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
        }

        footer: Item {
            implicitHeight: 64

            Row {
                anchors.right: parent.right
                anchors.rightMargin: 22
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10

                UiButton {
                    objectName: "newJobCancel"
                    text: qsTr("Cancel")
                    onClicked: newJobDialog.close()
                }
                UiButton {
                    objectName: "newJobOk"
                    primary: true
                    text: qsTr("OK")
                    onClicked: {
                        root.startNewJob()
                        newJobDialog.close()
                    }
                }
            }
        }
    }
}
