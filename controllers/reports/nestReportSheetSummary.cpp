// The one-page PDF summary of one result sheet: header, sheet drawing, yield panel, part table
// and footer, drawn with the report kit.
#include "nestReport.h"
#include "nestReportKit.h"
#include "nestingController.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QMap>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>
#include <tuple>
#include <cmath>

namespace {

// Width of the yield panel at the right of the drawing, in points.
constexpr double kPanelWidth = 150.0;
// Distance between the baselines of two table rows. tableHeight reserves space with it and
// drawPartTable fills that space with it, so both must use the same value.
constexpr double kRowPitch = 13.0;
const QString kSeparator = QStringLiteral("  ·  ");
const QString kSquareMm = QStringLiteral(" mm²");
const QString kMm = QStringLiteral(" mm");

// Numbers of one sheet, worked out once when the page object is built. The yield panel prints
// them, and tableHeight sizes the table from uniqueParts.
struct SummaryFigures {
    double cutLength = 0.0;
    double usedArea = 0.0;
    double sheetArea = 0.0;
    double remnant = 0.0;
    double yieldPercent = 0.0;
    int partsOnSheet = 0;
    int uniqueParts = 0;
};

// One distinct part on the sheet; the measures are those of its first placed copy.
struct SheetPartRow {
    QString name;
    int nameTag = 0;
    int quantity = 0;
    double width = 0.0;
    double height = 0.0;
    double area = 0.0;
    double cutLength = 0.0;
    int holes = 0;
};

SummaryFigures summaryFigures(const SheetNestResult &sheet, const ReportParts &parts)
{
    const SheetFigures measured = figuresOfSheet(sheet, 0, parts);
    SummaryFigures figures;
    figures.cutLength = measured.cutLength;
    figures.usedArea = measured.partArea;
    figures.sheetArea = measured.sheetArea;
    // Kept at zero when the parts measure more than the sheet. The yield below is not limited, so
    // it can pass 100 and the bar in drawYieldPanel does its own capping. 600,000 used of
    // 1,000,000 leaves 400,000 and a yield of 60.
    figures.remnant = std::max(0.0, figures.sheetArea - figures.usedArea);
    figures.yieldPercent =
        figures.sheetArea > 0.0 ? 100.0 * figures.usedArea / figures.sheetArea : 0.0;
    // Counts placed copies, while uniqueParts counts distinct parts: three copies of one part give
    // 3 and 1.
    figures.partsOnSheet = int(sheet.groups.size());
    figures.uniqueParts = measured.distinctParts;
    return figures;
}

// Largest quantity first; equal quantities keep their ascending order of name and tag.
QList<SheetPartRow> sheetPartRows(const SheetNestResult &sheet, const ReportParts &parts)
{
    // Remembers under which sort key a part was filed, so a further copy finds its row without
    // looking the part up again.
    QHash<QString, std::tuple<QString, int, QString>> orderOfKey;
    // The map keeps the rows ascending by name, then tag. The part key comes last in the tuple so
    // that two different parts with the same name and tag still get separate rows.
    QMap<std::tuple<QString, int, QString>, SheetPartRow> byName;
    for (const PlacedGroup &group : sheet.groups) {
        const QString key = parts.keyOfCopy(group);
        if (const auto known = orderOfKey.constFind(key); known != orderOfKey.constEnd()) {
            ++byName[*known].quantity;
            continue;
        }
        const ReportPart part = parts.partOf(key, group);
        SheetPartRow row;
        row.name = part.name.isEmpty() ? QStringLiteral("Part") : part.name;
        row.nameTag = part.nameTag;
        row.quantity = 1;
        // Measured on the contour as placed, so a first copy turned by 90 degrees shows its width
        // and height exchanged.
        const QRectF bounds = group.contour.boundingRect();
        row.width = bounds.width();
        row.height = bounds.height();
        row.area = groupNetArea(group);
        row.cutLength = groupCutLength(group);
        row.holes = int(group.holes.size());
        const std::tuple<QString, int, QString> order{row.name, row.nameTag, key};
        orderOfKey.insert(key, order);
        byName.insert(order, row);
    }
    QList<SheetPartRow> rows = byName.values();
    // Has to be stable, since it compares quantities alone and relies on the map's order for ties:
    // A with 2, B with 5 and C with 2 come out as B, A, C.
    std::stable_sort(rows.begin(), rows.end(), [](const SheetPartRow &a, const SheetPartRow &b) {
        return a.quantity > b.quantity;
    });
    return rows;
}

// Four equal margins are given as one value with two decimals. Otherwise the sides are listed as
// top, right, bottom, left with one decimal, and the unit is written once at the end.
QString edgeMarginText(const QMarginsF &margins)
{
    if (margins.left() == margins.top() && margins.top() == margins.right()
        && margins.right() == margins.bottom())
        return QStringLiteral("%1 mm").arg(fixedText(margins.left(), 2));
    return QStringLiteral("T %1 · R %2 · B %3 · L %4 mm")
        .arg(fixedText(margins.top(), 1), fixedText(margins.right(), 1),
             fixedText(margins.bottom(), 1), fixedText(margins.left(), 1));
}

// Draws the parts of the page at fixed positions measured from the top left corner. The painter,
// the sheet and the report parts are held by reference and must outlive the object. tableHeight
// has to be asked first, because drawSheetPanel and drawPartTable need the same value to share the
// page without overlapping.
class SheetSummaryPage
{
public:
    SheetSummaryPage(QPainter &painter, QSizeF page, const SheetNestResult &sheet,
                     const ReportParts &parts)
        : m_painter(painter), m_w(page.width()), m_h(page.height()), m_sheet(sheet),
          m_parts(parts), m_body(reportBodyFamily()), m_display(reportDisplayFamily()),
          m_figures(summaryFigures(sheet, parts))
    {
    }

    void drawHeader(const QString &jobName, int sheetIndex, int sheetCount);
    // The height of the part table, which the drawing panel leaves free at the bottom.
    double tableHeight() const;
    void drawSheetPanel(double tableHeight);
    void drawYieldPanel();
    void drawPartTable(double tableHeight);
    // The spacing and the edge margins the nest was made with.
    void drawFooter(const NestBasis &basis);

private:
    // The pen and font stay set on the painter after the call, so a method sets its own style
    // before it draws text rather than counting on what came before.
    void setTextStyle(ReportColor color, const QString &family, double size, int weight = -1)
    {
        m_painter.setPen(reportColor(color));
        m_painter.setFont(reportFont(family, size, weight));
    }
    void drawRule(ReportColor color, double width, double y)
    {
        m_painter.setPen(QPen(QBrush(reportColor(color)), width));
        m_painter.drawLine(QPointF(0, y), QPointF(m_w, y));
    }

    QPainter &m_painter;
    const double m_w;
    const double m_h;
    const SheetNestResult &m_sheet;
    const ReportParts &m_parts;
    const QString m_body;
    const QString m_display;
    const SummaryFigures m_figures;
};

void SheetSummaryPage::drawHeader(const QString &jobName, int sheetIndex, int sheetCount)
{
    setTextStyle(ReportColor::TextStrong, m_display, 18, 700);
    m_painter.drawText(QPointF(0, 22),
                       m_sheet.name.isEmpty() ? QStringLiteral("Sheet") : m_sheet.name);

    // The separator belongs to the job name, so without a job the line starts directly with the
    // sheet number.
    const QString job = jobName.isEmpty() ? QString() : jobName + kSeparator;
    setTextStyle(ReportColor::Muted, m_body, 10);
    drawTextRightAligned(m_painter, m_w, 22,
                         QStringLiteral("%1Sheet %2 of %3")
                             .arg(job, QString::number(sheetIndex + 1),
                                  QString::number(sheetCount)));

    // Material and thickness are joined in only when the sheet has them, which avoids empty places
    // between separators.
    QStringList stock{QStringLiteral("%1 × %2 mm")
                          .arg(fixedText(m_sheet.width, 0),
                               fixedText(m_sheet.height, 0))};
    if (!m_sheet.material.isEmpty())
        stock.append(m_sheet.material);
    if (m_sheet.thickness > 0.0)
        stock.append(QStringLiteral("%1 mm").arg(fixedText(m_sheet.thickness, 1)));
    setTextStyle(ReportColor::Text, m_body, 10);
    m_painter.drawText(QPointF(0, 38), stock.join(kSeparator));

    drawRule(ReportColor::Primary, 2, 44);
}

double SheetSummaryPage::tableHeight() const
{
    // The 44 covers the 38 units from the table title to the first row's baseline, plus room at
    // the foot. Three parts need 3 * 13 + 44 = 83. An empty sheet gets 57, the height of a table
    // with one row.
    const double height = m_sheet.groups.isEmpty()
        ? 57.0
        : kRowPitch * std::max(1, m_figures.uniqueParts) + 44.0;
    // The cap keeps at least 45 percent of the page for the header and the drawing. A longer table
    // is cut short by drawPartTable, which then adds a note.
    return std::min(height, 0.55 * m_h);
}

void SheetSummaryPage::drawSheetPanel(double tableHeight)
{
    // Starts below the header rule at 44, stays 16 clear of the yield panel and ends 20 above the
    // table title's baseline.
    const QRectF panel(0, 58, m_w - kPanelWidth - 16, (m_h - 58) - tableHeight - 20);
    m_painter.setPen(QPen(QBrush(reportColor(ReportColor::PreviewBorder)), 1));
    m_painter.setBrush(Qt::white);
    m_painter.drawRect(panel);
    m_painter.setBrush(Qt::NoBrush);
    // Written as a negated test so that a size that is not a number is caught too. The empty frame
    // stays on the page, and the divisions below never see a zero.
    if (!(m_sheet.width > 0.0 && m_sheet.height > 0.0))
        return;

    // The smaller ratio fits the sheet both ways with at least 6 units free on each side. A sheet
    // of 2000 × 1000 in a panel of 412 × 312 gets min(0.2, 0.3) = 0.2, and the translation then
    // centres its 400 × 200 image at offsets 6 and 56.
    const double s = std::min((panel.width() - 12) / m_sheet.width,
                              (panel.height() - 12) / m_sheet.height);
    m_painter.save();
    m_painter.translate(panel.left() + (panel.width() - m_sheet.width * s) / 2,
                        panel.top() + (panel.height() - m_sheet.height * s) / 2);
    m_painter.scale(s, s);
    // From here on lengths are in sheet millimetres, so pen widths are divided by s to keep their
    // thickness on the page.
    m_painter.setPen(QPen(QBrush(reportColor(ReportColor::PreviewBorder)), 1 / s));
    m_painter.drawRect(QRectF(0, 0, m_sheet.width, m_sheet.height));
    for (const PlacedGroup &group : m_sheet.groups) {
        const QPainterPath path = groupOutline(group);
        const ReportPart part = m_parts.partOf(m_parts.keyOfCopy(group), group);
        // The colour is chosen from name and tag, so copies of one part look alike on the sheet.
        const int slot = reportPartColorSlot(part.name, part.nameTag, 0);
        QColor fill = partFillColor(slot);
        fill.setAlphaF(0.22f);
        m_painter.setBrush(fill);
        m_painter.setPen(QPen(QBrush(partStrokeColor(slot)), 0.8 / s));
        m_painter.drawPath(path);
    }
    // Brings back page coordinates along with the pen and brush; the panels drawn next would
    // otherwise be placed and scaled like the sheet.
    m_painter.restore();
}

void SheetSummaryPage::drawYieldPanel()
{
    const double x = m_w - kPanelWidth;
    const double yield = m_figures.yieldPercent;
    setTextStyle(ReportColor::Faint, m_body, 8, 700);
    m_painter.drawText(QPointF(x, 66), QStringLiteral("YIELD"));
    m_painter.setPen(utilizationColor(yield));
    m_painter.setFont(reportFont(m_body, 30, 700));
    m_painter.drawText(QPointF(x, 102), QStringLiteral("%1%").arg(fixedText(yield, 1)));

    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(reportColor(ReportColor::SurfaceAlt));
    m_painter.drawRoundedRect(QRectF(x, 112, kPanelWidth, 6), 3, 3);
    // A yield of 100 or more fills the bar and goes no further; 50 percent fills 75 of the 150
    // units.
    const double filled = yield / 100.0 >= 1.0 ? kPanelWidth : yield / 100.0 * kPanelWidth;
    if (filled > 0.0) {
        m_painter.setBrush(utilizationColor(yield));
        // The width is at least 6, twice the corner radius, so that a small yield still shows as a
        // round dot. At 2 percent the true width would be 3. A yield of zero draws nothing over
        // the track.
        m_painter.drawRoundedRect(QRectF(x, 112, std::max(filled, 6.0), 6), 3, 3);
    }
    m_painter.setBrush(Qt::NoBrush);

    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Parts on sheet"), QString::number(m_figures.partsOnSheet)},
        {QStringLiteral("Unique parts"), QString::number(m_figures.uniqueParts)},
        {QStringLiteral("Used area"), groupedIntegerText(m_figures.usedArea) + kSquareMm},
        {QStringLiteral("Remnant"), groupedIntegerText(m_figures.remnant) + kSquareMm},
        {QStringLiteral("Cut length"), groupedIntegerText(m_figures.cutLength) + kMm},
    };
    double baseline = 138;
    for (const auto &[label, value] : rows) {
        setTextStyle(ReportColor::Muted, m_body, 8);
        m_painter.drawText(QPointF(x, baseline), label);
        setTextStyle(ReportColor::Text, m_body, 9, 700);
        drawTextRightAligned(m_painter, x + kPanelWidth, baseline, value);
        baseline += 15;
    }
}

void SheetSummaryPage::drawPartTable(double tableHeight)
{
    // The title's baseline lies tableHeight above the page end, and the steps below add 8 + 12 + 6
    // + 12 = 38 to reach the first row.
    double y = m_h - tableHeight;
    setTextStyle(ReportColor::Faint, m_body, 8, 700);
    m_painter.drawText(QPointF(0, y), QStringLiteral("PARTS ON THIS SHEET"));
    y += 8;
    drawRule(ReportColor::BorderStrong, 0.7, y);

    y += 12;
    setTextStyle(ReportColor::Muted, m_body, 7, 700);
    m_painter.drawText(QPointF(0, y), QStringLiteral("PART NAME"));
    drawTextRightAligned(m_painter, m_w - 300, y, QStringLiteral("QTY"));
    drawTextRightAligned(m_painter, m_w - 230, y, QStringLiteral("SIZE (MM)"));
    drawTextRightAligned(m_painter, m_w - 140, y, QStringLiteral("AREA (MM²)"));
    drawTextRightAligned(m_painter, m_w - 70, y, QStringLiteral("CUT (MM)"));
    drawTextRightAligned(m_painter, m_w - 10, y, QStringLiteral("HOLES"));
    y += 6;
    drawRule(ReportColor::Divider, 0.5, y);
    y += 12;

    const QList<SheetPartRow> rows = sheetPartRows(m_sheet, m_parts);
    // Rows whose baselines stay at or above H - 16; when some are left out, the last of those
    // places goes to the note.
    const int fit = std::max(0, int(std::floor((m_h - 16 - y) / kRowPitch)) + 1);
    const qsizetype drawn = rows.size() <= fit ? rows.size() : std::max(0, fit - 1);

    const QFont rowFont = reportFont(m_body, 8);
    m_painter.setFont(rowFont);
    m_painter.setPen(reportColor(ReportColor::Text));
    // Measured for the painter's own device, because font metrics depend on its resolution.
    const QFontMetricsF metrics(rowFont, m_painter.device());
    for (qsizetype i = 0; i < drawn; ++i) {
        const SheetPartRow &row = rows.at(i);
        // drawPartName takes a rectangle while the other cells take a baseline, so the top is set
        // one ascent above y. The width ends 40 units before the right edge of the quantity.
        drawPartName(m_painter, QRectF(0, y - metrics.ascent(), m_w - 340, metrics.height()),
                     row.name, row.nameTag, true);
        drawTextRightAligned(m_painter, m_w - 300, y, QString::number(row.quantity));
        drawTextRightAligned(m_painter, m_w - 230, y,
                             QStringLiteral("%1 × %2").arg(fixedText(row.width, 0),
                                                          fixedText(row.height, 0)));
        drawTextRightAligned(m_painter, m_w - 140, y, groupedIntegerText(row.area));
        drawTextRightAligned(m_painter, m_w - 70, y, groupedIntegerText(row.cutLength));
        drawTextRightAligned(m_painter, m_w - 10, y, QString::number(row.holes));
        y += kRowPitch;
    }
    // After the loop y stands on the place kept free for the note.
    if (drawn < rows.size()) {
        setTextStyle(ReportColor::Faint, m_body, 8, 1);
        m_painter.drawText(QPointF(0, y), QStringLiteral("+ %1 more — see the full report")
                                              .arg(rows.size() - drawn));
    }
}

void SheetSummaryPage::drawFooter(const NestBasis &basis)
{
    setTextStyle(ReportColor::Faint, m_body, 7);
    m_painter.drawText(QPointF(0, m_h - 2),
                       QStringLiteral("Part spacing %1 mm  ·  Edge margin %2")
                           .arg(fixedText(basis.spacing, 2),
                                edgeMarginText(basis.margins)));
    // The C locale gives English month names whatever the system language is, in keeping with the
    // fixed English text of the page.
    const QString stamp = QLocale::c().toString(QDateTime::currentDateTime(),
                                                QStringLiteral("d MMM yyyy HH:mm"));
    drawTextRightAligned(m_painter, m_w, m_h - 2, QStringLiteral("Orbelant  ·  %1").arg(stamp));
}

} // namespace

// Both refusals come before the document is opened, so a missing result or a wrong index does not
// touch the target file. Errors go out through errorReported, and the return value tells only
// whether the export succeeded.
bool NestingController::exportSheetSummary(const QString &fileUrl, int sheetIndex)
{
    if (m_nestResults.isEmpty()) {
        emit errorReported(QStringLiteral("No nesting result yet — run the nest first."));
        return false;
    }
    if (sheetIndex < 0 || sheetIndex >= m_nestResults.size()) {
        // Widened before adding 1, since the index may be the largest int when it is out of range.
        emit errorReported(
            QStringLiteral("Sheet %1 is not in this result.").arg(qint64(sheetIndex) + 1));
        return false;
    }

    ReportDocument document;
    QString error;
    if (!document.open(toLocalFilePath(fileUrl), &error)) {
        emit errorReported(error);
        return false;
    }
    QPainter &painter = document.painter();
    painter.setRenderHint(QPainter::Antialiasing, true);

    // Kept in a local variable because the page object holds a reference to it until the last
    // drawing call.
    const ReportParts parts = reportParts();
    SheetSummaryPage page(painter, document.pageSize(), m_nestResults.at(sheetIndex), parts);
    page.drawHeader(currentJobName(), sheetIndex, int(m_nestResults.size()));
    // Taken once and handed to both methods, so the drawing panel ends where the table begins.
    const double tableHeight = page.tableHeight();
    page.drawSheetPanel(tableHeight);
    page.drawYieldPanel();
    page.drawPartTable(tableHeight);
    page.drawFooter(m_resultBasis);

    // Success is reported only after the document has been finished, as that step can still fail
    // with an error of its own.
    if (!document.finish(&error)) {
        emit errorReported(error);
        return false;
    }
    return true;
}
