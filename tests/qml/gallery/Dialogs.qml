import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/ui"

// Gallery page of the question dialog: one tone at a time ("--tone=0|1|2"), with a warning
// strip.
Rectangle {
    id: page
    color: Theme.window

    readonly property int tone: {
        for (const a of Qt.application.arguments) {
            if (a.startsWith("--tone="))
                return Number(a.substring(7))
        }
        return AppDialog.Danger
    }

    Label {
        x: Theme.pagePadding
        y: Theme.pagePadding
        text: "Page content under the dim — tone " + page.tone
        color: Theme.text
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontH2
    }

    AppDialog {
        id: dialog
        tone: page.tone
        title: page.tone === AppDialog.Danger ? "Delete \"Bracket set 4\"?"
             : page.tone === AppDialog.Warning ? "Install the update now?"
             : "A new version is available"
        message: page.tone === AppDialog.Danger
                 ? "The job, its parts and its stored nest are removed from the data folder."
                 : "Orbelant 1.4.0 is ready to download. <b>Release notes</b> stay plain text."
        detail: "Varnisk-data/jobs/1b9d6bcd-bbfd-4b2d-9b5d-ab8dfbbd4bed.json"
        warning: page.tone === AppDialog.Danger ? "This cannot be undone."
                                                : "A nest is running."
        warningDetail: page.tone === AppDialog.Danger
                       ? "Exported PDF and DXF files are kept."
                       : "Installing stops it and the program restarts."
        confirmText: page.tone === AppDialog.Danger ? "Delete Job" : "Install"
        altText: page.tone === AppDialog.Info ? "Later" : ""
        iconKind: page.tone === AppDialog.Info ? "import" : (page.tone === AppDialog.Danger ? "trash" : "alert")
    }

    // The page is put into its window after creation; open once it is there.
    Timer {
        interval: 300
        running: true
        onTriggered: dialog.open()
    }
}
