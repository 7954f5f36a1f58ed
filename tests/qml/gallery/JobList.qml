import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/widgets"

// Gallery of the job list: made-up saved jobs of every status beside the two shipped demos,
// styled from the theme as the jobs page styles it.
//   --view=list (default) | --view=grid      --tab=all|recent|favorites|drafts|nested|exported
//   --search=TEXT      --sort=KEY      --empty (no saved jobs and no demos)
//   with the gallery's --real-nester: the jobs of the data folder instead of the made-up ones
Rectangle {
    id: page
    color: Theme.window

    readonly property var args: Qt.application.arguments
    function option(name, fallback) {
        const prefix = "--" + name + "="
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith(prefix))
                return args[i].substring(prefix.length)
        }
        return fallback
    }
    readonly property bool empty: args.indexOf("--empty") >= 0
    readonly property bool realNester: args.indexOf("--real-nester") >= 0
    readonly property var demos: empty ? [] : harness.shippedDemoJobs()

    function isoAgo(hours) {
        return new Date(Date.now() - hours * 3600000).toISOString()
    }

    // Reduced geometry of a saved job, cut from the demos' parts.
    function geometryOf(jobId) {
        if (demos.length < 2 || jobId === "job-missing")
            return ({})
        const seed = jobId.length % 3
        return {
            name: jobId,
            parts: demos[seed % 2].parts.filter((p, i) => i % (seed + 2) === 0),
            sheets: [{ width: 2500, height: 1250, isDefault: true, material: "Aluminium",
                       thickness: 3 }]
        }
    }

    readonly property var savedJobs: [
        { jobId: "job-nested", name: "Machine frame brackets – customer order 2231, second batch with revised holes",
          status: "nested", favorite: true, modifiedAt: isoAgo(2), partTypeCount: 12,
          partCount: 450, spacing: 5, materialSummary: "Mild Steel", thicknessSummary: "2",
          configSheetW: 3000, configSheetH: 1500, configSheetCount: 1, utilization: 82.44,
          resultSheetCount: 3, resultSheetW: 3000, resultSheetH: 1500, resultSheetSizes: 1 },
        { jobId: "job-exported", name: "Cabinet panels", status: "exported", modifiedAt: isoAgo(30),
          partTypeCount: 4, partCount: 96, spacing: 3, materialSummary: "Stainless Steel 304",
          thicknessSummary: "1.5", configSheetW: 2500, configSheetH: 1250, configSheetCount: 2,
          utilization: 78.64, resultSheetCount: 1, resultSheetW: 2500, resultSheetH: 1250,
          resultSheetSizes: 2 },
        { jobId: "job-draft", name: "Bracket prototypes", status: "draft", modifiedAt: isoAgo(240),
          partTypeCount: 1, partCount: 1, materialSummary: "", thicknessSummary: "Mixed",
          configSheetW: 2500.4, configSheetH: 1249.5, configSheetCount: 3 },
        { jobId: "job-interrupted", name: "Night run", status: "interrupted", modifiedAt: isoAgo(60),
          partTypeCount: 40, partCount: 700, spacing: 5, materialSummary: "Mixed",
          thicknessSummary: "3", configSheetW: 3000, configSheetH: 1500, configSheetCount: 1 },
        { jobId: "job-old", name: "<b>x</b> imported", status: "nested", modifiedAt: "2025-03-02T09:30:00Z",
          partTypeCount: 2, partCount: 8, spacing: 0, utilization: 0, resultSheetCount: 0,
          resultSheetW: 3000, resultSheetH: 1500 },
        { jobId: "job-nosummary", name: "Older job without summaries", status: "draft",
          modifiedAt: isoAgo(400), partTypeCount: 6, partCount: 24, spacing: 4 },
        { jobId: "job-missing", name: "Job whose file is missing", modifiedAt: "not a date",
          partTypeCount: 3, partCount: 5 }
    ]

    Component.onCompleted: {
        if (realNester)
            return
        nester.returns = { jobPreview: page.geometryOf,
                           jobById: id => page.savedJobs.find(e => e.jobId === id) || ({}) }
        if (!empty)
            nester.savedJobs = savedJobs
    }

    JobList {
        id: jobList
        anchors.fill: parent
        anchors.margins: 32
        demoCatalogue: page.demos
        filter: page.option("tab", "all")
        searchText: page.option("search", "")
        sortMode: page.option("sort", "modifiedDesc")
        viewMode: page.option("view", "list")
        cardWidth: Theme.cardWidth
        cardSpacing: Theme.cardSpacing
        fontFamily: Theme.fontUi
        monoFontFamily: Theme.fontMono
        surfaceColor: Theme.surface
        headerColor: Theme.surfaceSoft
        borderColor: Theme.divider
        textColor: Theme.text
        mutedColor: Theme.muted
        faintColor: Theme.faint
        accentColor: Theme.info
        accentHover: Theme.primaryHover
        accentPressed: Theme.primaryDark
        accentTextColor: Theme.textOnPrimary
        hoverColor: Theme.hoverAlt
        hoverSurfaceColor: Theme.surfaceSoft
        pressedColor: Theme.pressed
        borderHoverColor: Theme.borderStrong
        starColor: Theme.star
        starOffColor: Theme.borderStrong
        successColor: Theme.statusNestedFg
        errorBorder: Theme.statusBorder
        versionFg: Theme.purple2
        versionBg: Theme.alpha(Theme.purple2, 0.14)
        statusStyleFn: Theme.statusStyle
        previewBackground: "#FFFFFF"
        onActionRequested: (jobId, action) => console.log("action", jobId, action)
        onFavoriteToggled: (jobId, favorite) => console.log("favorite", jobId, favorite)
    }
}
