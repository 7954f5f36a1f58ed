import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"
import "qrc:/widgets/nestJobPanel.js" as Job

// The job panel's two forms over the fake controllers: the stock and parts of the next run,
// then the selected result sheet; its figures and display fallbacks by table.
TestCase {
    id: testCase
    name: "NestJobPanel"
    width: 400
    height: 900
    when: windowShown
    visible: true

    Component {
        id: panelComponent
        NestJobPanel {
            width: 330
            height: 860
            property var routes: []
            onNavigate: route => routes = routes.concat([route])
        }
    }

    function init() {
        nester.reset()
        nester.isRunning = false
        nester.isConsolidating = false
        nester.resultSheets = []
        nester.sheets = [stockRow("Sheet 1", 3000, 1500, true, true)]
        partImporter.parts = []
    }

    function stockRow(name, w, h, enabled, isDefault, extra) {
        const row = { name: name, width: w, height: h, thickness: 0, material: "",
                      enabled: enabled, isDefault: isDefault }
        for (const k in extra)
            row[k] = extra[k]
        return row
    }

    // A library row's prepared outline of a square `size` units wide.
    function square(size) {
        return { previewPath: "M0 0 L" + size + " 0 L" + size + " " + size + " L0 " + size + " Z",
                 previewWidth: size, previewHeight: size }
    }

    function libraryRow(fields, outline) {
        return Object.assign(fields, outline || {})
    }

    function makePanel(props) {
        const panel = createTemporaryObject(panelComponent, testCase, props || {})
        verify(panel !== null)
        return panel
    }

    function child(item, name) {
        const found = findChild(item, name)
        verify(found !== null, "no child " + name)
        return found
    }

    function specValue(panel, key) {
        return findChild(child(panel, "spec_" + key), "specValue")
    }

    function test_stockChoice_data() {
        return [
            { tag: "first enabled", rows: [["A", false, true], ["B", true, false], ["C", true, false]],
              expected: "B" },
            { tag: "none enabled: the default", rows: [["A", false, false], ["B", false, true]],
              expected: "B" },
            { tag: "none enabled, none default: the first",
              rows: [["A", false, false], ["B", false, false]], expected: "A" },
            { tag: "empty stock list", rows: [], expected: "No sheet" }
        ]
    }

    function test_stockChoice(data) {
        nester.sheets = data.rows.map(r => stockRow(r[0], 3000, 1500, r[1], r[2]))
        const panel = makePanel()
        compare(child(panel, "sheetName").text, data.expected)
        compare(child(panel, "kicker").text, "Stock for this run")
        if (data.rows.length === 0) {
            compare(specValue(panel, "size").text, "—")
            compare(specValue(panel, "material").text, "Not set")
            compare(specValue(panel, "thickness").text, "Not set")
            compare(child(panel, "proportionTile").visible, false)
        }
    }

    function test_proportionTile_data() {
        return [
            { tag: "landscape", w: 3000, h: 1500, tileH: 36, text: "2.0:1", size: "3000 × 1500 mm" },
            { tag: "portrait", w: 1500, h: 3000, tileH: 72, text: "1:2.0", size: "1500 × 3000 mm" },
            { tag: "strip", w: 3000, h: 250, tileH: 28, text: "12.0:1", size: "3000 × 250 mm" },
            { tag: "no height", w: 3000, h: 0, tileH: 36, text: "2.0:1", size: "3000 × 0 mm" },
            { tag: "rounded width", w: 1219.6, h: 1000, tileH: 59.0, text: "1.2:1",
              size: "1220 × 1000 mm" }
        ]
    }

    function test_proportionTile(data) {
        nester.sheets = [stockRow("S", data.w, data.h, true, true)]
        const panel = makePanel()
        const tile = child(panel, "proportionTile")
        compare(tile.width, 72)
        fuzzyCompare(tile.height, data.tileH, 0.05)
        compare(child(panel, "aspectLabel").text, data.text)
        compare(specValue(panel, "size").text, data.size)
    }

    // On a medium window the panel is 300 px wide, and a size such as "2500 × 1250 mm" did not
    // fit beside the label column and a 72 px tile: it was cut to "2500 × 125…". The tile now
    // narrows as far as the size needs, and keeps 72 px where the size fits beside it.
    function test_sizeIsNeverCutByTheTile_data() {
        return [
            { tag: "300, 2500 x 1250", width: 300, w: 2500, h: 1250, full: false },
            { tag: "300, 3000 x 1500", width: 300, w: 3000, h: 1500, full: false },
            { tag: "300, 1500 x 3000", width: 300, w: 1500, h: 3000, full: false },
            // Too narrow for the size beside the smallest tile: it takes two lines.
            { tag: "200, 3000 x 1500", width: 200, w: 3000, h: 1500, full: false },
            { tag: "330, 3000 x 1500", width: 330, w: 3000, h: 1500, full: true },
            { tag: "776, 12000 x 3000", width: 776, w: 12000, h: 3000, full: true }
        ]
    }

    function test_sizeIsNeverCutByTheTile(data) {
        nester.sheets = [stockRow("S", data.w, data.h, true, true)]
        // Made wider first, as a window that is opened and then laid out narrows its panel.
        const panel = makePanel({ width: data.width + 220 })
        waitForRendering(panel)
        panel.width = data.width
        waitForRendering(panel)
        const size = specValue(panel, "size")
        verify(!size.truncated, size.text + " is cut")
        // A wrapped size pushes the rows below it down instead of drawing over them.
        const sizeRow = child(panel, "spec_size")
        const below = child(panel, "spec_material")
        verify(size.y + size.contentHeight <= sizeRow.height + 0.5,
               "the size's " + size.lineCount + " lines leave its row")
        verify(sizeRow.mapToItem(panel, 0, sizeRow.height).y <= below.mapToItem(panel, 0, 0).y + 0.5,
               "the size's row runs into the material's")
        const tile = child(panel, "proportionTile")
        verify(tile.width >= 44 && tile.width <= 72, "tile " + tile.width)
        if (data.full)
            compare(tile.width, 72)
        else
            verify(tile.width < 72)
        // Still the sheet's shape, within the tile's height limits.
        fuzzyCompare(tile.height, Math.max(28, Math.min(72, tile.width * data.h / data.w)), 0.05)
    }

    // Regression: four margins of two and three figures wrapped to three lines at 1280 × 800,
    // but their row kept the height of two, so the last line was drawn under Change Sheet.
    function test_aMarginOfThreeLinesPushesWhatFollowsDown() {
        nester.sheets = [stockRow("Plate 3000x1500 S235", 2440, 1220, true, true,
                                  { thickness: 2, material: "Mild Steel" })]
        const panel = makePanel({ width: 300, partGap: 8,
                                  edgeMarginText: "T\u00a0100 · R\u00a015 · B\u00a020 · L\u00a025\u00a0mm" })
        waitForRendering(panel)
        const value = specValue(panel, "margin")
        verify(value.lineCount >= 3, "lines " + value.lineCount)
        const row = child(panel, "spec_margin")
        verify(value.contentHeight <= row.height + 0.5, "the margin's lines leave its row")
        verify(row.mapToItem(panel, 0, row.height).y
               <= child(panel, "changeSheetButton").mapToItem(panel, 0, 0).y + 0.5,
               "the margin runs under Change Sheet")
    }

    function test_specValuesAndStyles() {
        nester.sheets = [stockRow("S", 3000, 1500, true, true, { thickness: 2.5, material: "S235" })]
        const panel = makePanel({ partGap: 5, edgeMargin: 10 })
        compare(specValue(panel, "thickness").text, "2.5 mm")
        compare(specValue(panel, "material").text, "S235")
        verify(specValue(panel, "material").font.bold)
        compare(specValue(panel, "gap").text, "5.00 mm")
        compare(specValue(panel, "gap").font.family, Theme.fontMono)
        compare(specValue(panel, "margin").text, "10.00 mm")
        panel.edgeMarginText = "T 5 · R 10 · B 5 · L 10 mm"
        compare(specValue(panel, "margin").text, "T 5 · R 10 · B 5 · L 10 mm")
        compare(specValue(panel, "margin").font.family, Theme.fontMono)

        nester.sheets = [stockRow("S", 3000, 1500, true, true)]
        const notSet = specValue(panel, "thickness")
        compare(notSet.text, "Not set")
        compare(String(notSet.color), String(Theme.faint))
        compare(notSet.font.bold, false)
    }

    function test_bands_data() {
        return [
            { tag: "0.70", value: 0.70, band: "success" },
            { tag: "0.6999", value: 0.6999, band: "warning" },
            { tag: "0.50", value: 0.50, band: "warning" },
            { tag: "0.4999", value: 0.4999, band: "danger" }
        ]
    }

    function test_bands(data) {
        compare(Job.utilBand(data.value), data.band)
        nester.resultSheets = [{ name: "S", width: 3000, height: 1500, utilization: data.value,
                                 parts: 3, partMix: [] }]
        const panel = makePanel({ resultSheetIndex: 0 })
        compare(String(panel.utilColor), String(Theme[data.band]))
        compare(String(child(panel, "utilFigure").color), String(Theme[data.band]))
    }

    function test_formatArea_data() {
        return [
            { tag: "m²", mm2: 1234567, text: "1.23 m²" },
            { tag: "small but positive", mm2: 4999, text: "0.00 m²" },
            { tag: "zero", mm2: 0, text: "—" },
            { tag: "not a number", mm2: "x", text: "—" }
        ]
    }

    function test_formatArea(data) {
        compare(Job.formatArea(data.mm2), data.text)
    }

    // Before a run: the selected importer rows that did not fail; quantities below 1 count 1.
    function test_partsBeforeARun() {
        partImporter.parts = [
            libraryRow({ partId: "a", name: "Issues kept", qty: 12, selected: true, partStatus: "issues" }, square(10)),
            libraryRow({ partId: "b", name: "Failed", qty: 12, selected: true, partStatus: "failed" }),
            libraryRow({ partId: "c", name: "Unselected", qty: 12, selected: false, partStatus: "loaded" }),
            libraryRow({ partId: "d", name: "Zero", qty: 0, selected: true, partStatus: "loaded" }, square(5)),
            libraryRow({ partId: "e", name: "Twelve", qty: 12, selected: true, partStatus: "loaded" }, square(5))
        ]
        const panel = makePanel()
        compare(panel.partRows.map(r => r.name), ["Issues kept", "Zero", "Twelve"])
        compare(child(panel, "countLabel").text, "25 parts")
        compare(child(panel, "partsHeading").text, "Parts to Nest")
        tryVerify(() => findChild(panel, "partRow1") !== null)
        compare(findChild(findChild(panel, "partRow1"), "rowQty").text, "1")
        compare(child(panel, "partsButton").text, "View All Parts")

        partImporter.parts = partImporter.parts.filter(p => p.partId === "e")
        compare(child(panel, "countLabel").text, "12 parts")
        partImporter.parts = [{ partId: "f", name: "One", qty: 1, selected: true, partStatus: "loaded" }]
        compare(child(panel, "countLabel").text, "1 parts")
    }

    function test_emptyPartsAndButtons() {
        const panel = makePanel()
        verify(child(panel, "emptyParts").visible)
        compare(child(panel, "partsList").visible, false)
        compare(child(panel, "partsButton").text, "Go to Parts Library")
        mouseClick(child(panel, "partsButton"))
        mouseClick(child(panel, "changeSheetButton"))
        compare(panel.routes, ["parts", "sheets"])

        nester.isRunning = true
        compare(child(panel, "partsButton").visible, false)
        compare(child(panel, "changeSheetButton").visible, false)
    }

    // After a run: the sheet as cut, its figures and its part mix with the library's outlines.
    function test_resultForm() {
        partImporter.parts = [
            libraryRow({ partId: "id1", name: "Twin", qty: 3, selected: true, partStatus: "loaded" }, square(10)),
            libraryRow({ partId: "id2", name: "Twin", qty: 3, selected: true, partStatus: "loaded" }, square(20))
        ]
        nester.sheets = [stockRow("Stock now", 2000, 1000, true, true)]
        nester.resultSheets = [{ name: "Sheet 1 (#3)", width: 3000, height: 1500, thickness: 3,
                                 material: "S235", utilization: 0.5, parts: 7,
                                 partMix: [{ key: "id2", name: "Twin", count: 4 },
                                           { key: "name:Twin", name: "Twin", count: 2 },
                                           { key: "gone", name: "Removed part", count: 1 }] }]
        const panel = makePanel({ resultSheetIndex: 0 })
        compare(child(panel, "kicker").text, "Selected sheet")
        compare(child(panel, "sheetName").text, "Sheet 1 (#3)")
        compare(specValue(panel, "size").text, "3000 × 1500 mm")
        compare(specValue(panel, "thickness").text, "3.0 mm")
        compare(child(panel, "utilFigure").text, "50.0")
        compare(findChild(child(panel, "figure_placed"), "figureValue").text, "7")
        compare(findChild(child(panel, "figure_area"), "figureValue").text, "2.25 m²")
        compare(child(panel, "partsHeading").text, "Parts on This Sheet")
        compare(child(panel, "countLabel").text, "7 parts")
        compare(panel.partRows.map(r => r.previewPath !== "" ? r.previewWidth : -1), [20, 10, -1],
                "by id, the first row of the name, and none for a part the library lost")
        compare(child(panel, "partsButton").visible, false)
        compare(child(panel, "changeSheetButton").visible, false)
        compare(child(panel, "aspectLabel").visible, false)
        verify(child(panel, "tileFill").visible)
    }

    function test_outOfRangeIndexFallsBack_data() {
        return [
            { tag: "index 0, empty result", sheets: 0, index: 0 },
            { tag: "index equal to the length", sheets: 1, index: 1 }
        ]
    }

    function test_outOfRangeIndexFallsBack(data) {
        const list = []
        for (let i = 0; i < data.sheets; ++i)
            list.push({ name: "R", width: 100, height: 100, utilization: 0.5, parts: 1 })
        nester.resultSheets = list
        const panel = makePanel({ resultSheetIndex: data.index })
        compare(panel.showingResult, false)
        compare(child(panel, "kicker").text, "Stock for this run")
    }

    function test_emptyResultSheet() {
        nester.resultSheets = [{ name: "", width: 3000, height: 1500 }]
        const panel = makePanel({ resultSheetIndex: 0 })
        compare(child(panel, "sheetName").text, "Selected Sheet")
        compare(child(panel, "utilFigure").text, "0.0")
        compare(findChild(child(panel, "figure_placed"), "figureValue").text, "0")
        compare(findChild(child(panel, "figure_area"), "figureValue").text, "—")
        compare(child(panel, "utilFill").width, 6, "a nearly empty sheet still shows a rounded bar")
        compare(child(panel, "tileFill").height, 0)
        verify(child(panel, "emptyParts").visible)
    }

    function test_namesFromOutsideArePlainText() {
        const markup = "<b>x</b><img src=\"y.png\">"
        partImporter.parts = [{ partId: "a", name: markup, qty: 1, selected: true, partStatus: "loaded" }]
        nester.sheets = [stockRow(markup, 3000, 1500, true, true, { material: markup })]
        const panel = makePanel()
        compare(child(panel, "sheetName").textFormat, Text.PlainText)
        compare(child(panel, "sheetName").text, markup)
        compare(specValue(panel, "material").textFormat, Text.PlainText)
        tryVerify(() => findChild(panel, "partRow0") !== null)
        const name = findChild(findChild(panel, "partRow0"), "rowName")
        compare(name.textFormat, Text.PlainText)
        compare(name.text, markup)
    }
}
