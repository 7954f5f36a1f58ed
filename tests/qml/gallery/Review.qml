import QtQuick
import "qrc:/theme"
import "qrc:/pages"
import "reviewFixture.js" as Fixture

// Gallery of the review page over made-up finished jobs put into the fake controller.
//   --job=six (default: 3 + 1 + 1 + 1 sheets) | many (25 sheets in 9 layouts) | partial
//         (one part left over) | empty (no result)
//   --mode=overview (default) | single        --ungrouped     --sheet=N (0-based)
//   --zoom=F   the large view's zoom factor   --width=PX  the window width the theme sees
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

    Component.onCompleted: {
        Theme.windowWidth = Number(option("width", String(width || 1920)))
        nester.spacing = 5
        const job = option("job", "six")
        let sheets = []
        if (job === "many")
            sheets = Fixture.job([5, 5, 5, 5, 1, 1, 1, 1, 1])
        else if (job === "partial")
            sheets = Fixture.job([3, 1, 1, 1], false)
        else if (job !== "empty")
            sheets = Fixture.job([3, 1, 1, 1])
        let placed = 0
        for (const s of sheets)
            placed += s.parts
        nester.totalQuantity = placed + (job === "partial" ? 1 : 0)
        nester.resultSheets = sheets
        review.groupNests = option("ungrouped", "") === ""
        review.currentSheet = Number(option("sheet", "0"))
        review.singleSheet = option("mode", "overview") === "single"
        const zoom = Number(option("zoom", "1"))
        if (zoom !== 1) {
            const large = findLarge(review)
            if (large)
                large.zoomFactor = zoom
        }
    }

    function findLarge(item) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c.objectName === "largeView")
                return c
            const deeper = findLarge(c)
            if (deeper)
                return deeper
        }
        return null
    }

    ReviewPage {
        id: review
        anchors.fill: parent
        onNavigate: route => console.log("navigate", route)
    }
}
