import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/ui"

// UiButton: fill, border, label and icon inks per variant and state, the busy spinner's slot
// and width, and the trailing icon group.
TestCase {
    id: testCase
    name: "UiButton"
    width: 800
    height: 300
    when: windowShown
    // A test case is invisible unless told otherwise; these tests hover and click.
    visible: true

    readonly property url iconUrl: Qt.resolvedUrl("data/mark.svg")

    Component {
        id: buttonComponent
        UiButton {
            x: 100
            y: 100
            text: "Save job"
            // The platform default, which the offscreen platform turns off.
            hoverEnabled: true
        }
    }

    SignalSpy {
        id: clickedSpy
        signalName: "clicked"
    }

    function cleanup() {
        Theme.darkMode = false
        mouseMove(testCase, 790, 290)
    }

    function make(props) {
        const button = createTemporaryObject(buttonComponent, testCase, props)
        verify(button)
        return button
    }

    function part(button, name) {
        const item = findChild(button, name)
        verify(item, name)
        return item
    }

    function sameColor(actual, expected, what) {
        verify(Qt.colorEqual(actual, expected), what + ": " + actual + " is not " + expected)
    }

    function test_looks_data() {
        const T = Theme
        return [
            { tag: "disabled primary", props: { primary: true, enabled: false },
              fill: T.alpha(T.faint, 0.28), border: [1, T.borderStrong], label: T.muted,
              icon: T.textOnPrimary },
            { tag: "danger and warning", props: { danger: true, warning: true },
              fill: T.danger, border: [0], label: T.textOnCurrent, icon: T.textOnPrimary },
            { tag: "quiet danger at rest", props: { quiet: true, danger: true },
              fill: "transparent", border: [0], label: T.danger, icon: T.danger },
            { tag: "quiet danger hovered", props: { quiet: true, danger: true }, hover: true,
              fill: T.alpha(T.danger, 0.12), border: [1, T.alpha(T.danger, 0.35)],
              label: T.danger, icon: T.danger },
            { tag: "disabled quiet", props: { quiet: true, enabled: false },
              fill: "transparent", border: [0], label: T.faint, icon: T.primary },
            { tag: "primary hovered", props: { primary: true }, hover: true,
              fill: T.primary, border: [0], label: T.textOnPrimary, icon: T.textOnPrimary },
            { tag: "primary pressed", props: { primary: true }, press: true,
              fill: T.primaryDark, border: [0], label: T.textOnPrimary, icon: T.textOnPrimary },
            { tag: "danger hovered", props: { danger: true }, hover: true,
              fill: T.danger, border: [0], label: T.textOnPrimary, icon: T.textOnPrimary },
            { tag: "danger pressed", props: { danger: true }, press: true,
              fill: T.danger, border: [0], label: T.textOnPrimary, icon: T.textOnPrimary },
            { tag: "warning", props: { warning: true },
              fill: T.current, border: [0], label: T.textOnCurrent, icon: T.primary },
            { tag: "warning pressed", props: { warning: true }, press: true,
              fill: Qt.darker(T.current, 1.1), border: [0], label: T.textOnCurrent, icon: T.primary },
            { tag: "plain", props: {},
              fill: T.surface, border: [1, T.borderStrong], label: T.text, icon: T.primary },
            { tag: "plain hovered", props: {}, hover: true,
              fill: T.primarySoft, border: [1, T.borderStrong], label: T.text, icon: T.primary },
            { tag: "disabled plain", props: { enabled: false },
              fill: T.alpha(T.faint, 0.28), border: [1, T.borderStrong], label: T.muted, icon: T.primary },
        ]
    }

    function test_looks(data) {
        const props = Object.assign({ "icon.source": iconUrl }, data.props)
        const button = make(props)
        if (data.hover || data.press)
            mouseMove(button, button.width / 2, button.height / 2)
        if (data.hover)
            tryCompare(button, "hovered", true)
        if (data.press) {
            mousePress(button, button.width / 2, button.height / 2)
            tryCompare(button, "down", true)
        }
        const background = part(button, "background")
        sameColor(background.color, data.fill, "fill")
        compare(background.border.width, data.border[0], "border width")
        if (data.border[0] > 0)
            sameColor(background.border.color, data.border[1], "border colour")
        sameColor(part(button, "label").color, data.label, "label")
        const icon = part(button, "plainIcon")
        verify(icon.visible)
        sameColor(icon.color, data.icon, "icon")
        if (data.press)
            mouseRelease(button, button.width / 2, button.height / 2)
    }

    function test_disabledTileGreysTileAndIcon() {
        // A caller's own icon colour tints the tile.
        const button = make({ iconTile: true, "icon.source": iconUrl, "icon.color": Theme.success })
        const tile = part(button, "iconTile")
        verify(tile.visible)
        verify(!part(button, "plainIcon").visible)
        sameColor(part(button, "tileIcon").color, Theme.success, "enabled tile icon")
        sameColor(tile.color, Theme.alpha(Theme.success, 0.12), "enabled tile, light")
        Theme.darkMode = true
        sameColor(tile.color, Theme.alpha(Theme.success, 0.20), "enabled tile, dark")
        Theme.darkMode = false
        button.enabled = false
        sameColor(part(button, "tileIcon").color, Theme.muted, "disabled tile icon")
        sameColor(tile.color, Theme.alpha(Theme.muted, 0.12), "disabled tile")
    }

    function test_iconTileWithoutSourceShowsNothing() {
        const button = make({ iconTile: true })
        verify(!part(button, "iconTile").visible)
        verify(!part(button, "plainIcon").visible)
    }

    function test_busyKeepsOrGrowsTheWidth_data() {
        return [
            { tag: "with icon", props: { "icon.source": iconUrl }, growth: 0 },
            { tag: "tile", props: { "icon.source": iconUrl, iconTile: true }, growth: 0 },
            { tag: "without icon", props: {}, growth: Theme.icon + Theme.space2 },
        ]
    }

    function test_busyKeepsOrGrowsTheWidth(data) {
        const button = make(data.props)
        const idle = button.implicitWidth
        button.busy = true
        verify(part(button, "spinnerSlot").visible)
        verify(!part(button, "plainIcon").visible)
        verify(!part(button, "iconTile").visible)
        // The row lays itself out on the next polish.
        tryCompare(button, "implicitWidth", idle + data.growth)
        wait(50)
        compare(button.implicitWidth, idle + data.growth)
        button.busy = false
        tryCompare(button, "implicitWidth", idle)
    }

    function test_busyStaysClickable() {
        const button = make({ busy: true })
        clickedSpy.target = button
        clickedSpy.clear()
        mouseClick(button)
        compare(clickedSpy.count, 1)
        clickedSpy.target = null
    }

    function test_spinnerTurnsOnlyWhileBusyAndVisible() {
        const button = make({ "icon.source": iconUrl })
        const spinner = part(button, "spinner")
        const animator = part(button, "spinnerAnimator")
        compare(animator.running, false)
        button.busy = true
        compare(animator.running, true)
        button.visible = false
        compare(animator.running, false)
        button.visible = true
        compare(animator.running, true)
        button.busy = false
        compare(animator.running, false)
        verify(part(button, "plainIcon").visible)
    }

    function test_spinnerInk_data() {
        return [
            { tag: "primary", props: { primary: true }, ink: Theme.textOnPrimary },
            { tag: "danger", props: { danger: true }, ink: Theme.textOnPrimary },
            { tag: "plain", props: {}, ink: Theme.primary },
            { tag: "warning", props: { warning: true }, ink: Theme.primary },
            { tag: "quiet", props: { quiet: true }, ink: Theme.primary },
        ]
    }

    function test_spinnerInk(data) {
        const button = make(Object.assign({ busy: true }, data.props))
        const spinner = part(button, "spinner")
        sameColor(spinner.border.color, Theme.alpha(data.ink, 0.3), "ring")
        sameColor(spinner.children[0].color, data.ink, "dot")
    }

    function test_trailingIconGroupsWithTheLabel() {
        const button = make({ trailingIcon: iconUrl, width: 300 })
        const label = part(button, "label")
        const arrow = part(button, "trailingIcon")
        verify(button._trailing)
        verify(arrow.visible && part(button, "leadingSpacer").visible
               && part(button, "trailingSpacer").visible)
        // Label and arrow sit centred together.
        waitForRendering(button)
        const left = label.mapToItem(button, 0, 0).x
        const right = button.width - (arrow.mapToItem(button, 0, 0).x + arrow.width)
        fuzzyCompare(left, right, 2)

        button.busy = true
        verify(!button._trailing)
        verify(!arrow.visible)
        verify(!part(button, "leadingSpacer").visible)
        verify(!part(button, "trailingSpacer").visible)
        // The label fills the row again and centres its own text.
        tryVerify(() => label.width > 300 - 2 * button.rightPadding - Theme.icon - Theme.space2 - 2)
        compare(label.horizontalAlignment, Text.AlignHCenter)

        button.busy = false
        button.enabled = false
        sameColor(arrow.color, Theme.muted, "disabled arrow")
    }

    function test_labelIsPlainText() {
        const button = make({ text: "<b>x</b>" })
        const label = part(button, "label")
        compare(label.textFormat, Text.PlainText)
        verify(label.implicitWidth > 3 * label.font.pixelSize, "tags are drawn")
    }

    function test_sizesAndFont() {
        const plain = make({})
        compare(plain.implicitHeight, Theme.controlHeightLg)
        compare(plain.font.pixelSize, Theme.fontMedium_)
        compare(plain.font.bold, false)
        const primary = make({ primary: true })
        compare(primary.font.bold, true)
        // No minimum width: content and padding only.
        const empty = make({ text: "" })
        verify(empty.implicitWidth < 60, "width " + empty.implicitWidth)
    }
}
