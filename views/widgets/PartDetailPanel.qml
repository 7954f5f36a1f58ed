import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../style/Orbelant" as Styled

// Everything about the one selected part: a dimensioned outline, the name with an in-place
// rename, size and quantity, a status notice, area and cut lengths, the cut length per layer and
// the stock. Without a part it shows a placeholder. The panel only reads `part` (one row of the
// parts library); every edit leaves it as a signal, and the stored result comes back as a new row.
Rectangle {
    id: panel

    // One row map of the parts library, or null while nothing is selected.
    property var part: null

    readonly property bool hasPart: part !== null && part !== undefined
    readonly property bool isFailed: hasPart && part.partStatus === "failed"

    // The importer's figures, unchanged; 0 while there is no part or the key is missing.
    readonly property real contourArea: field("contourArea")
    readonly property real holeArea: field("holeArea")
    readonly property real netArea: field("netArea")
    readonly property real outerCut: field("contourCut")
    readonly property real innerCut: field("holeCut")
    readonly property real totalCut: field("totalCut")
    readonly property int holeCount: field("holeCount")

    // The row's quantity as stored (0 when missing); the totals multiply by it.
    readonly property int rowQty: Math.round(field("qty"))

    signal closeRequested()
    signal nameEdited(string name)
    signal quantityEdited(int qty)

    function field(key) {
        if (!hasPart)
            return 0
        const v = Number(part[key])
        return isFinite(v) ? v : 0
    }

    // A length with one decimal, a full stop and no grouping: 2.25 gives "2.3 mm".
    function mm(v) {
        const n = Number(v)
        return (isFinite(n) ? n : 0).toFixed(1) + " mm"
    }

    // An area as a whole number, grouped as the current locale groups digits.
    function mm2(v) {
        const n = Number(v)
        return Math.round(isFinite(n) ? n : 0).toLocaleString(Qt.locale(), "f", 0) + " mm\u00B2"
    }

    radius: Theme.radiusMd
    color: Theme.surface
    // The ring marks the panel as what the selected card feeds.
    border.width: hasPart ? Theme.borderWidthFocus : Theme.borderWidth
    border.color: hasPart ? Theme.primary : Theme.border

    Behavior on border.color { ColorAnimation { duration: Theme.durationFast } }

    // A failed part cannot be renamed, so an edit open when one arrives ends without a commit.
    onIsFailedChanged: {
        if (isFailed && nameField.nameEditing) {
            nameField.nameEditing = false
            nameField.rebind()
        }
    }

    // ----- empty state -----

    Column {
        objectName: "placeholder"
        anchors.centerIn: parent
        width: Math.min(panel.width - Theme.space6, 300)
        spacing: Theme.space4
        visible: !panel.hasPart

        Canvas {
            id: placeholderTile
            objectName: "placeholderTile"

            property color cLine: Theme.border
            property color cGlyph: Theme.borderStrong
            property color cFill: Theme.surfaceSoft

            anchors.horizontalCenter: parent.horizontalCenter
            width: 150
            height: 120
            antialiasing: true

            onCLineChanged: requestPaint()
            onCGlyphChanged: requestPaint()
            onCFillChanged: requestPaint()
            onVisibleChanged: if (visible) requestPaint()

            Connections {
                target: Theme
                function onDarkModeChanged() { placeholderTile.requestPaint() }
            }

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)

                // Dashed frame: a rounded rectangle 2 px inside the edges.
                const x = 2, y = 2, w = width - 4, h = height - 4, r = 12
                ctx.setLineDash([6, 5])
                ctx.lineWidth = 2
                ctx.strokeStyle = cLine
                ctx.fillStyle = cFill
                ctx.beginPath()
                ctx.moveTo(x + r, y)
                ctx.lineTo(x + w - r, y)
                ctx.quadraticCurveTo(x + w, y, x + w, y + r)
                ctx.lineTo(x + w, y + h - r)
                ctx.quadraticCurveTo(x + w, y + h, x + w - r, y + h)
                ctx.lineTo(x + r, y + h)
                ctx.quadraticCurveTo(x, y + h, x, y + h - r)
                ctx.lineTo(x, y + r)
                ctx.quadraticCurveTo(x, y, x + r, y)
                ctx.closePath()
                ctx.fill()
                ctx.stroke()
                ctx.setLineDash([])

                // A wireframe box seen from the front, its depth 10 px right and up.
                const cx = width / 2, cy = height / 2, s = 22
                const left = cx - s, top = cy - s + 6, right = cx + 0.6 * s
                ctx.strokeStyle = cGlyph
                ctx.lineWidth = 2
                ctx.lineJoin = "round"
                ctx.beginPath()
                ctx.rect(left, top, s * 1.6, s * 1.6)
                ctx.stroke()
                ctx.beginPath()
                ctx.moveTo(left, top)
                ctx.lineTo(left + 10, top - 10)
                ctx.lineTo(right + 10, top - 10)
                ctx.lineTo(right, top)
                ctx.stroke()
                ctx.beginPath()
                ctx.moveTo(right, top)
                ctx.lineTo(right + 10, top - 10)
                ctx.lineTo(right + 10, cy + 0.6 * s - 4)
                ctx.lineTo(right, cy + 0.6 * s + 6)
                ctx.stroke()
            }
        }

        Text {
            width: parent.width
            text: qsTr("Select a part to view details")
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontLarge
            font.weight: Theme.weightBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }

        Text {
            width: parent.width
            text: qsTr("Choose a part from your library to see its properties, dimensions, and other information here.")
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }

    // ----- body -----

    // The 10 px beyond the right margin are the scroll bar's gutter: the bar stands beside the
    // view, never over its content.
    Flickable {
        id: scroll
        objectName: "scroll"
        anchors.fill: parent
        anchors.topMargin: Theme.space5
        anchors.leftMargin: Theme.space5
        anchors.bottomMargin: Theme.space5
        anchors.rightMargin: Theme.space5 + 10
        visible: panel.hasPart
        clip: true
        flickableDirection: Flickable.VerticalFlick
        contentWidth: width
        // The laid-out height, so the bar appearing cannot feed back into the layout.
        contentHeight: body.height

        Column {
            id: body
            objectName: "body"
            width: scroll.width
            spacing: Theme.space4

            // Title row
            RowLayout {
                width: parent.width
                spacing: Theme.space2

                Text {
                    Layout.fillWidth: true
                    text: qsTr("Part Details")
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontH3
                    font.weight: Theme.weightBold
                    elide: Text.ElideRight
                }

                ToolButton {
                    id: closeButton
                    objectName: "closeButton"
                    Layout.preferredWidth: 28
                    Layout.preferredHeight: 28
                    padding: 0
                    contentItem: Text {
                        text: "\u00D7"
                        color: Theme.muted
                        font.pixelSize: Theme.fontH3
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Rectangle {
                        radius: Theme.radiusSm
                        color: closeButton.hovered ? Theme.hoverAlt : "transparent"
                    }
                    onClicked: panel.closeRequested()
                }
            }

            // Outline preview beside (or above) the identity fields
            GridLayout {
                id: previewGrid
                objectName: "previewGrid"
                width: parent.width
                columns: width > 520 ? 2 : 1
                columnSpacing: Theme.space4
                rowSpacing: Theme.space4

                Rectangle {
                    id: previewTile
                    objectName: "previewTile"
                    Layout.preferredWidth: previewGrid.columns === 2 ? 220 : -1
                    Layout.fillWidth: previewGrid.columns === 1
                    Layout.preferredHeight: 190
                    Layout.alignment: Qt.AlignTop
                    radius: Theme.radiusMd
                    color: Theme.surfaceSoft
                    border.width: Theme.borderWidth
                    border.color: Theme.border

                    PartPreview {
                        id: detailPreview
                        objectName: "detailPreview"
                        anchors.fill: parent
                        anchors.topMargin: Theme.space6
                        anchors.bottomMargin: Theme.space5
                        anchors.leftMargin: Theme.space5
                        anchors.rightMargin: Theme.space6
                        visible: !panel.isFailed
                        path: panel.hasPart && panel.part.previewPath ? String(panel.part.previewPath) : ""
                        pathWidth: panel.hasPart ? Number(panel.part.previewWidth) || 0 : 0
                        pathHeight: panel.hasPart ? Number(panel.part.previewHeight) || 0 : 0
                        fillColor: Theme.previewFill
                        strokeColor: Theme.previewStrokeLine
                    }

                    // Width dimension: a rule across the preview box, 2 px above it.
                    Item {
                        objectName: "widthRule"
                        x: detailPreview.x
                        y: detailPreview.y - 2 - height
                        width: detailPreview.width
                        height: 16
                        visible: !panel.isFailed

                        Rectangle { y: 8; width: parent.width; height: 1; color: Theme.faint }
                        Rectangle { x: 0; y: 5; width: 1; height: 7; color: Theme.faint }
                        Rectangle { x: parent.width - 1; y: 5; width: 1; height: 7; color: Theme.faint }

                        Rectangle {
                            anchors.centerIn: parent
                            width: dimW.implicitWidth + 8
                            height: dimW.implicitHeight
                            color: Theme.surfaceSoft

                            Text {
                                id: dimW
                                objectName: "dimW"
                                anchors.centerIn: parent
                                text: panel.hasPart ? panel.mm(panel.part.widthMm) : ""
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontMicro
                            }
                        }
                    }

                    // Height dimension: a rule down the right edge, 4 px beside the box.
                    Item {
                        objectName: "heightRule"
                        x: detailPreview.x + detailPreview.width + 4
                        y: detailPreview.y
                        width: 20
                        height: detailPreview.height
                        visible: !panel.isFailed

                        Rectangle { x: 10; width: 1; height: parent.height; color: Theme.faint }
                        Rectangle { x: 7; y: 0; width: 7; height: 1; color: Theme.faint }
                        Rectangle { x: 7; y: parent.height - 1; width: 7; height: 1; color: Theme.faint }

                        Rectangle {
                            anchors.centerIn: parent
                            width: dimH.implicitWidth + 8
                            height: dimH.implicitHeight
                            rotation: 90
                            color: Theme.surfaceSoft

                            Text {
                                id: dimH
                                objectName: "dimH"
                                anchors.centerIn: parent
                                text: panel.hasPart ? panel.mm(panel.part.heightMm) : ""
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontMicro
                            }
                        }
                    }

                    Column {
                        objectName: "noGeometry"
                        anchors.centerIn: parent
                        spacing: Theme.space2
                        visible: panel.isFailed

                        AppIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            kind: "alert"
                            width: 32
                            height: 32
                            color: Theme.statusErrorFg
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: qsTr("No geometry")
                            color: Theme.statusErrorFg
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontSmall
                            font.weight: Theme.weightSemiBold
                        }
                    }
                }

                // Identity: name with rename, X and Y, quantity
                ColumnLayout {
                    objectName: "identity"
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignTop
                    spacing: Theme.space3

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 3

                        Caption { text: qsTr("Part Name") }

                        RowLayout {
                            Layout.fillWidth: true
                            spacing: Theme.space2

                            // The whole name while it is not edited, on up to three lines,
                            // with the tag that tells it from the parts of its name.
                            Text {
                                id: nameLabel
                                objectName: "nameLabel"
                                visible: !nameField.nameEditing
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignVCenter
                                readonly property int tag: panel.hasPart && Number(panel.part.nameTag) > 0
                                                           ? Math.floor(Number(panel.part.nameTag)) : 0
                                function escaped(t) {
                                    return t.replace(/&/g, "&amp;").replace(/</g, "&lt;")
                                            .replace(/>/g, "&gt;").replace(/"/g, "&quot;")
                                            .replace(/\n/g, " ")
                                }
                                // The name is escaped: it reads as plain text, only the tag is styled.
                                text: escaped(nameField.nameText())
                                      + (tag > 0 ? " <font color=\"" + Theme.faint + "\">#" + tag + "</font>" : "")
                                textFormat: Text.StyledText
                                wrapMode: Text.Wrap
                                maximumLineCount: 3
                                elide: Text.ElideRight
                                color: Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontLarge
                                font.weight: Theme.weightBold
                            }

                            UiTextField {
                                id: nameField
                                objectName: "nameField"

                                property bool nameEditing: false
                                visible: nameEditing

                                function nameText() {
                                    return panel.hasPart && panel.part.name !== undefined
                                            && panel.part.name !== null ? String(panel.part.name)
                                                                        : ""
                                }
                                // Back to the stored name; a later row's name follows again.
                                function rebind() { text = Qt.binding(nameText) }

                                Layout.fillWidth: true
                                text: nameText()
                                readOnly: !nameEditing
                                font.pixelSize: Theme.fontLarge
                                font.weight: Theme.weightBold
                                leftPadding: nameEditing ? Theme.space3 : 0
                                background: Rectangle {
                                    radius: Theme.radiusSm
                                    color: nameField.nameEditing ? Theme.surfaceAlt : "transparent"
                                    border.width: nameField.nameEditing ? Theme.borderWidth : 0
                                    border.color: Theme.primary
                                }

                                // A long name reads from its start while it is not edited.
                                function showStart() {
                                    if (!nameEditing)
                                        cursorPosition = 0
                                }
                                onTextChanged: showStart()
                                onNameEditingChanged: showStart()
                                onWidthChanged: showStart()

                                // Enter, loss of focus, or the Done button: there is no cancel.
                                onEditingFinished: {
                                    if (!nameEditing)
                                        return
                                    const name = text.trim()
                                    nameEditing = false
                                    rebind()
                                    if (name !== "")
                                        panel.nameEdited(name)
                                }
                            }

                            Rectangle {
                                id: renameButton
                                objectName: "renameButton"
                                Layout.preferredWidth: Theme.controlHeight
                                Layout.preferredHeight: Theme.controlHeight
                                radius: Theme.radiusSm
                                enabled: !panel.isFailed
                                opacity: enabled ? 1 : 0.4
                                border.width: Theme.borderWidth
                                border.color: nameField.nameEditing ? Theme.primary : Theme.border
                                color: nameField.nameEditing
                                       ? Theme.primarySoft
                                       : (editArea.containsMouse && enabled ? Theme.hoverAlt
                                                                            : "transparent")

                                AppIcon {
                                    anchors.centerIn: parent
                                    width: Theme.iconSm
                                    height: Theme.iconSm
                                    kind: nameField.nameEditing ? "check-square" : "edit"
                                    color: nameField.nameEditing ? Theme.primary : Theme.muted
                                }

                                MouseArea {
                                    id: editArea
                                    objectName: "editArea"
                                    anchors.fill: parent
                                    hoverEnabled: renameButton.enabled
                                    cursorShape: Qt.PointingHandCursor
                                    onClicked: {
                                        if (nameField.nameEditing) {
                                            nameField.editingFinished()
                                        } else {
                                            nameField.nameEditing = true
                                            nameField.forceActiveFocus()
                                            nameField.selectAll()
                                        }
                                    }
                                }

                                Styled.ToolTip {
                                    objectName: "renameToolTip"
                                    text: nameField.nameEditing ? qsTr("Done") : qsTr("Rename")
                                    visible: editArea.containsMouse && renameButton.enabled
                                }
                            }
                        }
                    }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.space3

                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 3

                            Caption { text: qsTr("Dimensions") }

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space2

                                AxisTile {
                                    objectName: "xTile"
                                    axis: "X"
                                    value: panel.hasPart ? panel.mm(panel.part.widthMm) : ""
                                }
                                AxisTile {
                                    objectName: "yTile"
                                    axis: "Y"
                                    value: panel.hasPart ? panel.mm(panel.part.heightMm) : ""
                                }
                            }
                        }

                        ColumnLayout {
                            Layout.preferredWidth: 96
                            spacing: 3

                            Caption { text: qsTr("Quantity") }

                            UiSpinBox {
                                id: qtyBox
                                objectName: "qtyBox"

                                function storedValue() {
                                    return panel.hasPart ? Math.min(to, Math.max(1, panel.rowQty))
                                                         : 1
                                }

                                Layout.fillWidth: true
                                from: 1
                                // A stored quantity above the usual ceiling stays as it is.
                                to: Math.max(999999, panel.rowQty)
                                value: storedValue()
                                editable: true
                                enabled: !panel.isFailed
                                onValueModified: {
                                    const qty = value
                                    // Shows the stored value again; the edited row brings it back.
                                    value = Qt.binding(storedValue)
                                    panel.quantityEdited(qty)
                                }
                            }
                        }
                    }
                }
            }

            // Status notice, for a part that did not import cleanly, and the information state
            // of one that loaded with a note.
            Rectangle {
                id: notice
                objectName: "notice"
                readonly property string note: panel.hasPart && panel.part.statusNote !== undefined
                                               && panel.part.statusNote !== null
                                               ? String(panel.part.statusNote) : ""
                // What the import says of the drawing as a whole, shared by the rows of its file.
                readonly property string fileNote: panel.hasPart && panel.part.fileNote !== undefined
                                                   && panel.part.fileNote !== null
                                                   ? String(panel.part.fileNote) : ""
                readonly property bool info: panel.hasPart && panel.part.partStatus === "loaded"
                                             && (note !== "" || fileNote !== "")
                readonly property var st: !panel.hasPart ? null
                                          : info ? { label: Theme.partStatusStyle("loaded").label,
                                                     fg: Theme.statusExportFg, bg: Theme.statusExportBg }
                                          : Theme.partStatusStyle(panel.part.partStatus)
                width: parent.width
                height: noticeRow.implicitHeight + Theme.space4
                radius: Theme.radiusMd
                color: st ? st.bg : "transparent"
                visible: panel.hasPart && (panel.part.partStatus !== "loaded" || info)

                RowLayout {
                    id: noticeRow
                    objectName: "noticeRow"
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.leftMargin: Theme.space4
                    anchors.rightMargin: Theme.space4
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: Theme.space3

                    AppIcon {
                        objectName: "noticeAlert"
                        Layout.preferredWidth: Theme.icon
                        Layout.preferredHeight: Theme.icon
                        Layout.alignment: Qt.AlignTop
                        visible: !notice.info
                        kind: "alert"
                        color: notice.st ? notice.st.fg : Theme.muted
                    }
                    NoteMark {
                        objectName: "noticeMark"
                        Layout.preferredWidth: Theme.icon
                        Layout.preferredHeight: Theme.icon
                        Layout.alignment: Qt.AlignTop
                        visible: notice.info
                        size: Theme.icon
                        fg: Theme.statusExportFg
                        bg: Theme.statusExportBg
                        fontFamily: Theme.fontUi
                    }

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        Text {
                            objectName: "noticeTitle"
                            Layout.fillWidth: true
                            text: notice.st ? notice.st.label : ""
                            color: notice.st ? notice.st.fg : Theme.text
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontSmall
                            font.weight: Theme.weightSemiBold
                        }
                        Text {
                            objectName: "noticeNote"
                            Layout.fillWidth: true
                            visible: notice.note !== ""
                            text: notice.note
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            color: Theme.muted
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontMicro
                            wrapMode: Text.WordWrap
                        }
                        Text {
                            objectName: "noticeFileNote"
                            Layout.fillWidth: true
                            visible: notice.fileNote !== ""
                            text: qsTr("Drawing %1: %2").arg(panel.part && panel.part.fileName
                                                             ? String(panel.part.fileName) : "")
                                                        .arg(notice.fileNote)
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            color: Theme.muted
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontMicro
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }

            // Metric tiles
            GridLayout {
                objectName: "metrics"
                width: parent.width
                visible: panel.hasPart && !panel.isFailed
                columns: 2
                columnSpacing: Theme.space3
                rowSpacing: Theme.space3

                MetricTile {
                    caption: qsTr("Unique / Total")
                    value: "1 / " + panel.rowQty
                }
                MetricTile {
                    caption: qsTr("Area (per piece)")
                    value: panel.mm2(panel.netArea)
                    below: "(" + (panel.netArea / 100).toFixed(2) + " cm\u00B2)"
                }
                MetricTile {
                    caption: qsTr("Cut Distance (per piece)")
                    value: panel.mm(panel.totalCut)
                }
                MetricTile {
                    caption: qsTr("Cut Distance (total)")
                    value: panel.mm(panel.totalCut * panel.rowQty)
                    below: qsTr("%1 pieces").arg(panel.rowQty)
                }
            }

            // Cut distance by layer
            Card {
                objectName: "layerCard"
                visible: panel.hasPart && !panel.isFailed
                contentHeight: layerBody.implicitHeight

                ColumnLayout {
                    id: layerBody
                    objectName: "layerBody"
                    x: Theme.space4
                    y: Theme.space4
                    width: parent.width - 2 * Theme.space4
                    spacing: Theme.space2

                    // The two figure columns are as wide as their longest figure, at least their
                    // usual width; the layer's name gives way.
                    readonly property real pieceColumn: Math.ceil(Math.max(78, outerRow.pieceWidth,
                                                                           innerRow.pieceWidth))
                    readonly property real totalColumn: Math.ceil(Math.max(86, outerRow.totalWidth,
                                                                           innerRow.totalWidth))

                    CardTitle { text: qsTr("Cut Distance by Layer") }

                    RowLayout {
                        Layout.fillWidth: true
                        spacing: Theme.space2

                        HeaderCell { Layout.preferredWidth: 22; text: "#" }
                        HeaderCell { Layout.fillWidth: true; text: qsTr("Name") }
                        HeaderCell {
                            Layout.preferredWidth: layerBody.pieceColumn
                            horizontalAlignment: Text.AlignRight
                            text: qsTr("Per piece")
                        }
                        HeaderCell {
                            Layout.preferredWidth: layerBody.totalColumn
                            horizontalAlignment: Text.AlignRight
                            text: qsTr("Total (%1)").arg(panel.rowQty)
                        }
                    }

                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 1
                        color: Theme.borderSoft
                    }

                    LayerRow {
                        id: outerRow
                        pieceColumn: layerBody.pieceColumn
                        totalColumn: layerBody.totalColumn
                        objectName: "outerRow"
                        visible: panel.outerCut > 0
                        name: qsTr("Outer Contour")
                        perPiece: panel.mm(panel.outerCut)
                        total: panel.mm(panel.outerCut * panel.rowQty)
                        marker: Theme.statusErrorFg
                    }
                    LayerRow {
                        id: innerRow
                        pieceColumn: layerBody.pieceColumn
                        totalColumn: layerBody.totalColumn
                        objectName: "innerRow"
                        visible: panel.innerCut > 0
                        name: panel.holeCount === 1 ? qsTr("Inner Hole")
                                                    : qsTr("Inner Holes (%1)").arg(panel.holeCount)
                        perPiece: panel.mm(panel.innerCut)
                        total: panel.mm(panel.innerCut * panel.rowQty)
                        marker: Theme.info
                    }
                }
            }

            // Additional information, for every part; a bottom margin ends the body
            Item {
                width: parent.width
                height: extraCard.height + Theme.space4

                Card {
                    id: extraCard
                    objectName: "extraCard"
                    contentHeight: extraBody.implicitHeight

                    ColumnLayout {
                        id: extraBody
                        objectName: "extraBody"
                        x: Theme.space4
                        y: Theme.space4
                        width: parent.width - 2 * Theme.space4
                        spacing: Theme.space3

                        CardTitle { text: qsTr("Additional Information") }

                        GridLayout {
                            objectName: "infoGrid"
                            Layout.fillWidth: true
                            columns: width > 380 ? 4 : 2
                            columnSpacing: Theme.space4
                            rowSpacing: Theme.space3

                            InfoCell {
                                caption: qsTr("Material")
                                value: panel.hasPart ? panel.part.material : undefined
                            }
                            InfoCell {
                                caption: qsTr("Thickness")
                                value: panel.hasPart ? panel.part.thickness : undefined
                            }
                            InfoCell {
                                caption: qsTr("Contour area")
                                value: panel.mm2(panel.contourArea)
                            }
                            InfoCell {
                                caption: qsTr("Hole area")
                                value: panel.holeCount > 0 ? panel.mm2(panel.holeArea)
                                                           : qsTr("None")
                            }
                        }
                    }
                }
            }
        }
    }

    // Beside the view, in its gutter, so that it covers no content.
    ScrollBar {
        id: detailScrollBar
        objectName: "detailScrollBar"
        orientation: Qt.Vertical
        width: 8
        anchors.right: parent.right
        anchors.rightMargin: Theme.space3
        anchors.top: parent.top
        anchors.topMargin: Theme.space5
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.space5
        visible: panel.hasPart && scroll.contentHeight > scroll.height
        size: scroll.height / Math.max(1, scroll.contentHeight)
        position: scroll.contentY / Math.max(1, scroll.contentHeight)
        // Only the user's drag or track press moves the body.
        onPositionChanged: {
            if (pressed)
                scroll.contentY = position * scroll.contentHeight
        }

        contentItem: Rectangle {
            implicitWidth: 8
            radius: 4
            color: detailScrollBar.pressed || detailScrollBar.hovered ? Theme.faint
                                                                      : Theme.borderStrong
        }
    }

    // ----- pieces -----

    component Caption: Text {
        color: Theme.muted
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontMicro
    }

    component CardTitle: Text {
        color: Theme.text
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontSmall
        font.weight: Theme.weightBold
    }

    component HeaderCell: Text {
        color: Theme.muted
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontTiny
        font.weight: Theme.weightSemiBold
        elide: Text.ElideRight
    }

    component Card: Rectangle {
        property real contentHeight: 0
        width: parent.width
        // 16 px above the content column, 4 px below it.
        height: contentHeight + Theme.space5
        radius: Theme.radiusMd
        color: Theme.surface
        border.width: Theme.borderWidth
        border.color: Theme.border
    }

    component AxisTile: Rectangle {
        property string axis: ""
        property string value: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 92
        Layout.minimumWidth: 92
        Layout.preferredHeight: Theme.controlHeight
        radius: Theme.radiusSm
        color: Theme.surfaceAlt
        border.width: Theme.borderWidth
        border.color: Theme.border

        Row {
            anchors.left: parent.left
            anchors.leftMargin: Theme.space2
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.space1 + 2

            Text {
                id: axisLetter
                anchors.verticalCenter: parent.verticalCenter
                text: axis
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontMicro
                font.weight: Theme.weightSemiBold
            }
            Text {
                objectName: "axisValue"
                anchors.verticalCenter: parent.verticalCenter
                width: Math.max(0, parent.parent.width - 2 * Theme.space2 - axisLetter.width
                                - parent.spacing)
                text: value !== "" ? value : "\u2014"
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
                elide: Text.ElideRight
            }
        }
    }

    component MetricTile: Rectangle {
        property string caption: ""
        property string value: ""
        property string below: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 100
        Layout.preferredHeight: 74
        radius: Theme.radiusMd
        color: Theme.surfaceSoft
        border.width: Theme.borderWidth
        border.color: Theme.borderSoft

        Column {
            anchors.fill: parent
            anchors.margins: Theme.space3
            spacing: 2

            Text {
                width: parent.width
                text: caption
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontMicro
                elide: Text.ElideRight
            }
            // A long figure is drawn smaller rather than cut short.
            Text {
                width: parent.width
                text: value
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontLarge
                font.weight: Theme.weightBold
                fontSizeMode: Text.HorizontalFit
                minimumPixelSize: Theme.fontMicro
                elide: Text.ElideRight
            }
            Text {
                width: parent.width
                visible: below !== ""
                text: below
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.faint
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontMicro
                elide: Text.ElideRight
            }
        }
    }

    component LayerRow: RowLayout {
        id: layerRow
        property string name: ""
        property string perPiece: ""
        property string total: ""
        property color marker: Theme.info
        // The widths the two figures need, for the table to give their columns; none while
        // the row is hidden.
        readonly property real pieceWidth: visible ? pieceText.implicitWidth : 0
        readonly property real totalWidth: visible ? totalText.implicitWidth : 0
        // The widths the table gives the two figure columns.
        property real pieceColumn: 78
        property real totalColumn: 86
        Layout.fillWidth: true
        spacing: Theme.space2

        Item {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 18
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 9
                height: 9
                radius: 4.5
                color: marker
            }
        }
        Text {
            Layout.fillWidth: true
            text: name
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            elide: Text.ElideRight
        }
        Text {
            id: pieceText
            Layout.preferredWidth: layerRow.pieceColumn
            horizontalAlignment: Text.AlignRight
            text: perPiece
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
        Text {
            id: totalText
            Layout.preferredWidth: layerRow.totalColumn
            horizontalAlignment: Text.AlignRight
            text: total
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
        }
    }

    component InfoCell: ColumnLayout {
        property string caption: ""
        property var value
        readonly property bool missing: value === undefined || value === null
                                        || String(value) === ""
        Layout.fillWidth: true
        Layout.preferredWidth: 60
        spacing: 2

        Text {
            Layout.fillWidth: true
            text: caption
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }
        Text {
            objectName: "infoValue"
            Layout.fillWidth: true
            text: missing ? qsTr("Not set") : String(value)
            textFormat: Text.PlainText
            font.preferShaping: false
            color: missing ? Theme.faint : Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.weight: Theme.weightMedium
            elide: Text.ElideRight
        }
    }
}
