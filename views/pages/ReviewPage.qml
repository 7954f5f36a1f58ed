import QtQuick

// Placeholder until the page itself is built.
PlaceholderPage {
    signal navigate(string route)

    title: qsTr("Nesting Results")
}
