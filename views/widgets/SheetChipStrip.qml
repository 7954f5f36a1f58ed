import QtQuick
import QtQuick.Controls
import "../theme"
import "../style/Orbelant" as Styled
import "nestResultGeometry.js" as Geo

// The row of sheet chips under a large sheet view: one chip per sheet, or grouped one per
// nest (a layout that one or more sheets carry) with a repeat badge. A single row that scrolls
// sideways and never wraps. The host owns the selection: it passes its current sheet in and
// answers `sheetSelected` by writing it back.
ListView {
    id: strip

    property var sheets: []
    property int currentSheet: 0
    property bool grouped: true

    readonly property int sheetCount: sheets ? sheets.length : 0
    readonly property var chipSheets: Geo.chipSheets(sheets, grouped)

    signal sheetSelected(int sheetIndex)

    function chipFor(sheetIndex) {
        return Geo.chipFor(sheets, chipSheets, grouped, sheetIndex)
    }

    function step(delta) {
        const target = Geo.stepTarget(sheets, chipSheets, grouped, currentSheet, delta)
        if (target >= 0)
            sheetSelected(target)
    }

    orientation: ListView.Horizontal
    spacing: Theme.space2
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    implicitHeight: Theme.controlHeightSm
    highlightFollowsCurrentItem: false
    model: chipSheets

    // The lit chip follows the host's sheet. A new model makes the view reset its current
    // index on its own, so the index is put back whenever it strays rather than bound.
    readonly property int _litChip: chipFor(currentSheet)
    currentIndex: -1

    function _syncCurrent() {
        if (currentIndex !== _litChip)
            currentIndex = _litChip
    }

    // Bring the lit chip wholly into view, no further than needed and without animation.
    function _keepCurrentInView() {
        if (currentIndex >= 0 && count > 0)
            positionViewAtIndex(currentIndex, ListView.Contain)
    }
    on_LitChipChanged: _syncCurrent()
    onCurrentIndexChanged: {
        if (currentIndex !== _litChip) {
            _syncCurrent()
            return
        }
        _keepCurrentInView()
    }
    onCountChanged: {
        _syncCurrent()
        _keepCurrentInView()
    }
    onWidthChanged: _keepCurrentInView()
    Component.onCompleted: _syncCurrent()

    delegate: Rectangle {
        id: chip
        required property int index
        required property int modelData

        readonly property int sheetIdx: modelData
        readonly property var sheet: strip.sheets && sheetIdx < strip.sheetCount
                                     ? strip.sheets[sheetIdx] : null
        readonly property bool selected: index === strip.currentIndex
        readonly property int repeats: strip.grouped && sheet !== null && sheet.nestQty > 0
                                       ? sheet.nestQty : 1

        objectName: "chip" + index
        height: Theme.controlHeightSm
        // Whole pixels: a fractional text width would leave the view's fit-in-view scroll a
        // fraction short of the chip's edge.
        width: Math.ceil(content.implicitWidth) + 2 * Theme.space3
        radius: Theme.radiusSm
        border.width: Theme.borderWidth
        border.color: selected ? Theme.primary : Theme.border
        color: selected ? Theme.primarySoft : chipArea.containsMouse ? Theme.hover
                                                                      : Theme.surfaceSoft
        Behavior on color {
            ColorAnimation { duration: Theme.durationFast }
        }

        Row {
            id: content
            anchors.centerIn: parent
            spacing: Theme.space2

            Text {
                objectName: "chipLabel"
                anchors.verticalCenter: parent.verticalCenter
                text: Geo.chipLabel(chip.sheet)
                textFormat: Text.PlainText
                font.preferShaping: false
                color: chip.selected ? Theme.primary : Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
                font.bold: chip.selected
            }
            Text {
                objectName: "chipPercent"
                anchors.verticalCenter: parent.verticalCenter
                text: chip.sheet ? Geo.percentText(chip.sheet.utilization) : ""
                color: chip.selected ? Theme.primary : Theme.muted
                font.family: Theme.fontMono
                font.pixelSize: Theme.fontTiny
            }
            Rectangle {
                objectName: "chipBadge"
                visible: chip.repeats > 1
                anchors.verticalCenter: parent.verticalCenter
                width: badgeText.implicitWidth + 2 * Theme.space2
                height: badgeText.implicitHeight + 2
                radius: Theme.radiusSm
                color: Theme.primary

                Text {
                    id: badgeText
                    anchors.centerIn: parent
                    text: "× " + chip.repeats
                    color: Theme.textOnPrimary
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                }
            }
        }

        MouseArea {
            id: chipArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: strip.sheetSelected(chip.sheetIdx)
        }

        Styled.ToolTip {
            objectName: "chipTip"
            text: qsTr("This layout is cut on %1 sheets").arg(chip.repeats)
            delay: 500
            visible: chipArea.containsMouse && chip.repeats > 1
        }
    }

    // The wheel walks the chips rather than scrolling the row; a notch is one chip, smaller
    // touchpad deltas add up. Dragging still scrolls sideways.
    MouseArea {
        objectName: "wheelArea"
        // Over the view itself, not inside its scrolling content.
        parent: strip
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        z: 10
        property real acc: 0

        onWheel: (wheel) => {
            const r = Geo.accumulate(acc, Geo.wheelDelta(wheel.angleDelta.x, wheel.angleDelta.y))
            acc = r.acc
            for (let i = 0; i < r.steps.length; ++i)
                strip.step(r.steps[i])
        }
    }
}
