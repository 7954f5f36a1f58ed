import QtQuick
import QtQuick.Layouts
import "../theme"

// One sheet drawn to scale: the stock, the usable area inside the four edge margins, two sample
// parts the part gap apart, the length and width beside the drawing and the usable size below
// it. Margins that leave nothing usable give a warning instead of an inverted area. Length runs
// along X and width along Y as given; the pair is never swapped.
Item {
    id: root

    property real sheetLength: 1500
    property real sheetWidth: 3000
    property real margin: 5
    property real marginTop: margin
    property real marginRight: margin
    property real marginBottom: margin
    property real marginLeft: margin
    // "top", "right", "bottom" or "left": the edge being edited, tinted; empty for none.
    property string activeSide: ""
    property real gap: 5
    // Carried with the description; not drawn.
    property string material: ""
    property string thickness: ""

    // Room kept on every side of the drawing for the labels and the legend; the band under it
    // grows when the legend takes two lines.
    readonly property int gutter: 34
    // Margins that leave nothing usable on a drawn sheet: the warning takes the band under the
    // drawing, in place of the legend, and that band grows to hold it, so that it is not written
    // across the stock or its dimensions.
    readonly property bool _warnBelow: marginTooLarge && sheetLength > 0 && sheetWidth > 0
    readonly property real _bottomRoom: _warnBelow
                                        ? Math.max(gutter, warning.contentHeight + 2 * Theme.space3)
                                        : legend.columns === 1
                                          ? Math.max(gutter, legend.implicitHeight + 2 * Theme.space3)
                                          : gutter
    readonly property real _boxW: Math.max(1, width - 2 * gutter)
    readonly property real _boxH: Math.max(1, height - gutter - _bottomRoom)
    readonly property real mmToPx: sheetLength <= 0 || sheetWidth <= 0
                                   ? 0 : Math.min(_boxW / sheetLength, _boxH / sheetWidth)
    readonly property real sheetPxW: sheetLength * mmToPx
    readonly property real sheetPxH: sheetWidth * mmToPx
    readonly property real usableX: sheetLength - marginLeft - marginRight
    readonly property real usableY: sheetWidth - marginTop - marginBottom
    readonly property bool marginTooLarge: usableX <= 0 || usableY <= 0

    implicitHeight: 260

    Rectangle {
        anchors.fill: parent
        color: Theme.previewBg
        radius: Theme.radiusMd
        border.width: Theme.borderWidth
        border.color: Theme.border
    }

    // The stock; the margins are the strips of it left between its edge and the usable area.
    Rectangle {
        id: sheetBox
        objectName: "sheetBox"
        x: (root.width - width) / 2
        y: root.gutter + (root._boxH - height) / 2
        width: root.sheetPxW
        height: root.sheetPxH
        visible: root.mmToPx > 0
        color: Theme.surface
        border.width: Theme.borderWidth
        border.color: Theme.previewStrokeLine

        Rectangle {
            id: usableArea
            objectName: "usableArea"
            x: root.marginLeft * root.mmToPx
            y: root.marginTop * root.mmToPx
            width: Math.max(0, root.usableX * root.mmToPx)
            height: Math.max(0, root.usableY * root.mmToPx)
            visible: !root.marginTooLarge
            color: Theme.alpha(Theme.primary, 0.10)
            border.width: Theme.borderWidth
            border.color: Theme.primary
        }

        // The edited edge, at least 2 px so that a zero margin still shows where it is.
        Rectangle {
            objectName: "activeBand"
            readonly property real sideMm: root.activeSide === "top" ? root.marginTop
                                           : root.activeSide === "right" ? root.marginRight
                                           : root.activeSide === "bottom" ? root.marginBottom
                                           : root.marginLeft
            readonly property real t: Math.max(2, sideMm * root.mmToPx)
            readonly property bool across: root.activeSide === "top"
                                           || root.activeSide === "bottom"
            visible: root.activeSide !== "" && !root.marginTooLarge
            x: root.activeSide === "right" ? sheetBox.width - t : 0
            y: root.activeSide === "bottom" ? sheetBox.height - t : 0
            width: across ? sheetBox.width : t
            height: across ? t : sheetBox.height
            color: Theme.alpha(Theme.primary, 0.45)
        }

        // Two parts the gap apart at true scale; their own size only has to look sensible.
        Item {
            objectName: "sampleParts"
            x: usableArea.x
            y: usableArea.y
            width: usableArea.width
            height: usableArea.height
            visible: !root.marginTooLarge

            readonly property real gapPx: root.gap * root.mmToPx
            readonly property real partW: Math.max(4, (width - gapPx - 16) / 2)
            readonly property real partH: Math.max(4, Math.min(height * 0.42, partW * 0.7))

            Repeater {
                model: 2
                delegate: Rectangle {
                    x: 8 + index * (parent.partW + parent.gapPx)
                    y: 8
                    width: parent.partW
                    height: parent.partH
                    radius: 2
                    color: Theme.alpha(Theme.partFill, 0.55)
                    border.width: 1
                    border.color: Theme.partLine
                }
            }
        }
    }

    Text {
        objectName: "lengthLabel"
        visible: sheetBox.visible
        anchors.horizontalCenter: sheetBox.horizontalCenter
        anchors.bottom: sheetBox.top
        anchors.bottomMargin: Theme.space2
        text: Math.round(root.sheetLength) + " mm"
        textFormat: Text.PlainText
        font.preferShaping: false
        color: Theme.muted
        font.family: Theme.fontMono
        font.pixelSize: Theme.fontTiny
    }

    // Sized as the turned label, so that it stays in the left gutter.
    Item {
        visible: sheetBox.visible
        anchors.right: sheetBox.left
        anchors.rightMargin: Theme.space2
        anchors.verticalCenter: sheetBox.verticalCenter
        width: widthLabel.implicitHeight
        height: widthLabel.implicitWidth

        Text {
            id: widthLabel
            objectName: "widthLabel"
            anchors.centerIn: parent
            rotation: -90
            text: Math.round(root.sheetWidth) + " mm"
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.muted
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontTiny
        }
    }

    Text {
        id: warning
        objectName: "warning"
        visible: root.marginTooLarge
        x: Theme.space6
        // Under the drawing; centred on an empty panel.
        y: root._warnBelow ? root.height - Theme.space3 - contentHeight
                           : (root.height - contentHeight) / 2
        width: root.width - 2 * Theme.space6
        text: qsTr("These margins leave no usable area on a %1 × %2 sheet.")
              .arg(Math.round(root.sheetLength)).arg(Math.round(root.sheetWidth))
        textFormat: Text.PlainText
        font.preferShaping: false
        color: Theme.danger
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontSmall
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
    }

    // The legend's keys and the usable size on one line where they fit, else the size on a
    // line of its own under the keys: the size is never cut short.
    GridLayout {
        id: legend
        objectName: "legend"
        visible: sheetBox.visible && !root.marginTooLarge
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.space3
        columnSpacing: Theme.space4
        rowSpacing: Theme.space1
        columns: width >= legendKeys.implicitWidth + columnSpacing + Math.ceil(readoutMetrics.width)
                 ? 2 : 1

        Row {
            id: legendKeys
            objectName: "legendKeys"
            spacing: Theme.space4

            Repeater {
                model: [{ label: qsTr("Usable area"), tint: Theme.primary },
                        { label: qsTr("Part gap"), tint: Theme.partLine }]
                delegate: Row {
                    spacing: Theme.space1

                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 10
                        height: 10
                        radius: 2
                        color: Theme.alpha(modelData.tint, 0.25)
                        border.width: 1
                        border.color: modelData.tint
                    }
                    Text {
                        text: modelData.label
                        color: Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontMicro
                    }
                }
            }
        }

        TextMetrics {
            id: readoutMetrics
            font: usableReadout.font
            text: usableReadout.text
        }

        Text {
            id: usableReadout
            objectName: "usableReadout"
            Layout.fillWidth: true
            Layout.minimumWidth: 0
            horizontalAlignment: Text.AlignRight
            // Only a panel narrower than the size itself breaks it, between its words.
            wrapMode: Text.Wrap
            text: root.marginTooLarge ? ""
                                      : Math.round(root.usableX) + " × " + Math.round(root.usableY)
                                        + " mm " + qsTr("usable")
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.muted
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontMicro
        }
    }
}
