import QtQuick
import QtQuick.Window

// A main window that logs showWorkspace() and quits a little later. `staysHidden` keeps it
// hidden, so it never presents a frame.
Window {
    width: 300
    height: 200
    visible: false
    property bool staysHidden: false

    function showWorkspace() {
        console.info("showWorkspace visible " + visible + " catalogue " + demoJobCatalogue.length
                     + " built " + (appBuildDate instanceof Date && !isNaN(appBuildDate)))
        if (!staysHidden)
            visible = true
        quitTimer.start()
    }
    Timer {
        id: quitTimer
        interval: 600
        onTriggered: Qt.exit(7)
    }
}
