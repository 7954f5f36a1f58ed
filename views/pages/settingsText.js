.pragma library

// Texts and number readings of the settings page. Pure functions of their arguments, so that
// the page's bindings stay one call each and the rules can be checked by table.

// Nearest whole number, halves up.
function roundHalfUp(x) {
    return Math.floor(Number(x) + 0.5)
}

// The number at the start of `text` (blanks before it allowed, anything after it ignored, so
// "0.2 mm" reads 0.2); NaN when the text does not start with one.
function leadingNumber(text) {
    const match = /^\s*([+-]?(?:\d+(?:\.\d*)?|\.\d+))/.exec(String(text))
    return match ? Number(match[1]) : NaN
}

// The whole number at the start of `text` in base 10; 0 when there is none.
function leadingInteger(text) {
    const n = parseInt(String(text), 10)
    return isNaN(n) ? 0 : n
}

// The position of `value` in `options`, or 0 when it is not there.
function optionIndex(options, value) {
    if (!options)
        return 0
    const i = Array.prototype.indexOf.call(options, value)
    return i < 0 ? 0 : i
}

// The description under the installed version. `u` holds the updater's properties (state,
// updateAvailable, lastChecked, errorString) or is null when there is no updater.
function versionLine(u) {
    if (!u)
        return ""
    if (u.state === "checking")
        return "Checking for updates\u2026"
    if (u.state === "error")
        return String(u.errorString)
    const checked = u.lastChecked ? String(u.lastChecked) : ""
    const current = u.state === "upToDate" || (!u.updateAvailable && checked !== "")
    let line = current ? "You have the latest version." : "Installed version."
    if (checked !== "")
        line += " Last checked " + checked + "."
    return line
}

// "N MB download" for a size in bytes, at least 1 MB; "" for no size.
function downloadSizeText(bytes) {
    const size = Number(bytes)
    if (!(size > 0))
        return ""
    return Math.max(1, roundHalfUp(size / 1048576)) + " MB download"
}

// The description of a known update: release date and size, or the download's progress, or the
// ready note; the release notes after a blank line. `u` as for versionLine, with releaseDate,
// downloadSize, progress and releaseNotes.
function updateSummary(u) {
    if (!u)
        return ""
    let head
    if (u.state === "downloading") {
        head = "Downloading\u2026 " + roundHalfUp(Number(u.progress) * 100) + "%"
    } else if (u.state === "ready") {
        head = "Downloaded and checked. Orbelant will close, update and reopen. "
               + "The system may ask for permission."
    } else {
        const parts = []
        if (u.releaseDate)
            parts.push("Released " + u.releaseDate)
        const size = downloadSizeText(u.downloadSize)
        if (size !== "")
            parts.push(size)
        head = parts.join(" \u00b7 ")
    }
    if (u.releaseNotes)
        head += "\n\n" + u.releaseNotes
    return head
}

// The pill of a known update.
function updateTag(u) {
    if (!u)
        return ""
    if (u.required)
        return "REQUIRED UPDATE"
    if (u.skipped)
        return "SKIPPED"
    return "1 UPDATE AVAILABLE"
}
