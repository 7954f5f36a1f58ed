import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/widgets"

// Gallery of the job widgets: job cards for both shipped demos and for saved jobs of every
// status, stat cards, and the workflow stepper.
//   --view=cards (default) | --view=steppers     --menu opens the first card's job menu
//   --compact sets a window width below the compact breakpoint
Rectangle {
    id: page
    color: Theme.window

    readonly property var args: Qt.application.arguments
    readonly property string view: args.indexOf("--view=steppers") >= 0 ? "steppers" : "cards"
    readonly property var demos: harness.shippedDemoJobs()

    Component.onCompleted: {
        if (args.indexOf("--compact") >= 0)
            Theme.windowWidth = 1000
    }

    // A saved job's reduced geometry: the second demo's parts, every other one.
    readonly property var savedGeometry: ({
        parts: demos.length > 1 ? demos[1].parts.filter((p, i) => i % 2 === 0) : []
    })

    readonly property var cardRows: [
        { jobName: demos.length ? demos[0].name : "Demo 1", jobStatus: "draft", isDemo: true,
          partCount: DemoJobs.totalQuantity(demos[0]), modifiedText: DemoJobs.modifiedText(demos[0]),
          partTypesText: DemoJobs.partTypesText(demos[0]), materialText: DemoJobs.materialText(demos[0]),
          thicknessText: DemoJobs.thicknessText(demos[0]), sheetSizeText: DemoJobs.sheetSizeText(demos[0]),
          previewJob: demos[0] || null },
        { jobName: demos.length > 1 ? demos[1].name : "Demo 2", jobStatus: "draft", isDemo: true,
          partCount: DemoJobs.totalQuantity(demos[1]), modifiedText: DemoJobs.modifiedText(demos[1]),
          partTypesText: DemoJobs.partTypesText(demos[1]), materialText: DemoJobs.materialText(demos[1]),
          thicknessText: DemoJobs.thicknessText(demos[1]), sheetSizeText: DemoJobs.sheetSizeText(demos[1]),
          previewJob: demos[1] || null },
        { jobName: "Machine frame brackets – customer order 2231, second batch with revised holes",
          jobStatus: "nested", utilization: 82.44, sheetCount: 1, partCount: 450, revision: 3,
          isFavorite: true, modifiedText: "2 hours ago", partTypesText: "20 part types",
          materialText: "Mild Steel", thicknessText: "2 mm", sheetSizeText: "3000 × 1500",
          previewJob: savedGeometry },
        { jobName: "Cabinet panels", jobStatus: "exported", utilization: 100, sheetCount: 4,
          partCount: 96, modifiedText: "yesterday", partTypesText: "1 part type",
          materialText: "Stainless Steel 304 brushed finish", thicknessText: "1.5 mm",
          sheetSizeText: "2500.5 × 1250", previewJob: { parts: demos.length ? [demos[0].parts[3]] : [] } },
        { jobName: "Night run", jobStatus: "interrupted", utilization: -1, sheetCount: -1,
          partCount: 700, modifiedText: "3 days ago", partTypesText: "40 part types",
          previewJob: demos[1] || null },
        { jobName: "<i>Imported</i> job", jobStatus: "archived", partCount: -1,
          modifiedText: "—", partTypesText: "", previewJob: null }
    ]

    // What the job list hands a card from the theme.
    function themed(row) {
        const props = {
            surfaceColor: Theme.surface, borderColor: Theme.divider, textColor: Theme.text,
            mutedColor: Theme.muted, faintColor: Theme.faint, accentColor: Theme.info,
            accentHover: Qt.darker(Theme.info, 1.1), accentPressed: Qt.darker(Theme.info, 1.25),
            accentTextColor: Theme.textOnPrimary, hoverColor: Theme.surfaceAlt,
            hoverSurfaceColor: Theme.surfaceSoft, pressedColor: Theme.pressed,
            borderHoverColor: Theme.borderStrong, starColor: Theme.star,
            starOffColor: Theme.borderStrong, successColor: Theme.statusNestedFg,
            errorBorder: Theme.statusBorder, versionFg: Theme.purple2,
            versionBg: Theme.alpha(Theme.purple2, 0.14),
            fontFamily: Theme.fontUi, monoFontFamily: Theme.fontMono,
            statusPalette: Theme.statusStyle(row.jobStatus)
        }
        for (const key in row)
            props[key] = row[key]
        return props
    }

    Flickable {
        anchors.fill: parent
        anchors.margins: 24
        contentHeight: column.height
        clip: true
        visible: page.view === "cards"

        Column {
            id: column
            spacing: 24

            Flow {
                width: page.width - 48
                spacing: Theme.cardSpacing
                Repeater {
                    model: page.cardRows.length
                    JobCard {
                        id: card
                        required property int index
                        width: Theme.cardWidth
                        height: implicitHeight
                        Component.onCompleted: {
                            const props = page.themed(page.cardRows[index])
                            for (const key in props)
                                card[key] = props[key]
                        }
                        // Only the first card opens its menu in the gallery.
                        Timer {
                            running: card.index === 0 && page.args.indexOf("--menu") >= 0
                            interval: 15000
                            onTriggered: page.find(card, "menuButton").clicked()
                        }
                    }
                }
                JobCard {
                    width: 240
                    height: implicitHeight
                    jobName: "Narrow card with the card's own light colours"
                    jobStatus: "nested"
                    utilization: 64.35
                    sheetCount: 2
                    partCount: 12
                    isDemo: true
                    revision: 2
                    previewJob: page.demos[0] || null
                }
            }

            Row {
                spacing: 16
                StatCard { width: 300; title: "Sheets used"; value: "42"; note: "Across every nested job this month." }
                StatCard { width: 300; title: "Parts cut"; value: "1,234"; accent: Theme.success; note: "A long figure shows its first character only, so the badge keeps its size." }
                StatCard { width: 300; title: "A title that is far too long for the card it sits on"; value: "7.5"; accent: Theme.orange2; note: "" }
            }

            Row {
                spacing: 16
                Repeater {
                    model: page.demos.length
                    Rectangle {
                        required property int index
                        width: 296; height: 132; radius: 8; color: "#FFFFFF"
                        border.width: 1; border.color: Theme.divider
                        JobPreview {
                            anchors.fill: parent
                            anchors.margins: 7
                            job: page.demos[index]
                        }
                    }
                }
            }
        }
    }

    Column {
        anchors.fill: parent
        anchors.margins: 24
        spacing: 16
        visible: page.view === "steppers"
        Repeater {
            model: 6
            WorkflowStepper {
                required property int index
                width: Math.min(parent.width, 1100)
                height: implicitHeight
                activeStep: index < 5 ? index : -1
            }
        }
    }

    function find(item, name) {
        if (item.objectName === name)
            return item
        for (let i = 0; i < item.children.length; ++i) {
            const hit = find(item.children[i], name)
            if (hit)
                return hit
        }
        return null
    }
}
