import QtQuick
import QtQuick.Window

// The resize border of a frameless window: eight invisible grips (four edges, four corners on
// top of them) that hand a left press to the platform's interactive resize. Nothing follows the
// pointer here and the window's geometry is never written, so the edge keeps up even while the
// interface is busy. The grips exist only while the window is an ordinary restored window.
Item {
    id: root

    property var targetWindow: null
    property int margin: 6
    property int cornerSize: 14

    readonly property bool active: !!targetWindow
                                   && targetWindow.visibility === Window.Windowed
                                   && targetWindow.appMaximized !== true

    anchors.fill: parent
    visible: active

    function _startResize(edges) {
        if (targetWindow)
            targetWindow.startSystemResize(edges)
    }

    component Grip: MouseArea {
        property int edges: 0
        enabled: parent !== null && parent.active === true
        acceptedButtons: Qt.LeftButton
        hoverEnabled: true
        onPressed: parent._startResize(edges)
    }

    Grip {
        objectName: "leftGrip"
        edges: Qt.LeftEdge
        cursorShape: Qt.SizeHorCursor
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: root.cornerSize
        anchors.bottomMargin: root.cornerSize
        width: root.margin
    }
    Grip {
        objectName: "rightGrip"
        edges: Qt.RightEdge
        cursorShape: Qt.SizeHorCursor
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.topMargin: root.cornerSize
        anchors.bottomMargin: root.cornerSize
        width: root.margin
    }
    Grip {
        objectName: "topGrip"
        edges: Qt.TopEdge
        cursorShape: Qt.SizeVerCursor
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.cornerSize
        anchors.rightMargin: root.cornerSize
        height: root.margin
    }
    Grip {
        objectName: "bottomGrip"
        edges: Qt.BottomEdge
        cursorShape: Qt.SizeVerCursor
        anchors.bottom: parent.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: root.cornerSize
        anchors.rightMargin: root.cornerSize
        height: root.margin
    }
    Grip {
        objectName: "topLeftGrip"
        edges: Qt.LeftEdge | Qt.TopEdge
        cursorShape: Qt.SizeFDiagCursor
        anchors.left: parent.left
        anchors.top: parent.top
        width: root.cornerSize
        height: root.cornerSize
    }
    Grip {
        objectName: "topRightGrip"
        edges: Qt.RightEdge | Qt.TopEdge
        cursorShape: Qt.SizeBDiagCursor
        anchors.right: parent.right
        anchors.top: parent.top
        width: root.cornerSize
        height: root.cornerSize
    }
    Grip {
        objectName: "bottomLeftGrip"
        edges: Qt.LeftEdge | Qt.BottomEdge
        cursorShape: Qt.SizeBDiagCursor
        anchors.left: parent.left
        anchors.bottom: parent.bottom
        width: root.cornerSize
        height: root.cornerSize
    }
    Grip {
        objectName: "bottomRightGrip"
        edges: Qt.RightEdge | Qt.BottomEdge
        cursorShape: Qt.SizeFDiagCursor
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        width: root.cornerSize
        height: root.cornerSize
    }
}
