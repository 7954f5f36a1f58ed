// The DXF receiver of the parts import: turns the entities of one drawing into painter-path outlines
// filed by block.
#pragma once

#include "dxfReader.h"
#include "importedPart.h"

#include <QList>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QPainterPath>
#include <QPointF>
#include <QSizeF>
#include <QLineF>
#include <QString>
#include <QStringList>
#include <QTransform>
#include <functional>
#include <memory>

// One copy of a BLOCK's outlines placed by an INSERT, kept as the block's outlines and where
// they go: the copies of one block share the block's paths rather than holding their own.
struct DxfBlockCopy {
    QList<QPainterPath> paths; // the BLOCK's outlines in its own coordinates
    QTransform transform;      // the BLOCK's coordinates to those of the block holding the copy
    int source = 0;            // the BLOCK definition placed (DxfBlock::serial)
    bool hasText = false;      // the BLOCK's outlines include text
    qsizetype at = 0;          // where in the holder's `paths` the copy's outlines belong
};
Q_DECLARE_TYPEINFO(DxfBlockCopy, Q_RELOCATABLE_TYPE);

// The outlines of one BLOCK definition, or of one run of model-space entities.
struct DxfBlock {
    QString name;            // the BLOCK's name; for model space the drawing's base name
    QPointF basePoint;       // (0, 0) for model space
    QList<QPainterPath> paths;
    // What dimensions and leaders draw: kept apart from `paths`, so that it never joins an outline
    // nor becomes a part.
    QList<QPainterPath> annotations;
    bool isBlock = false;
    bool hasText = false;
    // TEXT and MTEXT entities of this BLOCK definition drawn as outlines.
    int texts = 0;
    // INSERTs met inside this BLOCK definition, expanded when the block itself is inserted.
    QList<DRW_Insert> inserts;
    // Copies placed in this model-space block while the receiver shares block copies, in the
    // order the file placed them. After DU_DXF_Reader::settleBlockCopies only copies that
    // meet no other outline of the block are left here; the others are in `paths`.
    QList<DxfBlockCopy> copies;
    // Tells BLOCK definitions apart, also one defined again under the same name; 0 for model
    // space.
    int serial = 0;
    // Whether the last cleanDxfPaths joined pieces of more than one path into one: only then
    // can an outline reach past the bounds of the paths as they were drawn.
    bool piecesJoined = false;

    // Replaces `paths` by fewer, longer paths: whole duplicate paths and geometrically identical
    // pieces (either direction) are removed, a piece of lines that goes out and back over the same
    // points is kept as the way out, pieces whose ends lie within 0.05 mm are chained end to end
    // (a chain grows at both ends), a closed outline that repeats an earlier one from any start
    // vertex and in either direction (within 0.001 mm) is dropped, and the result is ordered by
    // bounding-box area, smallest first. Where a chain stays open among pieces that meet three or
    // more to a point (panels drawn with common cutting lines), those pieces become the faces they
    // bound, each a closed path, when every end of them meets another and the faces are plain to
    // see; a piece that an open chain ends on away from its ends (a closed outline whose edge
    // another panel shares, a line ending on an edge) is cut there first. Otherwise they stay
    // chained as above. Closes nothing explicitly and reports nothing; an empty list stays as it
    // is.
    void cleanDxfPaths();
};

// The lines an MTEXT draws: its formatting codes stripped or replaced by the characters they
// stand for, the text trimmed and split at its line breaks (a run of breaks counts as one).
QStringList mtextLines(const QString &text);

// The left indent of each of the first `lineCount` paragraphs of a raw MTEXT text, from its
// paragraph-indent code; 0 where there is none.
QList<double> mtextParagraphIndents(const QString &text, qsizetype lineCount);

// The font family that draws the outlines of a text written in the named style: "Arial" for an
// empty, "STANDARD" or "Roman" style, else the style name; a family that is not installed gives
// way to "Noto Sans CJK JP" when that is installed, else Qt's own substitution decides.
QString dxfTextFontFamily(const QString &style);

// One receiver reads one file on one thread. Outlines are gathered in drawing units with y as
// drawn (z dropped); `toSheetFrame` turns model space into millimetres, y down, after the read.
// Entities on layers that are off or frozen, and paper-space entities, are skipped. The records
// in `blocks` belong to the import routine, which takes them after the read; whatever is still
// listed there is freed with the receiver.
class DU_DXF_Reader : public DRW_Interface {
public:
    DU_DXF_Reader() = default;
    ~DU_DXF_Reader() override;
    DU_DXF_Reader(const DU_DXF_Reader &) = delete;
    DU_DXF_Reader &operator=(const DU_DXF_Reader &) = delete;

    bool acceptEntity(const std::string &layer, bool paperSpace) override;
    void addHeader(const DRW_Header &header) override;
    void addLType(const DRW_LType &) override {}
    void addLayer(const DRW_Layer &layer) override;
    void addDimStyle(const DRW_Dimstyle &) override {}
    void addVport(const DRW_Vport &) override {}
    void addTextStyle(const DRW_Textstyle &) override {}
    void addAppId(const DRW_AppId &) override {}
    void addBlock(const DRW_Block &block) override;
    void setBlock(int) override {}
    void endBlock() override;
    void addPoint(const DRW_Point &point) override;
    void addLine(const DRW_Line &line) override;
    void addRay(const DRW_Ray &) override {}
    void addXline(const DRW_Xline &) override {}
    void addArc(const DRW_Arc &arc) override;
    void addCircle(const DRW_Circle &circle) override;
    void addEllipse(const DRW_Ellipse &ellipse) override;
    void addLWPolyline(const DRW_LWPolyline &polyline) override;
    void addPolyline(const DRW_Polyline &polyline) override;
    void addSpline(const DRW_Spline *spline) override;
    void addKnot(const DRW_Entity &) override {}
    void addInsert(const DRW_Insert &insert) override;
    void addTrace(const DRW_Trace &trace) override;
    void add3dFace(const DRW_3Dface &face) override;
    void addSolid(const DRW_Solid &solid) override;
    void addMText(const DRW_MText &text) override;
    void addText(const DRW_Text &text) override;
    void addDimAlign(const DRW_DimAligned *dim) override;
    void addDimLinear(const DRW_DimLinear *dim) override;
    void addDimRadial(const DRW_DimRadial *dim) override;
    void addDimDiametric(const DRW_DimDiametric *dim) override;
    void addDimAngular(const DRW_DimAngular *dim) override;
    void addDimAngular3P(const DRW_DimAngular3p *dim) override;
    void addDimOrdinate(const DRW_DimOrdinate *dim) override;
    void addLeader(const DRW_Leader *leader) override;
    void addHatch(const DRW_Hatch *hatch) override;
    void addViewport(const DRW_Viewport &) override {}
    void addImage(const DRW_Image *) override {}
    void linkImage(const DRW_ImageDef *) override {}
    void addComment(const char *) override {}
    void addPlotSettings(const DRW_PlotSettings *) override {}
    void writeHeader(DRW_Header &) override {}
    void writeBlocks() override {}
    void writeBlockRecords() override {}
    void writeEntities() override {}
    void writeLTypes() override {}
    void writeLayers() override {}
    void writeTextstyles() override {}
    void writeVports() override {}
    void writeDimstyles() override {}
    void writeObjects() override {}
    void writeAppId() override {}

    // Creates a model-space block named after the file and makes it current.
    void newModelSpaceBlock();
    // Opens a model-space block unless inside a BLOCK definition or one is already current.
    void ensureModelSpace();
    // The end of the read: closes the model-space SOLID strip and the pending chain into the current
    // model-space block. Call once after the reader's read.
    void finishRead();
    // Scales the model-space outlines from drawing units to millimetres and mirrors them about
    // the x axis, so that a part drawn y up lies y down as the sheet, the screen and the
    // exports have it and looks as it did in its drawing. Refuses the drawing when a scaled
    // coordinate lies beyond the engine's range. Call once, after finishRead.
    void toSheetFrame();
    // Of the block copies an import keeps apart (see `shareBlockCopies`), those whose outlines
    // come within kCopyClearanceMm of another outline or copy of their model-space block are
    // turned into outlines of that block, in the place of the file their INSERT had; the copies
    // left stand apart from everything else. Call once, after toSheetFrame.
    void settleBlockCopies();
    // True when the drawing gave geometry only on hidden layers or in paper space: entities
    // were skipped for it and no model-space block holds an outline.
    bool onlyHiddenGeometry() const;

    // When set before the read, the copies that INSERTs place in model space are kept in the
    // model-space block's `copies` instead of being added to its paths one outline per copy;
    // annotations are placed as ever. Off by default: every copy's outlines are in `paths`.
    bool shareBlockCopies = false;
    // Copies farther than this from every other outline (bounding boxes apart) cannot join,
    // chain with, hold or be held by anything else of the drawing: everything the clean-up and
    // the grouping of loops take together lies within 0.25 mm.
    static constexpr double kCopyClearanceMm = 1.0;

    std::unique_ptr<dxfRW> dxfFile;
    QMap<QString, DxfBlock *> blocksByName;
    QString fileBaseName;
    bool inBlock = false;
    QList<QPointF> solidStripA;
    QList<QPointF> solidStripB;
    QList<DxfBlock *> blocks;
    DxfBlock *currentBlock = nullptr;
    QPainterPath currentPath;

    // Header values. Only $INSUNITS 1 to 20 states a unit; a drawing that states none ($INSUNITS
    // 0 or absent, whatever $MEASUREMENT says) is taken in millimetres and `unitStated` stays
    // false. The extents are not used to guess one.
    QPointF extMin;
    QPointF extMax;
    double unitToMm = 1.0;   // millimetres per drawing unit
    bool unitStated = false; // $INSUNITS 1 to 20
    QSizeF drawingSizeMm;

    // Layers that are switched off or frozen, by case-folded name (DXF layer names ignore case).
    QSet<QString> hiddenLayers;
    // Entities skipped as hidden or in paper space, those inside BLOCK definitions included.
    qsizetype hiddenEntities = 0;

    // TEXT and MTEXT entities drawn as outlines in model space, those placed by inserts included.
    int textsCut = 0;
    // Blocks an INSERT named that were not defined at the time, in the order first named; of
    // them, those the drawing defines later on. Their copies are not placed.
    QStringList blocksMissing;
    QStringList blocksDefinedLate;

    // Set when the drawing asks for more than the import can take (the first such entity says
    // what and how much); the read goes on, but nothing more is expanded and the file is refused.
    QString refusal;

    // Inserts nested deeper than this refuse the drawing.
    static constexpr int kMaxInsertDepth = 16;
    // What all inserts of one drawing may place together, counted before anything is placed:
    // arrays and nesting multiply quickly, and a few bytes of file can ask for billions of
    // copies. Outlines are the paths placed; path elements bound the memory they take.
    static constexpr double kMaxInsertedOutlines = 200'000;
    static constexpr double kMaxInsertedElements = 4'000'000;
    // Copies placed, also of blocks that hold nothing, so that no count in the file can keep the
    // expansion going.
    static constexpr double kMaxInsertedCopies = 200'000;
    // Letters the texts of one drawing may draw: each becomes outlines of some hundreds of points,
    // and parts of their own.
    static constexpr qsizetype kMaxTextGlyphs = 10'000;
    // Splines of a higher degree cost more to evaluate than any drawing needs.
    static constexpr int kMaxSplineDegree = 25;

private:
    // Appends the vertices of a polyline with their bulges; the first vertex is moved to or, with
    // joinFirst, joined with a line. False, with the drawing refused naming `entity`, at a bulge
    // whose arc leaves the engine's range.
    bool appendBulgedVertices(QPainterPath &path, const QList<QPointF> &points, const QList<double> &bulges,
                              bool closed, bool joinFirst, const char *entity);
    void addToCurrentBlock(const QPainterPath &path);
    void addAnnotation(const QPainterPath &path);
    void finishChain();
    void closeChainIfLooped();
    void closeSolidStrip();
    // What one insert would place: copies, outlines and path elements, nested inserts included.
    struct InsertCost {
        double copies = 0;
        double outlines = 0;
        double elements = 0;
        // Some insert lies deeper than kMaxInsertDepth.
        bool tooDeep = false;
    };
    InsertCost insertCost(const DRW_Insert &insert, int depth, QList<const DxfBlock *> &stack);
    InsertCost blockCost(const DxfBlock &block, int depth, QList<const DxfBlock *> &stack);
    const QRectF &blockBounds(const DxfBlock &block);
    // The bounds of a copy's outlines in its BLOCK's own coordinates, worked out once per BLOCK.
    const QRectF &copySourceBounds(const DxfBlockCopy &copy);
    void refuse(const QString &reason);
    // Marks the current block as holding text, and counts a text that drew an outline.
    void noteText(const QPainterPath &outline);
    // Remembers an INSERT of a block not defined (yet).
    void noteMissingBlock(const QString &name);
    // Counts the letters of one text entity; false, with the drawing refused, past the limit.
    bool spendGlyphs(const QString &text, const char *entity);
    bool placeBlock(const DxfBlock &block, const QTransform &transform, int depth, QList<const DxfBlock *> &stack,
                    const QString &entity);
    bool placeInsert(const DRW_Insert &insert, const QTransform &outer, int depth, QList<const DxfBlock *> &stack,
                     const QString &entity);

    InsertCost m_inserted;
    qsizetype m_glyphs = 0;
    int m_lastBlockSerial = 0;
    // Per BLOCK definition, cleared whenever a BLOCK is defined (or defined again).
    QHash<const DxfBlock *, InsertCost> m_blockCosts;
    QHash<const DxfBlock *, QRectF> m_blockBounds;
    // By DxfBlock::serial, which no later definition takes again.
    QHash<int, QRectF> m_copySourceBounds;
};

class PartImportController;
struct DrawingImportReport;

// Reads one DXF drawing (a local path) into parts: the model-space outlines cleaned, closed into
// loops, small reference frames inside curved outlines dropped, loops grouped into parts with
// their holes and measures, every part named after the file's base name. Copies of a block that
// stand apart from everything else are read once per block, turn and scale: their parts share
// that reading's outlines. Outlines are in mm, y down (see DU_DXF_Reader::toSheetFrame), each
// part moved to the origin. Every part's status note tells what the reading did beyond the
// outlines, joined by " · ": dxfNoUnitNote() for a drawing that names no unit, "<n> text(s) cut as
// outlines" for texts drawn as outlines, and, with the status set to issues, the blocks inserted
// before they were defined or never defined (their copies are not placed). Every part lists the
// drawing's outlines that did not close and counts its open lines outside every part
// (tellWhatIsNotCut). An empty list means the file gave no part, and `reason` (when given) then
// says why; a file the reader could not read to its end gives no part at all. `controller` is
// not used. With `report`, the import also says why it gave no part and tells what it meets on
// the way (drawingImportReport.h). Any thread.
QList<ImportedPart> importDxfFile(PartImportController *controller, const QString &path, QString *reason);
QList<ImportedPart> importDxfFile(PartImportController *controller, const QString &path, QString *reason,
                                  DrawingImportReport *report);

// The status note of a part from a drawing that names no unit, read as millimetres.
QString dxfNoUnitNote();

// The reason a drawing that holds geometry only on hidden layers or in paper space is refused.
QString dxfOnlyHiddenReason();

// The reason a drawing whose read stopped at `problem` is refused, naming the entity, where it
// starts and the value; "File is damaged or incomplete" alone for Kind None (a truncated or
// malformed file).
QString dxfProblemReason(const DxfReadProblem &problem);

// How far the reader got through a drawing file.
enum class DxfReadOutcome {
    Complete,  // read up to its EOF marker without a damaged group
    NotOpened, // the file could not be opened
    Damaged,   // not DXF, cut off before its EOF marker, or holding a malformed group
    Refused,   // read whole, but asking for more than the import takes: the receiver's `refusal`
    Cancelled, // the import running on this thread was cancelled during the read
};

// Reads one DXF drawing (a local path) into a fresh receiver: the reader's read with entity
// extrusions applied, the pending chain filed, model space turned into millimetres y down
// (DU_DXF_Reader::toSheetFrame), the block copies settled when the receiver shares them
// (DU_DXF_Reader::settleBlockCopies), every model-space block without text cleaned once, and
// the copies still apart settled again against the cleaned outlines. Only a `Complete` read is
// worth importing: after `Damaged` the receiver holds what came before the damage, which looks
// like a drawing but is not the whole of it, and its blocks are left uncleaned; after `Refused`
// nothing is cleaned either. Any thread.
DxfReadOutcome readDxfDrawing(DU_DXF_Reader &receiver, const QString &path);

// Hands each model-space block of `receiver` to `visit`, in order, and frees it afterwards;
// BLOCK definitions are freed at the end. Leaves `blocks` empty.
void consumeModelSpaceBlocks(DU_DXF_Reader &receiver, const std::function<void(DxfBlock &)> &visit);

// A reference frame dropped by `withoutReferenceFrames`: its index and the index of the curved
// loop that holds it, both in the list given.
struct DroppedFrame {
    qsizetype frame = -1;
    qsizetype holder = -1;
};

// The closed loops without the reference frames drawn inside round parts: a loop of at most 6
// points with an area above 0 goes when a loop of more than 19 points, larger in area, holds it
// (every vertex inside or within 0.25 mm of its outline), is inscribed in it (every vertex within
// 0.25 mm of its outline, as a square whose corners lie on a circle) and covers at least 0.3 of
// that loop's area; the first such loop in list order is its holder. Any other such loop (a window
// of a rounded bezel, a square hole of a disc) stays. Order is kept. Each drop is appended to
// `dropped` when given. Thread-safe.
QList<QPolygonF> withoutReferenceFrames(const QList<QPolygonF> &loops,
                                       QList<DroppedFrame> *dropped = nullptr);
