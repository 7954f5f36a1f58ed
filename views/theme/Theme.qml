pragma Singleton
import QtQuick

// Design tokens of the whole interface: colours of the light and dark palettes, fonts, type
// scale, spacing, radii, elevation, sizes, breakpoints, motion and the part palettes. Only this
// file writes colour values, pixel font sizes and font family names; everything else reads them
// from here by name. Also owns the dark-mode switch (restored from and saved to the settings
// store) and the writable inputs of the responsive layout.
QtObject {
    id: theme

    // Theme mode
    property bool darkMode: false
    readonly property string _darkModeKey: "Appearance/darkMode"
    property bool _darkModeRestored: false

    // Surfaces
    readonly property color window: darkMode ? "#101827" : "#F7FBFF"
    readonly property color surface: darkMode ? "#172033" : "#FFFFFF"
    readonly property color surfaceSoft: darkMode ? "#1D2940" : "#F8FBFF"
    readonly property color surfaceAlt: darkMode ? "#141D2E" : "#F6F7FA"
    readonly property color sidebar: darkMode ? "#121B2C" : "#F6FAFF"
    readonly property color overlay: darkMode ? "#202A3D" : "#FFFFFF"

    // Borders
    readonly property color border: darkMode ? "#2F3C56" : "#DCE7F7"
    readonly property color borderStrong: darkMode ? "#3D4C6C" : "#C7D7EF"
    readonly property color borderSoft: darkMode ? "#26324A" : "#EDF2F8"
    readonly property color divider: darkMode ? "#26324A" : "#E4E7EE"

    // Text
    readonly property color text: darkMode ? "#EEF5FF" : "#0F1B33"
    readonly property color textStrong: darkMode ? "#FFFFFF" : "#071849"
    readonly property color muted: darkMode ? "#96A7C4" : "#5B6B85"
    readonly property color faint: darkMode ? "#6E7F9E" : "#8B96AA"
    readonly property color textOnPrimary: "#FFFFFF"

    // Brand and accent
    readonly property color primary: "#0877FF"
    readonly property color primaryHover: "#1682FF"
    readonly property color primaryDark: "#005BE0"
    readonly property color primarySoft: darkMode ? "#163A73" : "#E9F2FF"

    // Status
    readonly property color success: "#19B563"
    readonly property color successSoft: darkMode ? "#153D2B" : "#E8F8EF"
    readonly property color warning: "#F59E0B"
    readonly property color warningSoft: darkMode ? "#3D3115" : "#FBF1DF"
    readonly property color danger: "#E5484D"
    readonly property color dangerSoft: darkMode ? "#43201F" : "#FCEAEA"
    readonly property color info: "#2F6FED"
    readonly property color infoSoft: darkMode ? "#1B2C4F" : "#EAF0FE"

    // Job and part status badges (read through statusStyle and partStatusStyle)
    readonly property color statusDraftFg: darkMode ? "#E0B65C" : "#B7791F"
    readonly property color statusDraftBg: darkMode ? "#3D3115" : "#FBF1DF"
    readonly property color statusNestedFg: darkMode ? "#4ECB8F" : "#1B8A5A"
    readonly property color statusNestedBg: darkMode ? "#153D2B" : "#E9F6EF"
    readonly property color statusExportFg: darkMode ? "#6FA3FF" : "#2F6FED"
    readonly property color statusExportBg: darkMode ? "#1B2C4F" : "#EAF0FE"
    readonly property color statusErrorFg: darkMode ? "#F08A8A" : "#C23B3B"
    readonly property color statusErrorBg: darkMode ? "#43201F" : "#FCEAEA"
    readonly property color statusUnknownFg: darkMode ? "#9FB0CC" : "#5B6B85"
    readonly property color statusUnknownBg: darkMode ? "#232E45" : "#F0F1F3"
    readonly property color statusBorder: darkMode ? "#5A3436" : "#F0C6C6"

    // Accent hues for charts, tiles, workflow steps and previews
    readonly property color blue2: "#3DA5FF"
    readonly property color green2: "#30C985"
    readonly property color orange2: "#FF9A4A"
    readonly property color purple2: "#7A6FF0"
    readonly property color cyan2: "#43BED8"
    readonly property color star: "#F5A623"

    // The workflow step the user is on; ink on it is always the dark textOnCurrent.
    readonly property color current: darkMode ? "#FFAE33" : "#F59E0B"
    readonly property color currentSoft: darkMode ? "#3D3115" : "#FEF3E0"
    readonly property color textOnCurrent: "#071849"

    // Sheet and part preview canvas
    readonly property color previewBg: darkMode ? "#1B2438" : "#E8EEF7"
    readonly property color previewBorder: darkMode ? "#33415C" : "#B6C3D5"
    readonly property color previewStroke: darkMode ? "#172033" : "#FFFFFF"
    readonly property color previewFill: darkMode ? "#7C8BA3" : "#8FA3B8"
    readonly property color previewStrokeLine: darkMode ? "#AEBDD4" : "#5B6B85"

    // Interaction states
    readonly property color hover: darkMode ? "#1A2740" : "#EDF5FF"
    readonly property color hoverAlt: darkMode ? "#202C45" : "#F0F4FC"
    readonly property color pressed: darkMode ? "#223050" : "#EDF3FB"

    // Font families, resolved at start-up (a static cut may register under a longer family
    // name than its file suggests) and only fallen back on when not published at all.
    // The interface face draws an x between two digits as a multiplication sign when text is
    // shaped, so every text that shows outside data (plain text) and every text field turns
    // shaping off: a name typed "2000x1000" reads as typed.
    readonly property string fontUi: typeof appFontUi !== "undefined" ? appFontUi : "Inter"
    readonly property string fontDisplay: typeof appFontDisplay !== "undefined" ? appFontDisplay
                                                                                 : "Montserrat"
    readonly property string fontMono: typeof appFontMono !== "undefined" ? appFontMono
                                                                           : "monospace"
    readonly property string fontBrand: typeof appFontBrand !== "undefined" ? appFontBrand
                                                                             : fontDisplay

    // Font weights
    readonly property int weightRegular: Font.Normal
    readonly property int weightMedium: Font.Medium
    readonly property int weightSemiBold: Font.DemiBold
    readonly property int weightBold: Font.Bold

    // Type scale (font.pixelSize)
    readonly property int fontMicro: 10
    readonly property int fontTiny: 12
    readonly property int fontSmall: 13
    readonly property int fontBody: 14
    readonly property int fontMedium_: 15
    readonly property int fontLarge: 17
    readonly property int fontH3: 19
    readonly property int fontH2: 24
    readonly property int fontH1: 32
    readonly property int fontDisplay1: 50

    // Spacing on a 4-pixel base
    readonly property int space1: 4
    readonly property int space2: 8
    readonly property int space3: 12
    readonly property int space4: 16
    readonly property int space5: 20
    readonly property int space6: 24
    readonly property int space7: 32
    readonly property int space8: 40
    readonly property int pagePadding: isCompact ? space4 : space7

    // Corner radii
    readonly property int radiusSm: 6
    readonly property int radiusMd: 10
    readonly property int radiusLg: 14
    readonly property int radiusXl: 20
    readonly property int radiusPill: 999
    readonly property int radius: radiusMd

    // Elevation: in dark mode the shadow deepens instead of the surface lightening.
    readonly property color shadowColor: darkMode ? "#0A0F1A" : "#0F2C57"
    readonly property real shadowOpacitySm: darkMode ? 0.44 : 0.07
    readonly property real shadowOpacityMd: darkMode ? 0.52 : 0.10
    readonly property int shadowRadiusSm: 10
    readonly property int shadowRadiusMd: 20
    readonly property int shadowOffsetSm: 2
    readonly property int shadowOffsetMd: 5

    // Control sizing
    readonly property int controlHeightSm: 34
    readonly property int controlHeight: 39
    readonly property int controlHeightLg: 45
    readonly property int iconSm: 15
    readonly property int icon: 19
    readonly property int iconLg: 22
    readonly property int iconXl: 26
    readonly property int borderWidth: 1

    // Dialogs
    readonly property int dialogWidth: 400
    readonly property int dialogWidthWide: 460
    readonly property int dialogMargin: 40
    readonly property int dialogPadding: 18
    readonly property int borderWidthFocus: 2

    // Title bar and side bar. The user's width and collapsed choice are written by the side
    // bar; a compact window forces the rail without losing them.
    readonly property int titleBarHeight: 48
    readonly property int sidebarRailWidth: 72
    readonly property int sidebarDefaultWidth: 244
    readonly property int sidebarMinWidth: 180
    readonly property int sidebarMaxWidth: 360
    readonly property int sidebarSnapWidth: 130
    property int sidebarUserWidth: sidebarDefaultWidth
    property bool sidebarUserCollapsed: false
    readonly property bool sidebarCollapsed: isCompact || sidebarUserCollapsed
    readonly property int sidebarWidth: sidebarCollapsed ? sidebarRailWidth : sidebarUserWidth

    // Breakpoints and layout; windowWidth is written by the main window only.
    property int windowWidth: 1440
    readonly property int breakpointCompact: 1100
    readonly property int breakpointMedium: 1400
    readonly property bool isCompact: windowWidth < breakpointCompact
    readonly property bool isMedium: windowWidth >= breakpointCompact
                                     && windowWidth < breakpointMedium
    readonly property bool isExpanded: windowWidth >= breakpointMedium
    readonly property bool stackPanels: isCompact
    readonly property int panelWidth: isCompact ? -1 : (isMedium ? 300 : 330)
    readonly property int cardWidth: 320
    readonly property int cardSpacing: space4

    // Motion
    readonly property int durationFast: 120
    readonly property int durationBase: 180

    // Part palettes: row i of the line palette is the darker partner of row i of the fill.
    readonly property var partFillPalette: [
        "#2D67BC", "#8E44AD", "#168C80", "#D05A32", "#B83F5B", "#247BA0",
        "#718C35", "#A66B2B", "#6558C4", "#2E8B57", "#C4518C", "#3977A8",
        "#E07A5F", "#3D9970", "#F2B134", "#6A4C93", "#00A6A6", "#C44536",
        "#577590", "#90A955", "#AF5D63", "#4361EE", "#B565A7", "#E76F51"
    ]
    readonly property var partLinePalette: [
        "#1A3D72", "#542969", "#0C544C", "#7A321B", "#702536", "#16516A",
        "#40531E", "#634019", "#3A3376", "#1A5233", "#742E52", "#234763",
        "#874838", "#245C43", "#8D681E", "#3F2E58", "#006464", "#76291F",
        "#344656", "#566533", "#69383B", "#283A8F", "#6C3C64", "#8A422F"
    ]

    // Neutral part inks for when per-part colouring is off; previews sit on a white sheet in
    // both themes, so these do not follow the theme.
    readonly property color partFill: "#6B7C93"
    readonly property color partLine: "#45536B"

    // Palette row of a part or job name: a string hash of the name, so a part keeps its colour
    // whatever order it is placed in. A missing or empty name hashes "part-<fallbackIndex>".
    function partPaletteIndex(key, fallbackIndex) {
        let s = (key === undefined || key === null) ? "" : String(key)
        if (s.length === 0)
            s = "part-" + String(fallbackIndex)
        let h = 0
        for (let i = 0; i < s.length; ++i)
            h = (h * 31 + s.charCodeAt(i)) % 2147483647
        return Math.abs(h) % partFillPalette.length
    }

    function partFillFor(key, fallbackIndex, byPart) {
        if (byPart === false)
            return partFill
        return partFillPalette[partPaletteIndex(key, fallbackIndex)]
    }

    function partLineFor(key, fallbackIndex, byPart) {
        if (byPart === false)
            return partLine
        return partLinePalette[partPaletteIndex(key, fallbackIndex)]
    }

    // `c` with its alpha replaced by `a` (0..1).
    function alpha(c, a) {
        return Qt.rgba(c.r, c.g, c.b, a)
    }

    function partStatusStyle(status) {
        switch (status) {
        case "loaded":
            return { label: qsTr("Loaded"), fg: statusNestedFg, bg: statusNestedBg }
        case "issues":
            return { label: qsTr("Issues"), fg: statusDraftFg, bg: statusDraftBg }
        case "failed":
            return { label: qsTr("Failed"), fg: statusErrorFg, bg: statusErrorBg }
        default:
            return { label: qsTr("Unknown"), fg: statusUnknownFg, bg: statusUnknownBg }
        }
    }

    function statusStyle(status) {
        switch (status) {
        case "draft":
            return { label: qsTr("Draft"), fg: statusDraftFg, bg: statusDraftBg }
        case "nested":
            return { label: qsTr("Nested"), fg: statusNestedFg, bg: statusNestedBg }
        case "exported":
            return { label: qsTr("Exported"), fg: statusExportFg, bg: statusExportBg }
        case "interrupted":
            return { label: qsTr("Interrupted"), fg: statusErrorFg, bg: statusErrorBg }
        default:
            return { label: qsTr("Unknown"), fg: statusUnknownFg, bg: statusUnknownBg }
        }
    }

    function _hasSettings() {
        return typeof appSettings !== "undefined" && appSettings !== null ? appSettings : false
    }

    // Every change after the restore is saved, from whichever switch it came.
    onDarkModeChanged: {
        if (!_darkModeRestored)
            return
        const settings = _hasSettings()
        if (settings)
            settings.setValue(_darkModeKey, darkMode)
    }

    // A text-based store hands a stored boolean back as the text "true", so the text is
    // compared rather than the type trusted.
    Component.onCompleted: {
        const settings = _hasSettings()
        if (settings) {
            const stored = settings.value(_darkModeKey, false)
            darkMode = stored === true || String(stored) === "true"
        }
        _darkModeRestored = true
    }
}
