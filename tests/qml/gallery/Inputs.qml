import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/ui"

// Gallery page of the input controls: text fields, combo boxes, spin boxes, check boxes and
// radio buttons at rest, focused, invalid and disabled; an open combo list and an open menu
// with a destructive entry.
Rectangle {
    id: page
    color: Theme.window

    component Heading: Label {
        color: Theme.muted
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontSmall
        font.weight: Theme.weightSemiBold
    }

    ColumnLayout {
        x: Theme.pagePadding
        y: Theme.pagePadding
        spacing: Theme.space4

        Label {
            text: Theme.darkMode ? "Input controls: dark" : "Input controls: light"
            color: Theme.textStrong
            font.family: Theme.fontDisplay
            font.pixelSize: Theme.fontH2
            font.weight: Theme.weightBold
        }

        GridLayout {
            columns: 5
            columnSpacing: Theme.space5
            rowSpacing: Theme.space3

            Heading { text: "" }
            Heading { text: "At rest" }
            Heading { text: "Focused" }
            Heading { text: "Invalid" }
            Heading { text: "Disabled" }

            Heading { text: "Text field" }
            UiTextField { Layout.preferredWidth: 220; placeholderText: "Search parts" }
            UiTextField { id: focusedField; Layout.preferredWidth: 220; text: "Bracket 6 mm" }
            UiTextField { Layout.preferredWidth: 220; text: "Sheet 3000 × 1500"; invalid: true }
            UiTextField { Layout.preferredWidth: 220; text: "Read-only name"; enabled: false }

            Heading { text: "Combo box" }
            UiComboBox { Layout.preferredWidth: 220; model: ["Left \u2192 Right", "Right \u2192 Left"] }
            UiComboBox { Layout.preferredWidth: 220; model: ["Stainless 1.4301"]; editable: true }
            Item { Layout.preferredWidth: 220 }
            UiComboBox { Layout.preferredWidth: 220; model: ["90°"]; enabled: false }

            Heading { text: "Spin box" }
            UiSpinBox { Layout.preferredWidth: 140; value: 5; editable: true }
            UiSpinBox { Layout.preferredWidth: 140; value: 12; to: 500; editable: true }
            Item { Layout.preferredWidth: 140 }
            UiSpinBox { Layout.preferredWidth: 140; value: 2; enabled: false }

            Heading { text: "Check box" }
            UiCheckBox { text: "Mirror parts" }
            UiCheckBox { text: "Dark mode"; checked: true }
            Item { Layout.preferredWidth: 1 }
            UiCheckBox { text: "Default sheet"; checked: true; enabled: false }

            Heading { text: "Radio button" }
            UiRadioButton { text: "Inner parts first" }
            UiRadioButton { text: "Largest first"; checked: true }
            Item { Layout.preferredWidth: 1 }
            UiRadioButton { text: "Locked"; checked: true; enabled: false }
        }

        RowLayout {
            spacing: 300
            Layout.topMargin: Theme.space4
            UiComboBox {
                id: openCombo
                Layout.preferredWidth: 220
                model: ["Steel S235", "Stainless 1.4301", "Aluminium 5754", "Copper", "Brass CuZn37"]
                currentIndex: 1
            }
            Item {
                Layout.preferredWidth: 176
                Layout.preferredHeight: 40
                UiMenu {
                    id: menu
                    UiMenu.Entry { text: "Open" }
                    UiMenu.Entry { text: "Rename" }
                    UiMenu.Entry { text: "Duplicate" }
                    UiMenu.Separator {}
                    UiMenu.Entry { text: "Export report"; enabled: false }
                    UiMenu.Entry { id: deleteEntry; text: "Delete job"; destructive: true }
                }
            }
        }
    }

    Timer {
        interval: 400
        running: true
        onTriggered: {
            openCombo.popup.open()
            openCombo.highlightedIndex
            menu.open()
            focusedField.forceActiveFocus()
        }
    }
}
