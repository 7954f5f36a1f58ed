import QtQml

// Test double of the window helper: `availableGeometry` answers `geometry` (settable).
CallLog {
    property rect geometry: Qt.rect(0, 0, 1920, 1040)

    function availableGeometry(window) { return record("availableGeometry", arguments, geometry) }
}
