import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/ui"

// Gallery page of the buttons, cards, headers and toolbar groups.
Rectangle {
    id: page
    color: Theme.window

    readonly property url sampleIcon: "qrc:/icons/common/export.svg"
    readonly property url nextIcon: "qrc:/icons/common/next.svg"

    component Caption: Label {
        color: Theme.muted
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontTiny
        Layout.preferredWidth: 110
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Theme.pagePadding
        spacing: Theme.space5

        PageToolbar {
            Layout.fillWidth: true
            title: Theme.darkMode ? "Controls: dark" : "Controls: light"
            subtitle: "Every button variant at rest, disabled and busy; hover one with the pointer."
            badgeText: "OK"
            wrap: false
            UiButton { text: "Import files"; primary: true; icon.source: page.sampleIcon }
            UiButton { text: "Clear"; quiet: true; danger: true }
        }

        GridLayout {
            columns: 8
            columnSpacing: Theme.space3
            rowSpacing: Theme.space3

            Caption { text: "rest" }
            UiButton { objectName: "hoverTarget"; text: "Primary"; primary: true; icon.source: page.sampleIcon }
            UiButton { text: "Danger"; danger: true }
            UiButton { text: "Warning"; warning: true; icon.source: page.sampleIcon }
            UiButton { text: "Quiet"; quiet: true }
            UiButton { text: "Delete"; quiet: true; danger: true }
            UiButton { text: "Plain"; icon.source: page.sampleIcon }
            UiButton { text: "Continue"; primary: true; trailingIcon: page.nextIcon; Layout.preferredWidth: 180 }

            Caption { text: "disabled" }
            UiButton { text: "Primary"; primary: true; enabled: false; icon.source: page.sampleIcon }
            UiButton { text: "Danger"; danger: true; enabled: false }
            UiButton { text: "Warning"; warning: true; enabled: false; icon.source: page.sampleIcon }
            UiButton { text: "Quiet"; quiet: true; enabled: false }
            UiButton { text: "Delete"; quiet: true; danger: true; enabled: false }
            UiButton { text: "Plain"; enabled: false; icon.source: page.sampleIcon }
            UiButton { text: "Continue"; primary: true; enabled: false; trailingIcon: page.nextIcon; Layout.preferredWidth: 180 }

            Caption { text: "busy" }
            UiButton { text: "Checking…"; primary: true; busy: true; icon.source: page.sampleIcon }
            UiButton { text: "Danger"; danger: true; busy: true }
            UiButton { text: "Warning"; warning: true; busy: true }
            UiButton { text: "Quiet"; quiet: true; busy: true }
            UiButton { text: "Check for updates"; busy: true }
            UiButton { text: "PDF report"; iconTile: true; icon.source: "qrc:/icons/export/report.svg"; icon.color: Theme.danger }
            UiButton { text: "Cutting DXF"; iconTile: true; enabled: false; icon.source: "qrc:/icons/export/dxf.svg"; icon.color: Theme.success }
        }

        RowLayout {
            spacing: Theme.space6

            Repeater {
                model: [ { level: 0, hovered: false }, { level: 0, hovered: true },
                         { level: 1, hovered: false }, { level: 1, hovered: true },
                         { level: 2, hovered: false } ]
                Card {
                    Layout.preferredWidth: 170
                    Layout.preferredHeight: 84
                    level: modelData.level
                    hovered: modelData.hovered
                    Label {
                        anchors.centerIn: parent
                        text: "level " + modelData.level + (modelData.hovered ? ", hovered" : "")
                        color: Theme.text
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                    }
                }
            }

            ColumnLayout {
                spacing: Theme.space2
                RowLayout {
                    RunControlButton { glyph: "\u25B6"; accent: Theme.success; ToolTip.text: "Start nesting" }
                    RunControlButton { glyph: "\u25A0"; accent: Theme.danger; ToolTip.text: "Stop nesting" }
                    RunControlButton { glyph: "\u25B6"; accent: Theme.success; enabled: false }
                }
                RowLayout {
                    spacing: 0
                    TitleIconButton { iconKind: Theme.darkMode ? "sun" : "moon"; ToolTip.text: "Theme" }
                    TitleIconButton { iconKind: "minimize" }
                    TitleIconButton { iconKind: "maximize" }
                    TitleIconButton { iconKind: "close"; closeButton: true }
                }
            }
        }

        RowLayout {
            spacing: Theme.space6

            Rectangle {
                Layout.preferredWidth: 244
                Layout.preferredHeight: 160
                color: Theme.sidebar
                border.color: Theme.border
                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: Theme.space2
                    spacing: 2
                    NavButton { route: "home"; currentRoute: "home"; iconKind: "home"; text: "Home" }
                    NavButton { route: "jobs"; currentRoute: "home"; iconKind: "jobs"; text: "Jobs" }
                    NavButton { route: "settings"; currentRoute: "home"; iconKind: "settings"; text: "Settings"; badgeText: "1" }
                }
            }

            Card {
                Layout.preferredWidth: 760
                Layout.preferredHeight: 110
                RowLayout {
                    anchors.fill: parent
                    anchors.margins: Theme.space4
                    spacing: Theme.space3
                    ToolbarGroup {
                        title: "Spacing"
                        iconKind: "spacing"
                        UiButton { text: "5 mm"; implicitHeight: Theme.controlHeightSm }
                    }
                    ToolbarGroup {
                        label: "Time limit"
                        iconKind: "clock"
                        UiButton { text: "No limit"; implicitHeight: Theme.controlHeightSm }
                    }
                    ToolbarGroup {
                        title: "Run"
                        iconKind: "nest"
                        highlighted: true
                        highlightAccent: Theme.primary
                        showDivider: false
                        RunControlButton { glyph: "\u25B6"; accent: Theme.success }
                        UiButton { text: "Optimise"; implicitHeight: Theme.controlHeightSm }
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }

        Label {
            text: "Page toolbar, compact (actions under the header):"
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
        PageToolbar {
            Layout.preferredWidth: 700
            title: "Parts library with a long title that would otherwise be squeezed"
            subtitle: "12 parts from 4 files"
            wrap: true
            UiButton { text: "Import files"; primary: true; icon.source: page.sampleIcon }
            UiButton { text: "Clear library"; quiet: true; danger: true }
        }

        Item { Layout.fillHeight: true }
    }
}
