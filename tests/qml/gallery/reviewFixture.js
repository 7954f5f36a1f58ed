.pragma library
.import "resultFixture.js" as Base

// Made-up finished jobs for the review page: the shelf-packed sheets of resultFixture with the
// figures a finished run adds (cut length and time, weights, margins, layout grouping).

function perimeter(ring) {
    var n = ring.length / 2, s = 0
    for (var i = 0; i < n; ++i) {
        var j = (i + 1) % n
        s += Math.hypot(ring[2 * j] - ring[2 * i], ring[2 * j + 1] - ring[2 * i + 1])
    }
    return s
}

function finish(sheet, weighed) {
    var cut = 0
    for (var g = 0; g < sheet.groups.length; ++g) {
        cut += perimeter(sheet.groups[g].contour)
        var holes = sheet.groups[g].holes || []
        for (var h = 0; h < holes.length; ++h)
            cut += perimeter(holes[h])
    }
    sheet.cutLength = cut
    sheet.estSeconds = cut / 30
    sheet.marginTop = 10
    sheet.marginRight = 10
    sheet.marginBottom = 10
    sheet.marginLeft = 10
    // 3 mm mild steel, 7.85 g/cm³.
    var kgPerMm2 = 3 * 7.85e-6
    sheet.weightKnown = weighed
    sheet.sheetWeight = sheet.width * sheet.height * kgPerMm2
    sheet.partWeight = sheet.partArea * kgPerMm2
    sheet.chargedWeight = sheet.sheetWeight
    return sheet
}

var layouts = [
    { mix: [0, 1, 2, 3, 1, 5, 5, 4], count: 80, gap: 12 },
    { mix: [2, 4, 0, 5, 5, 5], count: 60, gap: 14 },
    { mix: [1, 3, 3, 5, 0], count: 70, gap: 16 },
    { mix: [4, 2, 1], count: 40, gap: 12 },
    { mix: [0, 5, 3], count: 24, gap: 30 },
    { mix: [3, 3, 1], count: 30, gap: 20 },
    { mix: [2, 2, 5], count: 22, gap: 18 },
    { mix: [1, 0], count: 16, gap: 24 },
    { mix: [5], count: 40, gap: 20 }
]

// A job cut as `repeats[k]` sheets of layout k, in order; sheets of one layout are identical.
function job(repeats, weighed) {
    var list = []
    var nestCount = repeats.length
    for (var k = 0; k < repeats.length; ++k) {
        var L = layouts[k % layouts.length]
        for (var r = 0; r < repeats[k]; ++r) {
            var i = list.length
            var sheet = Base.packSheet(i, i === 0 ? "Stock 3000" : "Stock 3000 (#" + (i + 1) + ")",
                                       L.mix, L.count, L.gap)
            sheet.nestNo = k + 1
            sheet.nestQty = repeats[k]
            sheet.nestCount = nestCount
            sheet.nestFirst = r === 0
            list.push(finish(sheet, weighed === undefined ? true : weighed))
        }
    }
    return list
}
