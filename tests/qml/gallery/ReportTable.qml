import QtQuick
import QtQuick.Layouts
import "qrc:/theme"
import "qrc:/ui"
import "qrc:/widgets"
import "qrc:/pages"
import "../data"
import "reviewFixture.js" as Fixture
import "resultFixture.js" as Base

// Gallery of the report's parts table and summary column over a made-up finished job, with a
// parts library that measures every part.
//   --sheet=N (0-based)   --search=TEXT   --unweighable (the stock has no thickness)
//   --narrow (a table narrower than its columns)   --scroll=PX (the table scrolled sideways)
//   --remnant (a kept remnant)   --page (the whole report page rather than the two alone)
Rectangle {
    id: root
    color: Theme.window

    function option(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
            if (args[i] === "--" + name)
                return "yes"
        }
        return fallback
    }

    function loopsOf(flat) {
        const loop = []
        for (let i = 0; i < flat.length; i += 2)
            loop.push({ x: flat[i], y: flat[i + 1] })
        return loop
    }

    function perimeter(ring) {
        let s = 0
        const n = ring.length / 2
        for (let i = 0; i < n; ++i) {
            const j = (i + 1) % n
            s += Math.hypot(ring[2 * j] - ring[2 * i], ring[2 * j + 1] - ring[2 * i + 1])
        }
        return s
    }

    // One library row per part kind, measured from its outline at the origin.
    function library() {
        return Base.kinds.map(k => {
            const shape = k.make(0, 0)
            let net = Base.area(shape.contour)
            let holeCut = 0
            for (const h of shape.holes) {
                net -= Base.area(h)
                holeCut += perimeter(h)
            }
            const contourCut = perimeter(shape.contour)
            return { partId: k.key, name: k.name, widthMm: k.w, heightMm: k.h, netArea: net,
                     contourCut: contourCut, holeCut: holeCut, totalCut: contourCut + holeCut,
                     holeCount: shape.holes.length,
                     loops: [loopsOf(shape.contour)].concat(shape.holes.map(loopsOf)) }
        })
    }

    Component.onCompleted: {
        Theme.windowWidth = width || 1920
        nester.spacing = 5
        nester.minReusableRemnant = 200
        nester.currentJobName = "Order 2217 – <b>frames</b>"
        partImporter.parts = library()
        const sheets = Fixture.job([3, 1, 1, 1])
        const requested = [40, 12, 30, 10, 12, 50]
        for (const s of sheets) {
            s.density = 7.85
            s.nestExtent = 2480
            s.remnant = 520
            s.nestEfficiency = s.partArea / (s.nestExtent * s.height)
            s.scrapWeight = s.sheetWeight - s.partWeight
            s.remnantKept = option("remnant", "") !== ""
            s.remnantWeight = s.remnantKept ? s.remnant * s.height * 3 * 7.85e-6 : 0
            s.chargedWeight = s.sheetWeight - s.remnantWeight
            for (const e of s.partMix) {
                e.requested = requested[Base.kinds.findIndex(k => k.key === e.key)]
                e.nested = e.count * (s.nestQty > 1 ? s.nestQty : 1)
            }
            if (option("unweighable", "") !== "") {
                s.thickness = 0
                s.weightKnown = false
                s.sheetWeight = s.partWeight = s.chargedWeight = -1
            }
        }
        nester.resultSheets = sheets
        host.sheets = sheets
        if (pageMode)
            startTimer.start()
        else
            settle(host)
    }

    readonly property bool pageMode: option("page", "") !== ""

    function settle(view) {
        view.currentSheet = Number(option("sheet", "0"))
        const query = option("search", "")
        if (query !== "")
            find(view, "search").text = query
        const scroll = Number(option("scroll", "0"))
        if (scroll > 0)
            Qt.callLater(() => find(view, "tableScroll").contentX = scroll)
    }

    // The page is made once the window is up, as the router makes it inside the program's.
    Timer {
        id: startTimer
        interval: 50
        onTriggered: {
            pageLoader.active = true
            root.settle(pageLoader.item)
        }
    }

    Loader {
        id: pageLoader
        anchors.fill: parent
        active: false
        sourceComponent: ReportPage {}
    }

    function find(item, name) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.objectName === name)
                return c
            const deeper = find(c, name)
            if (deeper)
                return deeper
        }
        return null
    }

    ReportHost {
        id: host
        visible: !root.pageMode
        anchors.fill: parent
        anchors.margins: Theme.pagePadding
        anchors.rightMargin: Theme.pagePadding + (root.option("narrow", "") !== "" ? 700 : 0)
        positionText: sheet && sheet.nestQty > 1 ? "Nest 1 of 4  ·  3 sheets" : ""
        sheetView: Component {
            Card {
                level: 1
                NestResultCanvas {
                    anchors.fill: parent
                    anchors.margins: Theme.space3
                    sheets: host.sheets
                    sheetIndex: host.currentSheet
                    showPartIds: true
                }
            }
        }
    }
}
