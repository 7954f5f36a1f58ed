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
}
