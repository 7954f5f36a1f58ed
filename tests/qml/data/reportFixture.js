.pragma library

// Made-up parts library rows and result sheets for the report's tests.

function square(x, y, s) {
    return [{ x: x, y: y }, { x: x + s, y: y }, { x: x + s, y: y + s }, { x: x, y: y + s }]
}

// A library row; `extra` adds or overrides fields.
function part(id, name, extra) {
    var p = { partId: id, name: name, widthMm: 120.4, heightMm: 79.6, netArea: 9000,
              totalCut: 600, contourCut: 400, holeCut: 200, holeCount: 2,
              previewPath: "M0 0 L1000 0 L1000 1000 L0 1000 Z M83 83 L250 83 L250 250 L83 250 Z",
              previewWidth: 1000, previewHeight: 1000 }
    for (var k in extra)
        p[k] = extra[k]
    return p
}

function mixEntry(key, name, count, requested, nested) {
    var e = { key: key, name: name, count: count }
    if (requested !== undefined)
        e.requested = requested
    if (nested !== undefined)
        e.nested = nested
    return e
}

// A 3000 × 1500 sheet of 2 mm steel, weighed; `extra` adds or overrides fields.
function sheet(mix, extra) {
    var parts = 0
    for (var i = 0; i < mix.length; ++i)
        parts += mix[i].count
    var s = { index: 1, name: "", width: 3000, height: 1500, utilization: 0.5, parts: parts,
              material: "Steel", thickness: 2, density: 7.85, weightKnown: true,
              sheetWeight: 70.65, partWeight: 35.3, scrapWeight: 35.35, remnantWeight: 0,
              chargedWeight: 70.65, remnantKept: false, nestExtent: 2100, remnant: 900,
              nestEfficiency: 0.714, estSeconds: 100, partMix: mix }
    for (var k in extra)
        s[k] = extra[k]
    return s
}
