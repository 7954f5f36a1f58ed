.pragma library

// Number formats of the pages that read a finished nest (review and report): lengths and areas
// in millimetres grouped by thousands with ",", weights to a tenth of a kilogram and durations
// split into hours, minutes and seconds. Numbers always use a point as the decimal separator,
// whatever the locale, so the screen and the printed report read alike.

var kDash = "\u2014"

// Rounds to a whole number with halves going upward (2.5 → 3, −2.5 → −2).
function roundHalfUp(x) {
    return Math.floor(x + 0.5)
}

// The digits of a whole number with "," before every complete group of three counted from the
// right ("1234567" → "1,234,567"). A fraction is rounded first.
function group(n) {
    var v = roundHalfUp(Number(n))
    if (!isFinite(v))
        return kDash
    var negative = v < 0
    var digits = String(Math.abs(v))
    var out = ""
    while (digits.length > 3) {
        out = "," + digits.slice(digits.length - 3) + out
        digits = digits.slice(0, digits.length - 3)
    }
    return (negative ? "-" : "") + digits + out
}

// An area in mm², whole and grouped: "1,500,000 mm²".
function formatArea(mm2) {
    var text = group(mm2)
    return text === kDash ? text : text + " mm\u00b2"
}

// A length in mm, whole and grouped: "12,346 mm".
function formatLength(mm) {
    var text = group(mm)
    return text === kDash ? text : text + " mm"
}

// A weight with one decimal: the whole kilograms grouped, then the tenth ("1,234.6 kg"). The
// tenth is rounded on its own, and a tenth that rounds to 10 carries into the whole part. A
// negative weight is the back end's mark for a sheet it could not weigh and reads "—".
function formatKg(kg) {
    var x = Number(kg)
    if (!isFinite(x) || x < 0)
        return kDash
    var whole = Math.floor(x)
    var tenth = roundHalfUp((x - whole) * 10)
    if (tenth === 10) {
        whole += 1
        tenth = 0
    }
    return group(whole) + "." + tenth + " kg"
}

// A duration in seconds as "1h 12min 30.5s"; the hours only when there are some. The time is
// rounded to whole tenths before it is split, so 59.96 s reads "1min 0.0s" and never "60.0s".
// No time (zero, negative or missing) reads "0min 0.0s".
function formatDuration(seconds) {
    var s = Number(seconds)
    if (!(s > 0) || !isFinite(s))
        return "0min 0.0s"
    var t = roundHalfUp(s * 10)
    var hours = Math.floor(t / 36000)
    var minutes = Math.floor(t / 600) % 60
    var tenths = t % 600
    return (hours > 0 ? hours + "h " : "") + minutes + "min " + (tenths / 10).toFixed(1) + "s"
}

// A fraction as a percentage with one decimal: 0.7 → "70.0%".
function formatPercent(fraction) {
    var x = Number(fraction)
    if (!isFinite(x))
        return kDash
    return (roundHalfUp(x * 1000) / 10).toFixed(1) + "%"
}
