import QtQuick 2.15
import QtQuick.Controls.impl 2.15
import "../theme"

// One tinted icon of the compiled-in set, named by its kind. The drawing is rasterised at
// the size actually shown and painted in `color`, so one file serves every state and theme.
IconImage {
    id: root

    property string kind: ""

    readonly property var sources: ({
        // nav rail
        "home": "qrc:/icons/nav/home.svg",
        "jobs": "qrc:/icons/nav/jobs.svg",
        "parts": "qrc:/icons/nav/parts.svg",
        "sheets": "qrc:/icons/nav/sheets.svg",
        "nesting": "qrc:/icons/nav/nesting.svg",
        "settings": "qrc:/icons/nav/settings.svg",
        // window chrome
        "sun": "qrc:/icons/chrome/sun.svg",
        "moon": "qrc:/icons/chrome/moon.svg",
        "minimize": "qrc:/icons/chrome/minimize.svg",
        "maximize": "qrc:/icons/chrome/maximize.svg",
        "restore": "qrc:/icons/chrome/restore.svg",
        "close": "qrc:/icons/chrome/close.svg",
        "help": "qrc:/icons/chrome/help.svg",
        // workflow stepper
        "import": "qrc:/icons/workflow/import.svg",
        "export": "qrc:/icons/workflow/export.svg",
        "sheet": "qrc:/icons/workflow/sheet.svg",
        "nest": "qrc:/icons/workflow/nest.svg",
        "review": "qrc:/icons/workflow/review.svg",
        // collection cards
        "star": "qrc:/icons/parts/star.svg",
        "star-filled": "qrc:/icons/parts/star-filled.svg",
        "more": "qrc:/icons/parts/more.svg",
        "add": "qrc:/icons/parts/add-to-job.svg",
        "chevron-down": "qrc:/icons/parts/chevron-down.svg",
        "calendar": "qrc:/icons/parts/calendar.svg",
        "layers": "qrc:/icons/parts/layers.svg",
        // nesting toolbar group headers
        "clock": "qrc:/icons/nesting/clock.svg",
        "spacing": "qrc:/icons/nesting/spacing.svg",
        "trash": "qrc:/icons/parts/trash.svg",
        "alert": "qrc:/icons/parts/alert.svg",
        "check-square": "qrc:/icons/parts/check-square.svg",
        "edit": "qrc:/icons/parts/rename.svg",
        "file-plus": "qrc:/icons/parts/file-plus.svg",
        // toolbars
        "search": "qrc:/icons/jobs/search.svg",
        "view-grid": "qrc:/icons/jobs/view-grid.svg",
        "view-list": "qrc:/icons/jobs/view-list.svg"
    })

    // Own keys only: an inherited name such as "constructor" is not a kind.
    source: Object.prototype.hasOwnProperty.call(sources, kind) ? sources[kind] : ""
    color: Theme.muted
    width: Theme.iconLg
    height: Theme.iconLg
    sourceSize.width: Math.floor(width)
    sourceSize.height: Math.floor(height)
}
