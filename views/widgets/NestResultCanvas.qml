import QtQuick
import QtQuick.Controls
import "../theme"
import "../ui"
import "../style/Orbelant" as Styled
import "nestResultGeometry.js" as Geo
import "partNames.js" as Names

// One sheet of the current nest result drawn to scale: the sheet, a 100 mm grid and every
// placed part in its own colour with its holes cut out, optionally labelled with its part-mix
// row or its placement number. Thumbnails (`compact`) and the large views share this drawing.
// The large views add wheel zoom, drag pan and a zoom control (`zoomable`) and ask their host
// for the previous or next sheet on Shift+wheel (`pageable`); the canvas itself never changes
// which sheet it shows.
//
// The controller hands out a fresh copy of every sheet on each read of `resultSheets`, so the
// list is read once per result change into `_sheets`; painting reads only that copy. A host
// that holds the list already (a grid or rail of thumbnails) hands it in through `sheets`, so
// one copy serves all its canvases.
Item {
    id: root

    property int sheetIndex: 0
    // The result list as the host read it; left undefined, the canvas reads the controller's.
    property var sheets: undefined
    property bool colorByPart: true
    property bool compact: false
    property real zoomFactor: 1.0
    property real panX: 0
    property real panY: 0
    property bool showGrid: false
    property bool showPartIds: false
    property bool showCutOrder: false
    property bool zoomable: false
    property bool pageable: false

    readonly property real minZoom: Geo.kMinZoom
    readonly property real maxZoom: Geo.kMaxZoom
    readonly property bool hasEngine: typeof nester !== "undefined" && nester !== null
    readonly property int sheetCount: _sheets ? _sheets.length : 0
    readonly property var sheet: _sheet
    readonly property bool hasResult: _sheet !== null && _sheet.width > 0 && _sheet.height > 0
    readonly property int fitMargin: compact ? Theme.space1 : Theme.space5
    // The size caption and the zoom control sit in the bottom corners of a large view; the
    // fitted sheet keeps above the band they take, so neither covers a corner of it. Zoomed
    // in, parts pass under them.
    readonly property int zoomButtonSize: 28
    readonly property real bottomReserve: compact ? 0
                                                  : Math.max(0, zoomButtonSize + 2 * Theme.space3
                                                                - fitMargin)
    readonly property var rowNoByKey: _rowNo
    readonly property bool canPage: pageable && sheetCount > 1

    property real viewScale: 1.0
    property real viewDx: 0
    property real viewDy: 0
    property string _paintedSignature: ""

    property var _sheets: []
    property var _sheet: null
    property var _rowNo: ({})
    // Per part: hole walking directions, vertex mean and box (see Geo.prepareGroups).
    property var _prepared: []

    signal pageRequested(int delta)
    // After each paint of the drawing surface.
    signal painted()

    function _readSheets() {
        if (sheets !== undefined)
            return sheets ? sheets : []
        if (!hasEngine)
            return []
        const list = nester.resultSheets
        return list ? list : []
    }

    function _sheetAt(index) {
        return _sheets && index >= 0 && index < _sheets.length ? _sheets[index] : null
    }

    // Takes the sheet at `sheetIndex` from the held list and works out what painting needs.
    // Each element read from the list is converted anew, so a caller that has it passes it.
    function _select(picked) {
        _sheet = picked !== undefined ? picked : _sheetAt(sheetIndex)
        _rowNo = _sheet ? Geo.rowNumbers(_sheet.partMix) : ({})
        _prepared = _sheet ? Geo.prepareGroups(_sheet.groups) : []
        _paintedSignature = Geo.sheetSignature(_sheet, sheetIndex)
    }

    // A result change re-fits only when the shown sheet's geometry changed: during a run every
    // finished sheet announces a change, and earlier sheets never change.
    function _resultChanged() {
        _sheets = _readSheets()
        const next = _sheetAt(sheetIndex)
        const signature = Geo.sheetSignature(next, sheetIndex)
        if (signature === _paintedSignature) {
            _sheet = next
            _rowNo = next ? Geo.rowNumbers(next.partMix) : ({})
            return
        }
        _select(next)
        fit()
    }

    function sheetSignature() {
        return Geo.sheetSignature(_sheet, sheetIndex)
    }

    function _signedArea(flat) {
        return Geo.signedArea(flat)
    }

    function fit() {
        if (!hasResult)
            return
        const t = Geo.fit(canvas.width, canvas.height - bottomReserve, _sheet.width,
                          _sheet.height, fitMargin, zoomFactor, panX, panY)
        if (t === null)
            return
        viewScale = t.scale
        viewDx = t.dx
        viewDy = t.dy
        panX = t.panX
        panY = t.panY
        canvas.requestPaint()
    }

    function resetView() {
        panX = 0
        panY = 0
        zoomFactor = 1.0
        fit()
    }

    function zoomBy(mult) {
        const step = Geo.zoomStep(zoomFactor, mult)
        if (!step.changed)
            return
        if (step.dropPan) {
            panX = 0
            panY = 0
        }
        zoomFactor = step.zoom
    }

    onSheetIndexChanged: {
        _select()
        resetView()
    }
    onSheetsChanged: _resultChanged()
    onZoomFactorChanged: fit()
    onCompactChanged: fit()

    Component.onCompleted: {
        _sheets = _readSheets()
        _select()
        fit()
    }

    Connections {
        target: root.hasEngine ? nester : null
        ignoreUnknownSignals: true
        function onResultChanged() {
            if (root.sheets === undefined)
                root._resultChanged()
        }
        function onEditRevisionChanged() { canvas.requestPaint() }
    }

    Card {
        id: frame
        objectName: "frame"
        anchors.fill: parent
        level: 0
        color: Theme.previewBg

        readonly property bool running: root.hasEngine && nester.isRunning

        Canvas {
            id: canvas
            objectName: "drawing"
            anchors.fill: parent
            anchors.margins: Theme.borderWidth
            antialiasing: true
            renderStrategy: Canvas.Cooperative
            visible: root.hasResult

            property color cSheet: Theme.surface
            property color cLine: Theme.previewBorder
            property color cGrid: Theme.borderSoft
            property color cText: Theme.text
            property bool cByPart: root.colorByPart
            property bool cCompact: root.compact
            property bool cGrid2: root.showGrid
            property bool cIds: root.showPartIds
            property bool cOrder: root.showCutOrder

            onCSheetChanged: requestPaint()
            onCLineChanged: requestPaint()
            onCGridChanged: requestPaint()
            onCTextChanged: requestPaint()
            onCByPartChanged: requestPaint()
            onCGrid2Changed: requestPaint()
            onCIdsChanged: requestPaint()
            onCOrderChanged: requestPaint()

            onWidthChanged: root.fit()
            onHeightChanged: root.fit()
            onVisibleChanged: if (visible) root.fit()
            Component.onCompleted: root.fit()

            onPainted: root.painted()

            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.clearRect(0, 0, width, height)
                const sheet = root._sheet
                if (!root.hasResult)
                    return
                paintSheet(ctx, sheet, root.viewScale, root.viewDx, root.viewDy)
            }

            function paintSheet(ctx, sheet, s, dx, dy) {
                const w = sheet.width
                const h = sheet.height
                ctx.lineWidth = 1
                ctx.fillStyle = cSheet
                ctx.fillRect(dx, dy, w * s, h * s)

                const grid = Geo.gridLines(w, h, s, cCompact, cGrid2)
                if (grid.xs.length > 0 || grid.ys.length > 0) {
                    ctx.beginPath()
                    for (let i = 0; i < grid.xs.length; ++i) {
                        const x = dx + grid.xs[i] * s
                        ctx.moveTo(x, dy)
                        ctx.lineTo(x, dy + h * s)
                    }
                    for (let j = 0; j < grid.ys.length; ++j) {
                        const y = dy + grid.ys[j] * s
                        ctx.moveTo(dx, y)
                        ctx.lineTo(dx + w * s, y)
                    }
                    ctx.strokeStyle = cGrid
                    ctx.stroke()
                }

                ctx.strokeStyle = cLine
                ctx.strokeRect(dx, dy, w * s, h * s)

                const groups = sheet.groups
                if (!groups)
                    return
                const prepared = root._prepared
                ctx.lineJoin = "round"
                for (let g = 0; g < groups.length; ++g) {
                    const info = prepared[g]
                    if (!info)
                        continue
                    const group = groups[g]
                    const c = group.contour
                    const n = c.length >> 1
                    ctx.beginPath()
                    ctx.moveTo(dx + c[0] * s, dy + c[1] * s)
                    for (let k = 1; k < n; ++k)
                        ctx.lineTo(dx + c[2 * k] * s, dy + c[2 * k + 1] * s)
                    ctx.closePath()
                    // Each hole runs against its contour, so the non-zero fill leaves it open.
                    const holes = group.holes
                    if (holes) {
                        for (let hIdx = 0; hIdx < holes.length; ++hIdx) {
                            const reversed = info.reversed[hIdx]
                            if (reversed === null || reversed === undefined)
                                continue
                            const ring = holes[hIdx]
                            const m = ring.length >> 1
                            if (reversed) {
                                ctx.moveTo(dx + ring[2 * m - 2] * s, dy + ring[2 * m - 1] * s)
                                for (let k = m - 2; k >= 0; --k)
                                    ctx.lineTo(dx + ring[2 * k] * s, dy + ring[2 * k + 1] * s)
                            } else {
                                ctx.moveTo(dx + ring[0] * s, dy + ring[1] * s)
                                for (let k = 1; k < m; ++k)
                                    ctx.lineTo(dx + ring[2 * k] * s, dy + ring[2 * k + 1] * s)
                            }
                            ctx.closePath()
                        }
                    }
                    // Parts sharing a name keep colours of their own.
                    const colourKey = Names.tagged(group)
                    ctx.fillStyle = Theme.partFillFor(colourKey, g, cByPart)
                    ctx.strokeStyle = Theme.partLineFor(colourKey, g, cByPart)
                    ctx.globalAlpha = 0.72
                    ctx.fill()
                    ctx.globalAlpha = 1.0
                    ctx.stroke()
                }

                if (cIds || cOrder)
                    paintLabels(ctx, groups, prepared, s, dx, dy)
            }

            // Labels in a second pass, so that no later part covers one; drawn in pixels.
            function paintLabels(ctx, groups, prepared, s, dx, dy) {
                ctx.font = "10px sans-serif"
                ctx.textAlign = "center"
                ctx.textBaseline = "middle"
                const rows = root._rowNo
                for (let g = 0; g < groups.length; ++g) {
                    const info = prepared[g]
                    if (!info)
                        continue
                    const bw = (info.maxX - info.minX) * s
                    const bh = (info.maxY - info.minY) * s
                    if (bw < 9 || bh < 8)
                        continue
                    const text = Geo.labelText(groups[g], g, rows, cOrder)
                    const tw = ctx.measureText(text).width
                    const place = Geo.labelPlacement(tw, bw, bh)
                    if (place === null)
                        continue
                    ctx.save()
                    ctx.translate(dx + info.ax * s, dy + info.ay * s)
                    if (place.vertical)
                        ctx.rotate(-Math.PI / 2)
                    ctx.globalAlpha = 0.82
                    ctx.fillStyle = cSheet
                    ctx.fillRect(-tw / 2 - 3, -7, tw + 6, 14)
                    ctx.globalAlpha = 1.0
                    ctx.fillStyle = cText
                    ctx.fillText(text, 0, 0)
                    ctx.restore()
                }
            }
        }

        Text {
            objectName: "emptyText"
            anchors.centerIn: parent
            visible: !root.hasResult && !root.compact && !frame.running
            text: qsTr("Run a nest to see the result here.")
            color: Theme.faint
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontBody
        }

        Column {
            objectName: "busyColumn"
            anchors.centerIn: parent
            width: Math.min(parent.width - 2 * Theme.space4, 420)
            spacing: Theme.space3
            visible: !root.hasResult && !root.compact && frame.running

            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                running: parent.visible
            }
            Text {
                objectName: "busyTitle"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Packing the first sheet…")
                color: Theme.text
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontBody
                font.bold: true
            }
            Text {
                objectName: "busyDetail"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                readonly property int total: root.hasEngine ? nester.progressTot : 0
                text: total > 0
                      ? qsTr("%1 of %2 parts placed. Each sheet appears here once it is full.")
                            .arg(root.hasEngine ? nester.progressPlaced : 0).arg(total)
                      : qsTr("Each sheet appears here once it is full.")
                color: Theme.muted
                font.family: Theme.fontUi
                font.pixelSize: Theme.fontSmall
            }
        }

        // The extents label reads bottom-right, like a CAD viewport's; the zoom control takes
        // that corner in the zoomable views, so there it moves to bottom-left. Zoomed in, parts
        // pass under it, so it sits on a plate of the frame colour.
        Rectangle {
            visible: caption.visible
            x: caption.x - Theme.space1
            y: caption.y - 1
            width: caption.width + 2 * Theme.space1
            height: caption.height + 2
            radius: Theme.radiusSm
            color: Theme.alpha(Theme.previewBg, 0.85)
        }
        Text {
            id: caption
            objectName: "caption"
            visible: root.hasResult && !root.compact
            anchors.bottom: parent.bottom
            anchors.margins: Theme.space3
            anchors.right: zoomControl.visible ? undefined : parent.right
            anchors.left: zoomControl.visible ? parent.left : undefined
            text: root.hasResult ? Math.round(root._sheet.width) + " × "
                                   + Math.round(root._sheet.height) + " mm" : ""
            color: Theme.faint
            font.family: Theme.fontMono
            font.pixelSize: Theme.fontTiny
        }
    }

    // Wheel: Shift pages through the host's sheets, a bare wheel zooms (zoomable views only);
    // elsewhere the event goes on to whatever scrolls behind.
    MouseArea {
        id: wheelArea
        objectName: "wheelArea"
        anchors.fill: parent
        acceptedButtons: Qt.NoButton
        enabled: root.zoomable || root.canPage
        property real acc: 0
        readonly property int notch: Geo.kNotch

        onWheel: (wheel) => {
            const d = Geo.wheelDelta(wheel.angleDelta.x, wheel.angleDelta.y)
            if (d === 0) {
                wheel.accepted = false
                return
            }
            if (root.canPage && (wheel.modifiers & Qt.ShiftModifier)) {
                const r = Geo.accumulate(acc, d)
                acc = r.acc
                for (let i = 0; i < r.steps.length; ++i)
                    root.pageRequested(r.steps[i])
                return
            }
            if (!root.zoomable) {
                wheel.accepted = false
                return
            }
            root.zoomBy(d > 0 ? Geo.kWheelZoomStep : 1 / Geo.kWheelZoomStep)
        }
    }

    MouseArea {
        id: panArea
        objectName: "panArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        propagateComposedEvents: true
        enabled: root.zoomable && root.zoomFactor > 1.001
        cursorShape: !enabled ? Qt.ArrowCursor : pressed ? Qt.ClosedHandCursor
                                                        : Qt.OpenHandCursor
        property real pressX: 0
        property real pressY: 0

        onPressed: (mouse) => {
            pressX = mouse.x
            pressY = mouse.y
        }
        onPositionChanged: (mouse) => {
            if (!pressed)
                return
            root.panX += mouse.x - pressX
            root.panY += mouse.y - pressY
            pressX = mouse.x
            pressY = mouse.y
            root.fit()
        }
        onDoubleClicked: root.resetView()
    }

    component ZoomButton: Rectangle {
        id: button
        property string glyph: ""
        property bool enabledAction: true
        signal activated()

        width: root.zoomButtonSize
        height: root.zoomButtonSize
        radius: Theme.radiusSm
        color: !enabledAction ? Theme.surfaceSoft
             : buttonArea.pressed ? Theme.pressed
             : buttonArea.containsMouse ? Theme.hover : Theme.surface
        border.width: Theme.borderWidth
        border.color: Theme.border
        opacity: enabledAction ? 1 : 0.5

        Text {
            anchors.centerIn: parent
            text: button.glyph
            color: Theme.text
            font.family: Theme.fontUi
            font.pixelSize: Theme.fontMedium_
            font.bold: true
        }
        MouseArea {
            id: buttonArea
            anchors.fill: parent
            enabled: button.enabledAction
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: button.activated()
        }
    }

    Row {
        id: zoomControl
        objectName: "zoomControl"
        z: 20
        visible: root.zoomable && root.hasResult
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.space3
        spacing: Theme.space1

        ZoomButton {
            objectName: "zoomOut"
            glyph: "\u2212"
            enabledAction: root.zoomFactor > root.minZoom + 0.001
            onActivated: root.zoomBy(1 / Geo.kButtonZoomStep)
        }
        Rectangle {
            objectName: "zoomReadout"
            width: 52
            height: root.zoomButtonSize
            radius: Theme.radiusSm
            color: readoutArea.containsMouse ? Theme.hover : Theme.surface
            border.width: Theme.borderWidth
            border.color: Theme.border

            Text {
                objectName: "zoomText"
                anchors.centerIn: parent
                text: Geo.zoomText(root.zoomFactor)
                color: Theme.muted
                font.family: Theme.fontMono
                font.pixelSize: Theme.fontTiny
            }
            MouseArea {
                id: readoutArea
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: Qt.PointingHandCursor
                onClicked: root.resetView()
            }
            Styled.ToolTip {
                text: qsTr("Reset to fit")
                delay: 400
                visible: readoutArea.containsMouse
            }
        }
        ZoomButton {
            objectName: "zoomIn"
            glyph: "+"
            enabledAction: root.zoomFactor < root.maxZoom - 0.001
            onActivated: root.zoomBy(Geo.kButtonZoomStep)
        }
    }
}
