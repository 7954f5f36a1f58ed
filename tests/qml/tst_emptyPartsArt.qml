import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The empty-library illustration: uniform scale and centring at any size, nothing drawn at a
// zero size, and a repaint in the other palette on a theme switch.
TestCase {
    id: testCase
    name: "EmptyPartsArt"
    width: 600
    height: 400
    visible: true
    when: windowShown

    Component {
        id: artComponent
        EmptyPartsArt {}
    }

    function cleanup() {
        Theme.darkMode = false
    }

    function makeArt(w, h) {
        const art = createTemporaryObject(artComponent, testCase, { width: w, height: h })
        verify(art)
        return art
    }

    function near(a, b) {
        return Math.abs(a.r - b.r) < 0.02 && Math.abs(a.g - b.g) < 0.02
               && Math.abs(a.b - b.b) < 0.02 && Math.abs(a.a - b.a) < 0.02
    }

    // The colour at design point (dx, dy) for an item of w × h, placed as the picture places
    // itself: scaled by min(w / 260, h / 190) and centred.
    function probe(art, dx, dy) {
        const s = Math.min(art.width / 260, art.height / 190)
        const ox = (art.width - 260 * s) / 2
        const oy = (art.height - 190 * s) / 2
        return grabImage(art).pixel(Math.round(ox + dx * s), Math.round(oy + dy * s))
    }

    function test_placement_data() {
        // Design points: the plus badge's disc beside its plus sign, the folder's back panel
        // above the pocket, and the middle of a dashed plate (paper).
        return [
            { tag: "design size", w: 260, h: 190, emptyX: -1 },
            { tag: "wide box keeps scale 1, 130 px each side", w: 520, h: 190, emptyX: 128 },
            { tag: "narrow box halves it, 47.5 px from the top", w: 130, h: 190, emptyX: -1,
              emptyY: 45 },
            { tag: "slightly small box", w: 240, h: 175, emptyX: -1 }
        ]
    }

    function test_placement(data) {
        const art = makeArt(data.w, data.h)
        // The disc at (163, 138): inside the radius-22 badge, clear of the plus sign.
        tryVerify(() => near(probe(art, 163, 138), Theme.primary), 2000,
                  "badge not where the scale puts it")
        verify(near(probe(art, 60, 76), Theme.primarySoft), "folder fill")
        verify(near(probe(art, 180, 40), Theme.surface), "plate paper")
        const image = grabImage(art)
        if (data.emptyX >= 0) {
            // The grab has the window behind it; the corner is margin in every case here.
            const blank = image.pixel(0, 0)
            verify(near(image.pixel(data.emptyX, 120), blank), "left margin is empty")
            verify(near(image.pixel(data.w - 1 - data.emptyX, 120), blank), "right margin is empty")
            verify(near(image.pixel(130 + 36, 120), Theme.primary),
                   "the folder's edge starts after the 130 px margin")
        }
        if (data.emptyY !== undefined) {
            const blank = image.pixel(0, 0)
            verify(near(image.pixel(75, data.emptyY), blank), "above the drawing is empty")
            verify(near(image.pixel(75, data.h - 1 - data.emptyY), blank),
                   "below the drawing is empty")
            verify(near(image.pixel(Math.round(36 * 0.5), Math.round(47.5 + 120 * 0.5)),
                        Theme.primary), "the folder's edge at half scale")
            verify(near(image.pixel(Math.round(163 * 0.5), Math.round(47.5 + 138 * 0.5)),
                        Theme.primary), "badge 47.5 px lower at half scale")
        }
    }

    function test_zeroSizeDrawsNothing() {
        failOnWarning(/.*/)
        const art = makeArt(260, 190)
        tryVerify(() => near(probe(art, 163, 138), Theme.primary), 2000)
        art.width = 0
        wait(50)
        art.width = 260
        art.height = 0
        wait(50)
        art.height = 190
        tryVerify(() => near(probe(art, 163, 138), Theme.primary), 2000, "draws again")
    }

    function test_darkSwitchRepaints() {
        const art = makeArt(260, 190)
        tryVerify(() => near(probe(art, 60, 76), Theme.primarySoft), 2000)
        const lightFolder = String(Theme.primarySoft)
        Theme.darkMode = true
        verify(lightFolder !== String(Theme.primarySoft), "the tokens differ between themes")
        tryVerify(() => near(probe(art, 60, 76), Theme.primarySoft), 2000, "folder fill repainted")
        verify(near(probe(art, 180, 40), Theme.surface), "paper repainted")
        verify(near(probe(art, 163, 138), Theme.primary), "badge keeps its colour")
    }
}
