.pragma library

// The home page's width rules: how the hero shares its width between the text and the machine
// picture, and how many overview tiles stand side by side.

// The picture box keeps this aspect whatever the picture's own.
const photoAspect = 1492 / 1054
// The text column's left margin and its least distance to the picture box.
const textMargin = 28
const photoGap = 16
// A picture narrower than this is left out rather than shown as a stamp.
const photoMinimum = 180

// Widths in the hero for a hero `width` × `height` whose headline needs `headlineWidth` on its
// one unwrapped line. On a wide window the text column takes min(610, 0.46 × width) and the
// picture min(0.62 × width, 0.98 × height × aspect); where the two would meet, the text gives up
// its spare width down to the headline's, then the picture narrows, and below `photoMinimum`
// the picture goes. Returns { textWidth, photoWidth, showPhoto }.
function hero(width, height, headlineWidth, compact) {
    if (compact)
        return { textWidth: width - 32, photoWidth: 0, showPhoto: false }
    const textWanted = Math.min(610, 0.46 * width)
    const photoWanted = Math.min(0.62 * width, 0.98 * height * photoAspect)
    const photoMargin = Math.round(0.03 * width)
    const beside = width - textMargin - photoGap - photoMargin
    const textWidth = Math.max(headlineWidth, Math.min(textWanted, beside - photoWanted))
    const photoWidth = Math.min(photoWanted, beside - textWidth)
    if (photoWidth < photoMinimum)
        return { textWidth: Math.max(headlineWidth, Math.min(textWanted, width - 2 * textMargin)),
                 photoWidth: 0, showPhoto: false }
    return { textWidth: textWidth, photoWidth: photoWidth, showPhoto: true }
}

// Overview tiles in a row: four where each of four tiles in `width` (with `spacing` between
// them) is at least `tileMinimum` wide, else two; a compact window always has two.
function tileColumns(width, spacing, tileMinimum, compact) {
    if (compact)
        return 2
    return (width - 3 * spacing) / 4 >= tileMinimum ? 4 : 2
}

// The lower block's columns for a body `width` wide: the recent jobs (340 px and a 24 px gap)
// stand beside a left column of at least `leftMinimum`, where the workflow's five step names
// still fit; a narrower body, or a compact window, puts them under it.
const leftMinimum = 560

function lowerColumns(width, compact) {
    return compact || width < leftMinimum + 24 + 340 ? 1 : 2
}
