import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"

// The one working window: frameless, with its own maximised state (a frameless window that the
// system has maximised cannot be resized back from the program). Created hidden; start-up puts
// it on screen with showWorkspace().
ApplicationWindow {
    id: win

    width: 1440
    height: 900
    minimumWidth: 880
    minimumHeight: 640
    visible: false
    flags: Qt.Window | Qt.FramelessWindowHint
    title: "Orbelant V1"
    color: Theme.window
    font.family: Theme.fontUi
    font.pixelSize: Theme.fontMedium_

    property bool appMaximized: false
    property rect normalGeometry: Qt.rect(0, 0, 0, 0)
    property string currentPage: Routes.defaultRoute
    readonly property bool importing: typeof partImporter !== "undefined" && partImporter !== null
                                      ? partImporter.importing === true : false

    property bool smokePages: Qt.application.arguments.indexOf("--smoke-pages") >= 0
    property int smokeIndex: 0
    property alias smokeTimer: smokeTimer
    property alias pageRouter: pageRouter

    function usableArea() {
        if (typeof windowHelper !== "undefined" && windowHelper !== null) {
            const r = windowHelper.availableGeometry(win)
            if (r && r.width > 0 && r.height > 0)
                return Qt.rect(r.x, r.y, r.width, r.height)
        }
        return Qt.rect(win.screen.virtualX, win.screen.virtualY, win.screen.width, win.screen.height)
    }
    function setWindowRect(r) {
        win.x = r.x
        win.y = r.y
        win.width = r.width
        win.height = r.height
    }
    function maximizeWindow() {
        if (!appMaximized && win.visibility === Window.Windowed)
            normalGeometry = Qt.rect(win.x, win.y, win.width, win.height)
        appMaximized = true
        if (win.visibility === Window.Maximized || win.visibility === Window.FullScreen)
            win.visibility = Window.Windowed
        setWindowRect(usableArea())
    }
    // Halves round up, as Math.round does.
    function restoreWindow() {
        const a = usableArea()
        let g = normalGeometry
        if (g.width < minimumWidth || g.height < minimumHeight
                || g.width >= a.width || g.height >= a.height) {
            const w = Math.max(880, Math.min(1440, Math.round(a.width * 0.85)))
            const h = Math.max(640, Math.min(900, Math.round(a.height * 0.85)))
            g = Qt.rect(a.x + Math.round((a.width - w) / 2), a.y + Math.round((a.height - h) / 2), w, h)
        }
        appMaximized = false
        setWindowRect(g)
    }
    function toggleMaximized() {
        if (appMaximized)
            restoreWindow()
        else
            maximizeWindow()
    }
    function showWorkspace() {
        maximizeWindow()
        visible = true
        // The page tour starts once the window is on screen, so every page is painted.
        if (smokePages && !smokeTimer.running)
            smokeTimer.start()
    }
    function notify(message, level) {
        ActivityLog.append(message, level === undefined ? Toast.Info : level)
    }
    function notifyAsk(message, level) {
        notify(message, level)
    }

    function go(route) {
        if (!Routes.exists(route)) {
            console.warn("Unknown route:", route)
            return
        }
        currentPage = route
    }
    function goWorkflow(step) {
        go(Routes.workflowRoute(step))
    }

    Binding {
        target: Theme
        property: "windowWidth"
        value: win.width
    }

    Connections {
        target: typeof nester !== "undefined" ? nester : null
        ignoreUnknownSignals: true
        function onErrorReported(message) { ActivityLog.append(message, Toast.Error) }
        function onNoticeReported(message) { ActivityLog.append(message, Toast.Info) }
    }
    Connections {
        target: typeof partImporter !== "undefined" ? partImporter : null
        ignoreUnknownSignals: true
        function onImportFinished(added, failed) {
            if (added === 0 && failed === 0)
                return
            if (failed > 0)
                win.notify(qsTr("Imported %1 part(s); %2 file(s) could not be read.")
                           .arg(added - failed).arg(failed), Toast.Warning)
            else
                win.notify(qsTr("Imported %1 part(s).").arg(added), Toast.Success)
        }
    }

    Timer {
        id: smokeTimer
        interval: 180
        repeat: true
        running: false
        onTriggered: {
            if (win.smokeIndex >= Routes.allNames.length) {
                stop()
                Qt.quit()
                return
            }
            win.currentPage = Routes.allNames[win.smokeIndex]
            win.smokeIndex += 1
        }
    }

    RowLayout {
        id: shell
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: titleBar.bottom
        anchors.bottom: parent.bottom
        spacing: 0

        SideBar {
            id: sideBar
            objectName: "sideBar"
            Layout.preferredWidth: Theme.sidebarWidth
            Layout.fillHeight: true
            currentRoute: win.currentPage
            onNavigate: function (route) { win.go(route) }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            PageRouter {
                id: pageRouter
                objectName: "pageRouter"
                Layout.fillWidth: true
                Layout.fillHeight: true
                route: win.currentPage
                onNavigate: function (route) { win.go(route) }
                onWorkflowStep: function (step) { win.goWorkflow(step) }
            }
            ActivityPanel {
                id: activityPanel
                objectName: "activityPanel"
                Layout.fillWidth: true
            }
        }
    }

    TitleBar {
        id: titleBar
        objectName: "titleBar"
        z: 100
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        targetWindow: win
    }

    // Above the title bar, so a press on the outer border resizes instead of moving.
    WindowResizer {
        objectName: "windowResizer"
        z: 2000
        targetWindow: win
    }

    // Busy overlay: work that blocks the GUI thread (saving a draft, clearing the library,
    // opening a job) goes through runBusy, which puts the overlay on screen first, runs the work
    // 40 ms later and takes the overlay down on the second frame after it, once the page the
    // work went to has painted. A failsafe takes it down when no frames come. Actions are not
    // queued: a second call before the first work started replaces it.
    property string busyText: ""
    property var _busyWork: null
    property int _busyFramesLeft: 0
    property real _busyStartedAt: 0
    property alias busyOverlay: busyOverlay

    function runBusy(text, work) {
        _busyFramesLeft = 0
        busyFailsafe.stop()
        busyText = text
        _busyWork = work
        busyStart.restart()
    }
    function finishBusy() {
        busyFailsafe.stop()
        _busyFramesLeft = 0
        if (busyText !== "" && _busyStartedAt > 0)
            console.info("[open] " + busyText + " finished in " + (Date.now() - _busyStartedAt)
                         + " ms (incl. first paint)")
        _busyStartedAt = 0
        busyText = ""
    }

    onAfterAnimating: {
        if (_busyFramesLeft <= 0)
            return
        _busyFramesLeft -= 1
        if (_busyFramesLeft === 0)
            finishBusy()
    }

    Timer {
        id: busyStart
        interval: 40
        onTriggered: {
            const work = win._busyWork
            win._busyWork = null
            const startedAt = Date.now()
            // A throwing work still starts the countdown; its error goes to the engine's output.
            try {
                if (typeof work === "function")
                    work()
            } finally {
                win._busyStartedAt = startedAt
                win._busyFramesLeft = 2
                busyFailsafe.restart()
            }
        }
    }
    Timer {
        id: busyFailsafe
        interval: 3000
        onTriggered: win.finishBusy()
    }

    Rectangle {
        id: busyOverlay
        objectName: "busyOverlay"
        anchors.fill: parent
        z: 10000
        visible: win.busyText !== "" || win.importing
        color: Qt.rgba(0, 0, 0, 0.28)

        readonly property bool _hasImporter: typeof partImporter !== "undefined"
                                             && partImporter !== null
        readonly property int _importDone: win.importing && _hasImporter ? partImporter.importDone : 0
        readonly property int _importTotal: win.importing && _hasImporter ? partImporter.importTotal
                                                                          : 0

        // Takes every press, wheel turn and hover, so nothing beneath can start another action.
        MouseArea {
            objectName: "busyInputTrap"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: function (wheel) { wheel.accepted = true }
        }

        Rectangle {
            objectName: "busyCard"
            anchors.centerIn: parent
            width: Math.min(420, busyOverlay.width - 64)
            height: busyColumn.implicitHeight + 44
            radius: Theme.radiusLg
            color: Theme.surface
            border.width: Theme.borderWidth
            border.color: Theme.divider

            ColumnLayout {
                id: busyColumn
                anchors.fill: parent
                anchors.margins: 22
                spacing: 12

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12

                    // The style's own controls, inked from the theme so they read in dark mode.
                    BusyIndicator {
                        Layout.preferredWidth: 32
                        Layout.preferredHeight: 32
                        running: busyOverlay.visible
                        palette.dark: Theme.primary
                    }
                    Label {
                        objectName: "busyLabel"
                        Layout.fillWidth: true
                        // Carries job names.
                        textFormat: Text.PlainText
                        text: win.importing
                              ? qsTr("Reading files %1 of %2")
                                .arg(Math.min(busyOverlay._importDone + 1, busyOverlay._importTotal))
                                .arg(busyOverlay._importTotal)
                              : win.busyText
                        color: Theme.text
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                        font.weight: Font.DemiBold
                        wrapMode: Text.Wrap
                    }
                }
                Label {
                    objectName: "busyFile"
                    Layout.fillWidth: true
                    visible: win.importing
                    textFormat: Text.PlainText
                    text: win.importing && busyOverlay._hasImporter
                          ? String(partImporter.importCurrentFile) : ""
                    color: Theme.muted
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontBody
                    elide: Text.ElideMiddle
                }
                ProgressBar {
                    objectName: "busyProgress"
                    Layout.fillWidth: true
                    visible: win.importing
                    from: 0
                    to: win.importing ? Math.max(1, busyOverlay._importTotal) : 1
                    value: win.importing ? busyOverlay._importDone : 0
                    palette.dark: Theme.primary
                    palette.midlight: Theme.border
                }
                UiButton {
                    objectName: "busyStop"
                    Layout.alignment: Qt.AlignRight
                    visible: win.importing
                    text: qsTr("Stop")
                    onClicked: {
                        if (busyOverlay._hasImporter)
                            partImporter.cancelImport()
                    }
                }
            }
        }
    }
}
