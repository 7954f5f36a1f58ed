import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The interface's folders load by path import from the resources: the theme folder's
// singletons, and the ui folder although its qmldir names a module. Both severity enums resolve
// qualified and agree.
TestCase {
    name: "Imports"

    Component {
        id: toastComponent
        Toast {}
    }

    function test_themeSingletonsLoad() {
        compare(Theme.space3, 12)
        compare(ActivityLog.capacity, 50)
        compare(MockBackend.lastAction, "Ready")
        compare(DemoJobs.jobs.length, 0)
    }

    function test_uiFolderWithModuleLineLoads() {
        const toast = createTemporaryObject(toastComponent, this)
        verify(toast !== null)
        compare(toast.lifetimeMs, 4200)
    }

    function test_severitiesAgree_data() {
        return [
            { tag: "Info", log: ActivityLog.Severity.Info, toast: Toast.Info, value: 0 },
            { tag: "Success", log: ActivityLog.Severity.Success, toast: Toast.Success, value: 1 },
            { tag: "Warning", log: ActivityLog.Severity.Warning, toast: Toast.Warning, value: 2 },
            { tag: "Error", log: ActivityLog.Severity.Error, toast: Toast.Error, value: 3 },
        ]
    }

    function test_severitiesAgree(data) {
        compare(data.log, data.value)
        compare(data.toast, data.value)
        compare(Toast.Severity[data.tag], data.value)
    }

    function test_harnessPublishesTheDoublesAndTheStore() {
        nester.runNest()
        compare(nester.callCount("runNest"), 1)
        appSettings.setValue("probe/key", 7)
        compare(Number(appSettings.value("probe/key")), 7)
        verify(harness.settingsFileText().indexOf("key=7") >= 0)
        harness.clearSettings()
        compare(appSettings.value("probe/key"), undefined)
    }

    Connections {
        id: errorListener
        target: nester
        property var messages: []
        function onErrorReported(msg) { messages = messages.concat([msg]) }
    }

    // The doubles' call log, canned returns and real signals, as the page tests use them.
    function test_doublesLogCallsAndReturnWhatTheTestSets() {
        nester.reset()
        compare(nester.adoptImportedParts(), 0)
        nester.returns["adoptImportedParts"] = 3
        compare(nester.adoptImportedParts(), 3)
        nester.setSheetSize(0, 2500, 1250)
        nester.setSheetSize(1, 3000, 1500)
        compare(nester.callCount(), 4)
        compare(nester.callCount("setSheetSize"), 2)
        compare(nester.callsTo("setSheetSize"), [[0, 2500, 1250], [1, 3000, 1500]])
        compare(nester.lastArgs("setSheetSize"), [1, 3000, 1500])
        compare(nester.lastArgs("runNest"), undefined)
        compare(nester.calls[0].name, "adoptImportedParts")

        nester.reset()
        compare(nester.callCount(), 0)
        compare(nester.adoptImportedParts(), 0)

        nester.errorReported("Disk full.")
        compare(errorListener.messages, ["Disk full."])

        // Shared notify signals of the real objects are raised too.
        let results = 0
        const onResult = () => ++results
        nester.resultChanged.connect(onResult)
        nester.resultSummary = "Placed 3 / 3 parts across 1 sheet"
        nester.resultChanged.disconnect(onResult)
        compare(results, 1)
        let updates = 0
        const onChanged = () => ++updates
        updater.changed.connect(onChanged)
        updater.state = "available"
        updater.changed.disconnect(onChanged)
        compare(updates, 1)
        compare(windowHelper.availableGeometry(null), Qt.rect(0, 0, 1920, 1040))
        partImporter.parts = [{ partStatus: "loaded" }, { partStatus: "failed" }]
        compare(partImporter.count, 2)
        compare(partImporter.failedCount, 1)
    }
}
