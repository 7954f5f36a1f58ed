import QtQuick
import QtTest
import "qrc:/widgets/nestResultGeometry.js" as Geo

// The arithmetic behind the result drawing and its selectors, case by case and without pixels.
TestCase {
    name: "NestResultGeometry"

    function square(x, y, side, clockwise) {
        const ring = [x, y, x + side, y, x + side, y + side, x, y + side]
        return clockwise ? ring : [x, y, x, y + side, x + side, y + side, x + side, y]
    }

    function test_fit_data() {
        return [
            { tag: "full-size 3000 x 1500 in 840 x 440", cw: 840, ch: 440, w: 3000, h: 1500,
              margin: 20, zoom: 1, scale: 800 / 3000, dx: 20, dy: 20 },
            { tag: "thumbnail 120 x 64", cw: 120, ch: 64, w: 3000, h: 1500, margin: 4, zoom: 1,
              scale: 56 / 1500, dx: 4, dy: 4 },
            // Below fit the sheet is drawn smaller and centred.
            { tag: "host zoom 0.5", cw: 840, ch: 440, w: 3000, h: 1500, margin: 20, zoom: 0.5,
              scale: 400 / 3000, dx: 220, dy: 120 },
            { tag: "tall sheet fits its height", cw: 840, ch: 440, w: 1000, h: 2000, margin: 20,
              zoom: 1, scale: 0.2, dx: 320, dy: 20 }
        ]
    }

    function test_fit(data) {
        const t = Geo.fit(data.cw, data.ch, data.w, data.h, data.margin, data.zoom, 0, 0)
        fuzzyCompare(t.scale, data.scale, 1e-9)
        fuzzyCompare(t.dx, data.dx, 1e-9)
        fuzzyCompare(t.dy, data.dy, 1e-9)
    }

    function test_fitRefusesACanvasWithoutRoom_data() {
        return [
            { tag: "no width", cw: 40, ch: 400 },
            { tag: "no height", cw: 400, ch: 39 }
        ]
    }

    function test_fitRefusesACanvasWithoutRoom(data) {
        compare(Geo.fit(data.cw, data.ch, 3000, 1500, 20, 1, 0, 0), null)
    }

    // The sheet drawn 3200 px wide in an 800 px canvas may travel 1200 px either way; an axis on
    // which it fits keeps no pan.
    function test_panIsClampedToTheSlack_data() {
        return [
            { tag: "far right", pan: 5000, expect: 1200 },
            { tag: "far left", pan: -5000, expect: -1200 },
            { tag: "inside", pan: 300, expect: 300 }
        ]
    }

    function test_panIsClampedToTheSlack(data) {
        // 1000 x 100 mm in 800 x 800 px with no margin: fit 0.8 px/mm, 4.0 gives 3200 px.
        const t = Geo.fit(800, 800, 1000, 100, 0, 4.0, data.pan, 77)
        fuzzyCompare(t.drawnW, 3200, 1e-9)
        fuzzyCompare(t.panX, data.expect, 1e-9)
        compare(t.panY, 0, "the sheet's 320 px height fits, so no vertical pan")
    }

    function test_gridLines_data() {
        return [
            { tag: "full size", scale: 800 / 3000, compact: false, forced: false, xs: 29, ys: 14 },
            { tag: "thumbnail", scale: 56 / 1500, compact: true, forced: false, xs: 0, ys: 0 },
            // 100 mm is 3.7 px: too fine even when forced.
            { tag: "thumbnail forced", scale: 56 / 1500, compact: true, forced: true, xs: 0, ys: 0 },
            { tag: "larger thumbnail forced", scale: 0.06, compact: true, forced: true, xs: 29,
              ys: 14 },
            { tag: "larger thumbnail unforced", scale: 0.06, compact: true, forced: false, xs: 0,
              ys: 0 }
        ]
    }

    function test_gridLines(data) {
        const grid = Geo.gridLines(3000, 1500, data.scale, data.compact, data.forced)
        compare(grid.xs.length, data.xs)
        compare(grid.ys.length, data.ys)
        if (data.xs > 0) {
            compare(grid.xs[0], 100)
            compare(grid.xs[grid.xs.length - 1], 2900, "no line on the sheet's own edge")
        }
    }

    // A washer's hole ends up running against the contour whichever way it was wound, so the
    // non-zero fill leaves it open: the canvas walks each hole backwards where the prepared
    // groups say so.
    function test_holeRingRunsAgainstTheContour_data() {
        return [
            { tag: "contour clockwise", contourClockwise: true },
            { tag: "contour anticlockwise", contourClockwise: false }
        ]
    }

    function test_holeRingRunsAgainstTheContour(data) {
        const contour = square(0, 0, 100, data.contourClockwise)
        const holes = [square(40, 40, 20, true), square(40, 40, 20, false)]
        const info = Geo.prepareGroups([{ contour: contour, holes: holes }])[0]
        const walked = []
        for (let h = 0; h < holes.length; ++h) {
            const hole = holes[h]
            const n = hole.length / 2
            const ring = []
            for (let i = 0; i < n; ++i) {
                const k = info.reversed[h] ? n - 1 - i : i
                ring.push(hole[2 * k], hole[2 * k + 1])
            }
            verify((Geo.signedArea(ring) > 0) !== (Geo.signedArea(contour) > 0),
                   "hole wound " + (h === 0 ? "clockwise" : "anticlockwise"))
            walked.push(ring)
        }
        // The same cycle of points: one ring is a rotation of the other.
        const a = walked[0].join(",")
        const doubled = walked[1].concat(walked[1]).join(",")
        verify(doubled.indexOf(a) >= 0, a + " within " + doubled)
    }

    function test_labelPlacement_data() {
        return [
            { tag: "13 x 80 turned", tw: 12, bw: 13, bh: 80, expect: "vertical" },
            { tag: "10 x 80 too narrow", tw: 12, bw: 10, bh: 80, expect: "none" },
            { tag: "14 x 80 not turned, too short across", tw: 12, bw: 14, bh: 80, expect: "none" },
            { tag: "80 x 20 across", tw: 12, bw: 80, bh: 20, expect: "horizontal" },
            { tag: "6 mm wide part", tw: 6, bw: 6, bh: 80, expect: "none" },
            { tag: "7 px tall part", tw: 6, bw: 80, bh: 7, expect: "none" }
        ]
    }

    function test_labelPlacement(data) {
        const place = Geo.labelPlacement(data.tw, data.bw, data.bh)
        compare(place === null ? "none" : place.vertical ? "vertical" : "horizontal", data.expect)
    }

    // Both overlays on: placement numbers win. A duplicated key gets the later row; a name key
    // stands in for a missing key; an unknown key reads "?".
    function test_labelTexts() {
        const mix = [{ key: "a1", name: "Bracket" }, { key: "", name: "Plate" },
                     { key: "a1", name: "Bracket copy" }]
        const rows = Geo.rowNumbers(mix)
        compare(rows["a1"], 3)
        compare(rows["name:Plate"], 2)
        const groups = [{ key: "a1", name: "Bracket" }, { name: "Plate" }, { key: "zz", name: "X" }]
        compare(groups.map((g, i) => Geo.labelText(g, i, rows, false)), ["3", "2", "?"])
        compare(groups.map((g, i) => Geo.labelText(g, i, rows, true)), ["1", "2", "3"])
    }

    function test_sheetSignature() {
        const sheet = { width: 3000, height: 1500, material: "S235", thickness: 3,
                        groups: [{ contour: [10.0004, 20, 30, 20, 30, 40] },
                                 { contour: [0.0005, 0.5] }] }
        // acc = (0·31 + 10000 + 7·20000) = 150000; then 150000·31 + 1 + 7·500.
        compare(Geo.sheetSignature(sheet, 2), "2:3000x1500:S235:3:2:" + (150000 * 31 + 1 + 3500))
        compare(Geo.sheetSignature(null, 4), "none:4")
        const bare = { width: 100, height: 50 }
        compare(Geo.sheetSignature(bare, 0), "0:100x50::0:0:0")
        // A part moved by its first point changes the signature; the same layout does not.
        const moved = JSON.parse(JSON.stringify(sheet))
        moved.groups[0].contour[0] = 11
        verify(Geo.sheetSignature(moved, 2) !== Geo.sheetSignature(sheet, 2))
        compare(Geo.sheetSignature(JSON.parse(JSON.stringify(sheet)), 2),
                Geo.sheetSignature(sheet, 2))
    }

    // However many parts, the signature stays an exact integer below the modulus.
    function test_sheetSignatureStaysExactOverManyParts() {
        const groups = []
        for (let i = 0; i < 5000; ++i)
            groups.push({ contour: [2999.999, 1499.999, 0, 0] })
        const sig = Geo.sheetSignature({ width: 3000, height: 1500, groups: groups }, 0)
        const acc = Number(sig.split(":").pop())
        verify(Number.isInteger(acc) && acc >= 0 && acc < 2147483647, sig)
    }

    function test_zoomSteps() {
        let zoom = 1.0
        let steps = 0
        for (let i = 0; i < 30; ++i) {
            const s = Geo.zoomStep(zoom, Geo.kWheelZoomStep)
            if (!s.changed)
                break
            zoom = s.zoom
            ++steps
        }
        compare(steps, 18, "18 wheel steps reach the top")
        compare(zoom, 12.0)
        zoom = 1.0
        steps = 0
        while (Geo.zoomStep(zoom, Geo.kButtonZoomStep).changed) {
            zoom = Geo.zoomStep(zoom, Geo.kButtonZoomStep).zoom
            ++steps
        }
        compare(steps, 12, "12 button steps reach the top")

        const out1 = Geo.zoomStep(1.3225, 1 / 1.15)
        fuzzyCompare(out1.zoom, 1.15, 1e-9)
        compare(out1.dropPan, false, "leaving fit keeps the pan")
        const out2 = Geo.zoomStep(out1.zoom, 1 / 1.15)
        fuzzyCompare(out2.zoom, 1.0, 1e-9)
        compare(out2.dropPan, true, "reaching fit drops the pan")
        compare(Geo.zoomStep(1.0, 1 / 1.15).changed, false, "nothing below fit")
        compare(Geo.zoomStep(12.0, 1.15).changed, false, "nothing above the top")
        // A host's 0.5: either direction lands on fit.
        compare(Geo.zoomText(0.5), "50%")
        compare(Geo.zoomStep(0.5, 1.15).zoom, 1.0)
        compare(Geo.zoomStep(0.5, 1 / 1.15).zoom, 1.0)
    }

    function test_wheelAccumulator_data() {
        return [
            { tag: "one notch away", deltas: [120], steps: [-1], rest: 0 },
            { tag: "one notch towards", deltas: [-120], steps: [1], rest: 0 },
            { tag: "two touchpad halves", deltas: [60, 60], steps: [-1], rest: 0 },
            { tag: "250 at once", deltas: [250], steps: [-1, -1], rest: 10 },
            { tag: "40 three times", deltas: [40, 40, 40], steps: [-1], rest: 0 },
            { tag: "360 at once", deltas: [-360], steps: [1, 1, 1], rest: 0 },
            { tag: "back and forth", deltas: [100, -100], steps: [], rest: 0 }
        ]
    }

    function test_wheelAccumulator(data) {
        let acc = 0
        const steps = []
        for (const d of data.deltas) {
            const r = Geo.accumulate(acc, d)
            acc = r.acc
            steps.push(...r.steps)
        }
        compare(steps, data.steps)
        compare(acc, data.rest)
    }

    function test_wheelDeltaFallsBackToHorizontal() {
        compare(Geo.wheelDelta(-120, 0), -120)
        compare(Geo.wheelDelta(-120, 30), 30)
    }

    // Job-wide utilisation weighs each sheet by its area: not the 60.0 % of a plain mean.
    function test_overallUtilization() {
        const sheets = [{ width: 3000, height: 1500, utilization: 0.9, parts: 10 },
                        { width: 1000, height: 500, utilization: 0.3, parts: 2 }]
        compare((Geo.overallUtilization(sheets) * 100).toFixed(1), "84.0")
        compare(Geo.totalPlaced(sheets), 12)
        compare(Geo.overallUtilization([]), 0)
        compare(Geo.overallUtilization([{ width: 0, height: 0, utilization: 1 }]), 0)
    }

    // Six sheets: 0 to 4 one layout, 5 its own.
    readonly property var sixSheets: {
        const list = []
        for (let i = 0; i < 6; ++i) {
            list.push({ index: i + 1, name: "S" + i, nestNo: i < 5 ? 1 : 2,
                        nestQty: i < 5 ? 5 : 1, nestFirst: i === 0 || i === 5 })
        }
        return list
    }

    function test_chipsGroupedAndNot() {
        const grouped = Geo.chipSheets(sixSheets, true)
        compare(grouped, [0, 5])
        compare(Geo.chipFor(sixSheets, grouped, true, 3), 0)
        compare(Geo.chipFor(sixSheets, grouped, true, 5), 1)
        compare(Geo.chipFor(sixSheets, grouped, true, 6), -1)
        compare(Geo.stepTarget(sixSheets, grouped, true, 0, 1), 5)
        compare(Geo.stepTarget(sixSheets, grouped, true, 5, 1), 5, "stops at the end")
        compare(Geo.stepTarget(sixSheets, grouped, true, 5, -1), 0)
        compare(Geo.stepTarget(sixSheets, grouped, true, 99, 1), 5, "out of range steps from 0")
        const flat = Geo.chipSheets(sixSheets, false)
        compare(flat, [0, 1, 2, 3, 4, 5])
        compare(Geo.chipFor(sixSheets, flat, false, 3), 3)
        // Maps without grouping fields: one chip per sheet even when grouped.
        const bare = [{ index: 1 }, { index: 2 }, { index: 3 }]
        compare(Geo.chipSheets(bare, true), [0, 1, 2])
        compare(Geo.stepTarget([{ nestFirst: true }], [0], true, 0, 1), -1, "one chip: no step")
    }

    function test_chipTexts() {
        compare(Geo.chipLabel({ name: "", index: 3 }), "Sheet 3")
        compare(Geo.chipLabel({ name: "Stock (#2)", index: 3 }), "Stock (#2)")
        compare(Geo.chipLabel(null), "")
        compare(Geo.percentText(0.917), "92%")
        compare(Geo.percentText(0.125), "13%", "halves round up")
    }
}
