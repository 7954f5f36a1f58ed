// The shared kit of the PDF documents: page set-up, fonts, palette, footer, headings, texts and
// outline measures.
#include "nestReportKit.h"

#include "fileSync.h"
#include "partNameTags.h"

#include <QDateTime>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLocale>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Looked up by position: a part's stroke at its slot, its fill one run of slots further on, an
// interface colour at the numeric value of its ReportColor. The runs are 24 + 24 + 13 = 61 long,
// so a colour put in or taken out shifts all that follow.
constexpr std::array<QRgb, 61> kPalette = {
    // Part strokes, slots 0..23.
    0xFF1A3D72, 0xFF542969, 0xFF0C544C, 0xFF7A321B, 0xFF702536, 0xFF16516A, 0xFF40531E,
    0xFF634019, 0xFF3A3376, 0xFF1A5233, 0xFF742E52, 0xFF234763, 0xFF874838, 0xFF245C43,
    0xFF8D681E, 0xFF3F2E58, 0xFF006464, 0xFF76291F, 0xFF344656, 0xFF566533, 0xFF69383B,
    0xFF283A8F, 0xFF6C3C64, 0xFF8A422F,
    // Part fills, slots 0..23.
    0xFF2D67BC, 0xFF8E44AD, 0xFF168C80, 0xFFD05A32, 0xFFB83F5B, 0xFF247BA0, 0xFF718C35,
    0xFFA66B2B, 0xFF6558C4, 0xFF2E8B57, 0xFFC4518C, 0xFF3977A8, 0xFFE07A5F, 0xFF3D9970,
    0xFFF2B134, 0xFF6A4C93, 0xFF00A6A6, 0xFFC44536, 0xFF577590, 0xFF90A955, 0xFFAF5D63,
    0xFF4361EE, 0xFFB565A7, 0xFFE76F51,
    // Interface colours, in ReportColor order.
    0xFFE5484D, 0xFFF59E0B, 0xFFB6C3D5, 0xFFF6F7FA, 0xFFE4E7EE, 0xFFC7D7EF, 0xFFDCE7F7,
    0xFF8B96AA, 0xFF5B6B85, 0xFF0F1B33, 0xFF071849, 0xFFE9F2FF, 0xFF0877FF};

constexpr QRgb kSuccess = 0xFF19B563;

// 72 dots per inch makes one device unit one typographic point.
constexpr int kReportResolution = 72;
constexpr double kReportMarginMm = 12.0;

// The first match in list order wins, and a family with more words after the prefix counts too.
// Without a match the result is empty, which chooseReportFamilies takes as the sign to fall back.
QString firstWithPrefix(const QStringList &families, const QString &prefix)
{
    for (const QString &family : families) {
        if (family.startsWith(prefix, Qt::CaseSensitive))
            return family;
    }
    return {};
}

const ReportFamilies &cachedFamilies()
{
    // Chosen once, at the first call, and kept for the life of the process: fonts registered later
    // are not considered.
    static const ReportFamilies families = chooseReportFamilies(QFontDatabase::families());
    return families;
}

QPen palettePen(ReportColor name, double width)
{
    return QPen(QBrush(reportColor(name)), width);
}

int wrapSlot(int slot)
{
    // The remainder keeps the sign of its left operand, so negative slots are lifted back into
    // range: with 24 slots, -1 gives 23 and 24 gives 0.
    const int wrapped = slot % kReportPartSlots;
    return wrapped < 0 ? wrapped + kReportPartSlots : wrapped;
}

} // namespace

ReportFamilies chooseReportFamilies(const QStringList &families)
{
    ReportFamilies chosen;
    chosen.body = firstWithPrefix(families, QStringLiteral("Inter"));
    if (chosen.body.isEmpty())
        chosen.body = QStringLiteral("Arial");
    chosen.display = firstWithPrefix(families, QStringLiteral("Montserrat"));
    if (chosen.display.isEmpty())
        chosen.display = chosen.body;
    return chosen;
}

QString reportBodyFamily()
{
    return cachedFamilies().body;
}

QString reportDisplayFamily()
{
    return cachedFamilies().display;
}

QFont reportFont(const QString &family, double pointSize, int weight)
{
    QFont font(family);
    font.setPointSizeF(pointSize);
    // Zero or less leaves QFont's default weight; the clamp is to the range QFont accepts, 1 to
    // 1000.
    if (weight > 0)
        font.setWeight(QFont::Weight(std::clamp(weight, 1, 1000)));
    font.setItalic(false);
    // Shaping would swap in contextual alternates (the case forms of brackets, the plus sign
    // before a space) that the font's character map does not reach, and the PDF's text layer
    // is built from that map: copied or searched text would lose those characters.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

const std::array<QRgb, 61> &reportPalette()
{
    return kPalette;
}

QColor reportColor(ReportColor name)
{
    return QColor::fromRgb(kPalette[std::size_t(name)]);
}

QColor reportSuccessColor()
{
    return QColor::fromRgb(kSuccess);
}

QColor partStrokeColor(int slot)
{
    return QColor::fromRgb(kPalette[std::size_t(wrapSlot(slot))]);
}

QColor partFillColor(int slot)
{
    return QColor::fromRgb(kPalette[std::size_t(kReportPartSlots + wrapSlot(slot))]);
}

ReportDocument::ReportDocument() = default;

// The painter is ended before the writer goes, and the save file, not committed, drops its
// temporary file last.
ReportDocument::~ReportDocument()
{
    m_painter.reset();
    m_writer.reset();
}

// Writes go through the save file to a temporary one, so a file already at path is left as it was
// until finish commits. If a step fails, no painter is left behind and finish will refuse.
bool ReportDocument::open(const QString &path, QString *error, const QString &title)
{
    m_path = path;
    m_file.setFileName(path);
    const QString refusal = QStringLiteral("Could not open PDF for writing: %1").arg(path);
    if (!m_file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = refusal;
        return false;
    }
    m_writer = std::make_unique<QPdfWriter>(&m_file);
    m_writer->setResolution(kReportResolution);
    // Written with the document's header, so it must be set before painting begins.
    m_writer->setTitle(title);
    m_writer->setPageSize(QPageSize(QPageSize::A2));
    m_writer->setPageOrientation(QPageLayout::Landscape);
    m_writer->setPageMargins(QMarginsF(kReportMarginMm, kReportMarginMm, kReportMarginMm,
                                       kReportMarginMm),
                             QPageLayout::Millimeter);
    m_painter = std::make_unique<QPainter>();
    if (!m_painter->begin(m_writer.get())) {
        m_painter.reset();
        m_writer.reset();
        m_file.cancelWriting();
        if (error)
            *error = refusal;
        return false;
    }
    return true;
}

// Ends the painter, drops the writer, flushes and commits, in this order, because ending the
// painter is what writes the rest of the PDF to the file. A second call finds no painter and
// reports failure.
bool ReportDocument::finish(QString *error)
{
    const auto fail = [&](const QString &reason) {
        if (error)
            *error = QStringLiteral("Could not write PDF: %1 (%2)").arg(m_path, reason);
        return false;
    };
    if (!m_painter)
        return fail(QStringLiteral("the document was not open"));
    const bool ended = m_painter->end();
    m_painter.reset();
    m_writer.reset();
    if (!ended) {
        m_file.cancelWriting();
        return fail(QStringLiteral("the document could not be finished"));
    }
    // The save file keeps its own check only for failed writes, not for a failed flush of its
    // buffer at commit, which is where most of a document is written.
    if (!m_file.flush() || m_file.error() != QFileDevice::NoError) {
        // A short write fails without a reason of its own; writing the rest gives the
        // system's (a full disk, a file too large).
        m_file.flush();
        // Read before cancelWriting, which sets an error text of its own.
        const QString reason = m_file.errorString();
        m_file.cancelWriting();
        return fail(reason);
    }
    if (!m_file.commit())
        return fail(m_file.errorString());
    // The report went into place by a rename, which a power cut can undo until the folder is
    // on the disk too.
    QString syncError;
    // The file is already in place here, so a folder that cannot be synced is logged and the
    // export still counts as done.
    if (!syncFolderOf(m_file.fileName(), &syncError))
        qWarning().noquote() << QStringLiteral("Could not sync the folder of %1: %2")
                                    .arg(m_file.fileName(), syncError);
    return true;
}

// Needs a successful open before it, since the writer is dereferenced, and is not usable after
// finish, which lets the writer go.
QSizeF ReportDocument::pageSize() const
{
    return reportPageSize(*m_writer);
}

QSizeF reportPageSize(const QPdfWriter &writer)
{
    // The area inside the margins, in points; at 72 dots per inch these are also the painter's
    // units, so callers draw from 0, 0 to this size.
    return writer.pageLayout().paintRect(QPageLayout::Point).size();
}

void drawTextRightAligned(QPainter &painter, double x, double y, const QString &text)
{
    const QFontMetricsF metrics(painter.font(), painter.device());
    painter.drawText(QPointF(x - metrics.horizontalAdvance(text), y), text);
}

// The tag gets its width first and the name what is left: a cell of 100 with a tag of 20 and a gap
// of 3 leaves 77. A name 50 wide puts the tag at 53; one 90 wide is shortened or clipped and puts
// it at 80 at most.
void drawPartName(QPainter &painter, const QRectF &cell, const QString &name, int tag, bool elide)
{
    painter.save();
    const QFont nameFont = painter.font();
    QFont tagFont = nameFont;
    tagFont.setWeight(QFont::Weight(600));
    const QString tagText = partNameTagText(tag);
    const QFontMetricsF names(nameFont, painter.device());
    const double tagWidth =
        tagText.isEmpty() ? 0.0 : QFontMetricsF(tagFont, painter.device()).horizontalAdvance(tagText);
    const double gap = tagText.isEmpty() ? 0.0 : names.horizontalAdvance(QLatin1Char(' '));
    const double room = std::max(0.0, cell.width() - tagWidth - gap);
    const QString shown = elide ? names.elidedText(name, Qt::ElideRight, room) : name;
    const QRectF nameCell(cell.x(), cell.y(), room, cell.height());
    // The inner save confines the clip to the name, so that the tag can be drawn outside it; the
    // outer one gives the caller back font and pen.
    painter.save();
    painter.setClipRect(nameCell, Qt::IntersectClip);
    painter.drawText(nameCell, int(Qt::AlignLeft | Qt::AlignVCenter), shown);
    painter.restore();
    if (!tagText.isEmpty()) {
        const double nameWidth = std::min(names.horizontalAdvance(shown), room);
        painter.setFont(tagFont);
        painter.setPen(reportColor(ReportColor::Muted));
        painter.drawText(QRectF(cell.x() + nameWidth + gap, cell.y(), tagWidth + 1, cell.height()),
                         int(Qt::AlignLeft | Qt::AlignVCenter), tagText);
    }
    painter.restore();
}

void drawPageFooter(QPainter &painter, const QPdfWriter &writer, int pageNumber, int pageCount)
{
    const QSizeF page = reportPageSize(writer);
    const double w = page.width();
    const double h = page.height();
    const QString stamp = QLocale::c().toString(QDateTime::currentDateTime(),
                                                QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    painter.save();
    painter.setPen(palettePen(ReportColor::Divider, 0.8));
    painter.drawLine(QPointF(0, h - 18), QPointF(w, h - 18));
    painter.setPen(reportColor(ReportColor::Faint));
    painter.setFont(reportFont(reportBodyFamily(), 7));
    painter.drawText(QPointF(0, h - 6), stamp);
    if (pageCount > 0) {
        drawTextRightAligned(painter, w, h - 6,
                             QStringLiteral("Page %1 of %2").arg(pageNumber).arg(pageCount));
    }
    painter.restore();
}

double drawPlateInfoHeading(QPainter &painter, double y, const QString &bodyFamily,
                            const QString &rightText, double rightEdge)
{
    painter.setPen(reportColor(ReportColor::TextStrong));
    painter.setFont(reportFont(reportDisplayFamily(), 13, 700));
    painter.drawText(QPointF(0, y + 12), QStringLiteral("Plate Info"));
    painter.setPen(reportColor(ReportColor::Faint));
    painter.setFont(reportFont(bodyFamily, 7));
    painter.drawText(QPointF(92, y + 12),
                     QStringLiteral("Times estimated at 30 mm/s, contour cutting only"));
    if (!rightText.isEmpty()) {
        painter.setPen(reportColor(ReportColor::Muted));
        painter.setFont(reportFont(bodyFamily, 9));
        drawTextRightAligned(painter, rightEdge, y + 12, rightText);
    }
    // planReportPages counts on these 20 units; a different height here would let cards run past
    // the planned space.
    return y + 20;
}

void beginPartInfoPage(PartInfoPageContext &context)
{
    QPainter &painter = *context.painter;
    // Closes the page being left, still under its old number, unless the caller has already drawn
    // that footer. The flag is cleared for the page that now begins.
    if (!context.footerDone)
        drawPageFooter(painter, *context.writer, context.pageNumber, context.pageCount);
    context.footerDone = false;
    context.writer->newPage();
    ++context.pageNumber;
    double y = 4;

    painter.setPen(reportColor(ReportColor::TextStrong));
    painter.setFont(reportFont(reportDisplayFamily(), 13, 700));
    painter.drawText(QPointF(0, y + 12), QStringLiteral("Part Info"));
    if (!context.rightText.isEmpty()) {
        painter.setPen(reportColor(ReportColor::Muted));
        painter.setFont(reportFont(context.bodyFamily, 9));
        drawTextRightAligned(painter, context.rightEdge, y + 12, context.rightText);
    }

    y += 22;
    painter.setPen(Qt::NoPen);
    painter.setBrush(reportColor(ReportColor::Primary));
    painter.drawRect(QRectF(0, y, context.rightEdge, 19));
    painter.setBrush(Qt::NoBrush);

    painter.setPen(QColor(Qt::white));
    painter.setFont(reportFont(context.bodyFamily, 8, 700));
    double x = 0;
    for (qsizetype i = 0; i < context.columnTitles.size(); ++i) {
        const double width = i < context.columnWidths.size() ? context.columnWidths.at(i) : 0.0;
        const Qt::Alignment side = context.leftAlignedColumns.contains(int(i)) ? Qt::AlignLeft
                                                                               : Qt::AlignRight;
        painter.drawText(QRectF(x + 5, y, width - 10, 19),
                         int(side | Qt::AlignVCenter | Qt::TextWordWrap),
                         context.columnTitles.at(i));
        x += width;
    }
    // Hands the caller the top of the first table row: 4 + 22 + 19 = 45.
    context.y = y + 19;
}

QString fixedText(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

// Whole numbers print without decimals, others with two: 1500 gives "1500", 12.5 gives "12.50".
QString numberText(double value)
{
    const QString twoDecimals = QString::number(value, 'f', 2);
    // Negated so that NaN also returns here, before the conversion to a 32-bit integer.
    if (!(std::abs(value) < 2147483648.0))
        return twoDecimals;
    const double rounded = std::trunc(value + std::copysign(0.5, value));
    // Rounding can still leave the range: 2147483647.6 passes the test above and becomes
    // 2147483648.
    if (rounded > std::numeric_limits<qint32>::max()
        || rounded < std::numeric_limits<qint32>::min())
        return twoDecimals;
    const qint32 n = qint32(rounded);
    // A relative tolerance of 1e-12 forgives arithmetic noise: 1500.000000001 is off by 1e-9, and
    // as 1000 <= 1500 it prints "1500"; 1500.001 is off far more and prints "1500.00".
    if (std::abs(value - n) * 1e12 <= std::min(std::abs(value), std::abs(double(n))))
        return QString::number(n);
    return twoDecimals;
}

QString cutTimeText(double lengthMm)
{
    if (!(lengthMm > 0.0))
        return QStringLiteral("0min 0.0s");
    // Tenths of a second; capped far beyond any sheet so the integer cannot overflow.
    const double tenths = std::min(lengthMm / 30.0 * 10.0, 1e15);
    // Rounded to tenths before being split up, so seconds cannot show as 60.0: 59.96 s becomes 600
    // tenths and prints "1min 0.0s". At 120000 mm the 40000 tenths print as "1h 6min 40.0s".
    const qint64 t = qint64(std::trunc(tenths + 0.5));
    QString text;
    if (t > 35999)
        text = QStringLiteral("%1h ").arg(t / 36000);
    return text
        + QStringLiteral("%1min %2s")
              .arg((t / 600) % 60)
              .arg(QString::number(double(t % 600) / 10.0, 'f', 1));
}

QString groupedIntegerText(double value)
{
    QLocale locale = QLocale::c();
    // The C locale leaves separators out by default; clearing the option gives 1,234,567.
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    const double rounded = std::round(value);
    if (std::isnan(rounded))
        return QStringLiteral("0");
    if (std::abs(rounded) < 9.0e18)
        return locale.toString(qint64(rounded));
    return locale.toString(rounded, 'f', 0);
}

// The slot depends on the name alone, so a part keeps its colour from report to report; number
// matters when the name is empty. "AB" gives 65 * 31 + 66 = 2081 and, with 24 slots, slot 17.
// Different names can share a slot.
int partColorSlot(const QString &name, int number)
{
    const QString key = name.isEmpty() ? QStringLiteral("part-%1").arg(number) : name;
    qint64 h = 0;
    // The remainder at each step keeps h below 2^31, so the product fits in 64 bits however long
    // the name is.
    for (const QChar unit : key)
        h = (h * 31 + unit.unicode()) % 2147483647;
    return int(h % kReportPartSlots);
}

// Half the absolute sum of cross products, so the winding direction does not matter: a 10 × 5
// rectangle sums to 100 or -100 and gives 50. The index wraps to close the outline; an empty one
// gives 0.
double outlineArea(const QPolygonF &polygon)
{
    const qsizetype n = polygon.size();
    double sum = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &a = polygon.at(i);
        const QPointF &b = polygon.at((i + 1) % n);
        sum += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(sum) * 0.5;
}

// The closing side is added at the end and is 0 if the outline repeats its first point. Two points
// count there and back: 10 apart gives 20.
double outlinePerimeter(const QPolygonF &polygon)
{
    const qsizetype n = polygon.size();
    if (n < 2)
        return 0.0;
    double length = 0.0;
    for (qsizetype i = 1; i < n; ++i)
        length += QLineF(polygon.at(i - 1), polygon.at(i)).length();
    return length + QLineF(polygon.at(n - 1), polygon.at(0)).length();
}

QColor utilizationColor(double percent)
{
    if (percent >= 75.0)
        return reportSuccessColor();
    if (percent >= 50.0)
        return reportColor(ReportColor::Warning);
    return reportColor(ReportColor::Danger);
}

QPainterPath groupOutline(const PlacedGroup &group)
{
    QPainterPath path;
    // With this rule holes stay open whichever way their loops run.
    path.setFillRule(Qt::OddEvenFill);
    const auto addLoop = [&path](const QPolygonF &loop) {
        if (loop.size() > 1) {
            path.addPolygon(loop);
            path.closeSubpath();
        }
    };
    addLoop(group.contour);
    for (const QPolygonF &hole : group.holes)
        addLoop(hole);
    return path;
}

double groupCutLength(const PlacedGroup &group)
{
    double length = outlinePerimeter(group.contour);
    for (const QPolygonF &hole : group.holes)
        length += outlinePerimeter(hole);
    return length;
}
