import QtQuick
import QtTest
import "qrc:/theme"

// The home dashboard's figures from the saved-job catalogue, at a pinned "now".
TestCase {
    id: testCase
    name: "DashboardFigures"

    // Noon UTC, so the local date of any moment below is the same in every time zone near UTC.
    readonly property real now: Date.parse("2026-12-15T12:00:00Z")
    readonly property real second: 1000
    readonly property real minute: 60 * second
    readonly property real hour: 60 * minute
    readonly property real day: 24 * hour

    Component {
        id: storeComponent
        BackendStore {}
    }

    function pinnedStore(props) {
        var store = createTemporaryObject(storeComponent, testCase, props || {});
        store.nowMs = function () { return testCase.now; };
        return store;
    }

    // Catalogue time text: UTC ISO 8601 without fractions of a second.
    function ago(ms) {
        return new Date(now - ms).toISOString().replace(/\.\d{3}Z$/, "Z");
    }

    function init() {
        nester.reset();
        nester.savedJobs = [];
    }

    function test_figures_data() {
        var big = { jobId: "a", name: "A", status: "nested", partCount: 12, modifiedAt: ago(hour),
                    utilization: 80, resultSheetCount: 2, resultSheetW: 3000, resultSheetH: 1500 };
        var small = { jobId: "b", name: "B", status: "exported", partCount: 3, modifiedAt: ago(day),
                      utilization: 60, resultSheetCount: 1, resultSheetW: 2500, resultSheetH: 1250 };
        return [
            { tag: "two nests", jobs: [big, small],
              expect: { totalJobs: 2, totalParts: 15, avgUtilization: 70, totalSheetsUsed: 3,
                        stockAreaUsed: 12.125, materialUsed: 9.075, jobsNotExported: 1 } },
            { tag: "a draft and an empty result count only as jobs",
              jobs: [big, { jobId: "d", status: "draft", partCount: 5 },
                     { jobId: "e", utilization: 50, resultSheetCount: 0, partCount: 2 }],
              expect: { totalJobs: 3, totalParts: 19, avgUtilization: 80, totalSheetsUsed: 2,
                        stockAreaUsed: 9, materialUsed: 7.2, jobsNotExported: 3 } },
            { tag: "a nest without a sheet size adds no area",
              jobs: [{ jobId: "f", status: "nested", utilization: 40, resultSheetCount: 2 }],
              expect: { totalJobs: 1, totalParts: 0, avgUtilization: 40, totalSheetsUsed: 2,
                        stockAreaUsed: 0, materialUsed: 0, jobsNotExported: 1 } },
            { tag: "empty catalogue", jobs: [],
              expect: { totalJobs: 0, totalParts: 0, avgUtilization: 0, totalSheetsUsed: 0,
                        stockAreaUsed: 0, materialUsed: 0, jobsNotExported: 0 } }
        ];
    }

    function test_figures(data) {
        nester.savedJobs = data.jobs;
        var store = pinnedStore();
        for (var key in data.expect)
            fuzzyCompare(store[key], data.expect[key], 1e-9, key);
    }

    // The job list shows every demo not yet opened as a draft job: Home counts it too, and a
    // demo opened and saved under its name once, as the list does.
    function test_demosTheListShowsAreCounted_data() {
        var demos = [{ name: "Demo 1", parts: [{ qty: 4 }, { qty: 2 }] },
                     { name: "Demo 2", parts: [{ qty: 1 }] }];
        return [
            { tag: "no saved job", demos: demos, jobs: [],
              expect: { totalJobs: 2, totalParts: 7, jobsNotExported: 2 } },
            { tag: "a demo saved under its name", demos: demos,
              jobs: [{ jobId: "a", name: "Demo 1", status: "exported", partCount: 6 }],
              expect: { totalJobs: 2, totalParts: 7, jobsNotExported: 1 } },
            { tag: "no demos", demos: [],
              jobs: [{ jobId: "a", name: "A", status: "nested", partCount: 3 }],
              expect: { totalJobs: 1, totalParts: 3, jobsNotExported: 1 } }
        ];
    }

    function test_demosTheListShowsAreCounted(data) {
        nester.savedJobs = data.jobs;
        var store = pinnedStore({ demoCatalogue: data.demos });
        for (var key in data.expect)
            compare(store[key], data.expect[key], key);
    }

    function test_figuresFollowTheCatalogue() {
        var store = pinnedStore();
        compare(store.totalJobs, 0);
        nester.savedJobs = [{ jobId: "a", partCount: 4, modifiedAt: ago(minute) }];
        compare(store.totalJobs, 1);
        compare(store.totalParts, 4);
        compare(store.recentJobs.length, 1);
    }

    function test_noEngineGivesZeros() {
        nester.savedJobs = [{ jobId: "a", partCount: 4, utilization: 50, resultSheetCount: 1 }];
        var store = pinnedStore({ engine: null });
        verify(!store.hasEngine);
        compare([store.totalJobs, store.totalParts, store.avgUtilization, store.totalSheetsUsed],
                [0, 0, 0, 0]);
        compare(store.recentJobs, []);
    }

    // A rolling seven days back from now, boundary included; "createdAt" stands in for a
    // missing or empty "modifiedAt".
    function test_thisWeek_data() {
        return [
            { tag: "exactly seven days", job: { modifiedAt: ago(7 * day) }, count: 1 },
            { tag: "a second more", job: { modifiedAt: ago(7 * day + second) }, count: 0 },
            { tag: "created recently, modified empty", job: { modifiedAt: "", createdAt: ago(day) }, count: 1 },
            { tag: "modified long ago, created recently", job: { modifiedAt: ago(30 * day), createdAt: ago(day) }, count: 0 },
            { tag: "time that does not parse", job: { modifiedAt: "soon" }, count: 0 },
            { tag: "in the future", job: { modifiedAt: ago(-hour) }, count: 1 }
        ];
    }

    function test_thisWeek(data) {
        nester.savedJobs = [data.job];
        compare(pinnedStore().jobsThisWeek, data.count);
    }

    function test_relativeTime_data() {
        return [
            { tag: "59 seconds", ms: 59 * second, text: "just now" },
            { tag: "90 seconds", ms: 90 * second, text: "1 minute ago" },
            { tag: "59 minutes", ms: 59 * minute, text: "59 minutes ago" },
            { tag: "1 hour", ms: hour + 59 * minute, text: "1 hour ago" },
            { tag: "23 hours", ms: 23 * hour + 59 * minute, text: "23 hours ago" },
            { tag: "36 hours", ms: 36 * hour, text: "yesterday" },
            { tag: "6 days 23 hours", ms: 6 * day + 23 * hour, text: "6 days ago" },
            { tag: "7 days", ms: 7 * day, text: "1 week ago" },
            { tag: "34 days", ms: 34 * day, text: "4 weeks ago" },
            { tag: "35 days", ms: 35 * day, text: "10 Nov 2026" },
            { tag: "future", ms: -5 * minute, text: "just now" }
        ];
    }

    function test_relativeTime(data) {
        compare(pinnedStore().relativeTime(ago(data.ms)), data.text);
    }

    function test_relativeTimeWithoutAMoment_data() {
        return [
            { tag: "missing", iso: undefined },
            { tag: "empty", iso: "" },
            { tag: "not a time", iso: "last Tuesday" }
        ];
    }

    function test_relativeTimeWithoutAMoment(data) {
        compare(pinnedStore().relativeTime(data.iso), "\u2014");
    }

    function test_recentJobs() {
        var jobs = [
            { jobId: "old", name: "Old", status: "exported", partCount: 2, modifiedAt: ago(3 * day) },
            { jobId: "broken", name: "Broken", modifiedAt: "not a time" },
            { jobId: "new", name: "New", status: "nested", partCount: 9, modifiedAt: ago(2 * minute) },
            { createdAt: ago(2 * hour) },
            { jobId: "none", name: "None" }
        ];
        nester.savedJobs = jobs;
        var store = pinnedStore();
        var rows = store.recentJobs;
        compare(rows.length, 4);
        compare(rows.map(function (r) { return r.jobId; }).slice(0, 3), ["new", "", "old"]);
        compare(rows[0], { jobId: "new", name: "New", when: "2 minutes ago", status: "nested",
                           parts: 9, sortKey: now - 2 * minute });
        compare(rows[1], { jobId: "", name: "Untitled job", when: "2 hours ago", status: "draft",
                           parts: 0, sortKey: now - 2 * hour });
        verify(["broken", "none"].indexOf(rows[3].jobId) >= 0, rows[3].jobId);
        compare(rows[3].sortKey, -1);
        compare(rows[3].when, "\u2014");
        // The controller's list keeps its catalogue order.
        compare(nester.savedJobs[0].jobId, "old");
    }
}
