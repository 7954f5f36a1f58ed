import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The part tile: its size line, its height, the gestures it turns into requests, how it shows
// status and state, and that outside text stays text.
TestCase {
    id: testCase
    name: "PartCard"
    width: 1000
    height: 700
    when: windowShown
    visible: true

    Component {
        id: cardComponent
        PartCard {
            x: 40
            y: 40
            width: 240
            property var requests: []
            onActionRequested: function (action) { requests = requests.concat(["action:" + action]) }
            onSelectionRequested: function (selected) { requests = requests.concat(["select:" + selected]) }
        }
    }

    // A reference text in the tile's own font, for widths measured independently.
    Component {
        id: probeComponent
        Text { textFormat: Text.PlainText }
    }

    function cleanup() { Theme.darkMode = false }

    function makeCard(properties) {
        return createTemporaryObject(cardComponent, testCase, properties || {})
    }

    function part(card, name) {
        const found = findChild(card, name)
        verify(found !== null, name + " exists")
        return found
    }

    function cellValue(card, index) {
        return part(part(card, "valueCell" + index), "valueText")
    }

    function moveAway() {
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function test_sizeLine_data() {
        return [
            { tag: "both in mm", dimX: "1880.3 mm", dimY: "1418.8 mm", size: "1880.3 \u00D7 1418.8 mm" },
            { tag: "width only", dimX: "1880.3 mm", dimY: "", size: "1880.3 mm" },
            { tag: "height only", dimX: "", dimY: "1418.8 mm", size: "1418.8 mm" },
            { tag: "neither", dimX: "", dimY: "", size: "", shown: "\u2014" },
            { tag: "units differ: the height's wins", dimX: "12 in", dimY: "30 mm", size: "12 \u00D7 30 mm" },
            { tag: "only the width has a unit", dimX: "10 mm", dimY: "5", size: "10 mm \u00D7 5" },
            { tag: "unit without a blank", dimX: "40mm", dimY: "25mm", size: "40 \u00D7 25 mm" },
            { tag: "a dash for the height cuts nothing", dimX: "10 mm", dimY: "\u2014", size: "10 mm \u00D7 \u2014" },
        ]
    }

    function test_sizeLine(data) {
        const card = makeCard({ dimX: data.dimX, dimY: data.dimY, width: 400 })
        compare(card.sizeText, data.size)
        const shown = cellValue(card, 2)
        compare(shown.text, data.shown !== undefined ? data.shown : data.size)
        verify(Qt.colorEqual(shown.color, data.shown !== undefined ? card.faintColor : card.textColor))
    }

    function test_valueCells() {
        const card = makeCard({ material: "", thickness: "2 mm", quantity: 0, dimX: "10 mm",
                                dimY: "20 mm" })
        const labels = ["MATERIAL", "THICKNESS", "SIZE", "QUANTITY"]
        const values = ["\u2014", "2 mm", "10 \u00D7 20 mm", "0"]
        for (let i = 0; i < 4; ++i) {
            compare(part(part(card, "valueCell" + i), "valueLabel").text, labels[i])
            compare(cellValue(card, i).text, values[i])
        }
        // A missing value is faint; a quantity of zero is a value like any other.
        verify(Qt.colorEqual(cellValue(card, 0).color, card.faintColor))
        verify(Qt.colorEqual(cellValue(card, 3).color, card.textColor))
    }

    // A long value narrows down to three pixels below the body size before it loses its end.
    function test_longValueNarrowsBeforeItIsCut() {
        const card = makeCard({ width: 240, dimX: "1880.3 mm", dimY: "1418.8 mm",
                                material: "Stainless steel 1.4301 brushed, protective film" })
        const size = cellValue(card, 2)
        tryVerify(() => size.fontInfo.pixelSize < 13, 1000, "narrowed to " + size.fontInfo.pixelSize)
        verify(size.fontInfo.pixelSize >= 10)
        verify(!size.truncated, "every digit of the size is kept")
        const material = cellValue(card, 0)
        compare(material.fontInfo.pixelSize, 10)
        verify(material.truncated, "a value too long even at the floor is cut")
    }

    function test_previewHeight_data() {
        return [
            { tag: "240", width: 240, preview: 91, panel: 90 },
            { tag: "210", width: 210, preview: 80, panel: 79 },
            // 0.38 × 225 = 85.5: halves round up.
            { tag: "225", width: 225, preview: 86, panel: 85 },
        ]
    }

    function test_previewHeight(data) {
        const card = makeCard({ width: data.width })
        compare(card.previewHeight, data.preview)
        compare(part(card, "thumbnail").height, data.panel)
        compare(part(card, "body").y, data.preview + 14)
    }

    // Every tile of one width is equally high, whatever it shows.
    function test_equalHeights() {
        const loaded = makeCard({ width: 240, partName: "Bracket", material: "S235",
                                  thickness: "3 mm", dimX: "120 mm", dimY: "80 mm" })
        const bare = makeCard({ width: 240, x: 300 })
        const failed = makeCard({ width: 240, x: 560, partStatus: "failed",
                                  statusNote: "No closed outline found in the drawing; the file holds only open lines." })
        verify(loaded.height > loaded.previewHeight + 60)
        compare(bare.height, loaded.height)
        compare(failed.height, loaded.height)
        compare(failed.implicitHeight, loaded.implicitHeight)
        verify(!part(failed, "valueGrid").visible)
        compare(part(failed, "failureSpacer").height, part(loaded, "valueGrid").height)
    }

    function test_gestures_data() {
        return [
            { tag: "click", status: "loaded", gesture: "click", requests: ["action:inspect"] },
            { tag: "click on a failed tile", status: "failed", gesture: "click", requests: ["action:inspect"] },
            { tag: "double-click", status: "loaded", gesture: "doubleClick",
              requests: ["action:inspect", "select:true"] },
            { tag: "double-click on a selected tile", status: "loaded", selected: true,
              gesture: "doubleClick", requests: ["action:inspect", "select:false"] },
            { tag: "double-click on a failed tile", status: "failed", gesture: "doubleClick",
              requests: ["action:inspect"] },
            { tag: "checkbox", status: "loaded", gesture: "check", requests: ["select:true"] },
            { tag: "checkbox of a selected tile", status: "loaded", selected: true,
              gesture: "check", requests: ["select:false"] },
            { tag: "checkbox edge, 3 px outside", status: "loaded", gesture: "checkEdge",
              requests: ["select:true"] },
            { tag: "checkbox of a failed tile", status: "failed", gesture: "check", requests: [] },
            { tag: "checkbox of a failed, selected tile", status: "failed", selected: true,
              gesture: "check", requests: [] },
            { tag: "trash", status: "loaded", gesture: "trash", requests: ["action:delete"] },
            { tag: "trash on a failed tile", status: "failed", gesture: "trash", requests: ["action:delete"] },
            { tag: "on the text block", status: "loaded", gesture: "text", requests: ["action:inspect"] },
        ]
    }

    function test_gestures(data) {
        const card = makeCard({ partStatus: data.status, isSelected: data.selected === true,
                                partName: "Gusset", fileName: "gusset.dxf" })
        const box = part(card, "checkBox")
        if (data.gesture === "click") {
            mouseClick(card, 120, 60)
        } else if (data.gesture === "doubleClick") {
            mouseDoubleClickSequence(card, 120, 60)
        } else if (data.gesture === "check") {
            mouseClick(box, 10, 10)
        } else if (data.gesture === "checkEdge") {
            mouseClick(box, -3, 10)
        } else if (data.gesture === "trash") {
            mouseMove(card, 120, 60)
            const trash = part(card, "deleteButton")
            tryCompare(part(card, "actionRow"), "opacity", 1)
            mouseClick(trash)
        } else if (data.gesture === "text") {
            mouseClick(part(card, "sourceLine"))
        }
        compare(card.requests, data.requests)
        // The tile never changes its own marks.
        compare(card.isSelected, data.selected === true)
    }

    function openMenu(card) {
        mouseMove(card, 120, 60)
        tryCompare(part(card, "actionRow"), "opacity", 1)
        mouseClick(part(card, "moreButton"))
        const menu = part(card, "partMenu")
        tryCompare(menu, "opened", true)
        return menu
    }

    function test_menu_data() {
        return [
            { tag: "loaded: edit", status: "loaded", entry: 0, enabled: [true, true, true],
              requests: ["action:edit"] },
            { tag: "loaded: duplicate", status: "loaded", entry: 1, enabled: [true, true, true],
              requests: ["action:duplicate"] },
            { tag: "loaded: delete", status: "loaded", entry: 3, enabled: [true, true, true],
              requests: ["action:delete"] },
            { tag: "issues: edit", status: "issues", entry: 0, enabled: [true, true, true],
              requests: ["action:edit"] },
            { tag: "failed: edit is greyed", status: "failed", entry: 0, enabled: [false, false, true],
              requests: [] },
            { tag: "failed: delete", status: "failed", entry: 3, enabled: [false, false, true],
              requests: ["action:delete"] },
        ]
    }

    function test_menu(data) {
        const card = makeCard({ partStatus: data.status })
        const menu = openMenu(card)
        compare(menu.count, 4)
        compare(menu.itemAt(0).text, "Edit part")
        compare(menu.itemAt(1).text, "Duplicate")
        compare(menu.itemAt(3).text, "Delete\u2026")
        verify(menu.itemAt(3).destructive)
        compare([menu.itemAt(0).enabled, menu.itemAt(1).enabled, menu.itemAt(3).enabled], data.enabled)
        // Below the overflow button, aligned with its left edge.
        const button = part(card, "moreButton")
        const buttonAt = button.mapToItem(null, 0, 0)
        const menuAt = menu.contentItem.parent.mapToItem(null, 0, 0)
        compare(Math.round(menuAt.x), Math.round(buttonAt.x))
        compare(Math.round(menuAt.y), Math.round(buttonAt.y + button.height + 2))
        const entry = menu.itemAt(data.entry)
        mouseClick(entry)
        compare(card.requests, data.requests)
    }

    // The icon buttons show while the pointer is over the tile or its menu is open.
    function test_actionRowFollowsHoverAndMenu() {
        const card = makeCard()
        const row = part(card, "actionRow")
        moveAway()
        compare(row.opacity, 0)
        verify(!row.visible)
        const menu = openMenu(card)
        moveAway()
        wait(200)
        compare(row.opacity, 1)
        menu.close()
        tryCompare(menu, "opened", false)
        tryCompare(row, "opacity", 0, 1000)
        verify(!row.visible)
    }

    function hoverCard(card) {
        moveAway()
        mouseMove(card, 120, 60)
        tryVerify(() => card.hovered)
    }

    // Distinct colours for every role, so that each look names the one it uses.
    readonly property var palette: ({
        surfaceColor: "#FFFFFE", hoverSurfaceColor: "#FFFFF0", pressedColor: "#FFFF00",
        borderColor: "#E0E0E0", borderHoverColor: "#C0C0FF", accentColor: "#0000E0",
        dangerColor: "#E00000", previewBg: "#F0FFF0", accentSoft: "#E0E0FF",
        dangerSoftColor: "#FFE0E0", hoverColor: "#F0F0F0", mutedColor: "#606060",
        faintColor: "#A0A0A0", textColor: "#101010"
    })

    function test_tileStyling_data() {
        return [
            { tag: "at rest", fill: "surfaceColor", border: "borderColor", ringOpacity: 0 },
            { tag: "hovered", hover: true, fill: "hoverSurfaceColor", border: "borderHoverColor",
              ringOpacity: 0 },
            { tag: "pressed", hover: true, press: true, fill: "pressedColor", border: "borderHoverColor",
              ringOpacity: 0 },
            { tag: "selected", selected: true, fill: "surfaceColor", border: "accentColor",
              ring: "accentColor", ringOpacity: 0.45 },
            { tag: "selected, hovered", selected: true, hover: true, fill: "hoverSurfaceColor",
              border: "accentColor", ring: "accentColor", ringOpacity: 0.45 },
            { tag: "current", current: true, fill: "surfaceColor", border: "accentColor",
              ring: "accentColor", ringOpacity: 1 },
            { tag: "current and selected", current: true, selected: true, fill: "surfaceColor",
              border: "accentColor", ring: "accentColor", ringOpacity: 1 },
            { tag: "failed and current", status: "failed", current: true, fill: "surfaceColor",
              border: "dangerColor", ring: "dangerColor", ringOpacity: 1 },
            { tag: "failed, hovered", status: "failed", hover: true, fill: "hoverSurfaceColor",
              border: "dangerColor", ringOpacity: 0 },
            { tag: "failed, pressed", status: "failed", hover: true, press: true, fill: "pressedColor",
              border: "dangerColor", ringOpacity: 0 },
            { tag: "failed and selected", status: "failed", selected: true, fill: "surfaceColor",
              border: "dangerColor", ring: "dangerColor", ringOpacity: 0.45 },
            { tag: "issues, selected", status: "issues", selected: true, fill: "surfaceColor",
              border: "accentColor", ring: "accentColor", ringOpacity: 0.45 },
        ]
    }

    function test_tileStyling(data) {
        const properties = Object.assign({}, palette, {
            partStatus: data.status || "loaded", isSelected: data.selected === true,
            isCurrent: data.current === true })
        const card = makeCard(properties)
        if (data.hover)
            hoverCard(card)
        else
            moveAway()
        if (data.press)
            mousePress(card, 120, 60)
        tryVerify(() => Qt.colorEqual(card.color, palette[data.fill]), 1000, "fill " + card.color)
        tryVerify(() => Qt.colorEqual(card.border.color, palette[data.border]), 1000,
                  "border " + card.border.color)
        compare(card.border.width, 1)
        const ring = part(card, "innerRing")
        tryCompare(ring, "opacity", data.ringOpacity)
        if (data.ring !== undefined) {
            compare(ring.border.width, 1)
            verify(Qt.colorEqual(ring.border.color, palette[data.ring]))
        }
        if (data.press) {
            tryCompare(card, "scale", 0.994)
            mouseRelease(card, 120, 60)
            tryCompare(card, "scale", 1)
        }
    }

    function test_previewPanelFill_data() {
        return [
            { tag: "at rest", fill: "previewBg" },
            { tag: "hovered", hover: true, fill: "hoverSurfaceColor" },
            { tag: "selected", selected: true, fill: "accentSoft" },
            { tag: "selected, hovered", selected: true, hover: true, fill: "accentSoft", darker: true },
        ]
    }

    function test_previewPanelFill(data) {
        const card = makeCard(Object.assign({}, palette, { isSelected: data.selected === true }))
        if (data.hover)
            hoverCard(card)
        else
            moveAway()
        const expected = data.darker ? Qt.darker(palette[data.fill], 1.03) : palette[data.fill]
        tryVerify(() => Qt.colorEqual(part(card, "thumbnail").color, expected), 1000)
    }

    function test_checkBox_data() {
        return [
            { tag: "unticked", fill: "surfaceColor", border: 1, borderColor: "borderColor", opacity: 1 },
            { tag: "unticked, hovered", hover: true, fill: "surfaceColor", border: 1,
              borderColor: "accentColor", opacity: 1 },
            { tag: "ticked", selected: true, fill: "accentColor", border: 0, opacity: 1, mark: true },
            { tag: "failed, hovered", status: "failed", hover: true, fill: "surfaceColor", border: 1,
              borderColor: "borderColor", opacity: 0.35 },
            { tag: "failed, ticked by the host", status: "failed", selected: true, fill: "accentColor",
              border: 0, opacity: 0.35, mark: true },
        ]
    }

    function test_checkBox(data) {
        const card = makeCard(Object.assign({}, palette, { partStatus: data.status || "loaded",
                                                           isSelected: data.selected === true }))
        const box = part(card, "checkBox")
        moveAway()
        if (data.hover)
            mouseMove(box, 10, 10)
        tryVerify(() => Qt.colorEqual(box.color, palette[data.fill]))
        compare(box.border.width, data.border)
        if (data.border > 0)
            tryVerify(() => Qt.colorEqual(box.border.color, palette[data.borderColor]))
        compare(box.opacity, data.opacity)
        compare(box.children[0].visible, data.mark === true)
    }

    function test_iconButtonLooks() {
        const card = makeCard(palette)
        const trash = part(card, "deleteButton")
        const more = part(card, "moreButton")
        hoverCard(card)
        tryCompare(part(card, "actionRow"), "opacity", 1)
        verify(Qt.colorEqual(trash.color, palette.surfaceColor))
        verify(Qt.colorEqual(trash.children[0].color, palette.mutedColor))
        mouseMove(trash, 13, 13)
        tryVerify(() => Qt.colorEqual(trash.color, palette.dangerSoftColor))
        verify(Qt.colorEqual(trash.children[0].color, palette.dangerColor))
        mouseMove(more, 13, 13)
        tryVerify(() => Qt.colorEqual(more.color, palette.hoverColor))
        verify(Qt.colorEqual(more.children[0].color, palette.mutedColor))
        verify(Qt.colorEqual(trash.color, palette.surfaceColor))
    }

    function test_statusPill_data() {
        const style = s => Theme.partStatusStyle(s)
        return [
            { tag: "loaded, own", status: "loaded", label: "Loaded", fg: "#1B8A5A", bg: "#E9F6EF" },
            { tag: "issues, own", status: "issues", label: "Issues", fg: "#B7791F", bg: "#FBF1DF" },
            { tag: "failed, own", status: "failed", label: "Failed", fg: "#C23B3B", bg: "#FCEAEA", failed: true },
            { tag: "Failed in capitals, own", status: "Failed", label: "Failed", fg: "#C23B3B",
              bg: "#FCEAEA", failed: false },
            { tag: "empty status, own", status: "", label: "Failed", fg: "#C23B3B", bg: "#FCEAEA",
              failed: false },
            { tag: "loaded, theme", status: "loaded", themed: true, label: "Loaded",
              fg: Theme.statusNestedFg, bg: Theme.statusNestedBg },
            { tag: "failed, theme", status: "failed", themed: true, label: "Failed",
              fg: Theme.statusErrorFg, bg: Theme.statusErrorBg, failed: true },
            { tag: "Failed in capitals, theme", status: "Failed", themed: true, label: "Unknown",
              fg: Theme.statusUnknownFg, bg: Theme.statusUnknownBg, failed: false },
            { tag: "dark theme", status: "issues", themed: true, dark: true, label: "Issues",
              fg: "#E0B65C", bg: "#3D3115" },
        ]
    }

    function test_statusPill(data) {
        Theme.darkMode = data.dark === true
        const card = makeCard({ partStatus: data.status, fileName: "plate.dxf",
                                statusPalette: data.themed ? Theme.partStatusStyle(data.status) : null })
        const label = part(card, "statusLabel")
        const pill = part(card, "statusPill")
        compare(label.text, data.label)
        verify(Qt.colorEqual(label.color, data.fg), "label " + label.color)
        verify(Qt.colorEqual(pill.color, data.bg), "pill " + pill.color)
        compare(pill.width, label.implicitWidth + 16)
        compare(pill.height, 20)
        if (data.failed !== undefined) {
            compare(card.isFailed, data.failed)
            compare(part(card, "preview").visible, !data.failed)
            compare(part(card, "sourceLine").text, data.failed ? "Could not be read" : "plate.dxf")
        }
    }

    // A part that loaded with a note says so beside its pill: an information mark whose tool tip
    // and accessible name are the note; the name gives way to it. Other states keep the pill alone.
    function test_noteMarkBesideTheLoadedPill_data() {
        return [
            { tag: "loaded with a note", status: "loaded", note: "3 text(s) cut as outlines", mark: true },
            { tag: "loaded without a note", status: "loaded", note: "", mark: false },
            { tag: "issues with a note", status: "issues", note: "2 open cut line(s) inside this part are not cut",
              mark: false },
            { tag: "failed", status: "failed", note: "No closed contours found", mark: false },
        ]
    }

    function test_noteMarkBesideTheLoadedPill(data) {
        const card = makeCard({ partName: "Mounting plate for the left-hand conveyor drive, revision C",
                                partStatus: data.status, statusNote: data.note,
                                infoColor: "#123456", infoSoftColor: "#ABCDEF" })
        const mark = part(card, "noteMark")
        const pill = part(card, "statusPill")
        const name = part(card, "nameText")
        compare(mark.visible, data.mark)
        if (!data.mark) {
            compare(name.x + name.width, pill.x - 8)
            return
        }
        compare(mark.Accessible.name, data.note)
        compare(findChild(mark, "noteToolTip").text, data.note)
        verify(Qt.colorEqual(mark.color, "#ABCDEF"))
        verify(Qt.colorEqual(findChild(mark, "noteMarkGlyph").color, "#123456"))
        compare(mark.x + mark.width, pill.x - 6)
        compare(name.x + name.width, mark.x - 8)
        verify(name.truncated)
        mouseMove(mark, mark.width / 2, mark.height / 2)
        tryVerify(() => findChild(mark, "noteToolTip").visible, 2000)
    }

    // A host map is used whole, even an empty one: nothing of the tile's own style shows through.
    function test_hostStyleIsTakenWhole() {
        const card = makeCard({ partStatus: "loaded", statusPalette: { label: "Checked" } })
        compare(part(card, "statusLabel").text, "Checked")
        verify(Qt.colorEqual(part(card, "statusPill").color, "transparent"))
        card.statusPalette = {}
        compare(part(card, "statusLabel").text, "")
        card.statusPalette = null
        compare(part(card, "statusLabel").text, "Loaded")
    }

    function test_failureTexts_data() {
        return [
            { tag: "failed with a note", status: "failed", note: "No closed outline.",
              preview: "No closed outline.", line: "No closed outline.", lineColour: "dangerColor" },
            { tag: "failed without a note", status: "failed", note: "", preview: "Could not be read",
              line: "Could not be read", lineColour: "dangerColor" },
            { tag: "issues with a note", status: "issues", note: "2 open paths skipped.",
              preview: null, line: "bracket.dxf", lineColour: "faintColor" },
            { tag: "loaded without a file name", status: "loaded", file: "", note: "",
              preview: null, line: "", lineColour: "faintColor" },
        ]
    }

    function test_failureTexts(data) {
        const card = makeCard(Object.assign({}, palette, {
            partStatus: data.status, statusNote: data.note,
            fileName: data.file !== undefined ? data.file : "bracket.dxf",
            fontFamily: "UiFamily", monoFontFamily: "MonoFamily" }))
        const block = part(card, "failureBlock")
        compare(block.visible, data.preview !== null)
        if (data.preview !== null)
            compare(part(card, "failureNote").text, data.preview)
        const line = part(card, "sourceLine")
        compare(line.text, data.line)
        verify(Qt.colorEqual(line.color, palette[data.lineColour]))
        compare(line.font.family, data.status === "failed" ? "UiFamily" : "MonoFamily")
        compare(line.font.pixelSize, card.fontTiny)
    }

    // The failure note keeps to two lines and ends in an ellipsis when longer.
    function test_longFailureNoteIsCutAtTwoLines() {
        const note = "The drawing holds only open lines and text; no closed outline could be "
                     + "formed from them, so the part has no geometry to nest at all."
        const card = makeCard({ partStatus: "failed", statusNote: note })
        const shown = part(card, "failureNote")
        compare(shown.lineCount, 2)
        verify(shown.truncated)
        compare(shown.width, part(card, "thumbnail").width - 28)
    }

    // The pill keeps its width; the name gives way and ends 8 px before it.
    function test_longNameIsCutBeforeThePill() {
        const card = makeCard({ partName: "Mounting plate for the left-hand conveyor drive, revision C",
                                partStatus: "issues" })
        const name = part(card, "nameText")
        const pill = part(card, "statusPill")
        verify(name.truncated)
        compare(name.x + name.width, pill.x - 8)
        compare(pill.width, part(card, "statusLabel").implicitWidth + 16)
        compare(pill.x + pill.width, part(card, "body").width)
    }

    // Parts of one drawing share its name: each tile keeps the name and shows its tag after it,
    // whole, the name cut before the tag when there is no room for both. A name of its own has
    // no tag.
    function test_aSharedNameShowsItsTagWhole_data() {
        return [
            { tag: "short name", name: "Gusset", nameTag: 2, cut: false },
            { tag: "long name", name: "Mounting plate for the left-hand conveyor drive, revision C",
              nameTag: 12, cut: true },
            { tag: "a name of its own", name: "Gusset", nameTag: 0, cut: false },
        ]
    }

    function test_aSharedNameShowsItsTagWhole(data) {
        const card = makeCard({ partName: data.name, nameTag: data.nameTag, faintColor: "#123456" })
        const name = part(card, "nameText")
        const tag = part(card, "nameTag")
        compare(name.text, data.name)
        compare(name.truncated, data.cut)
        compare(tag.visible, data.nameTag > 0)
        compare(part(card, "nameLabel").fullText,
                data.nameTag > 0 ? data.name + " #" + data.nameTag : data.name)
        if (data.nameTag === 0)
            return
        compare(tag.text, "#" + data.nameTag)
        verify(Qt.colorEqual(tag.color, "#123456"))
        verify(tag.x >= name.x + name.width)
        compare(tag.width, tag.implicitWidth)
        verify(tag.x + tag.width <= part(card, "nameLabel").width + 0.5)
    }

    function measure(text, family, size, weight) {
        return createTemporaryObject(probeComponent, testCase,
                                     { text: text, "font.family": family, "font.pixelSize": size,
                                       "font.weight": weight }).contentWidth
    }

    // Outside text is shown as written: tags are characters, not formatting. Measured on what is
    // drawn, against the same characters in a plain-text reference.
    function test_outsideTextIsPlain_data() {
        return [
            { tag: "name", item: "nameText", property: "partName", text: "<b>x</b>" },
            { tag: "file line", item: "sourceLine", property: "fileName", text: "<img src=x>.dxf" },
            { tag: "failure note", item: "failureNote", property: "statusNote", text: "<i>bad</i> file",
              failed: true },
            { tag: "note in the file line", item: "sourceLine", property: "statusNote",
              text: "<u>open</u> line", failed: true },
            { tag: "material", cell: 0, property: "material", text: "<b>S235</b>" },
            { tag: "thickness", cell: 1, property: "thickness", text: "<i>3</i> mm" },
            { tag: "size", cell: 2, property: "dimX", text: "<b>10</b>" },
        ]
    }

    function test_outsideTextIsPlain(data) {
        const properties = { width: 400, dimY: "", partStatus: data.failed ? "failed" : "loaded" }
        properties[data.property] = data.text
        const card = makeCard(properties)
        const shown = data.cell !== undefined ? cellValue(card, data.cell) : part(card, data.item)
        compare(shown.text, data.text)
        const expected = measure(data.text, shown.font.family, shown.fontInfo.pixelSize, shown.font.weight)
        verify(expected > measure("x", shown.font.family, shown.fontInfo.pixelSize, shown.font.weight) * 4)
        verify(Math.abs(shown.contentWidth - expected) < 1.5,
               "drawn " + shown.contentWidth + " px, as text " + expected + " px")
    }

    function test_nameToolTipIsPlain() {
        const card = makeCard({ partName: "<b>x</b> & <i>y</i>" })
        const name = part(card, "nameText")
        const tip = part(card, "nameToolTip")
        moveAway()
        mouseMove(name, 5, name.height / 2)
        tryCompare(tip, "opened", true, 3000)
        compare(tip.text, "<b>x</b> & <i>y</i>")
        const content = tip.contentItem
        const expected = measure(tip.text, content.font.family, content.font.pixelSize, content.font.weight)
        verify(Math.abs(content.contentWidth - expected) < 1.5,
               "drawn " + content.contentWidth + " px, as text " + expected + " px")
        moveAway()
        tryCompare(tip, "visible", false, 3000)
    }
}
