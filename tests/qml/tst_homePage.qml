import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/pages"

// The home dashboard over the fake controller's catalogue: its building blocks (digit
// grouping, the recent-job row, the tile caption, the link's hit area), the wide and compact
// arrangements, the hero height rule, the four tiles, the recent jobs with their empty state
// and separators, and the requests the page sends.
TestCase {
    id: testCase
    name: "HomePage"
    width: 1400
    height: 1100
    visible: true
    when: windowShown

    Component {
        id: pageComponent
        HomePage { width: 1300; height: 1000 }
    }
    Component {
        id: rowComponent
        HomePage.JobRow { width: 360 }
    }
    Component {
        id: tileComponent
        HomePage.MetricTile { width: 200 }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        nester.reset()
        nester.savedJobs = []
        mouseMove(testCase, testCase.width - 2, testCase.height - 2)
    }

    function cleanup() {
        Theme.windowWidth = 1440
        Theme.darkMode = false
        nester.savedJobs = []
    }

    function makePage(props) {
        const page = createTemporaryObject(pageComponent, testCase, props || {})
        verify(page)
        waitForRendering(page)
        return page
    }
    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase,
                                     { target: target, signalName: signalName })
    }
    function argsOf(s) {
        return s.signalArguments.map(a => Array.prototype.slice.call(a))
    }
    function saved(id, hoursAgo, extra) {
        return Object.assign({ jobId: id, name: "Job " + id, status: "nested", partCount: 3,
                               modifiedAt: new Date(Date.now() - hoursAgo * 3600000).toISOString() },
                             extra || {})
    }
    function shownChildren(parent, name) {
        const out = []
        const kids = parent.children
        for (let i = 0; i < kids.length; ++i) {
            if (kids[i].objectName === name && kids[i].visible)
                out.push(kids[i])
        }
        return out
    }
    function recentEntries(page) {
        return shownChildren(findChild(page, "recentCol"), "recentEntry")
    }
    function separatorsShown(page) {
        return recentEntries(page).filter(e => findChild(e, "recentSeparator").visible).length
    }
    function tileText(page, tile, part) {
        return findChild(findChild(page, tile), part).text
    }

    // --- Building blocks

    function test_groupDigits_data() {
        return [
            { tag: "0", n: 0, text: "0" }, { tag: "999", n: 999, text: "999" },
            { tag: "1000", n: 1000, text: "1,000" }, { tag: "1276", n: 1276, text: "1,276" },
            { tag: "999999", n: 999999, text: "999,999" },
            { tag: "1000000", n: 1000000, text: "1,000,000" }
        ]
    }
    function test_groupDigits(data) {
        const page = makePage()
        compare(page.groupDigits(data.n), data.text)
    }

    function test_jobRowTexts_data() {
        return [
            { tag: "empty entry", entry: {}, name: "", when: "", badge: "Unknown", parts: "0 parts",
              fg: "statusUnknownFg" },
            { tag: "one part", entry: { name: "Brackets", when: "2 hours ago", status: "draft", parts: 1 },
              name: "Brackets", when: "2 hours ago", badge: "Draft", parts: "1 parts",
              fg: "statusDraftFg" },
            { tag: "interrupted", entry: { name: "Night run", status: "interrupted", parts: 700 },
              name: "Night run", when: "", badge: "Interrupted", parts: "700 parts",
              fg: "statusErrorFg" },
            { tag: "markup stays text", entry: { name: "<b>x</b>", status: "nested", parts: 2 },
              name: "<b>x</b>", when: "", badge: "Nested", parts: "2 parts", fg: "statusNestedFg" }
        ]
    }
    function test_jobRowTexts(data) {
        const row = createTemporaryObject(rowComponent, testCase, { entry: data.entry })
        waitForRendering(row)
        const name = findChild(row, "rowName")
        compare(name.text, data.name)
        compare(name.textFormat, Text.PlainText)
        compare(findChild(row, "rowWhen").text, data.when)
        compare(findChild(row, "rowBadgeLabel").text, data.badge)
        compare(findChild(row, "rowBadgeLabel").color, Theme[data.fg])
        compare(findChild(row, "rowParts").text, data.parts)
    }

    // At a narrow width the name elides while the badge and the count stay inside the row.
    function test_jobRowNarrow() {
        const row = createTemporaryObject(rowComponent, testCase, {
            width: 220, entry: { name: "Machine frame brackets for the second batch", status: "exported", parts: 12 } })
        waitForRendering(row)
        verify(findChild(row, "rowName").truncated)
        const parts = findChild(row, "rowParts")
        verify(parts.mapToItem(row, parts.width, 0).x <= row.width + 0.5)
    }

    // At the width the column has at 1280 × 800 a name of a few words takes a second line
    // rather than being cut, and the row grows to hold it.
    function test_jobRowNameTakesASecondLine() {
        const row = createTemporaryObject(rowComponent, testCase, {
            width: 340, entry: { name: "Machine frame brackets batch 2", status: "exported", parts: 12 } })
        waitForRendering(row)
        const name = findChild(row, "rowName")
        verify(!name.truncated, "the name is whole")
        compare(name.lineCount, 2)
        const when = findChild(row, "rowWhen")
        verify(when.mapToItem(row, 0, when.height).y <= row.height + 0.5, "the row holds both lines")
    }

    function test_jobRowHoverReachesPastTheRow() {
        const row = createTemporaryObject(rowComponent, testCase, { x: 40, y: 40, entry: { name: "A" } })
        waitForRendering(row)
        const hover = findChild(row, "rowHover")
        compare(hover.x, -8)
        compare(hover.width, row.width + 16)
        mouseMove(row, 10, row.height / 2)
        compare(hover.color, Theme.hover)
        mouseMove(row, -4, row.height / 2)
        compare(hover.color, Qt.rgba(0, 0, 0, 0))
    }

    // A caption too wide for its tile shrinks to the micro size and is never elided.
    function test_tileCaptionShrinks() {
        const tile = createTemporaryObject(tileComponent, testCase, {
            width: 150, caption: "Material Used Across Every Sheet", value: "1" })
        const fits = createTemporaryObject(tileComponent, testCase, {
            y: 130, width: 150, caption: "Jobs", value: "1" })
        waitForRendering(tile)
        const caption = findChild(tile, "tileCaption")
        compare(caption.elide, Text.ElideNone)
        verify(caption.fontInfo.pixelSize < 12)
        compare(caption.fontInfo.pixelSize, 10)
        compare(findChild(fits, "tileCaption").fontInfo.pixelSize, 12)
        // Neither sub-caption nor unit: nothing hidden takes room.
        compare(findChild(tile, "tileSubCaption").visible, false)
        compare(findChild(tile, "tileUnit").visible, false)
    }

    // The link's hit area reaches 4 px past its text: 3 px outside already hovers and clicks.
    function test_viewAllLinkHitArea() {
        const page = makePage()
        const link = findChild(page, "viewAllLink")
        const asked = spy(page, "navigate")
        mouseMove(link, link.width + 3, link.height / 2)
        compare(link.color, Theme.primaryDark)
        mouseClick(link, link.width + 3, link.height / 2)
        compare(argsOf(asked), [["jobs"]])
        mouseMove(link, link.width + 6, link.height / 2)
        compare(link.color, Theme.primary)
    }

    // --- Arrangement

    function test_arrangement_data() {
        return [
            // Four tiles of the left column's width would not hold their figures: two by two.
            { tag: "1100 wide", width: 1100, photo: true, headline: 50, columns: 2, tileRows: 2,
              padding: 32, titleSize: 19 },
            { tag: "1920 wide", width: 1920, photo: true, headline: 50, columns: 2, tileRows: 1,
              padding: 32, titleSize: 19 },
            { tag: "1099 wide", width: 1099, photo: false, headline: 34, columns: 1, tileRows: 2,
              padding: 16, titleSize: 17 }
        ]
    }
    function test_arrangement(data) {
        Theme.windowWidth = data.width
        const page = makePage({ width: data.width - 60 })
        compare(findChild(page, "machineHero").visible, data.photo)
        compare(findChild(page, "headline").font.pixelSize, data.headline)
        tryCompare(findChild(page, "lowerBlock"), "columns", data.columns)
        compare(findChild(page, "body").x, data.padding)
        compare(page.sectionTitleSize, data.titleSize)
        compare(findChild(findChild(page, "overviewTitle"), "sectionLabel").font.pixelSize,
                data.titleSize)
        const tiles = ["tileJobs", "tileParts", "tileUtilisation", "tileMaterial"]
                      .map(name => findChild(page, name))
        const rows = new Set(tiles.map(t => Math.round(t.y)))
        // The grid lays its tiles out again once it knows how many go across.
        tryVerify(() => new Set(tiles.map(t => Math.round(t.y))).size === data.tileRows, 2000,
                  "tile rows: " + rows.size)
        // The tiles share the width equally.
        for (const t of tiles)
            verify(Math.abs(t.width - tiles[0].width) <= 1, t.objectName)
        // The recent jobs come after the left column: beside it when wide, below it compact.
        const left = findChild(page, "leftColumn")
        const recent = findChild(page, "recentColumn")
        if (data.columns === 1)
            verify(recent.y >= left.y + left.height)
        else
            verify(recent.x >= left.x + left.width)
    }

    // A wide page tall enough for everything does not scroll; a short one keeps the hero's
    // floor and scrolls. Compact: 40 % of the page height, at least 290.
    function test_heroHeight_data() {
        return [
            { tag: "wide, tall", width: 1440, height: 1400, scrolls: false },
            { tag: "wide, short", width: 1440, height: 600, hero: 390, scrolls: true },
            { tag: "compact 600", width: 1000, height: 600, hero: 290 },
            { tag: "compact 1000", width: 1000, height: 1000, hero: 400 }
        ]
    }
    function test_heroHeight(data) {
        Theme.windowWidth = data.width
        const page = makePage({ width: data.width - 60, height: data.height })
        const hero = findChild(page, "hero")
        if (data.hero !== undefined)
            tryCompare(hero, "height", data.hero)
        if (data.scrolls === false) {
            verify(hero.height > 390)
            tryCompare(page, "contentHeight", data.height)
        } else if (data.scrolls === true) {
            verify(page.contentHeight > data.height)
        }
    }

    function test_photoBox() {
        const page = makePage()
        const photo = findChild(page, "machineHero")
        const hero = findChild(page, "hero")
        tryCompare(photo, "status", Image.Ready)
        compare(photo.sourceSize.width, 1393)
        compare(photo.sourceSize.height, 1026)
        compare(photo.width, Math.min(0.62 * hero.width, 0.98 * hero.height * 1492 / 1054))
        compare(photo.rotation, -2.5)
        compare(photo.opacity, 1)
        Theme.darkMode = true
        compare(photo.opacity, 0.84)
    }

    // --- Figures

    function test_tiles_data() {
        const many = []
        for (let i = 0; i < 1276; ++i)
            many.push({ jobId: "j" + i, status: "draft", partCount: 0 })
        return [
            { tag: "empty", jobs: [],
              texts: ["0", "0", "0.0", "0.0"], sheets: "0 sheets" },
            { tag: "1276 parts are grouped", jobs: [{ jobId: "a", status: "draft", partCount: 1276 }],
              texts: ["1", "1,276", "0.0", "0.0"], sheets: "0 sheets" },
            { tag: "1276 jobs are not", jobs: many,
              texts: ["1276", "0", "0.0", "0.0"], sheets: "0 sheets" },
            { tag: "full sheet", jobs: [{ jobId: "a", status: "nested", partCount: 2, utilization: 100,
                                          resultSheetCount: 1, resultSheetW: 3000, resultSheetH: 1500 }],
              texts: ["1", "2", "100.0", "4.5"], sheets: "1 sheet" },
            { tag: "two sheets", jobs: [{ jobId: "a", status: "nested", partCount: 2, utilization: 52.8,
                                          resultSheetCount: 2, resultSheetW: 2500, resultSheetH: 1250 }],
              texts: ["1", "2", "52.8", "3.3"], sheets: "2 sheets" }
        ]
    }
    function test_tiles(data) {
        nester.savedJobs = data.jobs
        const page = makePage()
        compare(["tileJobs", "tileParts", "tileUtilisation", "tileMaterial"]
                .map(t => tileText(page, t, "tileValue")), data.texts)
        compare(tileText(page, "tileMaterial", "tileSubCaption"), data.sheets)
        compare(tileText(page, "tileUtilisation", "tileUnit"), "%")
        compare(tileText(page, "tileMaterial", "tileUnit"), "m²")
        compare(tileText(page, "tileUtilisation", "tileSubCaption"), "Utilisation")
    }

    // --- Recent jobs

    function test_recentRows_data() {
        return [
            { tag: "none", count: 0, rows: 0, separators: 0, empty: true },
            { tag: "one", count: 1, rows: 1, separators: 0, empty: false },
            { tag: "five", count: 5, rows: 4, separators: 3, empty: false }
        ]
    }
    function test_recentRows(data) {
        const jobs = []
        for (let i = 0; i < data.count; ++i)
            jobs.push(saved("job-" + i, i + 1))
        nester.savedJobs = jobs
        const page = makePage()
        compare(recentEntries(page).length, data.rows)
        compare(separatorsShown(page), data.separators)
        compare(findChild(page, "recentEmpty").visible, data.empty)
        if (data.rows > 0) {
            // Newest first; the oldest of five is left out.
            const names = recentEntries(page).map(e => findChild(e, "rowName").text)
            compare(names[0], "Job job-0")
            verify(names.indexOf("Job job-4") < 0)
        }
    }

    // The empty state follows the catalogue while the page is shown.
    function test_recentFollowsTheCatalogue() {
        const page = makePage()
        compare(findChild(page, "recentEmpty").visible, true)
        nester.savedJobs = [saved("a", 1)]
        tryCompare(findChild(page, "recentEmpty"), "visible", false)
        compare(recentEntries(page).length, 1)
    }

    function test_recentRowClick_data() {
        return [
            { tag: "with id", job: { jobId: "6d1f-aa" }, signal: "jobActionRequested",
              args: ["6d1f-aa", "open"] },
            { tag: "empty id", job: { jobId: "" }, signal: "navigate", args: ["jobs"] }
        ]
    }
    function test_recentRowClick(data) {
        nester.savedJobs = [saved("x", 1, data.job)]
        const page = makePage()
        const sent = spy(page, data.signal)
        const other = spy(page, data.signal === "navigate" ? "jobActionRequested" : "navigate")
        const entry = recentEntries(page)[0]
        mouseClick(findChild(entry, "rowMouse"))
        compare(argsOf(sent), [data.args])
        compare(other.count, 0)
    }

    function test_createNewJob() {
        const page = makePage()
        const asked = spy(page, "newJobRequested")
        const cta = findChild(page, "heroCta")
        mouseMove(cta, 20, 20)
        compare(cta.color, Theme.primaryHover)
        mousePress(cta, 20, 20)
        compare(cta.color, Theme.primaryDark)
        mouseRelease(cta, 20, 20)
        compare(asked.count, 1)
        compare(cta.width, findChild(page, "ctaRow").implicitWidth + 40)
    }

    function test_onlyTheHeadlineIsRichText() {
        nester.savedJobs = [saved("a", 1, { name: "<i>y</i>" })]
        const page = makePage()
        const rich = []
        const walk = item => {
            for (let i = 0; i < item.children.length; ++i) {
                const kid = item.children[i]
                // The workflow card's constant texts are its own.
                if (kid.objectName === "workflowCard")
                    continue
                if (kid.textFormat !== undefined && kid.textFormat !== Text.PlainText)
                    rich.push(kid.objectName)
                walk(kid)
            }
        }
        walk(page.contentItem)
        compare(rich, ["headline"])
        const headline = findChild(page, "headline")
        compare(headline.text, "Turn Parts Into<br><span style='color:" + Theme.primary
                               + "'>Perfect Layouts</span>")
    }
}
