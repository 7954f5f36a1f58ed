import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/app"
import "qrc:/widgets"

// Gallery page of the shell chrome: the side bar with its save-state indicator beside the
// workflow bar at every step, over the fake nester and updater.
//
//   --save=<state>     what the fake engine reports: saving, fresh (a save just shown),
//                      rest (a save after its emphasis), failed, failedLong; default rest
//   --collapsed        the user's icon-only rail
//   --width=<px>       the user's rail width
//   --update           an update is available (the badge on Settings)
//   --window=<px>      the window width the theme sizes by (compact below 1100)
//   --route=<name>     the marked route; default parts
Rectangle {
    id: page
    color: Theme.window

    function option(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
            if (args[i] === "--" + name)
                return "yes"
        }
        return fallback
    }

    readonly property string saveMode: option("save", "rest")

    Component.onCompleted: {
        Theme.windowWidth = parseInt(option("window", "1600"))
        nester.currentJobId = "job-1"
        nester.lastSavedAt = "11:47"
        nester.saveState = "saved"
        if (option("update", "") !== "")
            updater.updateAvailable = true
        const w = parseInt(option("width", "0"))
        if (w > 0)
            appSettings.setValue("ui/sidebarWidth", w)
        if (option("collapsed", "") !== "")
            appSettings.setValue("ui/sidebarCollapsed", true)
        sideBarLoader.active = true
        stateTimer.start()
    }

    Timer {
        id: stateTimer
        interval: 200
        onTriggered: {
            switch (page.saveMode) {
            case "saving":
                nester.saveState = "dirty"
                break
            case "fresh":
                nester.saveState = "saving"
                nester.saveState = "saved"
                break
            case "failed":
                nester.saveError = "Could not write jobs.json: No space left on device."
                nester.saveState = "failed"
                break
            case "failedLong":
                nester.saveError = "Could not write /home/shop/.config/Quillon/Orbelant_V1/jobs/"
                                   + "0f6d0b5e-3c1d-4f7a-9a51-2b0c7e8d9f10.json: No space left on "
                                   + "device. The disk that holds the job data is full, so the "
                                   + "parts of this job could not be saved."
                nester.saveState = "failed"
                break
            default:
                break
            }
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        Loader {
            id: sideBarLoader
            active: false
            Layout.preferredWidth: Theme.sidebarWidth
            Layout.fillHeight: true
            sourceComponent: SideBar {
                currentRoute: page.option("route", "parts")
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: Theme.space7
            spacing: Theme.space4

            Repeater {
                model: [0, 1, 2, 3, 4, 5, -1]
                ColumnLayout {
                    required property int modelData
                    Layout.fillWidth: true
                    spacing: Theme.space1
                    Label {
                        text: "activeStep " + modelData
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                    }
                    WorkflowBar {
                        Layout.fillWidth: true
                        activeStep: modelData
                    }
                }
            }
            Item { Layout.fillHeight: true }
        }
    }
}
