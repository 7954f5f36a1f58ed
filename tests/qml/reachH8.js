.pragma library

// Geometry probes for the page-fit tests: where an item shows inside another, whether two shown
// items overlap, and which controls and texts a page shows. Items are walked through their
// visual children; a control's own insides (indicators, its text field) are not walked.

// The item's bounding box in `target`'s coordinates, rotation included.
function rectIn(item, target) {
    const corners = [[0, 0], [item.width, 0], [0, item.height], [item.width, item.height]]
    let x0 = Infinity, y0 = Infinity, x1 = -Infinity, y1 = -Infinity
    for (const c of corners) {
        const p = item.mapToItem(target, c[0], c[1])
        x0 = Math.min(x0, p.x)
        y0 = Math.min(y0, p.y)
        x1 = Math.max(x1, p.x)
        y1 = Math.max(y1, p.y)
    }
    return { x: x0, y: y0, w: x1 - x0, h: y1 - y0 }
}

// The part of a text item that carries ink: its painted size placed by its alignment, so that a
// label stretched across a row does not count as covering the whole row.
function textRectIn(text, target) {
    const box = rectIn(text, target)
    if (text.rotation !== 0)
        return box
    const w = Math.min(text.width, text.paintedWidth)
    const h = Math.min(text.height, text.paintedHeight)
    let dx = 0
    if (text.horizontalAlignment === Text_AlignRight)
        dx = text.width - w
    else if (text.horizontalAlignment === Text_AlignHCenter)
        dx = (text.width - w) / 2
    let dy = 0
    if (text.verticalAlignment === Text_AlignBottom)
        dy = text.height - h
    else if (text.verticalAlignment === Text_AlignVCenter)
        dy = (text.height - h) / 2
    return { x: box.x + dx, y: box.y + dy, w: w, h: h }
}

// Qt's alignment flags, which a library script cannot read from the Text type.
var Text_AlignRight = 0x2
var Text_AlignHCenter = 0x4
var Text_AlignBottom = 0x40
var Text_AlignVCenter = 0x80

// True when `inner` lies inside `outer`, allowing `slack` pixels for rounding.
function inside(inner, outer, slack) {
    const s = slack === undefined ? 0.5 : slack
    return inner.x >= outer.x - s && inner.y >= outer.y - s
            && inner.x + inner.w <= outer.x + outer.w + s
            && inner.y + inner.h <= outer.y + outer.h + s
}

// The area two rectangles share, in square pixels; touching edges share none.
function overlapArea(a, b) {
    const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x)
    const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y)
    return w > 0.5 && h > 0.5 ? w * h : 0
}

function describe(r) {
    return "(" + Math.round(r.x) + ", " + Math.round(r.y) + ", " + Math.round(r.w) + " × "
            + Math.round(r.h) + ")"
}

// A Quick Controls control the user works: a button or box, a spin box, a combo box or a text
// field. Scroll bars and plain containers are not.
function isControl(it) {
    if (typeof it.focusPolicy !== "number")
        return false
    if (it.orientation !== undefined && it.policy !== undefined)
        return false
    return it.checkable !== undefined || it.stepSize !== undefined
            || it.currentIndex !== undefined || it.placeholderText !== undefined
}

// An icon of the icon set (an action on a card is one).
function isIcon(it) {
    return typeof it.kind === "string" && it.kind !== "" && it.sources !== undefined
}

// A text item with something to show.
function isText(it) {
    return it.text !== undefined && it.font !== undefined && it.paintedWidth !== undefined
            && typeof it.text === "string" && it.text.trim() !== "" && it.focusPolicy === undefined
}

// The shown controls, texts and icons under `root`, each as { item, kind, rect } in `target`'s
// coordinates. Hidden, transparent or empty items are left out with what they hold.
function shownItems(root, target) {
    const out = []
    const walk = it => {
        if (!it.visible || it.opacity === 0 || it.width <= 0 || it.height <= 0)
            return
        if (isControl(it)) {
            out.push({ item: it, kind: "control", rect: rectIn(it, target) })
            return
        }
        if (isText(it))
            out.push({ item: it, kind: "text", rect: textRectIn(it, target) })
        else if (isIcon(it))
            out.push({ item: it, kind: "icon", rect: rectIn(it, target) })
        for (let i = 0; i < it.children.length; ++i)
            walk(it.children[i])
    }
    for (let i = 0; i < root.children.length; ++i)
        walk(root.children[i])
    return out
}

function nameOf(entry) {
    const it = entry.item
    const label = it.objectName !== "" ? it.objectName : it.text !== undefined ? "\"" + it.text + "\""
                                                                               : String(it)
    return entry.kind + " " + label + " " + describe(entry.rect)
}

// Pairs of shown items that overlap: "a / b" texts, empty when none do.
function overlaps(entries) {
    const found = []
    for (let i = 0; i < entries.length; ++i) {
        for (let j = i + 1; j < entries.length; ++j) {
            if (overlapArea(entries[i].rect, entries[j].rect) > 0)
                found.push(nameOf(entries[i]) + " / " + nameOf(entries[j]))
        }
    }
    return found
}

// The entries that do not lie inside `area`.
function outside(entries, area) {
    return entries.filter(e => !inside(e.rect, area)).map(nameOf)
}

// The controls whose own value or caption does not fit inside them: a clipped text runs past
// the room the control's padding leaves and is cut, or an unclipped one runs half-way into that
// padding, where a spin box draws its − and + (and would be drawn over them).
function cutValues(entries) {
    const out = []
    for (const e of entries) {
        if (e.kind !== "control")
            continue
        const c = e.item.contentItem
        if (!c || c.contentWidth === undefined || c.text === undefined || String(c.text) === "")
            continue
        let room = c.width - (c.leftPadding || 0) - (c.rightPadding || 0)
        if (!c.clip)
            room += ((e.item.leftPadding || 0) + (e.item.rightPadding || 0)) / 2
        if (c.contentWidth > room + 0.5)
            out.push(nameOf(e) + " shows \"" + c.text + "\" " + Math.round(c.contentWidth)
                     + " px wide in " + Math.round(room))
    }
    return out
}
