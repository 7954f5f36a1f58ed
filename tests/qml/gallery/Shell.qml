import QtQuick

// The main window on one route: --route=<name>, --restored (the first restore), --width=<px>
// (a restored window of that width, e.g. the compact band). --dark comes from the gallery.
Item {
    id: page
    property var win: null

    function arg(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].indexOf("--" + name + "=") === 0)
                return args[i].substring(name.length + 3)
            if (args[i] === "--" + name)
                return "yes"
        }
        return fallback
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            page.win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
            page.win.showWorkspace()
            page.win.go(page.arg("route", "home"))
            if (page.arg("restored", "") !== "")
                page.win.restoreWindow()
            const width = parseInt(page.arg("width", "0"))
            if (width > 0) {
                page.win.restoreWindow()
                page.win.setWindowRect(Qt.rect(40, 40, width, 720))
            }
        }
    }
}
