import QtQuick
import "qrc:/theme"
import "qrc:/pages"

// Gallery of the export placeholder page.   --width=PX  the window width the theme sees
Rectangle {
    color: Theme.window

    function option(name, fallback) {
        const args = Qt.application.arguments
        for (let i = 0; i < args.length; ++i) {
            if (args[i].startsWith("--" + name + "="))
                return args[i].slice(name.length + 3)
        }
        return fallback
    }

    Component.onCompleted: Theme.windowWidth = Number(option("width", String(width || 1920)))

    ExportPage {
        anchors.fill: parent
        onNavigate: route => console.log("navigate", route)
    }
}
