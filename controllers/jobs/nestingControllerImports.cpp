// The nesting controller's own imports into the job: DXF drawings, raster images as rectangles,
// filler files, and the part rows that the drawing imports make of what the library's readers
// give.
#include "nestingController.h"
#include "nestingImports.h"

#include "drawingImportReport.h"
#include "dxfImport.h"
#include "partImportController.h"
#include "partMeasures.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QLineF>
#include <QRegularExpression>

#include <algorithm>
#include <limits>

namespace {

// Image pixels are taken as this many millimetres.
constexpr double kImageMmPerPixel = 0.25;

void logRawPolygons(const QString &baseName, const QList<QPolygonF> &polygons)
{
    qDebug().noquote() << "[NEST-DEBUG] Part" << baseName << "raw polygons collected ="
                       << polygons.size();
    for (qsizetype j = 0; j < polygons.size(); ++j) {
        const QRectF box = polygons[j].boundingRect();
        qDebug() << "  poly" << j << "verts=" << polygons[j].size() << "bbox=" << box.width() << "x"
                 << box.height() << "@(" << box.left() << "," << box.top() << ")"
                 << "polyArea=" << loopArea(polygons[j]);
    }
}

// The pixel size of an image file: from its header, or, for a format whose header does not
// give it, from a decode within Qt's allocation limit. Empty when the file is no readable image.
QSize imagePixelSize(const QString &path)
{
    {
        // This reader has its own scope so that its file is closed again before the second reader
        // opens the same path.
        QImageReader header(path);
        const QSize size = header.size();
        if (size.isValid() && !size.isEmpty())
            return size;
    }
    QImageReader decoder(path);
    // A failed read gives a null image, which becomes the empty size that importImage reports as
    // unreadable.
    const QImage image = decoder.read();
    return image.isNull() ? QSize() : image.size();
}

int simplifiedOutlines(const QList<ImportedPart> &parts)
{
    int simplified = 0;
    for (const ImportedPart &part : parts)
        simplified += part.outlinesSimplified;
    return simplified;
}

} // namespace

QString tooDetailedOutlineMessage(const QString &fileName, qsizetype vertices)
{
    return QStringLiteral("Outline too detailed to nest in %1 (%2 points after simplifying within 0.05 mm; "
                          "at most %3) — nothing was imported.")
        .arg(fileName, QString::number(vertices), QString::number(kMaxOutlineVertices));
}

// The callbacks only write debug output and change nothing in the import. The outcome comes back
// in the report's other fields, which importDxf reads once the reader has returned.
DrawingImportReport tracedDrawingImport(const QString &baseName)
{
    DrawingImportReport report;
    // The name is captured by value because the callback runs after this function has returned.
    report.loopsRead = [baseName](const QList<QPolygonF> &loops) {
        if (!loops.isEmpty())
            logRawPolygons(baseName, loops);
    };
    report.frameDropped = [](const QPolygonF &frame, const QPolygonF &holder) {
        qDebug() << "[NEST-DEBUG] Dropped stray reference rectangle"
                 << "verts=" << frame.size() << "area=" << loopArea(frame) << "bbox=" << frame.boundingRect()
                 << "inside detailed loop verts=" << holder.size();
    };
    // Kinds other than these three are passed over without a log line.
    report.outlineSkipped = [](const SkippedOutline &record) {
        if (record.kind == SkippedOutline::OpenPath)
            qDebug() << "[NEST-DEBUG] Skipped open polyline verts=" << record.outline.size() << "gap=" << record.gap
                     << "bbox=" << record.box;
        else if (record.kind == SkippedOutline::Simplified)
            qDebug() << "[NEST-DEBUG] Simplified outline to verts=" << record.vertices << "bbox=" << record.box;
        else if (record.kind == SkippedOutline::Repaired)
            qDebug() << "[NEST-DEBUG] Repaired crossing outline bbox=" << record.box;
    };
    return report;
}

// Copies asked for by a number at the start of the file name: "12 bracket" gives 12 and "bracket
// 12" gives 1. No separator is needed after the digits, so "4x_clip" gives 4.
int leadingQuantity(const QString &baseName)
{
    static const QRegularExpression leadingNumber(QStringLiteral("^\\s*(\\d+)"));
    const QRegularExpressionMatch match = leadingNumber.match(baseName);
    if (!match.hasMatch())
        return 1;
    bool ok = false;
    const int value = match.capturedView(1).toInt(&ok);
    // toInt fails on a number too large for an int, and such a name counts as 1, as does a leading
    // 0.
    return ok && value > 1 ? value : 1;
}

// Appends one row for each part, with the same quantity on all of them, and returns the number of
// rows added. The parts are taken by value because their outlines are moved into the rows.
int NestingController::addDrawingParts(QList<ImportedPart> parts, const QString &baseName,
                                       const QString &fileName, const QString &kind)
{
    // Both calls come before the loop, which empties the parts' outlines by moving them.
    const int simplified = simplifiedOutlines(parts);
    noteWhatPartsLeftOut(parts);
    // What a row cannot hold is kept as asked, as the library keeps it, and told once for the
    // file; a later machine quantity scales from what was asked.
    const qint64 asked = std::max<qint64>(qint64(m_machineQuantity) * leadingQuantity(baseName), 1);
    // Worked out in 64 bits, since a machine quantity times a number from a file name can exceed
    // an int; the lower limit of 1 above covers a machine quantity of zero. The row itself gets at
    // most kMaxPartQuantity.
    const int qty = int(std::min<qint64>(asked, kMaxPartQuantity));
    // Stays 0 unless the quantity was cut, so a value above 0 marks a cut row. It is held within
    // int range, while qtyBase is given the full figure.
    const int qtyAsked = asked > qty ? int(std::min<qint64>(asked, std::numeric_limits<int>::max())) : 0;
    int number = 0;
    int cut = 0;
    for (ImportedPart &part : parts) {
        NestingPartEntry entry;
        // Numbers start at 1 for each file, as in "flange#1 (dxf)". Passing all three texts to one
        // arg call fills them in a single pass, so a "%2" inside a file name is not taken for a
        // placeholder.
        entry.name = QStringLiteral("%1#%2 (%3)").arg(baseName, QString::number(++number), kind);
        entry.sequence = int(m_parts.size());
        // Must be read before part.loops is moved into the row below; afterwards the list could no
        // longer tell whether the part had outlines.
        entry.valid = !part.loops.isEmpty();
        entry.checked = true;
        entry.qty = qty;
        entry.qtyAsked = qtyAsked;
        entry.qtyBase = asked;
        entry.qtyBaseMachine = m_machineQuantity;
        entry.qtyScaled = qty;
        // Rows without outlines are left out of the count, so the notice speaks only of parts that
        // can be nested.
        if (qtyAsked > 0 && entry.valid)
            ++cut;
        entry.bounds = part.bounds;
        entry.polygons = std::move(part.loops);
        entry.statusNote = noteWithDrawingNote(part);
        entry.warning = part.status == PartIssues;
        m_parts.append(std::move(entry));
    }
    if (simplified > 0) {
        emit noticeReported(QStringLiteral("Simplified %1 outline(s) of %2 within 0.05 mm — they had more "
                                           "points than nesting can use in time.")
                                .arg(QString::number(simplified), fileName));
    }
    if (cut == 1) {
        emit noticeReported(QStringLiteral("Quantity set to %1 for 1 part of %2 (asked: %3; a job holds 1 to %1).")
                                .arg(QString::number(kMaxPartQuantity), fileName, QString::number(asked)));
    } else if (cut > 1) {
        emit noticeReported(
            QStringLiteral("Quantity set to %1 for %2 parts of %3 (asked: %4 each; a job holds 1 to %1).")
                .arg(QString::number(kMaxPartQuantity), QString::number(cut), fileName, QString::number(asked)));
    }
    finishPartListChange();
    // During a filler import these rows are only passing through the part list, and addFillerParts
    // takes them out again, so no import is announced.
    if (!m_fillerImport)
        emit partsImported(number);
    return number;
}

// Returns the number of rows added, or 0 after reporting an error.
int NestingController::importDxf(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    // The probe lives only as long as this if statement, so the file is closed again before the
    // reader opens it.
    if (QFile probe(path); !probe.open(QIODevice::ReadOnly)) {
        emit errorReported(QStringLiteral("Could not open DXF: %1").arg(path));
        return 0;
    }
    const QString baseName = QFileInfo(path).baseName();
    const QString fileName = QFileInfo(path).fileName();
    // The parts library's reader, so that a drawing gives the same parts wherever it is imported;
    // the whole file is read before any part is added, so that a refusal leaves the job as it was.
    DrawingImportReport report = tracedDrawingImport(baseName);
    QString reason;
    QList<ImportedPart> parts = importDxfFile(nullptr, path, &reason, &report);
    // None leaves the switch and goes on to add rows. The other cases report their own message and
    // return before the job is touched.
    switch (report.failure) {
    case DrawingImportReport::None:
        break;
    case DrawingImportReport::NotOpened:
        emit errorReported(QStringLiteral("Could not open DXF: %1").arg(path));
        return 0;
    case DrawingImportReport::Damaged:
    case DrawingImportReport::Cancelled:
        emit errorReported(QStringLiteral("DXF file %1 is damaged or incomplete — nothing was imported.").arg(fileName));
        return 0;
    case DrawingImportReport::Refused:
        emit errorReported(QStringLiteral("DXF file %1 was not imported — %2.").arg(fileName, reason));
        return 0;
    case DrawingImportReport::OnlyHidden:
        emit errorReported(QStringLiteral("DXF file %1 has outlines only on layers that are off or frozen, or in "
                                          "paper space \u2014 nothing was imported.")
                               .arg(fileName));
        return 0;
    case DrawingImportReport::TooDetailed:
        emit errorReported(tooDetailedOutlineMessage(fileName, report.tooDetailedVertices));
        return 0;
    case DrawingImportReport::NothingToCut:
        // The reader's detail, when there is one, follows as a sentence of its own with its full
        // stop added here.
        emit errorReported(QStringLiteral("DXF parsed but no closed polygons found in %1.").arg(fileName)
                           + (report.detail.isEmpty() ? QString() : QStringLiteral(" ") + report.detail + u'.'));
        return 0;
    }
    return addDrawingParts(std::move(parts), baseName, fileName, QStringLiteral("dxf"));
}

// Adds a single rectangle of the image's size and returns 1, or 0 when no size can be read.
int NestingController::importImage(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    const QSize pixels = imagePixelSize(path);
    if (pixels.isEmpty()) {
        emit errorReported(QStringLiteral("Could not read image: %1").arg(path));
        return 0;
    }
    // At 0.25 mm a pixel, an image of 800 x 600 pixels becomes a rectangle of 200 x 150 mm.
    const double width = pixels.width() * kImageMmPerPixel;
    const double height = pixels.height() * kImageMmPerPixel;
    NestingPartEntry part;
    part.name = QFileInfo(path).baseName() + QStringLiteral(" (image bbox)");
    part.sequence = int(m_parts.size());
    part.valid = true;
    part.checked = true;
    // Unlike for a drawing, a number at the start of the file name is not used; the machine
    // quantity alone counts, held to what a row allows.
    part.qty = std::clamp(m_machineQuantity, 1, kMaxPartQuantity);
    part.bounds = QRectF(0.0, 0.0, width, height);
    part.statusNote = QStringLiteral("bbox only");
    part.warning = true;
    // Built from a rectangle, the polygon is closed: five points, the last repeating the first.
    QPolygonF outline(QRectF(0.0, 0.0, width, height));
    part.polygons = {outline};
    m_parts.append(part);
    finishPartListChange();
    emit noticeReported(QStringLiteral("Image traced as bounding-box only. Real edge-tracing "
                                       "(image → polygon) is not yet implemented."));
    return 1;
}

// Borrows the normal import: the file is read into the job's part list, then the new rows are cut
// off its end and handed to the filler list. This relies on imports appending at the end and
// leaving the earlier rows in place.
void NestingController::addFillerParts(const QString &fileUrl)
{
    if (m_isRunning) {
        emit errorReported(QStringLiteral("Wait for the current run to finish."));
        return;
    }
    const qsizetype before = m_parts.size();
    // Set around the import only. Left on, it would keep later ordinary imports from emitting
    // partsImported.
    m_fillerImport = true;
    if (fileUrl.toLower().endsWith(QLatin1String(".svg")))
        importSvg(fileUrl);
    else
        importDxf(fileUrl);
    m_fillerImport = false;
    // A failed import has already said why, and the job's list is as it was.
    if (m_parts.size() <= before)
        return;
    // Copied before the resize below, which destroys these rows in the part list.
    const QList<NestingPartEntry> fillers = m_parts.mid(before);
    m_parts.resize(before);
    // The import has already run its list-change step with the filler rows still in the list, so
    // the shortened list is a further change.
    partRowEdited();
    appendFillerEntries(fillers);
    emit requestTabIndex(3);
}
