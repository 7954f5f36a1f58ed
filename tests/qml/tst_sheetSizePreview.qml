import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"
import "fitProbes.js" as Reach

// The to-scale sheet drawing: sheet, usable area, sample parts, labels and readout for worked
// sizes, the too-large margins and missing sheet states, the edited-edge band and rounding.
TestCase {
    id: testCase
    name: "SheetSizePreview"
    width: 800
    height: 600
    when: windowShown
    visible: true

    Component {
        id: previewComponent
        SheetSizePreview {}
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function near(actual, expected, what) {
        fuzzyCompare(actual, expected, 0.02, what)
    }

    function box(it) { return [it.x, it.y, it.width, it.height] }

    function nearBox(it, expected, what) {
        const b = box(it)
        for (let i = 0; i < 4; ++i)
            near(b[i], expected[i], what + " [" + i + "]")
    }

    function parts(p) {
        const holder = item(p, "sampleParts")
        const out = []
        for (let i = 0; i < holder.children.length; ++i) {
            if (holder.children[i].radius !== undefined)
                out.push(holder.children[i])
        }
        return out.sort((a, b) => a.x - b.x)
    }

    // In a 288 px panel the usable size takes a line of its own under the keys, and the drawing
    // the height that line leaves.
    function test_drawing_data() {
        return [
            { tag: "3000 x 1500 in 288 x 250", w: 288, h: 250, len: 3000, wid: 1500, m: 5, gap: 5,
              sheet: [34, 60, 220, 110], usable: [0.3667, 0.3667, 219.267, 109.267],
              parts: [8, 109.82, 101.45, 45.89], length: "3000 mm", width: "1500 mm",
              readout: "2990 \u00D7 1490 mm usable" },
            { tag: "portrait 1500 x 3000", w: 288, h: 250, len: 1500, wid: 3000, m: 5, gap: 5,
              sheet: [103.5, 34, 81, 162], length: "1500 mm", width: "3000 mm",
              readout: "1490 \u00D7 2990 mm usable" },
            { tag: "1000 x 2000 in 330 x 300", w: 330, h: 300, len: 1000, wid: 2000, m: 20, gap: 10,
              sheet: [107, 34, 116, 232], usable: [2.32, 2.32, 111.36, 227.36],
              parts: [8, 56.26, 47.1, 32.97], readout: "960 \u00D7 1960 mm usable" },
            { tag: "rounded labels", w: 288, h: 250, len: 1234.5, wid: 2440.4, m: 5, gap: 5,
              length: "1235 mm", width: "2440 mm", readout: "1225 \u00D7 2430 mm usable" }
        ]
    }

    function test_drawing(data) {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: data.w, height: data.h, sheetLength: data.len,
                                          sheetWidth: data.wid, margin: data.m, gap: data.gap })
        const sheet = item(p, "sheetBox")
        verify(sheet.visible)
        verify(!item(p, "warning").visible)
        if (data.sheet)
            nearBox(sheet, data.sheet, "sheet")
        if (data.usable)
            nearBox(item(p, "usableArea"), data.usable, "usable area")
        if (data.parts) {
            const two = parts(p)
            compare(two.length, 2)
            near(two[0].x, data.parts[0], "first part x")
            near(two[1].x, data.parts[1], "second part x")
            near(two[0].width, data.parts[2], "part width")
            near(two[0].height, data.parts[3], "part height")
            near(two[0].y, 8, "part y")
        }
        const lengthLabel = item(p, "lengthLabel")
        const widthLabel = item(p, "widthLabel")
        if (data.length) {
            compare(lengthLabel.text, data.length)
            compare(widthLabel.text, data.width)
        }
        // The length centred above the sheet, the width turned at its left.
        fuzzyCompare(lengthLabel.x + lengthLabel.width / 2, sheet.x + sheet.width / 2, 1, "length centred")
        fuzzyCompare(lengthLabel.y + lengthLabel.height, sheet.y - 8, 1, "length above")
        compare(widthLabel.rotation, -90)
        const holder = widthLabel.parent
        fuzzyCompare(holder.x + holder.width, sheet.x - 8, 1, "width left of the sheet")
        fuzzyCompare(holder.y + holder.height / 2, sheet.y + sheet.height / 2, 1, "width centred")
        compare(item(p, "usableReadout").text, data.readout)
        verify(item(p, "legend").visible)
    }

    function test_marginsTooLarge() {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: 288, height: 250, sheetLength: 3000, sheetWidth: 1500,
                                          marginLeft: 1500, marginRight: 1500, marginTop: 5,
                                          marginBottom: 5, activeSide: "left" })
        verify(p.marginTooLarge, "a usable length of exactly 0 is too large")
        const warning = item(p, "warning")
        verify(warning.visible)
        compare(warning.text, "These margins leave no usable area on a 3000 \u00D7 1500 sheet.")
        compare(warning.width, 288 - 48)
        verify(item(p, "sheetBox").visible, "the outline stays")
        verify(item(p, "lengthLabel").visible)
        verify(item(p, "widthLabel").visible)
        for (const gone of ["usableArea", "sampleParts", "legend", "activeBand"])
            verify(!item(p, gone).visible, gone)
        compare(item(p, "usableReadout").text, "")
    }

    // The warning is not written across the stock or its dimensions: it takes the band under
    // the drawing, which gives it room, for a flat sheet as for a narrow upright strip whose
    // width label sits in the middle of the panel.
    function test_warningKeepsClearOfTheDrawing_data() {
        return [
            { tag: "flat sheet in the page's panel", w: 288, h: 250, length: 3000, width: 1500,
              margins: [5, 1500, 5, 1500] },
            { tag: "narrow strip beside the form", w: 330, h: 300, length: 80, width: 1000,
              margins: [5, 40, 5, 45] },
            { tag: "stacked under the form", w: 700, h: 240, length: 2000, width: 1000,
              margins: [600, 5, 400, 5] }
        ]
    }

    function test_warningKeepsClearOfTheDrawing(data) {
        const p = createTemporaryObject(previewComponent, testCase, {
            width: data.w, height: data.h, sheetLength: data.length, sheetWidth: data.width,
            marginTop: data.margins[0], marginRight: data.margins[1], marginBottom: data.margins[2],
            marginLeft: data.margins[3] })
        waitForRendering(p, 1000)
        const warning = item(p, "warning")
        verify(warning.visible)
        const text = Reach.textRectIn(warning, p)
        verify(Reach.inside(text, { x: 0, y: 0, w: p.width, h: p.height }), Reach.describe(text))
        for (const name of ["sheetBox", "lengthLabel", "widthLabel"]) {
            const other = item(p, name)
            verify(other.visible, name)
            const r = name === "sheetBox" ? Reach.rectIn(other, p) : Reach.textRectIn(other, p)
            compare(Reach.overlapArea(text, r), 0, name + " " + Reach.describe(r) + " under "
                    + Reach.describe(text))
        }
        // The stock is still drawn to scale, with both sides in proportion.
        const sheet = item(p, "sheetBox")
        verify(sheet.width > 0 && sheet.height > 0)
        fuzzyCompare(sheet.width / sheet.height, data.length / data.width, 0.01)
    }

    function test_noSheet() {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: 288, height: 250, sheetLength: 0, sheetWidth: 1500,
                                          margin: 5 })
        compare(p.mmToPx, 0)
        for (const gone of ["sheetBox", "lengthLabel", "widthLabel", "legend"])
            verify(!item(p, gone).visible, gone)
        verify(item(p, "warning").visible)
        compare(item(p, "warning").text, "These margins leave no usable area on a 0 \u00D7 1500 sheet.")
    }

    function test_activeBand_data() {
        // 3000 x 1500 in 288 x 250: 220 / 3000 px per mm, the sheet 220 x 110.
        const s = 220 / 3000
        return [
            { tag: "left at 0", side: "left", m: 0, band: [0, 0, 2, 110] },
            { tag: "left at 5 still 2 px", side: "left", m: 5, band: [0, 0, 2, 110] },
            { tag: "left at 100", side: "left", m: 100, band: [0, 0, 100 * s, 110] },
            { tag: "right at 100", side: "right", m: 100, band: [220 - 100 * s, 0, 100 * s, 110] },
            { tag: "top at 100", side: "top", m: 100, band: [0, 0, 220, 100 * s] },
            { tag: "bottom at 100", side: "bottom", m: 100, band: [0, 110 - 100 * s, 220, 100 * s] },
            { tag: "none", side: "", m: 100, band: null }
        ]
    }

    function test_activeBand(data) {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: 288, height: 250, sheetLength: 3000, sheetWidth: 1500,
                                          margin: 5, activeSide: data.side })
        p["margin" + (data.side === "" ? "Left" : data.side[0].toUpperCase() + data.side.slice(1))] = data.m
        const band = item(p, "activeBand")
        compare(band.visible, data.band !== null)
        if (data.band)
            nearBox(band, data.band, "band")
    }

    function test_sidesFollowTheOneMargin() {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: 288, height: 250, sheetLength: 3000, sheetWidth: 1500 })
        p.margin = 10
        compare([p.marginTop, p.marginRight, p.marginBottom, p.marginLeft], [10, 10, 10, 10])
        p.marginLeft = 0
        p.margin = 12
        compare([p.marginTop, p.marginRight, p.marginBottom, p.marginLeft], [12, 12, 12, 0])
        compare(p.usableX, 3000 - 12)
    }

    function test_gapZeroPartsTouch() {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: 288, height: 250, sheetLength: 3000, sheetWidth: 1500,
                                          margin: 5, gap: 0 })
        const two = parts(p)
        near(two[0].x, 8, "first")
        near(two[1].x, two[0].x + two[0].width, "touching")
    }

    // A panel too narrow for the keys and the usable size on one line puts the size on a line
    // of its own, whole, inside the panel and clear of the keys and of the sheet's drawing.
    function test_narrowReadoutIsShownWhole_data() {
        return [{ tag: "narrow", width: 200 }, { tag: "form side", width: 288 }]
    }

    function test_narrowReadoutIsShownWhole(data) {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: data.width, height: 250, sheetLength: 3000,
                                          sheetWidth: 1500, margin: 5 })
        const readout = item(p, "usableReadout")
        waitForRendering(p, 1000)
        compare(readout.text, "2990 × 1490 mm usable")
        verify(!readout.truncated, "not cut short")
        verify(readout.contentWidth <= readout.width + 0.5, "within its width")
        const box = readout.mapToItem(p, 0, 0, readout.width, readout.height)
        verify(box.x >= 0 && box.x + box.width <= p.width - 12 + 0.5, "inside the panel")
        verify(box.y + box.height <= p.height + 0.5, "inside the panel's foot")
        const keys = item(p, "legendKeys").mapToItem(p, 0, 0, item(p, "legendKeys").width,
                                                     item(p, "legendKeys").height)
        verify(box.y >= keys.y + keys.height, "under the keys")
        const sheet = item(p, "sheetBox")
        verify(box.y >= sheet.mapToItem(p, 0, sheet.height).y, "under the drawing")
    }

    // A readout with room to spare was cut by one character: its natural width is fractional
    // and the layout gives whole pixels.
    function test_readoutWithRoomIsWhole_data() {
        return [{ tag: "wide", width: 772 }, { tag: "form side", width: 330 }]
    }

    function test_readoutWithRoomIsWhole(data) {
        const p = createTemporaryObject(previewComponent, testCase,
                                        { width: data.width, height: 250, sheetLength: 1500,
                                          sheetWidth: 3000, margin: 5 })
        const readout = item(p, "usableReadout")
        waitForRendering(p, 1000)
        if (data.width > 500)
            verify(!readout.truncated, "not elided")
        verify(readout.x + readout.width <= p.width - 12 + 0.5, "inside the panel")
    }
}
