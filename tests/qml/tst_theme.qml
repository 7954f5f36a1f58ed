import QtQuick
import QtTest
import "qrc:/theme"

// Theme tokens: part colours by name, responsive tokens by window width, status badge styles,
// the alpha helper and what the dark switch changes. The restore of the stored dark mode at
// creation is tested in C++, where each case gets an engine (and a Theme) of its own.
TestCase {
    name: "Theme"

    function cleanup() {
        Theme.darkMode = false
        Theme.windowWidth = 1440
        Theme.sidebarUserCollapsed = false
        Theme.sidebarUserWidth = Theme.sidebarDefaultWidth
    }

    function test_partColours_data() {
        return [
            { tag: "name abc", key: "abc", fallback: 5, row: 18, fill: "#577590", line: "#344656" },
            { tag: "undefined key", key: undefined, fallback: 2, row: 17, fill: "#C44536", line: "#76291F" },
            { tag: "null key", key: null, fallback: 2, row: 17, fill: "#C44536", line: "#76291F" },
            { tag: "empty key", key: "", fallback: 2, row: 17, fill: "#C44536", line: "#76291F" },
            { tag: "number key 0", key: 0, fallback: 2, row: 0, fill: "#2D67BC", line: "#1A3D72" },
            // A long name: the hash is reduced at every step, so it never loses precision.
            { tag: "long name", key: "Bracket-left-flange-with-slots-2mm-S235JR-rev-C", fallback: 0,
              row: 16, fill: "#00A6A6", line: "#006464" },
        ]
    }

    function test_partColours(data) {
        const row = Theme.partPaletteIndex(data.key, data.fallback)
        compare(row, data.row)
        compare(String(Theme.partFillFor(data.key, data.fallback, true)), data.fill)
        compare(String(Theme.partLineFor(data.key, data.fallback, true)), data.line)
        // The same name gives the same row on every call.
        compare(Theme.partPaletteIndex(data.key, data.fallback), row)
    }

    function test_byPartSwitch_data() {
        return [
            { tag: "false: neutral", byPart: false, neutral: true },
            { tag: "true", byPart: true, neutral: false },
            { tag: "left out", byPart: undefined, neutral: false },
            { tag: "null", byPart: null, neutral: false },
            { tag: "0", byPart: 0, neutral: false },
        ]
    }

    function test_byPartSwitch(data) {
        for (const dark of [false, true]) {
            Theme.darkMode = dark
            const fill = data.byPart === undefined ? Theme.partFillFor("abc", 0)
                                                   : Theme.partFillFor("abc", 0, data.byPart)
            const line = data.byPart === undefined ? Theme.partLineFor("abc", 0)
                                                   : Theme.partLineFor("abc", 0, data.byPart)
            verify(Qt.colorEqual(fill, data.neutral ? "#6B7C93" : "#577590"), "fill, dark " + dark)
            verify(Qt.colorEqual(line, data.neutral ? "#45536B" : "#344656"), "line, dark " + dark)
        }
    }

    function test_responsiveTokens_data() {
        return [
            { tag: "1099", width: 1099, compact: true, medium: false, expanded: false, panel: -1, padding: 16, sidebar: 72 },
            { tag: "1100", width: 1100, compact: false, medium: true, expanded: false, panel: 300, padding: 32, sidebar: 244 },
            { tag: "1399", width: 1399, compact: false, medium: true, expanded: false, panel: 300, padding: 32, sidebar: 244 },
            { tag: "1400", width: 1400, compact: false, medium: false, expanded: true, panel: 330, padding: 32, sidebar: 244 },
        ]
    }

    function test_responsiveTokens(data) {
        Theme.windowWidth = data.width
        compare(Theme.isCompact, data.compact)
        compare(Theme.isMedium, data.medium)
        compare(Theme.isExpanded, data.expanded)
        compare(Theme.stackPanels, data.compact)
        compare(Theme.panelWidth, data.panel)
        compare(Theme.pagePadding, data.padding)
        // Uncollapsed by the user throughout: a compact window forces the rail by itself.
        compare(Theme.sidebarUserCollapsed, false)
        compare(Theme.sidebarCollapsed, data.compact)
        compare(Theme.sidebarWidth, data.sidebar)
    }

    function test_sidebarChoiceSurvivesCompactWindow() {
        Theme.windowWidth = 1600
        Theme.sidebarUserWidth = 300
        compare(Theme.sidebarWidth, 300)
        Theme.sidebarUserCollapsed = true
        compare(Theme.sidebarWidth, 72)
        Theme.sidebarUserCollapsed = false
        compare(Theme.sidebarWidth, 300)

        Theme.windowWidth = 1000
        compare(Theme.sidebarWidth, 72)
        compare(Theme.sidebarUserWidth, 300)
        Theme.windowWidth = 1500
        compare(Theme.sidebarWidth, 300)
    }

    function test_statusStyles_data() {
        return [
            { tag: "draft", fn: "statusStyle", status: "draft", label: "Draft", fg: "statusDraftFg", bg: "statusDraftBg" },
            { tag: "nested", fn: "statusStyle", status: "nested", label: "Nested", fg: "statusNestedFg", bg: "statusNestedBg" },
            { tag: "exported", fn: "statusStyle", status: "exported", label: "Exported", fg: "statusExportFg", bg: "statusExportBg" },
            { tag: "interrupted", fn: "statusStyle", status: "interrupted", label: "Interrupted", fg: "statusErrorFg", bg: "statusErrorBg" },
            { tag: "Draft (capital)", fn: "statusStyle", status: "Draft", label: "Unknown", fg: "statusUnknownFg", bg: "statusUnknownBg" },
            { tag: "job undefined", fn: "statusStyle", status: undefined, label: "Unknown", fg: "statusUnknownFg", bg: "statusUnknownBg" },
            { tag: "loaded", fn: "partStatusStyle", status: "loaded", label: "Loaded", fg: "statusNestedFg", bg: "statusNestedBg" },
            { tag: "issues", fn: "partStatusStyle", status: "issues", label: "Issues", fg: "statusDraftFg", bg: "statusDraftBg" },
            { tag: "failed", fn: "partStatusStyle", status: "failed", label: "Failed", fg: "statusErrorFg", bg: "statusErrorBg" },
            { tag: "part draft", fn: "partStatusStyle", status: "draft", label: "Unknown", fg: "statusUnknownFg", bg: "statusUnknownBg" },
        ]
    }

    function test_statusStyles(data) {
        for (const dark of [false, true]) {
            Theme.darkMode = dark
            const style = Theme[data.fn](data.status)
            compare(style.label, data.label)
            verify(Qt.colorEqual(style.fg, Theme[data.fg]), data.fg + ", dark " + dark)
            verify(Qt.colorEqual(style.bg, Theme[data.bg]), data.bg + ", dark " + dark)
        }
        // A new object on every call: a caller may change its copy.
        verify(Theme[data.fn](data.status) !== Theme[data.fn](data.status))
    }

    function test_alphaReplacesTheAlpha() {
        const tint = Theme.alpha(Theme.primary, 0.12)
        verify(Qt.colorEqual(Qt.rgba(tint.r, tint.g, tint.b, 1), "#0877FF"))
        fuzzyCompare(tint.a, 0.12, 0.005)
        const again = Theme.alpha(tint, 0.5)
        fuzzyCompare(again.a, 0.5, 0.005)
        verify(Qt.colorEqual(Qt.rgba(again.r, again.g, again.b, 1), "#0877FF"))
    }

    function test_darkSwitchChangesColoursNotSizes() {
        const twoValued = ["window", "surface", "surfaceSoft", "surfaceAlt", "sidebar", "overlay",
                           "border", "borderStrong", "borderSoft", "divider", "text", "textStrong",
                           "muted", "faint", "primarySoft", "successSoft", "warningSoft",
                           "dangerSoft", "infoSoft", "current", "currentSoft", "previewBg",
                           "hover", "hoverAlt", "pressed", "shadowColor", "shadowOpacitySm",
                           "shadowOpacityMd"]
        const fixed = ["primary", "success", "warning", "danger", "textOnPrimary", "textOnCurrent",
                       "partFill", "partLine", "space4", "radiusMd", "controlHeight",
                       "fontBody", "sidebarWidth", "shadowRadiusMd", "dialogWidth"]
        const before = {}
        for (const name of twoValued.concat(fixed))
            before[name] = String(Theme[name])
        Theme.darkMode = true
        for (const name of twoValued)
            verify(String(Theme[name]) !== before[name], name + " follows dark mode")
        for (const name of fixed)
            compare(String(Theme[name]), before[name], name + " stays")
        verify(Qt.colorEqual(Theme.window, "#101827"))
    }

    function test_switchIsSavedAtOnce() {
        Theme.darkMode = true
        compare(appSettings.value("Appearance/darkMode"), true)
        Theme.darkMode = false
        compare(appSettings.value("Appearance/darkMode"), false)
    }
}
