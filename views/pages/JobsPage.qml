import QtQuick

// Placeholder until the page itself is built.
PlaceholderPage {
    signal navigate(string route)
    signal newJobRequested()
    signal jobActionRequested(string jobId, string action)
    signal jobFavoriteToggled(string jobId, bool favorite)

    title: qsTr("Jobs")
}
