import QtQuick
import QtTest
import "qrc:/pages/resultFormats.js" as Fmt

// The number formats shared by the pages that read a finished nest: grouping, rounding of
// halves, the tenth of a kilogram that carries and durations rounded before they are split.
TestCase {
    name: "ResultFormats"

    function test_formats_data() {
        return [
            { tag: "area half rounds up into a new group", fn: "formatArea", x: 999.5, text: "1,000 mm²" },
            { tag: "area millions", fn: "formatArea", x: 1500000, text: "1,500,000 mm²" },
            { tag: "area fraction below a half", fn: "formatArea", x: 1342454.4, text: "1,342,454 mm²" },
            { tag: "area zero", fn: "formatArea", x: 0, text: "0 mm²" },
            { tag: "area three digits", fn: "formatArea", x: 999, text: "999 mm²" },
            { tag: "area missing", fn: "formatArea", x: undefined, text: "—" },
            { tag: "length", fn: "formatLength", x: 12345.6, text: "12,346 mm" },
            { tag: "duration with hours", fn: "formatDuration", x: 4350.5, text: "1h 12min 30.5s" },
            { tag: "duration tenths carry into a minute", fn: "formatDuration", x: 59.96, text: "1min 0.0s" },
            { tag: "duration tenths carry into an hour", fn: "formatDuration", x: 3599.96, text: "1h 0min 0.0s" },
            { tag: "duration minutes", fn: "formatDuration", x: 411.52, text: "6min 51.5s" },
            { tag: "duration of a cut length at 30 mm/s", fn: "formatDuration", x: 12345.6 / 30, text: "6min 51.5s" },
            { tag: "duration zero", fn: "formatDuration", x: 0, text: "0min 0.0s" },
            { tag: "duration negative", fn: "formatDuration", x: -5, text: "0min 0.0s" },
            { tag: "duration missing", fn: "formatDuration", x: undefined, text: "0min 0.0s" },
            { tag: "kg tenth rounds down", fn: "formatKg", x: 12.04, text: "12.0 kg" },
            { tag: "kg grouped", fn: "formatKg", x: 1234.56, text: "1,234.6 kg" },
            { tag: "kg tenth carries", fn: "formatKg", x: 0.96, text: "1.0 kg" },
            { tag: "kg tenth carries into a new group", fn: "formatKg", x: 999.97, text: "1,000.0 kg" },
            { tag: "kg unweighable", fn: "formatKg", x: -1, text: "—" },
            { tag: "kg missing", fn: "formatKg", x: undefined, text: "—" },
            { tag: "kg tenth carries into a whole kilogram", fn: "formatKg", x: 9.96, text: "10.0 kg" },
            { tag: "kg zero", fn: "formatKg", x: 0, text: "0.0 kg" },
            { tag: "group half up", fn: "group", x: 1234567.5, text: "1,234,568" },
            { tag: "group negative", fn: "group", x: -1234.4, text: "-1,234" },
            { tag: "group small negative rounds to zero", fn: "group", x: -0.4, text: "0" },
            { tag: "group positive half", fn: "group", x: 2.5, text: "3" },
            { tag: "group negative half goes up", fn: "group", x: -2.5, text: "-2" },
            { tag: "percent", fn: "formatPercent", x: 0.7, text: "70.0%" },
            { tag: "percent of 0.699", fn: "formatPercent", x: 0.699, text: "69.9%" }
        ]
    }

    function test_formats(data) {
        compare(Fmt[data.fn](data.x), data.text)
    }
}
