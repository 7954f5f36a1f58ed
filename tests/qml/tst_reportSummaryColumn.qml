import QtQuick
import QtTest
import "qrc:/theme"
import "data"
import "data/reportFixture.js" as Fx

// The report's right-hand column: the sheet's summary and dial, its cut, its weights with the
// reasons a sheet cannot be weighed, the job totals and the job's details, with and without the
// controller.
TestCase {
    id: testCase
    name: "ReportSummaryColumn"
    width: 1700
    height: 1300
    when: windowShown
    visible: true

    Component {
        id: hostComponent
        ReportHost {
            width: 1600
            height: 1200
        }
    }

    function init() {
        failOnWarning(/Binding loop/)
        Theme.windowWidth = 1920
        nester.spacing = 5
        nester.resultSpacing = 5
        nester.minReusableRemnant = 200
        nester.currentJobName = ""
        partImporter.parts = [Fx.part("p1", "Bracket")]
    }

    function cleanup() {
        Theme.windowWidth = 1440
        nester.currentJobName = ""
        nester.minReusableRemnant = 0
        partImporter.parts = []
    }

    function part(root, name) {
        const item = findChild(root, name)
        verify(item !== null, name)
        return item
    }

    function value(host, row) {
        return part(part(host, row), "value").text
    }

    function makeHost(sheets, extra) {
        const props = { sheets: sheets }
        for (const k in extra)
            props[k] = extra[k]
        const host = createTemporaryObject(hostComponent, testCase, props)
        verify(host !== null)
        waitForRendering(host)
        return host
    }

    function one(extra) {
        return [Fx.sheet([Fx.mixEntry("p1", "Bracket", 3)], extra)]
    }

    // The visible descendants of root with that object name, in order.
    function collect(root, name) {
        const out = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const c = item.children[i]
                if (c.objectName === name && c.visible)
                    out.push(c)
                else
                    walk(c)
            }
        }
        walk(root)
        return out
    }

    // The weight rows shown, as key and value.
    function weightRows(host) {
        return collect(part(host, "weightCard"), "weightRow")
               .map(c => [part(c, "key").text, part(c, "value").text])
    }

    // Nest length and remnant add up to the sheet's length as both are shown.
    function test_remnant_data() {
        return [{ tag: "halves of both", width: 2000, extent: 1121.5, length: "1,122 mm",
                  text: "878 mm" },
                { tag: "a sheet length of a fraction", width: 2500.4, extent: 1000.4,
                  length: "1,000 mm", text: "1,500 mm" },
                { tag: "under 1 mm", width: 3000, extent: 2999.2, length: "2,999 mm", text: "—" },
                { tag: "nest past the sheet", width: 3000, extent: 3000.6, length: "3,001 mm",
                  text: "—" },
                { tag: "no nest length: the remnant given", width: 3000, extent: undefined,
                  remnant: 1234, text: "1,234 mm" },
                { tag: "nothing to tell", width: 3000, extent: undefined, remnant: undefined,
                  text: "—" }]
    }

    function test_remnant(data) {
        // The controller's remnant is the sheet's length less the nest's, unrounded.
        const remnant = data.extent !== undefined ? Math.max(0, data.width - data.extent)
                                                  : data.remnant
        const host = makeHost(one({ width: data.width, nestExtent: data.extent,
                                    remnant: remnant }))
        if (data.length !== undefined)
            compare(value(host, "nestLengthRow"), data.length)
        compare(value(host, "remnantRow"), data.text)
    }

    function test_sheetSummaryRows() {
        const host = makeHost(one({ width: 3000.4, height: 1499.6, nestNo: 2, nestCount: 13,
                                    nestQty: 1, estSeconds: 130515 / 30, nestEfficiency: 0.8123,
                                    utilization: 0.25 }),
                              { positionText: "Nest 2 of 13" })
        compare(value(host, "sizeRow"), "3000 × 1500 mm")
        compare(value(host, "materialRow"), "Steel")
        compare(value(host, "thicknessRow"), "2.0 mm")
        compare(value(host, "nestRow"), "2 of 13")
        compare(value(host, "quantityRow"), "1 sheet(s)")
        verify(Qt.colorEqual(part(part(host, "quantityRow"), "value").color, Theme.text))
        compare(value(host, "nestLengthRow"), "2,100 mm")
        compare(value(host, "efficiencyRow"), "81.2%")
        compare(value(host, "timeRow"), "1h 12min 30.5s")
        compare(part(host, "positionLabel").text, "Nest 2 of 13")
        compare(part(part(host, "sheetAreaTile"), "figure").text, "4,499,400 mm²")
        compare(part(part(host, "sheetAreaTile"), "squareMetres").text, "(4.50 m²)")
        compare(part(part(host, "usedAreaTile"), "figure").text, "1,124,850 mm²")
        compare(part(host, "dialText").text, "25.0%")
        compare(part(part(host, "totalPartsTile"), "figure").text, "3")
        compare(part(part(host, "uniquePartsTile"), "figure").text, "1")
        compare(part(part(host, "cutTile"), "figure").text, "1,800")
    }

    function test_ungroupedSheetHidesNestAndQuantity() {
        const host = makeHost(one({ nestExtent: undefined, estSeconds: undefined }))
        const nest = part(host, "nestRow")
        const qty = part(host, "quantityRow")
        verify(!nest.visible && !qty.visible)
        // The hidden rows leave no gap.
        const above = part(host, "thicknessRow")
        compare(part(host, "nestLengthRow").y, above.y + above.height + Theme.space3)
        compare(value(host, "nestLengthRow"), "0 mm")
        compare(value(host, "timeRow"), "0min 0.0s")
    }

    function test_withoutASheet() {
        const host = makeHost(one(), { currentSheet: 5 })
        for (const row of ["sizeRow", "nestLengthRow", "remnantRow", "efficiencyRow", "timeRow"])
            compare(value(host, row), "—", row)
        compare(value(host, "materialRow"), "Not set")
        compare(value(host, "thicknessRow"), "Not set")
        compare(part(host, "dialText").text, "—")
        verify(!part(host, "weightWarning").visible)
        compare(weightRows(host).length, 0)
    }

    function test_dialRepaintsAsItsFigureAndColoursChange() {
        const host = makeHost(one({ utilization: 0 }))
        const dial = part(host, "dial")
        compare(dial.arc, null)
        host.sheets = one({ utilization: 0.25 })
        fuzzyCompare(dial.arc.end, 0, 1e-12)
        compare(dial.radius, 47)
        host.sheets = one({ utilization: 1 })
        fuzzyCompare(dial.arc.end - dial.arc.start, 2 * Math.PI, 1e-12)
        const before = String(dial.trackColor)
        Theme.darkMode = !Theme.darkMode
        verify(String(dial.trackColor) !== before, "the track follows the theme")
        Theme.darkMode = !Theme.darkMode
    }

    function test_cutCard() {
        partImporter.parts = [Fx.part("p1", "Bracket", { contourCut: 1000, holeCut: 234.5 })]
        const host = makeHost(one())
        const card = part(host, "cutCard")
        compare(part(card, "cutTotal").text, "3,704 mm")
        const rows = collect(card, "cutRow")
        const values = rows.map(c => part(c, "cutValue").text)
        const shares = rows.map(c => part(c, "cutShare").text)
        compare(values, ["3,000", "704"])
        compare(shares, ["81.0%", "19.0%"])
    }

    function test_weightRows_data() {
        return [
            { tag: "no remnant kept", kept: false,
              rows: [["Sheet", "70.7 kg"], ["Parts", "35.3 kg"], ["Scrap", "35.4 kg"],
                     ["Charged", "70.7 kg"]] },
            { tag: "remnant kept", kept: true,
              rows: [["Sheet", "70.7 kg"], ["Parts", "35.3 kg"], ["Scrap", "25.4 kg"],
                     ["Remnant to stock", "10.0 kg"], ["Charged", "60.7 kg"]] }
        ]
    }

    function test_weightRows(data) {
        const host = makeHost(one({ remnantKept: data.kept, remnantWeight: data.kept ? 9.96 : 0,
                                    scrapWeight: 35.36,
                                    chargedWeight: data.kept ? 60.69 : 70.65 }))
        compare(weightRows(host), data.rows)
        verify(part(host, "densityLabel").visible)
        compare(part(host, "densityLabel").text, "7.85 g/cm³")
        verify(!part(host, "weightWarning").visible)
        verify(!part(host, "repeatRow").visible, "a layout cut once")
    }

    function test_layoutCutSeveralTimes() {
        const five = []
        for (let i = 0; i < 5; ++i)
            five.push(one({ nestNo: 1, nestCount: 1, nestQty: 5, nestFirst: i === 0,
                            chargedWeight: 12.34 })[0])
        const host = makeHost(five)
        compare(value(host, "quantityRow"), "5 sheet(s)")
        verify(Qt.colorEqual(part(part(host, "quantityRow"), "value").color, Theme.primary))
        verify(part(host, "repeatRow").visible)
        compare(part(host, "repeatKey").text, "Charged × 5 sheets")
        compare(part(host, "repeatValue").text, "61.7 kg")
        compare(part(part(host, "jobChargedTile"), "figure").text, "61.7 kg")
        compare(value(host, "sheetsUsedRow"), "5")
        compare(value(host, "partsNestedRow"), "15")
    }

    function test_whyASheetCannotBeWeighed_data() {
        return [
            { tag: "no thickness", extra: { thickness: 0 },
              text: "This sheet has no thickness, so it cannot be weighed." },
            { tag: "no material, no density", extra: { material: "", density: 0 },
              text: "No density is known for \"this material\". Set one on the sheet in Sheet Setup." },
            { tag: "material without density", extra: { material: "<b>Ti</b>", density: 0 },
              text: "No density is known for \"<b>Ti</b>\". Set one on the sheet in Sheet Setup." }
        ]
    }

    function test_whyASheetCannotBeWeighed(data) {
        const extra = { weightKnown: false, sheetWeight: -1, partWeight: -1, chargedWeight: -1 }
        for (const k in data.extra)
            extra[k] = data.extra[k]
        const host = makeHost(one(extra))
        const warning = part(host, "weightWarning")
        verify(warning.visible)
        compare(warning.text, data.text)
        compare(warning.textFormat, Text.PlainText)
        compare(weightRows(host).length, 0)
        verify(!part(host, "densityLabel").visible)
        verify(!part(host, "repeatRow").visible)
    }

    function test_noSheetWeighedLeavesTheJobTotalsOpen() {
        const sheets = []
        for (let i = 0; i < 5; ++i)
            sheets.push(one({ weightKnown: false, thickness: 0, sheetWeight: -1, partWeight: -1,
                              chargedWeight: -1 })[0])
        const host = makeHost(sheets)
        for (const tile of ["jobStockTile", "jobPartsTile", "jobChargedTile"])
            compare(part(part(host, tile), "figure").text, "—", tile)
        compare(part(host, "weightNote").text,
                "Area × thickness × density. Charged leaves out a remnant of 200 mm or more, "
                + "which goes back to stock. 5 sheet(s) could not be weighed and are not in the "
                + "job totals.")
    }

    function test_jobTotalsOfTheSheetsThatCouldBeWeighed() {
        const sheets = one({ sheetWeight: 10, partWeight: 4, chargedWeight: 9 })
                       .concat(one({ weightKnown: false }))
        nester.minReusableRemnant = 349.6
        const host = makeHost(sheets)
        compare(part(part(host, "jobStockTile"), "figure").text, "10.0 kg")
        compare(part(part(host, "jobPartsTile"), "figure").text, "4.0 kg")
        compare(part(part(host, "jobChargedTile"), "figure").text, "9.0 kg")
        compare(part(host, "weightNote").text,
                "Area × thickness × density. Charged leaves out a remnant of 350 mm or more, "
                + "which goes back to stock. 1 sheet(s) could not be weighed and are not in the "
                + "job totals.")
    }

    function test_jobDetails() {
        const host = makeHost(one())
        compare(value(host, "jobNameRow"), "Unsaved")
        compare(value(host, "spacingRow"), "5.0 mm")
        nester.currentJobName = "<i>Order</i> 42"
        nester.resultSpacing = 2.25
        const name = part(part(host, "jobNameRow"), "value")
        compare(name.text, "<i>Order</i> 42")
        compare(name.textFormat, Text.PlainText)
        compare(value(host, "spacingRow"), "2.3 mm")
        // The job's spacing edited after the nest: the row keeps what the layout was made with.
        nester.spacing = 8
        compare(value(host, "spacingRow"), "2.3 mm")
        compare(part(host, "materialRow").children[1].textFormat, Text.PlainText)
    }

    function test_withoutTheController() {
        nester.currentJobName = "Order 42"
        nester.minReusableRemnant = 500
        const host = makeHost(one(), { hasEngine: false })
        compare(value(host, "jobNameRow"), "Unsaved")
        compare(value(host, "spacingRow"), "—")
        verify(part(host, "weightNote").text.indexOf("a remnant of 200 mm or more") > 0)
    }

    function test_hiddenOnACompactWindow() {
        const host = makeHost(one())
        const column = part(host, "summaryColumn")
        verify(column.visible)
        Theme.windowWidth = 700
        verify(!column.visible)
        Theme.windowWidth = 1920
        verify(column.visible)
    }
}
