import QtQuick
import "../theme"

// The marks beside a result sheet's name on the review page: the repeat badge of a layout cut
// on several sheets (grouped views only) and the Full/Partial pill.
Row {
    id: root

    // The review page, which owns the sheet list and the grouping.
    property Item host: null
    property int sheetIndex: -1

    readonly property var sheet: host && sheetIndex >= 0 && sheetIndex < host.sheetCount
                                 ? host.sheets[sheetIndex] : null
    readonly property int repeats: sheet && Number(sheet.nestQty) > 1 ? Number(sheet.nestQty) : 1
    readonly property bool full: host !== null && host.sheetIsFull(sheetIndex)

    spacing: Theme.space2

    Rectangle {
        objectName: "repeatBadge"
        visible: root.host !== null && root.host.groupNests && root.repeats > 1
        anchors.verticalCenter: parent.verticalCenter
        width: repeatText.implicitWidth + 2 * Theme.space2
        height: repeatText.implicitHeight + Theme.space1
        radius: Theme.radiusSm
        color: Theme.primary

        Text {
            id: repeatText
            objectName: "repeatText"
            anchors.centerIn: parent
            text: "× " + root.repeats
            color: Theme.textOnPrimary
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            font.bold: true
        }
    }

    Rectangle {
        objectName: "statePill"
        visible: root.sheet !== null
        anchors.verticalCenter: parent.verticalCenter
        width: pillText.implicitWidth + 2 * Theme.space2
        height: 22
        radius: Theme.radiusPill
        color: root.full ? Theme.successSoft : Theme.warningSoft

        Text {
            id: pillText
            objectName: "pillText"
            anchors.centerIn: parent
            text: root.full ? qsTr("Full") : qsTr("Partial")
            color: root.full ? Theme.success : Theme.warning
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            font.bold: true
        }
    }
}
