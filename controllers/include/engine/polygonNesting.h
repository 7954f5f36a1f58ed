// The nesting engine: places the part groups of one job inside one sheet outline.
#pragma once

#include <QList>
#include <QObject>
#include <QPolygonF>
#include <QSet>
#include <QString>

#include <clipper.hpp>

#include <atomic>
#include <functional>

// Bounds of a Clipper path, in Clipper units (millimetres times 1000).
struct IntRect {
    qint64 minX = 0;
    qint64 minY = 0;
    qint64 maxX = 0;
    qint64 maxY = 0;
};

// One job on one sheet. Configure, then call: the caller constructs the engine on the thread
// that runs the job, writes the public fields, calls exactly one entry point and reads
// `placedGroups` / `placedIds`. Only `cancelFlag` may be written from another thread.
class PolygonNesting : public QObject
{
    Q_OBJECT

public:
    // One part instance as the engine moves it: outer contour with its holes.
    // A negative id means "no part": such groups never appear in `placedIds`.
    struct PolygonGroup {
        QPolygonF contour;
        QList<QPolygonF> holes;
        QString name;
        QList<QString> holeNames;
        int id = -1;
    };

    // One group turned to one of the four quarter turns, as the no-fit-polygon placer uses it.
    struct RotationVariant {
        QPolygonF contour;
        QList<QPolygonF> holes;
        QString name;
        QList<QString> holeNames;
        int id = -1;
        ClipperLib::Path outline;
        QList<ClipperLib::Path> holePaths;
        IntRect bounds;
        double rotation = 0.0;
        double compactness = 0.0;
        ClipperLib::Path inflatedOutline;
        QList<ClipperLib::Path> inflatedHoles;
        IntRect inflatedBounds;
        int shapeKey = -1;
        ClipperLib::Path nfpOutline;
    };

    // Stores the arguments (the lists are shared, not deep-copied). The tuning values are kept
    // for the callers' sake; no behaviour depends on them. The object has no parent.
    PolygonNesting(const QPolygonF &container, const QList<QPolygonF> &polygons,
                   const QList<QString> &names, const QList<int> &ids, int tuningInt1,
                   int tuningInt2, double tuningRatio, double spacing);
    ~PolygonNesting() override;

    // True once `cancelFlag` or the flag behind `externalCancel` is set. Any thread.
    bool isCancelled() const
    {
        return cancelFlag.load(std::memory_order_acquire)
            || (externalCancel && externalCancel->load(std::memory_order_acquire));
    }

    // Turns a flat list of loops (contours and holes mixed) into part groups: every outer
    // contour with the holes of the same id that lie inside it. Reads no engine field but the
    // cancel flags: a cancel that cuts a containment test short gives an empty list.
    // Loops with non-finite or out-of-range coordinates, and loops that end in no group,
    // are dropped with a warning naming the part. How the loops of one copy group is kept for
    // the process, by their exact coordinates, so that the copies of a shape are tested once.
    QList<PolygonGroup> groupPolygons(const QList<QPolygonF> &polygons,
                                      const QList<QString> &names,
                                      const QList<int> &ids) const;

    // Entry points besides the `runGA` slot.
    QList<PolygonGroup> placeLargestFirst(const QList<PolygonGroup> *fixedGroups);
    QList<PolygonGroup> fillFreeSpaceSemi(const QList<PolygonGroup> &placed);

    // The two placers. `order` holds group indices in placement order; `fixed` groups are
    // obstacles already on the sheet and are never returned.
    QList<PolygonGroup> semiDiscretePlacement(const QList<PolygonGroup> &groups,
                                              const QList<int> &order,
                                              QList<PolygonGroup> *fixed);
    QList<PolygonGroup> nfpPlacement(const QList<PolygonGroup> &groups, const QList<int> &order,
                                     QList<PolygonGroup> *fixedGroups);

    // The group turned by `angleDeg` about the origin with its Clipper outlines, the outline
    // grown and the holes shrunk by half the `spacing`, and the simplified grown outline that
    // no-fit polygons are built from. `shapeKey` is left at -1.
    RotationVariant makeRotationVariant(const PolygonGroup &group, double angleDeg) const;

public slots:
    // Groups the loops, places them once and fills the out-lists, `placedGroups`,
    // `placedIds` and `groupCount`.
    void runGA(QList<QPolygonF> &solution, QList<QString> &solutionNames,
               QList<double> &fitnessProgress, QList<int> &placementProgress);

    // The polygon rotated by `angle` degrees about the origin.
    QPolygonF rotatePolygon(QPolygonF polygon, double angle);

    // True when `polygonPath` lies within `largePolygonPath`: their intersection is not empty
    // and its first path's signed area differs from `polygonPath`'s by less than 0.001 units².
    // Keeps one Clipper object and the last tested path's area per thread.
    bool isWithinBounds(ClipperLib::Path polygonPath, ClipperLib::Path largePolygonPath);

public:
    std::function<void(int done, int placed, int total)> progressCallback;
    std::atomic<bool> cancelFlag{false};
    const std::atomic<bool> *externalCancel = nullptr;
    bool optimise = false;
    int placementMode = -1;
    int orderMode = 0;
    int orientationPreference = 0;
    bool interlock = false;
    bool prePairing = true;
    bool skipInterlock = false;
    bool minimiseUsedLength = false;
    int nfpTimeBudgetMs = 0;
    int nfpCandidateLimit = 400;
    double rasterResolution = 0.0;
    QSet<int> rectangleIds;
    QSet<int> preferredFillerIds;
    int groupCount = 0;
    QPolygonF container;
    QList<QPolygonF> polygons;
    QList<QString> names;
    QList<int> ids;
    QList<int> placedIds;
    QList<PolygonGroup> placedGroups;
    int tuningInt1 = 0;
    int tuningInt2 = 0;
    double tuningRatio = 0.0;
    double spacing = 0.0;
};
