import QtQuick

// The silhouette of one part: the outer contour filled and outlined, every hole cut out of the
// fill and outlined, fitted into the item with a margin and centred. Without geometry it draws
// one of a few made-up outlines chosen by `shape`.
Canvas {
    id: root

    // A prepared outline, as the parts library hands it out: SVG path text, one subpath per
    // loop, inside a box `pathWidth` × `pathHeight` with its top-left corner at the origin; the
    // box is what is fitted. Drawn in one go, the holes cut by the odd-even rule; a repaint
    // walks no points in script. Wins over `polygons` when set.
    property string path: ""
    property real pathWidth: 0
    property real pathHeight: 0
    // Loops of {x, y} points in any unit: loop 0 is the outer contour, every further loop a hole.
    property var polygons: null
    // "rect" (an angle bracket), "slotted", "flange", "triangle", "vent", "gear", "motor" or
    // "clamp"; any other text draws as "rect".
    property string shape: "rect"
    property color fillColor: "#8FA3B8"
    property color strokeColor: Qt.darker(fillColor, 1.35)
    // Margin on every side, as a fraction of the shorter side.
    property real inset: 0.14

    readonly property bool hasPath: path !== "" && pathWidth >= 0 && pathHeight >= 0
                                    && pathWidth + pathHeight > 0
    readonly property bool hasGeometry: hasPath || (polygons !== null && polygons !== undefined
                                                    && polygons.length > 0)

    antialiasing: true

    onShapeChanged: requestPaint()
    onPolygonsChanged: requestPaint()
    onPathChanged: requestPaint()
    onPathWidthChanged: requestPaint()
    onPathHeightChanged: requestPaint()
    onFillColorChanged: requestPaint()
    onStrokeColorChanged: requestPaint()
    onInsetChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d")
        ctx.reset()
        ctx.clearRect(0, 0, width, height)
        ctx.lineJoin = "round"
        ctx.lineCap = "round"
        ctx.fillStyle = fillColor
        ctx.strokeStyle = strokeColor
        ctx.lineWidth = 1.6
        if (hasPath)
            paintPath(ctx)
        else if (hasGeometry)
            paintGeometry(ctx)
        else
            paintSynthetic(ctx)
    }

    function usable(loop) {
        return loop !== null && loop !== undefined && loop.length >= 3
    }

    // One loop as a closed polygon, through the mapping px = x·s + ox, py = y·s + oy.
    function trace(ctx, loop, s, ox, oy) {
        ctx.beginPath()
        ctx.moveTo(loop[0].x * s + ox, loop[0].y * s + oy)
        for (let i = 1; i < loop.length; ++i)
            ctx.lineTo(loop[i].x * s + ox, loop[i].y * s + oy)
        ctx.closePath()
    }

    // Erases the current path from what is drawn, then outlines it in full.
    function erase(ctx) {
        ctx.globalCompositeOperation = "destination-out"
        ctx.fill()
        ctx.globalCompositeOperation = "source-over"
    }

    // The prepared path through the same fit as the loops: the box, not the points, decides it.
    function paintPath(ctx) {
        const gw = Math.max(1e-6, pathWidth)
        const gh = Math.max(1e-6, pathHeight)
        const pad = Math.min(width, height) * inset
        const s = Math.min((width - 2 * pad) / gw, (height - 2 * pad) / gh)
        if (!(s > 0))
            return
        // The path takes the transform in force when it is set; the pen keeps pixel widths.
        ctx.save()
        ctx.translate((width - gw * s) / 2, (height - gh * s) / 2)
        ctx.scale(s, s)
        ctx.path = path
        ctx.restore()
        ctx.fillRule = Qt.OddEvenFill
        ctx.fill()
        ctx.stroke()
    }

    function paintGeometry(ctx) {
        const contour = polygons[0]
        if (!usable(contour))
            return
        let minX = Infinity, maxX = -Infinity, minY = Infinity, maxY = -Infinity
        for (let i = 0; i < contour.length; ++i) {
            const p = contour[i]
            minX = Math.min(minX, p.x)
            maxX = Math.max(maxX, p.x)
            minY = Math.min(minY, p.y)
            maxY = Math.max(maxY, p.y)
        }
        // Only the contour decides the fit; holes follow it.
        const gw = Math.max(1e-6, maxX - minX)
        const gh = Math.max(1e-6, maxY - minY)
        const pad = Math.min(width, height) * inset
        const s = Math.min((width - 2 * pad) / gw, (height - 2 * pad) / gh)
        const ox = (width - gw * s) / 2 - minX * s
        const oy = (height - gh * s) / 2 - minY * s

        trace(ctx, contour, s, ox, oy)
        ctx.fill()
        ctx.stroke()
        for (let k = 1; k < polygons.length; ++k) {
            const hole = polygons[k]
            if (!usable(hole))
                continue
            trace(ctx, hole, s, ox, oy)
            erase(ctx)
            ctx.stroke()
        }
    }

    // A rounded rectangle whose corners are quadratic curves through the corner point.
    function roundRect(ctx, x, y, rw, rh, r) {
        ctx.beginPath()
        ctx.moveTo(x + r, y)
        ctx.lineTo(x + rw - r, y)
        ctx.quadraticCurveTo(x + rw, y, x + rw, y + r)
        ctx.lineTo(x + rw, y + rh - r)
        ctx.quadraticCurveTo(x + rw, y + rh, x + rw - r, y + rh)
        ctx.lineTo(x + r, y + rh)
        ctx.quadraticCurveTo(x, y + rh, x, y + rh - r)
        ctx.lineTo(x, y + r)
        ctx.quadraticCurveTo(x, y, x + r, y)
        ctx.closePath()
    }

    function slotAt(ctx, x, y, sw, sh) {
        roundRect(ctx, x, y, sw, sh, sh / 2)
    }

    function circleAt(ctx, x, y, r) {
        ctx.beginPath()
        ctx.arc(x, y, r, 0, 2 * Math.PI, false)
        ctx.closePath()
    }

    // A hole: the outline built by `build` is erased, then built again and outlined.
    function punch(ctx, build) {
        build()
        erase(ctx)
        build()
        ctx.stroke()
    }

    function body(ctx, build) {
        build()
        ctx.fill()
        ctx.stroke()
    }

    function polygonPath(ctx, points) {
        ctx.beginPath()
        ctx.moveTo(points[0][0], points[0][1])
        for (let i = 1; i < points.length; ++i)
            ctx.lineTo(points[i][0], points[i][1])
        ctx.closePath()
    }

    function paintSynthetic(ctx) {
        const pad = Math.min(width, height) * inset
        const w = width - 2 * pad
        const h = height - 2 * pad
        const cx = width / 2
        const cy = height / 2

        switch (shape) {
        case "clamp": {
            const ch = Math.min(h, 0.34 * height)
            body(ctx, () => roundRect(ctx, pad, cy - ch / 2, w, ch, 4))
            const sl = 0.42 * w
            punch(ctx, () => slotAt(ctx, cx - sl / 2, cy - 0.16 * ch, sl, 0.32 * ch))
            punch(ctx, () => circleAt(ctx, pad + 0.12 * w, cy, 0.17 * ch))
            punch(ctx, () => circleAt(ctx, pad + 0.88 * w, cy, 0.17 * ch))
            break
        }
        case "slotted": {
            body(ctx, () => roundRect(ctx, pad, pad, w, h, 6))
            for (let r = 0; r < 2; ++r) {
                for (let c = 0; c < 2; ++c) {
                    punch(ctx, () => slotAt(ctx, pad + 0.1 * w + c * 0.5 * w,
                                            pad + 0.26 * h + r * 0.36 * h, 0.3 * w, 0.12 * h))
                }
            }
            break
        }
        case "flange": {
            const R = Math.min(w, h) / 2
            body(ctx, () => circleAt(ctx, cx, cy, R))
            punch(ctx, () => circleAt(ctx, cx, cy, 0.38 * R))
            for (let b = 0; b < 4; ++b) {
                const a = Math.PI / 4 + b * Math.PI / 2
                punch(ctx, () => circleAt(ctx, cx + Math.cos(a) * 0.7 * R,
                                          cy + Math.sin(a) * 0.7 * R, 0.1 * R))
            }
            break
        }
        case "triangle": {
            body(ctx, () => polygonPath(ctx, [[pad + 0.06 * w, pad],
                                              [pad + 0.94 * w, pad + 0.9 * h],
                                              [pad + 0.06 * w, pad + 0.9 * h]]))
            // The slot is turned about its top-left corner.
            ctx.save()
            ctx.translate(pad + 0.24 * w, pad + 0.2 * h)
            ctx.rotate(Math.PI / 4.4)
            punch(ctx, () => slotAt(ctx, 0, 0, 0.26 * w, 0.1 * h))
            ctx.restore()
            const r = 0.055 * Math.min(w, h)
            punch(ctx, () => circleAt(ctx, pad + 0.16 * w, pad + 0.78 * h, r))
            punch(ctx, () => circleAt(ctx, pad + 0.8 * w, pad + 0.8 * h, r))
            break
        }
        case "vent": {
            body(ctx, () => roundRect(ctx, pad, pad, w, h, 6))
            for (let i = 0; i < 4; ++i) {
                for (let j = 0; j < 3; ++j) {
                    punch(ctx, () => slotAt(ctx, pad + 0.08 * w + j * 0.29 * w,
                                            pad + 0.16 * h + i * 0.185 * h, 0.22 * w, 0.075 * h))
                }
            }
            break
        }
        case "gear": {
            const rOut = Math.min(w, h) / 2
            const rIn = 0.78 * rOut
            const points = []
            for (let t = 0; t < 24; ++t) {
                const a = (t / 24) * 2 * Math.PI - Math.PI / 2
                const r = t % 2 === 0 ? rOut : rIn
                points.push([cx + Math.cos(a) * r, cy + Math.sin(a) * r])
            }
            body(ctx, () => polygonPath(ctx, points))
            punch(ctx, () => circleAt(ctx, cx, cy, 0.3 * rOut))
            break
        }
        case "motor": {
            const side = Math.min(w, h)
            body(ctx, () => roundRect(ctx, cx - side / 2, cy - side / 2, side, side, 7))
            punch(ctx, () => circleAt(ctx, cx, cy, 0.22 * side))
            const off = 0.34 * side
            const r = 0.058 * side
            punch(ctx, () => circleAt(ctx, cx - off, cy - off, r))
            punch(ctx, () => circleAt(ctx, cx + off, cy - off, r))
            punch(ctx, () => circleAt(ctx, cx - off, cy + off, r))
            punch(ctx, () => circleAt(ctx, cx + off, cy + off, r))
            break
        }
        default: {
            // An angle bracket with two holes in each arm.
            const a = 0.3 * h
            body(ctx, () => polygonPath(ctx, [[pad, pad], [pad + a, pad],
                                              [pad + a, pad + h - a], [pad + w, pad + h - a],
                                              [pad + w, pad + h], [pad, pad + h]]))
            const r = 0.05 * Math.min(w, h)
            punch(ctx, () => circleAt(ctx, pad + 0.5 * a, pad + 0.16 * h, r))
            punch(ctx, () => circleAt(ctx, pad + 0.5 * a, pad + 0.42 * h, r))
            punch(ctx, () => circleAt(ctx, pad + 0.62 * w, pad + h - 0.5 * a, r))
            punch(ctx, () => circleAt(ctx, pad + 0.85 * w, pad + h - 0.5 * a, r))
            break
        }
        }
    }
}
