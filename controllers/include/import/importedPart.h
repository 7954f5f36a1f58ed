// The parts library's record: one imported, restored or demo part, or one failed file.
#pragma once

#include <QList>
#include <QPolygonF>
#include <QRectF>
#include <QString>

// Status of a library row; the row maps show it as "loaded", "issues" or "failed".
enum PartStatus : int {
    PartLoaded = 0,
    PartIssues = 1,
    PartFailed = 2,
};

// An outline of a drawing whose ends did not meet, and the loops lying inside it, which were left
// out with it rather than cut as parts of their own: `box` and `gap` (the distance between its
// ends) in drawing mm.
struct UnclosedOutline {
    QRectF box;
    double gap = 0.0;
    int loopsInside = 0;
};

// One change the import made to what a drawing's outlines enclose, so that the part is cut as it
// can be: `box` is the outline concerned (or the outlines together) in mm in the frame of the part
// it went to, from the top-left corner of the part's bounds (x right, y as the sheet shows it),
// `count` how many outlines it took.
struct OutlineRepair {
    enum Kind : int {
        SelfCrossing,   // an outline crossing or touching itself, cut as the region it encloses
        HolesJoined,    // holes that crossed or touched one another, cut as one opening
        OutlinesJoined, // outlines that overlapped, joined into one part
        Notch,          // an outline more than half inside the part's, over its edge, cut out of it
        Lug,            // an outline at most half inside the part's, over its edge, joined to it
        CopyLeftOut,    // an outline within the outline tolerance of another all round: cut once
        Enclosed,       // an outline inside one cut out of the part or joined to it, left out with it
        GapClosed,      // an outline whose ends did not meet, closed across the gap (`box`, `gap` mm wide)
        TracedTwice,    // an outline traced again within the outline tolerance all round (`count` more
                        // tracings, or open lines along it): cut once
        Touched,        // another part's outline overlapping this one's by less than a kerf: kept apart
    };
    int kind = SelfCrossing;
    QRectF box;
    int count = 1;
    double gap = 0.0;
};

// One row of the parts library. Lengths in mm, areas in mm². A new record is a failed row
// with quantity 1; the code that fills it sets the status it ends with. Plain value type.
struct ImportedPart {
    // 32 lower-case hexadecimal digits, no braces or dashes.
    QString partId;
    QString name;
    // File name with suffix; a restored part carries its name here, a demo part its job's name.
    QString fileName;
    // Absolute path of the source file; empty for restored and demo parts.
    QString filePath;
    int status = PartFailed;
    // What the import says of this part itself: what it changed or left out of its outlines,
    // places in the part's own frame. Empty when nothing.
    QString statusNote;
    // What the import says of the drawing the part came from, the same on every row of the file
    // and said once where the file's rows are listed: a unit or size taken for granted, texts cut,
    // copies not placed, outlines that did not close, open lines outside every part, a quantity
    // the file name asked that a row cannot hold. Empty when nothing.
    QString fileNote;
    // Closed outlines, explicitly closed: the first is the outer contour, the others holes.
    QList<QPolygonF> loops;
    // (0, 0, width, height) of the union of the loops' bounding boxes.
    QRectF bounds;
    double contourArea = 0.0;
    double holeArea = 0.0;
    double netArea = 0.0;
    double contourCut = 0.0;
    double holeCut = 0.0;
    int holeCount = 0;
    int openPathsSkipped = 0;
    int sliversSkipped = 0;
    // Outlines simplified because they had more vertices than the engine can take.
    int outlinesSimplified = 0;
    // What the import changed of the drawn outlines to make them cut as one part each.
    QList<OutlineRepair> repairs;
    // Copies of its outlines drawn again in the same place (the same points), left out: the
    // outline is cut once.
    int duplicatesLeftOut = 0;
    // Outlines of the same drawing that did not close and took the loops inside them along; their
    // boxes are placed from the top-left corner of everything the drawing holds, x right and y
    // down, as the parts are shown.
    QList<UnclosedOutline> unclosedOutlines;
    // Open lines of the same drawing that lie in none of its parts: not cut.
    int openLinesOutside = 0;
    int qty = 1;
    // The quantity asked for the row when it was more than a row holds (`qty` is then the
    // largest a row holds); 0 when `qty` is all that was asked.
    int qtyAsked = 0;
    QString material;
    // 0 means not set.
    double thickness = 0.0;
};

// The part's own note and its drawing's, as one text for a list that has no place for a file's
// notes (a job's parts): " \u00B7 " between them.
inline QString noteWithDrawingNote(const ImportedPart &part)
{
    if (part.fileNote.isEmpty())
        return part.statusNote;
    if (part.statusNote.isEmpty())
        return part.fileNote;
    return part.statusNote + QStringLiteral(" \u00B7 ") + part.fileNote;
}
