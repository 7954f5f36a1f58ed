import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/ui"
import "qrc:/style/Orbelant" as Styled

// Gallery page of the icon set and the styled tooltip: every kind at its default size in the
// muted tint, in the brand and danger tints and large on the grid, the icons used by URL, and
// open tooltips (one line and wrapped) in the current theme.
Rectangle {
    id: page
    color: Theme.window

    AppIcon { id: probe; visible: false }
    readonly property var kinds: Object.keys(probe.sources)
    readonly property var urlIcons: [
        "common/arrow-left", "common/edit", "common/export", "common/import-dxf", "common/next",
        "common/run", "export/report", "export/dxf", "jobs/create-job"]

    component Caption: Label {
        color: Theme.faint
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontMicro
        horizontalAlignment: Text.AlignHCenter
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pagePadding
        spacing: Theme.space4

        Label {
            text: Theme.darkMode ? "Icons and tooltip: dark" : "Icons and tooltip: light"
            color: Theme.textStrong
            font.family: Theme.fontDisplay
            font.pixelSize: Theme.fontH2
            font.weight: Theme.weightBold
        }

        // Every kind: default size and tint, then primary, danger and text, then large.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: kindGrid.implicitHeight + 2 * Theme.space4
            color: Theme.surface
            radius: Theme.radiusMd
            border.width: Theme.borderWidth
            border.color: Theme.border
            GridLayout {
                id: kindGrid
                anchors.fill: parent
                anchors.margins: Theme.space4
                columns: 12
                columnSpacing: Theme.space3
                rowSpacing: Theme.space3
                Repeater {
                    model: page.kinds
                    ColumnLayout {
                        spacing: 2
                        Layout.preferredWidth: 110
                        RowLayout {
                            Layout.alignment: Qt.AlignHCenter
                            spacing: Theme.space1
                            AppIcon { kind: modelData }
                            AppIcon { kind: modelData; color: Theme.primary }
                            AppIcon { kind: modelData; color: Theme.danger }
                            AppIcon { kind: modelData; color: Theme.text; Layout.preferredWidth: Theme.iconSm; Layout.preferredHeight: Theme.iconSm }
                        }
                        AppIcon {
                            Layout.alignment: Qt.AlignHCenter
                            kind: modelData
                            color: Theme.textStrong
                            Layout.preferredWidth: 48
                            Layout.preferredHeight: 48
                        }
                        Caption { Layout.fillWidth: true; text: modelData }
                    }
                }
            }
        }

        RowLayout {
            spacing: Theme.space5
            Repeater {
                model: page.urlIcons
                ColumnLayout {
                    spacing: 2
                    RowLayout {
                        Layout.alignment: Qt.AlignHCenter
                        IconImage { source: "qrc:/icons/" + modelData + ".svg"; color: Theme.muted; sourceSize: Qt.size(24, 24) }
                        IconImage { source: "qrc:/icons/" + modelData + ".svg"; color: Theme.primary; sourceSize: Qt.size(24, 24) }
                        IconImage { source: "qrc:/icons/" + modelData + ".svg"; color: Theme.textStrong; sourceSize: Qt.size(48, 48) }
                    }
                    Caption { Layout.fillWidth: true; text: modelData }
                }
            }
        }

        // Buttons with open tooltips above them.
        RowLayout {
            Layout.topMargin: 90
            spacing: 420
            Repeater {
                model: [
                    { kind: "minimize", tip: "Minimise" },
                    { kind: "spacing", tip: "Part spacing: the gap the nest keeps between neighbouring parts and from holes, in millimetres. Larger values suit thick stock." },
                    { kind: "alert", tip: "Markup stays text: <b>bold</b> <img src=\"x.png\">" }
                ]
                Rectangle {
                    width: 30; height: 30
                    radius: Theme.radiusSm
                    color: Theme.hoverAlt
                    AppIcon { anchors.centerIn: parent; kind: modelData.kind; width: Theme.iconSm; height: Theme.iconSm }
                    Styled.ToolTip { id: tip; text: modelData.tip; delay: 0; timeout: -1 }
                    // Opened once the window is up: a popup needs its window to open in.
                    Timer { interval: 300; running: true; onTriggered: tip.open() }
                }
            }
        }

        Item { Layout.fillHeight: true }
    }
}
