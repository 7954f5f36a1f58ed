.pragma library

// File names of the exports: the name a save dialog proposes, made from the job's name, and
// the name of the file a dialog chose, for the line that reports the write.

// Characters that one of the file systems a shop writes to refuses in a name (the widest set is
// Windows'; "/" and "\" would also make a path of it), and control characters.
var kRefused = /[\\/:*?"<>|\u0000-\u001f\u007f]/g
// Names that Windows keeps for devices, whatever the suffix.
var kDevice = /^(con|prn|aux|nul|com[0-9]|lpt[0-9])$/i
// Well under every file system's limit, with room for the suffix.
var kMaxLength = 120

// `text` made safe as a file name without its suffix: runs of white space become one space,
// refused characters "_", leading dots (a hidden file, "." or "..") and trailing dots and
// spaces go, the name is cut to kMaxLength and a device name gets a "_". Nothing usable left
// gives `fallback`.
function safeFileName(text, fallback) {
    var name = _cleaned(text)
    if (name.length === 0)
        return fallback
    return kDevice.test(name) ? name + "_" : name
}

function _cleaned(text) {
    var name = String(text === undefined || text === null ? "" : text)
    name = name.replace(/\s+/g, " ").replace(kRefused, "_")
    name = name.replace(/^[. ]+/, "").replace(/[. ]+$/, "")
    if (name.length > kMaxLength)
        name = name.slice(0, kMaxLength).replace(/[. ]+$/, "")
    return name
}

// The file name a save dialog proposes: the job's name, then `detail` when given ("report",
// "sheet 3"), then the suffix; `fallback` stands for a job without a usable name.
function proposedName(jobName, detail, suffix, fallback) {
    var base = _cleaned(jobName)
    var name = base.length > 0 ? base : fallback
    if (detail)
        name += " " + detail
    return safeFileName(name, fallback) + "." + suffix
}

// `name` in the folder `folderUrl` as a URL, the form a dialog takes its file in; the name
// alone, escaped, when no folder is known.
function fileUrl(folderUrl, name) {
    var encoded = encodeURIComponent(name)
    var folder = String(folderUrl === undefined || folderUrl === null ? "" : folderUrl)
    if (folder.length === 0)
        return encoded
    return folder.replace(/\/+$/, "") + "/" + encoded
}

// The name of the file a URL points at, unescaped: "file:///tmp/a%20b.dxf" gives "a b.dxf".
function fileNameOf(url) {
    var text = String(url === undefined || url === null ? "" : url)
    var last = text.slice(text.lastIndexOf("/") + 1)
    try {
        return decodeURIComponent(last)
    } catch (e) {
        return last
    }
}
