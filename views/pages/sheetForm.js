.pragma library

// Pure rules of the sheet form: generated names, material codes, the name-collision message,
// the scaled spin-box values of thickness and density, and the standard-size list.

// "Sheet N" with the lowest N from 1 up that no name in `names` already uses. Only names that
// are exactly the word Sheet, blanks and digits count; "Sheet 007" uses 7.
function nextSheetName(names) {
    const used = {}
    const list = names || []
    for (let i = 0; i < list.length; ++i) {
        const m = /^\s*sheet\s+(\d+)\s*$/i.exec(String(list[i]))
        if (m)
            used[parseInt(m[1], 10)] = true
    }
    let n = 1
    while (used[n])
        ++n
    return "Sheet " + n
}

// The short code stored with a preset: the upper-case initials of a material of two or more
// words, the material itself otherwise.
function shortFor(material) {
    const text = material === undefined || material === null ? "" : String(material)
    const pieces = text.split(" ")
    if (pieces.length < 2)
        return text
    return pieces.map(p => p.charAt(0)).join("").toUpperCase()
}

// The message for a typed name that another preset already carries (trimmed, ignoring case),
// or "". The preset being edited never collides with itself; a blank name is no error.
function nameCollision(presets, typed, editingId) {
    const name = String(typed === undefined || typed === null ? "" : typed).trim()
    if (name === "")
        return ""
    const lower = name.toLowerCase()
    const list = presets || []
    for (let i = 0; i < list.length; ++i) {
        const p = list[i]
        if (!p || String(p.presetId) === editingId && editingId !== "")
            continue
        const other = p.name === undefined || p.name === null ? "" : String(p.name)
        if (other.trim().toLowerCase() === lower)
            return "A sheet called \u201C" + name + "\u201D already exists."
    }
    return ""
}

// The message for margins that leave no usable area on a sheet of length × width mm (the
// drawing warns with the same words), or "". A sheet without a size has no margin message:
// its size is the fault.
function marginsError(length, width, top, right, bottom, left) {
    if (!(length > 0) || !(width > 0))
        return ""
    if (length - left - right > 0 && width - top - bottom > 0)
        return ""
    return "These margins leave no usable area on a " + Math.round(length) + " \u00D7 "
            + Math.round(width) + " sheet."
}

// x * scale to the nearest whole number, halves upward, without the binary noise of the
// product (1.005 * 100 is 100.49999…).
function scaled(x, scale) {
    return Math.floor(Number((x * scale).toPrecision(12)) + 0.5)
}

// The decimal number a text starts with, or 0.
function leadingNumber(text) {
    const m = /^\s*(\d+(?:\.\d*)?|\.\d+)/.exec(String(text === undefined || text === null ? "" : text))
    return m ? Number(m[1]) : 0
}

// A typed number, with a comma read as the decimal point; 0 when it cannot be read.
function typedNumber(text) {
    const t = String(text === undefined || text === null ? "" : text).trim().replace(",", ".")
    if (!/^(\d+(\.\d*)?|\.\d+)$/.test(t))
        return 0
    return Number(t)
}

// Thickness is held in hundredths of a millimetre so that a typed 1.25 survives.
function thicknessValue(text) { return scaled(leadingNumber(text), 100) }
function thicknessTyped(text) { return scaled(typedNumber(text), 100) }

// Hundredths as the thickness text: "3", "1.5", "1.25".
function thicknessText(v) {
    const h = Math.round(v)
    const whole = Math.floor(h / 100)
    const rest = h % 100
    if (rest === 0)
        return String(whole)
    const digits = (rest < 10 ? "0" : "") + rest
    return whole + "." + digits.replace(/0$/, "")
}

// Density is held in thousandths of g/cm³ and shown with two decimals.
function densityValue(d) { return scaled(Number(d) || 0, 1000) }
function densityTyped(text) { return scaled(typedNumber(text), 1000) }

function densityText(v) {
    const h = Math.floor(Math.round(v) / 10 + 0.5)
    const rest = h % 100
    return Math.floor(h / 100) + "." + (rest < 10 ? "0" : "") + rest
}

// Index of the first listed size equal to length × width in either orientation, else -1.
function standardIndex(sizes, length, width) {
    const big = Math.max(length, width)
    const small = Math.min(length, width)
    const list = sizes || []
    for (let i = 0; i < list.length; ++i) {
        const s = list[i]
        if (Math.max(s.length, s.width) === big && Math.min(s.length, s.width) === small)
            return i
    }
    return -1
}

// The list's texts: the labels as they stand for a landscape pair; for a portrait pair the
// size reversed, keeping the trade name from the middle dot on.
function sizeLabels(sizes, portrait) {
    return (sizes || []).map(s => {
        if (!portrait)
            return s.label
        const label = String(s.label)
        const dot = label.indexOf("\u00B7")
        return s.width + " \u00D7 " + s.length + " mm" + (dot >= 0 ? "  " + label.slice(dot) : "")
    })
}
