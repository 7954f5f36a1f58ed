// Whether the placed copies of a layout are still their parts: each copy's contour and holes
// must be its input outlines turned and moved, never mirrored, reshaped or with a hole out of
// place. Pure functions of a result list; worker thread.
#pragma once

#include "nestTypes.h"

#include <QHash>
#include <QList>
#include <QPolygonF>
#include <QString>

// Largest distance in mm between a placed point and the image of its source point that still
// counts as the same point.
inline constexpr double kCongruenceTolerance = 0.01;

// The first copy found that is not its part turned and moved.
struct IncongruentCopy {
    int sheet = -1; // index into the list; -1 when every copy is its part
    int copyId = -1;
    QString name;
    QString reason; // "mirrored or reshaped outline" or "holes out of place"
};

// The outlines of each copy id, in list order, from outline and id lists read side by side (up
// to the shorter of the two): the source loops `congruenceFault` takes for each id.
QHash<int, QList<QPolygonF>> loopsById(const QList<QPolygonF> &polygons, const QList<int> &ids);

// Empty `reason` when `placed` (contour and holes) is `sourceLoops` turned about some point
// and moved, within `tolerance` mm. The largest loop of `sourceLoops` is the contour; every
// placed hole must be the image of a different one of the other loops (a loop the placed copy
// lacks is allowed: the engine drops loops it cannot use as holes).
QString congruenceFault(const QList<QPolygonF> &sourceLoops, const PlacedGroup &placed,
                        double tolerance = kCongruenceTolerance);

// Checks every group of every sheet against the sheet's source outlines of its copy id (the
// worker-only lists; a group whose id has no outline there is left to the identity checks).
IncongruentCopy firstIncongruentCopy(const QList<SheetNestResult> &sheets,
                                     double tolerance = kCongruenceTolerance);

// True when every copy is its part; otherwise prints the final invariant's warning naming the
// sheet and the copy and returns false.
bool finalCopiesAreTheirParts(const QList<SheetNestResult> &sheets);
