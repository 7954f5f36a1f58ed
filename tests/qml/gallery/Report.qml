import QtQuick
import "qrc:/theme"
import "qrc:/pages"
import "reviewFixture.js" as Fixture

// Gallery of the report page over made-up finished jobs put into the fake controller.
//   --job=many (default: 25 sheets in 9 layouts) | six (3 + 1 + 1 + 1) | one | empty
//   --sheet=N (0-based)   --zoom=F   --width=PX  the window width the theme sees
//   --name=TEXT  the job name (none: the crumb reads "Current Job")   --newjob  the question open
//   --export=dxf | pdf  that save dialog open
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
        nester.currentJobName = option("name", "Bracket order 2291")
        const job = option("job", "many")
        let sheets = []
        if (job === "many")
            sheets = Fixture.job([5, 5, 5, 5, 1, 1, 1, 1, 1])
        else if (job === "six")
            sheets = Fixture.job([3, 1, 1, 1])
        else if (job === "one")
            sheets = Fixture.job([1])
        nester.resultSheets = sheets
        startTimer.start()
    }

    // The page is made once the window is up, as the router makes it inside the program's.
    Timer {
        id: startTimer
        interval: 50
        onTriggered: {
            loader.active = true
            const report = loader.item
            report.currentSheet = Number(option("sheet", "0"))
            const zoom = Number(option("zoom", "1"))
            if (zoom !== 1)
                report.zoom = zoom
            for (let i = 0; i < report.children.length; ++i) {
                const actions = report.children[i]
                if (actions.objectName !== "nestActions")
                    continue
                if (option("newjob", "") !== "")
                    actions.newJob()
                else if (option("export", "") === "dxf")
                    actions.exportDxf()
                else if (option("export", "") === "pdf")
                    actions.exportReport()
            }
        }
    }

    // What the page asks of the controller, for a look at what a save dialog hands over.
    Connections {
        target: nester
        function onCalled(name, args) { console.log("nester." + name, JSON.stringify(args)) }
    }

    Loader {
        id: loader
        anchors.fill: parent
        active: false
        sourceComponent: ReportPage {
            onNavigate: route => console.log("navigate", route)
        }
    }
}
