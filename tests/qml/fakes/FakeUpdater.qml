import QtQml

// Test double of the updater. Its properties share the one notify signal `changed` (progress
// has its own), as the real object's do.
CallLog {
    property string currentVersion: "1.0"
    property string state: "idle"
    property bool updateAvailable: false
    property string latestVersion: ""
    property string releaseNotes: ""
    property string releaseDate: ""
    property double downloadSize: 0
    property bool required: false
    property bool skipped: false
    property double progress: 0
    property string errorString: ""
    property string lastChecked: ""

    signal changed()
    signal updateFound(bool prompt)
    signal downloadReady()
    signal downloadFailed(string message)

    onStateChanged: changed()
    onUpdateAvailableChanged: changed()
    onLatestVersionChanged: changed()
    onReleaseNotesChanged: changed()
    onReleaseDateChanged: changed()
    onDownloadSizeChanged: changed()
    onRequiredChanged: changed()
    onSkippedChanged: changed()
    onErrorStringChanged: changed()
    onLastCheckedChanged: changed()

    function checkNow() { return record("checkNow", arguments, undefined) }
    function download() { return record("download", arguments, undefined) }
    function cancelDownload() { return record("cancelDownload", arguments, undefined) }
    function skipThisVersion() { return record("skipThisVersion", arguments, undefined) }
    function installAndRestart() { return record("installAndRestart", arguments, false) }
    function start() { return record("start", arguments, undefined) }
}
