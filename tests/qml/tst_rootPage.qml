import QtQuick
import QtQuick.Window
import QtTest
import "qrc:/theme"
import "qrc:/ui"

TestCase {
    id: testCase
    name: "RootPage"
    when: windowShown

    property var win: null

    function init() {
        windowHelper.geometry = Qt.rect(0, 0, 1920, 1040)
        const component = Qt.createComponent("qrc:/app/RootPage.qml")
        compare(component.status, Component.Ready, component.errorString())
        win = component.createObject(null)
        verify(win)
    }
    function cleanup() {
        win.destroy()
        win = null
        ActivityLog.clear()
        Theme.darkMode = false
    }

    function rectOf(w) { return [w.x, w.y, w.width, w.height] }

    function test_createdHiddenOnHome() {
        verify(!win.visible)
        compare(win.currentPage, "home")
        verify(win.pageRouter.item)
        compare(win.width, 1440)
        compare(Theme.windowWidth, 1440)
    }

    function test_showWorkspaceFillsTheUsableArea() {
        win.showWorkspace()
        verify(win.visible)
        verify(win.appMaximized)
        compare(rectOf(win), [0, 0, 1920, 1040])
        compare(Theme.windowWidth, 1920)
    }

    // The first restore after start-up has nothing saved: the centred default.
    function test_firstRestore_data() {
        return [
            { tag: "1920x1040", area: Qt.rect(0, 0, 1920, 1040), rect: [240, 78, 1440, 884] },
            { tag: "1366x728", area: Qt.rect(0, 0, 1366, 728), rect: [103, 44, 1161, 640] }
        ]
    }
    function test_firstRestore(data) {
        windowHelper.geometry = data.area
        win.showWorkspace()
        win.toggleMaximized()
        verify(!win.appMaximized)
        compare(rectOf(win), data.rect)
    }

    function test_savedRectangleComesBack() {
        win.showWorkspace()
        win.restoreWindow()
        win.setWindowRect(Qt.rect(50, 60, 1000, 700))
        win.maximizeWindow()
        compare(rectOf(win), [0, 0, 1920, 1040])
        win.restoreWindow()
        compare(rectOf(win), [50, 60, 1000, 700])
    }

    function test_emptyHelperAnswerUsesTheWholeScreen() {
        windowHelper.geometry = Qt.rect(0, 0, 0, 0)
        const area = win.usableArea()
        compare([area.x, area.y, area.width, area.height],
                [win.screen.virtualX, win.screen.virtualY, win.screen.width, win.screen.height])
    }

    // A window the system maximised is taken back into the program's own maximise; the
    // rectangle saved before is kept.
    function test_systemMaximisedKeepsTheSavedRectangle() {
        win.showWorkspace()
        win.restoreWindow()
        win.setWindowRect(Qt.rect(50, 60, 1000, 700))
        win.maximizeWindow()
        win.appMaximized = false
        win.visibility = Window.Maximized
        win.maximizeWindow()
        verify(win.appMaximized)
        verify(win.visibility !== Window.Maximized)
        compare([win.normalGeometry.x, win.normalGeometry.y, win.normalGeometry.width,
                 win.normalGeometry.height], [50, 60, 1000, 700])
    }

    function test_importSummary_data() {
        return [
            { tag: "with failures", added: 5, failed: 2, text: "Imported 3 part(s); 2 file(s) could not be read.",
              severity: Toast.Warning },
            { tag: "all read", added: 4, failed: 0, text: "Imported 4 part(s).", severity: Toast.Success },
            { tag: "nothing", added: 0, failed: 0, text: "", severity: -1 }
        ]
    }
    function test_importSummary(data) {
        partImporter.importFinished(data.added, data.failed)
        if (data.text === "") {
            compare(ActivityLog.entries.length, 0)
            return
        }
        compare(ActivityLog.entries.length, 1)
        compare(ActivityLog.entries[0].message, data.text)
        compare(ActivityLog.entries[0].severity, data.severity)
    }

    function test_controllerMessagesReachTheLog() {
        nester.errorReported("Disk full.")
        nester.errorReported("Disk full.")
        nester.noticeReported("Run finished.")
        partImporter.noticeReported("Import cancelled while reading b.dxf \u2014 2 file(s) not imported.")
        win.notify("Exported DXF.")
        win.notify("")
        // Newest first; repeats are kept, the empty message is dropped.
        compare(ActivityLog.entries.map(function (e) { return e.message + "/" + e.severity }),
                ["Exported DXF./" + Toast.Info,
                 "Import cancelled while reading b.dxf \u2014 2 file(s) not imported./" + Toast.Info,
                 "Run finished./" + Toast.Info, "Disk full./" + Toast.Error, "Disk full./" + Toast.Error])
    }

    function test_unknownRouteIsRefused() {
        ignoreWarning("Unknown route: import")
        const page = win.pageRouter.item
        win.go("import")
        compare(win.currentPage, "home")
        verify(win.pageRouter.item === page)
    }

    function test_goingToTheShownRouteRebuildsNothing() {
        win.go("nest")
        const page = win.pageRouter.item
        win.go("nest")
        verify(win.pageRouter.item === page)
        win.goWorkflow(3)
        compare(win.currentPage, "review")
    }

    // The tour runs once the workspace is shown and builds every page in table order.
    function test_pageTourVisitsEveryRoute() {
        const loaded = []
        win.pageRouter.loaded.connect(function () { loaded.push(win.pageRouter.route) })
        win.smokePages = true
        verify(!win.smokeTimer.running)
        win.showWorkspace()
        verify(win.smokeTimer.running)
        tryVerify(function () { return loaded.length === 8 }, 3000)
        win.smokeTimer.stop()
        compare(loaded, ["jobs", "parts", "sheets", "nest", "settings", "review", "report", "export"])
    }
}
