.pragma library

// A part's name with the tag that tells it from the other parts of its name, as one text:
// "Gusset #2", or the name alone for a name of its own. Parts keep the names they were given;
// the tag is only ever shown beside them. `part` is a row or part-mix map with "name" and
// "nameTag".
function tagged(part) {
    if (!part)
        return ""
    var name = part.name === undefined || part.name === null ? "" : String(part.name)
    var tag = Number(part.nameTag)
    return isFinite(tag) && tag > 0 ? name + " #" + Math.floor(tag) : name
}
