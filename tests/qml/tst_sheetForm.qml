import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import "qrc:/theme"
import "qrc:/ui"
import "qrc:/pages"
import "qrc:/pages/sheetForm.js" as Form

// The sheet setup page's add/edit form: loading, names and their collisions, size entry, the
// scaled fields, the material box, saving and what reaches the store and the controller.
TestCase {
    id: testCase
    name: "SheetForm"
    width: 1400
    height: 1300
    when: windowShown
    visible: true

    // Stands in for the main window: the page hands refused saves to `win.notify`.
    QtObject {
        id: win
        property var messages: []
        function notify(msg, level) { messages = messages.concat([[msg, level]]) }
    }

    Component {
        id: pageComponent
        SheetSetupPage { width: 1300; height: 1250 }
    }

    Component {
        id: fieldComponent
        SheetSetupPage.DialogField {
            width: 200
            label: "Length (X) (mm)"
            required: true
            Rectangle { objectName: "content"; Layout.fillWidth: true; implicitHeight: 30 }
        }
    }

    readonly property var materials: ["Mild Steel", "Stainless Steel", "Aluminium", "Acrylic",
                                      "Brass", "Copper"]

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
                    length: 2000, width: 1000, thickness: "2", margin: 5, gap: 5, isDefault: false,
                    favorite: false }
        for (const key in extra)
            p[key] = extra[key]
        return p
    }

    function init() {
        Theme.windowWidth = 1440
        harness.clearSettings()
        nester.reset()
        partImporter.parts = []
        MockBackend.sheetPresets = seeded()
        MockBackend.sheetMaterials = materials.slice()
        MockBackend.materialDensities = {}
        win.messages = []
    }

    function cleanup() {
        Theme.windowWidth = 1440
    }

    function makePage() {
        const page = createTemporaryObject(pageComponent, testCase)
        verify(page)
        waitForRendering(page, 1000)
        return page
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function form(page) { return item(page, "sheetDialog") }

    function openAdd() {
        const page = makePage()
        page.openAddDialog()
        waitForRendering(page, 1000)
        return page
    }

    function openEdit(index) {
        const page = makePage()
        page.openEditDialog(MockBackend.sheetPresets[index])
        waitForRendering(page, 1000)
        return page
    }

    function stepUp(spin) {
        mouseClick(spin, spin.width - 6, spin.height / 2)
    }

    // Replaces a control's text by typing, then leaves it with Enter.
    function typeInto(control, text, noEnter) {
        mouseClick(control, control.width / 2, control.height / 2)
        keyClick(Qt.Key_A, Qt.ControlModifier)
        keyClick(Qt.Key_Backspace)
        for (const ch of text)
            keyClick(ch)
        if (!noEnter)
            keyClick(Qt.Key_Return)
    }

    // ----- pure rules -----

    function test_nextSheetName_data() {
        return [
            { tag: "empty library", names: [], name: "Sheet 1" },
            { tag: "lowest free, case and blanks", names: ["Sheet 1", "sheet 3 "], name: "Sheet 2" },
            { tag: "no number without the blank or with more", names: ["Sheet1", "Sheet 2b", "My Sheet 4"],
              name: "Sheet 1" },
            { tag: "leading zeros", names: ["Sheet 1", "Sheet 007", "Sheet 2", "Sheet 3", "Sheet 4",
                                            "Sheet 5", "Sheet 6"], name: "Sheet 8" },
            { tag: "blanks around", names: ["  SHEET   1  "], name: "Sheet 2" }
        ]
    }

    function test_nextSheetName(data) {
        compare(Form.nextSheetName(data.names), data.name)
    }

    function test_shortFor_data() {
        return [
            { tag: "two words", material: "Mild Steel", short: "MS" },
            { tag: "lower case", material: "stainless steel", short: "SS" },
            { tag: "one word", material: "Aluminium", short: "Aluminium" },
            { tag: "empty", material: "", short: "" }
        ]
    }

    function test_shortFor(data) {
        compare(Form.shortFor(data.material), data.short)
    }

    function test_scaledValues_data() {
        return [
            { tag: "whole thickness", fn: "thicknessText", arg: 300, out: "3" },
            { tag: "one decimal", fn: "thicknessText", arg: 150, out: "1.5" },
            { tag: "two decimals", fn: "thicknessText", arg: 125, out: "1.25" },
            { tag: "hundredth", fn: "thicknessText", arg: 5, out: "0.05" },
            { tag: "stored text with a zero", fn: "thicknessValue", arg: "2.50", out: 250 },
            { tag: "text with a unit", fn: "thicknessValue", arg: "1.5 mm", out: 150 },
            { tag: "no number first", fn: "thicknessValue", arg: "abc", out: 0 },
            { tag: "typed with a comma", fn: "thicknessTyped", arg: "1,25", out: 125 },
            { tag: "typed half a hundredth", fn: "thicknessTyped", arg: "1.005", out: 101 },
            { tag: "typed unreadable", fn: "thicknessTyped", arg: "", out: 0 },
            { tag: "density shown", fn: "densityText", arg: 7850, out: "7.85" },
            { tag: "density rounded", fn: "densityText", arg: 7855, out: "7.86" },
            { tag: "density whole", fn: "densityText", arg: 8000, out: "8.00" },
            { tag: "density from the form", fn: "densityValue", arg: 7.93, out: 7930 },
            { tag: "density typed", fn: "densityTyped", arg: "8,451", out: 8451 }
        ]
    }

    function test_scaledValues(data) {
        compare(Form[data.fn](data.arg), data.out)
    }

    // ----- loading and names -----

    function test_blankForm() {
        nester.returns["materialDensity"] = 7.85
        const page = openAdd()
        const f = form(page)
        compare(item(page, "formTitle").text, "Add Sheet")
        verify(!item(page, "deleteButton").visible)
        compare([f.fName, f.fMaterial, f.fLength, f.fWidth, f.fThickness, f.fGap],
                ["Sheet 1", "Mild Steel", 1500, 3000, "3", 5])
        compare([f.fMarginTop, f.fMarginRight, f.fMarginBottom, f.fMarginLeft], [5, 5, 5, 5])
        verify(f.fMarginLinked)
        verify(!f.fDefault, "a library with presets")
        compare(item(page, "densityBox").displayText, "7.85")
        // Standard, on the 3000 × 1500 entry shown upright.
        verify(!f.fCustomSize)
        verify(item(page, "standardRow").visible)
        verify(!item(page, "customRow").visible)
        compare(item(page, "standardCombo").displayText, "1500 \u00D7 3000 mm  \u00B7  EU standard")
        compare(item(page, "standardCombo").currentIndex, 3)

        MockBackend.sheetPresets = []
        page.openAddDialog()
        verify(f.fDefault, "the first preset becomes the default")
        verify(item(page, "defaultCheck").checked)
    }

    function test_loadPreset() {
        MockBackend.sheetPresets = [preset("P", { name: "Offcut", material: "Brass", thickness: "2.50",
                                                  margins: { top: 10, right: 3, bottom: 10, left: 3 },
                                                  favorite: true, isDefault: true, gap: 7 })]
        const page = openEdit(0)
        const f = form(page)
        compare(item(page, "formTitle").text, "Edit Sheet")
        verify(item(page, "deleteButton").visible)
        compare([f.fName, f.fMaterial, f.fThickness, f.fGap], ["Offcut", "Brass", "2.50", 7])
        compare([f.fMarginTop, f.fMarginRight, f.fMarginBottom, f.fMarginLeft], [10, 3, 10, 3])
        verify(!f.fMarginLinked, "unequal sides open per side")
        verify(f.fDefault && f.fFavorite)
        compare(item(page, "materialCombo").editText, "Brass")
        compare(item(page, "thicknessBox").displayText, "2.5")
    }

    function test_nameError_data() {
        const message = "A sheet called \u201Cms standard\u201D already exists."
        return [
            { tag: "typed with blanks", edit: -1, name: "  ms standard  ", error: message },
            { tag: "its own name", edit: 0, name: "MS Standard", error: "" },
            { tag: "spaces only are blank", edit: -1, name: "   ", error: "" },
            { tag: "shared name, first opened", edit: 0, twin: true, error:
                  "A sheet called \u201CMS Standard\u201D already exists." },
            { tag: "shared name, second opened", edit: 3, twin: true, error:
                  "A sheet called \u201CMS Standard\u201D already exists." }
        ]
    }

    function test_nameError(data) {
        if (data.twin)
            MockBackend.sheetPresets = seeded().concat([preset("TWIN", { name: "MS Standard" })])
        const page = data.edit < 0 ? openAdd() : openEdit(data.edit)
        const f = form(page)
        if (data.name !== undefined)
            typeInto(item(page, "nameField"), data.name)
        compare(f.nameError, data.error)
        const box = item(page, "nameFieldBox")
        compare(item(box, "fieldError").visible, data.error !== "")
        compare(item(page, "nameField").invalid, data.error !== "")
        compare(f.firstError, data.error)
        // The neighbour in the row keeps its place under a message.
        waitForRendering(page, 1000)
        compare(item(page, "materialCombo").parent.y, box.y)
    }

    function test_dialogFieldKeepsItsMessageLast() {
        const field = createTemporaryObject(fieldComponent, testCase)
        verify(field)
        const caption = item(field, "fieldCaption")
        const star = item(field, "fieldRequired")
        const message = item(field, "fieldError")
        const content = item(field, "content")
        verify(Qt.colorEqual(caption.color, Theme.muted))
        verify(Qt.colorEqual(star.color, Theme.danger))
        verify(!message.visible)
        const quiet = field.implicitHeight
        field.error = "A long message that cannot fit on one line of a field two hundred pixels wide."
        verify(message.visible)
        waitForRendering(field, 1000)
        verify(message.y >= content.y + content.height, "below the control")
        verify(Qt.colorEqual(caption.color, Theme.danger))
        verify(message.lineCount > 1)
        verify(field.implicitHeight > quiet + message.font.pixelSize)
        compare(message.textFormat, Text.PlainText)
        field.error = ""
        tryCompare(field, "implicitHeight", quiet, 1000)
        verify(Qt.colorEqual(caption.color, Theme.muted))
    }

    // ----- saving -----

    function test_refusedSaveOnACollision() {
        const page = openAdd()
        const f = form(page)
        const name = item(page, "nameField")
        typeInto(name, "  ms standard  ")
        const before = harness.settingsFileText()
        const list = MockBackend.sheetPresets
        mouseClick(item(page, "saveButton"))
        compare(win.messages, [["A sheet called \u201Cms standard\u201D already exists.", Toast.Warning]])
        verify(f.visible)
        verify(name.activeFocus)
        compare(name.selectedText, name.text)
        verify(MockBackend.sheetPresets === list)
        compare(harness.settingsFileText(), before)
        compare(nester.callCount("setMaterialDensity"), 0)
    }

    function test_refusedSaveOnASize_data() {
        return [
            { tag: "zero length", extra: { length: 0 }, name: "Zero",
              message: "Length and width must be greater than zero." },
            { tag: "both: the name wins", extra: { width: 0 }, name: "SS Standard",
              message: "A sheet called \u201CSS Standard\u201D already exists." }
        ]
    }

    function test_refusedSaveOnASize(data) {
        MockBackend.sheetPresets = seeded().concat([preset("BAD", data.extra)])
        const page = openEdit(3)
        const f = form(page)
        f.fName = data.name
        mouseClick(item(page, "saveButton"))
        compare(win.messages, [[data.message, Toast.Warning]])
        verify(f.visible)
        compare(MockBackend.sheetPresets.length, 4)
    }

    // A size the user brings to 0, or margins that leave no usable area, are refused on Save:
    // the warning, the same message at the field, nothing stored. Once mended, Save stores.
    function test_refusedSaveShowsTheMessageAtTheField_data() {
        const size = "Length and width must be greater than zero."
        return [
            { tag: "length typed as 0", extra: { length: 1234, width: 2000 }, type: ["lengthBox", "0"],
              message: size, field: "lengthField", mend: ["lengthBox", "1500"] },
            { tag: "width stepped down to 0", extra: { length: 1234, width: 50 }, down: "widthBox",
              message: size, field: "widthField", mend: ["widthBox", "800"] },
            { tag: "all-sides margin fills the length", extra: { length: 150, width: 3000 },
              type: ["allSidesBox", "75"],
              message: "These margins leave no usable area on a 150 \u00D7 3000 sheet.",
              field: "marginError", mend: ["allSidesBox", "20"] },
            { tag: "stored per-side margins fill the width",
              extra: { length: 2000, width: 100, margins: { top: 60, right: 5, bottom: 40, left: 5 } },
              message: "These margins leave no usable area on a 2000 \u00D7 100 sheet.",
              field: "marginError", mend: ["bottomBox", "30"] }
        ]
    }

    function test_refusedSaveShowsTheMessageAtTheField(data) {
        MockBackend.sheetPresets = [preset("P", data.extra)]
        const page = openEdit(0)
        const f = form(page)
        const findBox = name => {
            const found = findChild(page, name)
            return found.objectName === "bottomBox" ? item(found, "spin") : found
        }
        if (data.type)
            typeInto(findBox(data.type[0]), data.type[1])
        if (data.down)
            mouseClick(findBox(data.down), 6, findBox(data.down).height / 2)
        const before = harness.settingsFileText()
        const list = MockBackend.sheetPresets
        mouseClick(item(page, "saveButton"))
        compare(win.messages, [[data.message, Toast.Warning]])
        verify(f.visible, "the form stays open")
        verify(MockBackend.sheetPresets === list, "nothing stored")
        compare(MockBackend.sheetPresets[0].length, data.extra.length)
        compare(MockBackend.sheetPresets[0].width, data.extra.width)
        compare(harness.settingsFileText(), before)
        compare(nester.callCount("setMaterialDensity"), 0)
        // At the field, in the danger colour, as the drawing says it.
        const at = item(page, data.field)
        const shown = at.error !== undefined ? item(at, "fieldError") : at
        verify(shown.visible, data.field)
        compare(shown.text, data.message)
        verify(Qt.colorEqual(shown.color, Theme.danger))
        compare(shown.textFormat, Text.PlainText)
        if (data.field === "marginError")
            compare(item(item(page, "sideDrawing"), "warning").text, data.message)
        // Mended, the message goes and Save stores the preset.
        typeInto(findBox(data.mend[0]), data.mend[1])
        verify(!shown.visible, "the message goes with the fault")
        mouseClick(item(page, "saveButton"))
        compare(win.messages.length, 1)
        verify(!f.visible)
        verify(MockBackend.sheetPresets !== list)
    }

    function test_savedNewPreset() {
        const page = openAdd()
        const f = form(page)
        f.fMarginLinked = false
        f.fMarginRight = 20
        f.fMaterial = "stainless steel"
        mouseClick(item(page, "defaultCheck"))
        verify(f.fDefault)
        mouseClick(item(page, "saveButton"))
        verify(!f.visible)
        compare(page.editingId, "")
        compare(win.messages, [])
        const saved = MockBackend.sheetPresets[3]
        compare(Object.keys(saved), ["presetId", "name", "material", "materialShort", "length", "width",
                                     "thickness", "margin", "margins", "gap", "isDefault", "favorite"])
        verify(/^SHEET-\d{13}$/.test(saved.presetId), saved.presetId)
        compare([saved.name, saved.materialShort, saved.length, saved.width, saved.thickness],
                ["Sheet 1", "SS", 1500, 3000, "3"])
        compare(saved.margin, 20)
        compare(saved.margins, { top: 5, right: 20, bottom: 5, left: 5 })
        compare([saved.isDefault, saved.favorite], [true, false])
        verify(!MockBackend.sheetPresets[0].isDefault, "the only default")
        compare(JSON.parse(appSettings.value("SheetPresets/presets"))[3].presetId, saved.presetId)
        compare(appSettings.value("SheetPresets/defaultPresetId"), saved.presetId)
    }

    function test_savedEditKeepsIdentity() {
        MockBackend.sheetPresets = seeded().concat([preset("THICK", { thickness: "2.50", favorite: true })])
        const page = openEdit(3)
        mouseClick(item(page, "saveButton"))
        const saved = MockBackend.sheetPresets[3]
        compare([saved.presetId, saved.favorite, saved.thickness], ["THICK", true, "2.50"])
        compare(saved.margins, { top: 5, right: 5, bottom: 5, left: 5 }, "written for equal sides too")
        compare(saved.margin, 5)
        compare(MockBackend.sheetPresets.length, 4)
    }

    function test_clearedNameSavesTheNextFreeName() {
        MockBackend.sheetPresets = [preset("ONE", { name: "Sheet 1", isDefault: true }), preset("MS")]
        const page = openEdit(0)
        typeInto(item(page, "nameField"), "")
        compare(form(page).nameError, "")
        mouseClick(item(page, "saveButton"))
        compare(MockBackend.sheetPresets[0].name, "Sheet 2", "its own old name counts as used")
    }

    function test_densityReachesTheController_data() {
        return [
            { tag: "an override", typed: "8", stored: { "mild steel": 8 }, pushed: 8 },
            { tag: "the built-in value", typed: "7.85", stored: {}, pushed: 0 }
        ]
    }

    function test_densityReachesTheController(data) {
        nester.returns["materialDensity"] = 7.85
        nester.returns["defaultMaterialDensity"] = 7.85
        const page = openEdit(0)
        const box = item(page, "densityBox")
        compare(box.displayText, "7.85")
        typeInto(box, data.typed)
        mouseClick(item(page, "saveButton"))
        compare(JSON.parse(appSettings.value("Materials/densities")), data.stored)
        compare(nester.lastArgs("setMaterialDensity"), ["Mild Steel", data.pushed])
    }

    function test_deleteAndCancel() {
        const page = openEdit(1)
        const f = form(page)
        f.fName = "Renamed"
        mouseClick(item(page, "cancelButton"))
        verify(!f.visible)
        compare(page.editingId, "")
        compare(MockBackend.sheetPresets[1].name, "SS Standard")
        compare(item(page, "formSlot").height, 0)

        page.openEditDialog(MockBackend.sheetPresets[1])
        mouseClick(item(page, "deleteButton"))
        verify(!f.visible)
        compare(MockBackend.sheetPresets.map(p => p.presetId), ["MS-STD", "AL-THIN"])

        MockBackend.sheetPresets = [preset("ONLY", { isDefault: true })]
        page.openEditDialog(MockBackend.sheetPresets[0])
        mouseClick(item(page, "deleteButton"))
        compare(MockBackend.sheetPresets, [])
    }

    // ----- size entry -----

    function test_pickKeepsTheOrientation() {
        MockBackend.sheetPresets = [preset("P", { length: 1250, width: 2500 })]
        const page = openEdit(0)
        const f = form(page)
        const combo = item(page, "standardCombo")
        verify(!f.fCustomSize)
        compare(combo.currentIndex, 2)
        compare(combo.model[0], "1000 \u00D7 2000 mm  \u00B7  2m \u00D7 1m")
        combo.activated(1)
        compare([f.fLength, f.fWidth], [1220, 2440])
        compare(combo.currentIndex, 1)
    }

    function test_swapKeepsTheEntry() {
        const page = openAdd()
        const f = form(page)
        const combo = item(page, "standardCombo")
        mouseClick(item(page, "standardSwap"))
        compare([f.fLength, f.fWidth], [3000, 1500])
        compare(combo.currentIndex, 3)
        compare(combo.displayText, "3000 \u00D7 1500 mm  \u00B7  EU standard")
        // The drawing follows the pair as entered.
        compare([item(page, "sideDrawing").sheetLength, item(page, "sideDrawing").sheetWidth], [3000, 1500])
    }

    function test_customSize() {
        MockBackend.sheetPresets = [preset("P", { length: 1234, width: 2000 })]
        const page = openEdit(0)
        const f = form(page)
        verify(f.fCustomSize)
        verify(item(page, "customRow").visible)
        verify(!item(page, "standardRow").visible)
        mouseClick(item(page, "customSwap"))
        compare([f.fLength, f.fWidth], [2000, 1234])
        const lengthBox = item(page, "lengthBox")
        compare(lengthBox.displayText, "2000", "plain digits")
        stepUp(lengthBox)
        compare(f.fLength, 2050)
        // 0 stays 0, for Save to refuse, instead of turning into a 1 mm sheet.
        typeInto(lengthBox, "0")
        compare(f.fLength, 0)
        typeInto(lengthBox, "25000")
        verify(f.fLength >= 0 && f.fLength <= 20000, f.fLength)
        f.fLength = 2000
        mouseClick(item(page, "standardSegment"))
        verify(!f.fCustomSize)
        compare([f.fLength, f.fWidth], [2000, 1000])
        // There and back without a change keeps the size and its orientation.
        f.fLength = 1500
        f.fWidth = 3000
        mouseClick(item(page, "customSegment"))
        mouseClick(item(page, "standardSegment"))
        compare([f.fLength, f.fWidth], [1500, 3000])
    }

    function test_squareCountsAsLandscape() {
        MockBackend.sheetPresets = [preset("SQ", { length: 1500, width: 1500 })]
        const page = openEdit(0)
        const f = form(page)
        verify(!f.portrait)
        verify(f.fCustomSize, "no listed square")
        compare(item(page, "standardCombo").model[0], MockBackend.quickSheetSizes[0].label)
        f.fCustomSize = false
        item(page, "standardCombo").activated(3)
        compare([f.fLength, f.fWidth], [3000, 1500])
    }

    // ----- fields -----

    function test_thicknessBox() {
        const page = openEdit(2)
        const f = form(page)
        const box = item(page, "thicknessBox")
        compare(box.displayText, "1.5")
        stepUp(box)
        compare(f.fThickness, "2")
        typeInto(box, "1.25")
        compare(f.fThickness, "1.25")
        compare(box.displayText, "1.25")

        MockBackend.sheetPresets = [preset("T", { thickness: "2.50" })]
        page.openEditDialog(MockBackend.sheetPresets[0])
        stepUp(box)
        compare(f.fThickness, "3")
    }

    function test_materialReplacesTheDensity() {
        nester.returns["materialDensity"] = 7.85
        const page = openAdd()
        const f = form(page)
        const box = item(page, "densityBox")
        typeInto(box, "9,5")
        compare(f.fDensity, 9.5)
        compare(box.displayText, "9.50")
        nester.returns["materialDensity"] = 8.5
        item(page, "materialCombo").activated(4)
        compare(f.fMaterial, "Brass")
        compare(nester.lastArgs("materialDensity"), ["Brass"])
        compare(f.fDensity, 8.5)
        compare(box.displayText, "8.50")
    }

    function test_materialBox_data() {
        return [
            { tag: "known, other case", typed: "brass", material: "Brass", count: 6 },
            { tag: "new material appended", typed: " Plywood ", material: "Plywood", count: 7 },
            { tag: "cleared restores", typed: "", material: "Mild Steel", count: 6 },
            { tag: "committed by leaving", typed: "copper", noEnter: true, material: "Copper", count: 6 }
        ]
    }

    function test_materialBox(data) {
        const page = openAdd()
        const f = form(page)
        const combo = item(page, "materialCombo")
        typeInto(combo, data.typed, data.noEnter)
        if (!data.noEnter) {
            compare(f.fMaterial, data.material)
            compare(MockBackend.sheetMaterials.length, data.count)
        }
        // Leaving the box shows the form's material as the list has it.
        item(page, "nameField").forceActiveFocus()
        compare(f.fMaterial, data.material)
        compare(combo.editText, data.material)
        compare(combo.currentIndex, MockBackend.sheetMaterials.indexOf(data.material))
        compare(item(page, "sideDrawing").material, data.material)
    }

    function test_marginEditorDrivesTheDrawing() {
        const page = openAdd()
        const f = form(page)
        const editor = item(page, "marginEditor")
        const drawing = item(page, "sideDrawing")
        mouseClick(item(editor, "perSideSegment"))
        verify(!f.fMarginLinked)
        const right = item(item(editor, "rightBox"), "spin")
        stepUp(right)
        compare([f.fMarginTop, f.fMarginRight, f.fMarginBottom, f.fMarginLeft], [5, 6, 5, 5])
        compare([drawing.marginTop, drawing.marginRight, drawing.marginBottom, drawing.marginLeft],
                [5, 6, 5, 5])
        mouseMove(right, right.width / 2, right.height / 2)
        tryCompare(drawing, "activeSide", "right")
        mouseClick(item(editor, "allSidesSegment"))
        verify(f.fMarginLinked)
        compare([drawing.marginTop, drawing.marginRight, drawing.marginBottom, drawing.marginLeft],
                [6, 6, 6, 6])
        stepUp(item(page, "gapBox"))
        compare(drawing.gap, 6)
    }

    function test_layoutFollowsTheWindow_data() {
        return [
            { tag: "wide", window: 1100, columns: 2, side: true },
            { tag: "compact", window: 1099, columns: 1, side: false },
            // A 1100 px window less the side bar: two columns would not hold the per-side boxes.
            { tag: "wide window, narrow page", window: 1100, page: 856, columns: 1, side: true }
        ]
    }

    function test_layoutFollowsTheWindow(data) {
        Theme.windowWidth = data.window
        const page = makePage()
        if (data.page)
            page.width = data.page
        page.openAddDialog()
        waitForRendering(page, 1000)
        const grid = item(page, "fieldGrid")
        const side = item(page, "sideDrawing")
        const stacked = item(page, "stackedDrawing")
        compare(grid.columns, data.columns)
        compare(side.visible, data.side)
        compare(stacked.visible, !data.side)
        const name = item(page, "nameFieldBox")
        const material = item(page, "materialCombo").parent
        if (data.columns === 2)
            compare(material.y, name.y, "side by side")
        if (data.side) {
            compare(side.width, 330)
            const editor = item(page, "marginEditor")
            verify(editor.width >= editor.minimumContentWidth, editor.width)
        } else {
            verify(material.y > name.y, "one column")
            compare(stacked.width, item(page, "formBody").width)
            const fields = grid.mapToItem(page, 0, 0)
            verify(stacked.mapToItem(page, 0, 0).y > fields.y + grid.height, "the drawing below")
        }
    }

    function test_saveStaysEnabledWithErrors() {
        const page = openAdd()
        form(page).fName = "MS Standard"
        verify(form(page).nameError !== "")
        verify(item(page, "saveButton").enabled)
    }
}
