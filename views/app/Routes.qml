pragma Singleton
import QtQuick

// Every route of the interface: name, title, page file (relative to this folder), side-bar icon
// and whether the side bar lists it. A new page is one new row here; the side bar, the page
// router and the page tour all read this table.
QtObject {
    readonly property var routes: [
        { name: "home", title: qsTr("Home"), source: "../pages/HomePage.qml", icon: "home", inNav: true },
        { name: "jobs", title: qsTr("Jobs"), source: "../pages/JobsPage.qml", icon: "jobs", inNav: true },
        { name: "parts", title: qsTr("Parts Library"), source: "../pages/PartsLibraryPage.qml", icon: "parts", inNav: true },
        { name: "sheets", title: qsTr("Sheet Setup"), source: "../pages/SheetSetupPage.qml", icon: "sheets", inNav: true },
        { name: "nest", title: qsTr("Nesting"), source: "../pages/NestingPage.qml", icon: "nesting", inNav: true },
        { name: "settings", title: qsTr("Settings"), source: "../pages/SettingsPage.qml", icon: "settings", inNav: true },
        { name: "review", title: qsTr("Nesting Results"), source: "../pages/ReviewPage.qml", icon: "", inNav: false },
        { name: "report", title: qsTr("Nesting Report"), source: "../pages/ReportPage.qml", icon: "", inNav: false },
        { name: "export", title: qsTr("Export DXF"), source: "../pages/ExportPage.qml", icon: "", inNav: false }
    ]
    readonly property string defaultRoute: "home"
    // The route of each workflow step, 0 to 4.
    readonly property var workflowRoutes: ["parts", "sheets", "nest", "review", "export"]
    readonly property var allNames: routes.map(function (r) { return r.name })
    readonly property var navRoutes: routes.filter(function (r) { return r.inNav })

    function find(name) {
        for (let i = 0; i < routes.length; ++i) {
            if (routes[i].name === name)
                return routes[i]
        }
        return null
    }
    // An unknown name gives the default route's page, so the router never loads nothing.
    function sourceFor(name) {
        const entry = find(name)
        return entry ? entry.source : find(defaultRoute).source
    }
    function titleFor(name) {
        const entry = find(name)
        return entry ? entry.title : ""
    }
    function exists(name) { return find(name) !== null }
    function workflowRoute(step) {
        return workflowRoutes[Math.max(0, Math.min(step, workflowRoutes.length - 1))]
    }
}
