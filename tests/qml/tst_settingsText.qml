import QtQuick
import QtTest
import "qrc:/pages/settingsText.js" as SettingsText

// The settings page's texts and number readings: the update summary and the version line from
// the updater's properties, and what the spin boxes read from typed text.
TestCase {
    name: "SettingsText"

    function updater(extra) {
        const u = { state: "available", updateAvailable: true, lastChecked: "", errorString: "",
                    releaseDate: "", downloadSize: 0, progress: 0, releaseNotes: "" }
        for (const key in extra)
            u[key] = extra[key]
        return u
    }

    function test_updateSummary_data() {
        return [
            { tag: "300,000 bytes round up to 1 MB", u: { downloadSize: 300000 }, text: "1 MB download" },
            { tag: "50 MB", u: { downloadSize: 52428800 }, text: "50 MB download" },
            { tag: "a half rounds up", u: { downloadSize: 1.5 * 1048576 }, text: "2 MB download" },
            { tag: "no size, no date", u: {}, text: "" },
            { tag: "date alone", u: { releaseDate: "2 Dec 2026" }, text: "Released 2 Dec 2026" },
            { tag: "date and size", u: { releaseDate: "2 Dec 2026", downloadSize: 52428800 },
              text: "Released 2 Dec 2026 \u00b7 50 MB download" },
            { tag: "notes alone", u: { releaseNotes: "Faster nesting." }, text: "\n\nFaster nesting." },
            { tag: "date, size and notes", u: { releaseDate: "2 Dec 2026", downloadSize: 1048576,
                                               releaseNotes: "Line one\nLine two" },
              text: "Released 2 Dec 2026 \u00b7 1 MB download\n\nLine one\nLine two" },
            { tag: "downloading 0.424", u: { state: "downloading", progress: 0.424, downloadSize: 1048576 },
              text: "Downloading\u2026 42%" },
            { tag: "downloading 0.995", u: { state: "downloading", progress: 0.995 }, text: "Downloading\u2026 100%" },
            { tag: "downloading 0.005 rounds up", u: { state: "downloading", progress: 0.005 },
              text: "Downloading\u2026 1%" },
            { tag: "ready, notes kept", u: { state: "ready", progress: 1, releaseDate: "2 Dec 2026",
                                            releaseNotes: "Fixes." },
              text: "Downloaded and checked. Orbelant will close, update and reopen. "
                    + "The system may ask for permission.\n\nFixes." },
            { tag: "no updater", u: null, text: "" }
        ]
    }

    function test_updateSummary(data) {
        compare(SettingsText.updateSummary(data.u === null ? null : updater(data.u)), data.text)
    }

    function test_versionLine_data() {
        return [
            { tag: "idle, never checked", u: { state: "idle", updateAvailable: false }, text: "Installed version." },
            { tag: "idle, checked before", u: { state: "idle", updateAvailable: false, lastChecked: "3 Dec 2026, 10:05" },
              text: "You have the latest version. Last checked 3 Dec 2026, 10:05." },
            { tag: "up to date", u: { state: "upToDate", updateAvailable: false, lastChecked: "3 Dec 2026, 10:05" },
              text: "You have the latest version. Last checked 3 Dec 2026, 10:05." },
            { tag: "update known", u: { lastChecked: "3 Dec 2026, 10:05" },
              text: "Installed version. Last checked 3 Dec 2026, 10:05." },
            { tag: "checking", u: { state: "checking", lastChecked: "3 Dec 2026, 10:05" }, text: "Checking for updates\u2026" },
            { tag: "error, message as it stands", u: { state: "error", errorString: "The download failed: <b>x</b>" },
              text: "The download failed: <b>x</b>" },
            { tag: "no updater", u: null, text: "" }
        ]
    }

    function test_versionLine(data) {
        compare(SettingsText.versionLine(data.u === null ? null : updater(data.u)), data.text)
    }

    function test_updateTag_data() {
        return [
            { tag: "plain", u: {}, text: "1 UPDATE AVAILABLE" },
            { tag: "skipped", u: { skipped: true }, text: "SKIPPED" },
            { tag: "required wins", u: { required: true, skipped: true }, text: "REQUIRED UPDATE" },
            { tag: "no updater", u: null, text: "" }
        ]
    }

    function test_updateTag(data) {
        compare(SettingsText.updateTag(data.u === null ? null : updater(data.u)), data.text)
    }

    function test_readings_data() {
        return [
            { tag: "number and unit", text: "0.2 mm", number: 0.2, whole: 0 },
            { tag: "blanks first", text: "  12 in", number: 12, whole: 12 },
            { tag: "fraction only", text: ".5", number: 0.5, whole: 0 },
            { tag: "whole number with decimals", text: "300.7 mm", number: 300.7, whole: 300 },
            { tag: "negative", text: "-3", number: -3, whole: -3 },
            { tag: "no number", text: "mm 4", number: NaN, whole: 0 },
            { tag: "empty", text: "", number: NaN, whole: 0 }
        ]
    }

    function test_readings(data) {
        const number = SettingsText.leadingNumber(data.text)
        if (isNaN(data.number))
            verify(isNaN(number), String(number))
        else
            compare(number, data.number)
        compare(SettingsText.leadingInteger(data.text), data.whole)
    }

    // Every length row in both unit systems: a value shown and left alone comes back within
    // half a shown step of what was stored, the box's ends read as the row's millimetre ends,
    // and nothing a box writes leaves the millimetre range.
    function test_lengthRowsRoundTrip_data() {
        const rows = [
            { row: "kerfWidth", fromMm: 0, toMm: 2, samples: [0, 0.15, 0.33, 2] },
            { row: "leadInLength", fromMm: 0, toMm: 100, samples: [0, 4, 12.7, 100] },
            { row: "microJointSize", fromMm: 0.1, toMm: 5, samples: [0.1, 0.5, 1.3, 5] },
            { row: "clampZoneDepth", fromMm: 0, toMm: 200, samples: [0, 25, 63.5, 200] }
        ]
        const out = []
        for (const r of rows) {
            for (const metric of [true, false])
                out.push({ tag: r.row + (metric ? ", mm" : ", in"), row: r.row, metric: metric,
                           fromMm: r.fromMm, toMm: r.toMm, samples: r.samples })
        }
        return out
    }

    function test_lengthRowsRoundTrip(data) {
        const s = SettingsText.lengthScale(data.row, data.metric)
        compare(s.unit, data.metric ? "mm" : "in")
        const halfStepMm = 0.5 / s.scale * s.mmPerUnit
        for (const mm of data.samples) {
            const steps = SettingsText.lengthSteps(mm, s)
            const back = SettingsText.lengthMm(Math.max(s.from, Math.min(s.to, steps)), s)
            verify(Math.abs(back - mm) <= halfStepMm + 1e-9, mm + " mm came back as " + back)
            // The shown text reads back as the same box value.
            compare(SettingsText.lengthTyped(SettingsText.lengthText(steps, s), s), steps)
        }
        compare(s.from, SettingsText.lengthSteps(data.fromMm, s))
        compare(s.to, SettingsText.lengthSteps(data.toMm, s))
        compare(SettingsText.lengthMm(s.from - 1, s), data.fromMm)
        compare(SettingsText.lengthMm(s.to + 1, s), data.toMm)
    }

    function test_optionIndex() {
        const list = ["PDF", "CSV", "XLSX"]
        compare(SettingsText.optionIndex(list, "CSV"), 1)
        compare(SettingsText.optionIndex(list, "csv"), 0)
        compare(SettingsText.optionIndex(list, undefined), 0)
        compare(SettingsText.optionIndex(null, "PDF"), 0)
    }
}
