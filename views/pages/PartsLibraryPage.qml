import QtQuick

// Placeholder until the page itself is built.
PlaceholderPage {
    signal navigate(string route)
    signal partActionRequested(string partId, string action)

    title: qsTr("Parts Library")
}
