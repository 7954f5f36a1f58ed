import QtQuick
import QtTest
import "qrc:/widgets"

// The outline preview, read back from the rendered window. Each preview sits on a magenta
// backdrop, so a pixel of the backdrop's colour is one that the preview left transparent.
TestCase {
    id: testCase
    name: "PartPreview"
    width: 900
    height: 700
    when: windowShown
    visible: true

    readonly property color backdrop: "#FF00FF"

    Component {
        id: hostComponent
        Rectangle {
            id: host
            property alias preview: preview
            property int paints: 0
            color: testCase.backdrop
            PartPreview {
                id: preview
                anchors.fill: parent
                onPainted: host.paints += 1
            }
        }
    }

    function square(side) {
        return [{ x: 0, y: 0 }, { x: side, y: 0 }, { x: side, y: side }, { x: 0, y: side }]
    }

    function circle(cx, cy, r, n) {
        const points = []
        for (let i = 0; i < n; ++i) {
            const a = 2 * Math.PI * i / n
            points.push({ x: cx + r * Math.cos(a), y: cy + r * Math.sin(a) })
        }
        return points
    }

    // A preview of the given size and settings, painted and ready to be read.
    function makePreview(size, settings, at) {
        const host = createTemporaryObject(hostComponent, testCase,
                                           { x: at ? at.x : 0, y: at ? at.y : 0,
                                             width: size.width, height: size.height })
        for (const key in settings)
            host.preview[key] = settings[key]
        waitForPaint(host, 0)
        return host
    }

    function waitForPaint(host, before) {
        tryVerify(() => host.paints > before, 3000, "the preview painted")
    }

    function near(a, b, tolerance) {
        const t = tolerance === undefined ? 0.02 : tolerance
        return Math.abs(a.r - b.r) <= t && Math.abs(a.g - b.g) <= t && Math.abs(a.b - b.b) <= t
               && Math.abs(a.a - b.a) <= t
    }

    function isBackdrop(image, x, y) {
        return near(image.pixel(x, y), backdrop, 0.01)
    }

    // The first and last pixel along a row or column that the preview drew on.
    function inkedSpan(image, fixed, length, alongRow) {
        let first = -1, last = -1
        for (let i = 0; i < length; ++i) {
            const inked = alongRow ? !isBackdrop(image, i, fixed) : !isBackdrop(image, fixed, i)
            if (inked) {
                if (first < 0)
                    first = i
                last = i
            }
        }
        return { first: first, last: last }
    }

    function test_squareFitsTheShorterSideAndIsCentred() {
        const host = makePreview({ width: 200, height: 100 }, { polygons: [square(10)] })
        const image = grabImage(host)
        // pad = 14, so the side is 100 − 28 = 72 px, from x 64 to 136 and y 14 to 86; the
        // 1.6 px outline adds under a pixel on each edge.
        const row = inkedSpan(image, 50, 200, true)
        verify(row.first >= 62 && row.first <= 64, "left edge at " + row.first)
        verify(row.last >= 135 && row.last <= 137, "right edge at " + row.last)
        compare(row.first + row.last, 199, "centred across")
        const column = inkedSpan(image, 100, 100, false)
        verify(column.first >= 12 && column.first <= 14, "top edge at " + column.first)
        verify(column.last >= 85 && column.last <= 87, "bottom edge at " + column.last)
        compare(column.first + column.last, 99, "centred down")
        verify(near(image.pixel(100, 50), host.preview.fillColor), "filled inside")
    }

    // Holes are cut out of the fill and outlined; a hole of two points is skipped and the one
    // after it is still cut. Only the contour decides the fit.
    function test_washerHoleIsTransparentAndOutlined() {
        const outer = circle(0, 0, 10, 64)
        const hole = circle(0, 0, 4, 64)
        const host = makePreview({ width: 200, height: 200 },
                                 { polygons: [outer, [{ x: 0, y: 0 }, { x: 1, y: 1 }], hole],
                                   fillColor: "#80C0FF", strokeColor: "#000080" })
        const image = grabImage(host)
        // pad = 28, scale 7.2: the hole's edge lies 28.8 px from the centre.
        verify(isBackdrop(image, 100, 100), "the hole's centre is transparent")
        verify(isBackdrop(image, 100 + 20, 100), "inside the hole is transparent")
        verify(near(image.pixel(100 + 50, 100), host.preview.fillColor), "the ring is filled")
        let darkest = 1
        for (let x = 100 + 26; x <= 100 + 32; ++x)
            darkest = Math.min(darkest, image.pixel(x, 100).r + image.pixel(x, 100).g)
        verify(darkest < 0.2, "the hole's edge is stroked (darkest " + darkest + ")")
        verify(isBackdrop(image, 10, 10), "outside the part is transparent")
    }

    // The library's prepared path: its box is fitted as a contour would be, the hole is cut by
    // the odd-even rule and outlined, and the path wins over loops given as well.
    function test_preparedPathFitsItsBoxAndCutsItsHole() {
        const host = makePreview({ width: 200, height: 100 },
                                 { path: "M0 0 L1000 0 L1000 500 L0 500 Z M400 150 L600 150 L600 350 L400 350 Z",
                                   pathWidth: 1000, pathHeight: 500, polygons: [square(3)],
                                   fillColor: "#80C0FF", strokeColor: "#000080" })
        const image = grabImage(host)
        // pad = 14: the 2:1 box is 144 × 72 px, from x 28 to 172 and y 14 to 86; the hole is
        // 28.8 px wide about the centre.
        const row = inkedSpan(image, 30, 200, true)
        verify(row.first >= 26 && row.first <= 28, "left edge at " + row.first)
        verify(row.last >= 171 && row.last <= 173, "right edge at " + row.last)
        const column = inkedSpan(image, 50, 100, false)
        verify(column.first >= 12 && column.first <= 14, "top edge at " + column.first)
        verify(column.last >= 85 && column.last <= 87, "bottom edge at " + column.last)
        verify(isBackdrop(image, 100, 50), "the hole is transparent")
        verify(near(image.pixel(50, 50), host.preview.fillColor), "the plate is filled")
        let darkest = 1
        for (let x = 100 + 11; x <= 100 + 17; ++x)
            darkest = Math.min(darkest, image.pixel(x, 50).r + image.pixel(x, 50).g)
        verify(darkest < 0.2, "the hole's edge is stroked (darkest " + darkest + ")")
    }

    function test_contourOfTooFewPointsDrawsNothing_data() {
        return [
            { tag: "two points", polygons: [[{ x: 0, y: 0 }, { x: 10, y: 10 }]] },
            { tag: "empty contour", polygons: [[], square(10)] },
            { tag: "missing contour", polygons: [null, square(10)] },
        ]
    }

    function test_contourOfTooFewPointsDrawsNothing(data) {
        const host = makePreview({ width: 120, height: 120 }, { polygons: data.polygons })
        verify(host.preview.hasGeometry)
        const image = grabImage(host)
        for (let y = 2; y < 120; y += 6) {
            for (let x = 2; x < 120; x += 6)
                verify(isBackdrop(image, x, y), "transparent at " + x + ", " + y)
        }
    }

    // Without geometry the angle bracket stands in: filled arms, an empty corner, punched holes.
    function test_withoutGeometryTheBracketIsDrawn_data() {
        return [
            { tag: "null", settings: { polygons: null } },
            { tag: "undefined", settings: { polygons: undefined } },
            { tag: "empty list", settings: { polygons: [] } },
            { tag: "unknown shape", settings: { shape: "hexagon" } },
            { tag: "shape in capitals", settings: { shape: "GEAR" } },
        ]
    }

    function test_withoutGeometryTheBracketIsDrawn(data) {
        const host = makePreview({ width: 200, height: 200 }, data.settings)
        verify(!host.preview.hasGeometry)
        const image = grabImage(host)
        const fill = host.preview.fillColor
        verify(near(image.pixel(40, 100), fill), "upright arm")
        verify(near(image.pixel(100, 165), fill), "lying arm")
        verify(isBackdrop(image, 140, 60), "the corner between the arms is empty")
        verify(isBackdrop(image, 50, 51), "the first hole is punched")
        verify(isBackdrop(image, 117, 151), "the third hole is punched")
    }

    // A contour on one horizontal line has height 1e-6: the width sets the scale and the part
    // is a line across the middle (here on a pixel row's centre, 101 px high).
    function test_flatContourIsALineAcrossTheMiddle() {
        const host = makePreview({ width: 200, height: 101 },
                                 { polygons: [[{ x: 0, y: 5 }, { x: 10, y: 5 }, { x: 20, y: 5 }]] })
        const image = grabImage(host)
        const row = inkedSpan(image, 50, 200, true)
        verify(row.first >= 12 && row.first <= 14, "starts at the margin: " + row.first)
        verify(row.last >= 185 && row.last <= 187, "ends at the margin: " + row.last)
        verify(near(image.pixel(100, 50), host.preview.strokeColor, 0.03), "drawn in the outline colour")
        verify(isBackdrop(image, 100, 46) && isBackdrop(image, 100, 54), "one thin line")
    }

    // The outline follows the fill until the host sets its own colour: a new fill repaints both.
    function test_newFillRepaintsTheDarkerOutline() {
        const host = makePreview({ width: 200, height: 101 },
                                 { polygons: [[{ x: 0, y: 5 }, { x: 10, y: 5 }, { x: 20, y: 5 }]] })
        const before = grabImage(host).pixel(100, 50)
        verify(near(before, Qt.darker("#8FA3B8", 1.35), 0.03), "outline " + before)
        const paints = host.paints
        host.preview.fillColor = "#FF8000"
        waitForPaint(host, paints)
        const after = grabImage(host).pixel(100, 50)
        verify(near(after, Qt.darker("#FF8000", 1.35), 0.03), "outline " + after)
        // Set once by the host, the outline no longer follows.
        const painted = host.paints
        host.preview.strokeColor = "#0000FF"
        host.preview.fillColor = "#00FF00"
        waitForPaint(host, painted)
        verify(near(grabImage(host).pixel(100, 50), Qt.rgba(0, 0, 1, 1), 0.03))
    }

    // Each made-up outline, with a point of its body filled, a feature punched through and the
    // margin left clear (200 × 200: pad 28, w = h = 144, centre 100, 100).
    function test_syntheticShapes_data() {
        return [
            { tag: "rect", body: [40, 100], hole: [50, 51] },
            { tag: "slotted", body: [100, 100], hole: [64, 74] },
            { tag: "flange", body: [140, 100], hole: [100, 100] },
            { tag: "triangle", body: [90, 140], hole: [51, 140] },
            { tag: "vent", body: [100, 70], hole: [55, 56] },
            { tag: "gear", body: [100, 150], hole: [100, 100] },
            { tag: "motor", body: [100, 140], hole: [100, 100] },
            { tag: "clamp", body: [100, 120], hole: [100, 100], clear: [100, 50] },
        ]
    }

    function test_syntheticShapes(data) {
        failOnWarning(/.*/)
        const host = makePreview({ width: 200, height: 200 }, { shape: data.tag })
        const image = grabImage(host)
        verify(near(image.pixel(data.body[0], data.body[1]), host.preview.fillColor), "body filled")
        verify(isBackdrop(image, data.hole[0], data.hole[1]), "feature punched")
        verify(isBackdrop(image, 10, 10) && isBackdrop(image, 190, 190), "margin clear")
        if (data.clear)
            verify(isBackdrop(image, data.clear[0], data.clear[1]), "outside the body")
    }

    // The eight outlines are eight different drawings.
    function test_syntheticShapesDiffer() {
        const shapes = ["rect", "slotted", "flange", "triangle", "vent", "gear", "motor", "clamp"]
        const signatures = {}
        for (let i = 0; i < shapes.length; ++i) {
            const host = makePreview({ width: 100, height: 100 }, { shape: shapes[i] },
                                     { x: (i % 4) * 110, y: Math.floor(i / 4) * 110 })
            const image = grabImage(host)
            let signature = ""
            for (let y = 5; y < 100; y += 5) {
                for (let x = 5; x < 100; x += 5)
                    signature += isBackdrop(image, x, y) ? "." : "#"
            }
            signatures[signature] = shapes[i]
        }
        compare(Object.keys(signatures).length, shapes.length)
    }

    // A repaint starts from a cleared canvas: a smaller part leaves nothing of the larger one.
    function test_repaintStartsClean() {
        const host = makePreview({ width: 200, height: 200 }, { polygons: [square(10)] })
        verify(!isBackdrop(grabImage(host), 40, 40))
        const paints = host.paints
        host.preview.inset = 0.4
        waitForPaint(host, paints)
        const image = grabImage(host)
        verify(isBackdrop(image, 40, 40), "the old, larger square is gone")
        verify(!isBackdrop(image, 100, 100))
    }
}
