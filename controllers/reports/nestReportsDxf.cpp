// The R12 DXF of the shown nest result for the cutting machine: every placed contour and hole
// as a closed polyline on layer "0", the sheets side by side along x, in millimetres.
#include "nestingController.h"

#include "fileSync.h"

#include <QSaveFile>
#include <QtDebug>
#include <QTextStream>

namespace {

// Space left between consecutive sheets in the drawing, mm.
constexpr double kSheetGap = 100.0;

// The polylines of a drawing, already in drawing coordinates, and the extents that lead the
// file.
struct DxfOutlines {
    QList<QPolygonF> outlines;
    QRectF extents;
};

void collectLoop(const QPolygonF &loop, double offset, DxfOutlines &drawing)
{
    if (loop.size() < 2)
        return;
    QPolygonF outline;
    outline.reserve(loop.size());
    for (const QPointF &p : loop)
        outline.append(QPointF(p.x() + offset, -p.y()));
    // A loop whose points all coincide has a null bounding rectangle, which the union leaves
    // out: such a loop is written but never widens the extents.
    drawing.extents = drawing.extents.united(outline.boundingRect());
    drawing.outlines.append(outline);
}

// Sheet k is moved right by the widths of the sheets before it plus the gap after each, also
// when a sheet before it holds nothing; y is negated so that the sheet's top edge lies on
// y = 0 and the sheet reaches down to -height.
DxfOutlines collectOutlines(const QList<SheetNestResult> &sheets)
{
    DxfOutlines drawing;
    double offset = 0.0;
    for (const SheetNestResult &sheet : sheets) {
        for (const PlacedGroup &group : sheet.groups) {
            collectLoop(group.contour, offset, drawing);
            for (const QPolygonF &hole : group.holes)
                collectLoop(hole, offset, drawing);
        }
        offset += sheet.width + kSheetGap;
    }
    if (!drawing.outlines.isEmpty() && drawing.extents.isNull()) {
        // Only outlines whose points coincide: the extents are where those points lie.
        QPolygonF points;
        for (const QPolygonF &outline : std::as_const(drawing.outlines))
            points += outline;
        drawing.extents = points.boundingRect();
    }
    return drawing;
}

// Fixed notation with six decimals whatever the default locale is, and no sign on a value
// that rounds to zero, so that a negated 0 gives the same bytes as 0.
QString coordinate(double value)
{
    QString text = QString::number(value, 'f', 6);
    if (text == QLatin1String("-0.000000"))
        text.remove(0, 1);
    return text;
}

class DxfWriter
{
public:
    explicit DxfWriter(QTextStream &out) : m_out(out) {}

    void pair(int code, const QString &value)
    {
        m_out << QString::number(code) << '\n' << value << '\n';
    }
    void pair(int code, const char *value) { pair(code, QString::fromLatin1(value)); }

    void header(const QRectF &extents)
    {
        pair(0, "SECTION");
        pair(2, "HEADER");
        pair(9, "$ACADVER");
        pair(1, "AC1009");
        pair(9, "$INSUNITS");
        pair(70, "4");
        pair(9, "$MEASUREMENT");
        pair(70, "1");
        pair(9, "$INSBASE");
        pair(10, "0.0");
        pair(20, "0.0");
        pair(30, "0.0");
        pair(9, "$EXTMIN");
        pair(10, coordinate(extents.left()));
        pair(20, coordinate(extents.top()));
        pair(30, "0.0");
        pair(9, "$EXTMAX");
        pair(10, coordinate(extents.left() + extents.width()));
        pair(20, coordinate(extents.top() + extents.height()));
        pair(30, "0.0");
        pair(0, "ENDSEC");
    }

    void tables()
    {
        pair(0, "SECTION");
        pair(2, "TABLES");
        pair(0, "TABLE");
        pair(2, "LTYPE");
        pair(70, "1");
        pair(0, "LTYPE");
        pair(2, "CONTINUOUS");
        pair(70, "0");
        pair(3, "Solid line");
        pair(72, "65");
        pair(73, "0");
        pair(40, "0.0");
        pair(0, "ENDTAB");
        pair(0, "TABLE");
        pair(2, "LAYER");
        pair(70, "1");
        pair(0, "LAYER");
        pair(2, "0");
        pair(70, "0");
        pair(62, "7");
        pair(6, "CONTINUOUS");
        pair(0, "ENDTAB");
        pair(0, "ENDSEC");
    }

    void blocks()
    {
        pair(0, "SECTION");
        pair(2, "BLOCKS");
        pair(0, "ENDSEC");
    }

    void entities(const QList<QPolygonF> &outlines)
    {
        pair(0, "SECTION");
        pair(2, "ENTITIES");
        for (const QPolygonF &outline : outlines)
            polyline(outline);
        pair(0, "ENDSEC");
    }

    // The closed flag closes the outline; its first point is not repeated.
    void polyline(const QPolygonF &outline)
    {
        pair(0, "POLYLINE");
        pair(8, "0");
        pair(66, "1");
        pair(70, "1");
        pair(10, "0.0");
        pair(20, "0.0");
        pair(30, "0.0");
        for (const QPointF &p : outline) {
            pair(0, "VERTEX");
            pair(8, "0");
            pair(10, coordinate(p.x()));
            pair(20, coordinate(p.y()));
            pair(30, "0.0");
        }
        pair(0, "SEQEND");
        pair(8, "0");
    }

    void end() { pair(0, "EOF"); }

private:
    QTextStream &m_out;
};

// Writes all of `text`. A short write (a full disk, a file size limit) is no error to the
// file, so the rest is offered again: that write either goes on or fails with the system's
// reason in the file's error. Unwritten save files are dropped when they go out of scope.
bool writeAll(QSaveFile &file, const QByteArray &text)
{
    qint64 done = 0;
    while (done < text.size()) {
        const qint64 written = file.write(text.constData() + done, text.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

bool NestingController::exportDxf(const QString &fileUrl)
{
    if (m_nestResults.isEmpty()) {
        emit errorReported(QStringLiteral("No nesting result yet — run the nest first."));
        return false;
    }
    const QString path = toLocalFilePath(fileUrl);
    // Everything goes to a temporary file beside the target until the commit, so the target
    // keeps its bytes after any refusal or failure. The open comes first so that an unusable
    // path is reported even for a result with nothing to write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Unbuffered)) {
        emit errorReported(QStringLiteral("Could not open DXF for writing: %1").arg(path));
        return false;
    }

    // The extents lead the file, so every outline is collected before anything is written.
    const DxfOutlines drawing = collectOutlines(m_nestResults);
    if (drawing.outlines.isEmpty()) {
        file.cancelWriting();
        emit errorReported(QStringLiteral("Nothing placed — DXF would be empty."));
        return false;
    }

    // The drawing is formed through a text stream in memory and handed over whole, so that
    // the file's count shows a write that fell short before anything is committed; the text
    // mode of the file gives the platform's line ends.
    QByteArray text;
    {
        QTextStream out(&text, QIODevice::WriteOnly);
        DxfWriter writer(out);
        writer.header(drawing.extents);
        writer.tables();
        writer.blocks();
        writer.entities(drawing.outlines);
        writer.end();
    }
    if (!writeAll(file, text) || !file.commit()) {
        emit errorReported(
            QStringLiteral("Could not write DXF: %1 (%2)").arg(path, file.errorString()));
        return false;
    }
    // The file went into place by a rename, which a power cut can undo until the folder is on
    // the disk too.
    QString syncError;
    if (!syncFolderOf(path, &syncError))
        qWarning().noquote() << QStringLiteral("Could not sync the folder of %1: %2").arg(path, syncError);
    markJobExported(ExportKind::Dxf);
    return true;
}
