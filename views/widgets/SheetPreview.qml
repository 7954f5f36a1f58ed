import QtQuick
import "../theme"

// A decorative nested sheet: rows of coloured boxes on the sheet's ground at a fixed pixel
// scale. The picture follows only `seed`, `fillAmount`, the size and the theme, so the same
// inputs always draw the same picture. No real parts or sizes are shown.
Canvas {
    id: root

    // Shifts the cycles of box widths and colours and picks the box height.
    property int seed: 0
    // How many boxes are tried: 28 at 1, never fewer than 10.
    property real fillAmount: 0.75

    antialiasing: true

    onSeedChanged: requestPaint()
    onFillAmountChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    Connections {
        target: Theme
        function onDarkModeChanged() { root.requestPaint() }
    }

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.fillStyle = Theme.previewBg
        ctx.fillRect(0, 0, width, height)
        ctx.strokeStyle = Theme.previewBorder
        ctx.strokeRect(0.5, 0.5, width - 1, height - 1)

        const palette = [Theme.blue2, Theme.green2, Theme.orange2, Theme.purple2, Theme.cyan2]
        const count = Math.max(10, Math.floor(28 * fillAmount))
        let x = 8
        let y = 10
        for (let i = 0; i < count; ++i) {
            const w = 28 + ((i + seed) % 4) * 18
            const h = 14 + ((3 * i + seed) % 3) * 10
            if (x + w > width - 8) {
                x = 8
                y += 28
            }
            if (y + h > height - 8)
                break
            ctx.globalAlpha = 0.88
            ctx.fillStyle = palette[(i + seed) % 5]
            ctx.fillRect(x, y, w, h)
            ctx.globalAlpha = 1
            ctx.strokeStyle = Theme.previewStroke
            ctx.strokeRect(x + 0.5, y + 0.5, w - 1, h - 1)
            x += w + 6
        }
    }
}
