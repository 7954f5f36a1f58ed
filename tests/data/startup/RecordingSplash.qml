import QtQuick
import QtQuick.Window

// A splash that logs what start-up writes into it. `neverDone` keeps `done` false, `startHidden`
// never shows the window, so it never presents a frame.
Window {
    property real progress: 0
    property string status: ""
    property bool mainReady: false
    property bool done: false
    property bool neverDone: false
    property bool startHidden: false

    width: 200
    height: 100
    visible: !startHidden

    onStatusChanged: console.info("step " + progress + " " + status + " @" + Date.now())
    onMainReadyChanged: {
        console.info("mainReady progress " + progress)
        if (!neverDone)
            done = true
    }
    onVisibleChanged: if (!visible) console.info("splash hidden")
    Component.onCompleted: console.info("splash created font " + splashFont)
}
