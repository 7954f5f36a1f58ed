import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/ui"

// Gallery page of the activity footer, in three timed steps for screenshots: open and empty
// (0–3 s), collapsed with an unread badge (3–6 s), opened by a warning among mixed severities
// (from 6 s).
Rectangle {
    id: page
    color: Theme.window

    Label {
        x: Theme.pagePadding
        y: Theme.pagePadding
        text: (Theme.darkMode ? "Activity panel: dark" : "Activity panel: light") + " — " + page.step
        color: Theme.textStrong
        font.family: Theme.fontDisplay
        font.pixelSize: Theme.fontH2
        font.weight: Theme.weightBold
    }

    property string step: "empty"

    ActivityPanel {
        id: panel
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
    }

    Component.onCompleted: panel.toggle()

    Timer {
        interval: 3000
        running: true
        onTriggered: {
            panel.toggle()
            ActivityLog.append("Imported 12 parts from 4 files.", Toast.Success)
            ActivityLog.append("Autosave: job saved.", Toast.Info)
            ActivityLog.append("Exported DXF to /home/shop/nests/job-2026-01-15.dxf", Toast.Success)
            page.step = "collapsed, 3 unread"
        }
    }
    Timer {
        interval: 6000
        running: true
        onTriggered: {
            ActivityLog.append("Could not read: /home/shop/drawings/bracket-left-rev-C.dxf (no closed outline found; 14 open segments were skipped)", Toast.Error)
            ActivityLog.append("3 of 12 files could not be read — they were skipped.", Toast.Warning)
            page.step = "opened by a warning"
        }
    }
}
