import QtQuick
import "qrc:/theme"
import "qrc:/pages"

// Gallery page of the settings page, with the harness's fake updater in a chosen state.
//
//   --update=idle|checking|upToDate|available|downloading|ready|error|error-known|required|
//            skipped|none   the updater's state ("none": the page without an updater)
//   --scroll=N            the page scrolled down by N pixels
//   --leadin=None         the lead-in type, to show the disabled rows
//   --clamp=off           the clamp zone switched off, to show its disabled rows
//   --shell               the page on the route "settings" of the main window, with the same
//                         updater state (the side bar's badge included)
Rectangle {
    id: gallery
    color: Theme.window

    function option(name) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
        }
        return ""
    }

    readonly property string update: option("update") || "available"
    readonly property bool inShell: Qt.application.arguments.indexOf("--shell") >= 0
    property var win: null

    // The main window writes the width the responsive rules read; here the gallery does.
    Binding {
        target: Theme
        property: "windowWidth"
        value: gallery.width
        when: !gallery.inShell && gallery.width > 0
    }

    // A known update as a check announces it.
    function announce() {
        updater.latestVersion = "1.4.2"
        updater.updateAvailable = true
        updater.releaseDate = "2 Dec 2026"
        updater.downloadSize = 52428800
        updater.releaseNotes = "Faster nesting of large jobs.\nRemnant lengths shown in the report."
    }

    Component.onCompleted: {
        nester.minReusableRemnant = 500
        updater.currentVersion = "1.3.0"
        updater.lastChecked = "15 Dec 2026, 09:12"
        const u = update
        if (u === "available" || u === "downloading" || u === "ready" || u === "error-known"
                || u === "required" || u === "skipped" || u === "checking")
            announce()
        if (u === "required")
            updater.required = true
        if (u === "skipped")
            updater.skipped = true
        if (u === "downloading")
            updater.progress = 0.424
        if (u === "ready")
            updater.progress = 1
        if (u === "error" || u === "error-known")
            updater.errorString = "Could not reach the update server. Check the internet connection and try again."
        updater.state = u === "error-known" ? "error"
                      : (u === "required" || u === "skipped") ? "available"
                      : u === "none" ? "idle" : u
        if (option("leadin") !== "")
            MockBackend.leadInType = option("leadin")
        if (option("clamp") === "off")
            MockBackend.clampZoneEnabled = false
        if (inShell) {
            shellTimer.start()
        } else if (option("scroll") !== "") {
            Qt.callLater(() => settingsPage.contentY = Number(option("scroll")))
        }
    }

    // The main window opens after the gallery's own window, so that it is shown on top.
    Timer {
        id: shellTimer
        interval: 100
        onTriggered: {
            gallery.win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
            gallery.win.showWorkspace()
            gallery.win.go("settings")
        }
    }

    SettingsPage {
        id: settingsPage
        anchors.fill: parent
        visible: !gallery.inShell
        updaterObject: gallery.update === "none" ? null : updater
    }
}
