import QtQuick
import QtQuick.Window

// The start-up splash, in an engine of its own before anything else of the interface exists:
// it needs nothing but QtQuick and keeps its colours and sizes to itself. Start-up writes
// `progress`, `status` and `mainReady` and polls `done`. The bar shows the smaller of the real
// progress and the time elapsed against `minDuration`, never moving back.
Window {
    id: root

    property real progress: 0.0
    property string status: qsTr("Starting Orbelant")
    property bool mainReady: false
    property int minDuration: 4000
    property real shown: 0.0
    readonly property real startedAt: Date.now()
    readonly property real imageAspect: 1300 / 873
    property bool done: false
    readonly property string fontFamily: typeof splashFont !== "undefined" && splashFont
                                         ? splashFont : "Segoe UI"
    // The clock of the pacing; a test drives it.
    property var now: function () { return Date.now() }

    function tick() {
        const byTime = Math.min(1, (root.now() - startedAt) / minDuration)
        const byWork = Math.max(0, Math.min(1, progress))
        shown = Math.max(shown, Math.min(byTime, byWork))
        if (shown >= 1 && mainReady) {
            ticker.stop()
            doneDelay.start()
        }
    }

    flags: Qt.SplashScreen | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    color: "transparent"
    title: "Orbelant"
    width: Math.round(Math.min(720, Screen.width * 0.42))
    height: Math.round(width / imageAspect)
    x: Screen.virtualX + Math.round((Screen.width - width) / 2)
    y: Screen.virtualY + Math.round((Screen.height - height) / 2)
    visible: true

    Timer {
        id: ticker
        objectName: "ticker"
        interval: 16
        repeat: true
        running: true
        onTriggered: root.tick()
    }
    Timer {
        id: doneDelay
        objectName: "doneDelay"
        interval: 400
        onTriggered: root.done = true
    }

    Image {
        id: art
        anchors.fill: parent
        source: "qrc:/images/brand/splash.png"
        fillMode: Image.PreserveAspectFit
        smooth: true
        mipmap: true
    }

    Text {
        id: statusText
        objectName: "statusText"
        anchors.horizontalCenter: track.horizontalCenter
        anchors.bottom: track.top
        anchors.bottomMargin: Math.round(root.height * 0.026)
        color: "#E6F1FF"
        font.family: root.fontFamily
        font.pixelSize: Math.max(10, Math.round(root.width * 0.0115))
        font.letterSpacing: root.width * 0.0042
        renderType: Text.QtRendering
        textFormat: Text.PlainText
        font.preferShaping: false
        text: root.shown >= 1 ? qsTr("READY") : (root.status + "\u2026").toUpperCase()
    }

    Rectangle {
        id: track
        objectName: "track"
        x: Math.round(root.width * 0.3369)
        y: Math.round(root.height * 0.8342)
        width: Math.round(root.width * 0.3138)
        height: Math.max(4, Math.round(root.height * 0.0118))
        radius: height / 2
        color: "#1F3656"
        z: 1

        Rectangle {
            id: fill
            objectName: "fill"
            height: parent.height
            radius: parent.radius
            width: parent.width * root.shown
            visible: width > 0.5
            clip: true
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0.0; color: "#1A8CFF" }
                GradientStop { position: 1.0; color: "#16C8FF" }
            }

            Rectangle {
                id: sheen
                objectName: "sheen"
                width: parent.height * 6
                height: parent.height
                y: 0
                gradient: Gradient {
                    orientation: Gradient.Horizontal
                    GradientStop { position: 0.0; color: "#0016C8FF" }
                    GradientStop { position: 0.5; color: "#66FFFFFF" }
                    GradientStop { position: 1.0; color: "#0016C8FF" }
                }
                // On the render thread, so it keeps moving while start-up blocks the GUI thread.
                XAnimator on x {
                    from: -sheen.width
                    to: track.width
                    duration: 1400
                    loops: Animation.Infinite
                    running: root.visible
                }
            }
        }
    }

    Rectangle {
        objectName: "glow"
        anchors.centerIn: track
        width: track.width + 2 * track.height
        height: 3 * track.height
        radius: height / 2
        color: "#1A8CFF"
        opacity: 0.10
    }

    Text {
        objectName: "percentText"
        anchors.right: track.right
        anchors.top: track.bottom
        anchors.topMargin: Math.round(root.height * 0.012)
        color: "#8FB4E0"
        font.family: root.fontFamily
        font.pixelSize: Math.max(9, Math.round(root.width * 0.0095))
        font.letterSpacing: root.width * 0.0015
        textFormat: Text.PlainText
        font.preferShaping: false
        text: Math.round(root.shown * 100) + "%"
    }
}
