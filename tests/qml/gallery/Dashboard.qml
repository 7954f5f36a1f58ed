import QtQuick
import QtQuick.Controls
import "qrc:/theme"
import "qrc:/pages"

// Gallery of the home dashboard and the jobs page over a made-up catalogue of saved jobs
// (every status, a name with markup, a long name) beside the two shipped demos.
//   --page=home (default) | --page=jobs      --empty (no saved jobs)
//   --compact sets a window width below the compact breakpoint
Rectangle {
    id: page
    color: Theme.window

    readonly property var args: Qt.application.arguments
    readonly property bool empty: args.indexOf("--empty") >= 0
    readonly property string which: args.indexOf("--page=jobs") >= 0 ? "jobs" : "home"

    function isoAgo(hours) {
        return new Date(Date.now() - hours * 3600000).toISOString()
    }

    readonly property var savedJobs: [
        { jobId: "job-nested", name: "Machine frame brackets – customer order 2231, second batch",
          status: "nested", favorite: true, modifiedAt: isoAgo(2), partTypeCount: 12,
          partCount: 450, materialSummary: "Mild Steel", thicknessSummary: "2",
          configSheetW: 3000, configSheetH: 1500, configSheetCount: 1, utilization: 82.44,
          resultSheetCount: 3, resultSheetW: 3000, resultSheetH: 1500 },
        { jobId: "job-exported", name: "Cabinet panels", status: "exported", modifiedAt: isoAgo(30),
          partTypeCount: 4, partCount: 826, materialSummary: "Stainless Steel 304",
          thicknessSummary: "1.5", configSheetW: 2500, configSheetH: 1250, configSheetCount: 2,
          utilization: 78.64, resultSheetCount: 1, resultSheetW: 2500, resultSheetH: 1250 },
        { jobId: "job-interrupted", name: "Night run", status: "interrupted", modifiedAt: isoAgo(60),
          partTypeCount: 40, partCount: 700 },
        { jobId: "job-markup", name: "<b>x</b> imported", status: "draft", modifiedAt: isoAgo(240),
          partTypeCount: 1, partCount: 1 },
        { jobId: "job-old", name: "Older job", status: "nested", modifiedAt: "2025-03-02T09:30:00Z",
          partTypeCount: 2, partCount: 8 }
    ]

    Component.onCompleted: {
        if (args.indexOf("--compact") >= 0)
            Theme.windowWidth = 1000
        harness.setDemoJobCatalogue(harness.shippedDemoJobs())
        nester.returns = { jobPreview: id => ({}),
                           jobById: id => page.savedJobs.find(e => e.jobId === id) || ({}) }
        if (!empty)
            nester.savedJobs = savedJobs
        loader.sourceComponent = which === "jobs" ? jobsPage : homePage
    }

    Component {
        id: homePage
        HomePage {
            onNavigate: route => console.log("navigate", route)
            onJobActionRequested: (jobId, action) => console.log("action", jobId, action)
            onNewJobRequested: console.log("new job")
        }
    }
    Component {
        id: jobsPage
        JobsPage {
            onNewJobRequested: console.log("new job")
            onJobActionRequested: (jobId, action) => console.log("action", jobId, action)
            onJobFavoriteToggled: (jobId, favorite) => console.log("favorite", jobId, favorite)
        }
    }

    Loader {
        id: loader
        anchors.fill: parent
    }
}
