import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/app"

// The save-state indicator in the side bar, driven by the fake nester: "dirty" read as saving,
// the 900 ms dwell of every shown state, the 4000 ms emphasis of a fresh save, a failure shown
// at once with its reason and retry, the collapsed rail, and hidden without an open job.
TestCase {
    id: testCase
    name: "SaveChip"
    width: 600
    height: 700
    when: windowShown
    visible: true

    Component {
        id: barComponent
        SideBar {
            width: Theme.sidebarWidth
            height: 680
        }
    }

    SignalSpy {
        id: shownSpy
        signalName: "shownStateChanged"
    }

    readonly property string longReason: "Could not write /home/shop/.config/Quillon/Orbelant_V1/"
                                         + "jobs/0f6d0b5e-3c1d-4f7a-9a51-2b0c7e8d9f10.json: "
                                         + "No space left on device. The disk that holds the "
                                         + "job data is full, so neither the parts nor the sheets "
                                         + "of this job could be saved; free some space and try "
                                         + "again before closing the program."

    function init() {
        harness.clearSettings()
        nester.reset()
        nester.saveState = "saved"
        nester.saveError = ""
        nester.lastSavedAt = "11:47"
        nester.currentJobId = "job-1"
    }
    function cleanup() {
        nester.currentJobId = ""
        nester.saveState = "saved"
        nester.saveError = ""
        nester.lastSavedAt = ""
        Theme.sidebarUserCollapsed = false
        Theme.darkMode = false
        shownSpy.target = null
        shownSpy.clear()
    }

    function makeChip() {
        const bar = createTemporaryObject(barComponent, testCase)
        verify(bar)
        const chip = findChild(bar, "saveChip")
        verify(chip)
        shownSpy.target = chip
        return chip
    }
    function child(chip, name) {
        const item = findChild(chip, name)
        verify(item, name)
        return item
    }
    function captionOf(chip) { return child(chip, "saveCaption").text }
    function lookOf(chip) {
        const box = child(chip, "saveBox")
        const caption = child(chip, "saveCaption")
        return {
            fill: String(chip.fillColor), border: String(chip.borderColor),
            dot: String(child(chip, "saveDot").color), caption: caption.text,
            captionColor: String(chip.captionColor), bold: caption.font.bold
        }
    }
    function expectLook(chip, fill, border, dot, captionColor, bold, tag) {
        const look = lookOf(chip)
        verify(Qt.colorEqual(look.fill, fill), tag + ": fill " + look.fill)
        verify(Qt.colorEqual(look.border, border), tag + ": border " + look.border)
        verify(Qt.colorEqual(look.dot, dot), tag + ": dot " + look.dot)
        verify(Qt.colorEqual(look.captionColor, captionColor), tag + ": caption " + look.captionColor)
        compare(look.bold, bold, tag + ": bold")
    }

    function test_createdSavedRests() {
        const chip = makeChip()
        verify(chip.visible)
        compare(chip.shownState, "saved")
        verify(!chip.announcing)
        compare(captionOf(chip), "Saved 11:47")
        expectLook(chip, "transparent", Theme.borderSoft, Theme.success, Theme.muted, false, "rest")
        verify(!child(chip, "saveReason").visible)
        verify(!child(chip, "saveRetry").visible)
    }

    // Dirty, saving and saved inside 300 ms: "Saving…" for the dwell, then the emphasised save
    // for 4000 ms, then the resting look.
    function test_quickSaveIsHeldAndAnnounced() {
        const chip = makeChip()
        const t0 = Date.now()
        nester.saveState = "dirty"
        compare(captionOf(chip), "Saving…")
        expectLook(chip, Theme.primarySoft, Theme.primary, Theme.primary, Theme.primary, true, "saving")
        wait(100)
        nester.saveState = "saving"
        wait(100)
        nester.saveState = "saved"
        compare(chip.shownState, "saving", "held for the dwell")
        compare(captionOf(chip), "Saving…")

        tryCompare(chip, "shownState", "saved", 2000)
        const shownAt = Date.now()
        verify(shownAt - t0 >= 880, "saving stayed " + (shownAt - t0) + " ms")
        verify(shownAt - t0 < 1800, "saved came late: " + (shownAt - t0) + " ms")
        verify(chip.announcing)
        compare(captionOf(chip), "Saved 11:47")
        expectLook(chip, Theme.successSoft, Theme.success, Theme.success, Theme.success, true, "fresh")

        tryCompare(chip, "announcing", false, 5000)
        const restAt = Date.now()
        verify(restAt - shownAt >= 3900, "emphasis lasted " + (restAt - shownAt) + " ms")
        expectLook(chip, "transparent", Theme.borderSoft, Theme.success, Theme.muted, false, "rest")
        compare(captionOf(chip), "Saved 11:47")
    }

    // A saving/saved flicker inside a dwell that follows a shown save is never shown and does
    // not restart the emphasis.
    function test_flickerWithinADwellIsSwallowed() {
        const chip = makeChip()
        nester.saveState = "saving"
        nester.saveState = "saved"
        tryCompare(chip, "shownState", "saved", 2000)
        const shownAt = Date.now()
        verify(chip.announcing)
        shownSpy.clear()
        wait(600)
        nester.saveState = "dirty"
        wait(50)
        nester.saveState = "saved"
        tryCompare(chip, "announcing", false, 5000)
        const ended = Date.now() - shownAt
        compare(shownSpy.count, 0, "nothing new was shown")
        verify(ended < 4450, "emphasis was restarted: " + ended + " ms")
    }

    // A failure is never held back; the reason and the retry follow it, and "Try again" asks
    // the engine once.
    function test_failureShowsAtOnceDuringADwell() {
        const chip = makeChip()
        nester.saveState = "dirty"
        verify(chip.dwell.running)
        nester.saveError = "Disk full."
        nester.saveState = "failed"
        compare(chip.shownState, "failed")
        verify(!chip.dwell.running)
        verify(!chip.announceHold.running)
        compare(captionOf(chip), "Save failed")
        expectLook(chip, Theme.dangerSoft, Theme.danger, Theme.danger, Theme.danger, true, "failed")
        const reason = child(chip, "saveReason")
        verify(reason.visible)
        compare(reason.text, "Disk full.")
        compare(reason.textFormat, Text.PlainText)
        const retry = child(chip, "saveRetry")
        verify(retry.visible)
        compare(retry.text, "Try again")
        waitForRendering(chip)
        mouseClick(retry)
        compare(nester.callCount("saveNow"), 1)
        compare(chip.shownState, "failed", "the failure stands until the engine says otherwise")
    }

    function test_failureEndsAnEmphasis() {
        const chip = makeChip()
        nester.saveState = "saving"
        nester.saveState = "saved"
        tryCompare(chip, "announcing", true, 2000)
        nester.saveState = "failed"
        verify(!chip.announcing)
        compare(captionOf(chip), "Save failed")
    }

    // After a failure no dwell runs, so the retry's "saving" shows at once, then holds as usual.
    function test_retryAfterFailureShowsSavingAtOnce() {
        const chip = makeChip()
        nester.saveState = "failed"
        compare(chip.shownState, "failed")
        nester.saveState = "saving"
        compare(chip.shownState, "saving")
        compare(captionOf(chip), "Saving…")
        verify(!child(chip, "saveRetry").visible)
        nester.saveState = "saved"
        compare(chip.shownState, "saving")
        tryCompare(chip, "shownState", "saved", 2000)
    }

    function test_savedCaption_data() {
        return [
            { tag: "with time", at: "11:47", caption: "Saved 11:47" },
            { tag: "empty", at: "", caption: "Saved" }
        ]
    }
    function test_savedCaption(data) {
        nester.lastSavedAt = data.at
        const chip = makeChip()
        compare(captionOf(chip), data.caption)
    }

    function test_newTimeWhileSavedChangesTheCaptionOnly() {
        const chip = makeChip()
        shownSpy.clear()
        nester.lastSavedAt = "12:03"
        compare(captionOf(chip), "Saved 12:03")
        verify(!chip.announcing)
        compare(shownSpy.count, 0)
    }

    // The collapsed rail keeps the dot alone, centred in a 34 px box; the reason becomes the
    // box's tooltip and there is no retry.
    function test_collapsedRail() {
        appSettings.setValue("ui/sidebarCollapsed", true)
        nester.saveError = "Disk full at /data/jobs."
        nester.saveState = "failed"
        const chip = makeChip()
        waitForRendering(chip)
        const box = child(chip, "saveBox")
        compare(box.height, Theme.controlHeightSm)
        compare(box.width, chip.width)
        verify(!child(chip, "saveCaption").visible)
        verify(!child(chip, "saveReason").visible)
        verify(!child(chip, "saveRetry").visible)
        const dot = child(chip, "saveDot")
        const centre = dot.mapToItem(box, dot.width / 2, dot.height / 2)
        fuzzyCompare(centre.x, box.width / 2, 1)
        fuzzyCompare(centre.y, box.height / 2, 1)

        const tip = child(box, "saveTip")
        verify(!tip.visible)
        mouseMove(box, box.width / 2, box.height / 2)
        tryCompare(tip, "visible", true, 2000)
        compare(tip.text, "Disk full at /data/jobs.")
    }

    function test_longReasonEndsOnLineThree() {
        nester.saveError = longReason
        nester.saveState = "failed"
        const chip = makeChip()
        waitForRendering(chip)
        const reason = child(chip, "saveReason")
        compare(reason.lineCount, 3)
        verify(reason.truncated)
        verify(reason.width <= chip.width)
        compare(chip.parent.parent.width, Theme.sidebarWidth, "the rail keeps its width")
    }

    function test_failureWithoutReasonStillOffersRetry() {
        nester.saveState = "failed"
        const chip = makeChip()
        verify(!child(chip, "saveReason").visible)
        verify(child(chip, "saveRetry").visible)
    }

    // The rules run while hidden, so a job opened again shows where they got to.
    function test_hiddenWithoutAnOpenJob() {
        nester.currentJobId = ""
        const chip = makeChip()
        verify(!chip.visible)
        nester.saveState = "failed"
        verify(!chip.visible)
        compare(chip.shownState, "failed")
        nester.currentJobId = "job-2"
        verify(chip.visible)
        compare(captionOf(chip), "Save failed")
    }

    // The dot pulses while saving and is whole again afterwards.
    function test_dotPulsesWhileSaving() {
        const chip = makeChip()
        const dot = child(chip, "saveDot")
        nester.saveState = "saving"
        tryVerify(function () { return dot.opacity < 0.8 }, 1000)
        nester.saveState = "failed"
        compare(dot.opacity, 1.0)
    }
}
