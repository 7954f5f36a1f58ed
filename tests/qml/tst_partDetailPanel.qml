import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The part detail panel: what it shows of one row, by status and without one; its figures and
// formatters; rename and quantity edits as signals; the two responsive grids; the scroll bar
// beside the body; the placeholder repainting in the other palette.
TestCase {
    id: testCase
    name: "PartDetailPanel"
    width: 1000
    height: 900
    when: windowShown
    visible: true

    Component {
        id: panelComponent
        PartDetailPanel { width: 420; height: 860 }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    Component {
        id: plainProbe
        Text { textFormat: Text.PlainText; font.family: Theme.fontUi }
    }

    // A loaded rectangle 120 × 45.25 with one round-ish hole; keys as the importer writes them.
    function row(overrides) {
        const r = {
            name: "Bracket", fileName: "4x bracket.dxf", partStatus: "loaded", statusNote: "",
            selected: true, qty: 4, material: "S235", thickness: "3 mm",
            widthMm: 120, heightMm: 45.25,
            previewPath: "M0 0 L1000 0 L1000 377 L0 377 Z M417 125 L500 125 L500 208 L417 208 Z",
            previewWidth: 1000, previewHeight: 377,
            contourArea: 5430, holeArea: 100, netArea: 5330,
            contourCut: 330.5, holeCut: 40, totalCut: 370.5, holeCount: 1
        }
        for (const key in overrides)
            r[key] = overrides[key]
        return r
    }

    function failedRow() {
        return row({ name: "Plate.dxf", partStatus: "failed", statusNote: "No closed contours found",
                     qty: 3, material: "", thickness: "", widthMm: 0, heightMm: 0, previewPath: "",
                     contourArea: 0, holeArea: 0, netArea: 0, contourCut: 0, holeCut: 0,
                     totalCut: 0, holeCount: 0 })
    }

    function makePanel(part, props) {
        const p = props || {}
        p.part = part
        const panel = createTemporaryObject(panelComponent, testCase, p)
        verify(panel)
        settle(panel)
        return panel
    }

    // Layouts and positioners arrange their children when the window next polishes.
    function settle(panel) {
        waitForRendering(panel, 1000)
    }

    function item(panel, name) {
        const found = findChild(panel, name)
        verify(found, "no item " + name)
        return found
    }

    function isText(it) {
        return it.textFormat !== undefined && it.lineCount !== undefined && it.elide !== undefined
    }

    // Every Text that is shown (visible with all its ancestors) under `root`.
    function shownTexts(root) {
        const out = []
        const walk = it => {
            if (!it.visible)
                return
            if (isText(it))
                out.push(it)
            for (let i = 0; i < it.children.length; ++i)
                walk(it.children[i])
        }
        walk(root)
        return out
    }

    function shownStrings(root) { return shownTexts(root).map(t => t.text) }

    // The value shown under a caption of the information card.
    function infoValue(panel, caption) {
        const grid = item(panel, "infoGrid")
        for (let i = 0; i < grid.children.length; ++i) {
            const cell = grid.children[i]
            if (cell.caption === caption)
                return findChild(cell, "infoValue")
        }
        fail("no information cell " + caption)
    }

    function same(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
    }

    function initTestCase() { harness.setDefaultLocale("en_US") }

    function cleanup() {
        Theme.darkMode = false
        harness.setDefaultLocale("en_US")
    }

    // ----- formatters and figures -----

    function test_formatters_data() {
        return [
            { tag: "halfway up", v: 2.25, mm: "2.3 mm" },
            { tag: "no grouping", v: 12345.5, mm: "12345.5 mm" },
            { tag: "zero", v: 0, mm: "0.0 mm" },
            { tag: "whole", v: 12, mm: "12.0 mm" },
            { tag: "below the half", v: 1234.549, mm: "1234.5 mm" },
            { tag: "negative half", v: -2.25, mm: "-2.3 mm" }
        ]
    }

    function test_formatters(data) {
        const panel = makePanel(null)
        compare(panel.mm(data.v), data.mm)
    }

    function test_areaFollowsTheLocale() {
        const panel = makePanel(row({ netArea: 12345.6, contourArea: 2500.5 }))
        compare(panel.mm2(12345.5), "12,346 mm\u00B2")
        compare(panel.mm2(0), "0 mm\u00B2")
        harness.setDefaultLocale("de_DE")
        compare(panel.mm2(12345.6), "12.346 mm\u00B2")
        // The square-centimetre line keeps its full stop in every locale.
        const other = makePanel(row({ netArea: 12345.6 }))
        const strings = shownStrings(other)
        verify(strings.includes("12.346 mm\u00B2"), strings)
        verify(strings.includes("(123.46 cm\u00B2)"), strings)
    }

    function test_figures_data() {
        return [
            { tag: "quantity times cut", part: { qty: 4, totalCut: 250 },
              shown: ["250.0 mm", "1000.0 mm", "4 pieces", "Total (4)", "1 / 4"] },
            { tag: "one piece", part: { qty: 1, totalCut: 250 },
              shown: ["1 pieces", "Total (1)", "1 / 1"] },
            { tag: "net area", part: { netArea: 12345.6 },
              shown: ["12,346 mm\u00B2", "(123.46 cm\u00B2)"] },
            { tag: "one hole", part: { holeCount: 1, holeCut: 40, holeArea: 100 },
              shown: ["Inner Hole", "40.0 mm", "160.0 mm"], info: { "Hole area": "100 mm\u00B2" } },
            { tag: "three holes", part: { holeCount: 3, holeCut: 90, holeArea: 1234.4 },
              shown: ["Inner Holes (3)", "360.0 mm"], info: { "Hole area": "1,234 mm\u00B2" } },
            { tag: "cut loops but no hole", part: { holeCount: 0, holeCut: 12, holeArea: 0 },
              shown: ["Inner Holes (0)"], info: { "Hole area": "None" } },
            { tag: "no inner loops", part: { holeCount: 0, holeCut: 0, holeArea: 0 },
              shown: ["Outer Contour"], hidden: ["Inner Hole", "Inner Holes (0)"],
              info: { "Hole area": "None" } },
            { tag: "no outer cut", part: { contourCut: 0 }, hidden: ["Outer Contour"] },
            { tag: "stock set", part: { material: "S235", thickness: "1.5 mm", contourArea: 5430 },
              info: { "Material": "S235", "Thickness": "1.5 mm", "Contour area": "5,430 mm\u00B2" } },
            { tag: "stock blank", part: { material: "", thickness: undefined },
              info: { "Material": "Not set", "Thickness": "Not set" }, faint: ["Material", "Thickness"] }
        ]
    }

    function test_figures(data) {
        const panel = makePanel(row(data.part))
        const strings = shownStrings(panel)
        for (const s of (data.shown || []))
            verify(strings.includes(s), "'" + s + "' not among " + JSON.stringify(strings))
        for (const s of (data.hidden || []))
            verify(!strings.includes(s), "'" + s + "' shown")
        for (const caption in (data.info || {}))
            compare(infoValue(panel, caption).text, data.info[caption], caption)
        for (const caption of (data.faint || []))
            same(infoValue(panel, caption).color, Theme.faint, caption)
        if (!data.faint)
            same(infoValue(panel, "Contour area").color, Theme.text, "value colour")
    }

    // Regression: the outer ring of 5,000 circles read "7844384.6 mm" per piece and more in
    // all, drawn past the narrow cells of the layer table over the layer's name. Every figure
    // is shown whole within its own cell, at the panel's usual and narrow widths; a tile draws
    // a long figure smaller.
    function test_largeCutLengthsStayInsideTheirCells_data() {
        return [{ tag: "420 px", width: 420 }, { tag: "320 px", width: 320 }]
    }

    function test_largeCutLengthsStayInsideTheirCells(data) {
        const panel = makePanel(row({ qty: 99, holeCount: 4999, contourCut: 7000000.4,
                                      holeCut: 844384.2, totalCut: 7844384.6,
                                      netArea: 1234567.8 }), { width: data.width })
        // The figures, not the captions and names, which may give way on a narrow panel.
        const figures = texts => texts.filter(t => /^[\d(]/.test(t.text))
        for (const name of ["metrics", "layerCard"]) {
            for (const t of figures(shownTexts(item(panel, name)))) {
                verify(!t.truncated, t.text + " is cut short")
                verify(t.contentWidth <= t.width + 0.5, t.text + " runs past its cell")
            }
        }
        const strings = shownStrings(item(panel, "layerCard"))
        for (const s of ["7000000.4 mm", "693000039.6 mm", "844384.2 mm", "83594035.8 mm"])
            verify(strings.includes(s), "'" + s + "' not among " + JSON.stringify(strings))
    }

    function test_textsFromFilesArePlain() {
        const panel = makePanel(row({ partStatus: "issues", statusNote: "<b>2</b> open path(s)",
                                      material: "<i>Steel</i>", thickness: "<u>3</u> mm" }))
        const texts = shownTexts(panel)
        for (const s of ["<b>2</b> open path(s)", "<i>Steel</i>", "<u>3</u> mm"]) {
            const shown = texts.find(t => t.text === s)
            verify(shown, s + " not shown")
            const probe = createTemporaryObject(plainProbe, testCase,
                                                { text: s, font: shown.font })
            fuzzyCompare(shown.contentWidth, probe.contentWidth, 1, s)
        }
    }

    // ----- states -----

    function test_withoutPart_data() {
        return [{ tag: "null", part: null }, { tag: "undefined", part: undefined }]
    }

    function test_withoutPart(data) {
        const panel = makePanel(data.part)
        verify(!panel.hasPart)
        verify(!panel.isFailed)
        verify(item(panel, "placeholder").visible)
        verify(!item(panel, "scroll").visible, "no title and no body")
        verify(!item(panel, "detailScrollBar").visible)
        compare(panel.border.width, Theme.borderWidth)
        same(panel.border.color, Theme.border, "hairline")
        for (const key of ["contourArea", "holeArea", "netArea", "outerCut", "innerCut",
                           "totalCut", "holeCount"])
            compare(panel[key], 0, key)
        const strings = shownStrings(panel)
        compare(strings, ["Select a part to view details",
                          "Choose a part from your library to see its properties, dimensions, and other information here."])

        // Any map is a part, an empty one included.
        panel.part = ({})
        verify(panel.hasPart)
        compare(panel.border.width, Theme.borderWidthFocus)
        tryVerify(() => Qt.colorEqual(panel.border.color, Theme.primary), 1000, "ring")
        verify(!item(panel, "placeholder").visible)
        verify(item(panel, "scroll").visible)
    }

    function test_placeholderColumnWidth_data() {
        return [{ tag: "narrow", width: 300, column: 276 }, { tag: "wide", width: 500, column: 300 }]
    }

    function test_placeholderColumnWidth(data) {
        const panel = makePanel(null, { width: data.width })
        compare(item(panel, "placeholder").width, data.column)
    }

    function test_sectionsByStatus_data() {
        return [
            { tag: "loaded", part: row({}), notice: "", note: "" },
            // A part that loaded with a note shows it as an information state of its status.
            { tag: "loaded with a note", part: row({ statusNote: "No unit in the drawing \u2014 read as millimetres" }),
              notice: "Loaded", note: "No unit in the drawing \u2014 read as millimetres", fg: "statusExportFg",
              bg: "statusExportBg", info: true },
            { tag: "issues", part: row({ partStatus: "issues", statusNote: "2 open path(s) skipped" }),
              notice: "Issues", note: "2 open path(s) skipped", fg: "statusDraftFg", bg: "statusDraftBg" },
            { tag: "issues without note", part: row({ partStatus: "issues", statusNote: "" }),
              notice: "Issues", note: "", fg: "statusDraftFg", bg: "statusDraftBg" },
            { tag: "failed", part: failedRow(), notice: "Failed", note: "No closed contours found",
              fg: "statusErrorFg", bg: "statusErrorBg", failed: true },
            // The drawing's own note is said apart from the part's, naming the file.
            { tag: "loaded with a drawing note only",
              part: row({ fileNote: "No unit in the drawing — read as millimetres" }),
              notice: "Loaded", note: "", fg: "statusExportFg", bg: "statusExportBg", info: true,
              fileNote: "Drawing 4x bracket.dxf: No unit in the drawing — read as millimetres" },
            { tag: "issues with both notes",
              part: row({ partStatus: "issues", statusNote: "1 sliver(s) removed",
                          fileNote: "2 open cut line(s) outside the parts are not cut" }),
              notice: "Issues", note: "1 sliver(s) removed", fg: "statusDraftFg", bg: "statusDraftBg",
              fileNote: "Drawing 4x bracket.dxf: 2 open cut line(s) outside the parts are not cut" }
        ]
    }

    function test_sectionsByStatus(data) {
        const panel = makePanel(data.part)
        compare(panel.isFailed, data.failed === true)
        const notice = item(panel, "notice")
        compare(notice.visible, data.notice !== "")
        if (data.notice !== "") {
            compare(item(panel, "noticeTitle").text, data.notice)
            same(item(panel, "noticeTitle").color, Theme[data.fg], "title")
            same(notice.color, Theme[data.bg], "notice fill")
            compare(item(panel, "noticeNote").visible, data.note !== "")
            if (data.note !== "")
                compare(item(panel, "noticeNote").text, data.note)
            compare(item(panel, "noticeFileNote").visible, data.fileNote !== undefined, "drawing note")
            if (data.fileNote !== undefined)
                compare(item(panel, "noticeFileNote").text, data.fileNote)
            compare(item(panel, "noticeMark").visible, data.info === true, "information mark")
            compare(item(panel, "noticeAlert").visible, data.info !== true, "alert sign")
        }
        const failed = data.failed === true
        const metrics = item(panel, "metrics")
        compare(metrics.visible, !failed, "metric tiles")
        compare(item(panel, "layerCard").visible, !failed, "layer card")
        verify(item(panel, "extraCard").visible, "information card")
        compare(item(panel, "detailPreview").visible, !failed, "preview")
        compare(item(panel, "widthRule").visible, !failed, "width rule")
        compare(item(panel, "heightRule").visible, !failed, "height rule")
        compare(item(panel, "noGeometry").visible, failed, "no geometry")
        compare(shownStrings(panel).includes("No geometry"), failed)
        const rename = item(panel, "renameButton")
        compare(rename.opacity, failed ? 0.4 : 1)
        compare(item(panel, "qtyBox").enabled, !failed)
        if (failed) {
            compare(item(panel, "qtyBox").value, 3)
            compare(findChild(item(panel, "xTile"), "axisValue").text, "0.0 mm")
            compare(findChild(item(panel, "yTile"), "axisValue").text, "0.0 mm")
            compare(infoValue(panel, "Contour area").text, "0 mm\u00B2")
            compare(infoValue(panel, "Hole area").text, "None")
            // Neither hover fill nor tool tip, and a click opens no edit.
            mouseMove(rename, rename.width / 2, rename.height / 2)
            mouseClick(rename)
            verify(!item(panel, "nameField").nameEditing)
            verify(!item(panel, "renameToolTip").visible)
            same(rename.color, "transparent", "no hover fill")
        } else {
            compare(item(panel, "detailPreview").path, data.part.previewPath)
            compare(item(panel, "detailPreview").pathHeight, data.part.previewHeight)
            // Without a notice the tiles follow the preview grid directly.
            const above = data.notice === "" ? item(panel, "previewGrid") : notice
            compare(metrics.y, above.y + above.height + Theme.space4)
        }
    }

    function test_renameToolTip() {
        const panel = makePanel(row({}))
        const rename = item(panel, "renameButton")
        const tip = item(panel, "renameToolTip")
        mouseMove(rename, rename.width / 2, rename.height / 2)
        tryCompare(tip, "visible", true, 3000)
        compare(tip.text, "Rename")
        same(rename.color, Theme.hoverAlt, "hover fill")
        mouseClick(rename)
        compare(tip.text, "Done")
        same(rename.color, Theme.primarySoft, "editing fill")
        mouseMove(panel, 5, 5)
        tryCompare(tip, "visible", false, 3000)
    }

    function test_closeButton() {
        const panel = makePanel(row({}))
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: panel, signalName: "closeRequested" })
        mouseClick(item(panel, "closeButton"))
        compare(spy.count, 1)
    }

    // ----- rename -----

    function typeText(s) {
        for (const ch of s)
            keyClick(ch)
    }

    function startRename(panel) {
        mouseClick(item(panel, "renameButton"))
        const field = item(panel, "nameField")
        verify(field.nameEditing)
        verify(field.activeFocus)
        verify(!field.readOnly)
        return field
    }

    function test_renameCommit_data() {
        return [
            { tag: "trimmed", typed: "  Plate  ", finish: "enter", emitted: ["Plate"] },
            { tag: "blanks", typed: "   ", finish: "enter", emitted: [] },
            { tag: "emptied", typed: "", finish: "enter", emitted: [] },
            { tag: "unchanged", typed: null, finish: "enter", emitted: ["Bracket"] },
            { tag: "button", typed: "Lid", finish: "button", emitted: ["Lid"] },
            { tag: "blanks by button", typed: " ", finish: "button", emitted: [] },
            { tag: "focus into quantity", typed: "Lid", finish: "quantity", emitted: ["Lid"] }
        ]
    }

    function test_renameCommit(data) {
        const panel = makePanel(row({}))
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: panel, signalName: "nameEdited" })
        const field = startRename(panel)
        compare(field.selectedText, "Bracket", "the whole name is selected")
        if (data.typed === "")
            keyClick(Qt.Key_Delete)
        else if (data.typed !== null)
            typeText(data.typed)
        compare(spy.count, 0, "nothing per keystroke")

        if (data.finish === "enter")
            keyClick(Qt.Key_Return)
        else if (data.finish === "button")
            mouseClick(item(panel, "renameButton"))
        else
            mouseClick(item(panel, "qtyBox").contentItem)

        compare(spy.count, data.emitted.length)
        for (let i = 0; i < data.emitted.length; ++i)
            compare(spy.signalArguments[i][0], data.emitted[i])
        verify(!field.nameEditing)
        verify(field.readOnly)
        // The host did not store anything, so the stored name shows again.
        compare(field.text, "Bracket")
    }

    function test_escapeDoesNotCancel() {
        const panel = makePanel(row({}))
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: panel, signalName: "nameEdited" })
        const field = startRename(panel)
        typeText("Lid")
        keyClick(Qt.Key_Escape)
        verify(field.nameEditing)
        compare(field.text, "Lid")
        compare(spy.count, 0)
        keyClick(Qt.Key_Enter)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "Lid")
    }

    function test_secondButtonClickStartsAFreshEdit() {
        const panel = makePanel(row({}))
        const field = startRename(panel)
        typeText("Lid")
        mouseClick(item(panel, "renameButton"))
        verify(!field.nameEditing)
        // The host stores the name and hands back the row.
        panel.part = row({ name: "Lid" })
        mouseClick(item(panel, "renameButton"))
        verify(field.nameEditing)
        verify(field.activeFocus)
        compare(field.selectedText, "Lid")
    }

    function test_newRowWhileEditing() {
        const panel = makePanel(row({}))
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: panel, signalName: "nameEdited" })
        const field = startRename(panel)
        typeText("Li")
        // Another part selected: its name enters the field and the edit goes on.
        panel.part = row({ name: "Gusset" })
        compare(field.text, "Gusset")
        verify(field.nameEditing)
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "Gusset")

        // A failed part arriving ends an open edit without a rename: it cannot be renamed.
        startRename(panel)
        typeText("Lid")
        panel.part = failedRow()
        verify(!field.nameEditing)
        verify(field.readOnly)
        compare(field.text, "Plate.dxf")
        keyClick(Qt.Key_Return)
        compare(spy.count, 1)
    }

    // At the pane's narrow width a long name is shown whole on more lines, not cut, and a name
    // several parts share carries its tag; the name reads as plain text.
    function test_longNameIsShownWholeWithItsTag() {
        const name = "Side rail with stray construction line, left-hand conveyor drive revision C"
        const panel = makePanel(row({ name: name }), { width: 330 })
        const label = item(panel, "nameLabel")
        verify(label.visible)
        verify(!item(panel, "nameField").visible, "the field shows only while renaming")
        verify(label.lineCount > 1, "the name takes more lines")
        verify(!label.truncated, "the name is not cut")
        compare(label.text, name)

        panel.part = row({ name: "Gusset", nameTag: 2 })
        verify(label.text.startsWith("Gusset <font"), label.text)
        verify(label.text.endsWith(">#2</font>"), label.text)

        panel.part = row({ name: "<b>x</b> & y" })
        compare(label.text, "&lt;b&gt;x&lt;/b&gt; &amp; y")

        // Renaming shows the field, with the name alone.
        panel.part = row({ name: "Gusset", nameTag: 2 })
        const field = startRename(panel)
        verify(field.visible)
        verify(!label.visible)
        compare(field.text, "Gusset")
        keyClick(Qt.Key_Escape)
    }

    // ----- quantity -----

    function test_quantity_data() {
        return [
            { tag: "up indicator", qty: 4, shows: 4, act: "up", emitted: [5] },
            { tag: "down indicator", qty: 4, shows: 4, act: "down", emitted: [3] },
            { tag: "arrow key", qty: 4, shows: 4, act: "key", emitted: [5] },
            { tag: "typed", qty: 4, shows: 4, act: "type", emitted: [25] },
            { tag: "floor at one", qty: 1, shows: 1, act: "down", emitted: [] },
            { tag: "zero shows one", qty: 0, shows: 1, act: "up", emitted: [2] },
            { tag: "above the ceiling", qty: 2000000, shows: 2000000, act: "down",
              emitted: [1999999] },
            { tag: "new part", qty: 4, shows: 4, act: "newPart", emitted: [] }
        ]
    }

    function test_quantity(data) {
        const panel = makePanel(row({ qty: data.qty }))
        const box = item(panel, "qtyBox")
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: panel, signalName: "quantityEdited" })
        compare(box.value, data.shows)
        if (data.act === "up")
            mouseClick(box, box.width - 10, box.height / 2)
        else if (data.act === "down")
            mouseClick(box, 10, box.height / 2)
        else if (data.act === "key") {
            mouseClick(box.contentItem)
            keyClick(Qt.Key_Up)
        } else if (data.act === "type") {
            mouseClick(box.contentItem)
            typeText("25")
            compare(spy.count, 0, "nothing per keystroke")
            keyClick(Qt.Key_Return)
        } else if (data.act === "newPart") {
            panel.part = row({ qty: 9, name: "Gusset" })
            compare(box.value, 9)
        }
        compare(spy.count, data.emitted.length)
        for (let i = 0; i < data.emitted.length; ++i)
            compare(spy.signalArguments[i][0], data.emitted[i])
    }

    function test_quantityWithoutPart() {
        const panel = makePanel(null)
        compare(item(panel, "qtyBox").value, 1)
        compare(item(panel, "nameField").text, "")
        compare(findChild(item(panel, "xTile"), "axisValue").text, "\u2014")
        compare(findChild(item(panel, "yTile"), "axisValue").text, "\u2014")
    }

    // ----- layout -----

    function test_previewGridColumns_data() {
        // The grid is the panel less 20 px at the left and 30 px at the right.
        return [{ tag: "520", grid: 520, columns: 1 }, { tag: "521", grid: 521, columns: 2 },
                { tag: "narrow", grid: 300, columns: 1 }]
    }

    function test_previewGridColumns(data) {
        const panel = makePanel(row({}), { width: data.grid + 50 })
        const grid = item(panel, "previewGrid")
        compare(grid.width, data.grid)
        compare(grid.columns, data.columns)
        const tile = item(panel, "previewTile")
        const identity = item(panel, "identity")
        const box = item(panel, "detailPreview")
        compare(tile.height, 190)
        if (data.columns === 2) {
            compare(tile.width, 220)
            compare(identity.x, 220 + Theme.space4)
            compare(identity.y, 0)
        } else {
            compare(tile.width, data.grid)
            compare(identity.x, 0)
            compare(identity.y, 190 + Theme.space4)
        }
        // The box stretches with the tile, the height rule keeps 146 px.
        compare(box.x, 20)
        compare(box.y, 24)
        compare(box.width, tile.width - 44)
        compare(box.height, 146)
        compare(item(panel, "widthRule").width, box.width)
        compare(item(panel, "heightRule").height, 146)
        compare(item(panel, "heightRule").x + 20, tile.width)
    }

    function test_dimensionLabels_data() {
        return [
            { tag: "wide part", w: 120, h: 45.25, dimW: "120.0 mm", dimH: "45.3 mm" },
            { tag: "thin part", w: 500, h: 2, dimW: "500.0 mm", dimH: "2.0 mm" }
        ]
    }

    function test_dimensionLabels(data) {
        const panel = makePanel(row({ widthMm: data.w, heightMm: data.h }))
        const tile = item(panel, "previewTile")
        const box = item(panel, "detailPreview")
        const dimW = item(panel, "dimW")
        const dimH = item(panel, "dimH")
        compare(dimW.text, data.dimW)
        compare(dimH.text, data.dimH)
        // Centred above the box, its bottom clear of the box's top.
        const w = dimW.mapToItem(tile, 0, 0)
        fuzzyCompare(w.x + dimW.width / 2, box.x + box.width / 2, 1)
        verify(w.y + dimW.height <= box.y)
        // Turned to read downwards, centred on the right band.
        compare(dimH.parent.rotation, 90)
        const c = dimH.mapToItem(tile, dimH.width / 2, dimH.height / 2)
        fuzzyCompare(c.x, tile.width - 10, 1)
        fuzzyCompare(c.y, box.y + box.height / 2, 1)
        // The rules frame the box whatever the outline's proportions.
        compare(item(panel, "widthRule").width, box.width)
        compare(item(panel, "heightRule").height, box.height)
    }

    function test_infoGridColumns_data() {
        // The information grid is the body less the card's 16 px margins.
        return [{ tag: "381", grid: 381, columns: 4 }, { tag: "380", grid: 380, columns: 2 }]
    }

    function test_infoGridColumns(data) {
        const panel = makePanel(row({}), { width: data.grid + 32 + 50 })
        const grid = item(panel, "infoGrid")
        compare(grid.width, data.grid)
        compare(grid.columns, data.columns)
        const cells = []
        for (let i = 0; i < grid.children.length; ++i) {
            if (grid.children[i].caption !== undefined)
                cells.push(grid.children[i])
        }
        compare(cells.length, 4)
        const rows = new Set(cells.map(c => c.y)).size
        compare(rows, 4 / data.columns)
    }

    function test_scrollBarBesideTheBody() {
        const panel = makePanel(row({ partStatus: "issues", statusNote: "1 open path(s) skipped" }),
                                { height: 2000 })
        const scroll = item(panel, "scroll")
        const bar = item(panel, "detailScrollBar")
        const body = item(panel, "body")
        verify(!bar.visible, "everything fits")
        const fullWidth = body.width
        const tiles = item(panel, "metrics").width

        panel.height = 420
        settle(panel)
        verify(scroll.contentHeight > scroll.height)
        verify(bar.visible)
        compare(body.width, fullWidth)
        compare(item(panel, "metrics").width, tiles)
        // In the gutter: right of the view, 12 px from the panel's edge.
        verify(bar.x >= scroll.x + scroll.width)
        compare(bar.x + bar.width, panel.width - Theme.space3)
        compare(bar.width, 8)
        fuzzyCompare(bar.size, scroll.height / scroll.contentHeight, 1e-6)

        // Dragging the bar scrolls the body.
        mousePress(bar, 4, 10)
        mouseMove(bar, 4, 60)
        mouseMove(bar, 4, 110)
        mouseRelease(bar, 4, 110)
        verify(scroll.contentY > 0, "dragged: " + scroll.contentY)
        fuzzyCompare(bar.position, scroll.contentY / scroll.contentHeight, 1e-6)

        // Flicking the body moves the bar.
        scroll.contentY = 0
        compare(bar.position, 0)
        mouseWheel(scroll, scroll.width / 2, scroll.height / 2, 0, -240)
        tryVerify(() => scroll.contentY > 0, 2000, "wheel scrolled")
        fuzzyCompare(bar.position, scroll.contentY / scroll.contentHeight, 1e-6)

        // A new row keeps the offset.
        const offset = scroll.contentY
        panel.part = row({ name: "Gusset" })
        compare(scroll.contentY, offset)
    }

    // ----- placeholder painting -----

    function test_placeholderRepaintsInTheOtherPalette() {
        const panel = makePanel(null, { width: 320, height: 480 })
        const tile = item(panel, "placeholderTile")
        // A point inside the dashed frame, clear of the lines and the box.
        const p = tile.mapToItem(panel, 20, 60)
        let image = null
        tryVerify(() => {
            image = grabImage(panel)
            return Qt.colorEqual(image.pixel(p.x, p.y), Theme.surfaceSoft)
        }, 2000, "light fill")
        Theme.darkMode = true
        const size = [tile.width, tile.height]
        tryVerify(() => {
            image = grabImage(panel)
            return Qt.colorEqual(image.pixel(p.x, p.y), "#1D2940")
        }, 2000, "dark fill")
        compare([tile.width, tile.height], size)
    }
}
