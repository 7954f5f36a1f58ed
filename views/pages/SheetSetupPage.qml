import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"
import "../style/Orbelant" as Styled
import "sheetForm.js" as Form

// The library of saved sheet presets: a card per preset beside a to-scale drawing of the one a
// run will use, the add/edit form inline above the cards, and the way on to nesting. The page
// keeps no copy of the presets; every view reads the store and every change goes through it.
Item {
    id: page

    signal navigate(string route)

    // The preset the form edits; empty while it adds one or is closed.
    property string editingId: ""
    readonly property int cardMinWidth: 260
    readonly property int previewWidth: 320
    // The sheet the next nest uses: the preset the open job takes its values from, else the
    // default preset, else the first, else null.
    readonly property var activePreset: {
        MockBackend.sheetPresets
        return MockBackend.presetInUse !== null ? MockBackend.presetInUse
                                                : MockBackend.defaultPresetOrFirst()
    }

    // A saved job is open whose sheet, part gap and edge margins are its own: no preset is in
    // use for it, and this page's edits do not reach it.
    readonly property bool jobKeepsOwnSheet: typeof nester !== "undefined" && nester !== null
                                             && MockBackend.jobKeepsOwnSheet(nester)

    // Hands the library's parts and the default sheet to the nesting controller.
    function applyPresetsToEngine() {
        const engine = typeof nester !== "undefined" && nester ? nester : null
        if (!engine)
            return
        const importer = typeof partImporter !== "undefined" && partImporter ? partImporter
                                                                             : null
        // The preset fills blank stock into the job's parts, so they must be adopted first.
        if (importer && importer.count > 0)
            engine.adoptImportedParts()
        MockBackend.applyPresetInUseTo(engine)
    }

    function openAddDialog() {
        editingId = ""
        sheetDialog.loadBlank()
        sheetDialog.open()
        revealForm()
    }

    function openEditDialog(preset) {
        editingId = preset && preset.presetId !== undefined ? String(preset.presetId) : ""
        sheetDialog.loadPreset(preset)
        sheetDialog.open()
        revealForm()
    }

    // The form sits at the top of the body.
    function revealForm() {
        pageFlick.contentY = 0
    }

    function notify(msg, level) {
        if (typeof win !== "undefined" && win && typeof win.notify === "function")
            win.notify(msg, level)
    }

    // ----- header -----

    ColumnLayout {
        id: pageHeader
        objectName: "pageHeader"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: Theme.pagePadding
        spacing: Theme.space5

        WorkflowBar {
            id: workflowBar
            objectName: "workflowBar"
            Layout.fillWidth: true
            activeStep: 1
            doneSteps: [typeof partImporter !== "undefined" && partImporter !== null
                        && Number(partImporter.selectedCount) > 0]
            onStepClicked: step => page.navigate(workflowBar.steps[step].route)
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.space4

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.space1

                Text {
                    Layout.fillWidth: true
                    text: "Sheet Setup"
                    color: Theme.textStrong
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontH1
                    font.weight: Theme.weightBold
                    elide: Text.ElideRight
                }
                Text {
                    Layout.fillWidth: true
                    text: "Saved sheet presets \u2014 material, thickness and size, reused across jobs instead of re-entered each time."
                    color: Theme.muted
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontBody
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "ownSheetNote"
                    Layout.fillWidth: true
                    visible: page.jobKeepsOwnSheet
                    text: qsTr("The open job keeps its own sheet, part gap and edge margins, so no preset is in use for it and edits here leave it alone. Pick a preset, or Continue to Nest, to put the default on the job.")
                    color: Theme.warning
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.WordWrap
                }
            }

            UiButton {
                objectName: "continueButton"
                Layout.alignment: Qt.AlignVCenter
                primary: true
                text: qsTr("Continue to Nest")
                icon.source: "qrc:/icons/common/next.svg"
                implicitHeight: Theme.controlHeightLg
                leftPadding: Theme.space5
                rightPadding: Theme.space5
                enabled: MockBackend.sheetPresets.length > 0
                onClicked: {
                    page.applyPresetsToEngine()
                    page.navigate("nest")
                }
            }
        }
    }

    // ----- body -----

    Flickable {
        id: pageFlick
        objectName: "pageFlick"
        anchors.top: pageHeader.bottom
        anchors.topMargin: Theme.space5
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: body.implicitHeight + 2 * Theme.pagePadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        flickableDirection: Flickable.VerticalFlick
        ScrollBar.vertical: ScrollBar {}

        // Its width comes from the page, never from the view that sizes itself from it.
        Column {
            id: body
            objectName: "body"
            x: Theme.pagePadding
            y: 0
            width: page.width - 2 * Theme.pagePadding
            spacing: Theme.space5

            // The form is shown here, inside the page; a closed form leaves the slot 0 high.
            // The slot is never hidden: that would hide the form with it.
            Item {
                id: formSlot
                objectName: "formSlot"
                width: body.width
                height: sheetDialog.visible ? sheetDialog.height : 0
                clip: true
                Component.onCompleted: sheetDialog.parent = formSlot
            }

            Item {
                width: body.width
                height: contentRow.implicitHeight + Theme.space1

                RowLayout {
                    id: contentRow
                    y: Theme.space1
                    width: parent.width
                    spacing: Theme.space5

                    GridLayout {
                        id: presetGrid
                        objectName: "presetGrid"

                        // Taken from the page's body and the panel's fixed width, never from
                        // the grid itself, so the column count cannot feed back into itself.
                        readonly property real availW: body.width - (previewPanel.visible
                                                                     ? page.previewWidth + Theme.space5
                                                                     : 0)
                        readonly property real cellW: Math.max(0, (availW - (columns - 1) * columnSpacing)
                                                                  / columns)
                        // The add tile's height: the tallest card seen on this page.
                        property real presetCardHeight: 172

                        function noteCardHeight(h) {
                            if (h > presetCardHeight)
                                presetCardHeight = h
                        }

                        Layout.preferredWidth: availW
                        Layout.alignment: Qt.AlignTop
                        columns: Math.max(1, Math.floor((availW + Theme.space4)
                                                        / (page.cardMinWidth + Theme.space4)))
                        columnSpacing: Theme.space4
                        rowSpacing: Theme.space5

                        Repeater {
                            id: presetRepeater
                            objectName: "presetRepeater"
                            model: MockBackend.sheetPresets
                            delegate: PresetCard {
                                host: page
                                preset: modelData
                                Layout.fillWidth: true
                                Layout.preferredWidth: presetGrid.cellW
                                Layout.preferredHeight: implicitHeight
                                // The cards of a row share the height of the tallest.
                                Layout.fillHeight: true
                                Layout.alignment: Qt.AlignTop
                                // Measured only once the card has its cell's width: before
                                // the first layout it is 0 wide and its chips stack up. After
                                // the layout pass, so that the tile's new height does not
                                // change the grid while it arranges the cards.
                                function noteHeight() {
                                    // A call queued before the card went with its library
                                    // finds the grid gone.
                                    if (!presetGrid)
                                        return
                                    if (width > 0 && Math.abs(width - presetGrid.cellW) < 1)
                                        presetGrid.noteCardHeight(implicitHeight)
                                }
                                Component.onCompleted: Qt.callLater(noteHeight)
                                onImplicitHeightChanged: Qt.callLater(noteHeight)
                                onWidthChanged: Qt.callLater(noteHeight)
                            }
                        }

                        Rectangle {
                            id: addTile
                            objectName: "addTile"
                            readonly property bool lit: addArea.containsMouse
                            Layout.fillWidth: true
                            Layout.preferredWidth: presetGrid.cellW
                            Layout.preferredHeight: presetGrid.presetCardHeight
                            Layout.alignment: Qt.AlignTop
                            radius: Theme.radiusMd
                            // A real fill, so that it reads as an empty slot and not a hole.
                            color: lit ? Theme.hover : Theme.surfaceSoft
                            border.width: 2
                            border.color: lit ? Theme.primary : Theme.border
                            opacity: lit ? 1.0 : 0.75

                            Behavior on opacity { NumberAnimation { duration: Theme.durationFast } }

                            Column {
                                anchors.centerIn: parent
                                spacing: Theme.space2

                                Canvas {
                                    id: plus
                                    property color ink: addTile.lit ? Theme.primary : Theme.faint
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    width: 26
                                    height: 26
                                    antialiasing: true
                                    onInkChanged: requestPaint()
                                    onPaint: {
                                        const ctx = getContext("2d")
                                        ctx.reset()
                                        ctx.strokeStyle = ink
                                        ctx.lineWidth = 2
                                        ctx.lineCap = "round"
                                        ctx.beginPath()
                                        ctx.moveTo(13, 5)
                                        ctx.lineTo(13, 21)
                                        ctx.moveTo(5, 13)
                                        ctx.lineTo(21, 13)
                                        ctx.stroke()
                                    }
                                }
                                Text {
                                    anchors.horizontalCenter: parent.horizontalCenter
                                    text: "Add another sheet"
                                    color: addTile.lit ? Theme.primary : Theme.muted
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontBody
                                    font.weight: Theme.weightBold
                                }
                            }

                            MouseArea {
                                id: addArea
                                anchors.fill: parent
                                hoverEnabled: true
                                cursorShape: Qt.PointingHandCursor
                                onClicked: page.openAddDialog()
                            }
                        }
                    }

                    Card {
                        id: previewPanel
                        objectName: "previewPanel"
                        level: 1
                        visible: !Theme.stackPanels && page.activePreset !== null
                        Layout.preferredWidth: page.previewWidth
                        Layout.preferredHeight: previewBody.implicitHeight + 2 * Theme.space4
                        Layout.alignment: Qt.AlignTop

                        ColumnLayout {
                            id: previewBody
                            // A job keeping its own sheet shows that one: it is what its next
                            // nest uses.
                            readonly property var ownSheet: page.jobKeepsOwnSheet
                                                            ? MockBackend.jobOwnSheet(nester) : null
                            readonly property var p: ownSheet !== null ? ownSheet : page.activePreset
                            readonly property var sides: p ? MockBackend.marginsOf(p) : null
                            x: Theme.space4
                            y: Theme.space4
                            width: previewPanel.width - 2 * Theme.space4
                            spacing: Theme.space3

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space2

                                AppIcon {
                                    kind: "sheet"
                                    Layout.preferredWidth: Theme.icon
                                    Layout.preferredHeight: Theme.icon
                                    color: Theme.primary
                                }
                                Text {
                                    Layout.fillWidth: true
                                    text: qsTr("Sheet Preview")
                                    color: Theme.textStrong
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontMedium_
                                    font.weight: Theme.weightSemiBold
                                    elide: Text.ElideRight
                                }
                            }

                            Text {
                                objectName: "previewName"
                                Layout.fillWidth: true
                                text: previewBody.ownSheet !== null
                                      ? (previewBody.ownSheet.name !== ""
                                         ? qsTr("This job's own sheet \u00B7 %1").arg(previewBody.ownSheet.name)
                                         : qsTr("This job's own sheet"))
                                      : previewBody.p && previewBody.p.name !== undefined
                                        ? String(previewBody.p.name) : ""
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontTiny
                                elide: Text.ElideRight
                            }

                            SheetSizePreview {
                                id: specPreview
                                objectName: "specPreview"
                                Layout.fillWidth: true
                                Layout.preferredHeight: 250
                                sheetLength: previewBody.p ? Number(previewBody.p.length) || 0 : 0
                                sheetWidth: previewBody.p ? Number(previewBody.p.width) || 0 : 0
                                marginTop: previewBody.sides ? previewBody.sides.top : 0
                                marginRight: previewBody.sides ? previewBody.sides.right : 0
                                marginBottom: previewBody.sides ? previewBody.sides.bottom : 0
                                marginLeft: previewBody.sides ? previewBody.sides.left : 0
                                gap: previewBody.p ? Number(previewBody.p.gap) || 0 : 0
                                material: previewBody.p && previewBody.p.material !== undefined
                                          ? String(previewBody.p.material) : ""
                                thickness: previewBody.p && previewBody.p.thickness !== undefined
                                           ? String(previewBody.p.thickness) : ""
                            }

                            Rectangle {
                                Layout.fillWidth: true
                                Layout.preferredHeight: 1
                                color: Theme.borderSoft
                            }

                            GridLayout {
                                objectName: "previewStats"
                                Layout.fillWidth: true
                                columns: 2
                                columnSpacing: Theme.space3
                                rowSpacing: Theme.space2

                                PreviewStat {
                                    label: qsTr("Material")
                                    value: previewBody.p && String(previewBody.p.material) !== ""
                                           ? String(previewBody.p.material) : "\u2014"
                                }
                                PreviewStat {
                                    label: qsTr("Thickness")
                                    value: previewBody.p && String(previewBody.p.thickness) !== ""
                                           ? previewBody.p.thickness + " mm" : "\u2014"
                                }
                                PreviewStat {
                                    label: qsTr("Edge margin")
                                    value: previewBody.p ? MockBackend.marginText(previewBody.p)
                                                         : "\u2014"
                                }
                                PreviewStat {
                                    label: qsTr("Part spacing")
                                    value: previewBody.p ? previewBody.p.gap + " mm" : "\u2014"
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // ----- the add and edit form -----

    // The one form that adds and edits presets. Its values live here whether it shows or not;
    // the controls show them and write each user change back, and the drawings follow at once.
    Item {
        id: sheetDialog
        objectName: "sheetDialog"

        property string fName: ""
        property string fMaterial: "Mild Steel"
        // g/cm³ of the material, not of the preset.
        property real fDensity: 0
        // Whole mm; length runs along X and width along Y, in the orientation entered.
        property int fLength: 1500
        property int fWidth: 3000
        property string fThickness: "3"
        property int fMarginTop: 5
        property int fMarginRight: 5
        property int fMarginBottom: 5
        property int fMarginLeft: 5
        property bool fMarginLinked: true
        property int fGap: 5
        property bool fDefault: false
        // No control of its own; carried through to the saved preset.
        property bool fFavorite: false
        // The size section's mode: Custom (true) or Standard (false).
        property bool fCustomSize: false

        readonly property bool portrait: fLength < fWidth
        readonly property int standardIndex: Form.standardIndex(MockBackend.quickSheetSizes,
                                                                fLength, fWidth)
        readonly property string nameError: Form.nameCollision(MockBackend.sheetPresets, fName,
                                                               page.editingId)
        readonly property string sizeError: fLength > 0 && fWidth > 0
                                            ? "" : "Length and width must be greater than zero."
        readonly property string marginError: Form.marginsError(fLength, fWidth, fMarginTop,
                                                                fMarginRight, fMarginBottom,
                                                                fMarginLeft)
        readonly property bool valid: nameError === "" && sizeError === "" && marginError === ""
        readonly property string firstError: nameError !== "" ? nameError
                                                              : sizeError !== "" ? sizeError
                                                                                 : marginError

        function presetNames() {
            const list = MockBackend.sheetPresets || []
            return list.map(p => p && p.name !== undefined ? p.name : "")
        }

        function nextSheetName() { return Form.nextSheetName(presetNames()) }
        function shortFor(material) { return Form.shortFor(material) }

        function loadBlank() {
            fName = nextSheetName()
            const materials = MockBackend.sheetMaterials || []
            fMaterial = materials.length > 0 ? String(materials[0]) : ""
            fDensity = MockBackend.densityFor(fMaterial)
            fLength = 1500
            fWidth = 3000
            fThickness = "3"
            fMarginTop = 5
            fMarginRight = 5
            fMarginBottom = 5
            fMarginLeft = 5
            fMarginLinked = true
            fGap = 5
            fDefault = (MockBackend.sheetPresets || []).length === 0
            fFavorite = false
            fCustomSize = false
        }

        function loadPreset(p) {
            const text = (key, fallback) => p && p[key] !== undefined && p[key] !== null
                                            ? String(p[key]) : fallback
            const number = key => p && p[key] !== undefined ? Number(p[key]) || 0 : 0
            fName = text("name", "")
            fMaterial = text("material", "")
            fDensity = MockBackend.densityFor(fMaterial)
            fLength = number("length")
            fWidth = number("width")
            fThickness = text("thickness", "")
            const sides = MockBackend.marginsOf(p)
            fMarginTop = sides.top
            fMarginRight = sides.right
            fMarginBottom = sides.bottom
            fMarginLeft = sides.left
            fMarginLinked = MockBackend.marginsUniform(sides)
            fGap = number("gap")
            fDefault = !!(p && p.isDefault === true)
            fFavorite = !!(p && p.favorite === true)
            fCustomSize = standardIndex === -1
        }

        function open() { visible = true }

        function close() {
            visible = false
            page.editingId = ""
        }

        // Refused while the form has an error: the message goes to the activity log and the
        // form stays as it is.
        function save() {
            if (!valid) {
                page.notify(firstError, Toast.Warning)
                if (nameError !== "") {
                    nameField.forceActiveFocus()
                    nameField.selectAll()
                }
                return
            }
            MockBackend.setDensity(fMaterial, fDensity)
            const trimmed = fName.trim()
            MockBackend.savePreset({
                presetId: page.editingId !== "" ? page.editingId : "SHEET-" + Date.now(),
                name: trimmed !== "" ? trimmed : nextSheetName(),
                material: fMaterial,
                materialShort: shortFor(fMaterial),
                length: fLength,
                width: fWidth,
                thickness: fThickness,
                margin: Math.max(fMarginTop, fMarginRight, fMarginBottom, fMarginLeft),
                margins: { top: fMarginTop, right: fMarginRight, bottom: fMarginBottom,
                           left: fMarginLeft },
                gap: fGap,
                isDefault: fDefault,
                favorite: fFavorite
            })
            close()
        }

        function remove() {
            MockBackend.deletePreset(page.editingId)
            close()
        }

        // Standard offers the listed sizes; a pair that matches none becomes the first entry.
        function chooseStandard() {
            fCustomSize = false
            if (standardIndex === -1) {
                const first = (MockBackend.quickSheetSizes || [])[0]
                if (first) {
                    fLength = first.length
                    fWidth = first.width
                }
            }
        }

        // A pick keeps the orientation in force.
        function pickSize(i) {
            const size = (MockBackend.quickSheetSizes || [])[i]
            if (!size)
                return
            if (portrait) {
                fLength = size.width
                fWidth = size.length
            } else {
                fLength = size.length
                fWidth = size.width
            }
        }

        function swapSize() {
            const l = fLength
            fLength = fWidth
            fWidth = l
        }

        onFMaterialChanged: fDensity = MockBackend.densityFor(fMaterial)

        visible: false
        width: parent ? parent.width : 0
        height: visible ? formBody.implicitHeight + 2 * Theme.space6 : 0

        Card {
            anchors.fill: parent
            level: 1
            radius: Theme.radiusLg

            ColumnLayout {
                id: formBody
                objectName: "formBody"
                // From the form's width, which comes from the page.
                readonly property real innerW: Math.max(0, sheetDialog.width - 2 * Theme.space6)
                readonly property real leftW: Theme.stackPanels ? innerW
                                                                : Math.max(0, innerW - 330 - Theme.space5)
                // Two columns on a wide window, unless a column would be too narrow for the
                // per-side margins (a wide window less the side bar and the drawing).
                readonly property int gridColumns: Theme.isCompact
                                                   || (leftW - Theme.space4) / 2
                                                      < marginEditor.minimumContentWidth ? 1 : 2
                readonly property real cellW: Math.max(0, (leftW - (gridColumns - 1) * Theme.space4)
                                                          / gridColumns)
                x: Theme.space6
                y: Theme.space6
                width: innerW
                spacing: Theme.space4

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2

                    Text {
                        objectName: "formTitle"
                        Layout.fillWidth: true
                        text: page.editingId !== "" ? "Edit Sheet" : "Add Sheet"
                        color: Theme.textStrong
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontH2
                        font.weight: Theme.weightBold
                    }
                    Text {
                        Layout.fillWidth: true
                        text: "Choose a standard mill size or enter custom dimensions. Fields marked * are required."
                        wrapMode: Text.WordWrap
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space5

                    ColumnLayout {
                        Layout.preferredWidth: formBody.leftW
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignTop
                        spacing: Theme.space4

                        // ---- sheet size ----
                        ColumnLayout {
                            objectName: "sizeSection"
                            Layout.fillWidth: true
                            Layout.topMargin: Theme.space1
                            spacing: Theme.space2

                            RowLayout {
                                Layout.fillWidth: true
                                spacing: Theme.space2

                                Text {
                                    Layout.fillWidth: true
                                    text: "Sheet Size"
                                    color: Theme.text
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontSmall
                                    font.weight: Theme.weightSemiBold
                                }
                                Rectangle {
                                    objectName: "sizeModeSwitch"
                                    Layout.preferredHeight: Theme.controlHeightSm
                                    Layout.preferredWidth: sizeSegments.implicitWidth + 6
                                    radius: Theme.radiusSm
                                    color: Theme.surfaceAlt
                                    border.width: Theme.borderWidth
                                    border.color: Theme.border

                                    Row {
                                        id: sizeSegments
                                        anchors.centerIn: parent
                                        spacing: 2

                                        SizeSegment {
                                            objectName: "standardSegment"
                                            label: "Standard"
                                            on: !sheetDialog.fCustomSize
                                            onClicked: sheetDialog.chooseStandard()
                                        }
                                        SizeSegment {
                                            objectName: "customSegment"
                                            label: "Custom"
                                            on: sheetDialog.fCustomSize
                                            onClicked: sheetDialog.fCustomSize = true
                                        }
                                    }
                                }
                            }

                            RowLayout {
                                objectName: "standardRow"
                                visible: !sheetDialog.fCustomSize
                                Layout.fillWidth: true
                                spacing: Theme.space2

                                UiComboBox {
                                    id: standardCombo
                                    objectName: "standardCombo"
                                    // The row's width decides, not the longest label's.
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1
                                    model: Form.sizeLabels(MockBackend.quickSheetSizes,
                                                           sheetDialog.portrait)
                                    currentIndex: sheetDialog.standardIndex
                                    // A new list resets the selection; put it back.
                                    onModelChanged: currentIndex = Qt.binding(() => sheetDialog.standardIndex)
                                    onActivated: index => sheetDialog.pickSize(index)
                                }
                                SwapButton {
                                    objectName: "standardSwap"
                                    onClicked: sheetDialog.swapSize()
                                }
                            }

                            RowLayout {
                                objectName: "customRow"
                                visible: sheetDialog.fCustomSize
                                Layout.fillWidth: true
                                spacing: Theme.space2

                                // Equal token widths: the two fields share the row equally.
                                DialogField {
                                    objectName: "lengthField"
                                    label: "Length (X) (mm)"
                                    required: true
                                    error: sheetDialog.fLength > 0 ? "" : sheetDialog.sizeError
                                    // A message under one field must not shift its neighbour.
                                    Layout.alignment: Qt.AlignTop
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1

                                    // 0 is let through for Save to refuse, rather than
                                    // turned into a 1 mm sheet.
                                    UiSpinBox {
                                        id: lengthSpin
                                        objectName: "lengthBox"
                                        Layout.fillWidth: true
                                        from: 0
                                        to: 20000
                                        stepSize: 50
                                        editable: true
                                        value: sheetDialog.fLength
                                        // Plain digits, as every other size on the page.
                                        textFromValue: (v, locale) => String(v)
                                        valueFromText: (text, locale) => parseInt(text, 10) || 0
                                        validator: IntValidator { bottom: 0; top: 20000 }
                                        onValueModified: sheetDialog.fLength = value
                                    }
                                }
                                SwapButton {
                                    objectName: "customSwap"
                                    // Level with the spin boxes under their captions, also
                                    // while a message shows below them.
                                    Layout.alignment: Qt.AlignTop
                                    Layout.topMargin: Math.max(0, lengthSpin.y + lengthSpin.height
                                                                  - Theme.controlHeight - 1)
                                    onClicked: sheetDialog.swapSize()
                                }
                                DialogField {
                                    objectName: "widthField"
                                    label: "Width (Y) (mm)"
                                    required: true
                                    error: sheetDialog.fWidth > 0 ? "" : sheetDialog.sizeError
                                    Layout.alignment: Qt.AlignTop
                                    Layout.fillWidth: true
                                    Layout.preferredWidth: 1

                                    UiSpinBox {
                                        objectName: "widthBox"
                                        Layout.fillWidth: true
                                        from: 0
                                        to: 20000
                                        stepSize: 50
                                        editable: true
                                        value: sheetDialog.fWidth
                                        textFromValue: (v, locale) => String(v)
                                        valueFromText: (text, locale) => parseInt(text, 10) || 0
                                        validator: IntValidator { bottom: 0; top: 20000 }
                                        onValueModified: sheetDialog.fWidth = value
                                    }
                                }
                            }
                        }

                        // ---- fields ----
                        GridLayout {
                            objectName: "fieldGrid"
                            Layout.fillWidth: true
                            columns: formBody.gridColumns
                            columnSpacing: Theme.space4
                            rowSpacing: Theme.space3

                            DialogField {
                                objectName: "nameFieldBox"
                                label: "Sheet Name"
                                error: sheetDialog.nameError
                                Layout.preferredWidth: formBody.cellW
                                Layout.fillWidth: true
                                // A message under one field must not shift its neighbour.
                                Layout.alignment: Qt.AlignTop

                                UiTextField {
                                    id: nameField
                                    objectName: "nameField"
                                    Layout.fillWidth: true
                                    placeholderText: "Named automatically"
                                    invalid: sheetDialog.nameError !== ""
                                    text: sheetDialog.fName
                                    onTextEdited: sheetDialog.fName = text
                                    onActiveFocusChanged: {
                                        if (activeFocus)
                                            selectAll()
                                    }
                                }
                            }

                            DialogField {
                                label: "Material"
                                Layout.preferredWidth: formBody.cellW
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop

                                UiComboBox {
                                    id: materialCombo
                                    objectName: "materialCombo"
                                    readonly property bool typing: activeFocus
                                                                   || contentItem.activeFocus

                                    function sync() {
                                        if (!typing && editText !== sheetDialog.fMaterial)
                                            editText = sheetDialog.fMaterial
                                    }
                                    function commitTyped() {
                                        const name = MockBackend.addSheetMaterial(editText)
                                        if (name !== "")
                                            sheetDialog.fMaterial = name
                                        showCurrent()
                                        sync()
                                    }
                                    // The box moves its selection by itself when a typed text
                                    // matches no entry and when its list is replaced; the
                                    // form's material decides it again.
                                    function showCurrent() {
                                        currentIndex = Qt.binding(() => Math.max(0,
                                            (MockBackend.sheetMaterials || []).indexOf(sheetDialog.fMaterial)))
                                    }

                                    Layout.fillWidth: true
                                    editable: true
                                    model: MockBackend.sheetMaterials
                                    currentIndex: Math.max(0, (MockBackend.sheetMaterials || [])
                                                                  .indexOf(sheetDialog.fMaterial))
                                    onModelChanged: showCurrent()
                                    onActivated: index => {
                                        const list = MockBackend.sheetMaterials || []
                                        if (index >= 0 && index < list.length)
                                            sheetDialog.fMaterial = String(list[index])
                                    }
                                    onAccepted: commitTyped()
                                    onTypingChanged: {
                                        if (!typing)
                                            commitTyped()
                                    }
                                    onVisibleChanged: sync()
                                    Component.onCompleted: sync()

                                    Connections {
                                        target: sheetDialog
                                        function onFMaterialChanged() { materialCombo.sync() }
                                    }
                                }
                            }

                            DialogField {
                                label: "Thickness (mm)"
                                Layout.preferredWidth: formBody.cellW
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop

                                UiSpinBox {
                                    id: thicknessBox
                                    objectName: "thicknessBox"
                                    Layout.fillWidth: true
                                    from: 0
                                    to: 10000
                                    stepSize: 50
                                    editable: true
                                    value: Form.thicknessValue(sheetDialog.fThickness)
                                    textFromValue: (v, locale) => Form.thicknessText(v)
                                    valueFromText: (text, locale) => Form.thicknessTyped(text)
                                    validator: RegularExpressionValidator {
                                        regularExpression: /^(100([.,]0{0,2})?|\d{1,2}([.,]\d{0,2})?|[.,]\d{1,2})?$/
                                    }
                                    onValueModified: sheetDialog.fThickness = Form.thicknessText(value)
                                }
                            }

                            DialogField {
                                label: "Density (g/cm\u00B3)"
                                Layout.preferredWidth: formBody.cellW
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop

                                UiSpinBox {
                                    id: densityBox
                                    objectName: "densityBox"
                                    Layout.fillWidth: true
                                    from: 0
                                    to: 25000
                                    stepSize: 10
                                    editable: true
                                    value: Form.densityValue(sheetDialog.fDensity)
                                    textFromValue: (v, locale) => Form.densityText(v)
                                    valueFromText: (text, locale) => Form.densityTyped(text)
                                    validator: RegularExpressionValidator {
                                        regularExpression: /^(25([.,]0{0,3})?|(1?\d|2[0-4])([.,]\d{0,3})?|[.,]\d{1,3})?$/
                                    }
                                    onValueModified: sheetDialog.fDensity = value / 1000

                                    HoverHandler { id: densityHover }
                                    Styled.ToolTip {
                                        text: "Used to weigh sheets, parts and scrap. Applies to every sheet of this material."
                                        delay: 600
                                        visible: densityHover.hovered
                                    }
                                }
                            }

                            // The margin editor carries its own caption; the message for
                            // margins that leave nothing usable shows under it.
                            ColumnLayout {
                                Layout.preferredWidth: formBody.cellW
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                spacing: Theme.space1

                                SheetMarginEditor {
                                    id: marginEditor
                                    objectName: "marginEditor"
                                    Layout.fillWidth: true
                                    marginTop: sheetDialog.fMarginTop
                                    marginRight: sheetDialog.fMarginRight
                                    marginBottom: sheetDialog.fMarginBottom
                                    marginLeft: sheetDialog.fMarginLeft
                                    linked: sheetDialog.fMarginLinked
                                    onEdited: (mTop, mRight, mBottom, mLeft) => {
                                        sheetDialog.fMarginTop = mTop
                                        sheetDialog.fMarginRight = mRight
                                        sheetDialog.fMarginBottom = mBottom
                                        sheetDialog.fMarginLeft = mLeft
                                    }
                                    onLinkedToggled: linked => sheetDialog.fMarginLinked = linked
                                }

                                Text {
                                    objectName: "marginError"
                                    Layout.fillWidth: true
                                    visible: sheetDialog.marginError !== ""
                                    text: sheetDialog.marginError
                                    textFormat: Text.PlainText
                                    font.preferShaping: false
                                    wrapMode: Text.WordWrap
                                    color: Theme.danger
                                    font.family: Theme.fontUi
                                    font.pixelSize: Theme.fontTiny
                                }
                            }

                            DialogField {
                                label: "Part Gap (mm)"
                                Layout.preferredWidth: formBody.cellW
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop

                                UiSpinBox {
                                    objectName: "gapBox"
                                    Layout.fillWidth: true
                                    from: 0
                                    to: 100
                                    stepSize: 1
                                    editable: true
                                    value: sheetDialog.fGap
                                    onValueModified: sheetDialog.fGap = value
                                }
                            }
                        }
                    }

                    FormDrawing {
                        objectName: "sideDrawing"
                        form: sheetDialog
                        activeSide: marginEditor.activeSide
                        visible: !Theme.stackPanels
                        Layout.preferredWidth: 330
                        Layout.preferredHeight: 300
                        Layout.alignment: Qt.AlignTop
                    }
                }

                FormDrawing {
                    objectName: "stackedDrawing"
                    form: sheetDialog
                    activeSide: marginEditor.activeSide
                    visible: Theme.stackPanels
                    Layout.fillWidth: true
                    Layout.preferredHeight: 240
                }

                UiCheckBox {
                    objectName: "defaultCheck"
                    Layout.topMargin: Theme.space1
                    text: "Set as default sheet for new jobs"
                    checked: sheetDialog.fDefault
                    onToggled: sheetDialog.fDefault = checked
                }

                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.space3
                    Layout.preferredHeight: 1
                    color: Theme.borderSoft
                }

                RowLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.space3
                    spacing: Theme.space2

                    UiButton {
                        objectName: "deleteButton"
                        visible: page.editingId !== ""
                        danger: true
                        quiet: true
                        text: "Delete Sheet"
                        icon.source: "qrc:/icons/parts/trash.svg"
                        onClicked: sheetDialog.remove()
                    }
                    Item { Layout.fillWidth: true }
                    UiButton {
                        objectName: "cancelButton"
                        text: "Cancel"
                        onClicked: sheetDialog.close()
                    }
                    UiButton {
                        objectName: "saveButton"
                        primary: true
                        text: "Save Sheet"
                        onClicked: sheetDialog.save()
                    }
                }
            }
        }
    }

    // The form's to-scale drawing, beside the fields or below them.
    component FormDrawing: SheetSizePreview {
        // The form whose values it draws.
        property var form: null
        sheetLength: form ? form.fLength : 0
        sheetWidth: form ? form.fWidth : 0
        marginTop: form ? form.fMarginTop : 0
        marginRight: form ? form.fMarginRight : 0
        marginBottom: form ? form.fMarginBottom : 0
        marginLeft: form ? form.fMarginLeft : 0
        gap: form ? form.fGap : 0
        material: form ? form.fMaterial : ""
        thickness: form ? form.fThickness : ""
    }

    // A labelled field of the sheet form: caption (with a red asterisk when required), the
    // controls declared where it is used, then the error message, always last.
    component DialogField: ColumnLayout {
        id: field
        property string label: ""
        property bool required: false
        property string error: ""

        spacing: Theme.space1

        RowLayout {
            spacing: Theme.space1

            Text {
                objectName: "fieldCaption"
                text: field.label
                color: field.error !== "" ? Theme.danger : Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
            }
            Text {
                objectName: "fieldRequired"
                visible: field.required
                text: "*"
                color: Theme.danger
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
                font.weight: Theme.weightBold
            }
        }

        Text {
            id: fieldError
            objectName: "fieldError"
            Layout.fillWidth: true
            visible: field.error !== ""
            text: field.error
            // It can carry the typed name.
            textFormat: Text.PlainText
            font.preferShaping: false
            wrapMode: Text.WordWrap
            color: Theme.danger
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }

        // The content declared where the field is used comes after the message; move the
        // message to the end.
        Component.onCompleted: {
            fieldError.parent = null
            fieldError.parent = field
        }
    }

    // One segment of the size section's Standard/Custom switch.
    component SizeSegment: Rectangle {
        id: segment
        property string label: ""
        property bool on: false
        signal clicked()

        width: segmentLabel.implicitWidth + Theme.space4
        height: Theme.controlHeightSm - 6
        radius: Theme.radiusSm - 1
        color: on ? Theme.surface : (segmentArea.containsMouse ? Theme.hover : "transparent")
        border.width: on ? Theme.borderWidth : 0
        border.color: Theme.border

        Text {
            id: segmentLabel
            anchors.centerIn: parent
            text: segment.label
            color: segment.on ? Theme.primary : Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.weight: segment.on ? Theme.weightBold : Theme.weightRegular
        }
        MouseArea {
            id: segmentArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: segment.clicked()
        }
    }

    // Exchanges length and width.
    component SwapButton: Rectangle {
        id: swap
        signal clicked()

        Layout.preferredWidth: Theme.controlHeight
        Layout.preferredHeight: Theme.controlHeight
        radius: Theme.radiusSm
        color: swapArea.pressed ? Theme.pressed
                                : (swapArea.containsMouse ? Theme.hover : Theme.surfaceAlt)
        border.width: Theme.borderWidth
        border.color: swapArea.containsMouse ? Theme.borderStrong : Theme.border

        Text {
            anchors.centerIn: parent
            text: "⇄"
            color: swapArea.containsMouse ? Theme.primary : Theme.muted
            font.pixelSize: Theme.fontLarge
        }
        MouseArea {
            id: swapArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: swap.clicked()
        }
        Styled.ToolTip {
            text: "Swap length and width"
            delay: 400
            visible: swapArea.containsMouse
        }
    }

    // ----- pieces -----

    component PreviewStat: ColumnLayout {
        id: stat
        property string label: ""
        property string value: ""
        Layout.fillWidth: true
        Layout.preferredWidth: 100
        spacing: 1

        Text {
            Layout.fillWidth: true
            text: stat.label
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
            elide: Text.ElideRight
        }
        // Wrapped, never cut: four margins need more than a narrow panel's half.
        Text {
            objectName: "statValue"
            Layout.fillWidth: true
            text: stat.value
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontSmall
            font.weight: Theme.weightSemiBold
            wrapMode: Text.Wrap
        }
    }

    // One icon action of a card: the icon, a pointer area 8 px larger on every side and a tip.
    component IconAction: Item {
        id: action
        property string kind: ""
        property color restColor: Theme.faint
        property color hoverColor: Theme.primary
        property string tip: ""
        property int cursor: Qt.PointingHandCursor
        readonly property bool lit: actionArea.containsMouse
        signal activated(real px, real py)

        Layout.preferredWidth: Theme.icon
        Layout.preferredHeight: Theme.icon
        Layout.alignment: Qt.AlignTop

        AppIcon {
            anchors.fill: parent
            kind: action.kind
            color: action.lit ? action.hoverColor : action.restColor
        }
        MouseArea {
            id: actionArea
            anchors.fill: parent
            anchors.margins: -Theme.space2
            hoverEnabled: true
            cursorShape: action.cursor
            onClicked: mouse => action.activated(mouse.x, mouse.y)
        }
        Styled.ToolTip {
            parent: action
            text: action.tip
            delay: 400
            visible: actionArea.containsMouse && action.tip !== ""
        }
    }

    component Chip: Rectangle {
        property string label: ""
        height: 22
        width: chipText.implicitWidth + Theme.space3
        radius: Theme.radiusPill
        color: Theme.surfaceAlt
        border.width: Theme.borderWidth
        border.color: Theme.border

        Text {
            id: chipText
            anchors.centerIn: parent
            text: parent.label
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.muted
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontTiny
        }
    }

    // One preset of the library. A click makes it the default; the pencil edits it and the
    // menu duplicates or deletes it, always by its id.
    component PresetCard: Card {
        id: card

        property var preset: ({})
        // The page that hosts the form.
        property var host: null
        readonly property bool isDefault: preset !== null && preset !== undefined
                                          && preset.isDefault === true
        readonly property string presetId: preset && preset.presetId !== undefined
                                           ? String(preset.presetId) : ""
        // The next nest uses this preset: the open job takes its values from it, or no saved
        // job is open and it is the default.
        readonly property bool inUse: presetId !== "" && presetId === MockBackend.presetInUseId
        // A click changes what the next nest uses.
        readonly property bool selectable: !(isDefault && inUse)
        readonly property bool perSide: !MockBackend.marginsUniform(MockBackend.marginsOf(preset))

        function field(key, fallback) {
            return preset && preset[key] !== undefined && preset[key] !== null ? preset[key]
                                                                              : fallback
        }

        function select() {
            if (selectable)
                MockBackend.useForNesting(presetId)
        }

        level: isDefault ? 2 : 1
        hovered: cardArea.containsMouse
        border.width: isDefault ? Theme.borderWidthFocus : Theme.borderWidth
        border.color: isDefault ? Theme.primary : (hovered ? Theme.borderStrong : Theme.border)
        implicitHeight: cardColumn.implicitHeight + 2 * Theme.space4

        MouseArea {
            id: cardArea
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: card.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: card.select()
        }

        // The default card's bar along its top edge.
        Rectangle {
            visible: card.isDefault
            width: parent.width
            height: 3
            radius: Theme.radiusSm
            color: Theme.primary
        }

        ColumnLayout {
            id: cardColumn
            x: Theme.space4
            y: Theme.space4
            width: card.width - 2 * Theme.space4
            spacing: Theme.space3

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space3

                Rectangle {
                    Layout.preferredWidth: 38
                    Layout.preferredHeight: 38
                    Layout.alignment: Qt.AlignTop
                    radius: Theme.radiusMd
                    color: card.isDefault ? Theme.primarySoft : Theme.surfaceAlt
                    border.width: Theme.borderWidth
                    border.color: card.isDefault ? Theme.primary : Theme.border

                    AppIcon {
                        anchors.centerIn: parent
                        kind: "sheet"
                        width: Theme.icon
                        height: Theme.icon
                        color: card.isDefault ? Theme.primary : Theme.muted
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignVCenter
                    spacing: 2

                    // A long name takes more lines rather than lose its end.
                    Text {
                        objectName: "cardTitle"
                        Layout.fillWidth: true
                        text: String(card.field("name", ""))
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.textStrong
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontLarge
                        font.weight: Theme.weightBold
                        wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                        maximumLineCount: 3
                        elide: Text.ElideRight
                    }
                    Text {
                        objectName: "cardMaterial"
                        Layout.fillWidth: true
                        text: String(card.field("material", "")) + " sheet"
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                        elide: Text.ElideRight
                    }
                }

                IconAction {
                    objectName: "starAction"
                    kind: card.isDefault ? "star-filled" : "star"
                    restColor: card.isDefault ? Theme.star : Theme.faint
                    hoverColor: Theme.star
                    cursor: card.selectable ? Qt.PointingHandCursor : Qt.ArrowCursor
                    tip: !card.selectable ? qsTr("This sheet is used for nesting")
                         : card.isDefault ? qsTr("Use this sheet for the open job")
                         : qsTr("Use this sheet for nesting")
                    onActivated: card.select()
                }
                IconAction {
                    objectName: "editAction"
                    kind: "edit"
                    hoverColor: Theme.primary
                    tip: qsTr("Edit this sheet preset")
                    onActivated: {
                        if (card.host)
                            card.host.openEditDialog(card.preset)
                    }
                }
                IconAction {
                    id: moreAction
                    objectName: "moreAction"
                    kind: "more"
                    hoverColor: Theme.text
                    tip: qsTr("More actions")
                    onActivated: (px, py) => cardMenu.popup(moreAction, px - Theme.space2,
                                                            py - Theme.space2)
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space2

                Text {
                    id: sizeText
                    objectName: "cardSize"
                    text: card.field("length", 0) + " \u00D7 " + card.field("width", 0)
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.textStrong
                    font.family: Theme.fontMono
                    font.pixelSize: Theme.fontH3
                    font.weight: Theme.weightBold
                }
                Text {
                    Layout.fillWidth: true
                    Layout.alignment: Qt.AlignBaseline
                    text: "mm"
                    color: Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                }
                Rectangle {
                    objectName: "inUsePill"
                    visible: card.inUse
                    Layout.preferredHeight: 20
                    Layout.preferredWidth: pillText.implicitWidth + Theme.space3
                    radius: Theme.radiusPill
                    color: Theme.primary

                    Text {
                        id: pillText
                        anchors.centerIn: parent
                        text: qsTr("IN USE")
                        color: Theme.textOnPrimary
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontMicro
                        font.weight: Theme.weightBold
                        font.letterSpacing: 0.4
                    }
                }
            }

            Flow {
                Layout.fillWidth: true
                spacing: Theme.space1

                Chip { objectName: "materialChip"; label: String(card.field("materialShort", "")) }
                Chip { objectName: "thicknessChip"; label: card.field("thickness", "") + " mm" }
            }

            Rectangle {
                Layout.fillWidth: true
                Layout.topMargin: Theme.space1
                Layout.preferredHeight: 1
                color: Theme.borderSoft
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: Theme.space4

                RowLayout {
                    Layout.fillWidth: true
                    Layout.minimumWidth: 0
                    spacing: Theme.space1

                    AppIcon {
                        kind: "layers"
                        Layout.preferredWidth: Theme.iconSm
                        Layout.preferredHeight: Theme.iconSm
                        color: Theme.faint
                    }
                    Text {
                        id: marginText
                        objectName: "marginText"
                        Layout.fillWidth: true
                        Layout.minimumWidth: 0
                        text: qsTr("Margin %1").arg(MockBackend.marginShortText(card.preset))
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                        elide: Text.ElideRight

                        HoverHandler { id: marginHover }

                        Styled.ToolTip {
                            objectName: "marginToolTip"
                            text: qsTr("Margin per side: %1").arg(MockBackend.marginText(card.preset))
                            delay: 400
                            visible: card.perSide && marginHover.hovered
                        }
                    }
                }

                RowLayout {
                    spacing: Theme.space1

                    AppIcon {
                        kind: "spacing"
                        Layout.preferredWidth: Theme.iconSm
                        Layout.preferredHeight: Theme.iconSm
                        color: Theme.faint
                    }
                    Text {
                        objectName: "gapText"
                        text: qsTr("Gap %1").arg(card.field("gap", 0) + " mm")
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontTiny
                    }
                }
            }
        }

        UiMenu {
            id: cardMenu
            objectName: "cardMenu"

            UiMenu.Entry {
                objectName: "setDefaultEntry"
                text: qsTr("Set as default")
                enabled: !card.isDefault
                onTriggered: MockBackend.setDefaultPreset(card.presetId)
            }
            UiMenu.Entry {
                objectName: "duplicateEntry"
                text: qsTr("Duplicate")
                onTriggered: MockBackend.duplicatePreset(card.presetId)
            }
            UiMenu.Separator {}
            UiMenu.Entry {
                objectName: "deleteEntry"
                text: qsTr("Delete\u2026")
                destructive: true
                enabled: MockBackend.sheetPresets.length > 1
                onTriggered: MockBackend.deletePreset(card.presetId)
            }
        }
    }
}
