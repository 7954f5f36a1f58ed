// The part information pages of the report: one row per placed part with its outline, size,
// requested, nested and remaining counts and the nests that carry it.
#include "nestReport.h"
#include "nestReportKit.h"

#include <QPainter>
#include <QPdfWriter>

#include <algorithm>

namespace {

// Fixed height of a row in page units. The rows per page and the page break test both use it, so
// they change together.
constexpr double kRowHeight = 30.0;
// Where the first row of a part information page starts, below the heading and title band.
constexpr double kFirstRowY = 45.0;
// Strip at the foot of the page that the rows stay out of. partInfoRowsPerPage and the break test
// in drawPartInfoPages must subtract the same amount, or the page count given beforehand no longer
// fits the pages drawn.
constexpr double kBottomRoom = 30.0;

struct Column {
    const char *title;
    double percent;
};
// The percentages add up to 100, so the columns fill the page width. The position in this array is
// the column index passed to drawCell and cell below.
constexpr Column kColumns[] = {
    {"#", 4},          {"Preview", 8},    {"Part Name", 32}, {"Size (mm)", 14},
    {"Requested", 10}, {"Nested", 8},     {"Remaining", 11}, {"Nests", 13},
};
constexpr int kColumnCount = int(std::size(kColumns));

} // namespace

QList<PartInfoRow> collectPartInfoRows(const ReportData &data, const ReportParts &parts)
{
    QList<PartInfoRow> rows;
    // Holds indexes rather than pointers, because appending to rows may move its elements.
    QHash<QString, qsizetype> rowOfKey;
    QList<QString> keyOfRow;
    for (const NestGroup &group : data.groups) {
        // One representative sheet stands for the whole group, so this walk finds which parts
        // occur but cannot count copies. The counts come from copiesByPart after the loop.
        const SheetNestResult &sheet = *data.sheetFigures.at(group.representative).sheet;
        for (const PlacedGroup &placed : sheet.groups) {
            const QString key = parts.keyOfCopy(placed);
            auto found = rowOfKey.constFind(key);
            if (found == rowOfKey.constEnd()) {
                // The first copy met under a key fixes the name, size and outline of the row;
                // later copies only add nest numbers.
                const ReportPart part = parts.partOf(key, placed);
                PartInfoRow row;
                row.name = part.name;
                row.nameTag = part.nameTag;
                // Stated as the library states it: nesting may have turned the copy.
                const QSizeF size =
                    part.size.isEmpty() ? placed.contour.boundingRect().size() : part.size;
                row.width = size.width();
                row.height = size.height();
                row.outline = groupOutline(placed);
                // A negative request means unknown. The row then keeps 0 with the flag off, and
                // the drawing code must test the flag before it uses the number.
                row.hasRequested = part.requested >= 0;
                row.requested = row.hasRequested ? part.requested : 0;
                // The size before the append is the index the new row is about to get, so this
                // insert has to stay ahead of rows.append.
                found = rowOfKey.insert(key, rows.size());
                keyOfRow.append(key);
                rows.append(row);
            }
            // A nest number is listed once however many copies that nest holds, in the order of
            // the groups.
            QList<int> &nests = rows[*found].nests;
            if (!nests.contains(group.number))
                nests.append(group.number);
        }
    }
    // Must run before the sort: keyOfRow matches rows by index only while the rows are in the
    // order they were found.
    for (qsizetype i = 0; i < rows.size(); ++i)
        rows[i].nested = data.copiesByPart.value(keyOfRow.at(i), 0);
    // Rows equal in both name and tag stay in the order they were found.
    std::stable_sort(rows.begin(), rows.end(), [](const PartInfoRow &a, const PartInfoRow &b) {
        const int byName = QString::localeAwareCompare(a.name, b.name);
        return byName != 0 ? byName < 0 : a.nameTag < b.nameTag;
    });
    return rows;
}

int partInfoRowsPerPage(double pageHeight)
{
    // A height of 842 gives (842 - 30 - 45) / 30 = 25.6, so 25 rows. The lower bound of 1 keeps a
    // very short page from giving zero or a negative count.
    return std::max(1, int((pageHeight - kBottomRoom - kFirstRowY) / kRowHeight));
}

void drawPartInfoPages(QPainter &painter, QPdfWriter &writer, const QList<PartInfoRow> &rows,
                       const QString &jobName, int &pageNumber, int pageCount)
{
    const QSizeF page = reportPageSize(writer);
    const double w = page.width();
    const double h = page.height();
    const QString body = reportBodyFamily();

    PartInfoPageContext context;
    context.painter = &painter;
    context.writer = &writer;
    context.footerDone = true;
    context.pageNumber = pageNumber;
    context.pageCount = pageCount;
    context.rightText = jobName;
    context.bodyFamily = body;
    context.rightEdge = w;
    // These columns are the ones whose cells start at the left edge below; the cells from column 3
    // on are right aligned.
    context.leftAlignedColumns = {0, 1, 2};
    double columnX[kColumnCount];
    double columnWidth[kColumnCount];
    double x = 0.0;
    for (int c = 0; c < kColumnCount; ++c) {
        columnX[c] = x;
        columnWidth[c] = kColumns[c].percent / 100.0 * w;
        x += columnWidth[c];
        context.columnTitles.append(QString::fromLatin1(kColumns[c].title));
        context.columnWidths.append(columnWidth[c]);
    }
    beginPartInfoPage(context);
    double y = context.y;

    // Captures y by reference, so the same lambda follows the current row. It leaves 5 units free
    // at both sides of the column.
    const auto cell = [&](int column) {
        return QRectF(columnX[column] + 5, y, columnWidth[column] - 10, kRowHeight);
    };
    const auto drawCell = [&](int column, const QString &text, Qt::Alignment side,
                              ReportColor color, double size, int weight = -1) {
        painter.setFont(reportFont(body, size, weight));
        painter.setPen(reportColor(color));
        painter.drawText(cell(column), int(side | Qt::AlignVCenter), text);
    };

    int rowOnPage = 0;
    bool anyUnknown = false;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const PartInfoRow &row = rows.at(i);
        // Tested before anything of the row is drawn, so a row is not split. Restarting rowOnPage
        // makes the first row of a page unshaded, while the printed number i + 1 runs on.
        if (y + kRowHeight > h - kBottomRoom) {
            beginPartInfoPage(context);
            y = context.y;
            rowOnPage = 0;
        }
        if (rowOnPage % 2 == 1) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(reportColor(ReportColor::SurfaceAlt));
            painter.drawRect(QRectF(0, y, w, kRowHeight));
            painter.setBrush(Qt::NoBrush);
        }

        drawCell(0, QString::number(i + 1), Qt::AlignLeft, ReportColor::Text, 8);

        const QRectF bounds = row.outline.boundingRect();
        // An outline without width or height would divide by zero here. The limit of 24 leaves 3
        // units above and below in a row of 30; an outline of 100 × 50 in a column of 40 gets
        // min(34 / 100, 24 / 50) = 0.34.
        if (!row.outline.isEmpty() && bounds.width() > 0 && bounds.height() > 0) {
            const double k = std::min((columnWidth[1] - 6) / bounds.width(), 24 / bounds.height());
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.translate(columnX[1] + 3 + (columnWidth[1] - 6) / 2
                                  - (bounds.x() + bounds.width() / 2) * k,
                              y + 15 - (bounds.y() + bounds.height() / 2) * k);
            painter.scale(k, k);
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(QBrush(reportColor(ReportColor::Text)), 0.4 / k));
            painter.drawPath(row.outline);
            painter.restore();
        }

        // The name is cut at its cell rather than elided.
        painter.setFont(reportFont(body, 8));
        painter.setPen(reportColor(ReportColor::Text));
        drawPartName(painter, cell(2), row.name, row.nameTag, false);

        drawCell(3,
                 QStringLiteral("%1 × %2").arg(numberText(row.width), numberText(row.height)),
                 Qt::AlignRight, ReportColor::Text, 8);

        const QString unknown = QStringLiteral("Unknown");
        if (row.hasRequested) {
            drawCell(4, QString::number(row.requested), Qt::AlignRight, ReportColor::Text, 8);
        } else {
            anyUnknown = true;
            drawCell(4, unknown, Qt::AlignRight, ReportColor::Faint, 7);
        }
        drawCell(5, QString::number(row.nested), Qt::AlignRight, ReportColor::TextStrong, 8, 600);
        if (row.hasRequested) {
            // Widened before subtracting so that the difference cannot overflow an int. 10
            // requested and 12 nested gives -2 in the warning colour; 7 nested gives 3 in the
            // danger colour.
            const qint64 remaining = qint64(row.requested) - row.nested;
            const ReportColor color = remaining > 0 ? ReportColor::Danger
                : remaining < 0                     ? ReportColor::Warning
                                                    : ReportColor::Text;
            drawCell(6, QString::number(remaining), Qt::AlignRight, color, 8,
                     remaining != 0 ? 700 : -1);
        } else {
            drawCell(6, unknown, Qt::AlignRight, ReportColor::Faint, 7);
        }

        QStringList nests;
        for (int number : row.nests)
            nests.append(QString::number(number));
        drawCell(7, nests.join(QStringLiteral(", ")), Qt::AlignRight, ReportColor::Muted, 7);

        y += kRowHeight;
        ++rowOnPage;
    }

    painter.setPen(QPen(QBrush(reportColor(ReportColor::BorderStrong)), 1));
    painter.drawLine(QPointF(0, y), QPointF(w, y));
    if (anyUnknown) {
        painter.setPen(reportColor(ReportColor::Faint));
        painter.setFont(reportFont(body, 7));
        painter.drawText(QPointF(0, y + 12),
                         QStringLiteral("Some placed parts cannot be matched to one part of "
                                        "the job, so what was requested is not known. Nested "
                                        "counts are exact."));
    }
    // The page still open after the loop gets its footer here, and the caller gets back the number
    // of the last page used.
    drawPageFooter(painter, writer, context.pageNumber, pageCount);
    pageNumber = context.pageNumber;
}
