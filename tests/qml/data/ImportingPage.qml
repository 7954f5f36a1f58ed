import QtQuick

// A page that can open a file chooser, for the router's import request.
Item {
    property int choosersOpened: 0
    signal navigate(string route)
    function openImportDialog() { choosersOpened += 1 }
}
