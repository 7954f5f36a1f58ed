.pragma library

// Geometry checks for the window-size tests: where an item lies on the page, whether the user
// can reach it (on the page or by scrolling the areas that hold it), and whether two items
// share pixels. Every check returns "" when it holds, else a sentence saying what is wrong.

// Half a pixel: layouts place items at fractional positions.
var kTolerance = 0.5

function box(item, ref) {
    var p = item.mapToItem(ref, 0, 0)
    return { x: p.x, y: p.y, w: item.width, h: item.height }
}

function _text(b) {
    return "(" + Math.round(b.x) + ", " + Math.round(b.y) + ", " + Math.round(b.w) + " × "
           + Math.round(b.h) + ")"
}

function _within(inner, outer) {
    return inner.x >= outer.x - kTolerance && inner.y >= outer.y - kTolerance
           && inner.x + inner.w <= outer.x + outer.w + kTolerance
           && inner.y + inner.h <= outer.y + outer.h + kTolerance
}

function _isFlickable(item) {
    return item.contentItem !== undefined && item.contentHeight !== undefined
           && item.flickableDirection !== undefined
}

function _label(item) {
    return item.objectName ? "\"" + item.objectName + "\"" : String(item)
}

// The item is shown, has a size, and lies inside every scroll area that holds it (so scrolling
// brings it into view) and, outside the outermost one, inside the page.
function reachable(item, page) {
    if (!item)
        return "missing item"
    if (!item.visible)
        return _label(item) + " is hidden"
    if (!(item.width > 0) || !(item.height > 0))
        return _label(item) + " has no size"
    var current = item
    for (var p = item.parent; p && p !== page; p = p.parent) {
        // The content item of a scroll area is its moving part; its scroll area is next.
        if (_isFlickable(p)) {
            var b = box(current, p.contentItem)
            var content = { x: 0, y: 0, w: Math.max(p.contentWidth, p.width),
                            h: Math.max(p.contentHeight, p.height) }
            if (!_within(b, content))
                return _label(item) + " " + _text(b) + " lies outside the scrolled content of "
                       + _label(p) + " " + _text(content)
            current = p
        }
    }
    if (!p)
        return _label(item) + " is not on the page"
    var onPage = box(current, page)
    if (!_within(onPage, { x: 0, y: 0, w: page.width, h: page.height }))
        return _label(current === item ? item : current) + " " + _text(onPage)
               + " runs off the page (" + Math.round(page.width) + " × "
               + Math.round(page.height) + ")"
    return ""
}

function inside(inner, outer) {
    var b = box(inner, outer)
    if (!_within(b, { x: 0, y: 0, w: outer.width, h: outer.height }))
        return _label(inner) + " " + _text(b) + " is not inside " + _label(outer) + " ("
               + Math.round(outer.width) + " × " + Math.round(outer.height) + ")"
    return ""
}

function overlaps(a, b, ref) {
    var ba = box(a, ref)
    var bb = box(b, ref)
    return ba.x + kTolerance < bb.x + bb.w && bb.x + kTolerance < ba.x + ba.w
           && ba.y + kTolerance < bb.y + bb.h && bb.y + kTolerance < ba.y + ba.h
}

function apart(a, b, ref) {
    if (!a.visible || !b.visible)
        return ""
    return overlaps(a, b, ref) ? _label(a) + " " + _text(box(a, ref)) + " lies over "
                                 + _label(b) + " " + _text(box(b, ref)) : ""
}
