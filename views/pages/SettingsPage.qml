import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "settingsText.js" as SettingsText

// The settings page: the updater's state with its actions, then the application's settings,
// one labelled row per setting, grouped into titled cards. Every control shows the value of the
// store, theme or controller it is bound to and writes the user's change straight back; the
// page keeps nothing of its own.
Flickable {
    id: page
    objectName: "settingsPage"

    // Combo boxes and spin boxes share one width so that the control edges of all rows line up.
    readonly property int controlWidth: Theme.isCompact ? 150 : 210
    // The updater; bound to the published one, a test hands its own in.
    property var updaterObject: typeof updater !== "undefined" && updater ? updater : null

    signal navigate(string route)
    signal installRequested()

    contentWidth: width
    contentHeight: body.height + 2 * Theme.pagePadding
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick
    ScrollBar.vertical: ScrollBar { objectName: "pageScrollBar" }

    // A titled card of rows. Its widths come from the page column it is given, never from the
    // card, whose height follows the wrapped texts inside it. Positioners rather than layouts:
    // they re-read a child's height whenever a text re-wraps.
    component SettingsSection: Card {
        id: section

        property string title: ""
        property string note: ""
        property color accent: Theme.primary
        // The width of the page's body column.
        property int columnWidth: 0
        default property alias rows: rowColumn.data
        readonly property int innerWidth: columnWidth - 2 * Theme.space5

        width: columnWidth
        implicitHeight: content.height + 2 * Theme.space5

        Column {
            id: content
            x: Theme.space5
            y: Theme.space5
            width: section.innerWidth
            spacing: Theme.space3

            Item {
                width: content.width
                height: Math.max(accentBar.height, headings.height)

                Rectangle {
                    id: accentBar
                    objectName: "sectionAccent"
                    y: Math.round((parent.height - height) / 2)
                    width: 3
                    height: Theme.fontH3
                    radius: width / 2
                    color: section.accent
                }

                Column {
                    id: headings
                    x: accentBar.width + Theme.space2
                    width: content.width - x
                    spacing: 1

                    Label {
                        objectName: "sectionTitle"
                        width: headings.width
                        text: section.title
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.textStrong
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontH3
                        font.bold: true
                        elide: Text.ElideRight
                    }

                    Label {
                        objectName: "sectionNote"
                        width: headings.width
                        visible: section.note !== ""
                        text: section.note
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.muted
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        wrapMode: Text.Wrap
                    }
                }
            }

            Column {
                id: rowColumn
                objectName: "sectionRows"
                width: content.width
                topPadding: Theme.space1
                spacing: 0
            }
        }
    }

    // One setting: its name with an optional pill, one line of explanation, and the control(s)
    // on the right. A disabled row disables its controls and greys its name. The texts take the
    // width the controls leave, so a long name is elided and a long description wraps instead
    // of pushing the controls off the card.
    component SettingRow: Column {
        id: row

        property string label: ""
        property string description: ""
        // A wrong value here scraps parts or risks a collision.
        property bool critical: false
        // For a value the program keeps but does not act on: what it is not applied to ("the
        // nest", "imports", …). The row then says so under its description and wears the pill
        // "NOT APPLIED", never "CRITICAL": a shop must not trust a box that changes nothing.
        property string notAppliedTo: ""
        // The last row of its section has no divider below it.
        property bool last: false
        property string tag: ""
        property color tagColor: Theme.primary
        property color tagSoft: Theme.primarySoft
        default property alias control: controlArea.data

        width: parent ? parent.width : 0
        spacing: 0

        Item {
            id: line
            width: row.width
            height: Math.max(texts.height, controlArea.height) + 2 * Theme.space3

            Column {
                id: texts
                y: Math.round((line.height - height) / 2)
                width: Math.max(0, line.width - controlArea.width - Theme.space4)
                spacing: 2

                Row {
                    spacing: Theme.space2

                    Label {
                        objectName: "rowLabel"
                        anchors.verticalCenter: parent.verticalCenter
                        // Rounded up: a width a fraction short of the text would elide it.
                        width: Math.min(Math.ceil(implicitWidth),
                                        texts.width - (pill.visible ? pill.width + Theme.space2 : 0))
                        text: row.label
                        // The updater's version texts come from the network.
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: row.enabled ? Theme.text : Theme.faint
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontBody
                        font.bold: true
                        elide: Text.ElideRight
                    }

                    Rectangle {
                        id: pill
                        objectName: "rowPill"
                        anchors.verticalCenter: parent.verticalCenter
                        readonly property bool notApplied: row.notAppliedTo !== ""
                        visible: notApplied || row.critical || row.tag !== ""
                        width: pillText.implicitWidth + Theme.space2
                        height: 18
                        radius: Theme.radiusSm
                        color: notApplied ? Theme.surfaceSoft
                                          : row.critical ? Theme.warningSoft : row.tagSoft
                        border.width: notApplied ? Theme.borderWidth : 0
                        border.color: Theme.border

                        Text {
                            id: pillText
                            objectName: "rowPillText"
                            anchors.centerIn: parent
                            text: pill.notApplied ? "NOT APPLIED" : row.critical ? "CRITICAL" : row.tag
                            textFormat: Text.PlainText
                            font.preferShaping: false
                            color: pill.notApplied ? Theme.muted
                                                   : row.critical ? Theme.warning : row.tagColor
                            font.family: Theme.fontUi
                            font.pixelSize: Theme.fontMicro
                            font.bold: true
                        }
                    }
                }

                Label {
                    objectName: "rowDescription"
                    width: texts.width
                    visible: row.description !== ""
                    text: row.description
                    // Release notes and error messages come from the network; line breaks stay.
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                }

                Label {
                    objectName: "rowNotApplied"
                    width: texts.width
                    visible: row.notAppliedTo !== ""
                    text: "Not applied to " + row.notAppliedTo
                          + " \u2014 kept only until Orbelant closes."
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.warning
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontSmall
                    wrapMode: Text.Wrap
                }
            }

            RowLayout {
                id: controlArea
                objectName: "rowControls"
                x: line.width - width
                y: Math.round((line.height - height) / 2)
                width: implicitWidth
                height: implicitHeight
                spacing: Theme.space2
            }
        }

        Rectangle {
            objectName: "rowDivider"
            width: row.width
            height: 1
            visible: !row.last
            color: Theme.borderSoft
        }
    }

    // A choice over one of the store's option lists. A value outside the list shows the first
    // entry and is left as it is until the user picks one.
    component ChoiceBox: UiComboBox {
        id: choice

        property string current: ""
        signal picked(string value)

        // Its implicit width holds the longest entry. A row gives it the page's shared control
        // width where that entry fits in it, and the entry's width where it does not, so that
        // no choice is cut.
        implicitContentWidthPolicy: ComboBox.WidestText

        currentIndex: SettingsText.optionIndex(model, current)
        onActivated: index => {
            const value = model[index]
            currentIndex = Qt.binding(() => SettingsText.optionIndex(choice.model, choice.current))
            choice.picked(value)
        }
    }

    // An editable whole-number box over a stored value given in the box's own units (for a
    // value with decimals, in hundredths or tenths). Only a change made by the user is written
    // back; a bound value outside the range is shown clamped and left as it is.
    component ValueBox: UiSpinBox {
        id: box

        property int stored: 0
        // The unit shown after the number; "" for a box that writes its own text.
        property string suffix: ""
        signal committed(int value)

        editable: true
        // Clamped here, so that a range that changes after the value still shows the value.
        value: Math.max(from, Math.min(to, stored))
        // Digits with an optional fraction and a unit after them; the reading is the box's own.
        validator: RegularExpressionValidator {
            regularExpression: /\s*[+-]?\d*\.?\d*\s*(mm|in|°)?\s*/
        }
        onValueModified: {
            const v = value
            value = Qt.binding(() => Math.max(box.from, Math.min(box.to, box.stored)))
            box.committed(v)
        }
        // The box renders its text only when the value changes, so a new unit is shown by
        // moving the value one step off and back; neither move counts as a user change.
        onSuffixChanged: {
            value = value < to ? value + 1 : value - 1
            value = Qt.binding(() => Math.max(box.from, Math.min(box.to, box.stored)))
        }
    }

    // A length kept in millimetres, shown in the unit system's unit: converted, never a
    // millimetre figure under an inch label. The store is written only on a user change, so
    // switching the unit system leaves every stored value as it was.
    component LengthBox: ValueBox {
        id: lengthBox

        // The store's name of the value; it picks the row's steps and range.
        property string row: ""
        property real millimetres: 0
        readonly property var counting: SettingsText.lengthScale(row, MockBackend.isMetric)
        signal committedMm(real mm)

        from: counting.from
        to: counting.to
        stepSize: counting.step
        stored: SettingsText.lengthSteps(millimetres, counting)
        suffix: counting.unit
        textFromValue: (v, locale) => SettingsText.lengthText(v, lengthBox.counting)
        valueFromText: (text, locale) => {
            const v = SettingsText.lengthTyped(text, lengthBox.counting)
            return isNaN(v) ? value : v
        }
        onCommitted: v => lengthBox.committedMm(SettingsText.lengthMm(v, lengthBox.counting))
    }

    Column {
        id: body
        objectName: "body"
        x: Theme.pagePadding
        y: Theme.pagePadding
        // Taken from the page, not from the content, whose height depends on the wrapped texts.
        width: page.width - 2 * Theme.pagePadding
        spacing: Theme.space5

        Column {
            width: body.width
            spacing: Theme.space1

            Label {
                objectName: "pageTitle"
                width: parent.width
                text: "Settings"
                color: Theme.textStrong
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontH1
                font.bold: true
            }

            Label {
                objectName: "pageLead"
                width: parent.width
                // Only these two are kept past a restart and read elsewhere; the rest is held for
                // this session and nothing in a nest, an import or an export reads it.
                text: "Dark mode and the reusable remnant length are saved; the remnant decides what "
                      + "the report charges to the job. The other values are kept until Orbelant "
                      + "closes and change no nest, import or export."
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                wrapMode: Text.Wrap
            }
        }

        // ----- Updates -----

        SettingsSection {
            id: updatesSection
            objectName: "updatesSection"

            readonly property var upd: page.updaterObject
            readonly property string st: upd ? String(upd.state) : "idle"
            readonly property bool known: upd !== null && upd.updateAvailable === true

            columnWidth: body.width
            title: "Updates"
            note: "Orbelant checks for a new version when it opens."
            accent: known ? Theme.danger : Theme.primary

            SettingRow {
                objectName: "versionRow"
                label: "Orbelant v" + (updatesSection.upd ? updatesSection.upd.currentVersion : "")
                description: SettingsText.versionLine(updatesSection.upd)
                last: !updatesSection.known

                UiButton {
                    objectName: "checkButton"
                    text: "Check for updates"
                    busy: updatesSection.st === "checking"
                    enabled: updatesSection.upd !== null
                             && ["checking", "downloading", "ready"].indexOf(updatesSection.st) < 0
                    onClicked: updatesSection.upd.checkNow()
                }
            }

            SettingRow {
                id: updateRow
                objectName: "updateRow"

                readonly property bool busyWithDownload: updatesSection.st === "downloading"
                                                         || updatesSection.st === "ready"

                visible: updatesSection.known
                last: true
                label: updatesSection.upd ? "Version " + updatesSection.upd.latestVersion + " is available"
                                          : ""
                tag: SettingsText.updateTag(updatesSection.upd)
                tagColor: updatesSection.upd && updatesSection.upd.skipped ? Theme.muted : Theme.danger
                tagSoft: updatesSection.upd && updatesSection.upd.skipped ? Theme.hover : Theme.dangerSoft
                description: SettingsText.updateSummary(updatesSection.upd)

                ProgressBar {
                    objectName: "downloadProgress"
                    Layout.preferredWidth: Theme.isCompact ? 90 : 140
                    Layout.alignment: Qt.AlignVCenter
                    visible: updatesSection.st === "downloading"
                    from: 0
                    to: 1
                    value: updatesSection.upd ? updatesSection.upd.progress : 0
                    palette.dark: Theme.primary
                    palette.midlight: Theme.border
                }

                UiButton {
                    objectName: "cancelButton"
                    text: "Cancel"
                    visible: updatesSection.st === "downloading"
                    onClicked: updatesSection.upd.cancelDownload()
                }

                UiButton {
                    objectName: "skipButton"
                    text: "Skip this version"
                    quiet: true
                    visible: !updateRow.busyWithDownload && updatesSection.upd !== null
                             && !updatesSection.upd.required && !updatesSection.upd.skipped
                    onClicked: updatesSection.upd.skipThisVersion()
                }

                UiButton {
                    objectName: "downloadButton"
                    text: "Download"
                    primary: true
                    visible: !updateRow.busyWithDownload
                    onClicked: updatesSection.upd.download()
                }

                UiButton {
                    objectName: "installButton"
                    text: "Install and restart"
                    primary: true
                    visible: updatesSection.st === "ready"
                    onClicked: page.installRequested()
                }
            }
        }

        // ----- Units & Display -----

        SettingsSection {
            objectName: "unitsSection"
            columnWidth: body.width
            title: "Units & Display"
            note: "How measurements are shown throughout the app."

            SettingRow {
                objectName: "unitSystemRow"
                label: "Unit system"
                description: "Millimetres or inches for the cutting and clamp lengths on this page. "
                             + "Sheets, parts, reports and the remnant stay in millimetres."

                ChoiceBox {
                    objectName: "unitSystemBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.unitSystems
                    current: MockBackend.unitSystem
                    onPicked: value => MockBackend.unitSystem = value
                }
            }

            SettingRow {
                objectName: "darkModeRow"
                label: "Dark mode"
                description: "Switch the interface to the dark palette. Remembered the next time the app opens."

                UiCheckBox {
                    objectName: "darkModeBox"
                    checked: Theme.darkMode
                    onToggled: Theme.darkMode = checked
                }
            }

            SettingRow {
                objectName: "colorByProfileRow"
                notAppliedTo: "previews"
                label: "Colour parts by profile"
                description: "Tint each part in previews by its material profile instead of a single colour."
                last: true

                UiCheckBox {
                    objectName: "colorByProfileBox"
                    checked: MockBackend.colorPartsByProfile
                    onToggled: MockBackend.colorPartsByProfile = checked
                }
            }
        }

        // ----- Cutting -----

        SettingsSection {
            objectName: "cuttingSection"
            columnWidth: body.width
            title: "Cutting"
            note: "Beam and toolpath values. These decide whether finished parts match their drawings."
            accent: Theme.warning

            SettingRow {
                objectName: "kerfWidthRow"
                notAppliedTo: "the nest"
                label: "Kerf width"
                description: "Material the beam removes. Parts come out undersized by this much if it is not compensated."

                LengthBox {
                    objectName: "kerfWidthBox"
                    Layout.preferredWidth: page.controlWidth
                    row: "kerfWidth"
                    millimetres: MockBackend.kerfWidth
                    onCommittedMm: mm => MockBackend.kerfWidth = mm
                }
            }

            SettingRow {
                objectName: "kerfSideRow"
                notAppliedTo: "the nest"
                label: "Kerf compensation side"
                description: "Which side of the line the toolpath is offset to. Outer contours and holes offset opposite ways."

                ChoiceBox {
                    objectName: "kerfSideBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.kerfSides
                    current: MockBackend.kerfSide
                    onPicked: value => MockBackend.kerfSide = value
                }
            }

            SettingRow {
                objectName: "leadInTypeRow"
                notAppliedTo: "the nest"
                label: "Lead-in type"
                description: "Shape of the approach the head pierces on, so the pierce point is off the finished edge."

                ChoiceBox {
                    objectName: "leadInTypeBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.leadTypes
                    current: MockBackend.leadInType
                    onPicked: value => MockBackend.leadInType = value
                }
            }

            SettingRow {
                objectName: "leadInLengthRow"
                notAppliedTo: "the nest"
                label: "Lead-in length"
                description: "Distance from the pierce point to the contour."
                enabled: MockBackend.leadInType !== "None"

                LengthBox {
                    objectName: "leadInLengthBox"
                    Layout.preferredWidth: page.controlWidth
                    row: "leadInLength"
                    millimetres: MockBackend.leadInLength
                    onCommittedMm: mm => MockBackend.leadInLength = mm
                }
            }

            SettingRow {
                objectName: "leadInAngleRow"
                notAppliedTo: "the nest"
                label: "Lead-in angle"
                description: "Angle the lead meets the contour at. Leads on a corner burn the corner."
                enabled: MockBackend.leadInType !== "None"

                ValueBox {
                    objectName: "leadInAngleBox"
                    Layout.preferredWidth: page.controlWidth
                    from: 0
                    to: 90
                    stepSize: 5
                    stored: MockBackend.leadInAngle
                    textFromValue: (v, locale) => v + "\u00b0"
                    valueFromText: (text, locale) => {
                        const n = SettingsText.leadingNumber(text)
                        return isNaN(n) ? value : SettingsText.roundHalfUp(n)
                    }
                    onCommitted: v => MockBackend.leadInAngle = v
                }
            }

            SettingRow {
                objectName: "cutSequenceRow"
                notAppliedTo: "the nest"
                label: "Cut sequence"
                description: "Order contours are cut in. Inner features must be cut before the outer profile, or the part drops into the bed first."

                ChoiceBox {
                    objectName: "cutSequenceBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.cutSequences
                    current: MockBackend.cutSequence
                    onPicked: value => MockBackend.cutSequence = value
                }
            }

            SettingRow {
                objectName: "microJointsRow"
                notAppliedTo: "the nest"
                label: "Micro-joints"
                description: "Leave small tabs holding parts to the skeleton, so they cannot drop into the bed or tip into the head."

                UiCheckBox {
                    objectName: "microJointsBox"
                    checked: MockBackend.microJoints
                    onToggled: MockBackend.microJoints = checked
                }
            }

            SettingRow {
                objectName: "microJointSizeRow"
                notAppliedTo: "the nest"
                label: "Micro-joint size"
                description: "Width of each tab. Big enough to hold, small enough to snap out by hand."
                last: true
                enabled: MockBackend.microJoints

                LengthBox {
                    objectName: "microJointSizeBox"
                    Layout.preferredWidth: page.controlWidth
                    row: "microJointSize"
                    millimetres: MockBackend.microJointSize
                    onCommittedMm: mm => MockBackend.microJointSize = mm
                }
            }
        }

        // ----- Sheet & Safe Zones -----

        SettingsSection {
            objectName: "safeZoneSection"
            columnWidth: body.width
            title: "Sheet & Safe Zones"
            note: "Keep-out areas around the sheet. The clamp edge is where the head can collide with the machine."
            accent: Theme.danger

            SettingRow {
                objectName: "clampZoneRow"
                notAppliedTo: "the nest"
                label: "Clamp keep-out zone"
                description: "Block nesting in the band where the clamps hold the sheet."

                UiCheckBox {
                    objectName: "clampZoneBox"
                    checked: MockBackend.clampZoneEnabled
                    onToggled: MockBackend.clampZoneEnabled = checked
                }
            }

            SettingRow {
                objectName: "clampEdgeRow"
                notAppliedTo: "the nest"
                label: "Clamp edge"
                description: "Which edge the clamps sit on."
                enabled: MockBackend.clampZoneEnabled

                ChoiceBox {
                    objectName: "clampEdgeBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.clampEdges
                    current: MockBackend.clampZoneEdge
                    onPicked: value => MockBackend.clampZoneEdge = value
                }
            }

            SettingRow {
                objectName: "clampDepthRow"
                notAppliedTo: "the nest"
                label: "Clamp zone depth"
                description: "How far in from that edge is kept clear."
                last: true
                enabled: MockBackend.clampZoneEnabled

                LengthBox {
                    objectName: "clampDepthBox"
                    Layout.preferredWidth: page.controlWidth
                    row: "clampZoneDepth"
                    millimetres: MockBackend.clampZoneDepth
                    onCommittedMm: mm => MockBackend.clampZoneDepth = mm
                }
            }
        }

        // ----- Remnants -----

        SettingsSection {
            objectName: "remnantsSection"
            columnWidth: body.width
            title: "Remnants"
            note: "What happens to the usable offcut once a nest is cut."

            SettingRow {
                objectName: "remnantRow"
                label: "Reusable remnant length"
                description: "A strip left past the nest at least this long is returned to stock and not charged to the job. Shorter strips count as scrap."
                last: true

                ValueBox {
                    objectName: "remnantBox"
                    Layout.preferredWidth: page.controlWidth
                    from: 0
                    to: 6000
                    stepSize: 50
                    // The store's controller is the published `nester`.
                    stored: MockBackend.engine ? SettingsText.roundHalfUp(MockBackend.engine.minReusableRemnant)
                                               : 200
                    // Always millimetres, whatever the unit system.
                    textFromValue: (v, locale) => v + " mm"
                    valueFromText: (text, locale) => SettingsText.leadingInteger(text)
                    onCommitted: v => MockBackend.setMinReusableRemnant(v)
                }
            }
        }

        // ----- Import -----

        SettingsSection {
            objectName: "importSection"
            columnWidth: body.width
            title: "Import"
            note: "How DXF and SVG files are read."

            SettingRow {
                objectName: "fileUnitsRow"
                notAppliedTo: "imports"
                label: "File units"
                description: "DXF files often do not state their units. Guessing wrong scales parts by 25.4\u00d7."
                last: true

                ChoiceBox {
                    objectName: "fileUnitsBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.importUnitModes
                    current: MockBackend.importUnits
                    onPicked: value => MockBackend.importUnits = value
                }
            }
        }

        // ----- Output -----

        SettingsSection {
            objectName: "outputSection"
            columnWidth: body.width
            title: "Output"
            note: "What gets written when a nest is exported."

            SettingRow {
                objectName: "exportFolderRow"
                notAppliedTo: "exports"
                label: "Default export folder"
                description: "Where exported DXF files and reports are written."

                UiTextField {
                    objectName: "exportFolderField"
                    Layout.preferredWidth: Theme.isCompact ? 180 : 300
                    placeholderText: "Choose a folder\u2026"
                    text: MockBackend.defaultExportFolder
                    onTextEdited: MockBackend.defaultExportFolder = text
                }
            }

            SettingRow {
                objectName: "reportWithDxfRow"
                notAppliedTo: "exports"
                label: "Export report with DXF"
                description: "Write a nest report alongside every export."

                UiCheckBox {
                    objectName: "reportWithDxfBox"
                    checked: MockBackend.exportReportWithDxf
                    onToggled: MockBackend.exportReportWithDxf = checked
                }
            }

            SettingRow {
                objectName: "reportFormatRow"
                notAppliedTo: "exports"
                label: "Report format"
                description: "File type for nest reports."
                enabled: MockBackend.exportReportWithDxf

                ChoiceBox {
                    objectName: "reportFormatBox"
                    Layout.preferredWidth: Math.max(page.controlWidth, implicitWidth)
                    model: MockBackend.reportFormats
                    current: MockBackend.reportFormat
                    onPicked: value => MockBackend.reportFormat = value
                }
            }

            SettingRow {
                objectName: "partLabelsRow"
                notAppliedTo: "exports"
                label: "Include part labels"
                description: "Mark each part with its name, for sorting a finished sheet."
                last: true

                UiCheckBox {
                    objectName: "partLabelsBox"
                    checked: MockBackend.includePartLabels
                    onToggled: MockBackend.includePartLabels = checked
                }
            }
        }

        Item {
            width: 1
            height: Theme.space4
        }
    }
}
