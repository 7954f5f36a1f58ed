import QtQuick
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../style/Orbelant" as Styled

// The edge margin of a sheet, in millimetres: one value for every edge ("All sides") or four
// boxes placed around a small drawing of the sheet ("Per side"). It only shows what its host
// binds in and reports each user change with all four sides; the host stores them and binds
// them back. `activeSide` names the edge whose box is hovered or typed in, for a larger drawing.
Item {
    id: root

    property real marginTop: 5
    property real marginRight: 5
    property real marginBottom: 5
    property real marginLeft: 5
    // true: "All sides", false: "Per side".
    property bool linked: true
    // Upper bound of every box, mm.
    property int maximum: 100
    // "top", "right", "bottom", "left" while that box is engaged, else "".
    property string activeSide: ""
    readonly property bool uniform: marginTop === marginRight && marginTop === marginBottom
                                    && marginTop === marginLeft
    readonly property real maxSide: Math.max(1, marginTop, marginRight, marginBottom, marginLeft)
    // The narrowest width at which "Per side" still fits: three columns of at least a spin box
    // with its two buttons and a digit or two. A host lays the editor out no narrower.
    readonly property int minimumContentWidth: 3 * 84 + 2 * Theme.space3

    signal edited(real mTop, real mRight, real mBottom, real mLeft)
    signal linkedToggled(bool linked)

    function valueOf(side) {
        switch (side) {
        case "top": return marginTop
        case "right": return marginRight
        case "bottom": return marginBottom
        default: return marginLeft
        }
    }

    function setSide(side, v) {
        edited(side === "top" ? v : marginTop, side === "right" ? v : marginRight,
               side === "bottom" ? v : marginBottom, side === "left" ? v : marginLeft)
    }

    // Evens the sides out to the largest, so that no edge keeps less clearance than asked for.
    function linkAll() {
        const v = Math.max(marginTop, marginRight, marginBottom, marginLeft)
        linkedToggled(true)
        edited(v, v, v, v)
    }

    // Drawn thickness in px of an edge whose margin is v.
    function band(v) {
        return v <= 0 ? 0 : 3 + 11 * v / maxSide
    }

    implicitWidth: column.implicitWidth
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        width: root.width
        spacing: Theme.space2

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space2

            Text {
                text: "Sheet Margin (mm)"
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }
            Item { Layout.fillWidth: true }

            Rectangle {
                objectName: "modeSwitch"
                Layout.preferredHeight: 26
                Layout.preferredWidth: segments.implicitWidth + 4
                radius: Theme.radiusSm
                color: Theme.surfaceAlt
                border.width: Theme.borderWidth
                border.color: Theme.border

                Row {
                    id: segments
                    anchors.centerIn: parent
                    spacing: 2

                    Segment {
                        objectName: "allSidesSegment"
                        label: "All sides"
                        on: root.linked
                        onClicked: {
                            if (!root.linked)
                                root.linkAll()
                        }
                    }
                    Segment {
                        objectName: "perSideSegment"
                        label: "Per side"
                        on: !root.linked
                        onClicked: {
                            if (root.linked)
                                root.linkedToggled(false)
                        }
                    }
                }
            }
        }

        UiSpinBox {
            id: allBox
            objectName: "allSidesBox"
            visible: root.linked
            Layout.fillWidth: true
            from: 0
            to: root.maximum
            stepSize: 1
            editable: true
            value: Math.round(root.marginTop)
            onValueModified: root.edited(value, value, value, value)

            HoverHandler { id: allHover }
            Styled.ToolTip {
                text: "Clear band kept free on every edge of the sheet (clamps, rollers, unusable stock)."
                delay: 600
                visible: allHover.hovered
            }
        }

        GridLayout {
            objectName: "sideGrid"
            visible: !root.linked
            // Compact around the drawing on a wide cell, shrinking on a narrow one.
            Layout.fillWidth: true
            Layout.maximumWidth: 3 * 116 + 2 * columnSpacing
            Layout.alignment: Qt.AlignHCenter
            columns: 3
            columnSpacing: Theme.space3
            rowSpacing: Theme.space2

            Item { Layout.preferredWidth: 1 }
            SideBox { editor: root; objectName: "topBox"; side: "top"; caption: "Top"; Layout.alignment: Qt.AlignHCenter }
            Item { Layout.preferredWidth: 1 }

            SideBox { editor: root; objectName: "leftBox"; side: "left"; caption: "Left" }
            Item {
                id: glyphCell
                Layout.fillWidth: true
                Layout.minimumWidth: 84
                Layout.preferredHeight: 64

                Rectangle {
                    id: glyph
                    objectName: "glyph"
                    anchors.centerIn: parent
                    width: Math.min(glyphCell.width, 112)
                    height: glyphCell.height
                    radius: 2
                    color: Theme.surface
                    border.width: Theme.borderWidth
                    border.color: Theme.previewStrokeLine

                    Rectangle {
                        objectName: "glyphUsable"
                        x: root.band(root.marginLeft)
                        y: root.band(root.marginTop)
                        width: Math.max(0, glyph.width - root.band(root.marginLeft)
                                        - root.band(root.marginRight))
                        height: Math.max(0, glyph.height - root.band(root.marginTop)
                                         - root.band(root.marginBottom))
                        color: Theme.alpha(Theme.primary, 0.08)
                        border.width: Theme.borderWidth
                        border.color: Theme.alpha(Theme.primary, 0.6)
                    }

                    EdgeBand {
                        editor: root
                        objectName: "topBand"
                        side: "top"
                        width: glyph.width
                        height: root.band(root.marginTop)
                    }
                    EdgeBand {
                        editor: root
                        objectName: "rightBand"
                        side: "right"
                        x: glyph.width - width
                        width: root.band(root.marginRight)
                        height: glyph.height
                    }
                    EdgeBand {
                        editor: root
                        objectName: "bottomBand"
                        side: "bottom"
                        y: glyph.height - height
                        width: glyph.width
                        height: root.band(root.marginBottom)
                    }
                    EdgeBand {
                        editor: root
                        objectName: "leftBand"
                        side: "left"
                        width: root.band(root.marginLeft)
                        height: glyph.height
                    }
                }
            }
            SideBox { editor: root; objectName: "rightBox"; side: "right"; caption: "Right" }

            Item { Layout.preferredWidth: 1 }
            SideBox { editor: root; objectName: "bottomBox"; side: "bottom"; caption: "Bottom"; Layout.alignment: Qt.AlignHCenter }
            Item { Layout.preferredWidth: 1 }
        }

        Text {
            visible: !root.linked
            Layout.fillWidth: true
            text: "Edges as shown in the nest view and the exported DXF."
            wrapMode: Text.WordWrap
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontMicro
        }
    }

    // One segment of the mode switch; it takes no keyboard focus.
    component Segment: Rectangle {
        id: segment
        property string label: ""
        property bool on: false
        signal clicked()

        width: segmentText.implicitWidth + 2 * Theme.space3
        height: 22
        radius: Theme.radiusSm - 1
        color: on ? Theme.surface : (segmentArea.containsMouse ? Theme.hoverAlt : "transparent")
        border.width: on ? Theme.borderWidth : 0
        border.color: Theme.borderStrong

        Text {
            id: segmentText
            anchors.centerIn: parent
            text: segment.label
            color: segment.on ? Theme.primary : Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            font.weight: segment.on ? Theme.weightSemiBold : Theme.weightRegular
        }
        MouseArea {
            id: segmentArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: segment.clicked()
        }
    }

    // One side's caption and box. The box that became engaged last names `activeSide`.
    component SideBox: ColumnLayout {
        id: box
        // The editor it belongs to: inline components do not see the file's ids.
        property var editor: null
        property string side: ""
        property string caption: ""
        readonly property bool engaged: boxHover.hovered || spin.activeFocus
                                        || spin.contentItem.activeFocus

        onEngagedChanged: {
            if (!editor)
                return
            if (engaged)
                editor.activeSide = side
            else if (editor.activeSide === side)
                editor.activeSide = ""
        }

        // Shrinks towards a spin box's least width on a narrow cell and never grows past its
        // own; a box that did not fill would keep its preferred width and overflow.
        Layout.fillWidth: true
        Layout.minimumWidth: 84
        Layout.preferredWidth: 116
        Layout.maximumWidth: 116
        spacing: 2

        Text {
            Layout.alignment: Qt.AlignHCenter
            text: box.caption
            color: box.engaged ? Theme.primary : Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontMicro
            font.weight: box.engaged ? Theme.weightSemiBold : Theme.weightRegular
        }
        UiSpinBox {
            id: spin
            objectName: "spin"
            Layout.fillWidth: true
            implicitHeight: Theme.controlHeightSm
            from: 0
            to: editor ? editor.maximum : 100
            stepSize: 1
            editable: true
            value: editor ? Math.round(editor.valueOf(box.side)) : 0
            onValueModified: editor.setSide(box.side, value)

            HoverHandler { id: boxHover }
        }
    }

    component EdgeBand: Rectangle {
        property var editor: null
        property string side: ""
        color: editor && editor.activeSide === side ? Theme.alpha(Theme.primary, 0.45)
                                        : Theme.alpha(Theme.previewStrokeLine, 0.14)
        visible: width > 0 && height > 0

        Behavior on color { ColorAnimation { duration: 120 } }
    }
}
