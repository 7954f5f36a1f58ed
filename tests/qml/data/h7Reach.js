.pragma library

// Whether the user can see and reach an item of a page: the clips above it, a scroll area
// counted as all that it scrolls to, and plain overlap of two items.

// Slack for the sub-pixel positions of centred and fractional layouts.
const tolerance = 0.5

// The bounding box of `item` in `other`'s coordinates; a rotated item counts as its turned box.
function rectIn(item, other) {
    const corners = [item.mapToItem(other, 0, 0), item.mapToItem(other, item.width, 0),
                     item.mapToItem(other, 0, item.height),
                     item.mapToItem(other, item.width, item.height)]
    const xs = corners.map(c => c.x)
    const ys = corners.map(c => c.y)
    const x = Math.min.apply(null, xs)
    const y = Math.min.apply(null, ys)
    return { x: x, y: y, width: Math.max.apply(null, xs) - x, height: Math.max.apply(null, ys) - y }
}

function fits(r, width, height) {
    return r.x >= -tolerance && r.y >= -tolerance
            && r.x + r.width <= width + tolerance && r.y + r.height <= height + tolerance
}

function isFlickable(item) {
    return item.contentItem !== undefined && item.contentHeight !== undefined
            && item.flickableDirection !== undefined
}

function holdsBar(item, orientation) {
    const kids = item ? item.children : []
    for (let i = 0; i < kids.length; ++i) {
        const k = kids[i]
        if ("policy" in k && "orientation" in k && "position" in k && k.orientation === orientation)
            return true
    }
    return false
}

// Whether `flick` has a scroll bar of `orientation` (Qt.Horizontal 1, Qt.Vertical 2), its own
// or one standing beside it: only then does the user have a way to what lies past its edge.
function scrollsAlong(flick, orientation) {
    return holdsBar(flick, orientation) || holdsBar(flick.parent, orientation)
}

function fitsAlong(start, length, size) {
    return start >= -tolerance && start + length <= size + tolerance
}

// The first item from `item`'s parent up to `page` (included) that hides part of it, or null.
// A clipping item hides what lies outside its bounds. A scroll area with a scroll bar hides,
// along that bar, only what lies outside the content it scrolls over, and from there up the
// scroll area stands for the item.
function hiddenBy(item, page) {
    let subject = item
    for (let a = item.parent; a; a = a.parent) {
        if (isFlickable(a)) {
            const alongX = scrollsAlong(a, 1)
            const alongY = scrollsAlong(a, 2)
            const r = rectIn(subject, a.contentItem)
            const v = rectIn(subject, a)
            const okX = alongX ? fitsAlong(r.x, r.width, Math.max(a.width, a.contentWidth))
                               : !a.clip || fitsAlong(v.x, v.width, a.width)
            const okY = alongY ? fitsAlong(r.y, r.height, Math.max(a.height, a.contentHeight))
                               : !a.clip || fitsAlong(v.y, v.height, a.height)
            if (!okX || !okY)
                return a
            if (alongX || alongY)
                subject = a
        } else if (a.clip || a === page) {
            if (!fits(rectIn(subject, a), a.width, a.height))
                return a
        }
        if (a === page)
            break
    }
    return null
}

function shown(item, page) {
    for (let a = item; a && a !== page; a = a.parent) {
        if (!a.visible || a.opacity === 0)
            return false
    }
    return item.width > 0 && item.height > 0
}

// Everything a user presses or types into: mouse areas, buttons, fields, combo boxes.
function isControl(item) {
    return ("pressed" in item && ("containsMouse" in item || "hovered" in item))
            || "cursorPosition" in item
}

// Shown controls and texts under `root`, depth first.
function collect(root, page, out) {
    const kids = root.children
    for (let i = 0; i < kids.length; ++i) {
        const k = kids[i]
        if (!k.visible)
            continue
        if (shown(k, page) && (isControl(k) || (typeof k.text === "string" && k.text !== ""
                                                && "elide" in k)))
            out.push(k)
        collect(k, page, out)
    }
    return out
}

function describe(item) {
    const name = item.objectName !== "" ? item.objectName : String(item).split("(")[0]
    const text = typeof item.text === "string" ? item.text.replace(/[^\x20-\x7e]/g, "~") : ""
    return text !== "" ? name + " '" + text + "'" : name
}

// A line for every shown control or text of `page` that a clip or the page's edge hides.
function unreachable(page) {
    const out = []
    const items = collect(page, page, [])
    for (let i = 0; i < items.length; ++i) {
        const by = hiddenBy(items[i], page)
        if (by) {
            const r = rectIn(items[i], by)
            out.push(describe(items[i]) + " hidden by " + describe(by) + " at "
                     + [r.x, r.y, r.width, r.height].map(Math.round).join(",") + " in "
                     + [by.width, by.height].map(Math.round).join(","))
        }
    }
    return out
}

function overlap(a, b, root) {
    const ra = rectIn(a, root)
    const rb = rectIn(b, root)
    return Math.min(ra.x + ra.width, rb.x + rb.width) - Math.max(ra.x, rb.x) > tolerance
            && Math.min(ra.y + ra.height, rb.y + rb.height) - Math.max(ra.y, rb.y) > tolerance
}

// Whether `inner` lies wholly inside `outer`.
function inside(inner, outer) {
    return fits(rectIn(inner, outer), outer.width, outer.height)
}
