import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"

// A fixed sketch of an export screen: a decorative sheet, output options that nothing reads and
// the interface's status line. Its buttons write no file and touch no job; the real exports are
// made from the Report page.
Item {
    id: page

    signal navigate(string route)

    // The cards take the height the window gives; on a short window they keep what their
    // content needs, and the page scrolls.
    PageScroller {
        objectName: "pageScroller"
        anchors.fill: parent

        ColumnLayout {
            anchors.fill: parent
            spacing: 18

            PageHeader {
                objectName: "pageHeader"
                Layout.fillWidth: true
                title: "Export DXF"
                subtitle: "Choose output format and export options. Backend save dialogs will be linked later."
            }

            GridLayout {
                id: exportGrid
                objectName: "exportGrid"
                // Side by side the options keep their width; where the preview would then be too
                // narrow for its buttons, the options card goes under it instead.
                readonly property bool sideBySide: !Theme.stackPanels
                    && width - 360 - columnSpacing >= previewButtons.implicitWidth + 2 * 22
                Layout.fillWidth: true
                Layout.fillHeight: true
                columns: sideBySide ? 2 : 1
                columnSpacing: Theme.space4
                rowSpacing: Theme.space4

                Rectangle {
                    objectName: "previewCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: previewColumn.Layout.minimumHeight + 2 * 22
                    radius: Theme.radiusMd
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border

                    ColumnLayout {
                        id: previewColumn
                        anchors.fill: parent
                        anchors.margins: 22
                        spacing: 18

                        Label {
                            text: "Export Ready"
                            color: Theme.text
                            font.pixelSize: Theme.fontH2
                            font.bold: true
                        }

                        SheetPreview {
                            objectName: "sheetPreview"
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.minimumHeight: 160
                            seed: 11
                            fillAmount: 0.82
                        }

                        RowLayout {
                            id: previewButtons
                            Layout.fillWidth: true

                            UiButton {
                                objectName: "backButton"
                                text: "Back to Review"
                                icon.source: "qrc:/icons/common/edit.svg"
                                onClicked: page.navigate("review")
                            }
                            Item {
                                Layout.fillWidth: true
                            }
                            UiButton {
                                objectName: "reportButton"
                                text: "Generate Report"
                                icon.source: "qrc:/icons/export/report.svg"
                                onClicked: MockBackend.lastAction = "Report export placeholder clicked"
                            }
                            UiButton {
                                objectName: "dxfButton"
                                primary: true
                                text: "Export DXF"
                                icon.source: "qrc:/icons/common/export.svg"
                                onClicked: MockBackend.markExported()
                            }
                        }
                    }
                }

                Rectangle {
                    objectName: "optionsCard"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: exportGrid.sideBySide ? 360 : -1
                    Layout.minimumHeight: optionsColumn.Layout.minimumHeight + 2 * 18
                    // Side by side the options keep their width and the preview takes the rest.
                    Layout.maximumWidth: exportGrid.sideBySide ? 360 : Number.POSITIVE_INFINITY
                    radius: Theme.radiusMd
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.border

                    ColumnLayout {
                        id: optionsColumn
                        anchors.fill: parent
                        anchors.margins: 18
                        spacing: 15

                        Label {
                            text: "Output Options"
                            color: Theme.text
                            font.pixelSize: Theme.fontH3
                            font.bold: true
                        }
                        UiCheckBox {
                            text: "Include all result sheets"
                            checked: true
                        }
                        UiCheckBox {
                            text: "Stack sheets vertically"
                            checked: true
                        }
                        UiCheckBox {
                            text: "Include part labels"
                            checked: false
                        }
                        UiCheckBox {
                            text: "Export report after DXF"
                            checked: true
                        }
                        UiComboBox {
                            objectName: "formatCombo"
                            Layout.fillWidth: true
                            model: ["DXF R12 (ASCII)", "DXF R14", "PDF report only"]
                            currentIndex: 0
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            Layout.preferredHeight: 1
                            color: Theme.border
                        }
                        Label {
                            text: "Summary"
                            color: Theme.text
                            font.pixelSize: Theme.fontH3
                            font.bold: true
                        }
                        Label {
                            objectName: "summaryLine"
                            Layout.fillWidth: true
                            text: "6 sheets / 241 parts / 74.9% utilization"
                            color: Theme.muted
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            objectName: "statusLine"
                            Layout.fillWidth: true
                            // Status texts may quote a file name.
                            text: MockBackend.lastAction
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            color: Theme.primary
                            wrapMode: Text.WordWrap
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }
        }
    }
}
