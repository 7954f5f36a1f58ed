import QtQuick
import QtQuick.Controls
import "../ui"
import "../style/Orbelant" as Styled

// The grid tile of one part: the outline on a preview panel, under it the name with its status
// pill, the source file and four labelled values. Colours, fonts and sizes come from the host;
// the defaults are the light palette, so a tile renders on its own. Every gesture leaves the
// tile as a signal: it never changes its own data, selection or current mark.
Rectangle {
    id: card

    // Part data, bound by the host.
    property string partName: ""
    // The part's place among the library's parts of its name; 0 for a name of its own.
    property int nameTag: 0
    property string partStatus: "loaded"
    property string material: ""
    property string thickness: ""
    property string dimX: ""
    property string dimY: ""
    property int quantity: 1
    property string fileName: ""
    property string statusNote: ""
    property bool isSelected: false
    property bool isCurrent: false
    property var geometry: null
    // The library's prepared outline (see PartPreview); wins over `geometry` when set.
    property string outlinePath: ""
    property real outlineWidth: 0
    property real outlineHeight: 0
    property var statusPalette: null

    // Fonts and type scale.
    property string fontFamily: "Inter"
    property string monoFontFamily: "IBM Plex Mono"
    property int fontMicro: 9
    property int fontTiny: 11
    property int fontSmall: 12
    property int fontBody: 13
    property int fontMedium: 14
    property int fontLarge: 16

    // Palette.
    property int borderWidth: 1
    property color surfaceColor: "#FFFFFF"
    property color previewBg: "#F7FAFD"
    property color borderColor: "#E4E7EE"
    property color textColor: "#0F1B33"
    property color mutedColor: "#5B6B85"
    property color faintColor: "#8B96AA"
    property color accentColor: "#2F6FED"
    property color accentTextColor: "#FFFFFF"
    property color accentSoft: "#EAF0FE"
    property color hoverColor: "#F6F7FA"
    property color hoverSurfaceColor: "#FBFCFE"
    property color pressedColor: "#F2F5FA"
    property color borderHoverColor: "#C7D7EF"
    property color previewFill: "#8FA3B8"
    property color previewStroke: "#5B6B85"
    property color dangerColor: "#C23B3B"
    property color dangerSoftColor: "#FCEAEA"
    // The information mark of a part that loaded with a note.
    property color infoColor: "#2F6FED"
    property color infoSoftColor: "#EAF0FE"
    // Accepted so that a host can hand over its whole palette; the tile does not draw them.
    property color accentHover: "#2862D8"
    property color accentPressed: "#2055BD"
    property color starColor: "#F5A623"
    property color starOffColor: "#D9DEE8"
    property color dividerColor: "#EDF2F8"

    readonly property bool isFailed: partStatus === "failed"
    // Loaded, and the import says something of it all the same: shown beside the pill.
    readonly property bool hasInfoNote: partStatus === "loaded" && statusNote !== ""
    readonly property string sizeText: sizeLine(dimX, dimY)
    readonly property var statusStyle: statusPalette !== null && statusPalette !== undefined
                                       ? statusPalette : builtInStyle(partStatus)
    readonly property int previewHeight: Math.round(width * 0.38)
    readonly property string failureText: statusNote !== "" ? statusNote
                                                             : qsTr("Could not be read")

    signal actionRequested(string action)
    signal selectionRequested(bool selected)
    // For the host's interface; no gesture of the tile emits it.
    signal favoriteRequested(bool favorite)

    // One size text from the two display texts: the unit is written once, taken from the
    // height ("1880.3 mm", "1418.8 mm" → "1880.3 × 1418.8 mm").
    function sizeLine(x, y) {
        const first = x === undefined || x === null ? "" : String(x)
        const second = y === undefined || y === null ? "" : String(y)
        if (first === "" || second === "")
            return first !== "" ? first : second
        const trailingUnit = /\s*([A-Za-z]+)$/
        const match = trailingUnit.exec(second)
        if (!match)
            return first + " \u00D7 " + second
        return first.replace(trailingUnit, "") + " \u00D7 " + second.replace(trailingUnit, "")
               + " " + match[1]
    }

    function builtInStyle(status) {
        if (status === "loaded")
            return { label: qsTr("Loaded"), fg: "#1B8A5A", bg: "#E9F6EF" }
        if (status === "issues")
            return { label: qsTr("Issues"), fg: "#B7791F", bg: "#FBF1DF" }
        return { label: qsTr("Failed"), fg: "#C23B3B", bg: "#FCEAEA" }
    }

    readonly property bool hovered: hoverHandler.hovered
    readonly property bool pressed: bodyArea.pressed

    implicitWidth: 240
    implicitHeight: previewHeight + body.implicitHeight + 2
    radius: 12
    color: pressed ? pressedColor : hovered ? hoverSurfaceColor : surfaceColor
    Behavior on color { ColorAnimation { duration: 110 } }
    border.width: borderWidth
    border.color: isFailed ? dangerColor
                  : isCurrent || isSelected ? accentColor
                  : hovered ? borderHoverColor
                  : borderColor
    Behavior on border.color { ColorAnimation { duration: 120 } }
    // Above its neighbours while hovered, so that nothing covers its ring.
    z: hovered ? 1 : 0
    scale: pressed ? 0.994 : 1.0
    Behavior on scale { NumberAnimation { duration: 90 } }

    HoverHandler {
        id: hoverHandler
    }

    // Beneath every other child: the checkbox and the icon buttons take their own clicks.
    MouseArea {
        id: bodyArea
        objectName: "bodyArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        cursorShape: Qt.PointingHandCursor
        onClicked: card.actionRequested("inspect")
        // The first click of the pair has already asked for the details.
        onDoubleClicked: {
            if (!card.isFailed)
                card.selectionRequested(!card.isSelected)
        }
    }

    Rectangle {
        id: thumbnail
        objectName: "thumbnail"
        x: card.borderWidth
        y: card.borderWidth
        width: card.width - 2 * card.borderWidth
        height: card.previewHeight - card.borderWidth
        radius: 12 - card.borderWidth
        color: card.isSelected ? (card.hovered ? Qt.darker(card.accentSoft, 1.03) : card.accentSoft)
                               : (card.hovered ? card.hoverSurfaceColor : card.previewBg)
        Behavior on color { ColorAnimation { duration: 120 } }

        // Square bottom corners: the panel meets the text block without a rounded seam.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: parent.color
        }

        PartPreview {
            id: preview
            objectName: "preview"
            anchors.fill: parent
            anchors.topMargin: 32
            anchors.bottomMargin: 10
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            visible: !card.isFailed
            polygons: card.geometry
            path: card.outlinePath
            pathWidth: card.outlineWidth
            pathHeight: card.outlineHeight
            fillColor: card.previewFill
            strokeColor: card.previewStroke
        }

        Column {
            id: failureBlock
            objectName: "failureBlock"
            visible: card.isFailed
            anchors.centerIn: parent
            anchors.verticalCenterOffset: 10
            spacing: 6

            AppIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                kind: "alert"
                width: 24
                height: 24
                color: card.dangerColor
            }

            Text {
                objectName: "failureNote"
                width: thumbnail.width - 28
                text: card.failureText
                textFormat: Text.PlainText
                font.preferShaping: false
                color: card.dangerColor
                font.family: card.fontFamily
                font.pixelSize: card.fontMicro
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        Rectangle {
            id: checkBox
            objectName: "checkBox"
            x: 10
            y: 10
            width: 20
            height: 20
            radius: 5
            color: card.isSelected ? card.accentColor : card.surfaceColor
            border.width: card.isSelected ? 0 : 1
            border.color: checkArea.containsMouse ? card.accentColor : card.borderColor
            opacity: card.isFailed ? 0.35 : 1

            Text {
                anchors.centerIn: parent
                visible: card.isSelected
                text: "\u2713"
                color: card.accentTextColor
                font.pixelSize: card.fontBody
                font.weight: Font.DemiBold
            }

            MouseArea {
                id: checkArea
                objectName: "checkArea"
                anchors.fill: parent
                anchors.margins: -4
                hoverEnabled: true
                enabled: !card.isFailed
                cursorShape: card.isFailed ? Qt.ForbiddenCursor : Qt.PointingHandCursor
                onClicked: card.selectionRequested(!card.isSelected)
            }

            // A failed part cannot be ticked: its box swallows the click (rather than letting it
            // open the details) and shows the forbidden pointer, without any hover look.
            MouseArea {
                objectName: "checkBlocker"
                anchors.fill: parent
                anchors.margins: -4
                enabled: card.isFailed
                cursorShape: Qt.ForbiddenCursor
            }
        }

        Row {
            id: actionRow
            objectName: "actionRow"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.top: parent.top
            anchors.topMargin: 8
            spacing: 2
            opacity: card.hovered || partMenu.opened ? 1 : 0
            visible: opacity > 0
            Behavior on opacity { NumberAnimation { duration: 110 } }

            Rectangle {
                id: deleteButton
                objectName: "deleteButton"
                width: 26
                height: 26
                radius: 6
                color: deleteArea.containsMouse ? card.dangerSoftColor : card.surfaceColor

                AppIcon {
                    anchors.centerIn: parent
                    kind: "trash"
                    width: 14
                    height: 14
                    color: deleteArea.containsMouse ? card.dangerColor : card.mutedColor
                }

                MouseArea {
                    id: deleteArea
                    objectName: "deleteArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: card.actionRequested("delete")
                }

                Styled.ToolTip {
                    text: qsTr("Remove from library")
                    visible: deleteArea.containsMouse
                }
            }

            Rectangle {
                id: moreButton
                objectName: "moreButton"
                width: 26
                height: 26
                radius: 6
                color: moreArea.containsMouse ? card.hoverColor : card.surfaceColor

                AppIcon {
                    anchors.centerIn: parent
                    kind: "more"
                    width: 14
                    height: 14
                    color: card.mutedColor
                }

                MouseArea {
                    id: moreArea
                    objectName: "moreArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: partMenu.open()
                }

                UiMenu {
                    id: partMenu
                    objectName: "partMenu"
                    y: moreButton.height + 2

                    UiMenu.Entry {
                        objectName: "editEntry"
                        text: qsTr("Edit part")
                        enabled: !card.isFailed
                        onTriggered: card.actionRequested("edit")
                    }
                    UiMenu.Entry {
                        objectName: "duplicateEntry"
                        text: qsTr("Duplicate")
                        enabled: !card.isFailed
                        onTriggered: card.actionRequested("duplicate")
                    }
                    UiMenu.Separator {}
                    UiMenu.Entry {
                        objectName: "deleteEntry"
                        text: qsTr("Delete\u2026")
                        destructive: true
                        onTriggered: card.actionRequested("delete")
                    }
                }
            }
        }
    }

    // Rows take their height from their font, never from their text, so every tile of one width
    // is equally high whatever it shows (a narrowed value or a missing one included).
    FontMetrics {
        id: tinyMetrics
        font.family: card.fontFamily
        font.pixelSize: card.fontTiny
    }
    FontMetrics {
        id: labelMetrics
        font.family: card.fontFamily
        font.pixelSize: card.fontMicro
        font.weight: Font.DemiBold
    }
    FontMetrics {
        id: valueMetrics
        font.family: card.fontFamily
        font.pixelSize: card.fontBody
        font.weight: Font.DemiBold
    }

    Column {
        id: body
        objectName: "body"
        x: 16
        y: card.previewHeight + 14
        width: card.width - 32
        spacing: 10

        Item {
            id: nameRow
            width: parent.width
            height: 20

            PartNameText {
                id: nameText
                objectName: "nameLabel"
                anchors.left: parent.left
                anchors.right: card.hasInfoNote ? noteMark.left : statusPill.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                name: card.partName
                tag: card.nameTag
                color: card.textColor
                tagColor: card.faintColor
                fontFamily: card.fontFamily
                pixelSize: card.fontMedium
                fontWeight: Font.DemiBold

                HoverHandler {
                    id: nameHover
                }

                Styled.ToolTip {
                    objectName: "nameToolTip"
                    text: nameText.fullText
                    visible: nameHover.hovered && card.partName !== ""
                }
            }

            NoteMark {
                id: noteMark
                objectName: "noteMark"
                anchors.right: statusPill.left
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                visible: card.hasInfoNote
                size: 18
                note: card.statusNote
                fg: card.infoColor
                bg: card.infoSoftColor
                fontFamily: card.fontFamily
            }

            Rectangle {
                id: statusPill
                objectName: "statusPill"
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: statusLabel.implicitWidth + 16
                height: 20
                radius: 10
                color: card.statusStyle.bg !== undefined ? card.statusStyle.bg : "transparent"

                Text {
                    id: statusLabel
                    objectName: "statusLabel"
                    anchors.centerIn: parent
                    text: card.statusStyle.label !== undefined ? String(card.statusStyle.label) : ""
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: card.statusStyle.fg !== undefined ? card.statusStyle.fg : card.mutedColor
                    font.family: card.fontFamily
                    font.pixelSize: card.fontTiny
                    font.weight: Font.DemiBold
                }
            }
        }

        Text {
            id: sourceLine
            objectName: "sourceLine"
            width: parent.width
            height: topPadding + Math.ceil(tinyMetrics.height)
            topPadding: 1
            text: card.isFailed ? card.failureText : card.fileName
            textFormat: Text.PlainText
            font.preferShaping: false
            elide: Text.ElideRight
            maximumLineCount: 1
            color: card.isFailed ? card.dangerColor : card.faintColor
            font.family: card.isFailed ? card.fontFamily : card.monoFontFamily
            font.pixelSize: card.fontTiny
        }

        Grid {
            id: valueGrid
            objectName: "valueGrid"
            visible: !card.isFailed
            width: parent.width
            columns: 2
            columnSpacing: 12
            rowSpacing: 12

            Repeater {
                model: [
                    { label: qsTr("Material"), value: card.material },
                    { label: qsTr("Thickness"), value: card.thickness },
                    { label: qsTr("Size"), value: card.sizeText },
                    { label: qsTr("Quantity"), value: String(card.quantity) }
                ]

                delegate: Column {
                    objectName: "valueCell" + index
                    readonly property bool missing: modelData.value === undefined
                                                    || modelData.value === null
                                                    || modelData.value === ""
                    width: (body.width - 12) / 2
                    spacing: 3

                    Text {
                        objectName: "valueLabel"
                        width: parent.width
                        height: Math.ceil(labelMetrics.height)
                        text: modelData.label.toUpperCase()
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        elide: Text.ElideRight
                        color: card.faintColor
                        font.family: card.fontFamily
                        font.pixelSize: card.fontMicro
                        font.weight: Font.DemiBold
                        font.letterSpacing: 0.5
                    }

                    Text {
                        objectName: "valueText"
                        width: parent.width
                        height: Math.ceil(valueMetrics.height)
                        verticalAlignment: Text.AlignVCenter
                        text: parent.missing ? "\u2014" : String(modelData.value)
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: parent.missing ? card.faintColor : card.textColor
                        font.family: card.fontFamily
                        font.pixelSize: card.fontBody
                        font.weight: Font.DemiBold
                        // A long value first narrows a little, and only then loses its end.
                        fontSizeMode: Text.HorizontalFit
                        minimumPixelSize: card.fontBody - 3
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
            }
        }

        // A failed part keeps the height of the values it cannot show.
        Item {
            objectName: "failureSpacer"
            visible: card.isFailed
            width: parent.width
            height: valueGrid.implicitHeight
        }

        Item {
            width: parent.width
            height: 6
        }
    }

    // The ring just inside the border marks the current tile, and more faintly a selected one.
    Rectangle {
        id: innerRing
        objectName: "innerRing"
        z: 5
        anchors.fill: parent
        anchors.margins: card.borderWidth
        radius: 12 - card.borderWidth
        color: "transparent"
        border.width: card.isCurrent || card.isSelected ? 1 : 0
        border.color: card.isFailed ? card.dangerColor : card.accentColor
        opacity: card.isCurrent ? 1 : card.isSelected ? 0.45 : 0
        Behavior on opacity { NumberAnimation { duration: 120 } }
    }
}
