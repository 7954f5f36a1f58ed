import QtQuick
import QtQuick.Window

// A splash that logs what start-up writes into it. `--splash-never-done` keeps `done` false,
// `--splash-hidden` never shows the window, so it never presents a frame.
Window {
    property real progress: 0
    property string status: ""
    property bool mainReady: false
    property bool done: false
    readonly property var args: Qt.application.arguments

    width: 200
    height: 100
    visible: args.indexOf("--splash-hidden") < 0

    onStatusChanged: console.info("step " + progress + " " + status + " @" + Date.now())
    onMainReadyChanged: {
        console.info("mainReady progress " + progress)
        if (args.indexOf("--splash-never-done") < 0)
            done = true
    }
    onVisibleChanged: if (!visible) console.info("splash hidden")
    Component.onCompleted: console.info("splash created font " + splashFont)
}
