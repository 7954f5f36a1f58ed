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

    function freshStore(props) {
        return createTemporaryObject(storeComponent, testCase, props || {});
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

    // Regression: an edit of the preset in use reached the controller only at the next visit of
    // the Nesting page, so Review and Export took a nest made with the old gap for current.
    function test_savingThePresetInUsePushesItsClearances_data() {
        return [
            { tag: "gap of the preset in use", id: "MS-STD", change: { gap: 6 },
              spacing: [[6]], margins: [] },
            { tag: "margins of the preset in use", id: "MS-STD",
              change: { margin: 12, margins: { top: 12, right: 10, bottom: 10, left: 10 } },
              spacing: [], margins: [[10, 12, 10, 10]] },
            { tag: "preset saved unchanged", id: "MS-STD", change: {}, spacing: [], margins: [] },
            { tag: "another preset", id: "SS-STD", change: { gap: 6, margin: 20 },
              spacing: [], margins: [] }
        ];
    }

    function test_savingThePresetInUsePushesItsClearances(data) {
        var store = freshStore();
        nester.spacing = 5;
        nester.edgeMargins = { left: 5, top: 5, right: 5, bottom: 5 };
        var index = store.presetIndexById(data.id);
        store.savePreset(store.copyPreset(store.sheetPresets[index], data.change));
        compare(nester.callsTo("setSpacing"), data.spacing);
        compare(nester.callsTo("setEdgeMargins"), data.margins);
    }

    // Regression: an edit of the size of the preset in use never reached the open job, whose
    // next nest then ran on the old size under the preset's name. A job's sheet taken from the
    // preset takes the whole edit; a sheet of the job's own is left alone, and so is its gap.
    function test_anEditOfThePresetInUseReachesAJobOnlyThroughItsSheet_data() {
        return [
            { tag: "sheet taken from the preset", rows: [{ presetId: "" }, { presetId: "MS-STD" }],
              follows: true,
              lines: ['setSheetName[1,"MS Standard"]', 'setSheetSize[1,3000,1500]',
                      'setSheetMaterial[1,"Mild Steel"]', 'setSheetThickness[1,2]',
                      'setSpacing[8]', 'setEdgeMargins[10,10,10,10]'] },
            { tag: "sheet of the job's own", rows: [{ presetId: "" }, { presetId: "SS-STD" }],
              follows: false, lines: ['setEdgeMargins[10,10,10,10]'] }
        ];
    }

    function test_anEditOfThePresetInUseReachesAJobOnlyThroughItsSheet(data) {
        var store = freshStore();
        nester.currentJobId = "j1";
        nester.spacing = 5;
        nester.edgeMargins = { left: 5, top: 5, right: 5, bottom: 5 };
        nester.sheets = data.rows;
        compare(store.jobFollowsPreset(nester), data.follows);
        compare(store.jobKeepsOwnSheet(nester), !data.follows);
        store.savePreset(store.copyPreset(store.sheetPresets[0],
                                          { length: 3000, width: 1500, gap: 8, margin: 10 }));
        compare(callLines(nester), data.lines);
    }
}
