import QtQuick
import QtQuick.Controls
import "../theme"

// Stand-in for a page that is still to come: the route's title and a short line saying so.
Item {
    id: page

    property string title: ""

    Column {
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: Theme.pagePadding
        spacing: Theme.space2

        Label {
            objectName: "pageTitle"
            text: page.title
            textFormat: Text.PlainText
            color: Theme.textStrong
            font.family: Theme.fontDisplay
            font.pixelSize: Theme.fontH2
            font.weight: Theme.weightBold
        }
        Label {
            objectName: "pageNotice"
            text: qsTr("This page is not available yet.")
            textFormat: Text.PlainText
            color: Theme.muted
            font.pixelSize: Theme.fontBody
        }
    }
}
