import QtQuick
import QtQuick.Controls
import "../ui"
import "../style/Orbelant" as Styled

// One job as a tile of the card grid: name with star and menu, pills, modified and part-type
// texts, a thumbnail of its part shapes, its stock, its figures and one primary button whose
// action follows the status. Holds no job data of its own: the host sets every property, and
// every colour and both families default to light-theme values so that a card renders alone.
// Job data is always shown as plain text.
Card {
    id: root

    // Job, as the host hands it over from one row
    property string jobName: ""
    property string jobStatus: "draft"
    property real utilization: -1
    property int sheetCount: -1
    property int partCount: 0
    property bool isFavorite: false
    property bool isDemo: false
    property int revision: 1
    property string modifiedText: "—"
    property string partTypesText: ""
    property string materialText: "—"
    property string thicknessText: "—"
    property string sheetSizeText: "—"
    property var previewJob: null
    property int previewTiles: 48
    property color previewBackground: "#FFFFFF"
    property color previewFill: "#6B7C93"
    property color previewLine: "#45536B"
    property string fontFamily: "Inter"
    property string monoFontFamily: "IBM Plex Mono"
    property var statusPalette: null

    // Palette
    property color surfaceColor: "#FFFFFF"
    property color borderColor: "#E4E7EE"
    property color textColor: "#0F1B33"
    property color mutedColor: "#5B6B85"
    property color faintColor: "#8B96AA"
    property color accentColor: "#2F6FED"
    property color accentHover: "#2862D8"
    property color accentPressed: "#2055BD"
    property color accentTextColor: "#FFFFFF"
    property color hoverColor: "#F6F7FA"
    property color hoverSurfaceColor: "#FBFCFE"
    property color pressedColor: "#F2F5FA"
    property color borderHoverColor: "#C7D7EF"
    property color starColor: "#F5A623"
    property color starOffColor: "#D9DEE8"
    property color successColor: "#1B8A5A"
    property color errorBorder: "#F0C6C6"
    property color disabledColor: "#8B96AA"
    property color versionFg: "#6B4FE0"
    property color versionBg: "#EFEBFD"

    readonly property bool hasLayout: jobStatus === "nested" || jobStatus === "exported"
    readonly property var statusStyle: statusPalette ? statusPalette : _ownStatusStyle(jobStatus)
    readonly property string primaryAction: jobStatus === "draft" ? "setup"
                                            : jobStatus === "interrupted" ? "recover"
                                            : hasLayout ? "open" : "inspect"

    signal actionRequested(string action)
    signal favoriteRequested(bool favorite)

    function _ownStatusStyle(status) {
        switch (status) {
        case "draft": return { label: qsTr("Draft"), fg: "#B7791F", bg: "#FBF1DF" }
        case "nested": return { label: qsTr("Nested"), fg: "#1B8A5A", bg: "#E9F6EF" }
        case "exported": return { label: qsTr("Exported"), fg: "#2F6FED", bg: "#EAF0FE" }
        case "interrupted": return { label: qsTr("Interrupted"), fg: "#C23B3B", bg: "#FCEAEA" }
        default: return { label: qsTr("Unknown"), fg: "#5B6B85", bg: "#F0F1F3" }
        }
    }

    readonly property bool _interrupted: jobStatus === "interrupted"
    readonly property string _buttonText: jobStatus === "draft" ? qsTr("Continue Setup")
                                          : _interrupted ? qsTr("Resume or Discard")
                                          : hasLayout ? qsTr("Open") : qsTr("Inspect")
    // One decimal, halves up, a full stop whatever the locale.
    readonly property string _utilizationText: hasLayout && utilization >= 0 && utilization <= 100
                                               ? (Math.floor(utilization * 10 + 0.5) / 10).toFixed(1) + "%"
                                               : "—"
    readonly property string _sheetsText: hasLayout && sheetCount >= 0 ? String(sheetCount) : "—"
    readonly property real _cellWidth: (root.width - 24 - 20) / 3
    readonly property string _partsText: partCount >= 0 ? String(partCount) : "—"

    // Colour of the surface and border, animated through these so the card's own defaults
    // stay replaced.
    property color _surface: cardArea.pressed ? pressedColor
                             : cardHover.hovered ? hoverSurfaceColor : surfaceColor
    property color _border: _interrupted ? errorBorder
                            : cardHover.hovered ? borderHoverColor : borderColor
    Behavior on _surface { ColorAnimation { duration: 110 } }
    Behavior on _border { ColorAnimation { duration: 120 } }

    level: 1
    hovered: cardHover.hovered
    z: cardHover.hovered ? 1 : 0
    radius: 12
    color: _surface
    border.width: 1
    border.color: _border
    scale: cardArea.pressed ? 0.995 : 1.0
    Behavior on scale { NumberAnimation { duration: 90 } }

    implicitWidth: 240
    implicitHeight: details.y + details.implicitHeight + 12

    HoverHandler {
        id: cardHover
    }

    MouseArea {
        id: cardArea
        objectName: "cardArea"
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.actionRequested(root.primaryAction)
    }

    Column {
        id: header
        objectName: "header"
        x: 14
        y: 12
        width: root.width - 28
        spacing: 2

        Item {
            id: nameRow
            width: header.width
            height: 22

            Text {
                id: nameText
                objectName: "nameText"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, nameRow.width - favoriteButton.width - menuButton.width - 12)
                text: root.jobName
                textFormat: Text.PlainText
                font.preferShaping: false
                font.family: root.fontFamily
                font.pixelSize: 15
                font.bold: true
                color: root.textColor
                elide: Text.ElideRight
                maximumLineCount: 1

                MouseArea {
                    id: nameArea
                    objectName: "nameArea"
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.IBeamCursor
                    onDoubleClicked: root.actionRequested("rename")
                }

                Styled.ToolTip {
                    id: nameTip
                    objectName: "nameTip"
                    visible: nameArea.containsMouse && nameText.truncated
                    text: root.jobName
                }
            }

            ToolButton {
                id: favoriteButton
                objectName: "favoriteButton"
                x: nameText.width + 6
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                padding: 0
                spacing: 0
                topInset: 0; bottomInset: 0; leftInset: 0; rightInset: 0
                hoverEnabled: true
                readonly property string tipText: root.isFavorite ? qsTr("Remove from favorites")
                                                                  : qsTr("Add to favorites")
                Accessible.name: tipText
                onClicked: root.favoriteRequested(!root.isFavorite)

                contentItem: Text {
                    text: "★"
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    font.pixelSize: 18
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: root.isFavorite ? root.starColor : root.starOffColor
                }
                background: Rectangle {
                    radius: 4
                    color: favoriteButton.hovered ? root.hoverColor : "transparent"
                    border.width: favoriteButton.visualFocus ? 1 : 0
                    border.color: root.accentColor
                }
                Styled.ToolTip {
                    visible: favoriteButton.hovered
                    text: favoriteButton.tipText
                }
            }

            ToolButton {
                id: menuButton
                objectName: "menuButton"
                x: favoriteButton.x + favoriteButton.width + 6
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 22
                padding: 0
                spacing: 0
                topInset: 0; bottomInset: 0; leftInset: 0; rightInset: 0
                hoverEnabled: true
                Accessible.name: qsTr("Job actions")
                onClicked: jobMenu.open()

                contentItem: Text {
                    text: "⋮"
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    font.pixelSize: 21
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: root.faintColor
                }
                background: Rectangle {
                    radius: 4
                    color: menuButton.hovered ? root.hoverColor : "transparent"
                    border.width: menuButton.visualFocus ? 1 : 0
                    border.color: root.accentColor
                }

                JobMenu {
                    id: jobMenu
                    objectName: "jobMenu"
                    x: menuButton.width - width
                    y: menuButton.height + 4
                    onActionChosen: action => root.actionRequested(action)
                }
            }
        }

        Row {
            id: pillRow
            objectName: "pillRow"
            height: 20
            spacing: 6

            Pill {
                objectName: "demoPill"
                visible: root.isDemo
                label: qsTr("Demo")
                fg: root.mutedColor
                bg: root.hoverColor
                family: root.fontFamily
            }
            Pill {
                objectName: "versionPill"
                visible: root.revision > 1
                label: "v" + root.revision
                fg: root.versionFg
                bg: root.versionBg
                family: root.monoFontFamily
            }
            Pill {
                objectName: "statusPill"
                label: root.statusStyle && root.statusStyle.label !== undefined
                       ? String(root.statusStyle.label) : ""
                fg: root.statusStyle ? root.statusStyle.fg : root.mutedColor
                bg: root.statusStyle ? root.statusStyle.bg : root.hoverColor
                family: root.fontFamily
            }
        }

        Item {
            id: subtitleRow
            width: header.width
            height: modifiedLabel.implicitHeight

            Text {
                id: modifiedLabel
                objectName: "modifiedLabel"
                width: Math.max(0, subtitleRow.width - partTypesLabel.width - 8)
                text: root.modifiedText
                textFormat: Text.PlainText
                font.preferShaping: false
                font.family: root.fontFamily
                font.pixelSize: 12
                color: root.faintColor
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            Text {
                id: partTypesLabel
                objectName: "partTypesLabel"
                anchors.right: parent.right
                text: root.partTypesText
                textFormat: Text.PlainText
                font.preferShaping: false
                font.family: root.fontFamily
                font.pixelSize: 12
                color: root.faintColor
                horizontalAlignment: Text.AlignRight
            }
        }
    }

    Rectangle {
        id: thumbnail
        objectName: "thumbnail"
        x: 12
        y: header.y + header.height + 10
        width: root.width - 24
        height: 132
        radius: 8
        color: root.previewBackground
        border.width: 1
        border.color: root.borderColor

        JobPreview {
            id: previewArea
            objectName: "previewArea"
            anchors.fill: parent
            anchors.margins: 7
            visible: root.previewJob !== null && root.previewJob !== undefined
            job: root.previewJob
            backgroundColor: root.previewBackground
            fillColor: root.previewFill
            lineColor: root.previewLine
            maxTiles: root.previewTiles
        }
    }

    Column {
        id: details
        objectName: "details"
        x: 12
        y: thumbnail.y + thumbnail.height + 10
        width: root.width - 24
        spacing: 9

        Row {
            id: specRow
            objectName: "specRow"
            spacing: 10
            Cell {
                objectName: "materialCell"
                width: root._cellWidth
                family: root.fontFamily
                textColor: root.textColor
                faintColor: root.faintColor
                labelColor: root.mutedColor
                label: qsTr("Material")
                value: root.materialText
            }
            Cell {
                objectName: "thicknessCell"
                width: root._cellWidth
                family: root.fontFamily
                textColor: root.textColor
                faintColor: root.faintColor
                labelColor: root.mutedColor
                label: qsTr("Thickness")
                value: root.thicknessText
            }
            Cell {
                objectName: "sheetCell"
                width: root._cellWidth
                family: root.fontFamily
                textColor: root.textColor
                faintColor: root.faintColor
                labelColor: root.mutedColor
                label: qsTr("Sheet")
                value: root.sheetSizeText
            }
        }

        Row {
            id: statRow
            objectName: "statRow"
            spacing: 10
            Cell {
                width: root._cellWidth
                family: root.fontFamily
                textColor: root.textColor
                faintColor: root.faintColor
                labelColor: root.mutedColor
                objectName: "utilizationCell"
                figure: true
                label: qsTr("Utilization")
                value: root._utilizationText
                valueColor: root.hasLayout ? root.successColor : root.textColor
            }
            Cell {
                width: root._cellWidth
                family: root.fontFamily
                textColor: root.textColor
                faintColor: root.faintColor
                labelColor: root.mutedColor
                objectName: "sheetsCell"
                figure: true
                label: root.hasLayout && root.sheetCount === 1 ? qsTr("Sheet") : qsTr("Sheets")
                value: root._sheetsText
            }
            Cell {
                width: root._cellWidth
                family: root.fontFamily
                textColor: root.textColor
                faintColor: root.faintColor
                labelColor: root.mutedColor
                objectName: "partsCell"
                figure: true
                label: qsTr("Parts")
                value: root._partsText
            }
        }

        Button {
            id: openButton
            objectName: "openButton"
            width: details.width
            height: 34
            padding: 0
            spacing: 0
            topInset: 0; bottomInset: 0; leftInset: 0; rightInset: 0
            hoverEnabled: true
            text: root._buttonText
            onClicked: root.actionRequested(root.primaryAction)

            contentItem: Text {
                text: openButton.text
                textFormat: Text.PlainText
                font.preferShaping: false
                font.family: root.fontFamily
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.accentTextColor
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
            }
            background: Rectangle {
                radius: 7
                color: root._interrupted ? root.disabledColor
                       : openButton.pressed ? root.accentPressed
                       : openButton.hovered ? root.accentHover : root.accentColor
                border.width: openButton.visualFocus ? 2 : 0
                border.color: root.textColor
            }
        }
    }

    // A rounded label of the pill row.
    component Pill: Rectangle {
        property string label: ""
        property color fg
        property color bg
        property string family
        height: 20
        width: pillText.implicitWidth + 16
        radius: 10
        color: bg
        Text {
            id: pillText
            anchors.centerIn: parent
            text: parent.label
            textFormat: Text.PlainText
            font.preferShaping: false
            font.family: parent.family
            font.pixelSize: 11
            font.bold: true
            color: parent.fg
        }
    }

    // A value over its label, one third of its row.
    component Cell: Column {
        property string label: ""
        property string value: ""
        property bool figure: false
        property string family
        property color textColor
        property color faintColor
        property color labelColor
        property color valueColor: value === "—" && !figure ? faintColor : textColor
        readonly property alias valueItem: valueItem
        readonly property alias labelItem: labelItem
        spacing: 1
        Text {
            id: valueItem
            width: parent.width
            text: parent.value
            textFormat: Text.PlainText
            font.preferShaping: false
            font.family: parent.family
            font.pixelSize: parent.figure ? 16 : 13
            font.weight: parent.figure ? Font.Bold : Font.DemiBold
            color: parent.valueColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            id: labelItem
            width: parent.width
            text: parent.label
            textFormat: Text.PlainText
            font.preferShaping: false
            font.family: parent.family
            font.pixelSize: 11
            color: parent.labelColor
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
