pragma Singleton
import QtQuick

// The interface's store, one per QML engine: sheet presets, densities and remnant, workflow
// state and the dashboard figures (see BackendStore.qml).
BackendStore {}
