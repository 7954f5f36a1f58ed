import QtQuick

// Placeholder until the page itself is built.
PlaceholderPage {
    signal navigate(string route)
    signal jobActionRequested(string jobId, string action)
    signal newJobRequested()

    title: qsTr("Home")
}
