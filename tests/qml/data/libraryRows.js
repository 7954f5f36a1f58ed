.pragma library

// Library rows for the parts library page tests, with the importer's keys.

// A 40 × 30 rectangle as the importer prepares its preview.
const square = { previewPath: "M0 0 L1000 0 L1000 750 L0 750 Z", previewWidth: 1000, previewHeight: 750 }

// Row `i` with the given status; `extra` overrides any key.
function row(i, status, selected, extra) {
    const failed = status === "failed"
    const r = { partId: "id" + i, name: "Part " + i, fileName: "part-" + i + ".dxf",
                partStatus: status, statusNote: failed ? "No closed contours found" : "",
                qty: 1, material: "Mild Steel", thickness: "2 mm",
                widthMm: failed ? 0 : 40, heightMm: failed ? 0 : 30,
                selected: selected === true, previewPath: failed ? "" : square.previewPath,
                previewWidth: failed ? 0 : square.previewWidth,
                previewHeight: failed ? 0 : square.previewHeight }
    for (const key in extra)
        r[key] = extra[key]
    return r
}

// Statuses by letter: l loaded, i issues, f failed; an upper-case letter is ticked.
function library(letters) {
    const out = []
    for (let i = 0; i < letters.length; ++i) {
        const c = letters[i]
        const status = { l: "loaded", i: "issues", f: "failed" }[c.toLowerCase()]
        out.push(row(i, status, c !== c.toLowerCase()))
    }
    return out
}

// The same rows with the selection flag of the listed rows set to `selected`, as the importer's
// setSelectedRows leaves them.
function withSelection(parts, rows, selected) {
    return parts.map((p, i) => rows.indexOf(i) >= 0 ? Object.assign({}, p, { selected: selected }) : p)
}
