import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/pages"

// The sheet setup page with the harness's fakes: the way on to nesting, the inline form slot,
// the preset cards and their actions, the grid's columns and the preview panel.
TestCase {
    id: testCase
    name: "SheetSetupPage"
    width: 1300
    height: 1000
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        SheetSetupPage { width: 1196; height: 900 }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: plainProbe
        Text { textFormat: Text.PlainText }
    }

    // The first-run library as the store seeds it.
    function seeded() {
        return [
            { presetId: "MS-STD", name: "MS Standard", material: "Mild Steel", materialShort: "MS",
              length: 2500, width: 1250, thickness: "2", margin: 5, gap: 5, isDefault: true, favorite: true },
            { presetId: "SS-STD", name: "SS Standard", material: "Stainless Steel", materialShort: "SS",
              length: 3000, width: 1500, thickness: "3", margin: 5, gap: 5, isDefault: false, favorite: false },
            { presetId: "AL-THIN", name: "Aluminium Thin", material: "Aluminium", materialShort: "Aluminium",
              length: 2500, width: 1250, thickness: "1.5", margin: 3, gap: 4, isDefault: false, favorite: false }
        ]
    }

    function preset(id, extra) {
        const p = { presetId: id, name: id, material: "Mild Steel", materialShort: "MS",
                    length: 2000, width: 1000, thickness: "2", margin: 5, gap: 5, isDefault: false }
        for (const key in extra)
            p[key] = extra[key]
        return p
    }

    function init() {
        Theme.windowWidth = 1440
        MockBackend.sheetPresets = seeded()
        harness.clearSettings()
        nester.reset()
        partImporter.parts = []
    }

    function cleanup() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
    }

    function makePage(props) {
        const page = createTemporaryObject(pageComponent, testCase, props || {})
        verify(page)
        waitForRendering(page, 1000)
        return page
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function cards(page) {
        const repeater = item(page, "presetRepeater")
        const out = []
        for (let i = 0; i < repeater.count; ++i)
            out.push(repeater.itemAt(i))
        return out
    }

    function shownTexts(root) {
        const out = []
        const walk = it => {
            if (!it.visible)
                return
            if (it.textFormat !== undefined && it.elide !== undefined && it.text !== undefined)
                out.push(it.text)
            for (let i = 0; i < it.children.length; ++i)
                walk(it.children[i])
        }
        walk(root)
        return out
    }

    function ids() { return MockBackend.sheetPresets.map(p => p.presetId) }

    // ----- header and page functions -----

    function test_continueNeedsAPreset() {
        const page = makePage()
        const button = item(page, "continueButton")
        verify(button.enabled)
        MockBackend.sheetPresets = []
        verify(!button.enabled)
        MockBackend.sheetPresets = [preset("ONE", { isDefault: true })]
        verify(button.enabled)
    }

    function test_continueToNest_data() {
        return [{ tag: "with parts", parts: 2, adopt: 1 }, { tag: "empty library", parts: 0, adopt: 0 }]
    }

    function test_continueToNest(data) {
        const rows = []
        for (let i = 0; i < data.parts; ++i)
            rows.push({ name: "P" + i, partStatus: "loaded", qty: 1 })
        partImporter.parts = rows
        const page = makePage()
        const spy = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "navigate" })
        let lateCalls = 0
        const watch = () => { if (spy.count > 0) ++lateCalls }
        nester.called.connect(watch)
        mouseClick(item(page, "continueButton"))
        nester.called.disconnect(watch)
        compare(lateCalls, 0, "no controller call after the navigation")
        compare(nester.callCount("adoptImportedParts"), data.adopt)
        const names = nester.calls.map(c => c.name)
        if (data.adopt)
            compare(names[0], "adoptImportedParts", "adopted first")
        // The default preset reaches sheet row 0.
        compare(nester.lastArgs("setSheetName"), [0, "MS Standard"])
        compare(nester.lastArgs("setSheetSize"), [0, 2500, 1250])
        verify(names.indexOf("setSheetName") > (data.adopt ? 0 : -1))
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "nest")
    }

    function test_partsStepNavigates() {
        const page = makePage()
        const spy = createTemporaryObject(spyComponent, testCase, { target: page, signalName: "navigate" })
        const bar = item(page, "workflowBar")
        const target = findChild(findChild(bar, "step0"), "clickTarget")
        mouseClick(target)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "parts")
        // Later steps cannot be reached from here.
        mouseClick(findChild(findChild(bar, "step2"), "clickTarget"))
        compare(spy.count, 1)
    }

    function test_formSlotAndDialogs() {
        const page = makePage()
        const slot = item(page, "formSlot")
        const form = item(page, "sheetDialog")
        compare(form.parent, slot)
        verify(!form.visible)
        compare(slot.height, 0)

        page.openEditDialog(MockBackend.sheetPresets[1])
        verify(form.visible)
        compare(page.editingId, "SS-STD")
        compare(form.fName, "SS Standard")
        verify(form.height > 0)
        compare(slot.height, form.height)

        // Over an open form: no question, the other preset takes its place.
        page.openEditDialog(MockBackend.sheetPresets[2])
        compare(page.editingId, "AL-THIN")
        compare(form.fName, "Aluminium Thin")
        page.openAddDialog()
        compare(page.editingId, "")
        compare(form.fName, "Sheet 1")
        verify(form.visible)

        form.close()
        verify(!form.visible)
        compare(slot.height, 0)
        compare(page.editingId, "")
    }

    function test_revealFormJumpsToTheTop() {
        MockBackend.sheetPresets = seeded().concat(seeded().map((p, i) => preset("X" + i)))
                                            .concat(seeded().map((p, i) => preset("Y" + i)))
        const page = makePage({ height: 500 })
        const flick = item(page, "pageFlick")
        verify(flick.contentHeight > flick.height)
        flick.contentY = flick.contentHeight - flick.height
        verify(flick.contentY > 0)
        const last = cards(page)[cards(page).length - 1]
        mouseClick(findChild(last, "editAction"))
        compare(flick.contentY, 0)
        compare(page.editingId, last.preset.presetId)
        verify(item(page, "sheetDialog").visible)
    }

    function test_notifyWithoutWindow() {
        const page = makePage()
        page.notify("Sheet name already used", 2)
        verify(true, "no error")
    }

    // ----- preset cards -----

    function test_firstRunDefaultCard() {
        const page = makePage()
        const card = cards(page)[0]
        verify(card.isDefault)
        const texts = shownTexts(card)
        for (const s of ["MS Standard", "Mild Steel sheet", "2500 \u00D7 1250", "mm", "IN USE", "MS",
                         "2 mm", "Margin 5 mm", "Gap 5 mm"])
            verify(texts.includes(s), "'" + s + "' not among " + JSON.stringify(texts))
        compare(card.level, 2)
        compare(card.border.width, Theme.borderWidthFocus)
        verify(!cards(page)[1].isDefault)
        verify(!item(cards(page)[1], "inUsePill").visible)
    }

    function test_cardFields_data() {
        return [
            { tag: "default as text", extra: { isDefault: "true" }, isDefault: false },
            { tag: "portrait kept", extra: { length: 1500, width: 3000 }, size: "1500 \u00D7 3000" },
            { tag: "missing fields", extra: { material: undefined, materialShort: undefined,
                                              thickness: undefined, gap: undefined, length: undefined },
              material: " sheet", chips: ["", " mm"], gap: "Gap 0 mm", size: "0 \u00D7 1000" },
            { tag: "per-side margins", extra: { margins: { top: 10, right: 3, bottom: 10, left: 3 } },
              margin: "Margin 3\u201310 mm" }
        ]
    }

    function test_cardFields(data) {
        MockBackend.sheetPresets = [preset("A", { isDefault: true }), preset("B", data.extra)]
        const page = makePage()
        const card = cards(page)[1]
        if (data.isDefault !== undefined) {
            compare(card.isDefault, data.isDefault)
            verify(!item(card, "inUsePill").visible)
            compare(page.activePreset.presetId, "A")
        }
        if (data.size)
            compare(item(card, "cardSize").text, data.size)
        if (data.material)
            compare(item(card, "cardMaterial").text, data.material)
        if (data.chips) {
            compare(item(card, "materialChip").label, data.chips[0])
            compare(item(card, "materialChip").width, 12, "an empty pill")
            compare(item(card, "thicknessChip").label, data.chips[1])
        }
        if (data.gap)
            compare(item(card, "gapText").text, data.gap)
        if (data.margin)
            compare(item(card, "marginText").text, data.margin)
    }

    function test_marginToolTipOnlyForPerSideMargins() {
        MockBackend.sheetPresets = [preset("A", { isDefault: true }),
                                    preset("B", { margins: { top: 10, right: 3, bottom: 10, left: 3 } })]
        const page = makePage()
        const uniform = item(cards(page)[0], "marginText")
        const perSide = item(cards(page)[1], "marginText")
        const tip = item(cards(page)[1], "marginToolTip")
        mouseMove(perSide, 5, perSide.height / 2)
        tryCompare(tip, "visible", true, 3000)
        compare(tip.text, "Margin per side: T\u00a010 \u00B7 R\u00a03 \u00B7 B\u00a010 \u00B7 L\u00a03\u00a0mm")
        mouseMove(uniform, 5, uniform.height / 2)
        tryCompare(tip, "visible", false, 3000)
        verify(!item(cards(page)[0], "marginToolTip").visible)
    }

    // A job keeping its own sheet shows that sheet in the preview, not the default preset's:
    // its size, stock, part gap and edge margins.
    function test_aJobKeepingItsOwnSheetShowsItInThePreview() {
        const kept = { sheets: nester.sheets, spacing: nester.spacing,
                       edgeMargins: nester.edgeMargins, edgeMargin: nester.edgeMargin }
        try {
            nester.currentJobId = "j1"
            nester.jobPresetId = ""
            nester.sheets = [{ row: 0, name: "Offcut", width: 1200, height: 800, thickness: 4,
                               material: "Brass", quantity: 1, autoQuantity: true, enabled: true,
                               isDefault: true }]
            nester.spacing = 7
            nester.edgeMargins = { left: 2, top: 2, right: 2, bottom: 2 }
            nester.edgeMargin = 2
            const page = makePage()
            const drawing = item(page, "specPreview")
            compare([drawing.sheetLength, drawing.sheetWidth], [1200, 800])
            compare([drawing.material, drawing.thickness, drawing.gap], ["Brass", "4", 7])
            compare([drawing.marginTop, drawing.marginLeft], [2, 2])
            compare(item(page, "previewName").text, "This job's own sheet \u00B7 Offcut")
            verify(shownTexts(item(page, "previewStats")).indexOf("Brass") >= 0)

            // Back on a preset, the preview shows the preset.
            nester.jobPresetId = "SS-STD"
            compare(item(page, "previewName").text, "SS Standard")
        } finally {
            nester.jobPresetId = ""
            nester.currentJobId = ""
            for (const key in kept)
                nester[key] = kept[key]
        }
    }

    function test_clicksOnCards() {
        const page = makePage()
        const before = harness.settingsFileText()
        const list = MockBackend.sheetPresets
        // The default card: neither the card nor its star change anything.
        mouseClick(cards(page)[0], 200, 120)
        mouseClick(findChild(cards(page)[0], "starAction"))
        verify(MockBackend.sheetPresets === list, "no new list")
        compare(harness.settingsFileText(), before)
        // Another card becomes the default and keeps its place; the preview follows.
        mouseClick(cards(page)[2], 200, 120)
        compare(ids(), ["MS-STD", "SS-STD", "AL-THIN"])
        verify(cards(page)[2].isDefault)
        verify(!cards(page)[0].isDefault)
        compare(page.activePreset.presetId, "AL-THIN")
        compare(item(page, "previewName").text, "Aluminium Thin")
        compare(appSettings.value("SheetPresets/defaultPresetId"), "AL-THIN")
    }

    function openMenu(card) {
        const more = findChild(card, "moreAction")
        mouseClick(more)
        const menu = findChild(card, "cardMenu")
        tryCompare(menu, "opened", true, 2000)
        return menu
    }

    function test_menuEntries_data() {
        return [
            { tag: "single default preset", list: [preset("ONE", { isDefault: true })], card: 0,
              setDefault: false, remove: false },
            { tag: "other card", list: null, card: 1, setDefault: true, remove: true },
            { tag: "default card of many", list: null, card: 0, setDefault: false, remove: true }
        ]
    }

    function test_menuEntries(data) {
        if (data.list)
            MockBackend.sheetPresets = data.list
        const page = makePage()
        const card = cards(page)[data.card]
        const menu = openMenu(card)
        compare(findChild(card, "setDefaultEntry").enabled, data.setDefault)
        verify(findChild(card, "duplicateEntry").enabled)
        compare(findChild(card, "deleteEntry").enabled, data.remove)
        menu.close()
    }

    function test_duplicateAndDeleteActOnTheCardsPreset() {
        const page = makePage()
        openMenu(cards(page)[1])
        const duplicate = findChild(cards(page)[1], "duplicateEntry")
        mouseClick(duplicate)
        compare(MockBackend.sheetPresets.length, 4)
        compare(MockBackend.sheetPresets[2].name, "SS Standard (copy)")
        verify(!MockBackend.sheetPresets[2].isDefault)
        waitForRendering(page, 1000)
        compare(cards(page).length, 4)
        compare(cards(page)[2].preset.name, "SS Standard (copy)")

        // Deleting the default at once, by its id; the first remaining preset takes over.
        openMenu(cards(page)[0])
        mouseClick(findChild(cards(page)[0], "deleteEntry"))
        compare(MockBackend.sheetPresets.length, 3)
        compare(ids()[0], "SS-STD")
        waitForRendering(page, 1000)
        verify(cards(page)[0].isDefault)
    }

    function test_nameIsPlainText() {
        MockBackend.sheetPresets = [preset("A", { isDefault: true, name: "<b>x</b>", material: "<i>y</i>" })]
        const page = makePage()
        const title = item(cards(page)[0], "cardTitle")
        compare(title.text, "<b>x</b>")
        const probe = createTemporaryObject(plainProbe, testCase, { text: "<b>x</b>", font: title.font })
        fuzzyCompare(title.contentWidth, probe.contentWidth, 1)
        const name = item(page, "previewName")
        const probe2 = createTemporaryObject(plainProbe, testCase, { text: "<b>x</b>", font: name.font })
        fuzzyCompare(name.contentWidth, probe2.contentWidth, 1)
        const material = item(cards(page)[0], "cardMaterial")
        const probe3 = createTemporaryObject(plainProbe, testCase,
                                             { text: "<i>y</i> sheet", font: material.font })
        fuzzyCompare(material.contentWidth, probe3.contentWidth, 1)
    }

    // Regression: at 1920 × 1080 four cards share a row and "Plate 3000x1500 S235" read
    // "Plate 3000x1…". A long name takes more lines, and the cards of a row keep one height.
    function test_aLongNameIsShownWhole() {
        Theme.windowWidth = 1920
        MockBackend.sheetPresets = [preset("A", { isDefault: true, name: "Plate 3000x1500 S235" }),
                                    preset("B"), preset("C"), preset("D")]
        const page = makePage({ width: 1680 })
        const title = item(cards(page)[0], "cardTitle")
        verify(!title.truncated, title.text + " is cut short")
        verify(title.lineCount > 1)
        verify(item(cards(page)[1], "cardTitle").lineCount === 1)
        compare(cards(page)[1].height, cards(page)[0].height)
    }

    // ----- grid and panel -----

    function test_columns_data() {
        // With the panel, the grid has the body less 340 px; the body is the page less 64.
        return [
            { tag: "535", availW: 535, columns: 1 }, { tag: "536", availW: 536, columns: 2 },
            { tag: "811", availW: 811, columns: 2 }, { tag: "812", availW: 812, columns: 3 },
            { tag: "1088", availW: 1088, columns: 4 }, { tag: "0", availW: 0, columns: 1 },
            { tag: "page 1196", availW: 792, columns: 2 }
        ]
    }

    function test_columns(data) {
        const page = makePage({ width: data.availW + 340 + 64 })
        const grid = item(page, "presetGrid")
        verify(item(page, "previewPanel").visible)
        compare(grid.availW, data.availW)
        compare(grid.columns, data.columns)
        if (data.columns > 1) {
            const c = cards(page)
            compare(c[1].y, c[0].y, "side by side")
            verify(c[0].width >= 260)
        }
    }

    function test_panelHidesOnNarrowWindowAndEmptyLibrary() {
        const page = makePage({ width: 844 })
        verify(item(page, "previewPanel").visible)
        Theme.windowWidth = 1099
        verify(!item(page, "previewPanel").visible)
        // Compact padding 16: the grid has the whole body.
        compare(item(page, "presetGrid").availW, 812)
        compare(item(page, "presetGrid").columns, 3)
        Theme.windowWidth = 1100
        verify(item(page, "previewPanel").visible)
        const seen = Math.max(172, ...cards(page).map(c => c.implicitHeight))
        MockBackend.sheetPresets = []
        verify(!item(page, "previewPanel").visible)
        compare(cards(page).length, 0)
        waitForRendering(page, 1000)
        compare(item(page, "addTile").height, seen, "the tallest card seen on this page")
    }

    function test_previewFollowsTheDefaultOrFirst() {
        MockBackend.sheetPresets = [preset("A", { name: "First", length: 1500, width: 3000 }),
                                    preset("B", { margins: { top: 5, right: 10, bottom: 5, left: 10 } })]
        const page = makePage()
        compare(page.activePreset.presetId, "A", "no default: the first")
        const drawing = item(page, "specPreview")
        compare([drawing.sheetLength, drawing.sheetWidth], [1500, 3000])
        MockBackend.setDefaultPreset("B")
        compare(page.activePreset.presetId, "B")
        compare([drawing.marginTop, drawing.marginRight, drawing.marginBottom, drawing.marginLeft],
                [5, 10, 5, 10])
        const texts = shownTexts(item(page, "previewStats"))
        verify(texts.includes("T\u00a05 \u00B7 R\u00a010 \u00B7 B\u00a05 \u00B7 L\u00a010\u00a0mm"), JSON.stringify(texts))
        verify(texts.includes("2 mm"))
        verify(texts.includes("Mild Steel"))
        compare(drawing.activeSide, "")
    }

    // Four margins of different widths and a long size stay whole in the preview's figures at
    // the widths the page takes in the window, and the usable size under the drawing too.
    function test_previewFiguresAreShownWhole_data() {
        return [{ tag: "880 window", width: 640 }, { tag: "1280 window", width: 1040 },
                { tag: "1920 window", width: 1680 }]
    }

    function test_previewFiguresAreShownWhole(data) {
        MockBackend.sheetPresets = [preset("A", { name: "Shop 2490x1240 S235", length: 2500,
                                                  width: 1250, margins: { top: 15, right: 5,
                                                                          bottom: 5, left: 5 } })]
        const page = makePage({ width: data.width })
        const stats = item(page, "previewStats")
        const shown = []
        const walk = it => {
            if (it.objectName === "statValue" || it.objectName === "usableReadout")
                shown.push(it)
            for (let i = 0; i < it.children.length; ++i)
                walk(it.children[i])
        }
        walk(stats)
        walk(item(page, "specPreview"))
        verify(shown.some(t => t.text === "T\u00a015 · R\u00a05 · B\u00a05 · L\u00a05\u00a0mm"),
               JSON.stringify(shown.map(t => t.text)))
        verify(shown.some(t => t.text === "2490 × 1230 mm usable"))
        for (const t of shown) {
            verify(!t.truncated, t.text + " is cut short")
            verify(t.contentWidth <= t.width + 0.5, t.text + " runs past its width")
        }
    }

    function test_addTileFollowsTheTallestCard() {
        const page = makePage({ width: 700 })
        const tile = item(page, "addTile")
        waitForRendering(page, 1000)
        const first = Math.max(172, ...cards(page).map(c => c.implicitHeight))
        tryCompare(tile, "height", first, 2000)
        // A chip row that wraps makes one card taller; the tile grows with it.
        MockBackend.sheetPresets = [preset("A", { isDefault: true,
                                                  materialShort: "Stainless steel, brushed, foil one side" })]
        waitForRendering(page, 1000)
        const tall = cards(page)[0].implicitHeight
        verify(tall > first, tall + " not above " + first)
        tryCompare(tile, "height", tall, 2000)
        // and keeps that height when the card goes.
        MockBackend.sheetPresets = [preset("B", { isDefault: true })]
        waitForRendering(page, 1000)
        compare(tile.height, tall)
        // The tile opens a blank form.
        mouseClick(tile)
        verify(item(page, "sheetDialog").visible)
        compare(page.editingId, "")
    }

    function test_addTileIgnoresTheCardsBeforeTheirFirstLayout() {
        // A page laid out at width 0 first, as it is before its window sizes it.
        const page = makePage({ width: 0 })
        MockBackend.sheetPresets = seeded().concat([preset("P", { materialShort: "1.4301 brushed" })])
        page.width = 1196
        waitForRendering(page, 1000)
        const c = cards(page)
        verify(c[0].width >= 260)
        const tallest = Math.max(172, ...c.map(card => card.implicitHeight))
        tryCompare(item(page, "addTile"), "height", tallest, 2000)
    }

    function test_addTileHover() {
        const page = makePage()
        const tile = item(page, "addTile")
        verify(Qt.colorEqual(tile.color, Theme.surfaceSoft))
        compare(tile.opacity, 0.75)
        mouseMove(tile, tile.width / 2, tile.height / 2)
        verify(Qt.colorEqual(tile.color, Theme.hover))
        verify(Qt.colorEqual(tile.border.color, Theme.primary))
        tryCompare(tile, "opacity", 1.0, 1000)
    }
}
