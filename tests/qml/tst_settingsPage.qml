import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/pages"
import "qrc:/app"
import "fakes"

// The settings page with the harness's doubles: the frame (sections, rows, pills, dividers,
// the disabled look, responsive widths), the updates section in every updater state, and the
// general rows bound to the store, the theme and the controller.
TestCase {
    id: testCase
    name: "SettingsPage"
    width: 1300
    height: 900
    when: windowShown
    visible: true

    Component {
        id: pageComponent
        SettingsPage { width: 1200; height: 900 }
    }

    Component {
        id: updaterComponent
        FakeUpdater {}
    }

    Component {
        id: rowComponent
        SettingsPage.SettingRow { width: 500 }
    }

    Component {
        id: routerComponent
        PageRouter { width: 1200; height: 900 }
    }

    Component {
        id: spyComponent
        SignalSpy {}
    }

    // The in-memory values as the store starts with them.
    readonly property var defaults: ({
        unitSystem: "Metric (mm)", colorPartsByProfile: true, defaultExportFolder: "",
        kerfWidth: 0.15, kerfSide: "Outside contour", leadInType: "Arc", leadInLength: 4,
        leadInAngle: 45, cutSequence: "Inner contours first", clampZoneEnabled: true,
        clampZoneDepth: 25, clampZoneEdge: "Right", microJoints: true, microJointSize: 0.5,
        importUnits: "Auto-detect", exportReportWithDxf: true, reportFormat: "PDF",
        includePartLabels: false
    })

    function init() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        harness.clearSettings()
        nester.reset()
        nester.minReusableRemnant = 200
        MockBackend.engine = nester
        for (const key in defaults)
            MockBackend[key] = defaults[key]
    }

    function cleanup() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        MockBackend.engine = nester
    }

    function makePage(props) {
        const page = createTemporaryObject(pageComponent, testCase, props || {})
        verify(page)
        waitForRendering(page, 1000)
        return page
    }

    function makeUpdater(props) {
        const u = createTemporaryObject(updaterComponent, testCase, props || {})
        verify(u)
        return u
    }

    function item(root, name) {
        const found = findChild(root, name)
        verify(found, "no item " + name)
        return found
    }

    function same(actual, token, what) {
        verify(Qt.colorEqual(actual, token), what + ": " + actual + " is not " + token)
    }

    // The rows a section shows, in order.
    function visibleRows(section) {
        const column = item(section, "sectionRows")
        const out = []
        for (let i = 0; i < column.children.length; ++i) {
            if (column.children[i].visible)
                out.push(column.children[i])
        }
        return out
    }

    // The buttons and bar of a row that are shown, by object name, left to right.
    function shownControls(row) {
        const area = item(row, "rowControls")
        const out = []
        for (let i = 0; i < area.children.length; ++i) {
            if (area.children[i].visible)
                out.push(area.children[i].objectName)
        }
        return out
    }

    function rowText(row, name) { return item(row, name).text }

    // Ensures the item is on screen before it is clicked.
    function reveal(page, target) {
        const top = target.mapToItem(page.contentItem, 0, 0).y
        page.contentY = Math.max(0, Math.min(top - 100, page.contentHeight - page.height))
        waitForRendering(page, 1000)
    }

    function clickUp(page, box) {
        reveal(page, box)
        mouseClick(box, box.width - 8, box.height / 2)
    }

    function clickDown(page, box) {
        reveal(page, box)
        mouseClick(box, 8, box.height / 2)
    }

    // ----- frame -----

    function test_titleAndSectionsInOrder() {
        const page = makePage()
        compare(item(page, "pageTitle").text, "Settings")
        // Says what the values do: only dark mode and the remnant are kept and read elsewhere.
        compare(item(page, "pageLead").text,
                "Dark mode and the reusable remnant length are saved; the remnant decides what the "
                + "report charges to the job. The other values are kept until Orbelant closes and "
                + "change no nest, import or export.")
        compare(rowText(item(page, "unitSystemRow"), "rowDescription"),
                "Millimetres or inches for the cutting and clamp lengths on this page. Sheets, "
                + "parts, reports and the remnant stay in millimetres.")
        const body = item(page, "body")
        const sections = []
        for (let i = 0; i < body.children.length; ++i) {
            const child = body.children[i]
            if (child.title !== undefined)
                sections.push([child.title, child.note, String(child.accent)])
        }
        compare(sections, [
            ["Updates", "Orbelant checks for a new version when it opens.", String(Theme.primary)],
            ["Units & Display", "How measurements are shown throughout the app.", String(Theme.primary)],
            ["Cutting", "Beam and toolpath values. These decide whether finished parts match their drawings.",
             String(Theme.warning)],
            ["Sheet & Safe Zones",
             "Keep-out areas around the sheet. The clamp edge is where the head can collide with the machine.",
             String(Theme.danger)],
            ["Remnants", "What happens to the usable offcut once a nest is cut.", String(Theme.primary)],
            ["Import", "How DXF and SVG files are read.", String(Theme.primary)],
            ["Output", "What gets written when a nest is exported.", String(Theme.primary)]
        ])
        // More than fits: the page scrolls and stops at its ends.
        verify(page.contentHeight > page.height)
        compare(page.contentHeight, body.height + 2 * Theme.pagePadding)
        compare(page.boundsBehavior, Flickable.StopAtBounds)
    }

    function test_rowsOfTheGeneralSections() {
        const page = makePage()
        const names = section => visibleRows(item(page, section)).map(r => rowText(r, "rowLabel"))
        compare(names("unitsSection"), ["Unit system", "Dark mode", "Colour parts by profile"])
        compare(names("cuttingSection"), ["Kerf width", "Kerf compensation side", "Lead-in type",
                                          "Lead-in length", "Lead-in angle", "Cut sequence",
                                          "Micro-joints", "Micro-joint size"])
        compare(names("safeZoneSection"), ["Clamp keep-out zone", "Clamp edge", "Clamp zone depth"])
        compare(names("remnantsSection"), ["Reusable remnant length"])
        compare(names("importSection"), ["File units"])
        compare(names("outputSection"), ["Default export folder", "Export report with DXF",
                                         "Report format", "Include part labels"])
    }

    // Only dark mode, the remnant length and the unit system (the lengths on this page) act on
    // anything. Every other row is kept and not applied, and says so on the row itself, with
    // the pill "NOT APPLIED" and never "CRITICAL": a ticked clamp zone that nests parts into
    // the clamps must not read as a safeguard.
    function test_rowsThatChangeNothingSaySoAndAreNotCritical() {
        const page = makePage()
        const marks = []
        const sections = ["unitsSection", "cuttingSection", "safeZoneSection", "remnantsSection",
                          "importSection", "outputSection"]
        for (const s of sections) {
            for (const row of visibleRows(item(page, s))) {
                const note = item(row, "rowNotApplied")
                marks.push(rowText(row, "rowLabel") + ": "
                           + (item(row, "rowPill").visible ? rowText(row, "rowPillText") : "-")
                           + (note.visible ? " / " + note.text : ""))
            }
        }
        const nest = " / Not applied to the nest \u2014 kept only until Orbelant closes."
        compare(marks, [
            "Unit system: -", "Dark mode: -",
            "Colour parts by profile: NOT APPLIED / Not applied to previews \u2014 kept only until Orbelant closes.",
            "Kerf width: NOT APPLIED" + nest, "Kerf compensation side: NOT APPLIED" + nest,
            "Lead-in type: NOT APPLIED" + nest, "Lead-in length: NOT APPLIED" + nest,
            "Lead-in angle: NOT APPLIED" + nest, "Cut sequence: NOT APPLIED" + nest,
            "Micro-joints: NOT APPLIED" + nest, "Micro-joint size: NOT APPLIED" + nest,
            "Clamp keep-out zone: NOT APPLIED" + nest, "Clamp edge: NOT APPLIED" + nest,
            "Clamp zone depth: NOT APPLIED" + nest,
            "Reusable remnant length: -",
            "File units: NOT APPLIED / Not applied to imports \u2014 kept only until Orbelant closes.",
            "Default export folder: NOT APPLIED / Not applied to exports \u2014 kept only until Orbelant closes.",
            "Export report with DXF: NOT APPLIED / Not applied to exports \u2014 kept only until Orbelant closes.",
            "Report format: NOT APPLIED / Not applied to exports \u2014 kept only until Orbelant closes.",
            "Include part labels: NOT APPLIED / Not applied to exports \u2014 kept only until Orbelant closes."
        ])
    }

    // Every section's last shown row has no divider, every other shown row has one; also when
    // the update row hides and the version row becomes the last.
    function test_onlyTheLastRowOfASectionHasNoDivider_data() {
        return [{ tag: "update known", known: true }, { tag: "no update", known: false }]
    }

    function test_onlyTheLastRowOfASectionHasNoDivider(data) {
        const u = makeUpdater({ state: data.known ? "available" : "upToDate",
                                updateAvailable: data.known, latestVersion: data.known ? "2.0" : "" })
        const page = makePage({ updaterObject: u })
        const body = item(page, "body")
        let checked = 0
        for (let i = 0; i < body.children.length; ++i) {
            const section = body.children[i]
            if (section.title === undefined)
                continue
            const rows = visibleRows(section)
            verify(rows.length > 0, section.title)
            for (let r = 0; r < rows.length; ++r) {
                compare(item(rows[r], "rowDivider").visible, r < rows.length - 1,
                        section.title + " / " + rowText(rows[r], "rowLabel"))
                ++checked
            }
        }
        compare(checked, data.known ? 22 : 21)
    }

    function test_controlWidthFollowsTheBreakpoint_data() {
        return [
            { tag: "1099 px, compact", window: 1099, control: 150, gutter: Theme.space4, folder: 180, bar: 90 },
            { tag: "1100 px", window: 1100, control: 210, gutter: Theme.space7, folder: 300, bar: 140 }
        ]
    }

    function test_controlWidthFollowsTheBreakpoint(data) {
        const u = makeUpdater({ state: "downloading", updateAvailable: true, latestVersion: "2.0" })
        const page = makePage({ updaterObject: u })
        Theme.windowWidth = data.window
        waitForRendering(page, 1000)
        compare(page.controlWidth, data.control)
        compare(item(page, "body").x, data.gutter)
        for (const name of ["unitSystemBox", "kerfWidthBox", "remnantBox", "reportFormatBox"])
            compare(item(page, name).width, data.control, name)
        // A choice whose longest entry does not fit the shared width is given that entry's
        // width instead ("By position (serpentine)" fits neither 150 nor 210).
        verify(item(page, "cutSequenceBox").width > data.control)
        compare(item(page, "kerfSideBox").width > data.control, data.control === 150)
        compare(item(page, "exportFolderField").width, data.folder)
        compare(item(page, "downloadProgress").width, data.bar)
        // The control edges line up at the right end of the rows.
        const right = box => box.mapToItem(page.contentItem, box.width, 0).x
        for (const name of ["kerfWidthBox", "remnantBox", "kerfSideBox", "cutSequenceBox"])
            compare(right(item(page, name)), right(item(page, "unitSystemBox")), name)
    }

    // A pill shows for `critical` or a tag; critical wins, in the warning colours.
    function test_pill_data() {
        return [
            { tag: "none", props: {}, shown: false },
            { tag: "critical", props: { critical: true }, shown: true, text: "CRITICAL",
              ink: "warning", fill: "warningSoft" },
            { tag: "tag", props: { tag: "NEW", tagColor: "#112233", tagSoft: "#445566" }, shown: true,
              text: "NEW", ink: "#112233", fill: "#445566" },
            { tag: "critical with a tag", props: { critical: true, tag: "NEW", tagColor: "#112233" },
              shown: true, text: "CRITICAL", ink: "warning", fill: "warningSoft" }
        ]
    }

    function test_pill(data) {
        const props = { label: "Kerf width" }
        for (const key in data.props)
            props[key] = data.props[key]
        const row = createTemporaryObject(rowComponent, testCase, props)
        const pill = item(row, "rowPill")
        compare(pill.visible, data.shown)
        if (!data.shown)
            return
        compare(item(row, "rowPillText").text, data.text)
        same(item(row, "rowPillText").color, Theme[data.ink] !== undefined ? Theme[data.ink] : data.ink, "ink")
        same(pill.color, Theme[data.fill] !== undefined ? Theme[data.fill] : data.fill, "fill")
    }

    // A long name is elided instead of pushing the control off the row; a description wraps.
    function test_longTextsKeepTheControlInTheRow() {
        const longText = "A very longText setting name that goes on and on past the width of the row itself"
        const row = createTemporaryObject(rowComponent, testCase, {
            label: longText, critical: true, description: longText + ". " + longText + "." })
        const control = Qt.createQmlObject("import QtQuick; Rectangle { implicitWidth: 120; implicitHeight: 30 }",
                                           item(row, "rowControls"))
        waitForRendering(row, 1000)
        const name = item(row, "rowLabel")
        const pill = item(row, "rowPill")
        verify(name.truncated, "the name is elided")
        verify(pill.mapToItem(row, pill.width, 0).x <= control.mapToItem(row, 0, 0).x)
        compare(control.mapToItem(row, control.width, 0).x, row.width)
        verify(item(row, "rowDescription").lineCount > 1)
        compare(item(row, "rowDescription").textFormat, Text.PlainText)
        // An empty description leaves only the name line.
        row.description = ""
        verify(!item(row, "rowDescription").visible)
    }

    // "None" disables length and angle: names faint, controls off, values kept; "Linear"
    // brings both back with the same values.
    function test_leadInNoneDisablesItsRows() {
        const page = makePage()
        MockBackend.leadInLength = 7
        MockBackend.leadInAngle = 30
        const box = item(page, "leadInTypeBox")
        reveal(page, box)
        box.forceActiveFocus()
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Down)
        compare(MockBackend.leadInType, "None")
        for (const name of ["leadInLength", "leadInAngle"]) {
            const row = item(page, name + "Row")
            verify(!row.enabled, name)
            verify(!item(page, name + "Box").enabled, name)
            same(item(row, "rowLabel").color, Theme.faint, name + " name")
            same(item(row, "rowDescription").color, Theme.faint, name + " description")
        }
        compare(item(page, "leadInLengthBox").displayText, "7 mm")
        compare(item(page, "leadInAngleBox").displayText, "30\u00b0")
        compare(MockBackend.leadInLength, 7)
        compare(MockBackend.leadInAngle, 30)
        keyClick(Qt.Key_Up)
        compare(MockBackend.leadInType, "Linear")
        verify(item(page, "leadInLengthBox").enabled)
        same(item(item(page, "leadInAngleRow"), "rowLabel").color, Theme.text, "name again")
        compare(item(page, "leadInLengthBox").displayText, "7 mm")
        compare(MockBackend.leadInLength, 7)
    }

    function test_clearingASwitchDisablesItsRows_data() {
        return [
            { tag: "micro-joints", box: "microJointsBox", key: "microJoints", rows: ["microJointSize"] },
            { tag: "clamp zone", box: "clampZoneBox", key: "clampZoneEnabled", rows: ["clampEdge", "clampDepth"] },
            { tag: "report export", box: "reportWithDxfBox", key: "exportReportWithDxf", rows: ["reportFormat"] }
        ]
    }

    function test_clearingASwitchDisablesItsRows(data) {
        const page = makePage()
        const box = item(page, data.box)
        reveal(page, box)
        mouseClick(box)
        compare(MockBackend[data.key], false)
        for (const name of data.rows) {
            verify(!item(page, name + "Row").enabled, name)
            verify(!item(page, name + "Box").enabled, name)
            same(item(item(page, name + "Row"), "rowLabel").color, Theme.faint, name)
        }
        mouseClick(box)
        compare(MockBackend[data.key], true)
        for (const name of data.rows)
            verify(item(page, name + "Box").enabled, name)
    }

    // ----- updates -----

    // One row per updater state: the version line, the check button, the update row and the
    // controls it offers.
    function test_updateStates_data() {
        const known = { updateAvailable: true, latestVersion: "2.1", releaseDate: "2 Dec 2026",
                        downloadSize: 52428800 }
        const withKnown = extra => {
            const out = {}
            for (const key in known)
                out[key] = known[key]
            for (const key in extra)
                out[key] = extra[key]
            return out
        }
        return [
            { tag: "idle, never checked", u: { state: "idle" }, line: "Installed version.",
              check: true, row: false },
            { tag: "idle, checked before", u: { state: "idle", lastChecked: "3 Dec 2026, 10:05" },
              line: "You have the latest version. Last checked 3 Dec 2026, 10:05.", check: true, row: false },
            { tag: "checking", u: { state: "checking" }, line: "Checking for updates\u2026",
              check: false, busy: true, row: false },
            { tag: "checking with an update known", u: withKnown({ state: "checking" }),
              line: "Checking for updates\u2026", check: false, busy: true, row: true,
              controls: ["skipButton", "downloadButton"], summary: "Released 2 Dec 2026 \u00b7 50 MB download" },
            { tag: "up to date", u: { state: "upToDate", lastChecked: "3 Dec 2026, 10:05" },
              line: "You have the latest version. Last checked 3 Dec 2026, 10:05.", check: true, row: false },
            { tag: "available", u: withKnown({ state: "available", lastChecked: "3 Dec 2026, 10:05" }),
              line: "Installed version. Last checked 3 Dec 2026, 10:05.", check: true, row: true,
              controls: ["skipButton", "downloadButton"], summary: "Released 2 Dec 2026 \u00b7 50 MB download" },
            { tag: "downloading 0.424", u: withKnown({ state: "downloading", progress: 0.424 }),
              line: "Installed version.", check: false, row: true,
              controls: ["downloadProgress", "cancelButton"], summary: "Downloading\u2026 42%" },
            { tag: "downloading 0.995", u: withKnown({ state: "downloading", progress: 0.995 }),
              line: "Installed version.", check: false, row: true,
              controls: ["downloadProgress", "cancelButton"], summary: "Downloading\u2026 100%" },
            { tag: "ready", u: withKnown({ state: "ready", progress: 1 }), line: "Installed version.",
              check: false, row: true, controls: ["installButton"],
              summary: "Downloaded and checked. Orbelant will close, update and reopen. "
                       + "The system may ask for permission." },
            { tag: "error, nothing known",
              u: { state: "error", errorString: "Could not reach the update server. Check the internet connection and try again." },
              line: "Could not reach the update server. Check the internet connection and try again.",
              check: true, row: false },
            { tag: "error with an update known",
              u: withKnown({ state: "error", errorString: "The download failed: Connection closed" }),
              line: "The download failed: Connection closed", check: true, row: true,
              controls: ["skipButton", "downloadButton"], summary: "Released 2 Dec 2026 \u00b7 50 MB download" }
        ]
    }

    function test_updateStates(data) {
        const u = makeUpdater(data.u)
        u.currentVersion = "1.3.0"
        const page = makePage({ updaterObject: u })
        const section = item(page, "updatesSection")
        const versionRow = item(page, "versionRow")
        const updateRow = item(page, "updateRow")
        const check = item(page, "checkButton")
        compare(rowText(versionRow, "rowLabel"), "Orbelant v1.3.0")
        compare(rowText(versionRow, "rowDescription"), data.line)
        compare(check.enabled, data.check)
        compare(check.busy, data.busy === true)
        compare(item(check, "spinner").visible, data.busy === true)
        compare(updateRow.visible, data.row)
        compare(item(versionRow, "rowDivider").visible, data.row)
        same(section.accent, data.row ? Theme.danger : Theme.primary, "accent")
        if (!data.row)
            return
        compare(rowText(updateRow, "rowLabel"), "Version 2.1 is available")
        compare(rowText(updateRow, "rowPillText"), "1 UPDATE AVAILABLE")
        same(item(updateRow, "rowPillText").color, Theme.danger, "tag ink")
        same(item(updateRow, "rowPill").color, Theme.dangerSoft, "tag fill")
        compare(rowText(updateRow, "rowDescription"), data.summary)
        compare(shownControls(updateRow), data.controls)
        verify(!item(updateRow, "rowDivider").visible)
        if (data.controls.indexOf("downloadProgress") >= 0)
            compare(item(updateRow, "downloadProgress").value, data.u.progress)
    }

    // The section follows the updater's notifications: a check that finds a version, then a
    // download that ends ready.
    function test_followsTheUpdater() {
        const u = makeUpdater({ state: "checking" })
        const page = makePage({ updaterObject: u })
        const updateRow = item(page, "updateRow")
        verify(!updateRow.visible)
        u.latestVersion = "2.1"
        u.updateAvailable = true
        u.state = "available"
        verify(updateRow.visible)
        verify(item(page, "checkButton").enabled)
        u.state = "downloading"
        u.progress = 0.5
        compare(rowText(updateRow, "rowDescription"), "Downloading\u2026 50%")
        u.progress = 0.75
        compare(rowText(updateRow, "rowDescription"), "Downloading\u2026 75%")
        compare(item(page, "downloadProgress").value, 0.75)
        u.state = "ready"
        compare(shownControls(updateRow), ["installButton"])
        verify(!item(page, "checkButton").enabled)
    }

    function test_requiredAndSkippedUpdates_data() {
        return [
            { tag: "required", u: { required: true }, text: "REQUIRED UPDATE", ink: "danger",
              fill: "dangerSoft", controls: ["downloadButton"] },
            { tag: "skipped", u: { skipped: true }, text: "SKIPPED", ink: "muted", fill: "hover",
              controls: ["downloadButton"] }
        ]
    }

    function test_requiredAndSkippedUpdates(data) {
        const props = { state: "available", updateAvailable: true, latestVersion: "2.1" }
        for (const key in data.u)
            props[key] = data.u[key]
        const page = makePage({ updaterObject: makeUpdater(props) })
        const updateRow = item(page, "updateRow")
        compare(rowText(updateRow, "rowPillText"), data.text)
        same(item(updateRow, "rowPillText").color, Theme[data.ink], "tag ink")
        same(item(updateRow, "rowPill").color, Theme[data.fill], "tag fill")
        compare(shownControls(updateRow), data.controls)
        same(item(page, "updatesSection").accent, Theme.danger, "accent")
    }

    // Each control calls its updater method once; install only emits the page's request.
    function test_controlsCallTheUpdater_data() {
        return [
            { tag: "check", state: "idle", button: "checkButton", call: "checkNow" },
            { tag: "download", state: "available", button: "downloadButton", call: "download" },
            { tag: "skip", state: "available", button: "skipButton", call: "skipThisVersion" },
            { tag: "cancel", state: "downloading", button: "cancelButton", call: "cancelDownload" },
            { tag: "install", state: "ready", button: "installButton", call: "" }
        ]
    }

    function test_controlsCallTheUpdater(data) {
        const u = makeUpdater({ state: data.state, updateAvailable: data.state !== "idle",
                                latestVersion: data.state !== "idle" ? "2.1" : "" })
        const page = makePage({ updaterObject: u })
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: page, signalName: "installRequested" })
        mouseClick(item(page, data.button))
        if (data.call === "") {
            compare(spy.count, 1)
            compare(u.callCount(), 0)
        } else {
            compare(spy.count, 0)
            compare(u.callsTo(data.call), [[]])
            compare(u.callCount(), 1)
        }
    }

    function test_withoutAnUpdaterTheSectionIsInert() {
        const page = makePage({ updaterObject: null })
        const versionRow = item(page, "versionRow")
        compare(rowText(versionRow, "rowLabel"), "Orbelant v")
        verify(!item(versionRow, "rowDescription").visible)
        verify(!item(page, "checkButton").enabled)
        verify(!item(page, "updateRow").visible)
        verify(!item(versionRow, "rowDivider").visible)
        same(item(page, "updatesSection").accent, Theme.primary, "accent")
    }

    // Texts from the update service are shown as they are: no markup, no remote images.
    function test_updateServiceTextsArePlain() {
        const notes = "<img src=\"http://127.0.0.1:1/x.png\"> <b>bold</b>"
        const u = makeUpdater({ state: "error", updateAvailable: true, latestVersion: "<i>2.1</i>",
                                releaseNotes: notes, errorString: "<a href=\"x\">failed</a>" })
        const page = makePage({ updaterObject: u })
        const versionRow = item(page, "versionRow")
        const updateRow = item(page, "updateRow")
        compare(rowText(versionRow, "rowDescription"), "<a href=\"x\">failed</a>")
        compare(rowText(updateRow, "rowLabel"), "Version <i>2.1</i> is available")
        compare(rowText(updateRow, "rowDescription"), "\n\n" + notes)
        for (const row of [versionRow, updateRow]) {
            for (const name of ["rowLabel", "rowDescription", "rowPillText"])
                compare(item(row, name).textFormat, Text.PlainText, name)
        }
        // Two line breaks before the notes: three lines.
        compare(item(updateRow, "rowDescription").lineCount, 3)
    }

    // The page binds the published updater by default, and the router forwards the request.
    function test_routerForwardsTheInstallRequest() {
        const router = createTemporaryObject(routerComponent, testCase, { route: "settings" })
        const page = router.item
        verify(page)
        compare(page.updaterObject, updater)
        const spy = createTemporaryObject(spyComponent, testCase,
                                          { target: router, signalName: "installRequested" })
        page.updaterObject = makeUpdater({ state: "ready", updateAvailable: true, latestVersion: "2.1" })
        waitForRendering(page, 1000)
        mouseClick(item(page, "installButton"))
        compare(spy.count, 1)
    }

    // ----- general sections -----

    // Each spin box: the shown text, one click and what reaches the store.
    function test_spinBoxSteps_data() {
        return [
            { tag: "kerf steps up by a hundredth", box: "kerfWidthBox", key: "kerfWidth", start: 0.15,
              up: true, shown: "0.16 mm", stored: 0.16 },
            { tag: "kerf stops at 2.00", box: "kerfWidthBox", key: "kerfWidth", start: 2,
              up: true, shown: "2.00 mm", stored: 2 },
            { tag: "kerf stops at 0.00", box: "kerfWidthBox", key: "kerfWidth", start: 0,
              up: false, shown: "0.00 mm", stored: 0 },
            { tag: "micro-joint steps by a tenth", box: "microJointSizeBox", key: "microJointSize",
              start: 0.5, up: true, shown: "0.6 mm", stored: 0.6 },
            { tag: "micro-joint stops at 0.1", box: "microJointSizeBox", key: "microJointSize",
              start: 0.1, up: false, shown: "0.1 mm", stored: 0.1 },
            { tag: "micro-joint stops at 5.0", box: "microJointSizeBox", key: "microJointSize",
              start: 5, up: true, shown: "5.0 mm", stored: 5 },
            { tag: "angle 45 to 50", box: "leadInAngleBox", key: "leadInAngle", start: 45,
              up: true, shown: "50\u00b0", stored: 50 },
            { tag: "angle stops at 90", box: "leadInAngleBox", key: "leadInAngle", start: 90,
              up: true, shown: "90\u00b0", stored: 90 },
            { tag: "angle stops at 0", box: "leadInAngleBox", key: "leadInAngle", start: 0,
              up: false, shown: "0\u00b0", stored: 0 },
            { tag: "lead-in length", box: "leadInLengthBox", key: "leadInLength", start: 4,
              up: true, shown: "5 mm", stored: 5 },
            { tag: "clamp depth steps by 5", box: "clampDepthBox", key: "clampZoneDepth", start: 25,
              up: false, shown: "20 mm", stored: 20 }
        ]
    }

    function test_spinBoxSteps(data) {
        MockBackend[data.key] = data.start
        const page = makePage()
        const box = item(page, data.box)
        if (data.up)
            clickUp(page, box)
        else
            clickDown(page, box)
        compare(box.displayText, data.shown)
        compare(MockBackend[data.key], data.stored)
    }

    // A stored value outside the range shows clamped and stays as it is; a later change of the
    // store still shows.
    function test_boundValuesOutsideTheRangeAreNotWrittenBack() {
        MockBackend.kerfWidth = 5
        MockBackend.microJointSize = 0.01
        const page = makePage()
        compare(item(page, "kerfWidthBox").displayText, "2.00 mm")
        compare(item(page, "microJointSizeBox").displayText, "0.1 mm")
        compare(MockBackend.kerfWidth, 5)
        compare(MockBackend.microJointSize, 0.01)
        MockBackend.kerfWidth = 0.3
        compare(item(page, "kerfWidthBox").displayText, "0.30 mm")
    }

    // A user change followed by a change of the store: the box shows the store again.
    function test_theBoxFollowsTheStoreAfterAUserChange() {
        const page = makePage()
        const box = item(page, "kerfWidthBox")
        clickUp(page, box)
        compare(MockBackend.kerfWidth, 0.16)
        MockBackend.kerfWidth = 0.4
        compare(box.displayText, "0.40 mm")
        // A new page shows the store's current values.
        const again = makePage()
        compare(item(again, "kerfWidthBox").displayText, "0.40 mm")
    }

    function test_typedValues_data() {
        return [
            { tag: "kerf with its unit", box: "kerfWidthBox", key: "kerfWidth", typed: "0.2 mm", stored: 0.2,
              shown: "0.20 mm" },
            { tag: "kerf rounds to hundredths", box: "kerfWidthBox", key: "kerfWidth", typed: "0.456",
              stored: 0.46, shown: "0.46 mm" },
            { tag: "kerf above the range", box: "kerfWidthBox", key: "kerfWidth", typed: "7", stored: 2,
              shown: "2.00 mm" },
            { tag: "kerf without a number", box: "kerfWidthBox", key: "kerfWidth", typed: "mm", stored: 0.15,
              shown: "0.15 mm" },
            { tag: "micro-joint", box: "microJointSizeBox", key: "microJointSize", typed: "1.25", stored: 1.3,
              shown: "1.3 mm" },
            { tag: "angle", box: "leadInAngleBox", key: "leadInAngle", typed: "60", stored: 60, shown: "60\u00b0" },
            { tag: "clamp depth", box: "clampDepthBox", key: "clampZoneDepth", typed: "40 mm", stored: 40,
              shown: "40 mm" }
        ]
    }

    function test_typedValues(data) {
        const page = makePage()
        const box = item(page, data.box)
        reveal(page, box)
        mouseClick(box.contentItem)
        verify(box.contentItem.activeFocus)
        keySequence(StandardKey.SelectAll)
        for (const c of data.typed)
            keyClick(c)
        keyClick(Qt.Key_Return)
        compare(MockBackend[data.key], data.stored)
        compare(box.displayText, data.shown)
    }

    function test_remnant() {
        const page = makePage()
        const box = item(page, "remnantBox")
        compare(box.displayText, "200 mm")
        nester.minReusableRemnant = 412.6
        compare(box.displayText, "413 mm")
        nester.minReusableRemnant = 200
        clickUp(page, box)
        compare(nester.minReusableRemnant, 250)
        compare(Number(appSettings.value("Nesting/minReusableRemnant")), 250)
        compare(box.displayText, "250 mm")
        mouseClick(box.contentItem)
        keySequence(StandardKey.SelectAll)
        for (const c of "300")
            keyClick(c)
        keyClick(Qt.Key_Return)
        compare(nester.minReusableRemnant, 300)
        compare(Number(appSettings.value("Nesting/minReusableRemnant")), 300)
        compare(box.displayText, "300 mm")
        // Up to 6000 mm.
        nester.minReusableRemnant = 6000
        clickUp(page, box)
        compare(box.displayText, "6000 mm")
        compare(nester.minReusableRemnant, 6000)
    }

    function test_remnantWithoutAController() {
        MockBackend.engine = null
        const page = makePage()
        compare(item(page, "remnantBox").displayText, "200 mm")
    }

    // Inches show each stored millimetre value converted, never a millimetre figure with an
    // inch label; the store keeps millimetres, untouched until the user changes a value, and
    // the remnant stays in millimetres. Back in metric the same values read as before.
    function test_unitSystemConvertsTheShownValues() {
        MockBackend.clampZoneDepth = 500
        const page = makePage()
        const unit = item(page, "unitSystemBox")
        unit.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(MockBackend.unitSystem, "Imperial (in)")
        const shown = () => ["kerfWidthBox", "leadInLengthBox", "microJointSizeBox", "clampDepthBox",
                             "remnantBox"].map(name => item(page, name).displayText)
        // 0.15 mm, 4 mm, 0.5 mm, and 500 mm shown clamped to the box's 200 mm.
        compare(shown(), ["0.006 in", "0.16 in", "0.020 in", "7.9 in", "200 mm"])
        compare([MockBackend.kerfWidth, MockBackend.leadInLength, MockBackend.microJointSize,
                 MockBackend.clampZoneDepth], [0.15, 4, 0.5, 500])
        unit.forceActiveFocus()
        keyClick(Qt.Key_Up)
        compare(shown(), ["0.15 mm", "4 mm", "0.5 mm", "200 mm", "200 mm"])
        compare(MockBackend.clampZoneDepth, 500)
    }

    // In inches a step, a typed value and the range are inches; what reaches the store is
    // millimetres.
    function test_imperialEntriesAreStoredInMillimetres_data() {
        return [
            { tag: "kerf steps a thousandth", box: "kerfWidthBox", key: "kerfWidth", start: 0.15,
              up: true, shown: "0.007 in", stored: 0.1778 },
            { tag: "kerf typed", box: "kerfWidthBox", key: "kerfWidth", start: 0.15,
              typed: "0.01", shown: "0.010 in", stored: 0.254 },
            { tag: "kerf stops at 2 mm", box: "kerfWidthBox", key: "kerfWidth", start: 0.15,
              typed: "1", shown: "0.079 in", stored: 2 },
            { tag: "lead-in steps a twentieth", box: "leadInLengthBox", key: "leadInLength", start: 4,
              up: true, shown: "0.21 in", stored: 5.334 },
            { tag: "micro-joint stops at 0.1 mm, left as it is", box: "microJointSizeBox",
              key: "microJointSize", start: 0.1, up: false, shown: "0.004 in", stored: 0.1 },
            { tag: "clamp depth typed", box: "clampDepthBox", key: "clampZoneDepth", start: 25,
              typed: "2 in", shown: "2.0 in", stored: 50.8 }
        ]
    }

    function test_imperialEntriesAreStoredInMillimetres(data) {
        MockBackend.unitSystem = "Imperial (in)"
        MockBackend[data.key] = data.start
        const page = makePage()
        const box = item(page, data.box)
        if (data.typed !== undefined) {
            reveal(page, box)
            mouseClick(box.contentItem)
            keySequence(StandardKey.SelectAll)
            for (const c of data.typed)
                keyClick(c)
            keyClick(Qt.Key_Return)
        } else if (data.up) {
            clickUp(page, box)
        } else {
            clickDown(page, box)
        }
        compare(box.displayText, data.shown)
        fuzzyCompare(MockBackend[data.key], data.stored, 1e-9)
    }

    // Each choice shows the store's list and value and writes the entry the user picks.
    function test_choices_data() {
        return [
            { tag: "unit system", box: "unitSystemBox", key: "unitSystem", list: "unitSystems",
              options: ["Metric (mm)", "Imperial (in)"], shown: 0 },
            { tag: "kerf side", box: "kerfSideBox", key: "kerfSide", list: "kerfSides",
              options: ["Outside contour", "Inside contour", "No compensation"], shown: 0 },
            { tag: "lead-in type", box: "leadInTypeBox", key: "leadInType", list: "leadTypes",
              options: ["Arc", "Linear", "None"], shown: 0 },
            { tag: "cut sequence", box: "cutSequenceBox", key: "cutSequence", list: "cutSequences",
              options: ["Inner contours first", "Outer first", "By position (serpentine)"], shown: 0 },
            { tag: "clamp edge", box: "clampEdgeBox", key: "clampZoneEdge", list: "clampEdges",
              options: ["Left", "Right", "Top", "Bottom"], shown: 1 },
            { tag: "file units", box: "fileUnitsBox", key: "importUnits", list: "importUnitModes",
              options: ["Auto-detect", "Millimetres", "Inches"], shown: 0 },
            { tag: "report format", box: "reportFormatBox", key: "reportFormat", list: "reportFormats",
              options: ["PDF", "CSV", "XLSX"], shown: 0 }
        ]
    }

    function test_choices(data) {
        const page = makePage()
        const box = item(page, data.box)
        compare(box.model, data.options)
        compare(box.currentIndex, data.shown)
        reveal(page, box)
        box.forceActiveFocus()
        keyClick(Qt.Key_Down)
        compare(MockBackend[data.key], data.options[data.shown + 1])
        compare(box.displayText, data.options[data.shown + 1])
        // A value outside the list shows the first entry and is not written back.
        MockBackend[data.key] = "Bogus"
        compare(box.currentIndex, 0)
        compare(box.displayText, data.options[0])
        compare(MockBackend[data.key], "Bogus")
        // Picking the first entry writes it.
        keyClick(Qt.Key_Down)
        keyClick(Qt.Key_Up)
        compare(MockBackend[data.key], data.options[0])
    }

    function test_checkBoxes_data() {
        return [
            { tag: "colour by profile", box: "colorByProfileBox", key: "colorPartsByProfile" },
            { tag: "micro-joints", box: "microJointsBox", key: "microJoints" },
            { tag: "clamp zone", box: "clampZoneBox", key: "clampZoneEnabled" },
            { tag: "report with DXF", box: "reportWithDxfBox", key: "exportReportWithDxf" },
            { tag: "part labels", box: "partLabelsBox", key: "includePartLabels" }
        ]
    }

    function test_checkBoxes(data) {
        const page = makePage()
        const box = item(page, data.box)
        const before = MockBackend[data.key]
        compare(box.checked, before)
        reveal(page, box)
        mouseClick(box)
        compare(MockBackend[data.key], !before)
        MockBackend[data.key] = before
        compare(box.checked, before)
        // In memory only.
        compare(harness.settingsFileText().indexOf(data.key), -1)
    }

    // Dark mode is the theme's own switch: stored, and followed when the title bar flips it.
    function test_darkModeIsTheThemeSwitch() {
        const page = makePage()
        const box = item(page, "darkModeBox")
        verify(!box.checked)
        mouseClick(box)
        verify(Theme.darkMode)
        compare(String(appSettings.value("Appearance/darkMode")), "true")
        Theme.darkMode = false
        verify(!box.checked)
    }

    function test_exportFolder() {
        const page = makePage()
        const field = item(page, "exportFolderField")
        compare(field.placeholderText, "Choose a folder\u2026")
        compare(field.text, "")
        reveal(page, field)
        mouseClick(field)
        for (const c of "/srv/cut")
            keyClick(c)
        compare(MockBackend.defaultExportFolder, "/srv/cut")
        keyClick(Qt.Key_Backspace)
        compare(MockBackend.defaultExportFolder, "/srv/cu")
        MockBackend.defaultExportFolder = "/tmp/out"
        compare(field.text, "/tmp/out")
    }
}
