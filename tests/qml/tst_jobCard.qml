import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The job card: figures, labels and primary action by status, pills, the name's clicks and
// tooltip, the star and menu, and a natural height that never depends on content or width.
TestCase {
    id: testCase
    name: "JobCard"
    width: 900
    height: 700
    when: windowShown
    visible: true

    Component {
        id: cardComponent
        JobCard { x: 20; y: 20; width: 300 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }
    Component {
        id: probeComponent
        Text { font.family: "Inter"; font.pixelSize: 15; font.bold: true; textFormat: Text.PlainText }
    }

    function makeCard(props) {
        const card = createTemporaryObject(cardComponent, testCase, props)
        return card
    }
    function actions(card) {
        return createTemporaryObject(spyComponent, testCase,
                                     { target: card, signalName: "actionRequested" })
    }
    function cell(card, name) { return findChild(card, name) }

    function test_statusAndFigures_data() {
        return [
            { tag: "nested", status: "nested", util: 82.44, sheets: 1, parts: 450,
              utilText: "82.4%", utilColor: "successColor", sheetsText: "1", sheetsLabel: "Sheet",
              partsText: "450", pill: "Nested", button: "Open", action: "open" },
            { tag: "nested without a figure", status: "nested", util: -1, sheets: 0, parts: 0,
              utilText: "—", utilColor: "successColor", sheetsText: "0", sheetsLabel: "Sheets",
              partsText: "0", pill: "Nested", button: "Open", action: "open" },
            { tag: "exported at 100", status: "exported", util: 100, sheets: 2, parts: -1,
              utilText: "100.0%", utilColor: "successColor", sheetsText: "2", sheetsLabel: "Sheets",
              partsText: "—", pill: "Exported", button: "Open", action: "open" },
            { tag: "nested above 100", status: "nested", util: 100.5, sheets: 1, parts: 3,
              utilText: "—", utilColor: "successColor", sheetsText: "1", sheetsLabel: "Sheet",
              partsText: "3", pill: "Nested", button: "Open", action: "open" },
            { tag: "half up", status: "nested", util: 0.05, sheets: 1, parts: 3,
              utilText: "0.1%", utilColor: "successColor", sheetsText: "1", sheetsLabel: "Sheet",
              partsText: "3", pill: "Nested", button: "Open", action: "open" },
            { tag: "draft with figures", status: "draft", util: 75, sheets: 3, parts: 12,
              utilText: "—", utilColor: "textColor", sheetsText: "—", sheetsLabel: "Sheets",
              partsText: "12", pill: "Draft", button: "Continue Setup", action: "setup" },
            { tag: "interrupted", status: "interrupted", util: 50, sheets: 1, parts: 8,
              utilText: "—", utilColor: "textColor", sheetsText: "—", sheetsLabel: "Sheets",
              partsText: "8", pill: "Interrupted", button: "Resume or Discard", action: "recover" },
            { tag: "empty status", status: "", util: 50, sheets: 1, parts: 8,
              utilText: "—", utilColor: "textColor", sheetsText: "—", sheetsLabel: "Sheets",
              partsText: "8", pill: "Unknown", button: "Inspect", action: "inspect" },
            { tag: "status in other case", status: "Nested", util: 50, sheets: 1, parts: 8,
              utilText: "—", utilColor: "textColor", sheetsText: "—", sheetsLabel: "Sheets",
              partsText: "8", pill: "Unknown", button: "Inspect", action: "inspect" }
        ]
    }
    function test_statusAndFigures(data) {
        const card = makeCard({ jobStatus: data.status, utilization: data.util,
                                sheetCount: data.sheets, partCount: data.parts })
        const util = cell(card, "utilizationCell")
        compare(util.valueItem.text, data.utilText)
        verify(Qt.colorEqual(util.valueItem.color, card[data.utilColor]))
        compare(cell(card, "sheetsCell").valueItem.text, data.sheetsText)
        compare(cell(card, "sheetsCell").labelItem.text, data.sheetsLabel)
        compare(cell(card, "partsCell").valueItem.text, data.partsText)
        compare(cell(card, "partsCell").labelItem.text, "Parts")
        compare(findChild(card, "statusPill").label, data.pill)
        compare(findChild(card, "openButton").text, data.button)
        compare(card.primaryAction, data.action)

        // The whole card and the button ask for the same action.
        const spy = actions(card)
        mouseClick(findChild(card, "thumbnail"))
        mouseClick(findChild(card, "openButton"))
        compare(spy.count, 2)
        compare(spy.signalArguments[0][0], data.action)
        compare(spy.signalArguments[1][0], data.action)
    }

    function test_ownStatusColoursAndAPaletteThatReplacesThem() {
        const card = makeCard({ jobStatus: "interrupted" })
        const pill = findChild(card, "statusPill")
        verify(Qt.colorEqual(pill.fg, "#C23B3B"))
        verify(Qt.colorEqual(pill.bg, "#FCEAEA"))
        card.jobStatus = "whatever"
        verify(Qt.colorEqual(pill.fg, "#5B6B85"))
        verify(Qt.colorEqual(pill.bg, "#F0F1F3"))
        card.statusPalette = { label: "Held", fg: "#010203", bg: "#040506" }
        compare(pill.label, "Held")
        verify(Qt.colorEqual(pill.fg, "#010203"))
    }

    function test_interruptedKeepsItsBorderAndButtonUnderThePointer() {
        const card = makeCard({ jobStatus: "interrupted" })
        const button = findChild(card, "openButton")
        button.hoverEnabled = true
        mouseMove(testCase, 1, 1)
        mouseMove(button, button.width / 2, button.height / 2)
        tryCompare(card, "hovered", true)
        tryVerify(() => Qt.colorEqual(card.border.color, card.errorBorder))
        verify(Qt.colorEqual(button.background.color, card.disabledColor))
        mousePress(button, button.width / 2, button.height / 2)
        verify(Qt.colorEqual(button.background.color, card.disabledColor))
        mouseRelease(button, button.width / 2, button.height / 2)

        // Another status shows the hover border and the hover accent.
        card.jobStatus = "nested"
        tryVerify(() => Qt.colorEqual(card.border.color, card.borderHoverColor))
        verify(Qt.colorEqual(button.background.color, card.accentHover))
    }

    function test_pillsInOrder_data() {
        return [
            { tag: "demo at v3", demo: true, revision: 3, pills: ["Demo", "v3", "Draft"] },
            { tag: "plain job", demo: false, revision: 1, pills: ["Draft"] }
        ]
    }
    function test_pillsInOrder(data) {
        const card = makeCard({ isDemo: data.demo, revision: data.revision })
        const row = findChild(card, "pillRow")
        const shown = []
        for (let i = 0; i < row.children.length; ++i) {
            const pill = row.children[i]
            if (pill.visible)
                shown.push({ x: pill.x, label: pill.label, family: pill.family })
        }
        shown.sort((a, b) => a.x - b.x)
        compare(shown.map(p => p.label), data.pills)
        compare(shown[0].x, 0)
        if (data.revision > 1)
            compare(shown[1].family, card.monoFontFamily)
    }

    function test_nameClicksAndTooltip() {
        const card = makeCard({ jobName: "Bracket set" })
        const spy = actions(card)
        const name = findChild(card, "nameText")
        mouseClick(name, 5, name.height / 2)
        compare(spy.count, 0)
        mouseDoubleClickSequence(name, 5, name.height / 2)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "rename")

        // The whole name shows in a tooltip only while it is elided.
        const tip = findChild(card, "nameTip")
        mouseMove(name, 5, name.height / 2)
        compare(tip.visible, false)
        card.jobName = "A very long job name for the yard's bracket order, second batch, revised"
        verify(name.truncated)
        mouseMove(testCase, 1, 1)
        mouseMove(name, 6, name.height / 2)
        tryCompare(tip, "visible", true)
        compare(tip.text, card.jobName)
        compare(tip.contentItem.textFormat, Text.PlainText)
    }

    function test_markupInTheNameIsShownAsText() {
        const card = makeCard({ jobName: "<i>x</i>", width: 600 })
        const probe = createTemporaryObject(probeComponent, testCase, { text: "<i>x</i>" })
        const name = findChild(card, "nameText")
        compare(name.textFormat, Text.PlainText)
        fuzzyCompare(name.contentWidth, probe.contentWidth, 1)
        for (const cellName of ["materialCell", "utilizationCell"])
            compare(findChild(card, cellName).valueItem.textFormat, Text.PlainText)
        compare(findChild(card, "modifiedLabel").textFormat, Text.PlainText)
        compare(findChild(card, "partTypesLabel").textFormat, Text.PlainText)
    }

    function test_starAsksForTheOppositeState() {
        const card = makeCard({ isFavorite: false })
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: card, signalName: "favoriteRequested" })
        const star = findChild(card, "favoriteButton")
        mouseClick(star)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], true)
        verify(Qt.colorEqual(star.contentItem.color, card.starOffColor))
        compare(star.Accessible.name, "Add to favorites")
        card.isFavorite = true
        mouseClick(star)
        compare(spy.signalArguments[1][0], false)
        verify(Qt.colorEqual(star.contentItem.color, card.starColor))
    }

    function test_menuDeleteEmitsDeleteOnce() {
        const card = makeCard({})
        const spy = actions(card)
        const button = findChild(card, "menuButton")
        mouseClick(button)
        const menu = findChild(card, "jobMenu")
        tryCompare(menu, "opened", true)
        // Right-aligned with the button, 4 px below it.
        const buttonBox = button.mapToItem(testCase, 0, 0)
        const menuBox = menu.contentItem.parent.mapToItem(testCase, 0, 0)
        fuzzyCompare(menuBox.x + menu.width, buttonBox.x + button.width, 1)
        fuzzyCompare(menuBox.y, buttonBox.y + button.height + 4, 1)
        const entry = findChild(menu.contentItem, "deleteEntry")
        mouseClick(entry)
        tryCompare(menu, "visible", false)
        compare(spy.count, 1)
        compare(spy.signalArguments[0][0], "delete")
    }

    function test_naturalHeightIgnoresWidthAndContent() {
        const heights = []
        for (const props of [{ width: 240 }, { width: 600 },
                             { width: 240, jobName: "", modifiedText: "", partTypesText: "",
                               materialText: "", thicknessText: "", sheetSizeText: "" },
                             { width: 240, jobName: "An extremely long job name ".repeat(5),
                               modifiedText: "Modified a long while ago ".repeat(4),
                               partTypesText: "48 part types", isDemo: true, revision: 9,
                               previewJob: { parts: [] } }]) {
            heights.push(makeCard(props).implicitHeight)
        }
        compare(heights[1], heights[0])
        compare(heights[2], heights[0])
        compare(heights[3], heights[0])
        verify(heights[0] > 276)
    }

    function test_previewOnlyWithAJob() {
        const card = makeCard({})
        const preview = findChild(card, "previewArea")
        compare(preview.visible, false)
        const job = { parts: [{ bboxW: 10, bboxH: 10, polygons: [] }] }
        card.previewJob = job
        compare(preview.visible, true)
        verify(preview.job === job)
    }
}
