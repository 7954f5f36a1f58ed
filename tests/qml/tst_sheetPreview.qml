import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The decorative nested sheet: where the boxes go and in which colours, and a repaint when the
// theme switches.
TestCase {
    id: testCase
    name: "SheetPreview"
    width: 400
    height: 300
    when: windowShown
    visible: true

    Component {
        id: previewComponent
        SheetPreview {}
    }

    function cleanup() { Theme.darkMode = false }

    // `over` at the alpha the boxes are filled with, on the ground colour.
    function blend(over, ground, a) {
        return Qt.rgba(over.r * a + ground.r * (1 - a), over.g * a + ground.g * (1 - a),
                       over.b * a + ground.b * (1 - a), 1)
    }

    function near(actual, expected) {
        const tol = 3 / 255
        return Math.abs(actual.r - expected.r) <= tol && Math.abs(actual.g - expected.g) <= tol
                && Math.abs(actual.b - expected.b) <= tol
    }

    function pixelAt(canvas, x, y) {
        let image = null
        tryVerify(() => { image = grabImage(canvas); return image.width > 0 }, 2000)
        return image.pixel(x, y)
    }

    function test_boxesOfTheWorkedExample() {
        const canvas = createTemporaryObject(previewComponent, testCase,
                                             { width: 300, height: 100, seed: 0, fillAmount: 0.75 })
        const palette = [Theme.blue2, Theme.green2, Theme.orange2, Theme.purple2, Theme.cyan2]
        const widths = [28, 46, 64, 82]
        const boxes = [[8, 10], [42, 10], [94, 10], [164, 10], [252, 10],
                       [8, 38], [60, 38], [130, 38], [218, 38],
                       [8, 66], [60, 66], [130, 66], [218, 66]]
        let image = null
        tryVerify(() => { image = grabImage(canvas); return near(image.pixel(9 + 13, 17),
                                                                  blend(palette[0], Theme.previewBg, 0.88)) },
                  2000, "first box painted")
        for (let i = 0; i < boxes.length; ++i) {
            const w = widths[i % 4]
            const cx = boxes[i][0] + w / 2
            const cy = boxes[i][1] + 7
            const expected = blend(palette[i % 5], Theme.previewBg, 0.88)
            verify(near(image.pixel(cx, cy), expected),
                   "box " + i + " at " + boxes[i] + ": " + image.pixel(cx, cy) + " not " + expected)
            // The 1 px outline just inside the box's left edge.
            verify(near(image.pixel(boxes[i][0], cy), Theme.previewStroke), "outline of box " + i)
            // 14 px high: the row below it starts on the ground.
            verify(near(image.pixel(cx, boxes[i][1] + 14 + 3), Theme.previewBg)
                   || boxes[i][1] === 66, "below box " + i)
        }
        // Nothing where the fourteenth box would have started a fourth row.
        verify(near(image.pixel(20, 95), Theme.previewBg), "no fourth row")
        // The gaps between boxes show the ground.
        verify(near(image.pixel(39, 17), Theme.previewBg), "gap after the first box")
    }

    function test_seedShiftsTheCycles() {
        const canvas = createTemporaryObject(previewComponent, testCase,
                                             { width: 300, height: 120, seed: 11, fillAmount: 0.82 })
        // Seed 11: the first box is 82 px wide, green and 34 px high.
        let image = null
        const green = blend(Theme.green2, Theme.previewBg, 0.88)
        tryVerify(() => { image = grabImage(canvas); return near(image.pixel(8 + 41, 10 + 17), green) },
                  2000, "first box green")
        // The next row starts 28 px lower and paints over the last 6 px of this one.
        verify(near(image.pixel(8 + 80, 10 + 26), green), "82 px wide, at least 27 high")
        verify(!near(image.pixel(8 + 41, 10 + 31), green), "the row below paints over it")
        verify(near(image.pixel(8 + 84, 10 + 17), Theme.previewBg), "the gap after 82 px")
    }

    function test_themeSwitchRepaints() {
        const canvas = createTemporaryObject(previewComponent, testCase, { width: 300, height: 100 })
        const lightGround = Qt.color(String(Theme.previewBg))
        tryVerify(() => near(grabImage(canvas).pixel(4, 95), lightGround), 2000, "light ground")
        Theme.darkMode = true
        const darkGround = Qt.color(String(Theme.previewBg))
        verify(!near(darkGround, lightGround))
        tryVerify(() => near(grabImage(canvas).pixel(4, 95), darkGround), 2000, "dark ground")
    }

    function test_lowCanvasShowsOnlyTheGround() {
        // 10 + 14 + 8 = 32 px are needed for one row of boxes.
        const canvas = createTemporaryObject(previewComponent, testCase, { width: 300, height: 31 })
        tryVerify(() => near(grabImage(canvas).pixel(4, 15), Theme.previewBg), 2000)
        verify(near(grabImage(canvas).pixel(22, 17), Theme.previewBg), "no box")
    }
}
