import QtQuick
import QtTest
import "qrc:/theme"

// The sheet preset library: seeds, the default and its stored id, the orientation kept across
// restarts, deleting and saving the default, stored text of the wrong shape, and margin texts.
TestCase {
    id: testCase
    name: "PresetStore"

    readonly property string presetsKey: "SheetPresets/presets"
    readonly property string defaultKey: "SheetPresets/defaultPresetId"
    readonly property string markKey: "SheetPresets/landscapeMigrated"

    Component {
        id: storeComponent
        BackendStore {}
    }

    // A store as it comes up at start, over whatever the settings hold now.
    function freshStore() {
        return createTemporaryObject(storeComponent, testCase);
    }

    function ids(store) {
        return store.sheetPresets.map(function (p) { return p.presetId; });
    }

    function flagged(store, key) {
        return store.sheetPresets.filter(function (p) { return p[key]; })
                                 .map(function (p) { return p.presetId; });
    }

    function preset(store, id) {
        return store.sheetPresets[store.presetIndexById(id)];
    }

    function init() {
        harness.clearSettings();
        nester.reset();
        partImporter.reset();
    }

    function test_firstStartSeedsFourPresetsAndWritesNothing() {
        var store = freshStore();
        compare(ids(store), ["MS-STD", "SS-STD", "AL-THIN", "ACR-3"]);
        compare(flagged(store, "isDefault"), ["MS-STD"]);
        compare(flagged(store, "favorite"), ["MS-STD"]);
        compare(store.activeStock.presetId, "MS-STD");
        compare(store.activePartGap, 5);
        compare(harness.settingsFileText(), "");
    }

    function test_defaultIsStoredAndRestored() {
        var store = freshStore();
        store.setDefaultPreset("SS-STD");
        compare(store.lastAction, "Default sheet changed");
        compare(appSettings.value(defaultKey), "SS-STD");
        compare(appSettings.value(presetsKey),
                '[{"presetId":"MS-STD","name":"MS Standard","material":"Mild Steel","materialShort":"MS",'
                + '"length":2500,"width":1250,"thickness":"2","margin":5,"gap":5,"isDefault":false,"favorite":true},'
                + '{"presetId":"SS-STD","name":"SS Standard","material":"Stainless Steel","materialShort":"SS",'
                + '"length":3000,"width":1500,"thickness":"3","margin":5,"gap":5,"isDefault":true,"favorite":false},'
                + '{"presetId":"AL-THIN","name":"Aluminium Thin","material":"Aluminium","materialShort":"Aluminium",'
                + '"length":2500,"width":1250,"thickness":"1.5","margin":3,"gap":4,"isDefault":false,"favorite":false},'
                + '{"presetId":"ACR-3","name":"Acrylic 3mm","material":"Acrylic","materialShort":"Acrylic",'
                + '"length":2500,"width":1250,"thickness":"3","margin":3,"gap":3,"isDefault":false,"favorite":false}]');

        var restarted = freshStore();
        compare(flagged(restarted, "isDefault"), ["SS-STD"]);
        compare(restarted.activeStock.presetId, "SS-STD");
    }

    // Stored libraries with one portrait preset; the mark says whether the library was written
    // since presets keep the orientation they were entered with.
    function test_storedOrientation_data() {
        return [
            { tag: "seeded preset, library without the mark", id: "MS-STD", mark: undefined, length: 2500, width: 1250 },
            { tag: "seeded preset, marked library", id: "MS-STD", mark: true, length: 1250, width: 2500 },
            { tag: "seeded preset, mark read back as text", id: "MS-STD", mark: "true", length: 1250, width: 2500 },
            { tag: "added preset, library without the mark", id: "SHEET-1765800000000", mark: undefined, length: 1250, width: 2500 }
        ];
    }

    function test_storedOrientation(data) {
        appSettings.setValue(presetsKey, JSON.stringify([
            { presetId: data.id, name: "Portrait", material: "Mild Steel", materialShort: "MS",
              length: 1250, width: 2500, thickness: "2", margin: 5, gap: 5, isDefault: true, favorite: false }
        ]));
        if (data.mark !== undefined)
            appSettings.setValue(markKey, data.mark);
        var store = freshStore();
        compare(store.sheetPresets.length, 1);
        compare(store.sheetPresets[0].length, data.length);
        compare(store.sheetPresets[0].width, data.width);
        // Once read, the library carries the mark, so the next start takes it as it is.
        compare(String(appSettings.value(markKey)), "true");
        compare(JSON.parse(appSettings.value(presetsKey))[0].length, data.length);
    }

    function test_seededPresetEditedIntoPortraitStaysPortrait() {
        var store = freshStore();
        var edited = store.copyPreset(preset(store, "MS-STD"), { length: 1250, width: 2500 });
        store.savePreset(edited);
        compare(store.lastAction, "Sheet preset updated");
        var restarted = freshStore();
        compare(preset(restarted, "MS-STD").length, 1250);
        compare(preset(restarted, "MS-STD").width, 2500);
    }

    function test_deletingTheDefaultOfThreePromotesTheNewFirst() {
        var store = freshStore();
        store.deletePreset("ACR-3");
        compare(flagged(store, "isDefault"), ["MS-STD"]);
        compare(appSettings.value(defaultKey), undefined);
        store.deletePreset("MS-STD");
        compare(ids(store), ["SS-STD", "AL-THIN"]);
        compare(flagged(store, "isDefault"), ["SS-STD"]);
        compare(appSettings.value(defaultKey), "SS-STD");
        compare(store.lastAction, "Sheet preset deleted");
        compare(flagged(freshStore(), "isDefault"), ["SS-STD"]);
    }

    function test_deletingEveryPresetStoresAnEmptyLibraryAndSeedsReturn() {
        var store = freshStore();
        ["SS-STD", "MS-STD", "ACR-3", "AL-THIN"].forEach(function (id) { store.deletePreset(id); });
        compare(store.sheetPresets.length, 0);
        compare(store.activeStock, null);
        compare(store.activeEdgeMargins, { top: 5, right: 5, bottom: 5, left: 5 });
        compare(appSettings.value(presetsKey), "[]");
        compare(appSettings.value(defaultKey), "");
        var restarted = freshStore();
        compare(ids(restarted), ["MS-STD", "SS-STD", "AL-THIN", "ACR-3"]);
        compare(restarted.activeStock.presetId, "MS-STD");
    }

    function test_saveThatUnmarksTheDefaultKeepsTheRunSheetAfterRestart() {
        var store = freshStore();
        store.setDefaultPreset("AL-THIN");
        var unmarked = store.copyPreset(preset(store, "AL-THIN"), { name: "Aluminium 1.5", isDefault: false });
        store.savePreset(unmarked);
        // The runs already took the first preset while none was marked; now it is marked.
        compare(store.activeStock.presetId, "MS-STD");
        compare(flagged(store, "isDefault"), ["MS-STD"]);
        compare(appSettings.value(defaultKey), "MS-STD");
        compare(preset(store, "AL-THIN").name, "Aluminium 1.5");
        compare(freshStore().activeStock.presetId, "MS-STD");
    }

    function test_savingADefaultPresetClearsTheOthers() {
        var store = freshStore();
        store.savePreset({ presetId: "SHEET-1765800000000", name: "Sheet 1", material: "Brass",
                           materialShort: "Brass", length: 2000, width: 1000, thickness: "1",
                           margin: 10, margins: { top: 10, right: 5, bottom: 10, left: 5 },
                           gap: 4, isDefault: true, favorite: false });
        compare(store.lastAction, "Sheet preset added");
        compare(flagged(store, "isDefault"), ["SHEET-1765800000000"]);
        compare(appSettings.value(defaultKey), "SHEET-1765800000000");
        compare(store.activeEdgeMargins, { top: 10, right: 5, bottom: 10, left: 5 });
        compare(store.activePartGap, 4);
    }

    function test_duplicateGoesRightAfterItsSource() {
        var store = freshStore();
        store.duplicatePreset("MS-STD");
        store.duplicatePreset("MS-STD");
        compare(store.sheetPresets.length, 6);
        var copy = store.sheetPresets[1];
        verify(copy.presetId.indexOf("MS-STD-COPY-") === 0, copy.presetId);
        compare(copy.name, "MS Standard (copy)");
        compare(store.sheetPresets[2].name, "MS Standard (copy)");
        compare([copy.isDefault, copy.favorite], [false, false]);
        compare(Object.keys(copy), Object.keys(store.sheetPresets[0]));
        compare(store.lastAction, "Sheet preset duplicated");
    }

    function test_favouriteTogglesWithoutAStatusText() {
        var store = freshStore();
        store.togglePresetFavorite("ACR-3");
        store.togglePresetFavorite("MS-STD");
        compare(flagged(store, "favorite"), ["ACR-3"]);
        compare(flagged(store, "isDefault"), ["MS-STD"]);
        compare(store.lastAction, "Ready");
        compare(flagged(freshStore(), "favorite"), ["ACR-3"]);
    }

    function test_unknownIdsChangeNothing() {
        var store = freshStore();
        var before = store.sheetPresets;
        store.togglePresetFavorite("NOPE");
        store.duplicatePreset("NOPE");
        store.deletePreset("NOPE");
        verify(store.sheetPresets === before);
        compare(store.lastAction, "Ready");
        compare(harness.settingsFileText(), "");
    }

    // Stored text that cannot be a library keeps the seeds (with a warning when it is not a
    // usable list), and the store keeps working.
    function test_unusableStoredLibrary_data() {
        return [
            { tag: "not JSON", text: "[{", warns: true },
            { tag: "an object", text: '{"presetId":"MS-STD"}', warns: true },
            { tag: "a null row", text: '[null]', warns: true },
            { tag: "number rows", text: '[1,2]', warns: true },
            { tag: "a list row", text: '[[]]', warns: true },
            { tag: "empty list", text: '[]', warns: false },
            { tag: "null", text: 'null', warns: false }
        ];
    }

    function test_unusableStoredLibrary(data) {
        appSettings.setValue(presetsKey, data.text);
        if (data.warns)
            ignoreWarning("Saved sheet presets could not be read; using defaults.");
        else
            failOnWarning("Saved sheet presets could not be read; using defaults.");
        var store = freshStore();
        compare(ids(store), ["MS-STD", "SS-STD", "AL-THIN", "ACR-3"]);
        compare(store.activeStock.presetId, "MS-STD");
        store.setDefaultPreset("SS-STD");
        store.togglePresetFavorite("ACR-3");
        compare(flagged(store, "isDefault"), ["SS-STD"]);
        compare(JSON.parse(appSettings.value(presetsKey)).length, 4);
    }

    function test_storedDefaultNamingNoPresetLeavesTheStoredFlags() {
        appSettings.setValue(presetsKey, JSON.stringify([
            { presetId: "A", name: "A", length: 100, width: 50, thickness: "1", margin: 1, gap: 1, isDefault: false },
            { presetId: "B", name: "B", length: 100, width: 50, thickness: "1", margin: 1, gap: 1, isDefault: true }
        ]));
        appSettings.setValue(markKey, true);
        appSettings.setValue(defaultKey, "GONE");
        var store = freshStore();
        compare(flagged(store, "isDefault"), ["B"]);
    }

    function test_addSheetMaterial_data() {
        return [
            { tag: "listed, other case", name: "  brass ", result: "Brass", count: 6 },
            { tag: "new", name: " Titanium ", result: "Titanium", count: 7 },
            { tag: "blank", name: "   ", result: "", count: 6 },
            { tag: "missing", name: undefined, result: "", count: 6 }
        ];
    }

    function test_addSheetMaterial(data) {
        var store = freshStore();
        compare(store.addSheetMaterial(data.name), data.result);
        compare(store.sheetMaterials.length, data.count);
        compare(store.sheetMaterials[data.count - 1], data.count === 7 ? "Titanium" : "Copper");
    }

    function test_marginTexts_data() {
        return [
            { tag: "uniform", fn: "marginsText", arg: { top: 5, right: 5, bottom: 5, left: 5 }, text: "5 mm" },
            { tag: "per side", fn: "marginsText", arg: { top: 5, right: 10, bottom: 5, left: 10 }, text: "T\u00a05 \u00b7 R\u00a010 \u00b7 B\u00a05 \u00b7 L\u00a010\u00a0mm" },
            { tag: "rounded to one decimal", fn: "marginsText", arg: { top: 2.25, right: 3, bottom: 3, left: 3 }, text: "T\u00a02.3 \u00b7 R\u00a03 \u00b7 B\u00a03 \u00b7 L\u00a03\u00a0mm" },
            { tag: "uniform rounded", fn: "marginsText", arg: { top: 2.25, right: 2.25, bottom: 2.25, left: 2.25 }, text: "2.3 mm" },
            { tag: "none", fn: "marginsText", arg: null, text: "\u2014" },
            { tag: "short uniform keeps decimals", fn: "marginShortText", arg: { margin: 2.25 }, text: "2.25 mm" },
            { tag: "short range", fn: "marginShortText", arg: { margin: 10, margins: { top: 3, right: 10, bottom: 3, left: 10 } }, text: "3\u201310 mm" },
            { tag: "side falls back to margin", fn: "marginText", arg: { margin: 4, margins: { top: 6, right: null, bottom: "x" } }, text: "T\u00a06 \u00b7 R\u00a04 \u00b7 B\u00a04 \u00b7 L\u00a04\u00a0mm" },
            { tag: "no margin at all", fn: "marginText", arg: { name: "bare" }, text: "0 mm" }
        ];
    }

    function test_marginTexts(data) {
        var store = freshStore();
        compare(store[data.fn](data.arg), data.text);
    }
}
