import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "../theme"
import "../ui"
import "../widgets"
import "homeLayout.js" as HomeLayout

// The dashboard the workspace opens on: a hero with the machine illustration and "Create New
// Job", the workflow card and four overview figures, and the jobs changed most recently. Every
// figure and row comes from the interface store; the page only lays them out and formats them,
// and leaves every request as a signal for the shell (the same signals the jobs page sends, so
// a job started or opened here takes the same road).
Flickable {
    id: root

    // Pixel size of the section headings, and the height of their accent rule.
    readonly property int sectionTitleSize: Theme.isCompact ? Theme.fontLarge : Theme.fontH3
    // On a wide window the hero takes the height the lower block leaves, so the content ends
    // at the bottom of the page and nothing scrolls; the floor keeps the headline whole on a
    // short window, which then scrolls. The lower block's height never depends on the hero.
    readonly property real heroHeight: Theme.isCompact
                                       ? Math.max(290, 0.40 * height)
                                       : Math.max(390, height - 2 * Theme.pagePadding
                                                       - body.spacing - lowerBlock.implicitHeight)

    // How the hero shares its width between the text column and the machine picture.
    readonly property var heroWidths: HomeLayout.hero(hero.width, hero.height,
                                                      headlineMetrics.width, Theme.isCompact)

    signal navigate(string route)
    signal jobActionRequested(string jobId, string action)
    signal newJobRequested()

    // A count with a comma before every group of three digits from the right: 1276 → "1,276".
    // Plain decimal digits, whatever the locale; meant for whole numbers of 0 or more.
    function groupDigits(n) {
        const digits = String(n)
        let out = ""
        for (let i = 0; i < digits.length; ++i) {
            if (i > 0 && (digits.length - i) % 3 === 0)
                out += ","
            out += digits[i]
        }
        return out
    }

    // A recent row opens its job; a row without an id still lands somewhere: the jobs page.
    function openRecent(entry) {
        const jobId = entry && typeof entry.jobId === "string" ? entry.jobId : ""
        if (jobId !== "")
            jobActionRequested(jobId, "open")
        else
            navigate("jobs")
    }

    contentWidth: width
    contentHeight: body.implicitHeight + 2 * Theme.pagePadding
    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    ScrollBar.vertical: ScrollBar {}

    // Placed by position: anchored to the page it would stay pinned to the viewport.
    ColumnLayout {
        id: body
        objectName: "body"
        x: Theme.pagePadding
        y: Theme.pagePadding
        width: root.width - 2 * Theme.pagePadding
        spacing: Theme.space6

        Rectangle {
            id: hero
            objectName: "hero"
            Layout.fillWidth: true
            Layout.preferredHeight: root.heroHeight
            clip: true
            radius: Theme.radiusLg
            border.width: Theme.borderWidth
            border.color: Theme.border
            gradient: Gradient {
                GradientStop {
                    position: 0.0
                    color: Theme.darkMode ? Qt.lighter(Theme.surface, 1.12) : "#FFFFFF"
                }
                GradientStop {
                    position: 1.0
                    color: Theme.darkMode ? Theme.surface : "#EDF4FF"
                }
            }

            // Declared before the text, so where they meet the text lies over the picture.
            Image {
                id: machineHero
                objectName: "machineHero"

                // The box keeps this aspect whatever the picture's own; the picture fits in it.
                readonly property real boxAspect: 1492 / 1054

                visible: root.heroWidths.showPhoto
                source: "qrc:/images/photos/machine.png"
                asynchronous: true
                // Narrower than its wide-window size where the text would meet it.
                width: root.heroWidths.photoWidth
                height: width / boxAspect
                anchors.right: parent.right
                anchors.rightMargin: Math.round(0.03 * hero.width)
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: -8
                rotation: -2.5
                opacity: Theme.darkMode ? 0.84 : 1.0
                fillMode: Image.PreserveAspectFit
                smooth: true
                mipmap: true
                layer.enabled: visible
                layer.smooth: true
            }

            ColumnLayout {
                id: heroText
                objectName: "heroText"
                anchors.left: parent.left
                anchors.leftMargin: 28
                anchors.verticalCenter: parent.verticalCenter
                width: root.heroWidths.textWidth
                spacing: 16

                // The headline's one unwrapped line: the column is never narrower.
                TextMetrics {
                    id: headlineMetrics
                    font.family: Theme.fontUi
                    font.bold: true
                    font.pixelSize: Theme.isCompact ? 34 : Theme.fontDisplay1
                    text: "Perfect Layouts"
                }

                Label {
                    objectName: "eyebrow"
                    text: "CAD/CAM NESTING FOR LASER CUTTING"
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.primary
                    font.pixelSize: Theme.fontTiny
                    font.bold: true
                    font.letterSpacing: 2.6
                }

                // The page's only rich text, built from constants and a theme colour.
                Label {
                    objectName: "headline"
                    Layout.fillWidth: true
                    text: "Turn Parts Into<br><span style='color:" + Theme.primary
                          + "'>Perfect Layouts</span>"
                    textFormat: Text.RichText
                    color: Theme.textStrong
                    font.bold: true
                    font.pixelSize: Theme.isCompact ? 34 : Theme.fontDisplay1
                    lineHeight: 0.90
                    lineHeightMode: Text.ProportionalHeight
                    wrapMode: Text.NoWrap
                }

                Label {
                    objectName: "lead"
                    Layout.fillWidth: true
                    text: "Import parts, optimize sheet usage, and export DXF files for laser cutting in one focused workflow."
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.muted
                    font.pixelSize: Theme.fontH3
                    lineHeight: 1.18
                    wrapMode: Text.Wrap
                }

                Item {
                    Layout.topMargin: 8
                    Layout.preferredWidth: heroCta.width
                    Layout.preferredHeight: heroCta.height

                    Rectangle {
                        id: heroCta
                        objectName: "heroCta"
                        width: ctaRow.implicitWidth + 40
                        height: 52
                        radius: Theme.radiusMd
                        color: ctaMouse.pressed ? Theme.primaryDark
                                                : ctaMouse.containsMouse ? Theme.primaryHover
                                                                         : Theme.primary

                        RowLayout {
                            id: ctaRow
                            objectName: "ctaRow"
                            anchors.fill: parent
                            anchors.leftMargin: 20
                            anchors.rightMargin: 20
                            spacing: 10

                            Canvas {
                                objectName: "ctaArrow"
                                Layout.preferredWidth: 17
                                Layout.preferredHeight: 17
                                Layout.alignment: Qt.AlignVCenter
                                onPaint: {
                                    const ctx = getContext("2d")
                                    ctx.clearRect(0, 0, width, height)
                                    ctx.fillStyle = Theme.textOnPrimary
                                    ctx.beginPath()
                                    ctx.moveTo(3, 2)
                                    ctx.lineTo(15, 8.5)
                                    ctx.lineTo(3, 15)
                                    ctx.closePath()
                                    ctx.fill()
                                }
                            }

                            Label {
                                Layout.alignment: Qt.AlignVCenter
                                text: "Create New Job"
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.textOnPrimary
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontMedium_
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                                verticalAlignment: Text.AlignVCenter
                            }
                        }

                        MouseArea {
                            id: ctaMouse
                            objectName: "ctaMouse"
                            anchors.fill: parent
                            hoverEnabled: true
                            cursorShape: Qt.PointingHandCursor
                            onClicked: root.newJobRequested()
                        }
                    }
                }
            }
        }

        GridLayout {
            id: lowerBlock
            objectName: "lowerBlock"

            // The recent jobs beside the workflow and the figures, or under them where the
            // left column would be too narrow for the workflow's step names.
            readonly property bool stacked: HomeLayout.lowerColumns(width, Theme.isCompact) === 1

            Layout.fillWidth: true
            // Set after the pass that changed the width, as for the tiles.
            Binding on columns {
                value: lowerBlock.stacked ? 1 : 2
                delayed: true
            }
            columnSpacing: Theme.space6
            rowSpacing: Theme.space6

            ColumnLayout {
                id: leftColumn
                objectName: "leftColumn"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignTop
                Layout.preferredWidth: lowerBlock.stacked ? -1 : 1000
                spacing: Theme.space5

                // Display only: nothing in the card navigates.
                WorkflowStepper {
                    objectName: "workflowCard"
                    Layout.fillWidth: true
                    Layout.preferredHeight: implicitHeight
                    activeStep: MockBackend.workflowStep
                }

                SectionTitle {
                    objectName: "overviewTitle"
                    Layout.fillWidth: true
                    text: "Overview"
                }

                GridLayout {
                    id: tileGrid
                    objectName: "tileGrid"
                    Layout.fillWidth: true
                    // Four across only while each tile holds its figure and unit whole. Set
                    // after the pass that changed the width: a grid told its column count in
                    // the middle of its parent's layout kept its old arrangement.
                    Binding on columns {
                        value: HomeLayout.tileColumns(tileGrid.width, tileGrid.columnSpacing,
                                                      tileGrid.tileMinimum, Theme.isCompact)
                        delayed: true
                    }
                    readonly property real tileMinimum: Math.max(tileJobs.contentMinimum,
                                                                 tileParts.contentMinimum,
                                                                 tileUtilisation.contentMinimum,
                                                                 tileMaterial.contentMinimum)
                    columnSpacing: Theme.space4
                    rowSpacing: Theme.space4

                    MetricTile {
                        id: tileJobs
                        objectName: "tileJobs"
                        caption: "Total Jobs"
                        value: String(MockBackend.totalJobs)
                        accent: Theme.blue2
                        iconKind: "jobs"
                    }
                    MetricTile {
                        id: tileParts
                        objectName: "tileParts"
                        caption: "Total Parts"
                        value: root.groupDigits(MockBackend.totalParts)
                        accent: Theme.purple2
                        iconKind: "parts"
                    }
                    MetricTile {
                        id: tileUtilisation
                        objectName: "tileUtilisation"
                        caption: "Avg. Sheet"
                        subCaption: "Utilisation"
                        value: MockBackend.avgUtilization.toFixed(1)
                        unit: "%"
                        valueColor: Theme.success
                        accent: Theme.green2
                        iconKind: "nest"
                    }
                    MetricTile {
                        id: tileMaterial
                        objectName: "tileMaterial"
                        caption: "Material Used"
                        subCaption: MockBackend.totalSheetsUsed === 1
                                    ? "1 sheet" : MockBackend.totalSheetsUsed + " sheets"
                        value: MockBackend.materialUsed.toFixed(1)
                        unit: "m²"
                        accent: Theme.cyan2
                        iconKind: "sheets"
                    }
                }
            }

            ColumnLayout {
                id: recentColumn
                objectName: "recentColumn"
                Layout.fillWidth: true
                Layout.preferredWidth: lowerBlock.stacked ? -1 : 340
                Layout.maximumWidth: lowerBlock.stacked ? 99999 : 370
                Layout.alignment: lowerBlock.stacked ? Qt.AlignTop : Qt.AlignVCenter
                spacing: Theme.space3

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Theme.space3

                    SectionTitle {
                        objectName: "recentTitle"
                        Layout.fillWidth: true
                        text: "Recent Jobs"
                    }
                    ViewAllLink {
                        objectName: "viewAllLink"
                        text: "View All  →"
                        onClicked: root.navigate("jobs")
                    }
                }

                Card {
                    objectName: "recentCard"
                    level: 2
                    Layout.fillWidth: true
                    implicitHeight: recentCol.implicitHeight + 2 * Theme.space3
                    Layout.preferredHeight: implicitHeight

                    ColumnLayout {
                        id: recentCol
                        objectName: "recentCol"
                        x: Theme.space4
                        y: Theme.space3
                        width: parent.width - 2 * Theme.space4
                        spacing: 0

                        Repeater {
                            model: MockBackend.recentJobs

                            delegate: ColumnLayout {
                                required property int index
                                required property var modelData

                                objectName: "recentEntry"
                                Layout.fillWidth: true
                                spacing: 0

                                // Between rows only, so the card never ends on a rule.
                                Rectangle {
                                    objectName: "recentSeparator"
                                    visible: index > 0
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 1
                                    color: Theme.borderSoft
                                }
                                JobRow {
                                    Layout.fillWidth: true
                                    entry: modelData
                                    onClicked: root.openRecent(modelData)
                                }
                            }
                        }

                        // About the height of two rows, so the dashboard does not jump when
                        // the first job is saved.
                        ColumnLayout {
                            objectName: "recentEmpty"
                            visible: MockBackend.recentJobs.length === 0
                            Layout.fillWidth: true
                            spacing: Theme.space1

                            Item { Layout.preferredHeight: Theme.space4 }
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("No jobs yet")
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.text
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontBody
                                font.bold: true
                                horizontalAlignment: Text.AlignHCenter
                            }
                            Label {
                                Layout.fillWidth: true
                                text: qsTr("Create a job to see it here.")
                                textFormat: Text.PlainText
                                font.preferShaping: false
                                color: Theme.muted
                                font.family: Theme.fontUi
                                font.pixelSize: Theme.fontSmall
                                horizontalAlignment: Text.AlignHCenter
                                wrapMode: Text.WordWrap
                            }
                            Item { Layout.preferredHeight: Theme.space4 }
                        }
                    }
                }
            }
        }
    }

    // A section heading led by a short accent rule; its size is the page's sectionTitleSize.
    component SectionTitle: RowLayout {
        id: section

        property string text: ""

        spacing: Theme.space2

        Rectangle {
            objectName: "sectionRule"
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 3
            Layout.preferredHeight: root.sectionTitleSize
            radius: 1.5
            color: Theme.primary
        }
        Label {
            objectName: "sectionLabel"
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: section.text
            textFormat: Text.PlainText
            font.preferShaping: false
            color: Theme.textStrong
            font.family: Theme.fontUi
            font.pixelSize: root.sectionTitleSize
            font.bold: true
            elide: Text.ElideRight
        }
    }

    // A bold text link at the end of a heading. Its hit area reaches 4 px past the text on
    // every side, so a click just beside the letters still counts.
    component ViewAllLink: Label {
        id: link

        signal clicked()

        textFormat: Text.PlainText
        font.preferShaping: false
        color: linkMouse.containsMouse ? Theme.primaryDark : Theme.primary
        font.family: Theme.fontUi
        font.pixelSize: Theme.fontSmall
        font.bold: true

        MouseArea {
            id: linkMouse
            objectName: "linkMouse"
            anchors.fill: parent
            anchors.margins: -Theme.space1
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: link.clicked()
        }
    }

    // One overview figure: an accent edge, a tinted icon chip, the caption (with an optional
    // second line) and the value, already formatted by the caller, with an optional unit.
    component MetricTile: Card {
        id: tile

        property string caption: ""
        property string subCaption: ""
        property string value: ""
        property string unit: ""
        // An AppIcon kind; an unknown one leaves the chip empty.
        property string iconKind: ""
        property color accent: Theme.primary
        property color valueColor: Theme.textStrong
        // The width that holds the chip and the figure with its unit on one line.
        readonly property real contentMinimum: tileRow.anchors.leftMargin + tileChip.side
                                               + tileRow.spacing + valueRow.implicitWidth
                                               + tileRow.anchors.rightMargin

        implicitHeight: Theme.isCompact ? 104 : 120
        Layout.fillWidth: true
        Layout.preferredWidth: 1
        Layout.preferredHeight: implicitHeight

        Rectangle {
            objectName: "tileEdge"
            x: 1
            y: Theme.space4
            width: 3
            height: parent.height - 2 * Theme.space4
            radius: 1.5
            color: tile.accent
        }

        RowLayout {
            id: tileRow
            anchors.fill: parent
            anchors.leftMargin: Theme.isCompact ? Theme.space4 : Theme.space5
            anchors.rightMargin: Theme.isCompact ? Theme.space3 : Theme.space4
            spacing: Theme.space3

            Rectangle {
                id: tileChip
                objectName: "tileChip"
                readonly property int side: Theme.isCompact ? 38 : 44
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                Layout.alignment: Qt.AlignVCenter
                radius: Theme.radiusMd
                color: Theme.alpha(tile.accent, 0.13)

                AppIcon {
                    anchors.centerIn: parent
                    width: Theme.icon
                    height: Theme.icon
                    kind: tile.iconKind
                    color: tile.accent
                }
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 1

                // Shrinks to fit rather than elide, down to the micro size.
                Text {
                    objectName: "tileCaption"
                    Layout.fillWidth: true
                    text: tile.caption
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.muted
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                    fontSizeMode: Text.HorizontalFit
                    minimumPixelSize: Theme.fontMicro
                    elide: Text.ElideNone
                }
                Text {
                    objectName: "tileSubCaption"
                    visible: tile.subCaption !== ""
                    Layout.fillWidth: true
                    text: tile.subCaption
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontMicro
                    elide: Text.ElideRight
                }
                RowLayout {
                    id: valueRow
                    Layout.fillWidth: true
                    Layout.topMargin: 1
                    spacing: 3

                    Text {
                        objectName: "tileValue"
                        text: tile.value
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: tile.valueColor
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.isCompact ? Theme.fontH2 : Theme.fontH1
                        font.bold: true
                    }
                    Text {
                        objectName: "tileUnit"
                        visible: tile.unit !== ""
                        Layout.alignment: Qt.AlignBottom
                        Layout.bottomMargin: 4
                        text: tile.unit
                        textFormat: Text.PlainText
                        font.preferShaping: false
                        color: Theme.alpha(tile.valueColor, 0.75)
                        font.family: Theme.fontUi
                        font.pixelSize: Theme.fontSmall
                        font.bold: true
                    }
                    Item { Layout.fillWidth: true }
                }
            }
        }
    }

    // One recent job: the chip, its name and relative time, a status badge and the part
    // count. The whole row takes the click; its hover fill reaches 8 px past it on both sides.
    component JobRow: Item {
        id: row

        // A record of the store's recent jobs: name, when, status, parts.
        property var entry: ({})
        readonly property var style: Theme.statusStyle(field("status", ""))

        signal clicked()

        // The entry's value for `key` as text; a missing one (or a row without an entry) gives
        // the fallback.
        function field(key, fallback) {
            const value = entry ? entry[key] : undefined
            return value === undefined || value === null ? String(fallback) : String(value)
        }

        // A name on two lines makes the row taller.
        implicitHeight: Math.max(Theme.isCompact ? 58 : 66, rowTexts.implicitHeight + 2 * Theme.space2)

        Rectangle {
            objectName: "rowHover"
            anchors.fill: parent
            anchors.leftMargin: -Theme.space2
            anchors.rightMargin: -Theme.space2
            radius: Theme.radiusSm
            color: rowMouse.containsMouse ? Theme.hover : "transparent"
        }

        MouseArea {
            id: rowMouse
            objectName: "rowMouse"
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: row.clicked()
        }

        RowLayout {
            anchors.fill: parent
            spacing: Theme.space3

            Rectangle {
                readonly property int side: Theme.isCompact ? 28 : 30
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                Layout.alignment: Qt.AlignVCenter
                radius: Theme.radiusSm
                color: Theme.surfaceSoft
                border.width: 1
                border.color: Theme.borderSoft

                AppIcon {
                    anchors.centerIn: parent
                    width: Theme.iconSm
                    height: Theme.iconSm
                    kind: "sheets"
                    color: Theme.muted
                }
            }

            ColumnLayout {
                id: rowTexts
                Layout.fillWidth: true
                Layout.minimumWidth: 0
                Layout.alignment: Qt.AlignVCenter
                spacing: 1

                // The column is narrow at common window sizes: a name takes a second line
                // before it is cut.
                Text {
                    objectName: "rowName"
                    Layout.fillWidth: true
                    text: row.field("name", "")
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.text
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontBody
                    font.bold: true
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                Text {
                    objectName: "rowWhen"
                    Layout.fillWidth: true
                    text: row.field("when", "")
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: Theme.faint
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontTiny
                    elide: Text.ElideRight
                }
            }

            Rectangle {
                objectName: "rowBadge"
                Layout.preferredWidth: badgeLabel.implicitWidth + Theme.space2
                Layout.preferredHeight: 20
                Layout.alignment: Qt.AlignVCenter
                radius: Theme.radiusSm
                color: row.style.bg

                Text {
                    id: badgeLabel
                    objectName: "rowBadgeLabel"
                    anchors.centerIn: parent
                    text: row.style.label
                    textFormat: Text.PlainText
                    font.preferShaping: false
                    color: row.style.fg
                    font.family: Theme.fontUi
                    font.pixelSize: Theme.fontMicro
                    font.bold: true
                }
            }

            Label {
                objectName: "rowParts"
                Layout.preferredWidth: Theme.isCompact ? 56 : 64
                Layout.alignment: Qt.AlignVCenter
                text: row.field("parts", 0) + " parts"
                textFormat: Text.PlainText
                font.preferShaping: false
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontTiny
                horizontalAlignment: Text.AlignRight
                elide: Text.ElideRight
            }
        }
    }
}
