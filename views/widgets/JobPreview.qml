import QtQuick
import "../theme"

// Thumbnail of a job: each part type once, as a filled silhouette with its holes punched out,
// laid out on shelves like parts on a sheet. Reads the geometry map in place and never
// changes it.
Item {
    id: root

    property var job: null
    property color backgroundColor: "#FFFFFF"
    property color fillColor: Theme.partFill
    property color lineColor: Theme.partLine
    property int maxTiles: 48

    readonly property real _gap: 3

    onJobChanged: canvas.requestPaint()
    onBackgroundColorChanged: canvas.requestPaint()
    onFillColorChanged: canvas.requestPaint()
    onLineColorChanged: canvas.requestPaint()
    onMaxTilesChanged: canvas.requestPaint()

    function _dimension(value) {
        const n = Number(value)
        return n > 0 ? n : 1
    }

    function _parts() {
        if (!job || !job.parts || typeof job.parts.length !== "number")
            return []
        return job.parts
    }

    // The contour is the loop with the largest bounding box (the first on a tie).
    function largestPolygonIndex(polys) {
        if (!polys || !polys.length)
            return 0
        let best = 0
        let bestArea = -1
        for (let i = 0; i < polys.length; ++i) {
            const pts = polys[i]
            if (!pts || !(pts.length >= 3))
                continue
            let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity
            for (let k = 0; k < pts.length; ++k) {
                const x = Number(pts[k].x), y = Number(pts[k].y)
                minX = Math.min(minX, x); maxX = Math.max(maxX, x)
                minY = Math.min(minY, y); maxY = Math.max(maxY, y)
            }
            const area = (maxX - minX) * (maxY - minY)
            if (area > bestArea) {
                bestArea = area
                best = i
            }
        }
        return bestArea < 0 ? 0 : best
    }

    // Where the tiles go on a w × h canvas: the row height, the vertical shift and one entry
    // per placed tile ({ part, x, y, width }, y before the shift). Tiles that do not fit
    // below the last row are left out.
    function layout(w, h) {
        const result = { rowHeight: 0, rowCount: 0, shift: 0, tiles: [] }
        const parts = _parts()
        const n = Math.min(parts.length, Math.max(0, maxTiles))
        if (n <= 0)
            return result
        const gap = _gap
        const aspects = []
        let sum = 0
        for (let i = 0; i < n; ++i) {
            const p = parts[i] || {}
            const a = Math.max(0.12, Math.min(9.0, _dimension(p.bboxW) / _dimension(p.bboxH)))
            aspects.push(a)
            sum += a
        }
        let rowHeight = -1
        for (let r = 1; r <= n; ++r) {
            const hh = (h - gap * (r - 1)) / r
            if (hh <= 2)
                break
            if (sum * hh + gap * (n - r) <= (w - gap) * r) {
                rowHeight = hh
                break
            }
        }
        if (rowHeight < 0) {
            const r = Math.max(1, Math.ceil(Math.sqrt(n)))
            rowHeight = (h - gap * (r - 1)) / r
        }
        result.rowHeight = rowHeight
        // Too small for even one row: nothing is placed.
        if (rowHeight <= 0)
            return result

        const tiles = []
        let x = 0, y = 0, rowStart = 0
        let rows = 1
        function centreRow(from, to, usedWidth) {
            const slack = (w - usedWidth) / 2
            if (slack > 0) {
                for (let k = from; k < to; ++k)
                    tiles[k].x += slack
            }
        }
        for (let i = 0; i < n; ++i) {
            const tw = Math.min(aspects[i] * rowHeight, w)
            if (x > 0 && x + tw > w) {
                centreRow(rowStart, tiles.length, x - gap)
                rowStart = tiles.length
                x = 0
                y += rowHeight + gap
                ++rows
            }
            if (y + rowHeight > h + 0.5) {
                --rows
                break
            }
            tiles.push({ part: i, x: x, y: y, width: tw })
            x += tw + gap
        }
        if (tiles.length > rowStart)
            centreRow(rowStart, tiles.length, x - gap)
        const used = tiles.length ? tiles[tiles.length - 1].y + rowHeight : 0
        result.shift = Math.max(0, (h - used) / 2)
        result.rowCount = tiles.length ? rows : 0
        result.tiles = tiles
        return result
    }

    function trace(c, pts, ox, oy, scale) {
        if (!pts || !(pts.length >= 2))
            return false
        c.beginPath()
        c.moveTo(ox + Number(pts[0].x) * scale, oy + Number(pts[0].y) * scale)
        for (let k = 1; k < pts.length; ++k)
            c.lineTo(ox + Number(pts[k].x) * scale, oy + Number(pts[k].y) * scale)
        c.closePath()
        return true
    }

    function draw(c, w, h) {
        c.reset()
        c.fillStyle = backgroundColor
        c.fillRect(0, 0, w, h)
        const parts = _parts()
        const plan = layout(w, h)
        c.lineWidth = 1
        for (let t = 0; t < plan.tiles.length; ++t) {
            const tile = plan.tiles[t]
            const part = parts[tile.part] || {}
            const polys = part.polygons
            if (!polys || !polys.length)
                continue
            const fw = _dimension(part.bboxW)
            const fh = _dimension(part.bboxH)
            const scale = Math.min(tile.width / fw, plan.rowHeight / fh)
            const ox = tile.x + (tile.width - fw * scale) / 2
            const oy = tile.y + plan.shift + (plan.rowHeight - fh * scale) / 2
            const outer = largestPolygonIndex(polys)
            c.fillStyle = fillColor
            if (trace(c, polys[outer], ox, oy, scale))
                c.fill()
            c.fillStyle = backgroundColor
            for (let k = 0; k < polys.length; ++k) {
                if (k !== outer && trace(c, polys[k], ox, oy, scale))
                    c.fill()
            }
            c.strokeStyle = lineColor
            for (let k = 0; k < polys.length; ++k) {
                if (trace(c, polys[k], ox, oy, scale))
                    c.stroke()
            }
        }
    }

    Canvas {
        id: canvas
        objectName: "previewCanvas"
        anchors.fill: parent
        renderStrategy: Canvas.Cooperative
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()
        onPaint: root.draw(getContext("2d"), width, height)
    }
}
