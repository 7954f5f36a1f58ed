// The nest pages of the report: a header of sheet figures, the sheet drawn to scale with its
// parts coloured and numbered, the "CUT nx" mark for a layout cut several times, and the parts
// table, which runs on over continuation pages when it does not fit.
#include "nestReport.h"
#include "nestReportKit.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace {

// Lays out and paints one nest of the report. reportPageLayout works out from the page size, sheet
// size and row count where the drawing and the table go and how many rows fit. nestPageCount turns
// that into a number of pages, so the total can be known before anything is painted. drawNestPage
// repeats the same calculation, gathers the placed copies into one row per distinct part, and has
// a NestPage paint header, sheet, mark and table in that order. The table comes last because it
// may move the writer on to further pages. Row order ties the parts together: it gives the number
// and feeds the colour slot in both the drawing and the table.
constexpr double kRowHeight = 17.0;
// The header above uses baselines 15 and 30, a rule at 37 and a note at 44. The 64 in
// reportPageLayout is this value plus a gap of 10, so the two change together.
constexpr double kDrawingTop = 54.0;
// The bottom of every page holds the footer.
constexpr double kFooterRoom = 26.0;
// The 63 in reportPageLayout is this 20 plus one header row of 17 plus the footer room of 26.
// Changing any of them alone makes the page count differ from the pages drawn.
constexpr double kContinuationHeaderY = 20.0;

// One label and value pair of a header line. An emphasised value is set larger and bolder, which
// also changes the width that drawHeaderLine has to measure.
struct HeaderItem {
    QString label;
    QString value;
    QColor valueColor;
    bool emphasised = false;
};

// One distinct part of the sheet; its size as the parts library states it where known, its
// other measures from its first placed copy.
struct NestPartRow {
    // Position in the row list plus one. drawRow subtracts the one again to get the index for the
    // colour slot.
    int id = 0;
    // What keyOfCopy returns for a copy. It decides which copies share a row and is looked up
    // again in the drawing and in copiesByPart.
    QString key;
    QString name;
    int nameTag = 0;
    double width = 0.0;
    double length = 0.0;
    double cutLength = 0.0;
    double area = 0.0;
    int countInNest = 0;
    // Kept in sheet coordinates as the first copy was placed, so the preview may be turned
    // relative to the stated width and length.
    QPainterPath outline;
};

// Walks the copies in sheet order and opens a row at the first copy of a key, while later copies
// only raise its count. Copies with keys A, B, A give row 1 for A with a count of 2 and row 2 for
// B with a count of 1. The number of rows has to equal figures.distinctParts, from which the
// layout and page count are worked out.
QList<NestPartRow> nestPartRows(const SheetNestResult &sheet, const ReportParts &parts)
{
    QList<NestPartRow> rows;
    QHash<QString, qsizetype> rowOfKey;
    for (const PlacedGroup &group : sheet.groups) {
        const QString key = parts.keyOfCopy(group);
        const auto found = rowOfKey.constFind(key);
        if (found != rowOfKey.constEnd()) {
            ++rows[*found].countInNest;
            continue;
        }
        const ReportPart part = parts.partOf(key, group);
        NestPartRow row;
        row.id = int(rows.size()) + 1;
        row.key = key;
        row.name = part.name.isEmpty() ? QStringLiteral("Part %1").arg(row.id) : part.name;
        row.nameTag = part.nameTag;
        // The nest may have turned the copy; the part's own size is the one the table states.
        const QSizeF size = part.size.isEmpty() ? group.contour.boundingRect().size() : part.size;
        row.width = size.width();
        row.length = size.height();
        row.cutLength = groupCutLength(group);
        row.area = groupNetArea(group);
        row.countInNest = 1;
        row.outline = groupOutline(group);
        // Taken before the append, so rows.size() is the index the new row is about to get.
        rowOfKey.insert(key, rows.size());
        rows.append(row);
    }
    return rows;
}

// Gives name and thickness, whichever of the two is known, or a dash when neither is. A name of
// blanks only counts as unknown, and so does a thickness of zero or less.
QString materialText(const SheetNestResult &sheet)
{
    const bool hasThickness = sheet.thickness > 0.0;
    if (!sheet.material.trimmed().isEmpty()) {
        return hasThickness
            ? QStringLiteral("%1 · %2 mm").arg(sheet.material, fixedText(sheet.thickness, 1))
            : sheet.material;
    }
    return hasThickness ? QStringLiteral("%1 mm").arg(fixedText(sheet.thickness, 1))
                        : QStringLiteral("—");
}

// Column widths of the parts table in percent of the table width, and their titles.
struct TableColumn {
    // Read with fromLatin1, so a title has to stay within Latin-1.
    const char *title;
    double percent;
    Qt::Alignment alignment;
};
// The percentages add up to 100, which makes the columns fill the table exactly. drawRow addresses
// columns by number, so moving or inserting an entry here means changing the numbers there too.
constexpr TableColumn kColumns[] = {
    {"ID", 3, Qt::AlignHCenter},       {"Preview", 6, Qt::AlignHCenter},
    {"Part Name", 31, Qt::AlignLeft},  {"Width", 8, Qt::AlignRight},
    {"Length", 8, Qt::AlignRight},     {"Cut Length", 9, Qt::AlignRight},
    {"Area", 9, Qt::AlignRight},       {"Qty in Nest", 8, Qt::AlignRight},
    {"Prod by Nest", 9, Qt::AlignRight}, {"Total in Job", 9, Qt::AlignRight},
};
constexpr int kColumnCount = int(std::size(kColumns));

// Painter for one nest. It keeps references to the painter, writer, figures and sheet, so all of
// them must outlive it, and figures.sheet must not be null because the constructor dereferences
// it.
class NestPage
{
public:
    NestPage(QPainter &painter, QPdfWriter &writer, const SheetFigures &figures)
        : m_painter(painter), m_writer(writer), m_figures(figures), m_sheet(*figures.sheet),
          m_body(reportBodyFamily())
    {
        const QSizeF page = reportPageSize(writer);
        m_w = page.width();
        m_h = page.height();
        // The table keeps 1 unit free at both page edges. On a page 802 wide, 800 are shared out:
        // ID gets 24 from x = 1, Preview 48 from 25, and Part Name 248 from 73.
        double x = 1;
        for (int c = 0; c < kColumnCount; ++c) {
            m_columnX[c] = x;
            m_columnWidth[c] = kColumns[c].percent / 100.0 * (m_w - 2);
            x += m_columnWidth[c];
        }
    }

    void drawHeader(int quantity, int nestNumber, int nestCount);
    void drawSheet(const NestPageLayout &layout, const QList<NestPartRow> &rows,
                   const ReportParts &parts);
    void drawCutMark(const NestPageLayout &layout, int quantity);
    void drawTable(const NestPageLayout &layout, const QList<NestPartRow> &rows,
                   const QHash<QString, int> &copiesByPart, int &pageNumber, int pageCount,
                   int quantity);

private:
    void setFont(double size, int weight = -1) { m_painter.setFont(reportFont(m_body, size, weight)); }
    double advance(const QString &text) const
    {
        return QFontMetricsF(m_painter.font(), m_painter.device()).horizontalAdvance(text);
    }
    void drawHeaderLine(const QList<HeaderItem> &items, double baseline);
    void drawPartTableHeader(double y);
    // Text area of a cell, inset by 4 on both sides so that neighbouring columns don't touch. A
    // column at 73 that is 248 wide gives text from 77 over a width of 240.
    QRectF cellRect(int column, double y) const
    {
        return QRectF(m_columnX[column] + 4, y, m_columnWidth[column] - 8, kRowHeight);
    }
    void drawRow(const NestPartRow &row, qsizetype index, double y,
                 const QHash<QString, int> &copiesByPart, int quantity);

    QPainter &m_painter;
    QPdfWriter &m_writer;
    const SheetFigures &m_figures;
    const SheetNestResult &m_sheet;
    const QString m_body;
    double m_w = 0.0;
    double m_h = 0.0;
    double m_columnX[kColumnCount] = {};
    double m_columnWidth[kColumnCount] = {};
};

// Spreads the items over the page width in two passes: the first measures, the second draws with
// the gap that the sum leaves. Both passes must choose the same fonts, or the items drift from
// their measured places.
void NestPage::drawHeaderLine(const QList<HeaderItem> &items, double baseline)
{
    const QFont labelFont = reportFont(m_body, 8, 700);
    QList<double> labelAdvances;
    QList<double> valueAdvances;
    double sum = 0.0;
    for (const HeaderItem &item : items) {
        const QFont valueFont = item.emphasised ? reportFont(m_body, 9, 700)
                                                : reportFont(m_body, 8, 600);
        const double label = QFontMetricsF(labelFont, m_painter.device()).horizontalAdvance(item.label);
        const double value =
            QFontMetricsF(valueFont, m_painter.device()).horizontalAdvance(item.value);
        labelAdvances.append(label);
        valueAdvances.append(value);
        sum += label + 4 + value;
    }
    const double free = m_w - sum;
    const qsizetype n = items.size();
    // With a page width of 800 and six items adding up to 500, the gap is 300 / 5 = 60 and the
    // last value ends at the right edge. The gap never falls below 10 for two or more items, so a
    // crowded line runs past the right edge instead of overlapping. A single item needs no gap,
    // and n < 2 also avoids dividing by zero.
    const double gap = n < 2 ? 0.0 : (free > 0 ? std::max(10.0, free / double(n - 1)) : 10.0);

    double x = 0.0;
    for (qsizetype i = 0; i < n; ++i) {
        const HeaderItem &item = items.at(i);
        m_painter.setFont(labelFont);
        m_painter.setPen(reportColor(ReportColor::Muted));
        m_painter.drawText(QPointF(x, baseline), item.label);
        x += labelAdvances.at(i) + 4;
        m_painter.setFont(item.emphasised ? reportFont(m_body, 9, 700) : reportFont(m_body, 8, 600));
        m_painter.setPen(item.valueColor);
        m_painter.drawText(QPointF(x, baseline), item.value);
        x += valueAdvances.at(i) + gap;
    }
}

void NestPage::drawHeader(int quantity, int nestNumber, int nestCount)
{
    const double partArea = m_figures.partArea;
    const double cutLength = m_figures.cutLength;
    const double utilisation = m_figures.utilization;
    // The nest length runs along the sheet's width, so the used area is a strip of full sheet
    // height. Efficiency measures the parts against that strip and uses the unrounded length.
    const double usedArea = m_sheet.height * m_figures.nestLength;
    const double efficiency = usedArea > 0.0 ? partArea / usedArea * 100.0 : 0.0;
    // Nest length and remnant are printed in whole millimetres and add up to the sheet's length.
    const double nestLength = std::round(m_figures.nestLength);
    // A sheet 3000 wide with a nest length of 2100.4 prints 2100 and 900. The lower bound of 0
    // covers a nest length that rounds to more than the sheet.
    const double remnant = std::max(0.0, std::round(m_sheet.width) - nestLength);

    const QColor text = reportColor(ReportColor::Text);
    const QList<HeaderItem> first = {
        {QStringLiteral("Nest No:"), QStringLiteral("%1 of %2").arg(nestNumber).arg(nestCount),
         reportColor(ReportColor::TextStrong), true},
        {QStringLiteral("Quantity:"), QString::number(quantity),
         quantity > 1 ? reportColor(ReportColor::Primary) : text, quantity > 1},
        {QStringLiteral("Parts Nested:"), QString::number(m_sheet.placedCopies), text, false},
        {QStringLiteral("Nest Length:"), QStringLiteral("%1 mm").arg(fixedText(nestLength, 0)),
         text, false},
        {QStringLiteral("Nest Efficiency:"), QStringLiteral("%1%").arg(fixedText(efficiency, 1)),
         text, false},
        {QStringLiteral("Sheet Utilization:"), QStringLiteral("%1%").arg(fixedText(utilisation, 1)),
         utilizationColor(utilisation), true},
    };
    QList<HeaderItem> second = {
        {QStringLiteral("Sheet:"),
         m_sheet.name.isEmpty() ? QStringLiteral("Sheet %1").arg(nestNumber) : m_sheet.name, text,
         false},
        {QStringLiteral("Material:"), materialText(m_sheet), text, false},
        {QStringLiteral("Dims:"),
         QStringLiteral("%1 × %2 mm").arg(numberText(m_sheet.width), numberText(m_sheet.height)),
         text, false},
        {QStringLiteral("Part Area:"), QStringLiteral("%1 mm²").arg(fixedText(partArea, 0)), text,
         false},
        {QStringLiteral("Cut Length:"), QStringLiteral("%1 mm").arg(fixedText(cutLength, 0)), text,
         false},
        {QStringLiteral("Est. Time:"), cutTimeText(cutLength), text, false},
    };
    // Both terms are whole numbers, so the entry appears from 2 mm upwards.
    if (remnant > 1.0)
        second.append({QStringLiteral("Remnant:"),
                       QStringLiteral("%1 mm").arg(fixedText(remnant, 0)), text, false});
    drawHeaderLine(first, 15);
    drawHeaderLine(second, 30);

    m_painter.setPen(QPen(QBrush(reportColor(ReportColor::Primary)), 1.2));
    m_painter.drawLine(QPointF(0, 37), QPointF(m_w, 37));
    m_painter.setPen(reportColor(ReportColor::Faint));
    setFont(6);
    // The rate is plain text here while the time itself comes from cutTimeText, so a change of
    // rate has to reach both.
    drawTextRightAligned(m_painter, m_w, 44,
                         QStringLiteral("Est. time at 30 mm/s, contour cutting only"));
}

// Paints in two passes. The outlines are drawn in sheet coordinates under a transform, then the
// number badges in page coordinates, so that the digits keep their size, stay upright on a turned
// sheet and lie on top of every outline.
void NestPage::drawSheet(const NestPageLayout &layout, const QList<NestPartRow> &rows,
                         const ReportParts &parts)
{
    m_painter.setPen(QPen(QBrush(reportColor(ReportColor::PreviewBorder)), 0.8));
    m_painter.setBrush(Qt::NoBrush);
    m_painter.drawRect(
        QRectF(layout.drawingX, kDrawingTop, layout.drawingWidth, layout.drawingHeight));
    // Set outside the save and restore below, so these hints stay on for the mark and the table
    // that follow.
    m_painter.setRenderHint(QPainter::Antialiasing, true);
    m_painter.setRenderHint(QPainter::TextAntialiasing, true);
    m_painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // Without a positive scale there is nothing to place, and the pen width below would divide by
    // zero.
    if (!(layout.scale > 0.0))
        return;

    // Each copy wears the colour and the number of its part's table row.
    QHash<QString, qsizetype> rowOfKey;
    for (qsizetype i = 0; i < rows.size(); ++i)
        rowOfKey.insert(rows.at(i).key, i);
    // Passes the same name, tag and zero-based row index as drawRow does, which is what makes a
    // copy match its table row. The rows must come from this same sheet; a key that isn't found
    // falls back to the first row.
    const auto slotOf = [&](const PlacedGroup &group) {
        const qsizetype r = rowOfKey.value(parts.keyOfCopy(group), 0);
        const NestPartRow &row = rows.at(r);
        return reportPartColorSlot(row.name, row.nameTag, int(r));
    };

    m_painter.save();
    // A turned sheet starts at the lower left corner of the drawing and is rotated by -90 degrees,
    // so the sheet's x runs up the page and its y runs to the right.
    if (layout.rotated) {
        m_painter.translate(layout.drawingX, kDrawingTop + layout.drawingHeight);
        m_painter.rotate(-90);
    } else {
        m_painter.translate(layout.drawingX, kDrawingTop);
    }
    m_painter.scale(layout.scale, layout.scale);
    for (const PlacedGroup &group : m_sheet.groups) {
        const int slot = slotOf(group);
        QColor fill = partFillColor(slot);
        fill.setAlphaF(0.22f);
        m_painter.setBrush(fill);
        m_painter.setPen(QPen(QBrush(partStrokeColor(slot)), 0.4 / layout.scale));
        m_painter.drawPath(groupOutline(group));
    }
    m_painter.restore();

    const QFont numberFont = reportFont(m_body, 4, 700);
    m_painter.setFont(numberFont);
    const QFontMetricsF metrics(numberFont, m_painter.device());
    for (const PlacedGroup &group : m_sheet.groups) {
        if (group.contour.isEmpty())
            continue;
        const QRectF box = group.contour.boundingRect();
        // A copy too small on the page for a readable badge gets no number. At a scale of 0.25
        // that means less than 28 wide or less than 24 high on the sheet.
        if (box.width() * layout.scale < 7 || box.height() * layout.scale < 6)
            continue;
        const double cx = box.x() + box.width() / 2;
        const double cy = box.y() + box.height() / 2;
        // Repeats by hand the transform used for the outlines and must change with it. Turned,
        // with a scale of 0.1 and a drawing 300 high, the sheet point (500, 200) lands 20 right of
        // the left edge and 50 above the bottom, at y = 54 + 300 - 50 = 304.
        const QPointF centre = layout.rotated
            ? QPointF(layout.drawingX + cy * layout.scale,
                      kDrawingTop + layout.drawingHeight - cx * layout.scale)
            : QPointF(layout.drawingX + cx * layout.scale, kDrawingTop + cy * layout.scale);
        const QString text = QString::number(rowOfKey.value(parts.keyOfCopy(group), 0) + 1);
        const QRectF textBox = metrics.boundingRect(text);
        const double w = std::max(5.0, textBox.width() + 3);
        const double h = textBox.height() + 1.6;
        const QRectF badge(centre.x() - w / 2, centre.y() - h / 2, w, h);
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(partFillColor(slotOf(group)));
        m_painter.drawRoundedRect(badge, 1, 1);
        m_painter.setPen(QColor(Qt::white));
        m_painter.drawText(badge, Qt::AlignCenter, text);
    }
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(reportColor(ReportColor::Text));
}

// Must run after drawSheet, since the translucent text is meant to lie over the parts. Save and
// restore keep its large font and pale pen away from the table.
void NestPage::drawCutMark(const NestPageLayout &layout, int quantity)
{
    if (quantity <= 1)
        return;
    m_painter.save();
    setFont(46, 700);
    QColor mark = reportColor(ReportColor::Primary);
    mark.setAlpha(64);
    m_painter.setPen(mark);
    m_painter.drawText(
        QRectF(layout.drawingX, kDrawingTop, layout.drawingWidth, layout.drawingHeight),
        Qt::AlignCenter, QStringLiteral("CUT %1x").arg(quantity));
    m_painter.restore();
}

void NestPage::drawPartTableHeader(double y)
{
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(reportColor(ReportColor::Primary));
    m_painter.drawRect(QRectF(1, y, m_w - 2, kRowHeight));
    m_painter.setBrush(Qt::NoBrush);
    setFont(8, 700);
    m_painter.setPen(QColor(Qt::white));
    for (int c = 0; c < kColumnCount; ++c) {
        const Qt::Alignment horizontal = kColumns[c].alignment;
        // The flags are passed as int because that is what this drawText overload takes.
        m_painter.drawText(cellRect(c, y), int(horizontal | Qt::AlignVCenter),
                           QString::fromLatin1(kColumns[c].title));
    }
    setFont(8);
    m_painter.setPen(reportColor(ReportColor::Text));
}

// Paints one row with its top at y. The index counts over the whole table rather than the page, so
// the striping carries on across a page break.
void NestPage::drawRow(const NestPartRow &row, qsizetype index, double y,
                       const QHash<QString, int> &copiesByPart, int quantity)
{
    if (index % 2 == 1) {
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(reportColor(ReportColor::SurfaceAlt));
        m_painter.drawRect(QRectF(1, y, m_w - 2, kRowHeight));
        m_painter.setBrush(Qt::NoBrush);
    }
    const int slot = reportPartColorSlot(row.name, row.nameTag, row.id - 1);

    // ID badge.
    const QString id = QString::number(row.id);
    const QFont idFont = reportFont(m_body, 5, 700);
    m_painter.setFont(idFont);
    const QRectF idBox = QFontMetricsF(idFont, m_painter.device()).boundingRect(id);
    const double bw = std::max(8.0, idBox.width() + 4);
    const double bh = std::max(8.0, idBox.height() + 2);
    // The 8.5 is half of kRowHeight and centres the badge in the row; it has to follow if the row
    // height changes.
    const QRectF badge(m_columnX[0] + (m_columnWidth[0] - bw) / 2, y + 8.5 - bh / 2, bw, bh);
    m_painter.setPen(Qt::NoPen);
    m_painter.setBrush(partFillColor(slot));
    m_painter.drawRoundedRect(badge, 1.5, 1.5);
    m_painter.setBrush(Qt::NoBrush);
    m_painter.setPen(QColor(Qt::white));
    m_painter.drawText(badge, Qt::AlignCenter, id);

    // Preview.
    const QRectF bounds = row.outline.boundingRect();
    // An outline without width or height would divide by zero in the scale, so its preview stays
    // blank.
    if (!row.outline.isEmpty() && bounds.width() > 0 && bounds.height() > 0) {
        // Takes the smaller scale so that both sides fit: 13 of the 17 units of height, and the
        // column width less 4. An outline of 400 by 100 in a column 48 wide gets min(0.13, 0.11) =
        // 0.11 and is drawn 44 by 11.
        const double k =
            std::min(13.0 / bounds.height(), (m_columnWidth[1] - 4) / bounds.width());
        m_painter.save();
        // Subtracting the scaled x and y of the bounds moves the outline from its place on the
        // sheet into the cell, and the halves of the spare room centre it.
        m_painter.translate(m_columnX[1] + (m_columnWidth[1] - bounds.width() * k) / 2
                                - bounds.x() * k,
                            y + (kRowHeight - bounds.height() * k) / 2 - bounds.y() * k);
        m_painter.scale(k, k);
        m_painter.setPen(QPen(QBrush(partStrokeColor(slot)), 0.4 / k));
        QColor fill = partFillColor(slot);
        fill.setAlphaF(0.22f);
        m_painter.setBrush(fill);
        m_painter.drawPath(row.outline);
        m_painter.restore();
    }

    // Part name.
    setFont(8, 600);
    m_painter.setPen(reportColor(ReportColor::TextStrong));
    drawPartName(m_painter, cellRect(2, y), row.name, row.nameTag, true);

    const auto drawRight = [&](int column, const QString &text) {
        m_painter.drawText(cellRect(column, y), int(Qt::AlignRight | Qt::AlignVCenter), text);
    };
    // Whole-number cells.
    setFont(8);
    m_painter.setPen(reportColor(ReportColor::Text));
    // The order must match columns 3 to 6: Width, Length, Cut Length, Area.
    const double numbers[] = {row.width, row.length, row.cutLength, row.area};
    for (int c = 0; c < 4; ++c)
        drawRight(3 + c, fixedText(numbers[c], 0));

    setFont(8, 600);
    m_painter.setPen(reportColor(ReportColor::TextStrong));
    drawRight(7, QString::number(row.countInNest));
    setFont(8);
    m_painter.setPen(reportColor(ReportColor::Text));
    // Widened before multiplying, because a product such as 100000 × 30000 doesn't fit an int.
    drawRight(8, QString::number(qint64(quantity) * row.countInNest));
    // A part that copiesByPart doesn't hold shows its count in this nest.
    drawRight(9, QString::number(copiesByPart.value(row.key, row.countInNest)));
}

// Draws the rows from the top down and breaks the page when the next one would reach into the
// footer room. The break is decided by y here, while nestPageCount gets its total by division, so
// both must use the same heights. On return pageNumber is the last page drawn and no new page has
// been opened after it.
void NestPage::drawTable(const NestPageLayout &layout, const QList<NestPartRow> &rows,
                         const QHash<QString, int> &copiesByPart, int &pageNumber, int pageCount,
                         int quantity)
{
    drawPartTableHeader(layout.tableTop);
    double y = layout.tableTop + kRowHeight;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (y + kRowHeight > m_h - kFooterRoom) {
            // The footer has to go on before newPage, since a finished page can't be drawn on any
            // more.
            drawPageFooter(m_painter, m_writer, pageNumber, pageCount);
            m_writer.newPage();
            ++pageNumber;
            drawPartTableHeader(kContinuationHeaderY);
            y = kContinuationHeaderY + kRowHeight;
        }
        // Drawn without a second test after a break, so the loop places a row on each pass.
        drawRow(rows.at(i), i, y, copiesByPart, quantity);
        y += kRowHeight;
    }
    m_painter.setPen(QPen(QBrush(reportColor(ReportColor::BorderStrong)), 0.8));
    m_painter.drawLine(QPointF(1, y), QPointF(m_w - 1, y));
    drawPageFooter(m_painter, m_writer, pageNumber, pageCount);
}

} // namespace

// Works only from its arguments, so counting and drawing get the same layout for the same input.
// On a page 800 by 560 with a 3000 by 1500 sheet and 5 rows, the table needs 102, the sheet first
// comes out 382 high, is cut to the 368 left for it, and the table starts at 432 with all 5 rows
// on the page.
NestPageLayout reportPageLayout(double pageWidth, double pageHeight, double sheetWidth,
                                double sheetHeight, int rowCount)
{
    const double w = pageWidth;
    const double h = pageHeight;
    NestPageLayout layout;
    // The extra row is the table's header.
    const double tableHeight = (double(rowCount) + 1) * kRowHeight;
    // Height held back for the table when the sheet is first scaled: at least 100, and otherwise
    // no more than half the page, so a long table can't squeeze out the drawing. The 36 is the gap
    // of 10 below the drawing plus the footer room of 26.
    const double reserve = std::max(100.0, std::min(h / 2, tableHeight + 36));
    double bottom = 64.0;
    if (sheetWidth > 0 && sheetHeight > 0) {
        const double availH = h - 40 - reserve;
        const double upright = std::min(w / sheetWidth, availH / sheetHeight);
        const double turned = std::min(w / sheetHeight, availH / sheetWidth);
        // Turns the sheet only if that makes it larger; on a tie it stays upright.
        if (turned > upright) {
            layout.rotated = true;
            layout.scale = turned;
            layout.drawingWidth = sheetHeight * turned;
            layout.drawingHeight = sheetWidth * turned;
        } else {
            layout.scale = upright;
            layout.drawingWidth = sheetWidth * upright;
            layout.drawingHeight = sheetHeight * upright;
        }
        const double room = h - kDrawingTop - (tableHeight + 36);
        // Shrinks the drawing so that the whole table fits below it, but only if at least 150 of
        // height remain. Otherwise the drawing keeps its size and the table runs on to further
        // pages.
        if (room >= 150 && layout.drawingHeight > room) {
            const double f = room / layout.drawingHeight;
            layout.scale *= f;
            layout.drawingWidth *= f;
            layout.drawingHeight = room;
            bottom = room + 64;
        } else {
            bottom = layout.drawingHeight + 64;
        }
    }
    layout.drawingX = (w - layout.drawingWidth) / 2;
    // drawSheet and drawCutMark use kDrawingTop directly, so this must stay equal to it.
    layout.drawingY = kDrawingTop;
    // A table that fits is pushed down to end at the footer room. A longer one starts right below
    // the drawing, which it must not cover.
    layout.tableTop = std::max(h - kFooterRoom - tableHeight, bottom);
    layout.rowsOnFirstPage =
        std::max(0, int(std::trunc((h - kFooterRoom - (layout.tableTop + kRowHeight)) / kRowHeight)));
    // At least 1, because nestPageCount divides by it.
    layout.rowsPerPage = std::max(1, int(std::trunc((h - 63) / kRowHeight)));
    return layout;
}

// Number of pages one nest takes, including the first. With 40 rows, 12 on the first page and 29
// on the others, the 28 left over are rounded up to one more page: (28 + 28) / 29 + 1 = 2.
int nestPageCount(double pageWidth, double pageHeight, const SheetFigures &figures)
{
    const int rows = figures.distinctParts;
    const NestPageLayout layout = reportPageLayout(pageWidth, pageHeight, figures.sheet->width,
                                                   figures.sheet->height, rows);
    if (rows <= layout.rowsOnFirstPage)
        return 1;
    return (rows - layout.rowsOnFirstPage + layout.rowsPerPage - 1) / layout.rowsPerPage + 1;
}

// Paints on the writer's current page and opens new ones only for the table's continuation. The
// caller has to provide a fresh page before the next nest and advance pageNumber for it. The page
// size and figures must be those given to nestPageCount, or the total in the footers won't match.
void drawNestPage(QPainter &painter, QPdfWriter &writer, const SheetFigures &figures,
                  const QHash<QString, int> &copiesByPart, const ReportParts &parts,
                  int &pageNumber, int pageCount, int quantity, int nestNumber, int nestCount)
{
    NestPage page(painter, writer, figures);
    const QSizeF size = reportPageSize(writer);
    const NestPageLayout layout =
        reportPageLayout(size.width(), size.height(), figures.sheet->width, figures.sheet->height,
                         figures.distinctParts);
    const QList<NestPartRow> rows = nestPartRows(*figures.sheet, parts);
    page.drawHeader(quantity, nestNumber, nestCount);
    page.drawSheet(layout, rows, parts);
    page.drawCutMark(layout, quantity);
    page.drawTable(layout, rows, copiesByPart, pageNumber, pageCount, quantity);
}
