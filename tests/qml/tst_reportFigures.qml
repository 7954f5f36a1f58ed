import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "qrc:/pages/reportFigures.js" as Fig
import "data/reportFixture.js" as Fx

// The report's figures: the join of a sheet's part mix to the parts library, the cut split,
// the weights of one piece and of the job, the table's width and the dial's arc.
TestCase {
    id: testCase
    name: "ReportFigures"

    Component {
        id: figuresComponent
        ReportFigures {}
    }

    function figuresFor(parts, sheet, sheets) {
        const f = createTemporaryObject(figuresComponent, testCase,
                                        { parts: parts, sheet: sheet,
                                          sheets: sheets === undefined ? [sheet] : sheets })
        verify(f !== null)
        return f
    }

    // Bracket once; Plate twice (a shared name); bracket-2 once.
    function library() {
        return [Fx.part("p1", "Bracket", { widthMm: 120.4, heightMm: 79.6 }),
                Fx.part("p3", "Plate", { netArea: 1000 }),
                Fx.part("p4", "Plate", { netArea: 4000, holeCount: 5 }),
                Fx.part("p2", "bracket-2")]
    }

    function test_join_data() {
        return [
            { tag: "name key of a unique name", key: "name:Bracket", measured: true, holes: 2 },
            { tag: "name key of a shared name", key: "name:Plate", measured: false, holes: 0 },
            { tag: "id key beside a shared name", key: "p4", measured: true, holes: 5 },
            { tag: "key missing from the library", key: "p9", measured: false, holes: 0 },
            { tag: "empty key falls back to the name", key: "", measured: true, holes: 2 }
        ]
    }

    function test_join(data) {
        const name = data.key.indexOf("Plate") >= 0 || data.key === "p4" ? "Plate" : "Bracket"
        const f = figuresFor(library(), Fx.sheet([Fx.mixEntry(data.key, name, 3, 4)]))
        compare(f.sheetRows.length, 1, "an unmatched part keeps its row")
        const row = f.sheetRows[0]
        compare(row.measured, data.measured)
        compare(row.holeCount, data.holes)
        compare(row.previewPath !== "", data.measured)
        compare(row.onSheet, 3)
        compare(row.requested, 4)
        compare(row.nested, 3, "nested defaults to the copies on the sheet")
        if (data.key === "")
            compare(row.key, "name:Bracket")
    }

    function test_requirementMissingIsUnknown() {
        const f = figuresFor(library(), Fx.sheet([{ key: "p1", name: "Bracket", count: 2 }]))
        compare(f.sheetRows[0].requested, -1)
    }

    function test_laterRowWithTheSameIdWins() {
        const f = figuresFor([Fx.part("p1", "Old"), Fx.part("p1", "New", { holeCount: 7 })],
                             Fx.sheet([Fx.mixEntry("p1", "New", 1)]))
        compare(f.sheetRows[0].holeCount, 7)
    }

    function test_withoutTheLibraryRowsStayUnmeasured() {
        const f = figuresFor([], Fx.sheet([Fx.mixEntry("p1", "Bracket", 3),
                                           Fx.mixEntry("name:Plate", "Plate", 1)]))
        compare(f.sheetRows.length, 2)
        verify(!f.sheetRows[0].measured && !f.sheetRows[1].measured)
        compare(f.sheetRows[0].previewPath, "")
        compare(f.cutByLayer.outer, 0)
        compare(f.cutByLayer.inner, 0)
        compare(f.cutByLayer.total, 0)
        compare(f.cutByLayer.rows[0].pct, 0)
        compare(f.cutByLayer.rows[1].pct, 0)
        compare(f.pieceKg(f.sheetRows[0].netArea), -1)
    }

    function test_cutIsContourAndHoleTimesCopies() {
        // Bracket × 3 at 400 + 200; the shared-name Plate adds nothing; p4 × 2 at 100 + 50.
        const lib = library()
        lib[2].contourCut = 100
        lib[2].holeCut = 50
        const f = figuresFor(lib, Fx.sheet([Fx.mixEntry("p1", "Bracket", 3),
                                            Fx.mixEntry("name:Plate", "Plate", 1),
                                            Fx.mixEntry("p4", "Plate", 2)]))
        compare(f.cutByLayer.outer, 1400)
        compare(f.cutByLayer.inner, 700)
        compare(f.cutByLayer.total, 2100)
        compare(f.cutByLayer.rows[0].label, "Outer Cut (contours)")
        compare(f.cutByLayer.rows[1].label, "Inner Cut (holes)")
        compare(f.cutByLayer.rows[0].value, 1400)
        fuzzyCompare(f.cutByLayer.rows[0].pct, 2 / 3, 1e-9)
        fuzzyCompare(f.cutByLayer.rows[1].pct, 1 / 3, 1e-9)
        verify(Qt.colorEqual(f.cutByLayer.rows[0].color, Theme.danger))
        verify(Qt.colorEqual(f.cutByLayer.rows[1].color, Theme.primary))
    }

    function test_libraryChangeRejoins() {
        const f = figuresFor([], Fx.sheet([Fx.mixEntry("p1", "Bracket", 1)]))
        verify(!f.sheetRows[0].measured)
        f.parts = library()
        verify(f.sheetRows[0].measured)
        compare(f.cutByLayer.total, 600)
    }

    function test_countsAndAreas() {
        const a = Fx.sheet([Fx.mixEntry("p1", "Bracket", 3), Fx.mixEntry("p2", "bracket-2", 1)],
                           { utilization: 0.25 })
        const b = Fx.sheet([Fx.mixEntry("p1", "Bracket", 5)])
        const f = figuresFor(library(), a, [a, b, b])
        compare(f.uniqueOnSheet, 2)
        compare(f.totalPlacedAll, 4 + 5 + 5, "repeats of a layout count")
        compare(f.sheetArea, 4500000)
        compare(f.usedArea, 1125000)
        f.sheet = null
        compare(f.sheetRows.length, 0)
        compare(f.uniqueOnSheet, 0)
        compare(f.sheetArea, 0)
        compare(f.usedArea, 0)
        verify(!f.weightKnown)
    }

    function test_searchTrimsAndIgnoresCase() {
        const f = figuresFor(library(), Fx.sheet([Fx.mixEntry("p1", "Bracket", 1),
                                                  Fx.mixEntry("p4", "Plate", 1),
                                                  Fx.mixEntry("p2", "bracket-2", 1)]))
        f.searchText = "  BRACK  "
        compare(f.filteredRows.map(r => r.name), ["Bracket", "bracket-2"])
        f.searchText = "zzz"
        compare(f.filteredRows.length, 0)
        f.searchText = "   "
        compare(f.filteredRows.length, 3)
    }

    function test_weightNeedsTheBooleanTrue_data() {
        return [
            { tag: "true", known: true, kg: 9000 * 2 * 7.85 / 1e6 },
            { tag: "the text true", known: "true", kg: -1 },
            { tag: "one", known: 1, kg: -1 },
            { tag: "false", known: false, kg: -1 }
        ]
    }

    function test_weightNeedsTheBooleanTrue(data) {
        const f = figuresFor(library(), Fx.sheet([Fx.mixEntry("p1", "Bracket", 1)],
                                                 { weightKnown: data.known }))
        compare(f.weightKnown, data.kg >= 0)
        fuzzyCompare(f.pieceKg(9000), data.kg, 1e-12)
    }

    function test_pieceKgOfNoArea_data() {
        return [{ tag: "zero", a: 0 }, { tag: "negative", a: -5 }, { tag: "missing", a: undefined },
                { tag: "text", a: "abc" }]
    }

    function test_pieceKgOfNoArea(data) {
        const f = figuresFor(library(), Fx.sheet([]))
        compare(f.pieceKg(data.a), -1)
    }

    function test_pieceWeightText_data() {
        return [
            { tag: "grams keep three decimals", kg: 0.0312, text: "0.031" },
            { tag: "below 100 kg", kg: 45.678, text: "45.68" },
            { tag: "100 kg and more, grouped", kg: 1234.56, text: "1,234.6" },
            { tag: "exactly 1 kg", kg: 1, text: "1.00" },
            { tag: "cannot be weighed", kg: -1, text: "—" }
        ]
    }

    function test_pieceWeightText(data) {
        compare(Fig.pieceKgText(data.kg), data.text)
    }

    function test_areaInM2_data() {
        return [{ tag: "three", mm2: 3000000, text: "3.00 m²" },
                { tag: "fraction", mm2: 1125000, text: "1.13 m²" },
                { tag: "none", mm2: 0, text: "0.00 m²" }]
    }

    function test_areaInM2(data) {
        const f = figuresFor([], null, [])
        compare(f.areaInM2(data.mm2), data.text)
    }

    function test_jobWeightsSkipSheetsThatCannotBeWeighed() {
        const known = Fx.sheet([], { sheetWeight: 10, partWeight: 4, chargedWeight: 9 })
        const unknown = Fx.sheet([], { weightKnown: false, sheetWeight: -1, partWeight: -1,
                                       chargedWeight: -1 })
        const f = figuresFor([], known, [known, unknown, known, unknown, known])
        compare(f.jobWeights.sheet, 30)
        compare(f.jobWeights.part, 12)
        compare(f.jobWeights.charged, 27)
        compare(f.jobWeights.unknown, 2)
    }

    function test_twelveColumnsNeed952Pixels() {
        const f = figuresFor([], null, [])
        compare(f.columns.length, 12)
        compare(f.columns.filter(c => c.grow === true).map(c => c.title), ["Part Name"])
        compare(f.tableMinWidth, 952)
    }

    function test_dialArc_data() {
        return [
            { tag: "empty sheet: track only", u: 0, arc: null },
            { tag: "negative: track only", u: -0.1, arc: null },
            { tag: "quarter: 12 to 3 o'clock", u: 0.25, arc: [-Math.PI / 2, 0] },
            { tag: "full: closed ring", u: 1, arc: [-Math.PI / 2, 3 * Math.PI / 2] }
        ]
    }

    function test_dialArc(data) {
        const arc = Fig.dialArc(data.u)
        if (data.arc === null) {
            compare(arc, null)
            return
        }
        fuzzyCompare(arc.start, data.arc[0], 1e-12)
        fuzzyCompare(arc.end, data.arc[1], 1e-12)
    }
}
