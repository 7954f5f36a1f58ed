import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The activity log: a ring of the latest 50 messages, newest first, with unread and problem
// counts and one `appended` signal per recorded message.
TestCase {
    name: "ActivityLog"

    SignalSpy {
        id: appendedSpy
        target: ActivityLog
        signalName: "appended"
    }

    function init() {
        ActivityLog.clear()
        appendedSpy.clear()
    }

    function two(n) { return (n < 10 ? "0" : "") + n }

    function test_ringKeepsTheLatestFifty() {
        for (let i = 1; i <= 51; ++i)
            ActivityLog.append("Message " + i, Toast.Info)
        compare(ActivityLog.entries.length, 50)
        compare(ActivityLog.entries[0].message, "Message 51")
        compare(ActivityLog.entries[49].message, "Message 2")
        verify(ActivityLog.entries.every(e => e.message !== "Message 1"))
        compare(ActivityLog.unreadCount, 51)
        compare(appendedSpy.count, 51)
    }

    function test_missingMessagesAreDropped_data() {
        return [
            { tag: "empty text", call: () => ActivityLog.append("", Toast.Error) },
            { tag: "null", call: () => ActivityLog.append(null, Toast.Error) },
            { tag: "undefined", call: () => ActivityLog.append(undefined) },
            { tag: "no arguments", call: () => ActivityLog.append() },
        ]
    }

    function test_missingMessagesAreDropped(data) {
        ActivityLog.append("Kept.", Toast.Warning)
        appendedSpy.clear()
        data.call()
        compare(appendedSpy.count, 0)
        compare(ActivityLog.entries.length, 1)
        compare(ActivityLog.unreadCount, 1)
        compare(ActivityLog.problemCount, 1)
    }

    function test_messagesAndSeverities_data() {
        return [
            { tag: "number 0, no severity", args: [0], message: "0", severity: 0, problems: 0 },
            { tag: "text, no severity", args: ["Saved."], message: "Saved.", severity: 0, problems: 0 },
            { tag: "null severity", args: ["Odd.", null], message: "Odd.", severity: null, problems: 0 },
            { tag: "success", args: ["Exported.", Toast.Success], message: "Exported.", severity: 1, problems: 0 },
            { tag: "warning", args: ["Skipped 2 files.", Toast.Warning], message: "Skipped 2 files.", severity: 2, problems: 1 },
            { tag: "error", args: ["Autosave failed.", Toast.Error], message: "Autosave failed.", severity: 3, problems: 1 },
            { tag: "severity 7", args: ["Other.", 7], message: "Other.", severity: 7, problems: 0 },
            { tag: "text severity", args: ["Text.", "2"], message: "Text.", severity: "2", problems: 0 },
        ]
    }

    function test_messagesAndSeverities(data) {
        ActivityLog.append.apply(ActivityLog, data.args)
        compare(ActivityLog.entries.length, 1)
        const entry = ActivityLog.entries[0]
        compare(entry.message, data.message)
        compare(typeof entry.message, "string")
        verify(entry.severity === data.severity, "severity stored unchanged: " + entry.severity)
        compare(ActivityLog.problemCount, data.problems)
    }

    function test_appendedCarriesTheHeldEntry() {
        let received = null
        let heldAtSignal = null
        let unreadAtSignal = -1
        const handler = entry => {
            received = entry
            heldAtSignal = ActivityLog.entries[0]
            unreadAtSignal = ActivityLog.unreadCount
        }
        ActivityLog.appended.connect(handler)
        ActivityLog.append("Imported 3 parts.", Toast.Success)
        ActivityLog.appended.disconnect(handler)
        verify(received !== null)
        verify(received === heldAtSignal)
        verify(received === ActivityLog.entries[0])
        compare(unreadAtSignal, 1)
    }

    function test_warningPushedOutLowersProblemCount() {
        ActivityLog.append("Sheet 2 is empty.", Toast.Warning)
        for (let i = 0; i < 49; ++i)
            ActivityLog.append("Info " + i)
        compare(ActivityLog.problemCount, 1)
        ActivityLog.append("One more.")
        compare(ActivityLog.entries.length, 50)
        compare(ActivityLog.problemCount, 0)
    }

    function test_repeatsMakeEntriesOfTheirOwn() {
        ActivityLog.append("Could not read: a.dxf", Toast.Warning)
        ActivityLog.append("Could not read: a.dxf", Toast.Warning)
        compare(ActivityLog.entries.length, 2)
        verify(ActivityLog.entries[0] !== ActivityLog.entries[1])
        verify(ActivityLog.entries[0].timestamp >= ActivityLog.entries[1].timestamp)
        compare(ActivityLog.problemCount, 2)
    }

    function test_timeIsLocalArrivalTime() {
        const before = Date.now()
        ActivityLog.append("Now.")
        const after = Date.now()
        const entry = ActivityLog.entries[0]
        verify(entry.timestamp >= before && entry.timestamp <= after)
        const d = new Date(entry.timestamp)
        // 24-hour, zero-padded local time ("09:05:07").
        compare(entry.time, two(d.getHours()) + ":" + two(d.getMinutes()) + ":" + two(d.getSeconds()))
        verify(/^\d\d:\d\d:\d\d$/.test(entry.time))
    }

    function test_clearAndMarkRead() {
        ActivityLog.append("A.", Toast.Error)
        ActivityLog.append("B.")
        ActivityLog.markRead()
        compare(ActivityLog.unreadCount, 0)
        compare(ActivityLog.entries.length, 2)
        ActivityLog.append("C.")
        compare(ActivityLog.unreadCount, 1)
        const held = ActivityLog.entries
        ActivityLog.clear()
        compare(ActivityLog.entries.length, 0)
        compare(ActivityLog.unreadCount, 0)
        compare(ActivityLog.problemCount, 0)
        // The earlier array is replaced, not emptied in place.
        compare(held.length, 3)
        compare(appendedSpy.count, 3)
    }

    function test_entriesAreReplacedWhole() {
        let changes = 0
        const handler = () => ++changes
        ActivityLog.entriesChanged.connect(handler)
        const first = ActivityLog.entries
        ActivityLog.append("A.")
        ActivityLog.entriesChanged.disconnect(handler)
        compare(changes, 1)
        verify(ActivityLog.entries !== first)
        compare(first.length, 0)
    }
}
