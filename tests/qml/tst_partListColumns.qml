import QtQuick
import QtTest
import "qrc:/widgets"

// The table's column system: which optional columns show at a list width, how wide the
// material and name columns are, and that the row then fits the list exactly. Below the width
// of the columns that always show, quantity and status narrow to 76 and 80 px, then the preview
// gives way (the detail pane beside the list shows the part) and the name may narrow to 80 px.
TestCase {
    id: testCase
    name: "PartListColumns"

    Component {
        id: listComponent
        PartList {}
    }

    function test_columns_data() {
        return [
            { tag: "1200", w: 1200, material: 124, gaps: 9, name: 406 },
            { tag: "1000.5", w: 1000.5, material: 110, gaps: 9, name: 220 },
            { tag: "900", w: 900, material: 99, gaps: 9, name: 131 },
            { tag: "887", w: 887, material: 97, gaps: 9, name: 120 },
            { tag: "886", w: 886, material: 0, gaps: 8, name: 228 },
            { tag: "860", w: 860, material: 0, gaps: 8, name: 202 },
            { tag: "778", w: 778, material: 0, gaps: 8, name: 120 },
            { tag: "777", w: 777, material: 0, gaps: 7, name: 197 },
            { tag: "760", w: 760, material: 0, gaps: 7, name: 180 },
            { tag: "700", w: 700, material: 0, gaps: 7, name: 120 },
            { tag: "699", w: 699, material: 0, gaps: 5, name: 299 },
            { tag: "520", w: 520, material: 0, gaps: 5, name: 120 },
            { tag: "519", w: 519, material: 0, gaps: 5, name: 151, narrow: true },
            { tag: "488", w: 488, material: 0, gaps: 5, name: 120, narrow: true },
            { tag: "487", w: 487, material: 0, gaps: 4, name: 195, preview: false },
            { tag: "406", w: 406, material: 0, gaps: 4, name: 114, preview: false },
            { tag: "372", w: 372, material: 0, gaps: 4, name: 80, preview: false },
            { tag: "360", w: 360, material: 0, gaps: 4, name: 80, preview: false },
        ]
    }

    function test_columns(data) {
        const list = createTemporaryObject(listComponent, testCase)
        list.width = data.w
        compare(list.colMaterial, data.material)
        compare(list.visibleGaps, data.gaps)
        compare(list.colName, data.name)
        compare(list.showMaterial, data.material > 0)
        compare(list.showThickness, data.gaps >= 8)
        compare(list.showDims, data.gaps >= 7)
        compare(list.showPreview, data.preview !== false)
        const narrow = data.preview === false || data.narrow === true
        compare([list.colQty, list.colStatus], narrow ? [76, 80] : [92, 96])
        compare(list.columnShown("preview"), data.preview !== false)
        const content = 24 + list.colCheck + (list.showPreview ? list.colPreview : 0)
                        + list.colName + list.colMaterial
                        + (list.showThickness ? list.colThickness : 0)
                        + (list.showDims ? list.colDimX + list.colDimY : 0)
                        + list.colQty + list.colStatus + list.colDelete
                        + list.colGap * list.visibleGaps
        // From 372 up the row is the list's width (to the pixel the name column truncates).
        compare(list.compactMinimum, 372)
        if (data.w >= 372)
            compare(content, Math.trunc(data.w))
        else
            compare(content, 372)
    }

    function test_lengthText_data() {
        return [
            { tag: "one decimal", v: 1880.25, text: "1880.3 mm" },
            { tag: "whole", v: 12, text: "12.0 mm" },
            { tag: "zero", v: 0, text: "\u2014" },
            { tag: "negative", v: -3, text: "\u2014" },
            { tag: "missing", v: undefined, text: "\u2014" },
            { tag: "null", v: null, text: "\u2014" },
        ]
    }

    function test_lengthText(data) {
        const list = createTemporaryObject(listComponent, testCase)
        compare(list.mm(data.v), data.text)
    }
}
