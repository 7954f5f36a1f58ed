import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/theme"
import "qrc:/widgets"

// The job list's card grid and table: grid sizes, table texts, the empty texts, the star, the
// actions and the id they carry, delegates only for the viewport, teardown, and plain text.
TestCase {
    id: testCase
    name: "JobListViews"
    width: 1300
    height: 900
    when: windowShown
    visible: true

    readonly property var demos: harness.shippedDemoJobs()
    // Summaries present, so that building a row reads no preview.
    readonly property var summaries: ({ materialSummary: "Steel", thicknessSummary: "2",
                                        configSheetW: 3000, configSheetH: 1500, configSheetCount: 1 })

    Component {
        id: listComponent
        JobList { width: 1280; height: 800 }
    }
    Loader {
        id: pageLoader
        active: false
        sourceComponent: JobList { width: 1280; height: 800; demoCatalogue: [] }
    }
    Component {
        id: spyComponent
        SignalSpy {}
    }

    function init() {
        nester.savedJobs = []
        nester.reset()
    }

    function argsOf(spy) {
        return spy.signalArguments.map(a => Array.prototype.slice.call(a))
    }
    function entry(props) {
        return Object.assign({}, summaries, props)
    }
    function makeList(saved, props) {
        nester.savedJobs = saved || []
        const list = createTemporaryObject(listComponent, testCase,
                                           Object.assign({ demoCatalogue: demos }, props || {}))
        waitForRendering(list)
        return list
    }
    function spy(target, signalName) {
        return createTemporaryObject(spyComponent, testCase,
                                     { target: target, signalName: signalName })
    }
    function delegatesOf(view, name) {
        const out = []
        const items = view.contentItem.children
        for (let i = 0; i < items.length; ++i) {
            if (items[i].objectName === name)
                out.push(items[i])
        }
        return out.sort((a, b) => a.y - b.y || a.x - b.x)
    }
    function tableRows(list) {
        return delegatesOf(findChild(list, "rowsView"), "jobRow")
    }
    function gridCards(list) {
        return delegatesOf(findChild(list, "cards"), "cardCell").map(c => findChild(c, "jobCard"))
    }
    function textsUnder(item, out) {
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            if (kids[i] instanceof Text)
                out.push(kids[i])
            textsUnder(kids[i], out)
        }
        return out
    }

    function test_gridGeometry_data() {
        return [
            { tag: "681", width: 681, columns: 1, cardW: 655 },
            { tag: "682", width: 682, columns: 2, cardW: 320, cell: 336 },
            { tag: "900", width: 900, columns: 2, cardW: 429, cell: 445 },
            { tag: "0", width: 0, columns: 1, cardW: 0 }
        ]
    }

    function test_gridGeometry(data) {
        const list = makeList([], { viewMode: "grid", width: data.width })
        const cards = findChild(list, "cards")
        compare(cards.columns, data.columns)
        compare(cards.cardW, data.cardW)
        if (data.cell !== undefined)
            compare(cards.cellWidth, data.cell)
        if (data.width > 0) {
            const shown = gridCards(list)
            compare(shown.length, 2)
            compare(shown[0].width, data.cardW)
            compare(shown[0].height, list.cardHeight)
            verify(list.cardHeight > 200)
            compare(cards.cellHeight, list.cardHeight + 16)
            compare(shown[1].parent.x, data.columns > 1 ? data.cell : 0)
        }
    }

    function test_tableTexts_data() {
        return [
            { tag: "one sheet", props: { utilization: 78.64, resultSheetCount: 1, partCount: 1,
                                         status: "nested" },
              util: "78.6% utilization", utilColor: "successColor", sheets: "on 1 sheet",
              parts: "1 parts", status: "Nested" },
            { tag: "zero on an exported job", props: { utilization: 0, resultSheetCount: 0,
                                                      partCount: 450, status: "exported" },
              util: "0.0% utilization", utilColor: "successColor", sheets: "on 0 sheets",
              parts: "450 parts", status: "Exported" },
            // A draft's figures are of a layout that its edits have made out of date.
            { tag: "a draft nested before", props: { utilization: 82.4, resultSheetCount: 3,
                                                    partCount: 450, status: "draft" },
              util: "—", utilColor: "faintColor", sheets: null, parts: "450 parts", status: "Draft" },
            { tag: "an interrupted nest", props: { utilization: 61.2, resultSheetCount: 2,
                                                  partCount: 450, status: "interrupted" },
              util: "—", utilColor: "faintColor", sheets: null, parts: "450 parts",
              status: "Interrupted" },
            { tag: "no result", props: { status: "interrupted" }, util: "—", utilColor: "faintColor",
              sheets: null, parts: "0 parts", status: "Interrupted" },
            { tag: "no style function", props: { status: "interrupted" }, noStyle: true, util: "—",
              utilColor: "faintColor", sheets: null, parts: "0 parts", status: "interrupted" }
        ]
    }

    function test_tableTexts(data) {
        const list = makeList([entry(Object.assign({ jobId: "a", name: "A" }, data.props))],
                              { demoCatalogue: [], statusStyleFn: data.noStyle ? null : Theme.statusStyle })
        const row = tableRows(list)[0]
        const util = findChild(row, "utilizationText")
        compare(util.text, data.util)
        compare(util.color, list[data.utilColor])
        const sheets = findChild(row, "sheetsText")
        compare(sheets.visible, data.sheets !== null)
        if (data.sheets !== null)
            compare(sheets.text, data.sheets)
        compare(findChild(row, "partsText").text, data.parts)
        compare(findChild(row, "stockText").text, "Steel  ·  2 mm")
        compare(findChild(row, "sheetText").text, "3000 × 1500")
        const label = findChild(row, "statusLabel")
        compare(label.text, data.status)
        const pill = findChild(row, "statusPill")
        if (data.noStyle) {
            compare(pill.color, list.hoverColor)
            compare(label.color, list.mutedColor)
        } else {
            compare(pill.color, Theme.statusStyle(data.props.status).bg)
        }
    }

    function test_emptyTexts_data() {
        return [
            { tag: "search without hits", search: "zzz", text: "No jobs match your search." },
            { tag: "blanks in an empty tab", search: "   ", filter: "nested",
              text: "No jobs match your search." },
            { tag: "empty tab", filter: "nested", text: "No jobs in this tab." },
            { tag: "unknown tab", filter: "archived", text: "No jobs in this tab." },
            { tag: "unknown view with rows", view: "tiles", text: null },
            { tag: "grid with rows", view: "grid", text: null, grid: true },
            { tag: "table with rows", view: "list", text: null, table: true }
        ]
    }

    function test_emptyTexts(data) {
        const list = makeList([], { viewMode: data.view || "list", filter: data.filter || "all",
                                    searchText: data.search || "" })
        const empty = findChild(list, "emptyText")
        compare(empty.visible, data.text !== null)
        if (data.text !== null)
            compare(empty.text, data.text)
        compare(findChild(list, "cards").visible, data.grid === true)
        compare(findChild(list, "table").visible, data.table === true)
    }

    // The row is written before the host hears of it, and a host that stores the flag at once
    // (which rebuilds the list inside the emission) leaves the list consistent and quiet.
    function test_starOrder_data() {
        return [
            { tag: "table", view: "list" },
            { tag: "grid", view: "grid" },
            { tag: "table, host stores at once", view: "list", store: true },
            { tag: "grid, host stores at once", view: "grid", store: true }
        ]
    }

    function test_starOrder(data) {
        failOnWarning(/.*/)
        const saved = entry({ jobId: "a", name: "A", modifiedAt: "2026-01-01T00:00:00Z" })
        const list = makeList([saved], { viewMode: data.view })
        const seen = []
        list.favoriteToggled.connect((jobId, favorite) => {
            seen.push([jobId, favorite, list.jobs.get(0).favorite])
            if (data.store)
                nester.savedJobs = [Object.assign({}, saved, { favorite: favorite,
                                                              modifiedAt: new Date().toISOString() })]
        })
        const star = data.view === "list" ? findChild(tableRows(list)[0], "favoriteAction")
                                          : findChild(gridCards(list)[0], "favoriteButton")
        mouseClick(star)
        compare(seen, [["a", true, true]])
        compare(list.counts.favorites, 1)
        compare(list.rowAt(list.visibleRows[0]).jobId, "a")
        compare(list.rowAt(list.visibleRows[0]).recent, data.store === true)
        waitForRendering(list)
        const again = data.view === "list" ? findChild(tableRows(list)[0], "favoriteAction")
                                           : gridCards(list)[0]
        if (data.view === "list")
            compare(again.iconColor, list.starColor)
        else
            verify(again.isFavorite)
    }

    function test_unstarInFavoritesLeavesAtOnce() {
        const list = makeList([entry({ jobId: "a", name: "A", favorite: true })],
                              { filter: "favorites" })
        const toggled = spy(list, "favoriteToggled")
        mouseClick(findChild(tableRows(list)[0], "favoriteAction"))
        compare(argsOf(toggled), [["a", false]])
        compare(list.filteredCount, 0)
        verify(findChild(list, "emptyText").visible)
        verify(!findChild(list, "table").visible)
    }

    function test_tableActionsNameTheirJob_data() {
        return [
            { tag: "duplicate a demo", row: 2, control: "duplicateAction", expect: [["demo-02", "duplicate"]] },
            { tag: "open button", row: 0, control: "openAction", expect: [["b", "open"]] },
            { tag: "row click", row: 1, control: null, expect: [["a", "open"]] },
            { tag: "menu on the second row", row: 1, control: "moreAction", entry: "renameEntry",
              expect: [["a", "rename"]] },
            { tag: "menu delete on a demo", row: 3, control: "moreAction", entry: "deleteEntry",
              expect: [["demo-01", "delete"]] }
        ]
    }

    // Rows: B (newest), A, Demo 2, Demo 1.
    function test_tableActionsNameTheirJob(data) {
        const list = makeList([entry({ jobId: "a", name: "A", modifiedAt: "2026-01-01T00:00:00Z" }),
                               entry({ jobId: "b", name: "B", modifiedAt: "2026-01-02T00:00:00Z" })])
        const actions = spy(list, "actionRequested")
        const row = tableRows(list)[data.row]
        if (data.control === null) {
            mouseClick(row, 400, 38)
        } else {
            mouseClick(findChild(row, data.control))
        }
        if (data.entry) {
            const menu = findChild(row, "rowMenu")
            tryCompare(menu, "opened", true)
            const item = findChild(menu.contentItem, data.entry)
            mouseClick(item)
            tryCompare(menu, "visible", false)
        }
        compare(argsOf(actions), data.expect)
    }

    // A compact window leaves the list about 995 px, the smallest window 776 (676 beside the widest
    // side bar on a 1100 px window): the action buttons
    // stay inside every row, and each header title starts where its cells start. Past what the
    // material and result columns give, the status and actions columns lose their spare room,
    // then the thumbnail and the parts count go.
    function test_tableFitsANarrowList_data() {
        return [
            { tag: "wide", width: 1280, material: 230, result: 150, status: 120, thumb: 72, parts: 90 },
            { tag: "compact window", width: 995, material: 150, result: 127, status: 120, thumb: 72,
              parts: 90 },
            { tag: "narrower still", width: 900, material: 150, result: 110, status: 100, thumb: 0,
              parts: 90 },
            { tag: "smallest window", width: 776, material: 150, result: 110, status: 100, thumb: 0,
              parts: 0 },
            { tag: "beside the widest side bar", width: 676, material: 150, result: 0, status: 100,
              thumb: 0, parts: 0 }
        ]
    }

    function test_tableFitsANarrowList(data) {
        const list = makeList([entry({ jobId: "a", name: "A", modifiedAt: "2026-01-01T00:00:00Z" })],
                              { width: data.width })
        compare(list.colW.material, data.material)
        compare(list.colW.result, data.result)
        compare(list.colW.status, data.status)
        compare(list.colW.thumb, data.thumb)
        compare(list.colW.parts, data.parts)
        const row = tableRows(list)[0]
        waitForRendering(row)
        const more = findChild(row, "moreAction")
        verify(more.mapToItem(row, more.width, 0).x <= row.width - 14,
               "the last action button ends inside the row's margin")
        compare(findChild(row, "thumbnail").visible, data.thumb > 0)
        compare(findChild(row, "partsText").visible, data.parts > 0)
        compare(findChild(row, "resultCell").visible, data.result > 0)
        const header = findChild(list, "headerBand")
        const titles = textsUnder(header, []).filter(t => t.visible)
        compare(titles.some(t => t.text === "Parts"), data.parts > 0)
        compare(titles.some(t => t.text === "Result"), data.result > 0)
        const pairs = [["Actions", "actionsCell"], ["Status", "statusCell"]]
        for (let i = 0; i < pairs.length; ++i) {
            const title = titles.find(t => t.text === pairs[i][0])
            const cell = findChild(row, pairs[i][1])
            compare(title.mapToItem(list, 0, 0).x, cell.mapToItem(list, 0, 0).x, pairs[i][0])
        }
    }

    function test_cardActionsNameTheirJob() {
        const list = makeList([entry({ jobId: "a", name: "A", status: "nested",
                                       modifiedAt: "2026-01-01T00:00:00Z" })],
                              { viewMode: "grid", statusStyleFn: Theme.statusStyle })
        const actions = spy(list, "actionRequested")
        const shown = gridCards(list)
        compare(shown.map(c => [c.jobName, c.isDemo, c.partCount]),
                [["A", false, 0], ["Demo 2", true, 700], ["Demo 1", true, 225]])
        compare(shown[0].statusPalette.label, "Nested")
        compare(shown[1].previewJob.name, "Demo 2")
        mouseClick(findChild(shown[0], "openButton"))
        mouseClick(findChild(shown[2], "openButton"))
        compare(argsOf(actions), [["a", "open"], ["demo-01", "setup"]])
    }

    function test_menuOpenDuringRebuildEmitsNothing() {
        const list = makeList([entry({ jobId: "a", name: "A" })])
        const actions = spy(list, "actionRequested")
        const row = tableRows(list)[0]
        mouseClick(findChild(row, "moreAction"))
        let menu = findChild(row, "rowMenu")
        tryCompare(menu, "opened", true)
        nester.savedJobs = [entry({ jobId: "c", name: "C" }), entry({ jobId: "a", name: "A" })]
        tryVerify(() => menu === null || !menu.visible)
        waitForRendering(list)
        compare(actions.count, 0)
        compare(tableRows(list).map(r => r.model.jobId), ["demo-02", "demo-01", "a", "c"])
    }

    // A thumbnail that found no geometry looks again when the revision moves.
    function test_previewPicksUpLaterGeometry() {
        let written = false
        nester.returns = { jobPreview: id => written ? { parts: [{ bboxW: 5, bboxH: 5, polygons: [] }] } : ({}) }
        const list = makeList([entry({ jobId: "a", name: "A" })], { demoCatalogue: [] })
        const preview = findChild(tableRows(list)[0], "preview")
        compare(preview.job, null)
        written = true
        list.bumpGeometryRevision()
        verify(preview.job !== null)
        compare(preview.job.parts[0].bboxW, 5)
    }

    // A preview read aside (a large parts file) is drawn once the back end says it is in.
    function test_aPreviewReadAsideIsDrawnWhenItIsReady() {
        let ready = false
        nester.returns = { jobPreview: id => ready ? { parts: [{ bboxW: 7, bboxH: 7, polygons: [] }] } : ({}) }
        const list = makeList([entry({ jobId: "a", name: "A" })], { demoCatalogue: [] })
        const preview = findChild(tableRows(list)[0], "preview")
        compare(preview.job, null)
        ready = true
        nester.jobPreviewReady("a")
        tryVerify(() => preview.job !== null)
        compare(preview.job.parts[0].bboxW, 7)
    }

    // A keystroke that leaves the rows shown as they were makes no delegate look again: a job
    // whose preview is missing is not asked for again and again.
    function test_sameRowsAskNoPreviewAgain() {
        const list = makeList([entry({ jobId: "a", name: "Alpha" }), entry({ jobId: "b", name: "Bravo" })],
                              { demoCatalogue: [] })
        const asked = nester.callCount("jobPreview")
        compare(asked, 2)
        list.searchText = "a"
        list.searchText = "a "
        list.filter = "drafts"
        waitForRendering(list)
        compare(nester.callCount("jobPreview"), asked)
        list.searchText = "alp"
        compare(list.filteredCount, 1)
        waitForRendering(list)
        compare(nester.callCount("jobPreview"), asked + 1, "a new list of rows builds new delegates")
    }

    function test_delegatesFollowTheViewport_data() {
        return [
            { tag: "table", view: "list" },
            { tag: "grid", view: "grid" }
        ]
    }

    function test_delegatesFollowTheViewport(data) {
        const many = []
        for (let i = 0; i < 500; ++i)
            many.push(entry({ jobId: "job-" + i, name: "Job " + i }))
        const list = makeList(many, { viewMode: data.view, demoCatalogue: [] })
        wait(300)
        if (data.view === "list") {
            const view = findChild(list, "rowsView")
            compare(view.height, 750)
            // Rows of 76 px, 8 px apart, at the top: the viewport and 304 px beyond it.
            const expected = Math.ceil((view.height + 304) / 84)
            const made = tableRows(list).length
            verify(made >= expected - 1 && made <= expected + 1, "table delegates: " + made)
        } else {
            const view = findChild(list, "cards")
            const rows = Math.ceil((view.height + view.cellHeight) / view.cellHeight)
            const made = gridCards(list).length
            verify(made >= (rows - 1) * view.columns && made <= (rows + 1) * view.columns,
                   "grid delegates: " + made + " for " + rows + " rows of " + view.columns)
        }
        compare(nester.callCount("jobPreview") > 0, true)
        verify(nester.callCount("jobPreview") < 60, "previews read only for built delegates")
    }

    function test_destroyWhileBuilding_data() {
        return [
            { tag: "table", view: "list" },
            { tag: "grid", view: "grid" }
        ]
    }

    // As the page router does it: the loader drops the page while the views still create
    // the delegates of their look-ahead in the background.
    function test_destroyWhileBuilding(data) {
        failOnWarning(/.*/)
        const many = []
        for (let i = 0; i < 500; ++i)
            many.push(entry({ jobId: "job-" + i, name: "Job " + i }))
        nester.savedJobs = many
        pageLoader.active = true
        pageLoader.item.viewMode = data.view
        wait(0)
        pageLoader.active = false
        wait(50)
        compare(pageLoader.item, null)
    }

    function test_plainTextInBothViews_data() {
        return [
            { tag: "table", view: "list" },
            { tag: "grid", view: "grid" }
        ]
    }

    function test_plainTextInBothViews(data) {
        const list = makeList([{ jobId: "a", name: "<b>x</b>", materialSummary: "<i>m</i>",
                                 thicknessSummary: "<u>2</u>", configSheetCount: 1,
                                 configSheetW: 10, configSheetH: 10, status: "<s>odd</s>" }],
                              { viewMode: data.view, demoCatalogue: [] })
        const delegate = data.view === "list" ? tableRows(list)[0] : gridCards(list)[0]
        const texts = textsUnder(delegate, [])
        verify(texts.length > 5)
        for (let i = 0; i < texts.length; ++i)
            compare(texts[i].textFormat, Text.PlainText, "text " + texts[i].text)
        verify(texts.some(t => t.text === "<b>x</b>"))
        verify(texts.some(t => t.text.indexOf("<i>m</i>") >= 0))
    }

    function test_longDemoNameKeepsItsLabel() {
        const longName = "Demo job with a name far longer than any name cell of the table can show at once"
        const list = makeList([], { demoCatalogue: [{ name: longName, parts: [], sheets: [] }],
                                    width: 1100 })
        const row = tableRows(list)[0]
        const name = findChild(row, "nameText")
        const label = findChild(row, "demoLabel")
        const cell = findChild(row, "nameCell")
        verify(name.truncated)
        verify(label.visible)
        verify(label.x + label.width <= cell.width, "label within the name cell")
        compare(label.x, name.width + 6)
    }
}
