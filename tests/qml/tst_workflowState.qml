import QtQuick
import QtTest
import "qrc:/theme"

// The workflow step and its flags, the placeholders, and lengths in the chosen unit.
TestCase {
    id: testCase
    name: "WorkflowState"

    Component {
        id: storeComponent
        BackendStore {}
    }

    function freshStore() {
        return createTemporaryObject(storeComponent, testCase);
    }

    function init() {
        harness.clearSettings();
        nester.reset();
    }

    function test_freshStart() {
        var store = freshStore();
        compare(store.workflowStep, 2);
        compare(store.lastAction, "Ready");
        compare(store.totalSelectedSheets, 6);
        compare(store.unitSuffix, "mm");
        compare(harness.settingsFileText(), "");
    }

    // Each case runs the steps on a fresh store; the first flag that holds decides the step.
    function test_steps_data() {
        return [
            { tag: "exported", steps: ["markExported"], step: 4, lastAction: "DXF export placeholder clicked" },
            { tag: "exported stays after clearing parts", steps: ["markExported", "clearParts"], step: 4,
              lastAction: "DXF export placeholder clicked" },
            { tag: "a finished run", steps: ["startRun", "finishRun"], step: 3, lastAction: "Standard nesting completed" },
            { tag: "a run after exporting", steps: ["markExported", "startRun", "finishRun"], step: 4,
              lastAction: "Standard nesting completed" },
            { tag: "a new job", steps: ["createJob"], step: 2, lastAction: "Created a new mock job" }
        ];
    }

    function test_steps(data) {
        var store = freshStore();
        data.steps.forEach(function (step) { store[step](); });
        compare(store.workflowStep, data.step);
        compare(store.lastAction, data.lastAction);
    }

    function test_runPlaceholders() {
        var store = freshStore();
        store.startRun("Optimise");
        compare([store.running, store.progress, store.runMode], [true, 0, "Optimise"]);
        compare(store.lastAction, "Optimise nesting started");
        store.finishRun();
        compare([store.running, store.progress, store.hasResult], [false, 100, true]);
        compare(store.lastAction, "Optimise nesting completed");
        store.startRun();
        compare(store.runMode, "Standard");
    }

    function test_noFlagLeavesTheFirstStep() {
        var store = freshStore();
        store.hasSheets = false;
        store.recomputeWorkflowStep();
        compare(store.workflowStep, 0);
        store.hasParts = true;
        store.recomputeWorkflowStep();
        compare(store.workflowStep, 1);
    }

    function test_addSheet() {
        var store = freshStore();
        store.addSheet();
        compare(store.sheets.length, 4);
        compare(store.sheets[3], { selected: true, name: "MS 2.5 mm (copy)", size: "2500 x 1250",
                                   thickness: "2.50", qty: 1, material: "MS" });
        compare(store.totalSelectedSheets, 7);
        compare(store.lastAction, "Sheet added");
        store.sheets = [];
        store.addSheet();
        compare(store.sheets, [{ selected: true, name: "New sheet", size: "3000 x 1500",
                                 thickness: "2.00", qty: 1, material: "MS" }]);
    }

    function test_formatLength_data() {
        return [
            { tag: "metric", unit: "Metric (mm)", mm: 25.4, text: "25.40 mm" },
            { tag: "imperial", unit: "Imperial (in)", mm: 50.8, text: "2.00 in" },
            { tag: "imperial, rounded", unit: "Imperial (in)", mm: 100, text: "3.94 in" }
        ];
    }

    function test_formatLength(data) {
        var store = freshStore();
        store.unitSystem = data.unit;
        compare(store.formatLength(data.mm), data.text);
    }

    function test_settingsAreHeldInMemoryOnly() {
        var store = freshStore();
        compare([store.kerfWidth, store.kerfSide, store.leadInType, store.cutSequence,
                 store.clampZoneEdge, store.importUnits, store.reportFormat],
                [0.15, "Outside contour", "Arc", "Inner contours first", "Right", "Auto-detect", "PDF"]);
        store.kerfWidth = 0.3;
        store.reportFormat = "CSV";
        compare(harness.settingsFileText(), "");
        compare(freshStore().kerfWidth, 0.15);
    }
}
