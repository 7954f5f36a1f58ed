// The initial order of the main entry point, the score of one placement and the flat result
// lists it hands back.
#pragma once

#include "polygonNesting.h"

#include <QList>
#include <QPolygonF>
#include <QString>

namespace NestOrder {

using PolygonGroup = PolygonNesting::PolygonGroup;

// The result of placing one order of the groups.
struct Arrangement {
    QList<int> order;          // indices into the group list, in placement order
    int placedCount = 0;       // groups the placer placed
    double utilisation = 0.0;  // net placed area / area of the container's bounding rectangle
    double fitness = 0.0;      // higher is better
    QList<PolygonGroup> placement;
};

// Sort keys of one group, from its contour's bounding rectangle (mm, mm²).
struct OrderKey {
    double area = 0.0;
    double maxSide = 0.0;
    double sideSum = 0.0;
};

OrderKey orderKey(const PolygonGroup &group);

// True when group a goes before group b under `orderMode`: 1 larger side first, 2 smaller area
// first, 3 larger width + height first, 4 input order (a < b), any other value larger area
// first. Outside mode 4 ties fall back to larger area, then larger side; full ties are
// unordered.
bool compareInitialOrder(const OrderKey &a, const OrderKey &b, int indexA, int indexB,
                         int orderMode);

// Fills placedCount, utilisation and fitness of an arrangement from its placement.
// fitness = 1000 * placed / total + 100 * bonus + utilisation, where bonus is the share of the
// container's bounding rectangle left outside the box that holds the placed contours. Gives
// 0 throughout for total <= 0; utilisation and bonus are 0 for a container without area.
void scoreArrangement(Arrangement &arrangement, qsizetype total, const QPolygonF &container);

// Group by group, the contour and then its holes.
QList<QPolygonF> flattenGroups(const QList<PolygonGroup> &groups);

// The names of the loops `flattenGroups` returns, each suffixed with "_k", k the group's
// 1-based place in the list; unnamed holes are called "<group>_hole<j>".
QList<QString> loopNames(const QList<PolygonGroup> &groups);

} // namespace NestOrder
