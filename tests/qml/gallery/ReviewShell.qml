import QtQuick
import "reviewFixture.js" as Fixture

// The main window on the review route over a made-up finished job in the fake controller:
// --job=six (default) | many | partial | empty, --width=<px> (a restored window of that width).
Item {
    id: page
    property var win: null

    function arg(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].indexOf("--" + name + "=") === 0)
                return args[i].substring(name.length + 3)
        }
        return fallback
    }

    Timer {
        interval: 100
        running: true
        onTriggered: {
            const job = page.arg("job", "six")
            const sheets = job === "many" ? Fixture.job([5, 5, 5, 5, 1, 1, 1, 1, 1])
                         : job === "partial" ? Fixture.job([3, 1, 1, 1], false)
                         : job === "empty" ? [] : Fixture.job([3, 1, 1, 1])
            let placed = 0
            for (const s of sheets)
                placed += s.parts
            nester.totalQuantity = placed + (job === "partial" ? 1 : 0)
            nester.resultSheets = sheets
            page.win = Qt.createComponent("qrc:/app/RootPage.qml").createObject(null)
            page.win.showWorkspace()
            page.win.go("review")
            const width = parseInt(page.arg("width", "0"))
            if (width > 0) {
                page.win.restoreWindow()
                page.win.setWindowRect(Qt.rect(0, 0, width, 1000))
            }
        }
    }
}
