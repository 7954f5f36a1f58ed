import QtQuick

// Loads the page of the current route and re-emits the page's requests, so the window's
// handlers on the router serve whichever page is shown. A page is connected only for the
// signals it declares.
Loader {
    id: router

    property string route: Routes.defaultRoute
    // Set when the next page that can import should open its file chooser; used up on that load.
    property bool requestImport: false

    signal navigate(string route)
    signal workflowStep(int step)
    signal jobActionRequested(string jobId, string action)
    signal jobFavoriteToggled(string jobId, bool favorite)
    signal partActionRequested(string partId, string action)
    signal newJobRequested()
    signal installRequested()

    // Resolved against this file, wherever the router is declared.
    source: Qt.resolvedUrl(Routes.sourceFor(route))
    asynchronous: false

    onLoaded: {
        const page = item
        if (!page)
            return
        if (requestImport && typeof page.openImportDialog === "function") {
            requestImport = false
            Qt.callLater(function () { if (page) page.openImportDialog() })
        }
        const forwarded = ["navigate", "workflowStep", "jobActionRequested", "jobFavoriteToggled",
                           "partActionRequested", "newJobRequested", "installRequested"]
        for (let i = 0; i < forwarded.length; ++i) {
            const name = forwarded[i]
            if (page[name] !== undefined && typeof page[name].connect === "function")
                page[name].connect(router[name])
        }
    }
}
