.pragma library

// A made-up nest result in the form the controller publishes (`resultSheets`): shop parts with
// holes packed shelf by shelf onto 3000 × 1500 sheets, the first layout cut on three sheets, so
// the gallery pages show real drawing loads, part colours, holes and the repeat badge.

function circle(cx, cy, r, n, clockwise) {
    var ring = []
    for (var i = 0; i < n; ++i) {
        var a = (clockwise ? 1 : -1) * 2 * Math.PI * i / n
        ring.push(cx + r * Math.cos(a), cy + r * Math.sin(a))
    }
    return ring
}

function rect(x, y, w, h) {
    return [x, y, x + w, y, x + w, y + h, x, y + h]
}

function area(ring) {
    var n = ring.length / 2, s = 0
    for (var i = 0; i < n; ++i) {
        var j = (i + 1) % n
        s += ring[2 * i] * ring[2 * j + 1] - ring[2 * j] * ring[2 * i + 1]
    }
    return Math.abs(s) / 2
}

// Part shapes at the origin: width, height, contour and holes.
var kinds = [
    { name: "Flange DN80", key: "a1f0c3", w: 160, h: 160, make: function (x, y) {
        var holes = [circle(x + 80, y + 80, 32, 40, false)]
        for (var b = 0; b < 4; ++b) {
            var t = Math.PI / 4 + b * Math.PI / 2
            holes.push(circle(x + 80 + 58 * Math.cos(t), y + 80 + 58 * Math.sin(t), 7, 16, true))
        }
        return { contour: circle(x + 80, y + 80, 80, 72, true), holes: holes }
    } },
    { name: "Angle bracket", key: "b27d11", w: 240, h: 150, make: function (x, y) {
        return { contour: [x, y, x + 60, y, x + 60, y + 90, x + 240, y + 90, x + 240, y + 150,
                           x, y + 150],
                 holes: [circle(x + 30, y + 30, 9, 20, true), circle(x + 190, y + 120, 9, 20, true)] }
    } },
    { name: "Base plate 300", key: "c9e402", w: 300, h: 180, make: function (x, y) {
        return { contour: rect(x, y, 300, 180),
                 holes: [rect(x + 40, y + 60, 90, 24), rect(x + 170, y + 60, 90, 24),
                         circle(x + 150, y + 135, 18, 28, true)] }
    } },
    { name: "Gusset", key: "d00a7e", w: 150, h: 150, make: function (x, y) {
        return { contour: [x, y, x + 150, y + 150, x, y + 150], holes: [] }
    } },
    { name: "Cover strip", key: "e5512b", w: 620, h: 70, make: function (x, y) {
        return { contour: rect(x, y, 620, 70),
                 holes: [circle(x + 40, y + 35, 8, 16, true), circle(x + 580, y + 35, 8, 16, true)] }
    } },
    { name: "Tab", key: "f61c88", w: 44, h: 26, make: function (x, y) {
        return { contour: rect(x, y, 44, 26), holes: [] }
    } }
]

// One sheet packed with the kinds in `mix` (indices into kinds, repeated in order).
function packSheet(index, name, mix, count, gap) {
    var W = 3000, H = 1500
    var groups = []
    var x = 10, y = 10, rowH = 0, used = 0
    for (var i = 0; i < count; ++i) {
        var k = kinds[mix[i % mix.length]]
        if (x + k.w > W - 10) {
            x = 10
            y += rowH + gap
            rowH = 0
        }
        if (y + k.h > H - 10)
            break
        var shape = k.make(x, y)
        var net = area(shape.contour)
        for (var h = 0; h < shape.holes.length; ++h)
            net -= area(shape.holes[h])
        used += net
        groups.push({ name: k.name, key: k.key, contour: shape.contour, holes: shape.holes })
        x += k.w + gap
        rowH = Math.max(rowH, k.h)
    }
    var counts = {}
    for (var g = 0; g < groups.length; ++g)
        counts[groups[g].key] = (counts[groups[g].key] || 0) + 1
    var partMix = []
    for (var j = 0; j < kinds.length; ++j) {
        if (counts[kinds[j].key])
            partMix.push({ key: kinds[j].key, partId: kinds[j].key, name: kinds[j].name,
                           count: counts[kinds[j].key], nested: counts[kinds[j].key],
                           requested: -1 })
    }
    partMix.sort(function (a, b) { return a.name < b.name ? -1 : a.name > b.name ? 1 : 0 })
    return { index: index + 1, name: name, width: W, height: H, material: "S235", thickness: 3,
             parts: groups.length, partArea: used, utilization: Math.min(1, used / (W * H)),
             groups: groups, partMix: partMix }
}

// `count` sheets (at most 6): sheets 0–2 one layout, then three layouts of their own.
function result(count) {
    var list = []
    var layouts = [
        { mix: [0, 1, 2, 3, 1, 5, 5, 4], count: 80, gap: 12 },
        { mix: [2, 4, 0, 5, 5, 5], count: 60, gap: 14 },
        { mix: [1, 3, 3, 5, 0], count: 70, gap: 16 },
        { mix: [0, 5, 3], count: 24, gap: 30 }
    ]
    var plan = [0, 0, 0, 1, 2, 3]
    var n = Math.min(count === undefined ? 6 : count, plan.length)
    var nestOf = [], seen = []
    for (var i = 0; i < n; ++i) {
        var L = layouts[plan[i]]
        var sheet = packSheet(i, i === 0 ? "Stock 3000" : "Stock 3000 (#" + (i + 1) + ")",
                              L.mix, L.count, L.gap)
        if (seen.indexOf(plan[i]) < 0)
            seen.push(plan[i])
        sheet.nestNo = seen.indexOf(plan[i]) + 1
        sheet.nestFirst = plan.indexOf(plan[i]) === i
        list.push(sheet)
    }
    for (var s = 0; s < list.length; ++s) {
        var qty = 0
        for (var t = 0; t < list.length; ++t)
            qty += list[t].nestNo === list[s].nestNo ? 1 : 0
        list[s].nestQty = qty
        list[s].nestCount = seen.length
    }
    return list
}
