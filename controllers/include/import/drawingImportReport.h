// What the drawing readers tell a caller that words its own messages and keeps its own log: why
// a file gave no part, and what the reading met on the way.
#pragma once

#include "partLoops.h"

#include <QList>
#include <QPolygonF>
#include <QString>

#include <functional>

struct DrawingImportReport {
    enum Failure {
        None,         // parts were read
        NotOpened,    // the file could not be opened
        Damaged,      // the file could not be read to its end (see xmlLine, xmlError)
        Refused,      // read, but not to be drawn as written; the reader's reason says why
        OnlyHidden,   // a DXF drawing with geometry only on hidden layers or in paper space
        TooDetailed,  // an outline has more points than nesting takes, even simplified
        Cancelled,    // the import running on this thread was cancelled
        NothingToCut, // no part: open lines only, nothing drawable, or outlines that did not close
    };
    Failure failure = None;
    // Damaged SVG: the XML reader's line and error text.
    qint64 xmlLine = 0;
    QString xmlError;
    // TooDetailed: the most points a refused outline still had after simplifying.
    qsizetype tooDetailedVertices = 0;
    // NothingToCut: an open path was met; what more the reader says of why no part is left (the
    // outlines that did not close, blocks whose copies were not placed), empty when nothing.
    bool openPaths = false;
    QString detail;

    // Called, when set, as the import goes, once per reading of outlines (a DXF block and each
    // shape of its copies, an SVG document): the closed loops before they are grouped into parts,
    // each reference frame dropped with the curve it lies inscribed in, each outline recorded as
    // skipped, simplified or repaired. Drawing millimetres; on the importing thread.
    std::function<void(const QList<QPolygonF> &loops)> loopsRead;
    std::function<void(const QPolygonF &frame, const QPolygonF &holder)> frameDropped;
    std::function<void(const SkippedOutline &record)> outlineSkipped;

    // Hands one reading's loops and skipped outlines to the calls that are set.
    void tellReading(const QList<QPolygonF> &loops, const QList<SkippedOutline> &skipped) const
    {
        if (loopsRead)
            loopsRead(loops);
        if (outlineSkipped) {
            for (const SkippedOutline &record : skipped)
                outlineSkipped(record);
        }
    }
};
