import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The job thumbnail: its shelf layout over the shipped demo jobs and over hand-made parts, and
// what it paints (holes punched in the background, loop order irrelevant, nothing without
// tiles).
TestCase {
    id: testCase
    name: "JobPreview"
    width: 700
    height: 500
    when: windowShown
    visible: true

    Component {
        id: previewComponent
        JobPreview {}
    }
    Component {
        id: paintedSpy
        SignalSpy { signalName: "painted" }
    }

    function square(x, y, side, reversed) {
        const pts = [{ x: x, y: y }, { x: x + side, y: y }, { x: x + side, y: y + side },
                     { x: x, y: y + side }]
        return reversed ? pts.reverse() : pts
    }
    // A 100 × 100 plate with a 40 × 40 window in the middle.
    function plate(contourLast) {
        const outer = square(0, 0, 100, false)
        const hole = square(30, 30, 40, true)
        return { parts: [{ bboxW: 100, bboxH: 100,
                           polygons: contourLast ? [hole, outer] : [outer, hole] }] }
    }
    function boxes(sizes) {
        return { parts: sizes.map(s => ({ bboxW: s[0], bboxH: s[1], polygons: [] })) }
    }

    // Created directly in the test case, painted, then grabbed whole.
    function painted(props) {
        const preview = createTemporaryObject(previewComponent, testCase, props)
        const spy = createTemporaryObject(paintedSpy, testCase, { target: preview.children[0] })
        spy.wait(3000)
        return preview
    }
    function pixelAt(image, item, x, y) {
        const p = item.mapToItem(testCase, x, y)
        return image.pixel(Math.floor(p.x), Math.floor(p.y))
    }

    function test_shippedDemosOnACardThumbnail_data() {
        return [
            { tag: "Demo 1", job: 0, rowHeight: 27.25, placed: 5 },
            { tag: "Demo 2", job: 1, rowHeight: 12.125, placed: 40 }
        ]
    }
    function test_shippedDemosOnACardThumbnail(data) {
        const jobs = harness.shippedDemoJobs()
        compare(jobs.length, 2)
        const preview = createTemporaryObject(previewComponent, testCase, { job: jobs[data.job] })
        const plan = preview.layout(282, 118)
        compare(plan.rowHeight, data.rowHeight)
        compare(plan.tiles.length, data.placed)
        for (let i = 0; i < plan.tiles.length; ++i) {
            compare(plan.tiles[i].part, i)
            verify(plan.tiles[i].x >= 0 && plan.tiles[i].x + plan.tiles[i].width <= 282 + 1e-9)
            verify(plan.tiles[i].y + plan.shift + plan.rowHeight <= 118 + 0.5)
        }
    }

    function test_demo1RowsAreFilledAndCentred() {
        const preview = createTemporaryObject(previewComponent, testCase,
                                              { job: harness.shippedDemoJobs()[0] })
        const plan = preview.layout(282, 118)
        const rows = {}
        for (const t of plan.tiles)
            (rows[t.y] = rows[t.y] || []).push(t)
        compare(Object.keys(rows).length, 4)
        for (const y in rows) {
            const row = rows[y]
            const left = row[0].x
            const right = row[row.length - 1].x + row[row.length - 1].width
            fuzzyCompare(left, 282 - right, 1e-9)   // centred
        }
    }

    function test_aspectRatiosAndCaps_data() {
        return [
            { tag: "long part clamps to 9", sizes: [[1000, 10]], w: 1000, h: 100, widths: [900] },
            { tag: "tall part clamps to 0.12", sizes: [[10, 1000]], w: 1000, h: 100, widths: [12] },
            { tag: "zero sizes count as 1", sizes: [[0, 0]], w: 1000, h: 100, widths: [100] },
            { tag: "a tile wider than the canvas is cut down", sizes: [[900, 100]], w: 50, h: 100,
              widths: [50] }
        ]
    }
    function test_aspectRatiosAndCaps(data) {
        const preview = createTemporaryObject(previewComponent, testCase, { job: boxes(data.sizes) })
        const plan = preview.layout(data.w, data.h)
        compare(plan.tiles.map(t => t.width), data.widths)
    }

    function test_tileCount_data() {
        const sixty = []
        for (let i = 0; i < 60; ++i)
            sixty.push([50, 50])
        return [
            { tag: "60 part types, default cap", sizes: sixty, maxTiles: 48, placed: 48 },
            { tag: "cap of 0", sizes: [[10, 10]], maxTiles: 0, placed: 0 },
            { tag: "no parts", sizes: [], maxTiles: 48, placed: 0 }
        ]
    }
    function test_tileCount(data) {
        const preview = createTemporaryObject(previewComponent, testCase,
                                              { job: boxes(data.sizes), maxTiles: data.maxTiles })
        compare(preview.layout(2000, 2000).tiles.length, data.placed)
    }

    function test_largestBoxIsTheContour() {
        const preview = createTemporaryObject(previewComponent, testCase)
        compare(preview.largestPolygonIndex([]), 0)
        compare(preview.largestPolygonIndex([square(0, 0, 5), square(0, 0, 50), square(1, 1, 50)]), 1)
        // Two points do not make a loop, however far apart.
        compare(preview.largestPolygonIndex([square(0, 0, 5), [{ x: 0, y: 0 }, { x: 900, y: 900 }]]), 0)
    }

    function test_holeIsPunchedInTheBackground() {
        const preview = painted({ x: 0, y: 0, width: 100, height: 100, job: plate(false),
                                  backgroundColor: "#fafafa", fillColor: "#ff0000",
                                  lineColor: "#0000ff" })
        const image = grabImage(testCase)
        // No row count fits one square on a square canvas, so the fall-back single row draws
        // the plate over the whole canvas, its window from 30 to 70 px.
        compare(preview.layout(100, 100).rowHeight, 100)
        verify(Qt.colorEqual(pixelAt(image, preview, 50, 50), "#fafafa"), "hole centre")
        verify(Qt.colorEqual(pixelAt(image, preview, 15, 50), "#ff0000"), "solid part")
        verify(Qt.colorEqual(pixelAt(image, preview, 50, 15), "#ff0000"), "solid part")
    }

    function test_contourListedLastDrawsTheSame() {
        const first = painted({ x: 0, y: 0, width: 150, height: 120, job: plate(false) })
        const last = painted({ x: 0, y: 200, width: 150, height: 120, job: plate(true) })
        const image = grabImage(testCase)
        let differing = 0, drawn = 0
        for (let y = 0; y < 120; y += 2) {
            for (let x = 0; x < 150; x += 2) {
                const a = image.pixel(x, y), b = image.pixel(x, y + 200)
                if (!Qt.colorEqual(a, b))
                    ++differing
                if (Qt.colorEqual(a, Theme.partFill))
                    ++drawn
            }
        }
        compare(differing, 0)
        verify(drawn > 100, "the part is drawn")
    }

    function test_noTilesPaintsOnlyTheBackground() {
        const preview = painted({ x: 0, y: 0, width: 120, height: 80, job: plate(false),
                                  maxTiles: 0, backgroundColor: "#123456" })
        const image = grabImage(testCase)
        for (let y = 0; y < 80; y += 4) {
            for (let x = 0; x < 120; x += 4)
                verify(Qt.colorEqual(image.pixel(x, y), "#123456"), "pixel " + x + "," + y)
        }
    }
}
