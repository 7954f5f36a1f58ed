pragma Singleton
import QtQuick

// Notification history of the running program: the latest messages, newest first, each with
// its severity and arrival time. Every message for the user is recorded here; the activity
// panel is its one view. Nothing is kept across runs.
QtObject {
    id: log

    // Equal, number for number, to Toast.Severity: callers pass Toast values in. The theme
    // folder cannot import the ui folder, hence two declarations tied by value.
    enum Severity {
        Info = 0,
        Success = 1,
        Warning = 2,
        Error = 3
    }

    readonly property int capacity: 50
    // Newest first. Always replaced whole, never changed in place: bindings on it re-evaluate
    // only on assignment.
    property var entries: []
    // Arrivals since the panel was last opened or the log cleared; may exceed the capacity.
    property int unreadCount: 0
    readonly property int problemCount: {
        let n = 0
        for (let i = 0; i < entries.length; ++i) {
            const s = entries[i].severity
            if (s === ActivityLog.Severity.Warning || s === ActivityLog.Severity.Error)
                ++n
        }
        return n
    }

    signal appended(var entry)

    // Records one message. An undefined, null or empty message is dropped without a trace; the
    // severity is stored as given (Info when left out), unvalidated. Repeats are kept apart.
    function append(message, severity) {
        const text = (message === undefined || message === null) ? "" : String(message)
        if (text.length === 0)
            return
        const now = new Date()
        const entry = {
            message: text,
            severity: severity === undefined ? ActivityLog.Severity.Info : severity,
            time: Qt.formatTime(now, "HH:mm:ss"),
            timestamp: now.getTime()
        }
        const next = [entry].concat(entries)
        if (next.length > capacity)
            next.length = capacity
        entries = next
        unreadCount = unreadCount + 1
        appended(entry)
    }

    function markRead() {
        if (unreadCount !== 0)
            unreadCount = 0
    }

    function clear() {
        entries = []
        unreadCount = 0
    }
}
