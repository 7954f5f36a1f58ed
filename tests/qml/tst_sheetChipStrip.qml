import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The sheet chips as a host uses them: the host writes every picked sheet back, so clicks,
// steps and the wheel walk the chips the way the result panel and the review page see them.
TestCase {
    id: testCase
    name: "SheetChipStrip"
    width: 900
    height: 200
    when: windowShown
    visible: true

    Component {
        id: stripComponent
        SheetChipStrip {
            id: strip
            width: 600
            height: implicitHeight
            property var picks: []
            onSheetSelected: (sheetIndex) => {
                picks = picks.concat([sheetIndex])
                currentSheet = sheetIndex
            }
        }
    }

    // Sheets 0 to 4 carry one layout, sheet 5 one of its own.
    function sixSheets() {
        const list = []
        for (let i = 0; i < 6; ++i) {
            list.push({ index: i + 1, name: i < 5 ? "Stock (#" + (i + 1) + ")" : "Offcut",
                        utilization: i < 5 ? 0.917 : 0.4, nestNo: i < 5 ? 1 : 2,
                        nestQty: i < 5 ? 5 : 1, nestCount: 2, nestFirst: i === 0 || i === 5 })
        }
        return list
    }

    function makeStrip(props) {
        return createTemporaryObject(stripComponent, testCase, props)
    }

    function chip(strip, position) {
        strip.positionViewAtIndex(position, 0)
        return strip.itemAtIndex(position)
    }

    function test_groupedChipsCarryTheRepeatBadge() {
        const strip = makeStrip({ sheets: sixSheets(), currentSheet: 3 })
        compare(strip.count, 2)
        compare(strip.currentIndex, 0, "sheet 3 lights its nest's chip")
        const first = chip(strip, 0)
        compare(findChild(first, "chipLabel").text, "Stock (#1)")
        compare(findChild(first, "chipPercent").text, "92%")
        const badge = findChild(first, "chipBadge")
        verify(badge.visible)
        compare(badge.children[0].text, "× 5")
        const second = chip(strip, 1)
        verify(!findChild(second, "chipBadge").visible)

        // The tooltip after half a second over the repeated nest only.
        const tip = findChild(first, "chipTip")
        mouseMove(first, first.width / 2, first.height / 2)
        tryCompare(tip, "opened", true, 2000)
        compare(tip.text, "This layout is cut on 5 sheets")
        mouseMove(second, second.width / 2, second.height / 2)
        tryCompare(tip, "opened", false, 2000)
        wait(700)
        compare(findChild(second, "chipTip").opened, false)
    }

    function test_stepsWalkTheNests() {
        const strip = makeStrip({ sheets: sixSheets(), currentSheet: 0 })
        strip.step(1)
        strip.step(1)
        strip.step(-1)
        compare(strip.picks, [5, 5, 0], "stops at the end and steps back to the nest's first sheet")
        // A click picks the sheet its chip stands for.
        mouseClick(chip(strip, 1))
        compare(strip.picks, [5, 5, 0, 5])
        compare(strip.currentIndex, 1)
        // A fresh copy of the result (every live result is one) keeps the lit chip.
        strip.sheets = sixSheets()
        compare(strip.currentIndex, 1)
    }

    function test_ungroupedShowsEverySheet() {
        const strip = makeStrip({ sheets: sixSheets(), currentSheet: 3, grouped: false })
        compare(strip.count, 6)
        compare(strip.currentIndex, 3)
        for (let i = 0; i < 6; ++i)
            verify(!findChild(chip(strip, i), "chipBadge").visible, "no badge on chip " + i)
        const unnamed = [{ index: 1, name: "A" }, { index: 2, name: "B" }, { index: 3, name: "" }]
        strip.sheets = unnamed
        compare(findChild(chip(strip, 2), "chipLabel").text, "Sheet 3")
    }

    // Each wheel event adds its delta; a step only at a whole notch. One event of 360 is three.
    function test_wheelStepsByNotches() {
        const list = []
        for (let i = 0; i < 6; ++i)
            list.push({ index: i + 1, name: "S" + (i + 1), utilization: 0.5 })
        const strip = makeStrip({ sheets: list, currentSheet: 0 })
        mouseWheel(strip, 50, 10, 0, -40)
        mouseWheel(strip, 50, 10, 0, -40)
        compare(strip.picks, [])
        mouseWheel(strip, 50, 10, 0, -40)
        compare(strip.picks, [1])
        mouseWheel(strip, 50, 10, 0, -360)
        compare(strip.picks, [1, 2, 3, 4])
        mouseWheel(strip, 50, 10, 0, 120)
        compare(strip.picks, [1, 2, 3, 4, 3], "away from the user steps back")
    }

    // A sheet chosen elsewhere whose chip is out of view scrolls it in, without animation.
    function test_offViewChipIsScrolledIn() {
        const list = []
        for (let i = 0; i < 30; ++i)
            list.push({ index: i + 1, name: "Sheet no. " + (i + 1), utilization: 0.5 })
        const strip = makeStrip({ sheets: list, currentSheet: 0, width: 300 })
        compare(strip.contentX, strip.originX)
        strip.currentSheet = 25
        const item = strip.itemAtIndex(25)
        verify(item !== null)
        verify(item.x >= strip.contentX && item.x + item.width <= strip.contentX + strip.width,
               "chip 25 wholly in view")
        // One already in view stays where it is.
        const before = strip.contentX
        strip.currentSheet = 24
        compare(strip.contentX, before)
    }

    // Names come from outside: shown as they stand.
    function test_markupInNamesIsShownLiterally() {
        const name = "<b>x</b><img src=\"file:///etc/hostname\">"
        const strip = makeStrip({ sheets: [{ index: 1, name: name, utilization: 0.5 },
                                           { index: 2, name: "B", utilization: 0.5 }] })
        const label = findChild(chip(strip, 0), "chipLabel")
        compare(label.textFormat, Text.PlainText)
        compare(label.text, name)
    }

    function test_emptyOrMissingSheets() {
        const strip = makeStrip({ sheets: null })
        compare(strip.count, 0)
        compare(strip.currentIndex, -1)
        strip.step(1)
        compare(strip.picks, [])
        // A list shrinking under an existing chip: the chip shows nothing rather than failing.
        strip.sheets = sixSheets()
        strip.currentSheet = 5
        strip.sheets = [{ index: 1, name: "Only", utilization: 0.1 }]
        compare(strip.count, 1)
        compare(strip.currentIndex, -1, "an out-of-range sheet lights no chip")
    }
}
