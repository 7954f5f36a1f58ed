import QtQuick
import QtTest
import "qrc:/pages/homeLayout.js" as Layout

// The home page's width rules: the hero's text and picture never meet, the headline always
// has its line, and the overview tiles go two by two where four would not hold their figures.
TestCase {
    name: "HomeLayout"

    function test_hero_data() {
        return [
            // 1920 px window, side bar open: both keep their wide widths.
            { tag: "wide", w: 1612, h: 520, headline: 385, text: 610, photo: 721.3 },
            // 1280 px: the text gives up its spare width, the picture narrows by the rest.
            { tag: "laptop", w: 972, h: 390, headline: 385, text: 385, photo: 514 },
            { tag: "laptop, side bar collapsed", w: 1144, h: 390, headline: 385, text: 525,
              photo: 541 },
            // 1100 px beside the widest side bar: the headline keeps its line.
            { tag: "narrow", w: 676, h: 390, headline: 385, text: 385, photo: 227 },
            { tag: "too narrow for the picture", w: 600, h: 390, headline: 385, text: 385,
              photo: 0 },
            { tag: "compact", w: 776, h: 310, headline: 262, text: 744, photo: 0, compact: true }
        ]
    }

    function test_hero(data) {
        const r = Layout.hero(data.w, data.h, data.headline, data.compact === true)
        fuzzyCompare(r.textWidth, data.text, 0.5)
        fuzzyCompare(r.photoWidth, data.photo, 0.5)
        compare(r.showPhoto, data.photo > 0)
        if (r.showPhoto) {
            const photoLeft = data.w - Math.round(0.03 * data.w) - r.photoWidth
            verify(28 + r.textWidth + 16 <= photoLeft + 0.5, "the text stays clear of the picture")
        }
    }

    function test_tileColumns_data() {
        return [
            { tag: "room for four", width: 900, tile: 200, columns: 4 },
            { tag: "exactly four", width: 848, tile: 200, columns: 4 },
            { tag: "a pixel short", width: 847, tile: 200, columns: 2 },
            { tag: "compact", width: 1200, tile: 200, columns: 2, compact: true }
        ]
    }

    function test_tileColumns(data) {
        compare(Layout.tileColumns(data.width, 16, data.tile, data.compact === true), data.columns)
    }

    function test_lowerColumns_data() {
        return [
            { tag: "1280 px, side bar open", width: 972, columns: 2 },
            { tag: "just wide enough", width: 924, columns: 2 },
            { tag: "1100 px, side bar open", width: 792, columns: 1 },
            { tag: "compact", width: 1000, columns: 1, compact: true }
        ]
    }

    function test_lowerColumns(data) {
        compare(Layout.lowerColumns(data.width, data.compact === true), data.columns)
    }
}
