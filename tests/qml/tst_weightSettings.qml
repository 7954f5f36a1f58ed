import QtQuick
import QtTest
import "qrc:/theme"

// Material density overrides and the reusable remnant length: what is kept, what reaches the
// controller, and what comes back at start.
TestCase {
    id: testCase
    name: "WeightSettings"

    readonly property string densitiesKey: "Materials/densities"
    readonly property string remnantKey: "Nesting/minReusableRemnant"

    Component {
        id: storeComponent
        BackendStore {}
    }

    function freshStore(props) {
        return createTemporaryObject(storeComponent, testCase, props || {});
    }

    function init() {
        harness.clearSettings();
        nester.reset();
        nester.minReusableRemnant = 200;
        partImporter.reset();
    }

    // Each case starts with a "mild steel" override of 8.3 held, so clearing shows.
    function test_setDensity_data() {
        return [
            { tag: "the built-in density", material: "Stainless Steel", value: 7.93, builtIn: 7.93,
              kept: { "mild steel": 8.3 }, pushed: ["Stainless Steel", 0] },
            { tag: "a real override, name with blanks", material: " Mild Steel ", value: 8, builtIn: 7.85,
              kept: { "mild steel": 8 }, pushed: [" Mild Steel ", 8] },
            { tag: "within 1e-6 of the built-in", material: "Mild Steel", value: 7.8500005, builtIn: 7.85,
              kept: {}, pushed: ["Mild Steel", 0] },
            { tag: "zero", material: "Mild Steel", value: 0, builtIn: 7.85, kept: {}, pushed: ["Mild Steel", 0] },
            { tag: "negative", material: "Mild Steel", value: -1, builtIn: 7.85, kept: {}, pushed: ["Mild Steel", 0] },
            { tag: "not a number", material: "Mild Steel", value: "abc", builtIn: 7.85, kept: {}, pushed: ["Mild Steel", 0] },
            { tag: "number as text", material: "Brass", value: "8.45", builtIn: 8.5,
              kept: { "mild steel": 8.3, "brass": 8.45 }, pushed: ["Brass", 8.45] }
        ];
    }

    function test_setDensity(data) {
        var store = freshStore();
        nester.returns["defaultMaterialDensity"] = 7.85;
        store.setDensity("mild steel", 8.3);
        nester.reset();
        nester.returns["defaultMaterialDensity"] = data.builtIn;
        store.setDensity(data.material, data.value);
        compare(store.materialDensities, data.kept);
        compare(nester.callsTo("setMaterialDensity"), [data.pushed]);
        compare(JSON.parse(appSettings.value(densitiesKey)), data.kept);
    }

    function test_blankMaterialChangesNothing() {
        var store = freshStore();
        store.setDensity("   ", 8);
        compare(store.materialDensities, {});
        compare(nester.callCount("setMaterialDensity"), 0);
        compare(appSettings.value(densitiesKey), undefined);
    }

    function test_withoutEngineEveryPositiveValueIsKept() {
        var store = freshStore({ engine: null });
        compare(store.densityFor("Mild Steel"), 0);
        verify(!store.hasEngineForWeights);
        store.setDensity("Mild Steel", 7.85);
        store.setMinReusableRemnant(120);
        compare(store.materialDensities, { "mild steel": 7.85 });
        compare(nester.callCount(), 0);
        compare(Number(appSettings.value(remnantKey)), 120);
    }

    function test_remnant_data() {
        return [
            { tag: "negative", value: -5, kept: 0 },
            { tag: "not a number", value: "abc", kept: 0 },
            { tag: "length", value: 350, kept: 350 }
        ];
    }

    function test_remnant(data) {
        var store = freshStore();
        store.setMinReusableRemnant(data.value);
        compare(nester.minReusableRemnant, data.kept);
        compare(Number(appSettings.value(remnantKey)), data.kept);
    }

    // Stored density text of every kind, with a stored remnant that comes back in any case.
    function test_restore_data() {
        var warning = "Saved material densities could not be read; using defaults.";
        return [
            { tag: "overrides", text: '{"mild steel":8.1,"brass":"x"}', warning: "",
              kept: { "mild steel": 8.1, "brass": "x" }, pushed: [["mild steel", 8.1], ["brass", 0]] },
            { tag: "not JSON", text: '{"mild', warning: warning, kept: {}, pushed: [] },
            { tag: "a list", text: '[8.1]', warning: warning, kept: {}, pushed: [] },
            { tag: "a number", text: '7.9', warning: warning, kept: {}, pushed: [] },
            { tag: "null", text: 'null', warning: "", kept: {}, pushed: [] }
        ];
    }

    function test_restore(data) {
        appSettings.setValue(densitiesKey, data.text);
        appSettings.setValue(remnantKey, "275.5");
        if (data.warning !== "")
            ignoreWarning(data.warning);
        else
            failOnWarning("Saved material densities could not be read; using defaults.");
        var store = freshStore();
        compare(store.materialDensities, data.kept);
        compare(nester.callsTo("setMaterialDensity"), data.pushed);
        compare(nester.minReusableRemnant, 275.5);
        // What start-up read it does not write again.
        compare(appSettings.value(densitiesKey), data.text);
        // The store keeps working after text it could not use.
        store.setDensity("Copper", 9.1);
        compare(store.materialDensities["copper"], 9.1);
    }

    function test_firstStartRestoresNothing() {
        var store = freshStore();
        compare(store.materialDensities, {});
        compare(nester.callCount("setMaterialDensity"), 0);
        compare(nester.minReusableRemnant, 200);
    }

    function test_densityReadsGoToTheController() {
        var store = freshStore();
        nester.returns["materialDensity"] = 8.1;
        nester.returns["defaultMaterialDensity"] = 7.85;
        compare(store.densityFor("Mild Steel"), 8.1);
        compare(store.defaultDensityFor("Mild Steel"), 7.85);
        compare(nester.callsTo("materialDensity"), [["Mild Steel"]]);
        store.densityFor(undefined);
        compare(nester.lastArgs("materialDensity"), [""]);
    }
}
