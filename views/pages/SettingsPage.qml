import QtQuick

// Placeholder until the page itself is built.
PlaceholderPage {
    signal navigate(string route)
    signal installRequested()

    title: qsTr("Settings")
}
