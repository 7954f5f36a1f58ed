import QtQuick
import "../theme"

// The picture of an empty parts library: an open folder with a plus badge and three dashed part
// outlines rising out of it. Drawn in code rather than shipped as an icon because it needs
// several theme colours at once and must follow the light and dark palettes.
Item {
    id: art

    // The design box; every coordinate in paint() is in these units, scaled to fit the item.
    readonly property real designW: 260
    readonly property real designH: 190

    implicitWidth: designW
    implicitHeight: designH

    Canvas {
        id: canvas
        objectName: "artCanvas"
        anchors.fill: parent
        antialiasing: true
        renderStrategy: Canvas.Cooperative

        // One property per tone, so each has a change signal of its own to repaint on.
        property color cFolder: Theme.primarySoft
        property color cEdge: Theme.primary
        property color cDash: Theme.borderStrong
        property color cAccent: Theme.primary
        property color cOnAccent: Theme.textOnPrimary
        property color cPaper: Theme.surface

        onCFolderChanged: requestPaint()
        onCEdgeChanged: requestPaint()
        onCDashChanged: requestPaint()
        onCAccentChanged: requestPaint()
        onCOnAccentChanged: requestPaint()
        onCPaperChanged: requestPaint()
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        // A theme switch that happens to leave every mirrored tone equal still repaints.
        Connections {
            target: Theme
            function onDarkModeChanged() { canvas.requestPaint() }
        }

        // Closed path, clockwise from the top edge; each corner a quadratic curve through it.
        function roundedRect(ctx, x, y, w, h, r) {
            ctx.beginPath()
            ctx.moveTo(x + r, y)
            ctx.lineTo(x + w - r, y)
            ctx.quadraticCurveTo(x + w, y, x + w, y + r)
            ctx.lineTo(x + w, y + h - r)
            ctx.quadraticCurveTo(x + w, y + h, x + w - r, y + h)
            ctx.lineTo(x + r, y + h)
            ctx.quadraticCurveTo(x, y + h, x, y + h - r)
            ctx.lineTo(x, y + r)
            ctx.quadraticCurveTo(x, y, x + r, y)
            ctx.closePath()
        }

        // Stroked, never filled: the holes stay the colour of the plate beneath.
        function holes(ctx, centres, r) {
            for (let i = 0; i < centres.length; ++i) {
                ctx.beginPath()
                ctx.arc(centres[i][0], centres[i][1], r, 0, 2 * Math.PI)
                ctx.stroke()
            }
        }

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.clearRect(0, 0, width, height)
            if (width <= 0 || height <= 0)
                return

            const s = Math.min(width / art.designW, height / art.designH)
            ctx.save()
            ctx.translate((width - art.designW * s) / 2, (height - art.designH * s) / 2)
            ctx.scale(s, s)

            // Dashed parts: files not in the library yet.
            ctx.setLineDash([5, 4])
            ctx.lineWidth = 2
            ctx.strokeStyle = cDash
            ctx.fillStyle = cPaper

            roundedRect(ctx, 150, 8, 62, 44, 8)
            ctx.fill()
            ctx.stroke()
            holes(ctx, [[166, 24], [196, 24]], 4)

            roundedRect(ctx, 96, 26, 40, 26, 6)
            ctx.fill()
            ctx.stroke()
            holes(ctx, [[116, 39]], 4)

            ctx.save()
            ctx.translate(206, 64)
            ctx.rotate(-0.18)
            roundedRect(ctx, 0, 0, 46, 34, 7)
            ctx.fill()
            ctx.stroke()
            ctx.restore()
            holes(ctx, [[222, 80]], 4)

            ctx.setLineDash([])

            // Back panel with its tab.
            ctx.fillStyle = cFolder
            ctx.strokeStyle = cEdge
            ctx.lineWidth = 2.5
            ctx.beginPath()
            ctx.moveTo(36, 152)
            ctx.lineTo(36, 74)
            ctx.quadraticCurveTo(36, 66, 44, 66)
            ctx.lineTo(92, 66)
            ctx.lineTo(104, 54)
            ctx.lineTo(150, 54)
            ctx.quadraticCurveTo(158, 54, 158, 62)
            ctx.lineTo(158, 152)
            ctx.closePath()
            ctx.fill()
            ctx.stroke()

            // Front pocket over the back panel, a shade lighter.
            ctx.globalAlpha = 0.55
            ctx.fillStyle = cPaper
            ctx.beginPath()
            ctx.moveTo(30, 152)
            ctx.lineTo(44, 92)
            ctx.quadraticCurveTo(46, 86, 53, 86)
            ctx.lineTo(166, 86)
            ctx.quadraticCurveTo(174, 86, 172, 94)
            ctx.lineTo(158, 152)
            ctx.closePath()
            ctx.fill()
            ctx.globalAlpha = 1
            ctx.strokeStyle = cEdge
            ctx.lineWidth = 2.5
            ctx.stroke()

            // Plus badge.
            ctx.fillStyle = cAccent
            ctx.beginPath()
            ctx.arc(150, 126, 22, 0, 2 * Math.PI)
            ctx.fill()
            ctx.strokeStyle = cOnAccent
            ctx.lineWidth = 3.5
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.moveTo(141, 126)
            ctx.lineTo(159, 126)
            ctx.moveTo(150, 117)
            ctx.lineTo(150, 135)
            ctx.stroke()

            ctx.restore()
        }
    }
}
