import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/ui"

// Gallery page of the ground components: the theme's surfaces and inks, a toast of each
// severity (and one with markup in its message, shown literally), and the activity log.
Rectangle {
    id: page
    color: Theme.window

    component Swatch: Rectangle {
        property string label
        implicitWidth: 128
        implicitHeight: 56
        radius: Theme.radiusSm
        border.width: Theme.borderWidth
        border.color: Theme.border
        Label {
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: Theme.space2
            text: parent.label
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pagePadding
        spacing: Theme.space5

        Label {
            text: Theme.darkMode ? "Ground components: dark" : "Ground components: light"
            color: Theme.textStrong
            font.family: Theme.fontDisplay
            font.pixelSize: Theme.fontH2
            font.weight: Theme.weightBold
        }

        Flow {
            Layout.fillWidth: true
            spacing: Theme.space3
            Repeater {
                model: ["window", "surface", "surfaceSoft", "surfaceAlt", "sidebar", "overlay",
                        "primary", "primarySoft", "success", "warning", "danger", "current"]
                Swatch { label: modelData; color: Theme[modelData] }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space3
            Repeater {
                model: 24
                Rectangle {
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    radius: Theme.radiusSm
                    color: Theme.partFillPalette[index]
                    border.width: 2
                    border.color: Theme.partLinePalette[index]
                }
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: Theme.space5
            rowSpacing: Theme.space4

            Repeater {
                model: [
                    { level: Toast.Info, text: "A new version is available." },
                    { level: Toast.Success, text: "Exported DXF to nest-2026-01-15.dxf." },
                    { level: Toast.Warning, text: "3 of 12 files could not be read — they were skipped." },
                    { level: Toast.Error, text: "Autosave failed: the disk is full." },
                    { level: 7, text: "Severity 7 is drawn like information." },
                    { level: Toast.Warning, text: "Markup stays text: <b>bold</b> <img src=\"x.png\"> & \"quotes\"" }
                ]
                Toast {
                    Layout.fillWidth: true
                    Layout.preferredWidth: 520
                    Component.onCompleted: showSticky(modelData.text, modelData.level)
                }
            }
        }

        Label {
            Layout.fillWidth: true
            text: "Activity log: " + ActivityLog.entries.length + " entries, "
                  + ActivityLog.problemCount + " problems, " + ActivityLog.unreadCount + " unread"
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
            Component.onCompleted: {
                ActivityLog.append("Imported 12 parts.", Toast.Success)
                ActivityLog.append("Sheet 2 has no parts.", Toast.Warning)
            }
        }

        Item { Layout.fillHeight: true }
    }
}
