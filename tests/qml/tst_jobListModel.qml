import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"
import "qrc:/widgets/jobListModel.js" as Model

// The job list's model: the texts of a saved row, Recent, demo rows beside saved ones, counts,
// the one filter-and-sort pass, the preview cache and its pruning, and the rebuild's single
// refresh. Over the fake controller and the shipped demo catalogue.
TestCase {
    id: testCase
    name: "JobListModel"
    width: 1200
    height: 800
    when: windowShown
    visible: true

    readonly property var demos: harness.shippedDemoJobs()
    readonly property int dayMs: 86400000

    Component {
        id: listComponent
        // No view shown: the views' own preview reads stay out of the counts.
        JobList { width: 1200; height: 800; viewMode: "none" }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        nester.savedJobs = []
        nester.reset()
    }

    function makeList(saved, catalogue) {
        nester.savedJobs = saved || []
        return createTemporaryObject(listComponent, testCase,
                                     { demoCatalogue: catalogue === undefined ? demos : catalogue })
    }
    function names(list) {
        return list.visibleRows.map(i => list.rowAt(i).jobName)
    }
    function ago(ms) {
        return new Date(Date.now() - ms).toISOString()
    }
    function geometry(material) {
        return { parts: [{ bboxW: 10, bboxH: 10, material: material, thickness: 2, polygons: [] }],
                 sheets: [{ width: 1000, height: 500, isDefault: false, material: "", thickness: 0 },
                          { width: 2000.5, height: 999.5, isDefault: true, material: material,
                            thickness: 0 }] }
    }

    // A fixed clock: 13 Feb 2026, 18:00 local time.
    readonly property var now: new Date(2026, 1, 13, 18, 0, 0)
    function localIso(day, hours, minutes) {
        return new Date(2026, 1, day, hours, minutes, 0).toISOString()
    }

    function test_savedRowTexts_data() {
        return [
            { tag: "nested with a stored result",
              entry: { jobId: "a", name: "Frames", status: "nested", partCount: 450, partTypeCount: 12,
                       spacing: 5, utilization: 82.44, resultSheetCount: 3, resultSheetW: 3000,
                       resultSheetH: 1500, resultSheetSizes: 1, materialSummary: "Mild Steel",
                       thicknessSummary: "2", modifiedAt: localIso(13, 14, 5) },
              expect: { jobStatus: "nested", summaryLine: "12 part types  ·  spacing 5 mm",
                        modifiedText: "Today 14:05", partTypesText: "12 part types",
                        materialText: "Mild Steel", thicknessText: "2 mm", sheetSizeText: "3000 × 1500",
                        utilization: 82.44, sheetCount: 3, partCount: 450, recent: true } },
            { tag: "draft with configured sheets",
              entry: { jobId: "b", name: "Brackets", status: "draft", partCount: 1, partTypeCount: 1,
                       materialSummary: "", thicknessSummary: "Mixed", configSheetW: 2500.4,
                       configSheetH: 1249.5, configSheetCount: 3, modifiedAt: localIso(3, 9, 0) },
              expect: { summaryLine: "1 part types", modifiedText: "3 Feb 2026",
                        partTypesText: "1 part types", materialText: "—", thicknessText: "Mixed",
                        sheetSizeText: "2500 × 1250, +2 more sizes", utilization: -1, sheetCount: -1,
                        recent: false } },
            { tag: "two result sizes",
              entry: { resultSheetW: 3000, resultSheetH: 1500, resultSheetSizes: 2, configSheetCount: 1 },
              expect: { sheetSizeText: "3000 × 1500, +1 more size" } },
            { tag: "three result sizes",
              entry: { resultSheetW: 3000, resultSheetH: 1500, resultSheetSizes: 3 },
              expect: { sheetSizeText: "3000 × 1500, +2 more sizes" } },
            { tag: "two sheets of one size count as two",
              entry: { configSheetW: 2500, configSheetH: 1250, configSheetCount: 2 },
              expect: { sheetSizeText: "2500 × 1250, +1 more size" } },
            { tag: "configured size without a sheet count",
              entry: { configSheetW: 2500, configSheetH: 1250, materialSummary: "",
                       thicknessSummary: "" },
              expect: { sheetSizeText: "2500 × 1250" }, reads: 0 },
            { tag: "configured 0 x 0 with count 0 reads no geometry",
              entry: { jobId: "c", configSheetW: 0, configSheetH: 0, configSheetCount: 0,
                       materialSummary: "Steel", thicknessSummary: "3" },
              expect: { sheetSizeText: "—", materialText: "Steel", thicknessText: "3 mm" }, reads: 0 },
            { tag: "no summaries: stock and sheet from the preview",
              entry: { jobId: "d", partTypeCount: 0, spacing: 0 },
              geometry: "Aluminium",
              expect: { summaryLine: "spacing 0 mm", partTypesText: "0 part types",
                        materialText: "Aluminium", thicknessText: "2 mm",
                        sheetSizeText: "2001 × 1000, +1 more size", jobStatus: "draft" }, reads: 1 },
            { tag: "no summaries and no preview",
              entry: { jobId: "e" },
              expect: { materialText: "—", thicknessText: "—", sheetSizeText: "—",
                        summaryLine: "", partTypesText: "0 part types", modifiedText: "—",
                        recent: false, partCount: 0, favorite: false }, reads: 1 },
            { tag: "modifiedAt not a date, favourite only when true",
              entry: { modifiedAt: "yesterday", favorite: "true", configSheetCount: 1 },
              expect: { modifiedText: "—", recent: false, favorite: false } }
        ]
    }

    function test_savedRowTexts(data) {
        let reads = 0
        const row = Model.savedRow(data.entry, Model.context(now), id => {
            reads += 1
            return data.geometry ? geometry(data.geometry) : null
        })
        for (const key in data.expect)
            compare(row[key], data.expect[key], key)
        if (data.reads !== undefined)
            compare(reads, data.reads, "geometry reads")
        compare(Object.keys(row).sort(), Object.keys(Model.blankRow()).sort())
        compare(Object.keys(row).length, 18)
    }

    function test_recent_data() {
        return [
            { tag: "6 d 23 h", age: 6 * dayMs + 23 * 3600000, recent: true },
            { tag: "7 d", age: 7 * dayMs, recent: false },
            { tag: "future", age: -3600000, recent: true },
            { tag: "missing", iso: "", recent: false },
            { tag: "not a date", iso: "soon", recent: false }
        ]
    }

    function test_recent(data) {
        const nowMs = Date.now()
        const iso = data.iso !== undefined ? data.iso : new Date(nowMs - data.age).toISOString()
        compare(Model.isRecent(iso, nowMs), data.recent)
    }

    function test_twoDemosAlone() {
        const list = makeList([])
        compare(list.jobs.count, 2)
        compare([list.rowAt(0).jobId, list.rowAt(0).jobName, list.rowAt(0).demoIndex],
                ["demo-01", "Demo 1", 0])
        compare([list.rowAt(1).jobId, list.rowAt(1).jobName, list.rowAt(1).demoIndex],
                ["demo-02", "Demo 2", 1])
        compare(list.counts, { all: 2, recent: 0, favorites: 0, drafts: 2, nested: 0, exported: 0 })
        compare(list.rowAt(1).partCount, 700)
        verify(list.rowAt(0).demo)
    }

    function test_emptyCatalogues() {
        const list = makeList([], [])
        compare(list.jobs.count, 0)
        compare(list.visibleRows, [])
        compare(list.filteredCount, 0)
        compare(list.counts.all, 0)
    }

    function test_savedNamesHideDemos_data() {
        return [
            { tag: "saved Demo 1", saved: ["Demo 1"], ids: ["job-0", "demo-02"], demoIndex: 1 },
            { tag: "case differs", saved: ["demo 1"], ids: ["job-0", "demo-01", "demo-02"], demoIndex: 0 },
            { tag: "both opened", saved: ["Demo 2", "Demo 1"], ids: ["job-0", "job-1"], demoIndex: -1 }
        ]
    }

    function test_savedNamesHideDemos(data) {
        const list = makeList(data.saved.map((n, i) => ({ jobId: "job-" + i, name: n })))
        const ids = []
        for (let i = 0; i < list.jobs.count; ++i)
            ids.push(list.rowAt(i).jobId)
        compare(ids, data.ids)
        compare(list.rowAt(data.saved.length).demoIndex, data.demoIndex)
    }

    // Saved jobs: A (nested, 2 h old, 450 parts), B (exported, 3 d), C (draft, 10 d, favourite),
    // D (no date); then Demo 1 (225) and Demo 2 (700).
    function standardCatalogue() {
        return [
            { jobId: "a", name: "Alpha frames", status: "nested", modifiedAt: ago(7200000),
              partCount: 450, partTypeCount: 12, spacing: 5, materialSummary: "Mild Steel",
              thicknessSummary: 2, configSheetW: 2500, configSheetH: 1250, configSheetCount: 1 },
            { jobId: "b", name: "Bravo panels", status: "exported", modifiedAt: ago(3 * dayMs),
              partCount: 96, partTypeCount: 4, spacing: 3, materialSummary: "Stainless",
              thicknessSummary: 1.5, resultSheetW: 3000, resultSheetH: 1500, resultSheetSizes: 1 },
            { jobId: "c", name: "Charlie", status: "draft", modifiedAt: ago(10 * dayMs),
              partCount: 1, favorite: true, materialSummary: "Brass" },
            { jobId: "d", name: "Delta", status: "interrupted", partCount: 40, materialSummary: "" }
        ]
    }

    function test_filterSearchAndSort_data() {
        return [
            { tag: "default order", order: ["Alpha frames", "Bravo panels", "Charlie", "Demo 2",
                                            "Demo 1", "Delta"] },
            { tag: "oldest first", sort: "modifiedAsc",
              order: ["Delta", "Demo 1", "Demo 2", "Charlie", "Bravo panels", "Alpha frames"] },
            { tag: "unknown sort is newest first", sort: "colour",
              order: ["Alpha frames", "Bravo panels", "Charlie", "Demo 2", "Demo 1", "Delta"] },
            { tag: "names ascending", sort: "nameAsc",
              order: ["Alpha frames", "Bravo panels", "Charlie", "Delta", "Demo 1", "Demo 2"] },
            { tag: "names descending", sort: "nameDesc",
              order: ["Demo 2", "Demo 1", "Delta", "Charlie", "Bravo panels", "Alpha frames"] },
            { tag: "size descending", sort: "sizeDesc",
              order: ["Demo 2", "Alpha frames", "Demo 1", "Bravo panels", "Delta", "Charlie"] },
            { tag: "size ascending", sort: "sizeAsc",
              order: ["Charlie", "Delta", "Bravo panels", "Demo 1", "Alpha frames", "Demo 2"] },
            { tag: "recent", filter: "recent", order: ["Alpha frames", "Bravo panels"] },
            { tag: "favorites", filter: "favorites", order: ["Charlie"] },
            { tag: "drafts hold the demos", filter: "drafts", order: ["Charlie", "Demo 2", "Demo 1"] },
            { tag: "nested", filter: "nested", order: ["Alpha frames"] },
            { tag: "exported", filter: "exported", order: ["Bravo panels"] },
            { tag: "unknown tab", filter: "archived", order: [] },
            { tag: "demo in capitals with blanks", search: " DEMO ", order: ["Demo 2", "Demo 1"] },
            { tag: "sheet size with the multiplication sign", search: "3000×1500",
              order: ["Bravo panels", "Demo 2", "Demo 1"] },
            { tag: "sheet size with a letter x", search: "3000x1500",
              order: ["Bravo panels", "Demo 2", "Demo 1"] },
            { tag: "sheet size with blanks", search: "2500 X 1250", order: ["Alpha frames"] },
            { tag: "one side of a sheet", search: "2500", order: ["Alpha frames"] },
            { tag: "spacing", search: "spacing", order: ["Alpha frames", "Bravo panels"] },
            { tag: "a material", search: "stainless", order: ["Bravo panels"] },
            { tag: "a word of a material", search: "STEEL", order: ["Alpha frames"] },
            { tag: "a thickness", search: "1.5 mm", order: ["Bravo panels"] },
            { tag: "a thickness written together", search: "2mm", order: ["Alpha frames"] },
            { tag: "words found in different columns", search: "mild 2500 frames",
              order: ["Alpha frames"] },
            { tag: "every word must be found", search: "mild 3000", order: [] },
            { tag: "the dash of no value finds nothing", search: "—", order: [] },
            { tag: "blanks filter nothing", search: "   ", filter: "nested", order: ["Alpha frames"] },
            { tag: "search within a tab", search: "a", filter: "drafts", order: ["Charlie"] }
        ]
    }

    function test_filterSearchAndSort(data) {
        const list = makeList(standardCatalogue())
        const counts = list.counts
        list.filter = data.filter || "all"
        list.sortMode = data.sort || "modifiedDesc"
        list.searchText = data.search || ""
        compare(names(list), data.order)
        compare(list.filteredCount, data.order.length)
        compare(list.counts, counts, "counts never follow the tab or the search")
        compare(counts, { all: 6, recent: 2, favorites: 1, drafts: 3, nested: 1, exported: 1 })
    }

    // A number in the search is found as a whole number: a thickness as that thickness, a side
    // of a sheet as that side, never as a piece of a longer number or of a decimal.
    function test_numbersAreFoundWhole_data() {
        return [
            { tag: "a thickness", search: "2 mm", order: ["Two"] },
            { tag: "a thickness written together", search: "2mm", order: ["Two"] },
            { tag: "a bare number", search: "2", order: ["Two"] },
            { tag: "a decimal thickness", search: "0.2 mm", order: ["Point two"] },
            { tag: "a decimal is whole too", search: "2.5", order: ["Two and a half"] },
            { tag: "a thickness of two digits", search: "12 mm", order: ["Twelve"] },
            { tag: "a sheet size", search: "500x125", order: ["Point two"] },
            { tag: "a larger sheet size", search: "2500 × 1250", order: ["Two"] },
            { tag: "one side of a sheet", search: "125", order: ["Point two"] },
            { tag: "a word without digits still finds pieces", search: "mm",
              order: ["Two", "Point two", "Twelve", "Two and a half"] },
            { tag: "a word ending in digits", search: "x125", order: ["Point two"] }
        ]
    }

    function test_numbersAreFoundWhole(data) {
        const list = makeList([
            { jobId: "a", name: "Two", modifiedAt: ago(1000), thicknessSummary: 2,
              configSheetW: 2500, configSheetH: 1250, configSheetCount: 1 },
            { jobId: "b", name: "Point two", modifiedAt: ago(2000), thicknessSummary: 0.2,
              configSheetW: 500, configSheetH: 125, configSheetCount: 1 },
            { jobId: "c", name: "Twelve", modifiedAt: ago(3000), thicknessSummary: 12,
              configSheetW: 3000, configSheetH: 1500, configSheetCount: 1 },
            { jobId: "d", name: "Two and a half", modifiedAt: ago(4000), thicknessSummary: 2.5,
              configSheetW: 3000, configSheetH: 1500, configSheetCount: 1 }
        ], [])
        list.searchText = data.search
        compare(names(list), data.order)
    }

    function test_geometryIsCachedAndAnnouncedLater() {
        const list = makeList([{ jobId: "a", name: "A", modifiedAt: "2026-01-02T10:00:00Z",
                                 materialSummary: "", thicknessSummary: "", configSheetCount: 1 }])
        nester.returns = { jobPreview: geometry("Steel"),
                           jobById: id => ({ jobId: id, modifiedAt: "2026-01-02T10:00:00Z" }) }
        const revision = list.geometryRevision
        const first = list.geometryFor("a")
        compare(first.parts[0].material, "Steel")
        compare(list.geometryRevision, revision, "never raised inside the call")
        compare(list.geometryStamp["a"], "2026-01-02T10:00:00Z")
        tryCompare(list, "geometryRevision", revision + 1)
        verify(list.geometryFor("a") === first)
        compare(nester.callCount("jobPreview"), 1)
        wait(20)
        compare(list.geometryRevision, revision + 1)
    }

    function test_missesAreAskedAgain() {
        const list = makeList([{ jobId: "gone", name: "Gone", configSheetCount: 1,
                                 materialSummary: "", thicknessSummary: "" }])
        const revision = list.geometryRevision
        nester.returns = { jobPreview: ({}) }
        compare(list.geometryFor("gone"), null)
        nester.returns = { jobPreview: ({ parts: [] }) }
        compare(list.geometryFor("gone"), null)
        compare(list.previewGeometryFor("gone", -1), null)
        compare(nester.callCount("jobPreview"), 3)
        wait(20)
        compare(list.geometryRevision, revision, "a miss announces nothing")
    }

    function test_noStoreCallFor_data() {
        return [
            { tag: "empty id", id: "", demoIndex: -1 },
            { tag: "demo id", id: "demo-01", demoIndex: -1 },
            { tag: "demo past the catalogue", id: "x", demoIndex: 5 }
        ]
    }

    function test_noStoreCallFor(data) {
        const list = makeList([])
        compare(list.previewGeometryFor(data.id, data.demoIndex), null)
        compare(nester.callCount("jobPreview"), 0)
    }

    function test_demoPreviewIsItsCatalogueEntry() {
        const list = makeList([])
        compare(list.previewGeometryFor("demo-02", 1).name, "Demo 2")
    }

    function test_rowAtOutOfRangeIsTheBlankRow() {
        const list = makeList([])
        const blank = { jobId: "", jobName: "", jobStatus: "draft", summaryLine: "",
                        modifiedText: "", modifiedIso: "", partTypesText: "", materialText: "—",
                        thicknessText: "—", sheetSizeText: "—", utilization: -1, sheetCount: -1,
                        partCount: 0, favorite: false, recent: false, demo: false, revision: 1,
                        demoIndex: -1 }
        compare(list.rowAt(-1), blank)
        compare(list.rowAt(list.jobs.count), blank)
        compare(list.rowAt(), blank)
        compare(list.rowAt(null), blank)
        compare(list.rowAt(0).jobId, "demo-01")
    }

    function test_pruneOnCatalogueChange_data() {
        return [
            { tag: "rename keeps", change: e => Object.assign({}, e, { name: "Renamed" }), kept: true },
            { tag: "star drops", change: e => Object.assign({}, e, { favorite: true,
                                                                     modifiedAt: "2026-02-01T00:00:00Z" }),
              kept: false },
            { tag: "delete drops", change: null, kept: false }
        ]
    }

    function test_pruneOnCatalogueChange(data) {
        // Summaries present, so that the rebuild itself reads no preview.
        const summaries = { materialSummary: "", thicknessSummary: "", configSheetCount: 0 }
        const entry = Object.assign({ jobId: "a", name: "A", modifiedAt: "2026-01-02T10:00:00Z" }, summaries)
        const other = Object.assign({ jobId: "b", name: "B", modifiedAt: "2026-01-03T10:00:00Z" }, summaries)
        const list = makeList([entry, other])
        nester.returns = { jobPreview: geometry("Steel"),
                           jobById: id => id === "a" ? entry : other }
        list.geometryFor("a")
        list.geometryFor("b")
        nester.savedJobs = data.change ? [data.change(entry), other] : [other]
        compare(Object.prototype.hasOwnProperty.call(list.geometryCache, "a"), data.kept)
        verify(Object.prototype.hasOwnProperty.call(list.geometryCache, "b"), "another job keeps its preview")
        if (data.change)
            compare(list.rowAt(0).jobName, data.change(entry).name)
        else
            compare(list.rowAt(0).jobId, "b")
    }

    function test_rebuildRefreshesOnce() {
        const list = makeList([])
        const countsSpy = createTemporaryObject(spyComponent, testCase,
                                                { target: list, signalName: "countsChanged" })
        const rowsSpy = createTemporaryObject(spyComponent, testCase,
                                              { target: list, signalName: "visibleRowsChanged" })
        const many = []
        for (let i = 0; i < 200; ++i)
            many.push({ jobId: "job-" + i, name: "Job " + i, status: i % 2 ? "nested" : "draft",
                        modifiedAt: ago(i * 60000), configSheetCount: 0, materialSummary: "",
                        thicknessSummary: "" })
        nester.savedJobs = many
        compare(countsSpy.count, 1)
        compare(rowsSpy.count, 1)
        compare(list.counts.all, 202)
        compare(list.rowAt(list.visibleRows[0]).jobId, "job-0")
    }

    // A fill that throws part-way must not leave the list deaf to its model.
    function test_failedFillStillFollowsTheModel() {
        const list = makeList([])
        nester.returns = { jobPreview: id => { throw new Error("unreadable " + id) } }
        // The first entry needs no preview, the second does and its read fails.
        const saved = [{ jobId: "ok", name: "Fine", materialSummary: "", thicknessSummary: "",
                         configSheetCount: 0 },
                       { jobId: "x", name: "X" }]
        ignoreWarning(new RegExp("unreadable x"))
        nester.savedJobs = saved
        compare(list.bulkUpdating, false)
        compare(list.jobs.count, 1, "the rows appended before the failure stay")
        compare(list.counts.all, 2, "no refresh after a failed fill")
        let thrown = ""
        try {
            list.rebuildFromCatalogue()
        } catch (e) {
            thrown = e.message
        }
        compare(thrown, "unreadable x")
        compare(list.bulkUpdating, false)
        list.jobs.setProperty(0, "favorite", true)
        compare(list.counts, { all: 1, recent: 0, favorites: 1, drafts: 1, nested: 0, exported: 0 },
                "a change of a row refreshes at once")
    }

    function test_starOfADemoLastsUntilTheNextRebuild() {
        const list = makeList([])
        list.jobs.setProperty(1, "favorite", true)
        compare(list.counts.favorites, 1)
        list.filter = "favorites"
        compare(names(list), ["Demo 2"])
        nester.savedJobs = [{ jobId: "n", name: "New" }]
        compare(list.counts.favorites, 0)
        compare(list.filteredCount, 0)
    }
}
