import QtQuick
import QtQuick.Window

// A main window that makes a saved job of the demo parts, then edits it, so that the edit waits
// in the autosave's delay; it logs "edited <job id>", and "closing" when it is closed.
Window {
    width: 300
    height: 200
    visible: false

    function showWorkspace() {
        visible = true
        nester.seedDemoParts()
        nester.ensureCurrentJob("Signal job")
        nester.setPartMaterial(0, "Edited before the signal")
        console.info("edited " + nester.currentJobId)
    }
    onClosing: console.info("closing")
}
