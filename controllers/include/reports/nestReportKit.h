// The shared kit of the PDF documents: the report page, fonts, palette, footer, headings and the
// small text and measuring functions that the nesting report and the sheet summary both use.
#pragma once

#include "nestTypes.h"
#include "nestingPasses.h"

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QSaveFile>
#include <QSet>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <array>
#include <memory>

class QFont;
class QPainter;
class QPdfWriter;


// The two families of a report: body text and headings.
struct ReportFamilies {
    QString body;
    QString display;
};

// The report families chosen from `families` (in the order given): the body family is the first
// whose name starts with "Inter" (case-sensitive), else "Arial"; the display family is the first
// starting with "Montserrat", else the body family. Pure; any thread.
ReportFamilies chooseReportFamilies(const QStringList &families);

// The families chosen from the font database's list, looked up once per process on first use.
// Any thread (the cache is initialised thread-safely), but a GUI application must exist.
QString reportBodyFamily();
QString reportDisplayFamily();

// A report font: family, size in points, weight on Qt's 1..1000 scale (-1 keeps the default),
// never italic.
QFont reportFont(const QString &family, double pointSize, int weight = -1);


// 61 opaque colours: 24 part stroke colours, 24 part fill colours at the same slots, then the
// named interface colours of ReportColor.
constexpr int kReportPartSlots = 24;
const std::array<QRgb, 61> &reportPalette();

enum class ReportColor : int {
    Danger = 48,
    Warning,
    PreviewBorder,
    SurfaceAlt,
    Divider,
    BorderStrong,
    Border,
    Faint,
    Muted,
    Text,
    TextStrong,
    PrimarySoft,
    Primary,
};

QColor reportColor(ReportColor name);
// Green for a utilisation of 75% and more; not one of the 61 entries.
QColor reportSuccessColor();
// Stroke and fill of a part colour slot (0..23, see partColorSlot); other slots wrap round.
QColor partStrokeColor(int slot);
QColor partFillColor(int slot);


// One PDF document being written: a QPdfWriter on a save file, so the file at the path is
// replaced only when the whole document has been written, and a painter begun on it. The page
// is A2 landscape at 72 dots per inch (one device unit is one point) with 12 mm margins; the
// painter's origin is the top-left corner inside the margins. GUI thread; one document per
// object. Destroying an unfinished document leaves an existing file at the path untouched.
class ReportDocument
{
public:
    ReportDocument();
    ~ReportDocument();
    ReportDocument(const ReportDocument &) = delete;
    ReportDocument &operator=(const ReportDocument &) = delete;

    // Opens the save file for `path` (a local path), gives the document `title` and begins the
    // painter. On failure returns false with "Could not open PDF for writing: <path>" in `error`.
    bool open(const QString &path, QString *error, const QString &title = {});
    // Ends the painter (which writes the document out) and commits the save file. True only
    // when both succeeded; otherwise false with "Could not write PDF: <path> (<reason>)" in
    // `error`, and the file at the path keeps its old bytes.
    bool finish(QString *error);

    // Valid between a successful open and finish.
    QPainter &painter() { return *m_painter; }
    QPdfWriter &writer() { return *m_writer; }
    // Width and height of the drawing area in points (W and H of the pages).
    QSizeF pageSize() const;

private:
    QString m_path;
    QSaveFile m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    std::unique_ptr<QPainter> m_painter;
};

// The drawing area of the writer's current page in points.
QSizeF reportPageSize(const QPdfWriter &writer);


// Draws `text` with the painter's current font and pen so that its baseline ends at (x, y).
void drawTextRightAligned(QPainter &painter, double x, double y, const QString &text);

// A part's name in `cell`, left-aligned and vertically centred in the painter's current font and
// pen, followed by the tag that tells it from the other parts of its name ("#2", muted, at weight
// 600) when `tag` is above 0. The tag stays whole: a name too long for what the cell leaves it is
// elided (`elide`) or cut at that edge. Keeps the painter's state.
void drawPartName(QPainter &painter, const QRectF &cell, const QString &name, int tag, bool elide);

// The footer of the current page: a rule 18 pt above the bottom of the drawing area, the local
// date and time at the left and "Page n of m" at the right; a page count of 0 or less leaves the
// page text out. Keeps the painter's state.
void drawPageFooter(QPainter &painter, const QPdfWriter &writer, int pageNumber, int pageCount);

// The heading of the plate table at cursor y (points): "Plate Info", the timing note and
// `rightText` right-aligned at `rightEdge`. Returns y + 20.
double drawPlateInfoHeading(QPainter &painter, double y, const QString &bodyFamily,
                            const QString &rightText, double rightEdge);

// What a page of the part information table needs, and the cursor it hands back.
struct PartInfoPageContext {
    QPainter *painter = nullptr;
    QPdfWriter *writer = nullptr;
    // In: whether the page being left already has its footer. Out: false.
    bool footerDone = false;
    // In: the number of the page being left. Out: the number of the new page.
    int pageNumber = 0;
    int pageCount = 0;
    // Out: the cursor below the column titles.
    double y = 0.0;
    QString rightText;
    QString bodyFamily;
    double rightEdge = 0.0;
    QStringList columnTitles;
    // One width in points per title.
    QList<double> columnWidths;
    // Indices of the columns whose titles are left-aligned; the others are right-aligned.
    QSet<int> leftAlignedColumns;
};

// Finishes the page being left with its footer (unless `footerDone`), starts a new page and
// draws the "Part Info" heading and the column title band.
void beginPartInfoPage(PartInfoPageContext &context);

// Pure functions; any thread. Texts never depend on the default locale.

// A whole number (within a relative 1e-12) as an integer ("3", "-12", "0"), anything else with
// two decimals ("2.50", "-0.30"); magnitudes of 2^31 and more always take two decimals.
QString numberText(double value);

// `value` with exactly `decimals` decimals, as QString::number writes it ("12.50", "3").
QString fixedText(double value, int decimals);

// The cutting time of `lengthMm` of contour at 30 mm/s: "1min 5.0s", "1h 0min 0.0s"; lengths
// of 0 or less give "0min 0.0s".
QString cutTimeText(double lengthMm);

// A value rounded half away from zero and written with a comma every three digits: "12,345".
QString groupedIntegerText(double value);

// The colour slot (0..23) of a part: a hash of its name, or of "part-<number>" for an empty one.
// The same name always gets the same slot.
int partColorSlot(const QString &name, int number);

// Absolute area (mm²) and perimeter (mm) of an outline taken as closed; a repeated closing point
// adds nothing. Fewer than two points give a perimeter of 0.
double outlineArea(const QPolygonF &polygon);
double outlinePerimeter(const QPolygonF &polygon);

// A placed part as one path for drawing, its holes cut out (odd-even fill); loops of fewer than
// two points are left out.
QPainterPath groupOutline(const PlacedGroup &group);
// A placed part's cut length (contour and hole perimeters, mm). Its net area is the sheet
// measures' groupNetArea (nestingPasses.h).
double groupCutLength(const PlacedGroup &group);

// Success from 75%, warning from 50%, danger below (and for NaN).
QColor utilizationColor(double percent);
