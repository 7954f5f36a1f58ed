pragma Singleton
import QtQuick

// The demo jobs shipped with the program, as start-up publishes them (none when it did not).
QtObject {
    readonly property var jobs: typeof demoJobCatalogue !== "undefined" && demoJobCatalogue
                                ? demoJobCatalogue : []
}
