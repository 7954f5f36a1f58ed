import QtQuick
import QtQuick.Window

// Stands in for the refused-start window: logs what it was given, then closes as a user would.
Window {
    property string message: ""
    property bool dark: false
    width: 300
    height: 200
    visible: true

    Timer {
        interval: 100
        running: true
        onTriggered: {
            console.info("refused " + message)
            close()
        }
    }
}
