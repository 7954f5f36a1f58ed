pragma Singleton
import QtQuick

// The sheet-setup and settings store. For now it holds only what the theme and the shell read:
// the last action's text, the per-part colouring switch (in memory only) and applying the
// default sheet preset, of which there are none yet.
QtObject {
    property string lastAction: "Ready"
    property bool colorPartsByProfile: true

    // Applies the default sheet preset to the nesting engine; false when there is no preset.
    function applyDefaultPresetTo(engine) {
        return false
    }
}
