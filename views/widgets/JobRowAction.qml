import QtQuick
import QtQuick.Controls
import "../style/Orbelant" as Styled

// A borderless glyph button of the jobs table's actions column. The face is a text glyph so
// that one glyph can take any colour (the favourite star's on and off looks).
ToolButton {
    id: control

    property string symbol: ""
    property string tip: ""
    property color iconColor: "#5B6B85"
    property color hoverColor: "#F6F7FA"
    property color hoverBorderColor: "#C7D7EF"

    signal triggered()

    implicitWidth: 38
    implicitHeight: 38
    padding: 0
    spacing: 0
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    Accessible.name: tip
    property alias toolTip: tipPopup

    Styled.ToolTip {
        id: tipPopup
        visible: control.hovered && control.tip !== ""
        text: control.tip
    }

    onClicked: triggered()

    contentItem: Text {
        text: control.symbol
        textFormat: Text.PlainText
        font.preferShaping: false
        font.family: control.font.family
        font.pixelSize: 20
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: control.hovered ? Qt.darker(control.iconColor, 1.45) : control.iconColor
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    background: Rectangle {
        radius: 8
        color: control.hovered ? control.hoverColor : "transparent"
        border.width: control.hovered ? 1 : 0
        border.color: control.hoverBorderColor
        Behavior on color { ColorAnimation { duration: 120 } }
    }

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }
}
