import QtQuick
import "../ui"

// The overflow menu of one job, shared by the job card and the jobs table. It only reports
// the choice; the host turns it into an action on its job.
UiMenu {
    id: menu

    signal actionChosen(string action)

    UiMenu.Entry {
        objectName: "renameEntry"
        text: qsTr("Rename")
        onTriggered: menu.actionChosen("rename")
    }
    UiMenu.Entry {
        objectName: "duplicateEntry"
        text: qsTr("Duplicate")
        onTriggered: menu.actionChosen("duplicate")
    }
    UiMenu.Separator {}
    UiMenu.Entry {
        objectName: "deleteEntry"
        text: qsTr("Delete…")
        destructive: true
        onTriggered: menu.actionChosen("delete")
    }
}
