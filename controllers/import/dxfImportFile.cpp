// The parts library's DXF reader: one drawing file to named parts with holes and measures; also
// the drawing read and the reference-frame rule that the nesting controller's own import shares.
#include "dxfImport.h"
#include "cutLineFaces.h"
#include "drawingImportReport.h"
#include "importRefusal.h"
#include "partImportController.h"
#include "partMeasures.h"
#include "importCancel.h"
#include "loopSearch.h"
#include "polygonNestingGeometry.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A reference frame is a quadrilateral (five points closed) inside a flattened curve (more
// than 19 points) that covers at least this share of the curve's area.
constexpr int kFrameMaxPoints = 6;
constexpr int kCurveMinPoints = 20;
constexpr double kFrameMinShare = 0.3;
// How far outside a loop a vertex may lie and still count as inside it.
constexpr double kFrameToleranceMm = 0.25;

// What the outlines of a drawing gave beyond its parts, gathered over its blocks and copies: the
// outlines that did not close, the open lines lying in no part, and the box of all it holds.
struct LeftOut {
    QList<UnclosedOutline> unclosed;
    int openLinesOutside = 0;
    QRectF drawn;

    // Adds what one reading of outlines left out, moved by `offset`.
    void add(const QList<UnclosedOutline> &outlines, const OutlinesNotCut &notCut, QPointF offset = {})
    {
        for (UnclosedOutline outline : outlines) {
            outline.box.translate(offset);
            unclosed.append(outline);
        }
        openLinesOutside += notCut.openLinesOutside;
        if (!notCut.drawn.isNull())
            drawn = drawn.united(notCut.drawn.translated(offset));
    }
};

// Cleaned outline paths to parts: flattened and closed into loops, the reference frames
// dropped, the loops grouped into parts. Each path is let go once it is flattened: the loops take
// the memory the paths leave. Sets `refusal`, and gives no part, when an outline is too detailed
// to nest, the outlines come to more points than the import takes (counted into `points`
// across the drawing) or meet one another more than their repair may take. What the parts do not
// cut is added to `leftOut`; what the reading meets goes to `report`'s calls when it is given.
QList<ImportedPart> cleanedPathsToParts(QList<QPainterPath> &paths, DrawingPoints &points, QString *refusal,
                                        LeftOut &leftOut, DrawingImportReport *report)
{
    // Every path is flattened and counted before any loop is checked, so that a drawing past the
    // point limit is refused without the checks of the loops it does not keep.
    QList<QList<QPolygonF>> flattened;
    flattened.reserve(paths.size());
    for (QPainterPath &drawn : paths) {
        const QPainterPath path = std::exchange(drawn, QPainterPath());
        if (ImportCancel::requested())
            return {};
        // The reader refuses coordinates out of range as written; these come from scales and
        // sizes applied to them, and would vanish from the outlines without a word.
        if (const double largest = largestPathCoordinate(path); !(largest <= NestGeometry::kMaxCoordinateMm)) {
            *refusal = coordinateRangeRefusal(importText(QT_TRANSLATE_NOOP("PartImportController", "outline")),
                                              largest);
            return {};
        }
        flattened.append(flattenOutline(path, points));
        if (points.exceeded()) {
            *refusal = points.refusal();
            return {};
        }
    }
    QList<QPolygonF> loops;
    QList<SkippedOutline> skipped;
    for (QList<QPolygonF> &polygons : flattened) {
        if (ImportCancel::requested())
            return {};
        polygonsToClosedLoops(std::exchange(polygons, {}), loops, skipped, points);
        if (points.exceeded()) {
            *refusal = points.refusal();
            return {};
        }
    }
    *refusal = tooDetailedOutlineReason(skipped);
    if (!refusal->isEmpty()) {
        if (report)
            report->tooDetailedVertices = tooDetailedVertices(skipped);
        return {};
    }
    if (report)
        report->tellReading(loops, skipped);
    QList<DroppedFrame> dropped;
    QList<QPolygonF> kept = withoutReferenceFrames(loops, report && report->frameDropped ? &dropped : nullptr);
    for (const DroppedFrame &frame : std::as_const(dropped))
        report->frameDropped(loops[frame.frame], loops[frame.holder]);
    loops = std::move(kept);
    QList<QRectF> partBounds;
    QList<ImportedPart> parts;
    if (!loops.isEmpty() || !skipped.isEmpty()) {
        parts = cutLinesToParts(std::move(loops), skipped, &partBounds, &points);
        if (points.exceeded()) {
            *refusal = points.refusal();
            return {};
        }
    }
    OutlinesNotCut notCut;
    const QList<UnclosedOutline> unclosed = attributeSkippedOutlines(skipped, partBounds, &parts, &notCut);
    leftOut.add(unclosed, notCut);
    return parts;
}

// What one BLOCK definition gives at one turn, scale and mirror: its parts, and what they do not
// cut, where it lies relative to the copy's insertion point.
struct CopyParts {
    QList<ImportedPart> parts;
    LeftOut leftOut;
    qsizetype points = 0;
};

// The BLOCK's outlines under the copy's turn, scale and mirror, cleaned as a model-space block
// is, to parts.
CopyParts partsOfOneCopy(const DxfBlockCopy &copy, DrawingPoints &points, QString *refusal,
                         DrawingImportReport *report)
{
    const QTransform &t = copy.transform;
    const QTransform linear(t.m11(), t.m12(), t.m21(), t.m22(), 0.0, 0.0);
    DxfBlock shape;
    shape.paths.reserve(copy.paths.size());
    for (const QPainterPath &path : copy.paths)
        shape.paths.append(linear.map(path));
    // As in readDxfDrawing: glyph outlines are cleaned once, everything else twice.
    if (!copy.hasText)
        shape.cleanDxfPaths();
    shape.cleanDxfPaths();
    CopyParts out;
    const qsizetype before = points.count();
    out.parts = cleanedPathsToParts(shape.paths, points, refusal, out.leftOut, report);
    out.points = points.count() - before;
    return out;
}

// The parts of copies that stand apart from everything else of their block: each BLOCK is read
// once per turn, scale and mirror, and every copy takes those parts, which lie at the origin, as
// they are. The points of every copy are counted, as if each had been drawn.
QList<ImportedPart> partsOfSharedCopies(const QList<DxfBlockCopy> &copies, DrawingPoints &points, QString *refusal,
                                        LeftOut &leftOut, DrawingImportReport *report)
{
    struct Shape {
        int source;
        double m11, m12, m21, m22;
        bool operator==(const Shape &o) const
        {
            return source == o.source && m11 == o.m11 && m12 == o.m12 && m21 == o.m21 && m22 == o.m22;
        }
    };
    struct ShapeHash {
        size_t operator()(const Shape &k) const noexcept { return qHashMulti(0, k.source, k.m11, k.m12, k.m21, k.m22); }
    };
    std::unordered_map<Shape, CopyParts, ShapeHash> shapes;
    QList<ImportedPart> parts;
    parts.reserve(copies.size());
    for (const DxfBlockCopy &copy : copies) {
        if (ImportCancel::requested())
            return {};
        const QTransform &t = copy.transform;
        const Shape shape{copy.source, t.m11(), t.m12(), t.m21(), t.m22()};
        auto it = shapes.find(shape);
        if (it == shapes.end()) {
            it = shapes.emplace(shape, partsOfOneCopy(copy, points, refusal, report)).first;
        } else if (!points.add(it->second.points)) {
            *refusal = points.refusal();
        }
        if (!refusal->isEmpty())
            return {};
        // What the repair changed is placed in each part's own frame: the copies' parts share it.
        parts.append(it->second.parts);
        const LeftOut &copyLeftOut = it->second.leftOut;
        leftOut.add(copyLeftOut.unclosed, {copyLeftOut.openLinesOutside, copyLeftOut.drawn}, QPointF(t.dx(), t.dy()));
    }
    return parts;
}

// Both lists of parts as one, largest contour first; of equal ones, those of `first` first.
QList<ImportedPart> mergedByArea(QList<ImportedPart> &&first, QList<ImportedPart> &&second)
{
    auto larger = [](const ImportedPart &a, const ImportedPart &b) { return a.contourArea > b.contourArea; };
    if (!std::is_sorted(second.cbegin(), second.cend(), larger))
        std::stable_sort(second.begin(), second.end(), larger);
    if (first.isEmpty())
        return std::move(second);
    if (second.isEmpty())
        return std::move(first);
    QList<ImportedPart> merged;
    merged.reserve(first.size() + second.size());
    std::merge(std::make_move_iterator(first.begin()), std::make_move_iterator(first.end()),
               std::make_move_iterator(second.begin()), std::make_move_iterator(second.end()),
               std::back_inserter(merged), larger);
    return merged;
}

// One model-space block to parts: its paths cleaned again first, and its copies that stand apart
// read once per BLOCK. Sets `refusal` and gives no part as cleanedPathsToParts does.
QList<ImportedPart> blockToParts(DxfBlock &block, DrawingPoints &points, QString *refusal, LeftOut &leftOut,
                                 DrawingImportReport *report)
{
    block.cleanDxfPaths();
    QList<ImportedPart> parts = cleanedPathsToParts(block.paths, points, refusal, leftOut, report);
    if (!refusal->isEmpty() || ImportCancel::requested())
        return {};
    if (!block.copies.isEmpty()) {
        QList<ImportedPart> copied = partsOfSharedCopies(block.copies, points, refusal, leftOut, report);
        if (!refusal->isEmpty() || ImportCancel::requested())
            return {};
        parts = mergedByArea(std::move(parts), std::move(copied));
    }
    for (ImportedPart &part : parts)
        part.name = block.name;
    return parts;
}

// What the rows say of INSERTs whose block was not defined when they were read: the copies were
// not placed. A block the drawing defines only later is named as such (the drawing's BLOCKS come
// after its ENTITIES); empty when every insert found its block.
QString missingBlocksNote(const DU_DXF_Reader &receiver)
{
    QStringList notes;
    auto name = [](const QStringList &blocks, const char *one, const char *more) {
        const QString first = importText(one).arg(blocks.first());
        return blocks.size() == 1 ? first
                                  : first + QStringLiteral(" ")
                                        + QCoreApplication::translate("PartImportController", more, nullptr,
                                                                      int(blocks.size() - 1));
    };
    QStringList never;
    for (const QString &block : receiver.blocksMissing) {
        if (!receiver.blocksDefinedLate.contains(block))
            never.append(block);
    }
    if (!receiver.blocksDefinedLate.isEmpty())
        notes.append(name(receiver.blocksDefinedLate,
                          QT_TRANSLATE_NOOP("PartImportController",
                                            "Block \"%1\" is inserted before it is defined \u2014 its copies were left out"),
                          QT_TRANSLATE_NOOP("PartImportController", "(and %n more block(s) defined after their use)")));
    if (!never.isEmpty())
        notes.append(name(never,
                          QT_TRANSLATE_NOOP("PartImportController",
                                            "Block \"%1\" is inserted but never defined \u2014 its copies were left out"),
                          QT_TRANSLATE_NOOP("PartImportController", "(and %n more block(s) never defined)")));
    return notes.join(QStringLiteral(" \u00B7 "));
}

} // namespace

QString dxfNoUnitNote()
{
    return importText(QT_TRANSLATE_NOOP("PartImportController", "No unit in the drawing \u2014 read as millimetres"));
}

QString dxfOnlyHiddenReason()
{
    return importText(QT_TRANSLATE_NOOP("PartImportController",
                                        "Only hidden geometry (every outline is on a layer that is off or frozen, "
                                        "or in paper space)"));
}

QString dxfProblemReason(const DxfReadProblem &problem)
{
    // A value outside any record (a section name) is placed by its position alone.
    const QString entity = problem.entity.empty() ? importText(QT_TRANSLATE_NOOP("PartImportController", "value"))
                                                  : QString::fromStdString(problem.entity);
    const QString place = problem.binary
        ? importText(QT_TRANSLATE_NOOP("PartImportController", "%1 at byte %2")).arg(entity).arg(problem.at)
        : importText(QT_TRANSLATE_NOOP("PartImportController", "%1 on line %2")).arg(entity).arg(problem.at);
    const QString group = importText(QT_TRANSLATE_NOOP("PartImportController", "group %1")).arg(problem.code);
    switch (problem.kind) {
    case DxfReadProblem::NotANumber:
        return notANumberRefusal(place + QStringLiteral(", ") + group, QString::fromStdString(problem.text));
    case DxfReadProblem::Missing:
        return missingValueRefusal(place, group);
    case DxfReadProblem::OutOfRange:
        return coordinateRangeRefusal(place, problem.magnitude);
    case DxfReadProblem::BadValue:
        return badValueRefusal(place + QStringLiteral(", ") + group,
                               importText(QT_TRANSLATE_NOOP("PartImportController", "%1 %2; %3"))
                                   .arg(importText(problem.text.c_str()), QString::number(problem.magnitude, 'g', 3),
                                        importText(problem.expected.c_str())));
    case DxfReadProblem::None:
        break;
    }
    return importText(QT_TRANSLATE_NOOP("PartImportController", "File is damaged or incomplete"));
}

QList<QPolygonF> withoutReferenceFrames(const QList<QPolygonF> &loops,
                                       QList<DroppedFrame> *dropped)
{
    const qsizetype n = loops.size();
    QList<double> areas(n);
    QList<QRectF> reach(n);
    QList<qsizetype> curves;
    std::vector<double> frameAreas;
    auto mayBeFrame = [&](qsizetype j) { return loops[j].size() <= kFrameMaxPoints && areas[j] > 0.0; };
    for (qsizetype i = 0; i < n; ++i) {
        areas[i] = loopArea(loops[i]);
        if (mayBeFrame(i))
            frameAreas.push_back(areas[i]);
    }
    if (frameAreas.empty())
        return loops;
    // Only a curve larger than some frame, and not too large for it, can hold one: the largest
    // frame smaller than the curve decides, as the share only falls with the frame's area.
    std::sort(frameAreas.begin(), frameAreas.end());
    auto mayHoldFrame = [&](qsizetype i) {
        const auto above = std::lower_bound(frameAreas.cbegin(), frameAreas.cend(), areas[i]);
        return above != frameAreas.cbegin() && !(*(above - 1) / areas[i] < kFrameMinShare);
    };
    for (qsizetype i = 0; i < n; ++i) {
        if (loops[i].size() < kCurveMinPoints || !mayHoldFrame(i))
            continue;
        // A loop holds only what lies within its box grown by the outline tolerance.
        reach[i] = loops[i].boundingRect().adjusted(-kFrameToleranceMm, -kFrameToleranceMm, kFrameToleranceMm,
                                                    kFrameToleranceMm);
        curves.append(i);
    }
    const HolderCandidates search(reach, &curves);
    std::vector<qsizetype> found;
    // Each curve is prepared once, when a frame is first tested against it.
    std::unordered_map<qsizetype, LoopRegion> regions;
    // The curved loop that holds loop j as its frame, or -1.
    auto frameHolder = [&](qsizetype j) -> qsizetype {
        if (!mayBeFrame(j))
            return -1;
        found.clear();
        search.candidates(loops[j].boundingRect(), found);
        std::sort(found.begin(), found.end());
        for (const qsizetype i : found) {
            if (i == j || !(areas[i] > areas[j]) || areas[j] / areas[i] < kFrameMinShare)
                continue;
            // Only a frame inscribed in the curve is one: a window or a square hole of a round part
            // lies inside it too, away from its outline. A frame inscribed in it is also held by it,
            // every vertex within the tolerance of one of its edges.
            if (regions.try_emplace(i, loops[i]).first->second.follows(loops[j], kFrameToleranceMm))
                return i;
        }
        return -1;
    };
    QList<QPolygonF> kept;
    for (qsizetype j = 0; j < n; ++j) {
        const qsizetype holder = frameHolder(j);
        if (holder < 0)
            kept.append(loops[j]);
        else if (dropped)
            dropped->append({j, holder});
    }
    return kept;
}

DxfReadOutcome readDxfDrawing(DU_DXF_Reader &receiver, const QString &path)
{
    const QFileInfo info(path);
    receiver.fileBaseName = info.baseName();
    receiver.dxfFile = std::make_unique<dxfRW>(QFile::encodeName(path).constData());
    // The reader answers false alike for a file it cannot open and for one it cannot read to the
    // end; only the second is a damaged drawing. The file is opened once only: a pipe gives its
    // data to one reader.
    const bool read = receiver.dxfFile->read(&receiver, true);
    if (ImportCancel::requested())
        return DxfReadOutcome::Cancelled;
    if (!read)
        return info.exists() && info.isReadable() ? DxfReadOutcome::Damaged : DxfReadOutcome::NotOpened;
    receiver.finishRead();
    if (receiver.refusal.isEmpty())
        receiver.toSheetFrame();
    if (receiver.refusal.isEmpty())
        receiver.settleBlockCopies();
    if (!receiver.refusal.isEmpty())
        return DxfReadOutcome::Refused;

    // Blocks that hold text are cleaned only once, with the others' second pass: glyph outlines
    // gain nothing from a first one.
    bool settleAgain = false;
    for (DxfBlock *block : std::as_const(receiver.blocks)) {
        if (block->isBlock)
            continue;
        if (!block->hasText)
            block->cleanDxfPaths();
        settleAgain = settleAgain || (block->piecesJoined && !block->copies.isEmpty());
    }
    // A copy apart from every piece drawn may still lie inside an outline the pieces chain into
    // (a plate whose edges and holes are each a block of their own): the copies left are settled
    // again against the chained outlines, and those that meet one join it before loops are
    // grouped. Where nothing was chained, every outline is one already settled against.
    if (settleAgain)
        receiver.settleBlockCopies();
    return DxfReadOutcome::Complete;
}

void consumeModelSpaceBlocks(DU_DXF_Reader &receiver, const std::function<void(DxfBlock &)> &visit)
{
    for (qsizetype i = 0; i < receiver.blocks.size(); ++i) {
        DxfBlock *block = receiver.blocks[i];
        if (block->isBlock)
            continue;
        visit(*block);
        delete block;
        receiver.blocks[i] = nullptr;
    }
    qDeleteAll(receiver.blocks);
    receiver.blocks.clear();
}

QList<ImportedPart> importDxfFile(PartImportController *controller, const QString &path, QString *reason)
{
    return importDxfFile(controller, path, reason, nullptr);
}

QList<ImportedPart> importDxfFile(PartImportController *, const QString &path, QString *reason,
                                  DrawingImportReport *report)
{
    const auto fail = [&](DrawingImportReport::Failure failure, const QString &text) {
        if (reason)
            *reason = text;
        if (report)
            report->failure = failure;
        return QList<ImportedPart>();
    };
    DU_DXF_Reader receiver;
    receiver.shareBlockCopies = true;
    switch (readDxfDrawing(receiver, path)) {
    case DxfReadOutcome::NotOpened:
        return fail(DrawingImportReport::NotOpened,
                    importText(QT_TRANSLATE_NOOP("PartImportController", "File could not be opened")));
    case DxfReadOutcome::Damaged:
        return fail(DrawingImportReport::Damaged, dxfProblemReason(receiver.dxfFile->problem()));
    case DxfReadOutcome::Cancelled:
        return fail(DrawingImportReport::Cancelled,
                    importText(QT_TRANSLATE_NOOP("PartImportController", "Import cancelled")));
    case DxfReadOutcome::Refused:
        return fail(DrawingImportReport::Refused, receiver.refusal);
    case DxfReadOutcome::Complete:
        break;
    }
    if (receiver.onlyHiddenGeometry())
        return fail(DrawingImportReport::OnlyHidden, dxfOnlyHiddenReason());
    const QString blocksNote = missingBlocksNote(receiver);
    if (receiver.blocks.isEmpty()) {
        if (report)
            report->detail = blocksNote;
        return fail(DrawingImportReport::NothingToCut,
                    blocksNote.isEmpty()
                        ? importText(QT_TRANSLATE_NOOP("PartImportController", "No drawing entities found"))
                        : blocksNote);
    }
    QList<ImportedPart> result;
    QString refusal;
    DrawingPoints points;
    LeftOut leftOut;
    consumeModelSpaceBlocks(receiver, [&](DxfBlock &block) {
        QString blockRefusal;
        if (refusal.isEmpty() && !ImportCancel::requested()) {
            QList<ImportedPart> parts = blockToParts(block, points, &blockRefusal, leftOut, report);
            if (result.isEmpty())
                result = std::move(parts);
            else
                result.append(std::move(parts));
        }
        if (!blockRefusal.isEmpty())
            refusal = blockRefusal;
    });
    if (ImportCancel::requested())
        return fail(DrawingImportReport::Cancelled,
                    importText(QT_TRANSLATE_NOOP("PartImportController", "Import cancelled")));
    // Nesting a part without one of its outlines would cut something else than was drawn.
    if (!refusal.isEmpty()) {
        return fail(report && report->tooDetailedVertices > 0 ? DrawingImportReport::TooDetailed
                                                              : DrawingImportReport::Refused,
                    refusal);
    }
    tellWhatIsNotCut(result, leftOut.unclosed, leftOut.openLinesOutside, leftOut.drawn);
    if (result.isEmpty()) {
        QStringList detail;
        if (!blocksNote.isEmpty())
            detail.append(blocksNote);
        if (!leftOut.unclosed.isEmpty())
            detail.append(unclosedOutlinesNote(leftOut.unclosed));
        if (report)
            report->detail = detail.join(QStringLiteral(" \u00B7 "));
        QString text = noPartsReason(importText(QT_TRANSLATE_NOOP("PartImportController", "No closed contours found")),
                                     leftOut.unclosed);
        if (!blocksNote.isEmpty())
            text = blocksNote + QStringLiteral(" \u00B7 ") + text;
        return fail(DrawingImportReport::NothingToCut, text);
    }
    // What the reading did that the parts do not show: a unit taken for granted and texts cut are
    // worth knowing; copies not placed are parts or holes missing.
    QStringList notes;
    if (!receiver.unitStated)
        notes.append(dxfNoUnitNote());
    if (receiver.textsCut > 0)
        notes.append(
            QCoreApplication::translate("PartImportController", "%n text(s) cut as outlines", nullptr, receiver.textsCut));
    if (!blocksNote.isEmpty())
        notes.append(blocksNote);
    // Said of the drawing, not of each part: one text shared by every row of the file.
    const QString note = notes.join(QStringLiteral(" \u00B7 "));
    for (ImportedPart &part : result) {
        part.fileNote = note;
        if (!blocksNote.isEmpty())
            part.status = PartIssues;
    }
    return result;
}
