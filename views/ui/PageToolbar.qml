import QtQuick
import QtQuick.Layouts
import "../theme"

// A page's header row: the page header with the page's actions on the right, which drop onto a
// row of their own under the header in a compact window (the same two children reflow).
GridLayout {
    id: root

    property string title: ""
    property string subtitle: ""
    property string badgeText: ""
    property color badgeColor: Theme.success
    default property alias actionItems: actions.data
    property bool wrap: Theme.isCompact

    columns: wrap ? 1 : 2
    columnSpacing: Theme.space4
    rowSpacing: Theme.space3

    PageHeader {
        objectName: "header"
        Layout.fillWidth: true
        title: root.title
        subtitle: root.subtitle
        badgeText: root.badgeText
        badgeColor: root.badgeColor
    }

    RowLayout {
        id: actions
        objectName: "actions"
        spacing: Theme.space2
        Layout.alignment: root.wrap ? Qt.AlignLeft : (Qt.AlignRight | Qt.AlignVCenter)
    }
}
