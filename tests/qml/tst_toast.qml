import QtQuick
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// The toast: severity accents and mark, the timed and the sticky lifetime, click to dismiss,
// and the message shown as plain text.
TestCase {
    id: testCase
    name: "Toast"
    width: 640
    height: 400
    when: windowShown
    // A test case is invisible unless told otherwise; these tests draw and click.
    visible: true

    Component {
        id: toastComponent
        Toast {
            width: 480
        }
    }

    TextMetrics {
        id: metrics
    }

    function makeToast(props) {
        return createTemporaryObject(toastComponent, testCase, props || {})
    }

    function child(item, name) {
        return findChild(item, name)
    }

    function test_showWithoutLevelIsInfo() {
        const toast = makeToast({ severity: Toast.Error })
        toast.show("A new version is available.")
        compare(toast.severity, Toast.Info)
        compare(toast.persistent, false)
        verify(Qt.colorEqual(toast.accent, Theme.primary))
        verify(Qt.colorEqual(toast.accentSoft, Theme.primarySoft))
        tryCompare(toast, "opacity", 1)
        verify(toast.showing)
        verify(toast.visible)
        tryCompare(toast, "implicitHeight", child(toast, "messageLabel").parent.parent.implicitHeight)
    }

    function test_accents_data() {
        return [
            { tag: "Info", level: Toast.Info, accent: "primary", soft: "primarySoft" },
            { tag: "Success", level: Toast.Success, accent: "success", soft: "successSoft" },
            { tag: "Warning", level: Toast.Warning, accent: "warning", soft: "warningSoft" },
            { tag: "Error", level: Toast.Error, accent: "danger", soft: "dangerSoft" },
            { tag: "7", level: 7, accent: "primary", soft: "primarySoft" },
            { tag: "-1", level: -1, accent: "primary", soft: "primarySoft" },
        ]
    }

    function test_accents(data) {
        const toast = makeToast()
        toast.showSticky("Message.", data.level)
        compare(toast.severity, data.level)
        verify(Qt.colorEqual(toast.accent, Theme[data.accent]))
        verify(Qt.colorEqual(toast.accentSoft, Theme[data.soft]))
    }

    // The pixels of the 18 x 18 severity mark, read from a grab of the whole toast.
    function markPixels(toast) {
        const mark = child(toast, "severityMark")
        const origin = mark.mapToItem(toast, 0, 0)
        const image = grabImage(toast)
        const pixels = []
        for (let y = 0; y < 18; ++y) {
            for (let x = 0; x < 18; ++x)
                pixels.push(String(image.pixel(Math.round(origin.x) + x, Math.round(origin.y) + y)))
        }
        return pixels
    }

    // The mark is drawn, so compare what it paints: severity 7 exactly like Info, a tick for
    // Success that differs from the exclamation mark.
    function test_severityMarkDrawing() {
        const marks = {}
        const levels = [Toast.Info, 7, Toast.Success]
        for (let i = 0; i < levels.length; ++i) {
            // Apart from each other: a grab takes whatever the window shows there.
            const toast = makeToast({ y: 100 * i })
            toast.showSticky("Mark.", levels[i])
            tryCompare(toast, "opacity", 1)
            tryVerify(() => child(toast, "severityMark").available)
            // The canvas paints on a later frame.
            wait(150)
            marks[levels[i]] = markPixels(toast)
        }
        const background = marks[Toast.Info][0]
        verify(marks[Toast.Info].some(p => p !== background), "the mark is drawn")
        compare(marks[7], marks[Toast.Info], "severity 7 is drawn like Info")
        // Compared by shape, not colour: where each mark has ink at all.
        const shape = pixels => pixels.map(p => p !== pixels[0])
        verify(shape(marks[Toast.Success]).some((inked, i) => inked !== shape(marks[Toast.Info])[i]),
               "Success draws a tick")
    }

    function test_secondShowRestartsTheFullLifetime() {
        const toast = makeToast()
        toast.show("First.")
        wait(1000)
        toast.show("Second.", Toast.Warning)
        compare(toast.message, "Second.")
        compare(toast.severity, Toast.Warning)
        const shownAgain = Date.now()
        // The first message's lifetime would have ended 3.2 s from here.
        wait(3900)
        compare(toast.opacity, 1)
        tryVerify(() => toast.opacity < 1, 1500)
        const elapsed = Date.now() - shownAgain
        verify(elapsed >= 4200 - 20, "hid after " + elapsed + " ms")
        tryCompare(toast, "visible", false)
        compare(toast.showing, false)
        tryCompare(toast, "implicitHeight", 0)
    }

    function test_stickyStaysTimedHides() {
        const toast = makeToast({ lifetimeMs: 300 })
        toast.show("Timed first.")
        toast.showSticky("Sticky after timed.", Toast.Warning)
        compare(toast.persistent, true)
        wait(900)
        compare(toast.opacity, 1)
        verify(toast.showing)

        toast.show("Timed after sticky.")
        compare(toast.persistent, false)
        tryCompare(toast, "opacity", 0, 1200)
        compare(toast.message, "Timed after sticky.")
    }

    function test_clickDismissesOnce() {
        const toast = makeToast()
        const spy = createTemporaryObject(spyComponent, testCase, { target: toast })
        toast.showSticky("Answer this.", Toast.Warning)
        tryCompare(toast, "opacity", 1)
        tryVerify(() => toast.height > 0)
        mouseClick(toast, toast.width / 2, toast.height / 2)
        compare(spy.count, 1)
        tryCompare(toast, "opacity", 0)
        compare(spy.count, 1)
        // Message, severity and the sticky flag are kept.
        compare(toast.message, "Answer this.")
        compare(toast.severity, Toast.Warning)
        compare(toast.persistent, true)
    }

    Component {
        id: spyComponent
        SignalSpy { signalName: "clicked" }
    }

    function test_hiddenToastTakesNoRoom() {
        const toast = makeToast()
        toast.dismiss()
        compare(toast.opacity, 0)
        compare(toast.visible, false)
        compare(toast.implicitHeight, 0)
        toast.show("")
        tryCompare(toast, "opacity", 1)
        compare(toast.showing, false)
        compare(toast.implicitHeight, 0)
    }

    function test_messageIsPlainText_data() {
        return [
            { tag: "bold tags", message: "<b>x</b>" },
            { tag: "image tag", message: "Part <img src=\"file:///tmp/a.png\"> & co" },
            { tag: "entity", message: "a &amp; b" },
        ]
    }

    function test_messageIsPlainText(data) {
        const toast = makeToast()
        toast.showSticky(data.message, Toast.Info)
        const label = child(toast, "messageLabel")
        compare(label.textFormat, Text.PlainText)
        // Drawn as the literal characters: as wide as the text measured as plain text.
        metrics.font = label.font
        metrics.text = data.message
        tryVerify(() => label.contentWidth > 0)
        fuzzyCompare(label.contentWidth, metrics.advanceWidth, 2)
    }

    function test_longMessageWrapsAndGrows() {
        const toast = makeToast()
        toast.showSticky("Short.")
        tryCompare(toast, "opacity", 1)
        const label = child(toast, "messageLabel")
        tryVerify(() => toast.implicitHeight > 0)
        const oneLine = toast.implicitHeight
        toast.showSticky("Autosave failed: the job file could not be written — check that the "
                         + "data folder is writable and that the disk has room for the job.")
        tryVerify(() => label.lineCount > 1)
        tryVerify(() => toast.implicitHeight > oneLine)
        verify(label.width <= toast.width)
    }
}
