import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// AppDialog: widths from the content and the window, the keys and clicks that answer (and the
// ones that must not), the buttons shown and their order, the tone restyling while open, the
// dim and plain-text texts.
TestCase {
    id: testCase
    name: "AppDialog"
    width: 1440
    height: 900
    when: windowShown
    visible: true

    // Stands for the window's content item, the dialogs' parent.
    Item {
        id: host
        width: testCase.width
        height: testCase.height
    }

    Component {
        id: dialogComponent
        AppDialog {
            title: "Delete job?"
            message: "The job and its stored nest are removed from the data folder."
        }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    function cleanup() {
        Theme.darkMode = false
        host.width = Qt.binding(() => testCase.width)
    }

    function make(props) {
        const dialog = createTemporaryObject(dialogComponent, host,
                                             Object.assign({ parent: host }, props || {}))
        verify(dialog)
        return dialog
    }

    function spies(dialog) {
        const result = {}
        for (const name of ["confirmed", "cancelled", "alternate"])
            result[name] = createTemporaryObject(spyComponent, testCase,
                                                 { target: dialog, signalName: name })
        return result
    }

    function openDialog(dialog) {
        dialog.open()
        tryCompare(dialog, "opened", true)
        tryVerify(() => findChild(dialog.contentItem, "message") !== null)
        tryCompare(dialog.contentItem, "activeFocus", true)
    }

    function control(dialog, name) {
        // Header, body and footer are separate items of the popup.
        for (const part of [dialog.header, dialog.contentItem, dialog.footer]) {
            if (part && part.objectName === name)
                return part
            const found = part ? findChild(part, name) : null
            if (found)
                return found
        }
        return null
    }

    function centre(item) {
        return item.mapToItem(testCase, item.width / 2, item.height / 2)
    }

    function clickItem(item) {
        const p = centre(item)
        mouseClick(testCase, p.x, p.y)
    }

    function test_toneValues() {
        compare(AppDialog.Info, 0)
        compare(AppDialog.Warning, 1)
        compare(AppDialog.Danger, 2)
        // Not the notification severities.
        verify(AppDialog.Warning !== Toast.Warning)
    }

    function test_widths_data() {
        return [
            { tag: "1440", parent: 1440, narrow: 400, wide: 460 },
            { tag: "500", parent: 500, narrow: 400, wide: 420 },
            { tag: "400", parent: 400, narrow: 320, wide: 320 },
        ]
    }

    function test_widths(data) {
        host.width = data.parent
        const plain = make()
        const warned = make({ warning: "This cannot be undone." })
        const alternative = make({ altText: "Save as new job" })
        compare(plain.width, data.narrow)
        compare(warned.width, data.wide)
        compare(alternative.width, data.wide)
    }

    function test_returnOnDangerDoesNothing() {
        const dialog = make({ tone: AppDialog.Danger })
        const s = spies(dialog)
        openDialog(dialog)
        keyClick(Qt.Key_Return)
        keyClick(Qt.Key_Enter, Qt.KeypadModifier)
        wait(50)
        compare(s.confirmed.count + s.cancelled.count + s.alternate.count, 0)
        compare(dialog.visible, true)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(s.cancelled.count, 1)
        compare(s.confirmed.count, 0)
    }

    function test_returnConfirms_data() {
        return [
            { tag: "Info, Return", tone: AppDialog.Info, key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { tag: "Info, keypad Enter", tone: AppDialog.Info, key: Qt.Key_Enter, modifiers: Qt.KeypadModifier },
            { tag: "Warning, Return", tone: AppDialog.Warning, key: Qt.Key_Return, modifiers: Qt.NoModifier },
            { tag: "Warning, keypad Enter", tone: AppDialog.Warning, key: Qt.Key_Enter, modifiers: Qt.KeypadModifier },
        ]
    }

    function test_returnConfirms(data) {
        const dialog = make({ tone: data.tone })
        const s = spies(dialog)
        openDialog(dialog)
        keyClick(data.key, data.modifiers)
        tryCompare(dialog, "visible", false)
        compare(s.confirmed.count, 1)
        compare(s.cancelled.count, 0)
    }

    function test_escapeCancelsOnEveryTone_data() {
        return [ { tag: "Info", tone: AppDialog.Info }, { tag: "Warning", tone: AppDialog.Warning } ]
    }

    function test_escapeCancelsOnEveryTone(data) {
        const dialog = make({ tone: data.tone })
        const s = spies(dialog)
        openDialog(dialog)
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
        compare(s.cancelled.count, 1)
        compare(s.confirmed.count, 0)
    }

    function test_buttonsAnswerOnce_data() {
        return [
            { tag: "close button", button: "closeButton", signal: "cancelled", tone: AppDialog.Danger },
            { tag: "cancel button", button: "cancelButton", signal: "cancelled", tone: AppDialog.Info },
            { tag: "alternate button", button: "alternateButton", signal: "alternate", tone: AppDialog.Info },
            { tag: "confirm button", button: "confirmButton", signal: "confirmed", tone: AppDialog.Info },
            { tag: "confirm on Danger", button: "confirmButton", signal: "confirmed", tone: AppDialog.Danger },
        ]
    }

    function test_buttonsAnswerOnce(data) {
        const dialog = make({ tone: data.tone, altText: "Keep both" })
        const s = spies(dialog)
        let visibleInHandler = false
        s[data.signal].target = null
        dialog[data.signal].connect(() => visibleInHandler = dialog.visible)
        s[data.signal].target = dialog
        openDialog(dialog)
        clickItem(control(dialog, data.button))
        tryCompare(dialog, "visible", false)
        wait(50)
        compare(s[data.signal].count, 1)
        compare(s.confirmed.count + s.cancelled.count + s.alternate.count, 1)
        verify(visibleInHandler, "the handler runs while the dialog still shows")
    }

    function test_clickOnTheDimAnswersNothing() {
        const dialog = make({ tone: AppDialog.Danger })
        const s = spies(dialog)
        openDialog(dialog)
        mousePress(testCase, 10, 10)
        mouseRelease(testCase, 10, 10)
        mouseClick(testCase, testCase.width - 10, testCase.height - 10)
        wait(50)
        compare(dialog.visible, true)
        compare(s.confirmed.count + s.cancelled.count + s.alternate.count, 0)
        dialog.close()
    }

    function test_alternateAloneWidensAndOrdersTheButtons() {
        const dialog = make({ altText: "Save as new job" })
        openDialog(dialog)
        compare(dialog.width, Theme.dialogWidthWide)
        const cancel = control(dialog, "cancelButton")
        const alternate = control(dialog, "alternateButton")
        const confirm = control(dialog, "confirmButton")
        verify(cancel.visible && alternate.visible && confirm.visible)
        verify(cancel.x < alternate.x && alternate.x < confirm.x, "cancel, alternate, confirm")
        for (const b of [cancel, alternate, confirm])
            verify(b.width >= dialog.actionWidth)
        // The confirm action ends at the right gutter.
        const right = confirm.mapToItem(dialog.footer, confirm.width, 0).x
        compare(right, dialog.footer.width - Theme.dialogPadding)
        dialog.close()
    }

    function test_emptyLabelsHideButtons() {
        const dialog = make({ cancelText: "", confirmText: "Close" })
        openDialog(dialog)
        compare(control(dialog, "cancelButton").visible, false)
        compare(control(dialog, "alternateButton").visible, false)
        compare(control(dialog, "confirmButton").visible, true)
        dialog.confirmText = ""
        compare(control(dialog, "confirmButton").visible, false)
        // Escape still dismisses.
        keyClick(Qt.Key_Escape)
        tryCompare(dialog, "visible", false)
    }

    function test_toneChangeWhileOpenRestyles() {
        const dialog = make({ warning: "A newer version is required." })
        openDialog(dialog)
        const badge = control(dialog, "badge")
        const badgeIcon = control(dialog, "badgeIcon")
        const strip = control(dialog, "warningStrip")
        const confirm = control(dialog, "confirmButton")
        compare(badgeIcon.kind, "jobs")
        verify(Qt.colorEqual(badge.color, Theme.infoSoft))
        verify(Qt.colorEqual(strip.color, Theme.infoSoft))
        verify(Qt.colorEqual(strip.border.color, Theme.primary))
        verify(Qt.colorEqual(control(dialog, "warningDisc").color, Theme.primary))
        verify(Qt.colorEqual(control(dialog, "warningLine").color, Theme.primary))
        compare(confirm.primary, true)

        dialog.tone = AppDialog.Danger
        compare(badgeIcon.kind, "trash")
        verify(Qt.colorEqual(badge.color, Theme.dangerSoft))
        verify(Qt.colorEqual(badgeIcon.color, Theme.danger))
        verify(Qt.colorEqual(strip.border.color, Theme.danger))
        compare(confirm.danger, true)
        compare(confirm.primary, false)

        // A caller's own glyph stays through tone changes.
        dialog.iconKind = "import"
        dialog.tone = AppDialog.Warning
        compare(badgeIcon.kind, "import")
        verify(Qt.colorEqual(badge.color, Theme.warningSoft))
        verify(Qt.colorEqual(badgeIcon.color, Theme.warning))
        dialog.close()
    }

    function test_dimFollowsTheMode() {
        const dialog = make()
        openDialog(dialog)
        const dim = findChild(testCase.Overlay.overlay, "dim")
        verify(dim, "the dim")
        verify(Qt.colorEqual(dim.color, Theme.alpha(Theme.shadowColor, 0.32)))
        Theme.darkMode = true
        verify(Qt.colorEqual(dim.color, Theme.alpha(Theme.shadowColor, 0.55)))
        verify(Qt.colorEqual(Qt.rgba(dim.color.r, dim.color.g, dim.color.b, 1), "#0A0F1A"))
        dialog.close()
    }

    TextMetrics { id: metrics }

    function test_textsArePlain() {
        const dialog = make({ title: "Delete <b>x</b>?", message: "<b>x</b>",
                              detail: "<i>path</i>", warning: "<u>w</u>", warningDetail: "<s>d</s>",
                              confirmText: "<b>Delete</b>" })
        openDialog(dialog)
        for (const name of ["title", "message", "detail", "warningLine", "warningDetail"])
            compare(control(dialog, name).textFormat, Text.PlainText, name)
        const message = control(dialog, "message")
        metrics.font = message.font
        metrics.text = "<b>x</b>"
        fuzzyCompare(message.contentWidth, metrics.advanceWidth, 2)
        compare(findChild(control(dialog, "confirmButton"), "label").textFormat, Text.PlainText)
        dialog.close()
    }

    function test_emptyIconKindRemovesTheBadge() {
        const dialog = make({ iconKind: "" })
        openDialog(dialog)
        compare(control(dialog, "badge").visible, false)
        const title = control(dialog, "title")
        compare(title.mapToItem(dialog.header, 0, 0).x, Theme.dialogPadding)
        dialog.close()
    }

    function test_longMessageMakesItTaller() {
        const dialog = make()
        openDialog(dialog)
        const before = dialog.height
        dialog.message = "A long explanation. ".repeat(30)
        tryVerify(() => dialog.height > before + 40)
        compare(dialog.width, Theme.dialogWidth)
        dialog.close()
    }
}
