// The multi-page PDF nesting report of the shown result: the summary page with its cards,
// figures and notes, the overview cards of the nests, the part information pages and one nest
// page per nest. The page count is fixed before the first page is drawn.
#include "nestReport.h"
#include "nestReportKit.h"
#include "nestingController.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>

#include <algorithm>

namespace {

// The pitch is the card height plus a gap of 8. planReportPages works with the same 96 and 8 as
// plain numbers, so a change here has to be made there as well, or the plan and the drawing
// disagree.
constexpr double kCardHeight = 88.0;
constexpr double kCardPitch = 96.0;

void setText(QPainter &painter, ReportColor color, const QString &family, double size,
             int weight = -1)
{
    painter.setPen(reportColor(color));
    painter.setFont(reportFont(family, size, weight));
}

// The figures have to be those of the group's representative sheet, and planReportPages must have
// run, since the card prints group.firstPage. The left 42 percent holds the sheet preview with its
// caption, the rest the figures.
void drawNestCard(QPainter &painter, const QRectF &rect, const NestGroup &group,
                  const SheetFigures &figures, const QString &body)
{
    const SheetNestResult &sheet = *figures.sheet;
    const double x = rect.x();
    const double y = rect.y();
    const double w = rect.width();
    const double h = rect.height();

    painter.setPen(QPen(QBrush(reportColor(ReportColor::Border)), 0.8));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(rect, 3, 3);

    const double tx = x + 8;
    const double ty = y + 7;
    const double tw = w * 0.42;
    // Takes off 7 above and below and 12 for the caption line: a card of 88 leaves 62.
    const double th = h - 14 - 12;
    if (sheet.width > 0 && sheet.height > 0) {
        const double aw = tw - 8;
        const double ah = th - 6;
        // One scale for both axes keeps the proportions, and the smaller ratio makes the whole
        // sheet fit: a 3000 × 1500 sheet in 120 × 56 gets min(0.04, 0.0373), so the height
        // decides.
        const double s = std::min(aw / sheet.width, ah / sheet.height);
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        // The offset is applied before the scale and is therefore in page units; it centres the
        // preview in its box.
        painter.translate((aw - sheet.width * s) / 2 + tx + 4, (ah - sheet.height * s) / 2 + ty + 3);
        painter.scale(s, s);
        painter.setBrush(Qt::NoBrush);
        // Pen widths are scaled along with the drawing, so dividing by s brings the line back to
        // 0.8 on the page.
        painter.setPen(QPen(QBrush(reportColor(ReportColor::PreviewBorder)), 0.8 / s));
        painter.drawRect(QRectF(0, 0, sheet.width, sheet.height));
        painter.setPen(QPen(QBrush(reportColor(ReportColor::Text)), 0.3 / s));
        for (const PlacedGroup &placed : sheet.groups) {
            const QPainterPath path = groupOutline(placed);
            painter.drawPath(path);
        }
        painter.restore();
    }

    const QRectF caption(tx, ty + th + 1, tw, 11);
    setText(painter, ReportColor::Muted, body, 7);
    painter.drawText(caption, int(Qt::AlignLeft | Qt::AlignVCenter),
                     QStringLiteral("%1 × %2 mm").arg(numberText(sheet.width),
                                                       numberText(sheet.height)));
    if (group.firstPage > 0) {
        setText(painter, ReportColor::Primary, body, 7, 600);
        painter.drawText(caption, int(Qt::AlignRight | Qt::AlignVCenter),
                         QStringLiteral("p.%1").arg(group.firstPage));
    }

    const double cx = tx + tw + 10;
    double cy = y + 7;
    const double cw = x + w - 8 - cx;
    setText(painter, ReportColor::TextStrong, body, 10, 700);
    painter.drawText(QRectF(cx, cy, cw, 13), int(Qt::AlignLeft | Qt::AlignVCenter),
                     QStringLiteral("Nest %1").arg(group.number));
    if (group.members.size() > 1) {
        painter.setFont(reportFont(body, 8, 700));
        const QString t = QStringLiteral("× %1").arg(group.members.size());
        // Measured on the painter's device, so that the width matches the text as it is laid out
        // in the PDF. The extra 10 pads the badge, which ends at the column's right edge.
        const double bw =
            QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(t) + 10;
        const QRectF badge(cx + cw - bw, cy, bw, 13);
        painter.setPen(Qt::NoPen);
        painter.setBrush(reportColor(ReportColor::Primary));
        painter.drawRoundedRect(badge, 2.5, 2.5);
        painter.setPen(QColor(Qt::white));
        painter.drawText(badge, Qt::AlignCenter, t);
        painter.setBrush(Qt::NoBrush);
    }

    cy += 15;
    const QString yield = QStringLiteral("%1%").arg(fixedText(figures.utilization, 1));
    painter.setPen(utilizationColor(figures.utilization));
    painter.setFont(reportFont(body, 15, 700));
    const double a = QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(yield);
    painter.drawText(QRectF(cx, cy, cw, 18), int(Qt::AlignLeft | Qt::AlignVCenter), yield);
    setText(painter, ReportColor::Faint, body, 6, 500);
    painter.drawText(QRectF(cx + a + 5, cy, cw, 18), int(Qt::AlignLeft | Qt::AlignVCenter),
                     QStringLiteral("YIELD"));

    const std::pair<QString, QString> rows[] = {
        {QStringLiteral("Parts"), QString::number(figures.placedCopies)},
        {QStringLiteral("Nest length"),
         QStringLiteral("%1 mm").arg(fixedText(figures.nestLength, 0))},
        {QStringLiteral("Cut length"),
         QStringLiteral("%1 mm").arg(fixedText(figures.cutLength, 0))},
        {QStringLiteral("Est. time"), cutTimeText(figures.cutLength)},
    };
    double ry = cy + 20;
    for (const auto &[label, value] : rows) {
        // Rows that would come closer than 2 to the card's lower edge are dropped. In a card of 88
        // the rows start at 42, 52, 62 and 72, so the last ends at 82 and all four stay within the
        // limit of 86.
        if (ry + 10 > y + h - 2)
            break;
        setText(painter, ReportColor::Muted, body, 7);
        painter.drawText(QRectF(cx, ry, cw * 0.5, 10), int(Qt::AlignLeft | Qt::AlignVCenter),
                         label);
        setText(painter, ReportColor::Text, body, 7, 600);
        painter.drawText(QRectF(cx + cw * 0.42, ry, cw * 0.58, 10),
                         int(Qt::AlignRight | Qt::AlignVCenter), value);
        ry += 10;
    }
}

// The figures of the summary page.
struct SummaryFigures {
    // Counts every sheet of the result, including identical ones that share a nest.
    qint64 sheetsUsed = 0;
    int partsNested = 0;
    qint64 partsRequested = 0;
    // Copies the job's parts asked for beyond what a job holds of a part: never nested.
    qint64 copiesCut = 0;
    double yield = 0.0;
    double scrap = 100.0;
    // Sheets without a known weight. They add nothing to the four sums below.
    int unweighed = 0;
    double stockWeight = 0.0;
    double partWeight = 0.0;
    double scrapWeight = 0.0;
    double chargedWeight = 0.0;
};

// A row of (label, value) pairs on a five-column grid; returns the cursor below it.
double drawFigureRow(QPainter &painter, double w, double y, const QString &body,
                     const QList<std::pair<QString, QString>> &pairs)
{
    // A fifth of the width whatever the number of pairs, so the row of four weights lines up under
    // the row of five figures. A sixth pair would start at the right edge.
    const double columnWidth = w / 5;
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        const double x = double(i) * columnWidth;
        setText(painter, ReportColor::Muted, body, 8, 500);
        painter.drawText(QRectF(x, y, columnWidth - 10, 12), int(Qt::AlignLeft | Qt::AlignVCenter),
                         pairs.at(i).first.toUpper());
        setText(painter, ReportColor::Text, body, 10, 600);
        painter.drawText(QPointF(x, y + 23), pairs.at(i).second);
    }
    return y + 32;
}

// Draws the summary page down to the start of the overview; returns the cursor there.
double drawSummary(QPainter &painter, double w, const QString &jobName,
                   const SummaryFigures &figures, const ReportData &data, double remnantThreshold)
{
    const QString body = reportBodyFamily();
    double titleX = 0.0;
    const QImage logo(QStringLiteral(":/images/brand/logo.png"));
    if (!logo.isNull() && logo.height() > 0) {
        // Fixes the height at 22 and lets the width follow the image's proportions; the title then
        // starts 9 behind it.
        const double logoWidth = double(logo.width()) * 22 / logo.height();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.drawImage(QRectF(0, 6, logoWidth, 22), logo);
        painter.restore();
        titleX = logoWidth + 9;
    }
    setText(painter, ReportColor::TextStrong, reportDisplayFamily(), 20, 700);
    painter.drawText(QPointF(titleX, 24), QStringLiteral("Nesting Report"));
    if (!jobName.isEmpty()) {
        setText(painter, ReportColor::Muted, body, 11);
        drawTextRightAligned(painter, w, 24, jobName);
    }
    painter.setPen(QPen(QBrush(reportColor(ReportColor::Primary)), 2));
    painter.drawLine(QPointF(0, 32), QPointF(w, 32));

    struct Card {
        QString label;
        QString value;
        QColor color;
    };
    const Card cards[] = {
        {QStringLiteral("Sheets Used"), QString::number(figures.sheetsUsed),
         reportColor(ReportColor::Primary)},
        {QStringLiteral("Parts Nested"), QString::number(figures.partsNested),
         reportColor(ReportColor::Primary)},
        {QStringLiteral("Material Yield"), QStringLiteral("%1%").arg(fixedText(figures.yield, 1)),
         utilizationColor(figures.yield)},
        {QStringLiteral("Scrap"), QStringLiteral("%1%").arg(fixedText(figures.scrap, 1)),
         reportColor(ReportColor::Muted)},
    };
    const double cardWidth = (w - 3 * 10) / 4;
    for (int i = 0; i < 4; ++i) {
        const double x = i * (cardWidth + 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(reportColor(ReportColor::PrimarySoft));
        painter.drawRoundedRect(QRectF(x, 54, cardWidth, 58), 4, 4);
        painter.setBrush(cards[i].color);
        painter.drawRect(QRectF(x, 54, 3, 58));
        painter.setBrush(Qt::NoBrush);
        setText(painter, ReportColor::Muted, body, 8, 500);
        painter.drawText(QRectF(x + 12, 62, cardWidth - 20, 50), int(Qt::AlignLeft | Qt::AlignTop),
                         cards[i].label.toUpper());
        painter.setPen(cards[i].color);
        painter.setFont(reportFont(body, 19, 700));
        painter.drawText(QRectF(x + 12, 54, cardWidth - 20, 52),
                         int(Qt::AlignLeft | Qt::AlignBottom), cards[i].value);
    }

    double y = 126;
    // One band says what did not reach the sheets: copies the nest could not place, and copies
    // the job could not hold; the page plan leaves room for one.
    const qint64 missing = figures.partsRequested - figures.partsNested;
    QStringList shortfall;
    if (missing > 0) {
        shortfall.append(QStringLiteral("%1 of %2 parts could not be placed")
                             .arg(missing)
                             .arg(figures.partsRequested));
    }
    // partsRequested does not include the copies cut, so they are added back for the total: 120
    // requested and 30 cut read as "30 of the 150 copies asked".
    if (figures.copiesCut > 0) {
        shortfall.append(QStringLiteral("%1 of the %2 copies asked were never nested: a job holds "
                                        "at most %3 of a part")
                             .arg(figures.copiesCut)
                             .arg(figures.partsRequested + figures.copiesCut)
                             .arg(kMaxPartQuantity));
    }
    if (!shortfall.isEmpty()) {
        // Missing copies take precedence: the Danger tone is used as soon as there is one, even
        // when the cut is reported in the same line.
        const ReportColor tone = missing > 0 ? ReportColor::Danger : ReportColor::Warning;
        painter.setPen(Qt::NoPen);
        QColor band = reportColor(tone);
        band.setAlphaF(0.12f);
        painter.setBrush(band);
        painter.drawRoundedRect(QRectF(0, 120, w, 20), 3, 3);
        painter.setBrush(Qt::NoBrush);
        const QString text = shortfall.join(QStringLiteral(" · "));
        // Both clauses in the band's one line: a smaller size rather than a cut sentence.
        double size = 9;
        while (size > 6 && QFontMetricsF(reportFont(body, size, 700)).horizontalAdvance(text) > w - 20)
            size -= 0.5;
        setText(painter, tone, body, size, 700);
        painter.drawText(QRectF(10, 120, w - 20, 20), int(Qt::AlignLeft | Qt::AlignVCenter), text);
        y = 146;
    }

    y = drawFigureRow(painter, w, y, body,
                      {{QStringLiteral("Parts Requested"), QString::number(figures.partsRequested)},
                       {QStringLiteral("Total Part Area"),
                        QStringLiteral("%1 mm²").arg(fixedText(data.totalPartArea, 0))},
                       {QStringLiteral("Total Stock Area"),
                        QStringLiteral("%1 mm²").arg(fixedText(data.totalSheetArea, 0))},
                       {QStringLiteral("Total Cut Length"),
                        QStringLiteral("%1 mm").arg(fixedText(data.totalCutLength, 0))},
                       {QStringLiteral("Est. Time @ 30 mm/s"), cutTimeText(data.totalCutLength)}});
    setText(painter, ReportColor::Faint, body, 7);
    painter.drawText(QPointF(0, y + 6), QStringLiteral("Contour cutting only; excludes piercing, "
                                                       "travel, acceleration and handling."));
    y += 14;

    // With no sheet weighed, the sums would print as 0.0 kg and look measured; a dash is shown
    // instead. If some are weighed, the sums cover those and the note gives the number left out.
    const bool noWeights = figures.unweighed == figures.sheetsUsed;
    const auto weight = [noWeights](double kg) {
        return noWeights ? QStringLiteral("—") : weightText(kg);
    };
    y = drawFigureRow(painter, w, y, body,
                      {{QStringLiteral("Stock Weight"), weight(figures.stockWeight)},
                       {QStringLiteral("Part Weight"), weight(figures.partWeight)},
                       {QStringLiteral("Scrap Weight"), weight(figures.scrapWeight)},
                       {QStringLiteral("Charged Weight"), weight(figures.chargedWeight)}});

    QString note = QStringLiteral("Weight = area × thickness × density. Charged weight excludes a "
                                  "remnant of %1 mm or more, returned to stock.")
                       .arg(fixedText(remnantThreshold, 0));
    if (figures.unweighed > 0)
        note += QStringLiteral(" %1 sheet(s) not weighed: no density or thickness.")
                    .arg(figures.unweighed);
    setText(painter, ReportColor::Faint, body, 7);
    painter.drawText(QPointF(0, y + 6), note);
    // Without the band the cursor has gone 126, 158, 172, 204 and ends at 236, the figure
    // planReportPages uses for the first page.
    return y + 14 + 18;
}

} // namespace

QString weightText(double kilograms)
{
    return QStringLiteral("%1 kg").arg(fixedText(kilograms, 1));
}

// Works out all page numbers without drawing and writes them into data as each group's firstPage.
// exportReport has to draw in the same order and with the same card counts, or the printed numbers
// go wrong.
ReportPagePlan planReportPages(double pageWidth, double pageHeight, ReportData &data,
                               qsizetype partRowCount)
{
    ReportPagePlan plan;
    // Keeps 30 at the foot of the page free; the footer's line is drawn 18 above the edge.
    const int d = int(pageHeight) - 30;
    // The part information pages break where their drawing does.
    const int rowsPerPartPage = partInfoRowsPerPage(pageHeight);
    // 236 is the summary's height, 20 that of the heading, and 8 is given back because the last
    // row needs no gap. At a page height of 842, d is 812 and 564 / 96 gives 5 rows, so 15 cards.
    // A page too low for any row gives 0, and the cards start on the next page.
    const int firstPageCardRows = std::max(0, (d - 236 - 20 + 8) / 96);
    // The heading starts at 4 here: at the same height 796 / 96 gives 8 rows, so 24 cards.
    const int laterPageCardRows = (d - 4 - 20 + 8) / 96;
    plan.cardsOnFirstPage = 3 * firstPageCardRows;
    // At least one card per page keeps the division below defined and lets exportReport's page
    // breaks move on.
    plan.cardsPerLaterPage = laterPageCardRows < 1 ? 1 : 3 * laterPageCardRows;
    const qint64 overflow = std::max<qint64>(0, qint64(data.groups.size()) - plan.cardsOnFirstPage);
    // Rounds up: 40 nests with 15 cards on the first page and 24 on later ones leave 25, which
    // take 48 / 24 = 2 pages.
    plan.overviewPages = int((overflow + plan.cardsPerLaterPage - 1) / plan.cardsPerLaterPage);
    // An empty part table still counts as one page.
    plan.partPages = int(std::max<qint64>(
        1, (qint64(partRowCount) + rowsPerPartPage - 1) / rowsPerPartPage));

    // The summary is page 1, so with 2 overview pages and 1 part page the first nest page is 2 + 2
    // + 1 = 5.
    int running = 2 + plan.overviewPages + plan.partPages;
    for (NestGroup &group : data.groups) {
        group.firstPage = running;
        running += std::max(1, nestPageCount(pageWidth, pageHeight,
                                             data.sheetFigures.at(group.representative)));
    }
    plan.pageCount = running - 1;
    return plan;
}

ReportParts NestingController::reportParts() const
{
    ReportParts parts;
    // The function refers back to this controller, so the returned object must not be used after
    // the controller is gone.
    parts.keyOf = [this](const PlacedGroup &group) { return partKeyOf(group); };
    const QHash<QString, int> requested = requestedByKey();
    const QHash<QString, int> tags = partNameTagsById();
    // Parts are listed by the names the shown result was nested with.
    const auto nameOf = [this](const NestingPartEntry &part) {
        return m_partIdNames.value(part.partId, part.name);
    };
    // Counted over the whole list first, since the next loop needs the final count for a name.
    QHash<QString, int> nameCount;
    for (const NestingPartEntry &part : m_parts)
        ++nameCount[nameOf(part)];
    for (const NestingPartEntry &part : m_parts) {
        ReportPart entry;
        entry.name = nameOf(part);
        entry.nameTag = tags.value(part.partId, 0);
        if (part.valid)
            entry.size = part.bounds.size();
        // -1 stands for a part without a requested number, as distinct from 0.
        entry.requested = requested.value(part.partId, -1);
        parts.byKey.insert(part.partId, entry);
        // A copy the run's table does not name is known by its name while no other part
        // carries it.
        if (nameCount.value(entry.name) == 1) {
            const QString nameKey = QStringLiteral("name:") + entry.name;
            // Looked up again, because the count under the name's key is separate from that under
            // the id; the entry stored above is already a copy and keeps its own.
            entry.requested = requested.value(nameKey, -1);
            parts.byKey.insert(nameKey, entry);
        }
    }
    return parts;
}

// Gathers all data and plans the pages before drawing, because each footer states the total page
// count and each card a page number. Failures are reported through errorReported and return false.
bool NestingController::exportReport(const QString &fileUrl)
{
    if (m_nestResults.isEmpty()) {
        emit errorReported(QStringLiteral("No nesting result yet — run the nest first."));
        return false;
    }
    ReportDocument document;
    QString error;
    // A reader's title bar and file list show the job rather than an empty title.
    if (!document.open(toLocalFilePath(fileUrl), &error, currentJobName())) {
        emit errorReported(error);
        return false;
    }
    QPainter &painter = document.painter();
    QPdfWriter &writer = document.writer();
    const QSizeF page = document.pageSize();
    const double w = page.width();
    const double h = page.height();

    const ReportParts parts = reportParts();
    // Not const, since planReportPages fills in the page numbers. Its sheet figures point into
    // m_nestResults, which must stay unchanged until the last page is drawn.
    ReportData data = buildReportData(m_nestResults, parts);
    SummaryFigures figures;
    figures.sheetsUsed = m_nestResults.size();
    figures.partsNested = data.totalPlacedCopies;
    qint64 requestedSum = 0;
    // Unchecked and invalid parts are not counted, and a quantity below 1 counts as one.
    for (const NestingPartEntry &part : m_parts)
        if (part.checked && part.valid)
            requestedSum += std::max(part.qty, 1);
    // If the list now asks for fewer copies than the sheets hold, the nested count is used: 10
    // nested and 6 asked give 10, so no shortfall appears.
    figures.partsRequested = std::max<qint64>(figures.partsNested, requestedSum);
    // The cut is that of the parts this layout was nested from only while it is their nest.
    figures.copiesCut = m_resultOutOfDate ? 0 : quantityCut();
    figures.yield = data.totalSheetArea > 0 ? data.totalPartArea / data.totalSheetArea * 100 : 0;
    figures.scrap = 100 - figures.yield;
    for (const SheetNestResult &sheet : m_nestResults) {
        const SheetWeights weights = sheetWeights(sheet);
        if (!weights.known) {
            ++figures.unweighed;
            continue;
        }
        figures.stockWeight += weights.sheetWeight;
        figures.partWeight += weights.partWeight;
        figures.scrapWeight += weights.scrapWeight;
        figures.chargedWeight += weights.chargedWeight;
    }

    const QList<PartInfoRow> partRows = collectPartInfoRows(data, parts);
    const ReportPagePlan plan = planReportPages(w, h, data, partRows.size());
    const QString jobName = currentJobName();
    const QString body = reportBodyFamily();

    // Raised by hand along with each newPage call here. Painting has begun on the first page, so
    // the summary needs no newPage.
    int pageNumber = 1;
    painter.setRenderHint(QPainter::Antialiasing, true);
    double y = drawSummary(painter, w, jobName, figures, data, m_minReusableRemnant);

    y = drawPlateInfoHeading(painter, y, body, jobName, w);
    const double cardWidth = (w - 24) / 3;
    // Pages break after the card counts the page plan was made with, so that every "p.N" on
    // a card is right.
    int column = 0;
    // The index of the first card on the next page: 15, then 39, then 63 with 15 cards on the
    // first page and 24 on later ones. With 0 on the first page, the first card already causes a
    // break.
    qsizetype nextBreak = plan.cardsOnFirstPage;
    for (qsizetype i = 0; i < data.groups.size(); ++i) {
        const NestGroup &group = data.groups.at(i);
        if (i == nextBreak) {
            nextBreak += plan.cardsPerLaterPage;
            column = 0;
            // The footer belongs to the page being left, so it is drawn before newPage moves the
            // painter on and before the number is raised.
            drawPageFooter(painter, writer, pageNumber, plan.pageCount);
            writer.newPage();
            ++pageNumber;
            y = drawPlateInfoHeading(painter, 4, body, jobName, w);
        }
        drawNestCard(painter, QRectF(column * (cardWidth + 12), y, cardWidth, kCardHeight), group,
                     data.sheetFigures.at(group.representative), body);
        if (++column == 3) {
            column = 0;
            y += kCardPitch;
        }
    }
    drawPageFooter(painter, writer, pageNumber, plan.pageCount);

    drawPartInfoPages(painter, writer, partRows, jobName, pageNumber, plan.pageCount);

    const int groupCount = int(data.groups.size());
    // Goes through the groups in the order the plan numbered them, which the page numbers on the
    // cards rely on.
    for (int i = 0; i < groupCount; ++i) {
        const NestGroup &group = data.groups.at(i);
        writer.newPage();
        ++pageNumber;
        drawNestPage(painter, writer, data.sheetFigures.at(group.representative),
                     data.copiesByPart, parts, pageNumber, plan.pageCount,
                     int(group.members.size()), i + 1, groupCount);
    }

    // finish puts the file in place, so the job is marked as exported after it has succeeded.
    if (!document.finish(&error)) {
        emit errorReported(error);
        return false;
    }
    markJobExported(ExportKind::Report);
    return true;
}
