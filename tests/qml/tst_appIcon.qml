import QtQuick
import QtQuick.Layouts
import QtTest
import "qrc:/theme"
import "qrc:/ui"

TestCase {
    id: testCase
    name: "AppIcon"
    width: 400
    height: 300
    when: windowShown
    visible: true   // the tint is read back from the rendered window

    Component { id: iconComponent; AppIcon {} }

    Component {
        id: rowComponent
        RowLayout {
            property alias icon: cell
            AppIcon { id: cell; kind: "home"; Layout.preferredWidth: 15; Layout.preferredHeight: 15 }
        }
    }

    function cleanup() { Theme.darkMode = false }

    function test_kind_data() {
        return [
            { tag: "home", url: "qrc:/icons/nav/home.svg" },
            { tag: "jobs", url: "qrc:/icons/nav/jobs.svg" },
            { tag: "parts", url: "qrc:/icons/nav/parts.svg" },
            { tag: "sheets", url: "qrc:/icons/nav/sheets.svg" },
            { tag: "nesting", url: "qrc:/icons/nav/nesting.svg" },
            { tag: "settings", url: "qrc:/icons/nav/settings.svg" },
            { tag: "sun", url: "qrc:/icons/chrome/sun.svg" },
            { tag: "moon", url: "qrc:/icons/chrome/moon.svg" },
            { tag: "minimize", url: "qrc:/icons/chrome/minimize.svg" },
            { tag: "maximize", url: "qrc:/icons/chrome/maximize.svg" },
            { tag: "restore", url: "qrc:/icons/chrome/restore.svg" },
            { tag: "close", url: "qrc:/icons/chrome/close.svg" },
            { tag: "help", url: "qrc:/icons/chrome/help.svg" },
            { tag: "import", url: "qrc:/icons/workflow/import.svg" },
            { tag: "export", url: "qrc:/icons/workflow/export.svg" },
            { tag: "sheet", url: "qrc:/icons/workflow/sheet.svg" },
            { tag: "nest", url: "qrc:/icons/workflow/nest.svg" },
            { tag: "review", url: "qrc:/icons/workflow/review.svg" },
            { tag: "star", url: "qrc:/icons/parts/star.svg" },
            { tag: "star-filled", url: "qrc:/icons/parts/star-filled.svg" },
            { tag: "more", url: "qrc:/icons/parts/more.svg" },
            { tag: "add", url: "qrc:/icons/parts/add-to-job.svg" },
            { tag: "chevron-down", url: "qrc:/icons/parts/chevron-down.svg" },
            { tag: "calendar", url: "qrc:/icons/parts/calendar.svg" },
            { tag: "layers", url: "qrc:/icons/parts/layers.svg" },
            { tag: "clock", url: "qrc:/icons/nesting/clock.svg" },
            { tag: "spacing", url: "qrc:/icons/nesting/spacing.svg" },
            { tag: "trash", url: "qrc:/icons/parts/trash.svg" },
            { tag: "alert", url: "qrc:/icons/parts/alert.svg" },
            { tag: "check-square", url: "qrc:/icons/parts/check-square.svg" },
            { tag: "edit", url: "qrc:/icons/parts/rename.svg" },
            { tag: "file-plus", url: "qrc:/icons/parts/file-plus.svg" },
            { tag: "search", url: "qrc:/icons/jobs/search.svg" },
            { tag: "view-grid", url: "qrc:/icons/jobs/view-grid.svg" },
            { tag: "view-list", url: "qrc:/icons/jobs/view-list.svg" }
        ]
    }

    function test_kind(data) {
        const icon = createTemporaryObject(iconComponent, testCase, { kind: data.tag })
        compare(String(icon.source), data.url)
        tryCompare(icon, "status", Image.Ready)
        compare(icon.width, 22)
        compare(icon.height, 22)
    }

    function test_theTableHoldsNoOtherKind() {
        const icon = createTemporaryObject(iconComponent, testCase)
        compare(Object.keys(icon.sources).length, test_kind_data().length)
    }

    function test_unknownKindIsABlankItemOfTheSameSize_data() {
        return [
            { tag: "no kind", props: {} },
            { tag: "empty", props: { kind: "" } },
            { tag: "other case", props: { kind: "Home" } },
            { tag: "partial", props: { kind: "star-" } },
            { tag: "trailing space", props: { kind: "home " } },
            { tag: "file name", props: { kind: "rename" } },
            { tag: "inherited name", props: { kind: "constructor" } }
        ]
    }

    function test_unknownKindIsABlankItemOfTheSameSize(data) {
        const icon = createTemporaryObject(iconComponent, testCase, data.props)
        compare(String(icon.source), "")
        compare(icon.status, Image.Null)
        compare(icon.width, 22)
        compare(icon.height, 22)
    }

    function test_aChangeOfKindSwapsTheDrawing() {
        const icon = createTemporaryObject(iconComponent, testCase, { kind: "sun" })
        tryCompare(icon, "status", Image.Ready)
        icon.kind = "moon"
        compare(String(icon.source), "qrc:/icons/chrome/moon.svg")
        icon.kind = "nothing"
        compare(String(icon.source), "")
    }

    function test_rasterisedAtTheSizeTheLayoutGives() {
        const row = createTemporaryObject(rowComponent, testCase)
        const icon = row.icon
        tryCompare(icon, "status", Image.Ready)
        compare(icon.width, 15)
        compare(icon.height, 15)
        compare(icon.sourceSize.width, 15)
        compare(icon.sourceSize.height, 15)
    }

    Component { id: fractionalComponent; AppIcon { kind: "home"; width: 26.8; height: 19.5 } }

    function test_fractionalSizesAreCutToWholePixels() {
        const icon = createTemporaryObject(fractionalComponent, testCase)
        compare(icon.sourceSize.width, 26)
        compare(icon.sourceSize.height, 19)
    }

    function test_defaultTintIsTheMutedToken() {
        const icon = createTemporaryObject(iconComponent, testCase)
        compare(icon.color, Theme.muted)
        Theme.darkMode = true
        compare(String(icon.color), "#96a7c4")
    }

    // Drawn pixels take the tint, whatever the file's own colour, and the faint rear frame of
    // "restore" stays fainter than its front frame. Drawn over black, so a pixel's channels
    // are the tint times its coverage.
    Component {
        id: backdropComponent
        Rectangle {
            property alias icon: tinted
            width: 40; height: 40   // two pixels per unit of the 20-unit canvas
            color: "black"
            AppIcon { id: tinted; kind: "restore"; anchors.fill: parent }
        }
    }

    function test_theTintPaintsTheDrawing_data() {
        return [ { tag: "red", tint: "#ff0000" }, { tag: "white", tint: "#ffffff" },
                 { tag: "primary", tint: "#0877ff" } ]
    }

    function test_theTintPaintsTheDrawing(data) {
        const backdrop = createTemporaryObject(backdropComponent, testCase)
        backdrop.icon.color = data.tint
        tryCompare(backdrop.icon, "status", Image.Ready)
        waitForRendering(backdrop)
        let image = grabImage(backdrop)
        const front = image.pixel(9, 23)   // left edge of the front square
        const rear = image.pixel(31, 17)   // right edge of the rear square
        const want = Qt.color(data.tint)
        fuzzyCompare(front.r, want.r, 0.03)
        fuzzyCompare(front.g, want.g, 0.03)
        fuzzyCompare(front.b, want.b, 0.03)
        const strongest = Math.max(want.r, want.g, want.b)
        const ratio = Math.max(rear.r, rear.g, rear.b) / strongest
        verify(ratio > 0.45 && ratio < 0.65, "rear frame at " + ratio + " of the tint")

        // Another tint repaints the same drawing at once.
        backdrop.icon.color = "#00ff00"
        waitForRendering(backdrop)
        image = grabImage(backdrop)
        fuzzyCompare(image.pixel(9, 23).g, 1.0, 0.03)
        fuzzyCompare(image.pixel(9, 23).r, 0.0, 0.03)
        compare(backdrop.icon.status, Image.Ready)
    }
}
