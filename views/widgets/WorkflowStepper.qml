import QtQuick
import "../theme"
import "../ui"

// The five steps of the nesting workflow as a strip of chips with chevrons between them, one
// of them marked current. Display only: nothing here takes the pointer.
Card {
    id: root

    property int activeStep: 0
    readonly property int chipRowHeight: Theme.isCompact ? 32 : 36
    readonly property int nameHeight: Theme.isCompact ? 18 : 20
    readonly property int noteHeight: Theme.isCompact ? 0 : 15

    readonly property var steps: [
        { t: "Import Parts", n: "DXF or SVG files", kind: "import", hue: Theme.blue2 },
        { t: "Sheet Setup", n: "Select material & size", kind: "sheet", hue: Theme.purple2 },
        { t: "Nest", n: "Automatically arrange", kind: "nest", hue: Theme.green2 },
        { t: "Review", n: "Check results", kind: "review", hue: Theme.orange2 },
        { t: "Export DXF", n: "Save nested layout", kind: "export", hue: Theme.primary }
    ]

    readonly property int _connectorWidth: Theme.isCompact ? 18 : 30

    // The chip row is counted at its nominal share, not at its drawn height.
    implicitHeight: 12 + title.implicitHeight + 8 + chipRowHeight + 2 + nameHeight
                    + (noteHeight > 0 ? 2 + noteHeight : 0) + 12 + 4

    Column {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        anchors.topMargin: 12
        anchors.bottomMargin: 12
        spacing: 8

        Text {
            id: title
            width: parent.width
            text: "The Nesting Workflow"
            color: Theme.textStrong
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontLarge
            font.bold: true
        }

        Row {
            id: strip
            objectName: "strip"
            width: parent.width
            height: parent.height - title.height - parent.spacing
            readonly property real stepWidth: (width - 4 * root._connectorWidth) / 5

            Repeater {
                model: root.steps.length

                Row {
                    id: cell
                    required property int index
                    readonly property var step: root.steps[index]
                    readonly property bool current: index === root.activeStep
                    height: strip.height

                    Item {
                        objectName: "step" + cell.index
                        width: strip.stepWidth
                        height: strip.height
                        readonly property bool current: cell.current
                        readonly property alias chip: chip
                        readonly property alias number: number
                        readonly property alias name: name
                        readonly property alias note: note

                        Column {
                            x: Theme.isCompact ? 6 : 12
                            width: parent.width - 2 * x
                            spacing: 2

                            Row {
                                anchors.horizontalCenter: parent.horizontalCenter
                                height: Theme.isCompact ? 38 : 42
                                spacing: Theme.isCompact ? 7 : 10

                                Rectangle {
                                    id: chip
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: Theme.isCompact ? 32 : 38
                                    height: width
                                    radius: width / 2
                                    color: Theme.alpha(cell.step.hue, cell.current ? 0.20 : 0.12)

                                    AppIcon {
                                        anchors.centerIn: parent
                                        kind: cell.step.kind
                                        width: Theme.isCompact ? Theme.icon : Theme.iconLg
                                        height: width
                                        color: cell.step.hue
                                    }
                                }

                                Text {
                                    id: number
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: (cell.index + 1 < 10 ? "0" : "") + (cell.index + 1)
                                    color: cell.current ? cell.step.hue : Theme.faint
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.isCompact ? Theme.fontLarge : Theme.fontH3
                                    font.bold: true
                                }
                            }

                            Text {
                                id: name
                                width: parent.width
                                height: root.nameHeight
                                text: cell.step.t
                                color: cell.current ? Theme.textStrong : Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                                font.bold: true
                                // A step too narrow for its name (a laptop window with the
                                // side bar open) shows it smaller rather than cut; elided
                                // only below the micro size.
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: Theme.fontMicro
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                                elide: Text.ElideRight
                            }

                            Text {
                                id: note
                                visible: root.noteHeight > 0
                                width: parent.width
                                height: root.noteHeight
                                text: cell.step.n
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontMicro
                                fontSizeMode: Text.HorizontalFit
                                minimumPixelSize: 8
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }
                    }

                    Item {
                        visible: cell.index < root.steps.length - 1
                        width: visible ? root._connectorWidth : 0
                        height: strip.height

                        Canvas {
                            id: chevron
                            objectName: "chevron" + cell.index
                            // Whole pixels keep the thin stroke sharp.
                            x: Math.round((parent.width - width) / 2)
                            y: Math.round((parent.height - height) / 2)
                            width: 12
                            height: 20
                            // A property of its own, so that a theme switch repaints it.
                            property color ink: Theme.muted
                            onInkChanged: requestPaint()
                            onAvailableChanged: if (available) requestPaint()
                            Component.onCompleted: requestPaint()
                            onPaint: {
                                const c = getContext("2d")
                                c.reset()
                                c.strokeStyle = ink
                                c.lineWidth = 1.5
                                c.lineCap = "round"
                                c.lineJoin = "round"
                                c.beginPath()
                                c.moveTo(3, 4)
                                c.lineTo(9, 10)
                                c.lineTo(3, 16)
                                c.stroke()
                            }
                        }
                    }
                }
            }
        }
    }
}
