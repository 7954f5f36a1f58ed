import QtQuick
import QtTest
import "qrc:/app"

TestCase {
    id: testCase
    name: "Routes"
    width: 800
    height: 600
    visible: true
    when: windowShown

    Component {
        id: routerComponent
        PageRouter {}
    }

    function test_table() {
        compare(Routes.allNames, ["home", "jobs", "parts", "sheets", "nest", "settings",
                                  "review", "report", "export"])
        compare(Routes.navRoutes.map(function (r) { return r.name }),
                ["home", "jobs", "parts", "sheets", "nest", "settings"])
        compare(Routes.sourceFor("import"), "../pages/HomePage.qml")
        compare(Routes.titleFor("import"), "")
        compare(Routes.titleFor("export"), "Export DXF")
        verify(!Routes.exists("import"))
    }

    function test_workflowRoute_data() {
        return [
            { tag: "below", step: -1, route: "parts" },
            { tag: "first", step: 0, route: "parts" },
            { tag: "review", step: 3, route: "review" },
            { tag: "above", step: 9, route: "export" }
        ]
    }
    function test_workflowRoute(data) {
        compare(Routes.workflowRoute(data.step), data.route)
    }

    // Every page loads and forwards navigate through the router (each page has tests of its
    // own).
    function test_everyPageLoadsAndForwardsNavigate() {
        const router = createTemporaryObject(routerComponent, testCase, { width: 800, height: 600 })
        const asked = []
        router.navigate.connect(function (route) { asked.push(route) })
        for (let i = 0; i < Routes.allNames.length; ++i) {
            const name = Routes.allNames[i]
            router.route = name
            verify(router.item, name)
            // Only the parts library opens the file chooser when the shell asks for it.
            compare(router.item.openImportDialog !== undefined, name === "parts", name)
            router.item.navigate("jobs")
        }
        compare(asked.length, 9)
    }

    function test_requestImportOpensTheChooserOnce() {
        const router = createTemporaryObject(routerComponent, testCase, { requestImport: true })
        router.source = Qt.resolvedUrl("data/ImportingPage.qml")
        const first = router.item
        tryCompare(first, "choosersOpened", 1)
        verify(!router.requestImport)
        router.source = "qrc:/pages/HomePage.qml"
        router.source = Qt.resolvedUrl("data/ImportingPage.qml")
        wait(50)
        compare(router.item.choosersOpened, 0)
    }

    // A page without the chooser leaves the request for the next one that has it.
    function test_requestImportWaitsForAPageThatCanImport() {
        const router = createTemporaryObject(routerComponent, testCase, { requestImport: true })
        verify(router.item)
        verify(router.requestImport)
        router.source = Qt.resolvedUrl("data/ImportingPage.qml")
        tryCompare(router.item, "choosersOpened", 1)
    }
}
