import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"

// The compact strip of the five job steps at the top of each step page. It keeps no state of its
// own and never navigates: a click on a step already reached only emits stepClicked, and the
// hosting page turns that into a route. Steps read as done (tick), current (amber with a halo)
// or upcoming (muted); the connectors between them are decoration and take no clicks.
Item {
    id: root

    property int activeStep: 0
    property bool navigable: true
    // One flag per step: which of the steps before the active one the job has really done.
    // Without it every earlier step reads done. An earlier step that is not done keeps its
    // number, not a tick, and still takes a click.
    property var doneSteps: null

    readonly property var steps: [
        { label: qsTr("Parts"), route: "parts" },
        { label: qsTr("Sheet Setup"), route: "sheets" },
        { label: qsTr("Nesting"), route: "nest" },
        { label: qsTr("Review"), route: "review" },
        { label: qsTr("Export"), route: "export" }
    ]

    readonly property int circleSize: Theme.isCompact ? 24 : (Theme.isExpanded ? 34 : 28)
    readonly property int labelSize: Theme.isCompact ? Theme.fontSmall
                                                     : (Theme.isExpanded ? Theme.fontMedium_
                                                                         : Theme.fontBody)
    readonly property int ordinalSize: Theme.isExpanded ? Theme.fontBody : Theme.fontSmall

    signal stepClicked(int step)

    // The spare width goes to the four connectors alike (a layout would share it in proportion
    // to the steps' own widths), never below their minimum.
    readonly property int _connectorMinimum: Theme.isCompact ? 24 : 40
    readonly property real _stepsWidth: {
        let sum = 0
        for (let i = 0; i < stepRepeater.count; ++i) {
            const row = stepRepeater.itemAt(i)
            if (row)
                sum += row.stepWidth
        }
        return sum
    }
    readonly property real _spareWidthPerGap: {
        const gaps = steps.length - 1
        return Math.floor((strip.width - _stepsWidth - gaps * 2 * Theme.space3) / gaps)
    }
    // Where the full minimum would push the last step past the bar (a medium window with the
    // widest side bar), the connectors give way to the room there is, down to the compact
    // minimum, so that every step stays on the page.
    readonly property int _connectorFloor: Math.max(24, Math.min(_connectorMinimum,
                                                                 _spareWidthPerGap))
    readonly property real connectorWidth: Math.max(_connectorFloor, _spareWidthPerGap)

    implicitHeight: circleSize + Theme.space3 * 2
    implicitWidth: strip.implicitWidth

    Card {
        anchors.fill: parent
        level: 0
        radius: Theme.radiusPill
    }

    RowLayout {
        id: strip
        anchors.fill: parent
        anchors.leftMargin: Theme.space4
        anchors.rightMargin: Theme.space4
        spacing: 0

        Repeater {
            id: stepRepeater
            model: root.steps

            delegate: Row {
                id: stepRow
                objectName: "step" + index

                required property int index
                required property var modelData

                readonly property bool isDone: index < root.activeStep
                                               && (!root.doneSteps || root.doneSteps[index] === true)
                readonly property bool isCurrent: index === root.activeStep
                readonly property bool reachable: index <= root.activeStep
                readonly property bool isLast: index === root.steps.length - 1
                readonly property real stepWidth: stepContent.implicitWidth
                readonly property real connectorRoom: isLast ? 0 : 2 * Theme.space3

                // A plain row whose width the strip sets: a nested layout here kept the widths
                // of the last size when the bar was made narrower.
                Layout.alignment: Qt.AlignVCenter
                Layout.preferredWidth: stepWidth + (isLast ? 0 : connectorRoom + root.connectorWidth)
                Layout.minimumWidth: stepWidth + (isLast ? 0 : connectorRoom + connector.minimumWidth)
                spacing: Theme.space3

                Item {
                    id: step
                    objectName: "stepItem"
                    width: stepContent.implicitWidth
                    height: root.circleSize

                    // Beneath the visuals, reaching a little beyond them so a near miss counts.
                    MouseArea {
                        id: clickTarget
                        objectName: "clickTarget"
                        anchors.fill: parent
                        anchors.margins: -Theme.space1
                        enabled: root.navigable && stepRow.reachable
                        hoverEnabled: enabled
                        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
                        onClicked: root.stepClicked(stepRow.index)
                    }

                    RowLayout {
                        id: stepContent
                        anchors.fill: parent
                        spacing: Theme.space2

                        Rectangle {
                            id: circle
                            objectName: "circle"
                            Layout.alignment: Qt.AlignVCenter
                            Layout.preferredWidth: root.circleSize
                            Layout.preferredHeight: root.circleSize
                            radius: width / 2
                            color: stepRow.isDone ? Theme.primary
                                                  : (stepRow.isCurrent ? Theme.current
                                                                       : Theme.surfaceAlt)
                            border.width: stepRow.isDone || stepRow.isCurrent ? 0
                                                                              : Theme.borderWidth
                            border.color: Theme.border

                            Rectangle {
                                objectName: "halo"
                                visible: stepRow.isCurrent
                                anchors.centerIn: parent
                                width: root.circleSize + 8
                                height: width
                                radius: width / 2
                                z: -1
                                color: "transparent"
                                border.width: 2
                                border.color: Theme.alpha(Theme.current, 0.30)
                            }

                            Label {
                                objectName: "ordinal"
                                visible: !stepRow.isDone
                                anchors.centerIn: parent
                                text: String(stepRow.index + 1)
                                font.family: Theme.fontUi
                                font.pixelSize: root.ordinalSize
                                font.bold: true
                                color: stepRow.isCurrent ? Theme.textOnCurrent : Theme.muted
                            }

                            Canvas {
                                id: tick
                                objectName: "tick"
                                visible: stepRow.isDone
                                anchors.centerIn: parent
                                width: Math.round(root.circleSize * 0.5)
                                height: width

                                readonly property color strokeColor: Theme.textOnPrimary
                                readonly property real lineWidth: Math.max(1.6, width * 0.16)

                                onStrokeColorChanged: requestPaint()
                                onWidthChanged: requestPaint()
                                onPaint: {
                                    const ctx = getContext("2d")
                                    const w = width
                                    ctx.clearRect(0, 0, width, height)
                                    ctx.strokeStyle = strokeColor
                                    ctx.lineWidth = lineWidth
                                    ctx.lineCap = "round"
                                    ctx.lineJoin = "round"
                                    ctx.beginPath()
                                    ctx.moveTo(0.16 * w, 0.54 * w)
                                    ctx.lineTo(0.42 * w, 0.78 * w)
                                    ctx.lineTo(0.86 * w, 0.24 * w)
                                    ctx.stroke()
                                }
                            }
                        }

                        Label {
                            objectName: "name"
                            Layout.alignment: Qt.AlignVCenter
                            text: stepRow.modelData.label
                            font.family: Theme.fontUi
                            font.pixelSize: root.labelSize
                            font.bold: stepRow.isCurrent
                            color: stepRow.isDone ? Theme.text
                                                  : (stepRow.isCurrent ? Theme.textStrong
                                                                       : Theme.faint)
                        }
                    }
                }

                // Crossed (primary) once the step it leaves is done.
                Item {
                    id: connector
                    objectName: "connector"
                    visible: !stepRow.isLast
                    // What the strip leaves the row after the step and the gaps either side.
                    width: Math.max(0, stepRow.width - step.width - stepRow.connectorRoom)
                    readonly property int minimumWidth: root._connectorFloor
                    height: root.circleSize

                    // Lit from a step the job has done.
                    readonly property color lineColor: stepRow.isDone ? Theme.primary : Theme.border

                    Rectangle {
                        objectName: "line"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.rightMargin: 5
                        anchors.verticalCenter: parent.verticalCenter
                        height: 1.5
                        color: connector.lineColor
                    }

                    Canvas {
                        objectName: "arrowHead"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        width: 7
                        height: 10

                        readonly property color strokeColor: connector.lineColor

                        onStrokeColorChanged: requestPaint()
                        onPaint: {
                            const ctx = getContext("2d")
                            ctx.clearRect(0, 0, width, height)
                            ctx.strokeStyle = strokeColor
                            ctx.lineWidth = 1.5
                            ctx.lineCap = "round"
                            ctx.lineJoin = "round"
                            ctx.beginPath()
                            ctx.moveTo(1.5, 1.5)
                            ctx.lineTo(5.5, 5)
                            ctx.lineTo(1.5, 8.5)
                            ctx.stroke()
                        }
                    }
                }
            }
        }
    }
}
