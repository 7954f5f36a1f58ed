import QtQuick
import QtTest
import "qrc:/theme"

// The default preset handed to the nesting controller and the parts library, and the guard
// that keeps an open saved job's stock as it was saved.
TestCase {
    id: testCase
    name: "PresetApply"

    Component {
        id: storeComponent
        BackendStore {}
    }

    // A store as it comes up; the library it hands over on completion is left out of the log.
    function freshStore(props) {
        var store = createTemporaryObject(storeComponent, testCase, props || {});
        nester.reset();
        return store;
    }

    // The recorded calls as "name(arg, …)" lines, which also shows the argument types apart.
    function callLines(fake) {
        return fake.calls.map(function (c) { return c.name + JSON.stringify(c.args); });
    }

    function init() {
        harness.clearSettings();
        nester.reset();
        nester.currentJobId = "";
        partImporter.reset();
    }

    // The program's store finds the objects that start-up publishes.
    function test_singletonReachesThePublishedObjects() {
        verify(MockBackend.engine === nester);
        verify(MockBackend.importer === partImporter);
        verify(MockBackend.settings === appSettings);
        MockBackend.fillLibraryStock();
        compare(partImporter.callsTo("fillBlankStock"), [["Mild Steel", 2]]);
    }

    function test_defaultPresetGoesToSheetRowZero() {
        var store = freshStore();
        verify(store.applyDefaultPresetTo(nester));
        compare(callLines(nester), [
            'setSheetName[0,"MS Standard"]',
            'setSheetPresetId[0,"MS-STD"]',
            'setSheetSize[0,2500,1250]',
            'setSheetMaterial[0,"Mild Steel"]',
            'setSheetThickness[0,2]',
            'setSheetEnabled[0,true]',
            'setRunSheetSelection[[0]]',
            'setSpacing[5]',
            'fillBlankPartStock["Mild Steel",2]'
        ]);
        compare(callLines(partImporter), ['fillBlankStock["Mild Steel",2]']);
    }

    function test_presetFieldsPassedAsEntered_data() {
        return [
            { tag: "portrait stays unsorted", change: { length: 1250, width: 2500 },
              size: [0, 1250, 2500], thickness: 2, spacing: 1 },
            { tag: "thickness that does not parse", change: { thickness: "x" },
              size: [0, 2500, 1250], thickness: 0, spacing: 1 },
            { tag: "thickness with a unit", change: { thickness: "1.5 mm" },
              size: [0, 2500, 1250], thickness: 1.5, spacing: 1 },
            { tag: "no gap", change: { gap: undefined },
              size: [0, 2500, 1250], thickness: 2, spacing: 0 }
        ];
    }

    function test_presetFieldsPassedAsEntered(data) {
        var store = freshStore();
        var p = store.copyPreset(store.sheetPresets[0], data.change);
        if (data.change.hasOwnProperty("gap"))
            delete p.gap;
        store.savePreset(p);
        nester.reset();
        partImporter.reset();
        verify(store.applyDefaultPresetTo(nester));
        compare(nester.lastArgs("setSheetSize"), data.size);
        compare(nester.lastArgs("setSheetThickness"), [0, data.thickness]);
        compare(nester.lastArgs("fillBlankPartStock"), ["Mild Steel", data.thickness]);
        compare(partImporter.lastArgs("fillBlankStock"), ["Mild Steel", data.thickness]);
        compare(nester.callCount("setSpacing"), data.spacing);
    }

    function test_nothingToApplyCallsNothing() {
        var store = freshStore();
        verify(!store.applyDefaultPresetTo(null));
        verify(!store.applyDefaultPresetTo(undefined));
        ["MS-STD", "SS-STD", "AL-THIN", "ACR-3"].forEach(function (id) { store.deletePreset(id); });
        nester.reset();
        verify(!store.applyDefaultPresetTo(nester));
        compare(nester.callCount(), 0);
        compare(partImporter.callCount(), 0);
    }

    function test_noImporterStillAppliesToTheEngine() {
        var store = freshStore({ importer: null });
        verify(store.applyDefaultPresetTo(nester));
        compare(nester.callCount(), 9);
        compare(partImporter.callCount(), 0);
    }

    // An open saved job keeps its stock when a page opens or a run starts; loose parts take the
    // default preset.
    function test_unownedJobOnly_data() {
        return [
            { tag: "saved job open", jobId: "j1", applied: false, engineCalls: 0, importerCalls: 0 },
            { tag: "no saved job", jobId: "", applied: true, engineCalls: 9, importerCalls: 1 }
        ];
    }

    function test_unownedJobOnly(data) {
        var store = freshStore();
        nester.currentJobId = data.jobId;
        compare(store.applyDefaultPresetToUnownedJob(nester), data.applied);
        compare(nester.callCount(), data.engineCalls);
        compare(partImporter.callCount(), data.importerCalls);
    }

    function test_libraryStock_data() {
        return [
            { tag: "no saved job", jobId: "", fills: 1 },
            { tag: "saved job open", jobId: "j1", fills: 0 }
        ];
    }

    function test_libraryStock(data) {
        var store = freshStore();
        nester.currentJobId = data.jobId;
        store.fillLibraryStock();
        compare(partImporter.callCount("fillBlankStock"), data.fills);
        compare(nester.callCount(), 0);
        // Choosing the stock explicitly fills the library either way.
        partImporter.reset();
        verify(store.applyDefaultPresetTo(nester));
        compare(partImporter.callsTo("fillBlankStock"), [["Mild Steel", 2]]);
    }

    function test_libraryStockUsesTheActivePreset() {
        var store = freshStore();
        store.setDefaultPreset("AL-THIN");
        store.fillLibraryStock();
        compare(partImporter.callsTo("fillBlankStock"), [["Aluminium", 1.5]]);
        var bare = freshStore({ importer: null });
        bare.fillLibraryStock();
        compare(partImporter.callCount("fillBlankStock"), 1);
    }

    // Regression: an edit of a preset reached a saved job only while it was open, and only its
    // sheet and gap, so a closed job kept the old values and its nest read current. The library
    // goes to the controller whole on every change, which applies one rule to every job; the
    // values go as the controller takes them.
    function test_everyChangeOfTheLibraryReachesTheEngine_data() {
        return [
            { tag: "gap", change: { gap: 6 }, expect: { gap: 6 } },
            { tag: "margins per side",
              change: { margin: 12, margins: { top: 12, right: 10, bottom: 10, left: 10 } },
              expect: { margins: { top: 12, right: 10, bottom: 10, left: 10 } } },
            { tag: "only a single margin", change: { margin: 7 },
              expect: { margins: { top: 7, right: 7, bottom: 7, left: 7 } } },
            { tag: "thickness with a unit", change: { thickness: "1.5 mm" },
              expect: { thickness: 1.5 } },
            { tag: "size, portrait as entered", change: { length: 1250, width: 2500 },
              expect: { length: 1250, width: 2500 } },
            { tag: "no gap", change: { gap: undefined }, expect: { gap: undefined } }
        ];
    }

    function test_everyChangeOfTheLibraryReachesTheEngine(data) {
        var store = freshStore();
        var p = store.copyPreset(store.sheetPresets[0], data.change);
        if (data.change.hasOwnProperty("gap") && data.change.gap === undefined)
            delete p.gap;
        store.savePreset(p);
        var handed = nester.callsTo("setSheetPresets");
        compare(handed.length, 1);
        var rows = handed[0][0];
        compare(rows.length, 4);
        compare(rows[0].presetId, "MS-STD");
        for (var key in data.expect) {
            if (data.expect[key] === undefined)
                verify(!rows[0].hasOwnProperty(key), key);
            else
                compare(rows[0][key], data.expect[key], key);
        }
        compare(nester.callCount("setSpacing"), 0, "the store pushes no value itself");
        compare(nester.callCount("setEdgeMargins"), 0);
        compare(nester.callCount("setSheetSize"), 0);
    }

    // The preset in use is the one the open job takes its values from; none while it keeps its
    // own; the default while no saved job is open.
    function test_presetInUse_data() {
        return [
            { tag: "no saved job", jobId: "", jobPresetId: "", inUse: "MS-STD", follows: true },
            { tag: "job on another preset", jobId: "j1", jobPresetId: "SS-STD", inUse: "SS-STD",
              follows: true },
            { tag: "job with its own sheet", jobId: "j1", jobPresetId: "", inUse: "",
              follows: false }
        ];
    }

    function test_presetInUse(data) {
        var store = freshStore();
        nester.currentJobId = data.jobId;
        nester.jobPresetId = data.jobPresetId;
        compare(store.presetInUseId, data.inUse);
        compare(store.jobFollowsPreset(nester), data.follows);
        compare(store.jobKeepsOwnSheet(nester), !data.follows);
        nester.jobPresetId = "";
    }

    // A click on a card chooses what the next nest uses: the default, and the open job's sheet
    // when the job does not take its values from that preset already.
    function test_useForNesting_data() {
        return [
            { tag: "no saved job", jobId: "", jobPresetId: "", id: "AL-THIN", applied: 0 },
            { tag: "job on another preset", jobId: "j1", jobPresetId: "SS-STD", id: "MS-STD",
              applied: 1 },
            { tag: "job with its own sheet", jobId: "j1", jobPresetId: "", id: "AL-THIN",
              applied: 1 },
            { tag: "job already on it", jobId: "j1", jobPresetId: "AL-THIN", id: "AL-THIN",
              applied: 0 }
        ];
    }

    function test_useForNesting(data) {
        var store = freshStore();
        nester.currentJobId = data.jobId;
        nester.jobPresetId = data.jobPresetId;
        store.useForNesting(data.id);
        compare(store.defaultPresetOrFirst().presetId, data.id);
        compare(nester.callsTo("setSheetPresetId"),
                data.applied ? [[0, data.id]] : []);
        nester.jobPresetId = "";
    }
}
