import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The result canvas over the fake controller: what it paints where, when it repaints, its empty
// states, and the wheel, drag and zoom control of the large views.
TestCase {
    id: testCase
    name: "NestResultCanvas"
    width: 900
    height: 500
    when: windowShown
    visible: true

    Component {
        id: hostComponent
        Item {
            id: host
            property alias canvas: canvas
            property int behindWheels: 0
            // Stands for whatever scrolls behind the canvas.
            MouseArea {
                anchors.fill: parent
                acceptedButtons: Qt.NoButton
                onWheel: host.behindWheels += 1
            }
            NestResultCanvas {
                id: canvas
                anchors.fill: parent
                property int paints: 0
                property var pages: []
                onPainted: paints += 1
                onPageRequested: (delta) => pages = pages.concat([delta])
            }
        }
    }

    function circle(cx, cy, r, n, clockwise) {
        const ring = []
        for (let i = 0; i < n; ++i) {
            const a = (clockwise ? 1 : -1) * 2 * Math.PI * i / n
            ring.push(cx + r * Math.cos(a), cy + r * Math.sin(a))
        }
        return ring
    }

    function rect(x, y, w, h) {
        return [x, y, x + w, y, x + w, y + h, x, y + h]
    }

    function sheetOf(w, h, groups, extra) {
        const sheet = { index: 1, name: "Stock", width: w, height: h, material: "S235",
                        thickness: 3, utilization: 0.5, parts: groups.length, groups: groups,
                        partMix: [] }
        for (const k in extra)
            sheet[k] = extra[k]
        return sheet
    }

    function copy(v) {
        return JSON.parse(JSON.stringify(v))
    }

    function init() {
        nester.isRunning = false
        nester.progressTot = 0
        nester.progressPlaced = 0
        nester.resultSheets = []
    }

    function cleanup() {
        Theme.darkMode = false
        init()
    }

    // The band a large view keeps free under the fitted sheet for its caption and zoom control.
    readonly property int band: 32

    function makeHost(props, size) {
        const host = createTemporaryObject(hostComponent, testCase,
                                           { width: size ? size.width : 442,
                                             height: size ? size.height : 242 + band })
        for (const k in props)
            host.canvas[k] = props[k]
        return host
    }

    function painted(host) {
        tryVerify(() => host.canvas.paints > 0, 3000, "the canvas painted")
        // The recorded drawing reaches the window on the next frame.
        wait(50)
    }

    // Blend of `c` at opacity a over `under`.
    function over(colour, a, below) {
        // The palettes hold colour names; make colours of them.
        const c = Qt.lighter(colour, 1.0)
        const under = Qt.lighter(below, 1.0)
        return Qt.rgba(c.r * a + under.r * (1 - a), c.g * a + under.g * (1 - a),
                       c.b * a + under.b * (1 - a), 1)
    }

    function near(a, b, t) {
        return Math.abs(a.r - b.r) <= t && Math.abs(a.g - b.g) <= t && Math.abs(a.b - b.b) <= t
    }

    // A 200 x 100 mm sheet in a 442 x 274 px host: the drawing surface is 440 x 272 inside the
    // 1 px frame border, of which the sheet is fitted into the 440 x 240 above the bottom band,
    // so 2 px per mm with the sheet's corner at (21, 21) of the host.
    function pixelAt(image, x, y) {
        return image.pixel(21 + 2 * x, 21 + 2 * y)
    }

    // The washer's hole shows the sheet through it whichever way the hole is wound: the hole is
    // a probe of the grabbed canvas, not a stored picture.
    function test_washerHoleShowsTheSheet_data() {
        return [
            { tag: "hole wound like the contour", holeClockwise: true },
            { tag: "hole wound against the contour", holeClockwise: false }
        ]
    }

    function test_washerHoleShowsTheSheet(data) {
        const washer = { name: "Washer", key: "w1", contour: circle(75, 45, 40, 72, true),
                         holes: [circle(75, 45, 15, 48, data.holeClockwise)] }
        nester.resultSheets = [sheetOf(200, 100, [washer])]
        const host = makeHost({})
        painted(host)
        compare(host.canvas.viewScale, 2)
        const image = grabImage(host)
        verify(near(pixelAt(image, 75, 45), Theme.surface, 0.02), "the hole's centre is the sheet")
        const fill = Theme.partFillFor("Washer", 0, true)
        verify(near(pixelAt(image, 75 + 27, 45), over(fill, 0.72, Theme.surface), 0.04),
               "the ring is filled in the part's colour")
        verify(near(pixelAt(image, 10, 10), Theme.surface, 0.02), "outside the part is the sheet")
        verify(near(image.pixel(5, 120), Theme.previewBg, 0.02), "the frame shows round the sheet")
    }

    // Labels: a part-mix row number on a plate in the sheet colour at the part's vertex mean; a
    // part too small for its label gets none.
    function test_partIdsAreLabelledOnPlates() {
        const big = { name: "Big", key: "b", contour: rect(10, 10, 80, 60), holes: [] }
        const small = { name: "Small", key: "s", contour: rect(150, 40, 3, 3), holes: [] }
        nester.resultSheets = [sheetOf(200, 100, [big, small],
                                       { partMix: [{ key: "b", name: "Big" },
                                                   { key: "s", name: "Small" }] })]
        const host = makeHost({})
        painted(host)
        const before = grabImage(host)
        const fill = over(Theme.partFillFor("Big", 0, true), 0.72, Theme.surface)
        // Beside the digit, inside the plate (plate 14 px high, text about 6 px wide).
        verify(near(pixelAt(before, 50, 40 + 2.5), fill, 0.04), "no label yet")
        const smallBefore = pixelAt(before, 151.5, 41.5)
        host.canvas.paints = 0
        host.canvas.showPartIds = true
        painted(host)
        const after = grabImage(host)
        const plate = over(Theme.surface, 0.82, fill)
        verify(near(pixelAt(after, 50, 40 + 2.5), plate, 0.05), "the plate sits on the part")
        compare(String(pixelAt(after, 151.5, 41.5)), String(smallBefore), "no label on the small part")
    }

    function test_captionAndEmptyStates() {
        const host = makeHost({}, { width: 842, height: 442 })
        const empty = findChild(host.canvas, "emptyText")
        verify(empty.visible)
        compare(empty.text, "Run a nest to see the result here.")
        nester.isRunning = true
        const busy = findChild(host.canvas, "busyColumn")
        verify(busy.visible && !empty.visible)
        compare(findChild(host.canvas, "busyDetail").text, "Each sheet appears here once it is full.")
        nester.progressTot = 40
        nester.progressPlaced = 7
        compare(findChild(host.canvas, "busyDetail").text,
                "7 of 40 parts placed. Each sheet appears here once it is full.")
        // The first sheet arrives: drawn fitted, no empty texts, the caption bottom-right.
        nester.resultSheets = [sheetOf(3000, 1500, [])]
        verify(!busy.visible && !empty.visible)
        verify(findChild(host.canvas, "drawing").visible)
        const caption = findChild(host.canvas, "caption")
        compare(caption.text, "3000 × 1500 mm")
        verify(caption.x > host.width / 2, "bottom-right while there is no zoom control")
        host.canvas.zoomable = true
        verify(caption.x < host.width / 2, "bottom-left beside the zoom control")
        host.canvas.compact = true
        verify(!caption.visible)
    }

    // At fit the sheet keeps clear of what sits in the frame's bottom corners: the size caption
    // and, on a zoomable view, the zoom control. A frame of the sheet's own shape used to put
    // the sheet's bottom corners under both. Wide, tall and squat sheets in wide and small
    // frames; the sheet stays as large as the frame allows on its other axis.
    function test_cornerItemsKeepClearOfTheFittedSheet_data() {
        const rows = []
        const sheets = [{ w: 3000, h: 1500 }, { w: 1500, h: 3000 }, { w: 2500, h: 1250 },
                        { w: 6000, h: 1000 }]
        const frames = [{ width: 842, height: 442 }, { width: 452, height: 227 },
                        { width: 1200, height: 640 }]
        for (const zoomable of [false, true]) {
            for (const s of sheets) {
                for (const f of frames)
                    rows.push({ tag: (zoomable ? "zoomable " : "") + s.w + "x" + s.h + " in "
                                     + f.width + "x" + f.height,
                                zoomable: zoomable, sheet: s, frame: f })
            }
        }
        return rows
    }

    function test_cornerItemsKeepClearOfTheFittedSheet(data) {
        nester.resultSheets = [sheetOf(data.sheet.w, data.sheet.h, [])]
        const host = makeHost({ zoomable: data.zoomable }, data.frame)
        painted(host)
        const canvas = host.canvas
        const drawing = findChild(canvas, "drawing")
        const drawn = { x: canvas.viewDx, y: canvas.viewDy,
                        w: data.sheet.w * canvas.viewScale, h: data.sheet.h * canvas.viewScale }
        const clear = (item) => {
            const p = item.mapToItem(drawing, 0, 0)
            return p.x >= drawn.x + drawn.w || p.x + item.width <= drawn.x
                   || p.y >= drawn.y + drawn.h || p.y + item.height <= drawn.y
        }
        const caption = findChild(canvas, "caption")
        verify(caption.visible)
        verify(clear(caption), "the caption lies over the sheet")
        const control = findChild(canvas, "zoomControl")
        compare(control.visible, data.zoomable)
        if (data.zoomable)
            verify(clear(control), "the zoom control lies over the sheet")
        verify(drawn.x >= 0 && drawn.y >= 0 && drawn.x + drawn.w <= drawing.width + 1e-6
               && drawn.y + drawn.h <= drawing.height + 1e-6, "the sheet is inside the frame")
        fuzzyCompare(drawn.x, (drawing.width - drawn.w) / 2, 1e-6)
        // The margin the sheet keeps on the axis that limits it.
        const margin = Math.min(drawn.x, drawn.y)
        compare(margin <= canvas.fitMargin + 1e-6, true, "the sheet is not shrunk further")
    }

    function test_compactShowsNoTexts() {
        nester.isRunning = true
        const host = makeHost({ compact: true }, { width: 120, height: 64 })
        verify(!findChild(host.canvas, "busyColumn").visible)
        verify(!findChild(host.canvas, "emptyText").visible)
        compare(host.canvas.fitMargin, Theme.space1)
        compare(host.canvas.bottomReserve, 0, "a thumbnail keeps no band")
    }

    // The repaint gate, counted by paints: another sheet's change paints nothing, a quantity
    // edit paints once, a theme switch repaints, an edit of the shown sheet re-fits.
    function test_repaintGate() {
        const a = sheetOf(200, 100, [{ name: "A", key: "a", contour: rect(10, 10, 50, 30) }])
        const b = sheetOf(200, 100, [{ name: "B", key: "b", contour: rect(20, 20, 50, 30) }])
        nester.resultSheets = [a, b]
        const host = makeHost({})
        painted(host)
        wait(100)
        const settledPaints = host.canvas.paints

        // A live result: sheet 1 changed, sheet 0 as it was (a fresh copy, as the controller
        // hands out).
        const grown = copy([a, b])
        grown[1].groups.push({ name: "C", key: "c", contour: rect(100, 20, 10, 10) })
        nester.resultSheets = grown
        wait(100)
        compare(host.canvas.paints, settledPaints, "another sheet's change paints nothing")

        nester.editRevision += 1
        tryCompare(host.canvas, "paints", settledPaints + 1)
        wait(100)
        compare(host.canvas.paints, settledPaints + 1, "one paint per edit revision")

        Theme.darkMode = true
        tryVerify(() => host.canvas.paints > settledPaints + 1, 3000, "a theme switch repaints")
        wait(50)
        verify(near(pixelAt(grabImage(host), 190, 90), Theme.surface, 0.02), "in the dark sheet colour")

        // A hand edit moves a part of the shown sheet; a new sheet size re-fits the view.
        const before = host.canvas.paints
        const moved = copy(grown)
        moved[0].groups[0].contour = rect(120, 10, 50, 30)
        nester.resultSheets = moved
        tryVerify(() => host.canvas.paints > before, 3000, "the moved part is repainted")
        const wider = copy(moved)
        wider[0].width = 400
        nester.resultSheets = wider
        compare(host.canvas.viewScale, 1, "the wider sheet is fitted again")
    }

    // A host that holds the list hands it in: the canvas draws from it and leaves the
    // controller's list alone.
    function test_aHandedListIsDrawnAndGatedTheSame() {
        const a = sheetOf(200, 100, [{ name: "A", key: "a", contour: rect(10, 10, 50, 30) }])
        const b = sheetOf(200, 100, [{ name: "B", key: "b", contour: rect(20, 20, 50, 30) }])
        const host = makeHost({ sheets: [a, b], sheetIndex: 1 })
        painted(host)
        verify(host.canvas.hasResult)
        compare(host.canvas.sheetCount, 2)
        compare(host.canvas.sheet.groups[0].name, "B")
        wait(100)
        const before = host.canvas.paints
        nester.resultSheets = [sheetOf(400, 100, [])]
        const other = copy([a, b])
        other[0].groups[0].contour = rect(60, 10, 50, 30)
        host.canvas.sheets = other
        wait(100)
        compare(host.canvas.paints, before, "neither the controller's list nor sheet 0 repaints")
        compare(host.canvas.viewScale, 2)
        const moved = copy(other)
        moved[1].groups[0].contour = rect(90, 20, 50, 30)
        host.canvas.sheets = moved
        tryVerify(() => host.canvas.paints > before, 3000, "its own sheet's change repaints")
    }

    function test_wheelZoomsAndTheControlFollows() {
        nester.resultSheets = [sheetOf(3000, 1500, [])]
        const host = makeHost({ zoomable: true }, { width: 842, height: 442 + band })
        const canvas = host.canvas
        const zoomOut = findChild(canvas, "zoomOut")
        const zoomIn = findChild(canvas, "zoomIn")
        const readout = findChild(canvas, "zoomText")
        compare(zoomOut.enabledAction, false)
        compare(zoomOut.opacity, 0.5)
        compare(readout.text, "100%")
        for (let i = 0; i < 18; ++i)
            mouseWheel(host, 400, 200, 0, 120)
        fuzzyCompare(canvas.zoomFactor, 12.0, 1e-9)
        compare(zoomIn.enabledAction, false)
        compare(readout.text, "1200%")
        mouseWheel(host, 400, 200, 0, 120)
        fuzzyCompare(canvas.zoomFactor, 12.0, 1e-9)
        compare(host.behindWheels, 0, "the zoomable view keeps its wheel")
        // A click on the readout goes back to fit.
        mouseClick(findChild(canvas, "zoomReadout"))
        compare(canvas.zoomFactor, 1.0)
        mouseClick(zoomIn)
        fuzzyCompare(canvas.zoomFactor, 1.25, 1e-9)
        mouseClick(zoomOut)
        fuzzyCompare(canvas.zoomFactor, 1.0, 1e-9)

        // A host's 50 %: drawn at half the fitted size, centred; any step lands on fit.
        canvas.zoomFactor = 0.5
        compare(readout.text, "50%")
        fuzzyCompare(canvas.viewScale, 0.5 * 800 / 3000, 1e-9)
        fuzzyCompare(canvas.viewDx, (840 - 3000 * canvas.viewScale) / 2, 1e-6)
        fuzzyCompare(canvas.viewDy, (440 - 1500 * canvas.viewScale) / 2, 1e-6)
        compare(zoomOut.enabledAction, false)
        mouseWheel(host, 400, 200, 0, -120)
        compare(canvas.zoomFactor, 1.0)
    }

    function test_dragPanIsClampedAndResets() {
        nester.resultSheets = [sheetOf(3000, 1500, []), sheetOf(2000, 1000, [])]
        const host = makeHost({ zoomable: true }, { width: 842, height: 442 })
        const canvas = host.canvas
        // At fit a drag does nothing.
        mouseDrag(host, 400, 200, 300, 0)
        compare(canvas.panX, 0)
        canvas.zoomFactor = 4
        const drawing = findChild(canvas, "drawing")
        const slack = (3000 * canvas.viewScale - drawing.width) / 2
        verify(slack > 0)
        mousePress(host, 100, 200)
        for (let x = 150; x <= 800; x += 50)
            mouseMove(host, x, 200)
        mouseRelease(host, 800, 200)
        verify(canvas.panX > 0)
        mousePress(host, 100, 200)
        for (let x = 200; x <= 2600; x += 200)
            mouseMove(host, x, 200)
        mouseRelease(host, 2600, 200)
        fuzzyCompare(canvas.panX, slack, 1e-6)
        // Zooming out keeps the pan within the smaller slack; reaching fit drops it.
        canvas.zoomBy(1 / 1.15)
        verify(canvas.panX > 0 && canvas.panX <= (3000 * canvas.viewScale - drawing.width) / 2 + 1e-6)
        // Another sheet starts at fit.
        canvas.sheetIndex = 1
        compare(canvas.zoomFactor, 1.0)
        compare(canvas.panX, 0)
        compare(canvas.panY, 0)
        compare(findChild(canvas, "zoomText").text, "100%")
        // A double click while zoomed resets.
        canvas.zoomFactor = 3
        mouseDoubleClickSequence(host, 400, 200)
        compare(canvas.zoomFactor, 1.0)
    }

    // Shift+wheel asks for the previous or next sheet; the rest of a notch is kept. Without
    // paging a thumbnail or the run view lets the bare wheel through to what scrolls behind.
    function test_shiftWheelPagesAndTheRestPassesThrough() {
        const list = []
        for (let i = 0; i < 5; ++i)
            list.push(sheetOf(3000, 1500, []))
        nester.resultSheets = list
        const host = makeHost({ pageable: true }, { width: 842, height: 442 })
        const canvas = host.canvas
        mouseWheel(host, 400, 200, 0, 120, Qt.NoButton, Qt.ShiftModifier)
        compare(canvas.pages, [-1])
        mouseWheel(host, 400, 200, 0, 60, Qt.NoButton, Qt.ShiftModifier)
        mouseWheel(host, 400, 200, 0, 60, Qt.NoButton, Qt.ShiftModifier)
        compare(canvas.pages, [-1, -1])
        mouseWheel(host, 400, 200, 0, 250, Qt.NoButton, Qt.ShiftModifier)
        compare(canvas.pages, [-1, -1, -1, -1])
        mouseWheel(host, 400, 200, 0, -130, Qt.NoButton, Qt.ShiftModifier)
        compare(canvas.pages, [-1, -1, -1, -1, 1], "the 10 left over counted")
        mouseWheel(host, 400, 200, -120, 0, Qt.NoButton, Qt.ShiftModifier)
        compare(canvas.pages, [-1, -1, -1, -1, 1, 1], "a sideways wheel counts")
        compare(host.behindWheels, 0)
        // Paging only: a bare wheel scrolls the page behind, and zooms nothing.
        mouseWheel(host, 400, 200, 0, 120)
        compare(host.behindWheels, 1)
        compare(canvas.zoomFactor, 1.0)
        // One sheet: nothing to page, so Shift+wheel passes through too.
        nester.resultSheets = [sheetOf(3000, 1500, [])]
        mouseWheel(host, 400, 200, 0, 120, Qt.NoButton, Qt.ShiftModifier)
        compare(host.behindWheels, 2)

        const thumb = makeHost({ compact: true }, { width: 120, height: 64 })
        mouseWheel(thumb, 60, 30, 0, 120)
        mouseWheel(thumb, 60, 30, 0, 120, Qt.NoButton, Qt.ShiftModifier)
        compare(thumb.behindWheels, 2, "a thumbnail takes no wheel input")
    }

    function test_gapsInTheDataDrawLess() {
        nester.resultSheets = [sheetOf(0, 100, []),
                               sheetOf(200, 100, [{ name: "Bad", contour: [0, 0, 10, 0] },
                                                  { name: "Ok", contour: rect(10, 10, 20, 20),
                                                    holes: [[0, 0, 1, 1]] }])]
        const host = makeHost({})
        verify(!host.canvas.hasResult, "a sheet without area is not drawn")
        verify(findChild(host.canvas, "emptyText").visible)
        host.canvas.sheetIndex = 7
        compare(host.canvas.sheet, null)
        host.canvas.sheetIndex = 1
        painted(host)
        const image = grabImage(host)
        const fill = over(Theme.partFillFor("Ok", 1, true), 0.72, Theme.surface)
        verify(near(pixelAt(image, 20, 20), fill, 0.04), "the part with a stray hole is drawn whole")
    }
}
