import QtQuick

// The interface's own state on the GUI thread: the sheet preset library, the user's material
// densities and remnant length, the workflow step and in-memory settings, and the home
// dashboard's figures. It reaches the back end only through the three objects below; each may
// be missing, and every operation then skips the step that needs it.
QtObject {
    id: store

    // The back end. Bound to the published objects; a test hands its own in.
    property var engine: typeof nester !== "undefined" && nester ? nester : null
    property var importer: typeof partImporter !== "undefined" && partImporter ? partImporter : null
    property var settings: typeof appSettings !== "undefined" && appSettings ? appSettings : null
    // Milliseconds since the epoch; every figure that depends on "now" reads it through here.
    property var nowMs: function () { return Date.now(); }
    // Set once the stored library is restored; from then on every change reaches the engine.
    property bool _completed: false

    // ---- Sheet preset library -------------------------------------------------------------

    readonly property string presetsKey: "SheetPresets/presets"
    readonly property string defaultPresetKey: "SheetPresets/defaultPresetId"
    // Set whenever the library is stored; a stored library without it predates the rule that
    // presets keep the orientation entered, and its seeded presets are turned landscape once.
    readonly property string landscapeMarkKey: "SheetPresets/landscapeMigrated"
    readonly property var seededPresetIds: ["MS-STD", "SS-STD", "AL-THIN", "ACR-3"]

    property var sheetPresets: [
        { presetId: "MS-STD", name: "MS Standard", material: "Mild Steel", materialShort: "MS",
          length: 2500, width: 1250, thickness: "2", margin: 5, gap: 5, isDefault: true, favorite: true },
        { presetId: "SS-STD", name: "SS Standard", material: "Stainless Steel", materialShort: "SS",
          length: 3000, width: 1500, thickness: "3", margin: 5, gap: 5, isDefault: false, favorite: false },
        { presetId: "AL-THIN", name: "Aluminium Thin", material: "Aluminium", materialShort: "Aluminium",
          length: 2500, width: 1250, thickness: "1.5", margin: 3, gap: 4, isDefault: false, favorite: false },
        { presetId: "ACR-3", name: "Acrylic 3mm", material: "Acrylic", materialShort: "Acrylic",
          length: 2500, width: 1250, thickness: "3", margin: 3, gap: 3, isDefault: false, favorite: false }
    ]

    readonly property var quickSheetSizes: [
        { length: 2000, width: 1000, label: "2000 \u00d7 1000 mm  \u00b7  2m \u00d7 1m" },
        { length: 2440, width: 1220, label: "2440 \u00d7 1220 mm  \u00b7  8ft \u00d7 4ft" },
        { length: 2500, width: 1250, label: "2500 \u00d7 1250 mm  \u00b7  EU standard" },
        { length: 3000, width: 1500, label: "3000 \u00d7 1500 mm  \u00b7  EU standard" },
        { length: 3048, width: 1524, label: "3048 \u00d7 1524 mm  \u00b7  10ft \u00d7 5ft" },
        { length: 3658, width: 1524, label: "3658 \u00d7 1524 mm  \u00b7  12ft \u00d7 5ft" },
        { length: 4000, width: 2000, label: "4000 \u00d7 2000 mm  \u00b7  EU jumbo" },
        { length: 6000, width: 2000, label: "6000 \u00d7 2000 mm  \u00b7  EU jumbo" }
    ]

    property var sheetMaterials: ["Mild Steel", "Stainless Steel", "Aluminium", "Acrylic", "Brass", "Copper"]

    readonly property var activeStock: defaultPresetOrFirst()
    readonly property real activePartGap: activeStock && activeStock.gap !== undefined ? activeStock.gap : 5
    readonly property real activeEdgeMargin: activeStock && activeStock.margin !== undefined ? activeStock.margin : 5
    readonly property var activeEdgeMargins: activeStock ? marginsOf(activeStock)
                                                         : { top: 5, right: 5, bottom: 5, left: 5 }

    // ---- Densities and remnant --------------------------------------------------------------

    readonly property string densitiesKey: "Materials/densities"
    readonly property string minRemnantKey: "Nesting/minReusableRemnant"
    // The user's overrides only: trimmed lower-case material name -> g/cm³.
    property var materialDensities: ({})
    readonly property bool hasEngineForWeights: engine !== null

    // ---- Workflow, placeholders, units and in-memory settings -------------------------------

    // 0 parts, 1 sheets, 2 nest, 3 review, 4 export.
    property int workflowStep: 0
    property bool hasParts: false
    property bool hasSheets: true
    property bool hasResult: false
    property bool exported: false

    property string currentJobName: "Default Workspace"
    property int progress: 0
    property bool running: false
    property string runMode: "Standard"
    // The status line that the store and the pages overwrite after user actions.
    property string lastAction: "Ready"
    property var sheets: [
        { selected: true, name: "MS 1.2 mm", size: "3000 x 1500", thickness: "1.20", qty: 2, material: "MS" },
        { selected: true, name: "MS 2.0 mm", size: "3000 x 1500", thickness: "2.00", qty: 3, material: "MS" },
        { selected: true, name: "MS 2.5 mm", size: "2500 x 1250", thickness: "2.50", qty: 1, material: "MS" }
    ]
    readonly property int totalSelectedSheets: {
        var total = 0;
        for (var i = 0; i < sheets.length; ++i) {
            if (sheets[i].selected)
                total += sheets[i].qty;
        }
        return total;
    }

    property string unitSystem: "Metric (mm)"
    readonly property var unitSystems: ["Metric (mm)", "Imperial (in)"]
    readonly property bool isMetric: unitSystem.indexOf("Metric") === 0
    readonly property string unitSuffix: isMetric ? "mm" : "in"

    property bool colorPartsByProfile: true
    property string defaultExportFolder: ""
    property real kerfWidth: 0.15
    property string kerfSide: "Outside contour"
    readonly property var kerfSides: ["Outside contour", "Inside contour", "No compensation"]
    property string leadInType: "Arc"
    readonly property var leadTypes: ["Arc", "Linear", "None"]
    property real leadInLength: 4
    property int leadInAngle: 45
    property bool leadOutEnabled: true
    property string cutSequence: "Inner contours first"
    readonly property var cutSequences: ["Inner contours first", "Outer first", "By position (serpentine)"]
    property bool clampZoneEnabled: true
    property real clampZoneDepth: 25
    property string clampZoneEdge: "Right"
    readonly property var clampEdges: ["Left", "Right", "Top", "Bottom"]
    property bool microJoints: true
    property real microJointSize: 0.5
    property string importUnits: "Auto-detect"
    readonly property var importUnitModes: ["Auto-detect", "Millimetres", "Inches"]
    property bool exportReportWithDxf: true
    property string reportFormat: "PDF"
    readonly property var reportFormats: ["PDF", "CSV", "XLSX"]
    property bool includePartLabels: false

    // ---- Dashboard figures ------------------------------------------------------------------

    readonly property bool hasEngine: engine !== null
    // One pass over the saved-job catalogue feeds every tile.
    // The demos shipped inside the program: the job list shows those not yet saved as jobs.
    property var demoCatalogue: DemoJobs.jobs
    readonly property var dashStats: catalogueStats(engine ? engine.savedJobs : null, nowMs(),
                                                    demoCatalogue)
    readonly property int totalJobs: dashStats.jobs
    readonly property int totalParts: dashStats.parts
    readonly property real avgUtilization: dashStats.utilCount > 0 ? dashStats.utilSum / dashStats.utilCount : 0
    readonly property int totalSheetsUsed: dashStats.sheets
    readonly property real stockAreaUsed: dashStats.stockArea
    readonly property real materialUsed: dashStats.partArea
    readonly property int jobsThisWeek: dashStats.thisWeek
    readonly property int jobsNotExported: dashStats.notExported
    readonly property int recentJobsLimit: 4
    readonly property var recentJobs: recentJobRows(engine ? engine.savedJobs : null)

    // ---- Preset library: lookups and changes ------------------------------------------------

    function presetIndexById(presetId) {
        for (var i = 0; i < sheetPresets.length; ++i) {
            if (sheetPresets[i].presetId === presetId)
                return i;
        }
        return -1;
    }

    function defaultPresetOrFirst() {
        var list = sheetPresets;
        if (!list || list.length === 0)
            return null;
        for (var i = 0; i < list.length; ++i) {
            if (list[i].isDefault)
                return list[i];
        }
        return list[0];
    }

    // A shallow copy that keeps the record's key order, with `changes` applied over it.
    function copyPreset(p, changes) {
        var out = {};
        for (var key in p)
            out[key] = p[key];
        for (var change in changes)
            out[change] = changes[change];
        return out;
    }

    function setDefaultPreset(presetId) {
        applyDefaultPreset(presetId);
        storeDefaultPresetId(presetId);
        lastAction = "Default sheet changed";
    }

    // Marks the default without writing its id, so that start-up does not write what it read.
    function applyDefaultPreset(presetId) {
        var next = [];
        for (var i = 0; i < sheetPresets.length; ++i)
            next.push(copyPreset(sheetPresets[i], { isDefault: sheetPresets[i].presetId === presetId }));
        sheetPresets = next;
        storePresets();
    }

    function togglePresetFavorite(presetId) {
        var index = presetIndexById(presetId);
        if (index < 0)
            return;
        var next = sheetPresets.slice();
        next[index] = copyPreset(next[index], { favorite: !next[index].favorite });
        sheetPresets = next;
        storePresets();
    }

    function duplicatePreset(presetId) {
        var index = presetIndexById(presetId);
        if (index < 0)
            return;
        var source = sheetPresets[index];
        var copy = copyPreset(source, {
            presetId: source.presetId + "-COPY-" + Date.now(),
            name: source.name + " (copy)",
            isDefault: false,
            favorite: false
        });
        var next = sheetPresets.slice();
        next.splice(index + 1, 0, copy);
        sheetPresets = next;
        storePresets();
        lastAction = "Sheet preset duplicated";
    }

    function savePreset(preset) {
        var next = sheetPresets.slice();
        var index = -1;
        for (var i = 0; i < next.length; ++i) {
            if (next[i].presetId === preset.presetId) {
                index = i;
                break;
            }
        }
        if (index >= 0)
            next[index] = preset;
        else
            next.push(preset);
        if (preset.isDefault) {
            for (var j = 0; j < next.length; ++j) {
                if (next[j].presetId !== preset.presetId && next[j].isDefault)
                    next[j] = copyPreset(next[j], { isDefault: false });
            }
        }
        // A save that unmarks the default hands the mark to the first preset, which is what the
        // runs already use; storing its id keeps that sheet after a restart.
        var promoted = null;
        if (!preset.isDefault && next.length > 0 && !anyDefault(next)) {
            next[0] = copyPreset(next[0], { isDefault: true });
            promoted = next[0].presetId;
        }
        sheetPresets = next;
        storePresets();
        if (preset.isDefault)
            storeDefaultPresetId(preset.presetId);
        else if (promoted !== null)
            storeDefaultPresetId(promoted);
        lastAction = index >= 0 ? "Sheet preset updated" : "Sheet preset added";
    }

    // The row of the engine's sheets taken from the preset `presetId`, or -1.
    function presetRowOf(target, presetId) {
        var id = presetId === undefined || presetId === null ? "" : String(presetId);
        var sheets = target && target.sheets ? target.sheets : [];
        if (id === "")
            return -1;
        for (var i = 0; i < sheets.length; ++i) {
            if (sheets[i] && sheets[i].presetId !== undefined && String(sheets[i].presetId) === id)
                return i;
        }
        return -1;
    }

    // The id of the library preset the engine's job takes its sheet, gap and margins from;
    // empty when the job keeps its own.
    function jobPresetIdOf(target) {
        var id = target ? target.jobPresetId : undefined;
        return id === undefined || id === null ? "" : String(id);
    }

    // Whether the engine's work takes its values from a preset: work that no saved job holds
    // takes the default, and a saved job takes the preset its sheet was taken from.
    function jobFollowsPreset(target) {
        if (!target)
            return false;
        return !ownsSavedJob(target) || jobPresetIdOf(target) !== "";
    }

    // A saved job is open whose sheet, part gap and edge margins are its own: no preset is in
    // use for it.
    function jobKeepsOwnSheet(target) {
        return !!target && ownsSavedJob(target) && jobPresetIdOf(target) === "";
    }

    // The sheet a job keeps as its own, read as a preset reads (length along X, the part gap,
    // the edge margins): its default sheet, else its first; null when it has none.
    function jobOwnSheet(target) {
        var sheets = target ? target.sheets : null;
        if (!sheets || sheets.length === 0)
            return null;
        var sheet = sheets[0];
        for (var i = 0; i < sheets.length; ++i) {
            if (sheets[i] && sheets[i].isDefault) {
                sheet = sheets[i];
                break;
            }
        }
        var thickness = Number(sheet.thickness);
        return { name: sheet.name !== undefined && sheet.name !== null ? String(sheet.name) : "",
                 length: Number(sheet.width) || 0, width: Number(sheet.height) || 0,
                 material: sheet.material !== undefined && sheet.material !== null
                           ? String(sheet.material) : "",
                 thickness: thickness > 0 ? String(thickness) : "",
                 gap: Number(target.spacing) || 0,
                 margin: Number(target.edgeMargin) || 0,
                 margins: target.edgeMargins };
    }

    // The preset the next nest uses: the one the open job takes its values from, "" while the
    // open job keeps its own, and the default while no saved job is open.
    readonly property string presetInUseId: {
        var target = engine;
        if (target && ownsSavedJob(target))
            return jobPresetIdOf(target);
        return activeStock && activeStock.presetId !== undefined ? String(activeStock.presetId) : "";
    }
    readonly property var presetInUse: {
        var index = presetIndexById(presetInUseId);
        return index >= 0 ? sheetPresets[index] : null;
    }

    // The library as the engine keeps it: every value a job takes from its preset, thickness
    // and margins already read as numbers.
    function presetsForEngine() {
        var out = [];
        for (var i = 0; i < sheetPresets.length; ++i) {
            var p = sheetPresets[i];
            var row = { presetId: p.presetId !== undefined ? String(p.presetId) : "",
                        name: p.name !== undefined ? String(p.name) : "",
                        material: p.material !== undefined ? String(p.material) : "",
                        length: Number(p.length) || 0, width: Number(p.width) || 0,
                        thickness: thicknessNumber(p), margins: marginsOf(p),
                        isDefault: p.isDefault === true };
            if (p.gap !== undefined)
                row.gap = Number(p.gap);
            out.push(row);
        }
        return out;
    }

    // Hands the library to the engine, which applies the one rule for what a job takes from it
    // to the open job and to the status of every closed one.
    function handPresetsTo(target) {
        if (target && typeof target.setSheetPresets === "function")
            target.setSheetPresets(presetsForEngine());
    }

    // Makes `presetId` the default and, when a saved job is open that does not take its values
    // from it, puts it on that job: a click on a card chooses the sheet the next nest uses.
    function useForNesting(presetId) {
        var index = presetIndexById(presetId);
        if (index < 0)
            return;
        if (!sheetPresets[index].isDefault)
            setDefaultPreset(presetId);
        if (engine && ownsSavedJob(engine) && jobPresetIdOf(engine) !== String(presetId))
            applyDefaultPresetTo(engine);
    }

    // The part gap into the controller's spacing, unless it holds it already. True when pushed.
    function pushSpacingTo(target, gap) {
        if (!target || typeof target.setSpacing !== "function")
            return false;
        if (Math.abs(Number(target.spacing) - Number(gap)) <= 0.0001)
            return false;
        target.setSpacing(Number(gap));
        return true;
    }

    // Edge margins ({ left, top, right, bottom }, mm) into the controller, unless it holds
    // them already. True when pushed.
    function pushEdgeMarginsTo(target, margins) {
        if (!target || !margins || typeof target.setEdgeMargins !== "function")
            return false;
        var now = target.edgeMargins || {};
        var sides = ["left", "top", "right", "bottom"];
        var differs = sides.some(function (s) {
            return Math.abs(Number(now[s] || 0) - Number(margins[s] || 0)) > 0.0001;
        });
        if (!differs)
            return false;
        target.setEdgeMargins(Number(margins.left || 0), Number(margins.top || 0),
                              Number(margins.right || 0), Number(margins.bottom || 0));
        return true;
    }

    function anyDefault(list) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].isDefault)
                return true;
        }
        return false;
    }

    function deletePreset(presetId) {
        var index = presetIndexById(presetId);
        if (index < 0)
            return;
        var next = sheetPresets.slice();
        var wasDefault = !!next[index].isDefault;
        next.splice(index, 1);
        if (wasDefault && next.length > 0) {
            next[0] = copyPreset(next[0], { isDefault: true });
            storeDefaultPresetId(next[0].presetId);
        } else if (wasDefault) {
            storeDefaultPresetId("");
        }
        sheetPresets = next;
        storePresets();
        lastAction = "Sheet preset deleted";
    }

    function addSheetMaterial(name) {
        var text = name === undefined || name === null ? "" : String(name).trim();
        if (text === "")
            return "";
        var lower = text.toLowerCase();
        for (var i = 0; i < sheetMaterials.length; ++i) {
            if (String(sheetMaterials[i]).toLowerCase() === lower)
                return sheetMaterials[i];
        }
        var next = sheetMaterials.slice();
        next.push(text);
        sheetMaterials = next;
        return text;
    }

    // ---- Preset library: persistence --------------------------------------------------------

    function storePresets() {
        if (!settings)
            return;
        settings.setValue(presetsKey, JSON.stringify(sheetPresets));
        settings.setValue(landscapeMarkKey, true);
    }

    function storedDefaultPresetId() {
        if (!settings)
            return "";
        var v = settings.value(defaultPresetKey, "");
        return v === undefined || v === null ? "" : String(v);
    }

    function storeDefaultPresetId(id) {
        if (!settings)
            return;
        settings.setValue(defaultPresetKey, id === undefined || id === null ? "" : String(id));
    }

    // A stored list whose rows are not all objects would make every lookup fail on a row.
    function isPresetList(value) {
        if (!Array.isArray(value))
            return false;
        for (var i = 0; i < value.length; ++i) {
            var row = value[i];
            if (row === null || typeof row !== "object" || Array.isArray(row))
                return false;
        }
        return true;
    }

    function landscapeMarked() {
        var v = settings ? settings.value(landscapeMarkKey, false) : false;
        // A text-based store hands a boolean back as its text.
        return v === true || v === "true";
    }

    function restorePresets() {
        if (!settings)
            return;
        var stored = settings.value(presetsKey, "");
        var text = stored === undefined || stored === null ? "" : String(stored);
        if (text === "")
            return;
        var parsed;
        try {
            parsed = JSON.parse(text);
        } catch (e) {
            console.warn("Saved sheet presets could not be read; using defaults.");
            return;
        }
        if (parsed === null || (Array.isArray(parsed) && parsed.length === 0))
            return;
        if (!isPresetList(parsed)) {
            console.warn("Saved sheet presets could not be read; using defaults.");
            return;
        }
        if (landscapeMarked()) {
            sheetPresets = parsed;
            return;
        }
        sheetPresets = migrateLandscape(parsed);
        storePresets();
    }

    function migrateLandscape(list) {
        var out = [];
        for (var i = 0; i < list.length; ++i) {
            var p = list[i];
            if (seededPresetIds.indexOf(p.presetId) >= 0 && p.length < p.width)
                out.push(copyPreset(p, { length: p.width, width: p.length }));
            else
                out.push(p);
        }
        return out;
    }

    function restoreDefaultPreset() {
        var id = storedDefaultPresetId();
        if (id === "" || presetIndexById(id) < 0)
            return;
        applyDefaultPreset(id);
    }

    // ---- Margins ----------------------------------------------------------------------------

    function marginsOf(p) {
        var u = p && p.margin !== undefined ? Number(p.margin) : 0;
        var sides = ["top", "right", "bottom", "left"];
        var out = {};
        for (var i = 0; i < sides.length; ++i) {
            var side = sides[i];
            var v = p && p.margins ? p.margins[side] : undefined;
            var n = v === undefined || v === null ? NaN : Number(v);
            out[side] = isNaN(n) ? u : n;
        }
        return out;
    }

    function marginsUniform(m) {
        return m.top === m.right && m.top === m.bottom && m.top === m.left;
    }

    function marginsText(m) {
        if (m === null || m === undefined)
            return "\u2014";
        function oneDecimal(v) { return Math.round(v * 10) / 10; }
        if (marginsUniform(m))
            return oneDecimal(m.top) + " mm";
        // No-break spaces inside each side's figure: a narrow cell wraps the text between
        // sides, never between a letter and its number or a number and its unit.
        var nb = "\u00a0";
        return "T" + nb + oneDecimal(m.top) + " \u00b7 R" + nb + oneDecimal(m.right)
                + " \u00b7 B" + nb + oneDecimal(m.bottom) + " \u00b7 L" + nb + oneDecimal(m.left)
                + nb + "mm";
    }

    function marginText(p) {
        return marginsText(marginsOf(p));
    }

    function marginShortText(p) {
        var m = marginsOf(p);
        if (marginsUniform(m))
            return m.top + " mm";
        var low = Math.min(m.top, m.right, m.bottom, m.left);
        var high = Math.max(m.top, m.right, m.bottom, m.left);
        return low + "\u2013" + high + " mm";
    }

    // ---- The default preset in the controller and the parts library -------------------------

    function thicknessNumber(p) {
        var t = parseFloat(p.thickness);
        return isNaN(t) ? 0 : t;
    }

    // Puts the default preset on the engine's sheet row 0 as the only enabled sheet, with its
    // gap as spacing, and gives parts of the job and the library without stock the preset's.
    // For explicit choices and for jobs about to be created; pages that merely open use
    // applyDefaultPresetToUnownedJob.
    function applyDefaultPresetTo(target) {
        return applyPresetTo(target, defaultPresetOrFirst());
    }

    // The same with the preset in use (see presetInUseId): an open job that takes its values
    // from a preset keeps that one; a job that keeps its own, and work without a job, get the
    // default.
    function applyPresetInUseTo(target) {
        return applyPresetTo(target, presetInUse !== null ? presetInUse : defaultPresetOrFirst());
    }

    function applyPresetTo(target, p) {
        if (!target || !p)
            return false;
        var thickness = thicknessNumber(p);
        target.setSheetName(0, p.name);
        if (typeof target.setSheetPresetId === "function")
            target.setSheetPresetId(0, p.presetId);
        target.setSheetSize(0, p.length, p.width);
        target.setSheetMaterial(0, p.material);
        target.setSheetThickness(0, thickness);
        target.setSheetEnabled(0, true);
        target.setRunSheetSelection([0]);
        if (p.gap !== undefined)
            target.setSpacing(p.gap);
        target.fillBlankPartStock(p.material, thickness);
        pushLibraryStock();
        return true;
    }

    // The same for an engine that holds no saved job; an open job keeps the stock it was saved
    // with, so visiting a page never rewrites it.
    function applyDefaultPresetToUnownedJob(target) {
        if (!target || ownsSavedJob(target))
            return false;
        return applyDefaultPresetTo(target);
    }

    function ownsSavedJob(target) {
        var id = target ? target.currentJobId : undefined;
        return id !== undefined && id !== null && String(id) !== "";
    }

    // Fills blank library stock from the default preset, except while a saved job is open: its
    // parts come back into the library and would be re-adopted with stock they never had.
    function fillLibraryStock() {
        if (ownsSavedJob(engine))
            return;
        pushLibraryStock();
    }

    function pushLibraryStock() {
        var p = defaultPresetOrFirst();
        if (!p || !importer)
            return;
        importer.fillBlankStock(p.material !== undefined && p.material !== null ? p.material : "",
                                thicknessNumber(p));
    }

    // ---- Densities and remnant --------------------------------------------------------------

    function densityFor(material) {
        if (!engine)
            return 0;
        return engine.materialDensity(material === undefined || material === null ? "" : String(material));
    }

    function defaultDensityFor(material) {
        if (!engine)
            return 0;
        return engine.defaultMaterialDensity(material === undefined || material === null ? "" : String(material));
    }

    function setDensity(material, value) {
        var typed = material === undefined || material === null ? "" : String(material);
        var key = typed.trim().toLowerCase();
        if (key === "")
            return;
        var v = Number(value);
        if (isNaN(v))
            v = 0;
        var builtIn = defaultDensityFor(typed);
        var next = {};
        for (var name in materialDensities)
            next[name] = materialDensities[name];
        if (v > 0 && Math.abs(v - builtIn) > 1e-6)
            next[key] = v;
        else
            delete next[key];
        materialDensities = next;
        if (engine)
            engine.setMaterialDensity(typed, next[key] !== undefined ? next[key] : 0);
        if (settings)
            settings.setValue(densitiesKey, JSON.stringify(next));
    }

    function setMinReusableRemnant(mm) {
        var v = Number(mm);
        if (isNaN(v) || v < 0)
            v = 0;
        if (engine)
            engine.minReusableRemnant = v;
        if (settings)
            settings.setValue(minRemnantKey, v);
    }

    function restoreWeightSettings() {
        if (!settings || !engine)
            return;
        var stored = settings.value(densitiesKey, "");
        var text = stored === undefined || stored === null ? "" : String(stored);
        if (text !== "")
            restoreDensities(text);
        var remnant = parseFloat(String(settings.value(minRemnantKey, "")));
        if (!isNaN(remnant))
            engine.minReusableRemnant = remnant;
    }

    function restoreDensities(text) {
        var parsed;
        try {
            parsed = JSON.parse(text);
        } catch (e) {
            parsed = undefined;
        }
        if (parsed === null)
            parsed = {};
        // Anything but a plain object (a list, a number) is as unreadable as broken text.
        if (parsed === undefined || typeof parsed !== "object" || Array.isArray(parsed)) {
            console.warn("Saved material densities could not be read; using defaults.");
            return;
        }
        materialDensities = parsed;
        for (var name in parsed) {
            var v = Number(parsed[name]);
            engine.setMaterialDensity(name, isNaN(v) ? 0 : v);
        }
    }

    // ---- Workflow and placeholders ----------------------------------------------------------

    function recomputeWorkflowStep() {
        workflowStep = exported ? 4 : hasResult ? 3 : hasSheets ? 2 : hasParts ? 1 : 0;
    }

    function clearParts() {
        hasParts = false;
        recomputeWorkflowStep();
    }

    function createJob() {
        currentJobName = "New nesting job";
        lastAction = "Created a new mock job";
    }

    function startRun(mode) {
        running = true;
        progress = 0;
        runMode = mode === undefined || mode === null || mode === "" ? "Standard" : String(mode);
        lastAction = runMode + " nesting started";
    }

    function finishRun() {
        running = false;
        progress = 100;
        hasResult = true;
        recomputeWorkflowStep();
        lastAction = runMode + " nesting completed";
    }

    function addSheet() {
        var next = sheets.slice();
        var last = next.length > 0 ? next[next.length - 1] : null;
        next.push(last ? { selected: true, name: last.name + " (copy)", size: last.size,
                           thickness: last.thickness, qty: 1, material: last.material }
                       : { selected: true, name: "New sheet", size: "3000 x 1500",
                           thickness: "2.00", qty: 1, material: "MS" });
        sheets = next;
        hasSheets = true;
        recomputeWorkflowStep();
        lastAction = "Sheet added";
    }

    function markExported() {
        exported = true;
        recomputeWorkflowStep();
        lastAction = "DXF export placeholder clicked";
    }

    function formatLength(mm) {
        var v = isMetric ? Number(mm) : Number(mm) / 25.4;
        return v.toFixed(2) + " " + unitSuffix;
    }

    // ---- Dashboard figures ------------------------------------------------------------------

    // A catalogue entry's change time in ms, or NaN when it has none that parses.
    function entryTimeMs(entry) {
        var iso = entry.modifiedAt;
        if (iso === undefined || iso === null || iso === "")
            iso = entry.createdAt;
        if (iso === undefined || iso === null || iso === "")
            return NaN;
        return Date.parse(String(iso));
    }

    // The figures of the saved jobs, and of each demo the job list shows beside them (one not
    // saved under its name) as the draft job the list shows: its jobs and parts count.
    function catalogueStats(jobs, now, demos) {
        var s = { jobs: 0, parts: 0, utilSum: 0, utilCount: 0, sheets: 0,
                  stockArea: 0, partArea: 0, thisWeek: 0, notExported: 0 };
        if (!engine || !jobs)
            return s;
        var savedNames = {};
        for (var n = 0; n < jobs.length; ++n) {
            var saved = jobs[n];
            savedNames[saved && saved.name !== undefined && saved.name !== null ? String(saved.name) : ""] = true;
        }
        var shipped = demos || [];
        for (var d = 0; d < shipped.length; ++d) {
            var demo = shipped[d];
            var name = demo && demo.name !== undefined && demo.name !== null ? String(demo.name) : "";
            if (Object.prototype.hasOwnProperty.call(savedNames, name))
                continue;
            s.jobs += 1;
            s.parts += DemoJobs.totalQuantity(demo);
            s.notExported += 1;
        }
        var weekStart = now - 7 * 24 * 3600 * 1000;
        for (var i = 0; i < jobs.length; ++i) {
            var e = jobs[i];
            s.jobs += 1;
            if (e.partCount !== undefined)
                s.parts += Number(e.partCount);
            if (e.status !== "exported")
                s.notExported += 1;
            var t = entryTimeMs(e);
            if (!isNaN(t) && t >= weekStart)
                s.thisWeek += 1;
            if (e.utilization === undefined || e.resultSheetCount === undefined
                    || Number(e.resultSheetCount) === 0)
                continue;
            var util = Number(e.utilization);
            var count = Number(e.resultSheetCount);
            s.utilSum += util;
            s.utilCount += 1;
            s.sheets += count;
            var w = e.resultSheetW !== undefined ? Number(e.resultSheetW) : 0;
            var h = e.resultSheetH !== undefined ? Number(e.resultSheetH) : 0;
            if (w > 0 && h > 0) {
                var stock = w * h * count / 1000000;
                s.stockArea += stock;
                s.partArea += stock * util / 100;
            }
        }
        return s;
    }

    function recentJobRows(jobs) {
        if (!engine || !jobs)
            return [];
        var rows = [];
        for (var i = 0; i < jobs.length; ++i) {
            var e = jobs[i];
            var iso = e.modifiedAt;
            if (iso === undefined || iso === null || iso === "")
                iso = e.createdAt !== undefined && e.createdAt !== null ? e.createdAt : "";
            var t = entryTimeMs(e);
            rows.push({
                jobId: e.jobId !== undefined ? e.jobId : "",
                name: e.name !== undefined ? e.name : qsTr("Untitled job"),
                when: relativeTime(iso),
                status: e.status !== undefined ? e.status : "draft",
                parts: e.partCount !== undefined ? e.partCount : 0,
                sortKey: isNaN(t) ? -1 : t
            });
        }
        rows.sort(function (a, b) { return b.sortKey - a.sortKey; });
        return rows.slice(0, recentJobsLimit);
    }

    function relativeTime(iso) {
        if (iso === undefined || iso === null || iso === "")
            return "\u2014";
        var moment = Date.parse(String(iso));
        if (isNaN(moment))
            return "\u2014";
        var seconds = Math.max(0, (nowMs() - moment) / 1000);
        if (seconds < 60)
            return qsTr("just now");
        var minutes = Math.floor(seconds / 60);
        if (minutes < 60)
            return minutes === 1 ? qsTr("1 minute ago") : qsTr("%1 minutes ago").arg(minutes);
        var hours = Math.floor(minutes / 60);
        if (hours < 24)
            return hours === 1 ? qsTr("1 hour ago") : qsTr("%1 hours ago").arg(hours);
        var days = Math.floor(hours / 24);
        if (days === 1)
            return qsTr("yesterday");
        if (days < 7)
            return qsTr("%1 days ago").arg(days);
        var weeks = Math.floor(days / 7);
        if (weeks < 5)
            return weeks === 1 ? qsTr("1 week ago") : qsTr("%1 weeks ago").arg(weeks);
        return Qt.formatDate(new Date(moment), "d MMM yyyy");
    }

    onSheetPresetsChanged: if (_completed) handPresetsTo(engine)
    onEngineChanged: if (_completed) handPresetsTo(engine)

    Component.onCompleted: {
        recomputeWorkflowStep();
        restorePresets();
        restoreDefaultPreset();
        restoreWeightSettings();
        _completed = true;
        handPresetsTo(engine);
    }
}
