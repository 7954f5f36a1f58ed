// The multi-page PDF nesting report: the data every page reads (sheet figures, nest groups of
// identical sheets, copies and requested quantities per part), the page arithmetic, and the
// nest pages and part information pages drawn with the report kit.
#pragma once

#include "nestTypes.h"
#include "nestingJobTypes.h"

#include <QHash>
#include <QList>
#include <QPainterPath>
#include <QSizeF>
#include <QString>

#include <functional>

class QPainter;
class QPdfWriter;

// One part of the job as the report lists it.
struct ReportPart {
    QString name;
    // Its place among the job's parts that share its name (sharedNameTags); 0 for a name of
    // its own.
    int nameTag = 0;
    // The part's own size, its outline's box before nesting turned it; empty when not known.
    QSizeF size;
    // Copies the job asks for; -1 when not known.
    int requested = -1;
};

// The job's side of the report: which part each placed copy is, and the parts by that key. The
// key of a copy defaults to its name. A copy whose key names no part is listed under its own
// name, sized as it lies on the sheet, with no requested count.
struct ReportParts {
    std::function<QString(const PlacedGroup &)> keyOf;
    QHash<QString, ReportPart> byKey;

    QString keyOfCopy(const PlacedGroup &group) const { return keyOf ? keyOf(group) : group.name; }
    // The part of `key`, or for a key that names none the copy's own name alone.
    ReportPart partOf(const QString &key, const PlacedGroup &copy) const;
};

// The colour slot of a part on the report's drawings: that of its name with its tag, so that
// parts sharing a name keep colours of their own (partColorSlot).
int reportPartColorSlot(const QString &name, int tag, int number);

// Figures of one result sheet.
struct SheetFigures {
    // The sheet in the result list; valid while that list is unchanged.
    const SheetNestResult *sheet = nullptr;
    int index = 0;
    double sheetArea = 0.0;
    // Net area of the placed parts (holes taken out), mm².
    double partArea = 0.0;
    // Contours and holes of every placed part, mm.
    double cutLength = 0.0;
    // Percent, 0..100.
    double utilization = 0.0;
    // Right-most edge of the placed contours, never negative.
    double nestLength = 0.0;
    double remnantLength = 0.0;
    int placedCopies = 0;
    // Distinct parts among the placed copies, by their report key.
    int distinctParts = 0;
};

// The result sheets that carry one layout.
struct NestGroup {
    // Index into the sheet figures of the first sheet of the layout.
    int representative = 0;
    // All its sheets, ascending; the first is the representative.
    QList<int> members;
    // 1-based, in order of first appearance.
    int number = 0;
    // The page of the group's nest page; 0 until the document has counted its pages.
    int firstPage = 0;
};

struct ReportData {
    QList<SheetFigures> sheetFigures;
    QList<NestGroup> groups;
    // Placed copies per part (report key) over the whole result.
    QHash<QString, int> copiesByPart;
    double totalSheetArea = 0.0;
    double totalPartArea = 0.0;
    double totalCutLength = 0.0;
    double yieldPercent = 0.0;
    int totalPlacedCopies = 0;
};

// A length in thousandths of a millimetre, halves rounded away from zero, as plain decimal
// digits ("2000", "-1").
QString thousandthsText(double value);
// The text that two sheets share exactly when their size and placed parts agree: the size, then
// one sorted line per placed part with its name, contour points (as stored) and sorted holes.
QString layoutCanonicalText(const SheetNestResult &sheet);
// The SHA-256 digest of the canonical text, 64 lower-case hexadecimal digits.
QString layoutSignature(const SheetNestResult &sheet);
// The signature with the material and the thickness in thousandths: sheets with equal keys are
// one nest of the report.
QString nestKey(const SheetNestResult &sheet);
// The figures of one sheet, numbered `index`; they point to `sheet`.
SheetFigures figuresOfSheet(const SheetNestResult &sheet, int index,
                            const ReportParts &parts = {});

// Figures, groups and totals of a result, its copies counted per part of `parts`. The figures
// point into `results`.
ReportData buildReportData(const QList<SheetNestResult> &results, const ReportParts &parts = {});


// Where a nest page puts the sheet drawing and the parts table, and how many table rows fit.
struct NestPageLayout {
    // Page points per sheet millimetre; 0 for a sheet without a positive size.
    double scale = 0.0;
    // The sheet is drawn a quarter turn anticlockwise (its x axis pointing up the page).
    bool rotated = false;
    double drawingWidth = 0.0;
    double drawingHeight = 0.0;
    double drawingX = 0.0;
    double drawingY = 54.0;
    double tableTop = 0.0;
    int rowsOnFirstPage = 0;
    int rowsPerPage = 1;
};

// Pure arithmetic on the page's drawing area (points), the sheet size (mm) and the number of
// rows of the parts table; the page count and the drawing both use it.
NestPageLayout reportPageLayout(double pageWidth, double pageHeight, double sheetWidth,
                                double sheetHeight, int rowCount);

// The pages one nest page takes with its continuation pages (at least 1), for the sheet of
// `figures`.
int nestPageCount(double pageWidth, double pageHeight, const SheetFigures &figures);

// Draws the nest page of one group, from the figures of its representative sheet, on the page
// the caller has started, and its continuation pages; `pageNumber` is advanced at each
// continuation page. Ends with the footer of the last page drawn. One table row per part of
// `parts`; a part of known size states it in the Width and Length columns, any other the size
// of its first copy as it lies on the sheet.
void drawNestPage(QPainter &painter, QPdfWriter &writer, const SheetFigures &figures,
                  const QHash<QString, int> &copiesByPart, const ReportParts &parts,
                  int &pageNumber, int pageCount, int quantity, int nestNumber, int nestCount);


// One distinct placed part of the part information table.
struct PartInfoRow {
    QString name;
    // Tells the row from the others of its name (ReportPart::nameTag).
    int nameTag = 0;
    // Contour and holes of the first placed copy, in sheet millimetres.
    QPainterPath outline;
    double width = 0.0;
    double height = 0.0;
    bool hasRequested = false;
    int requested = 0;
    int nested = 0;
    // Numbers of the nest groups whose layout carries the part, ascending.
    QList<int> nests;
};

// One row per placed part of `parts` (by report key), in the current locale's collation of
// their names, parts of one name by their tags. A part of known size states it (the part's own,
// as the parts library states it); any other the size of its first placed copy as it lies on
// the sheet. A part without a requested count has none in its row.
QList<PartInfoRow> collectPartInfoRows(const ReportData &data, const ReportParts &parts = {});

// Draws the part information table over as many pages as it needs, each started here; the
// caller has drawn the footer of its current page. Ends with the footer of the last page drawn.
void drawPartInfoPages(QPainter &painter, QPdfWriter &writer, const QList<PartInfoRow> &rows,
                       const QString &jobName, int &pageNumber, int pageCount);
// Part information rows on one page.
int partInfoRowsPerPage(double pageHeight);


// Page numbers of the document, fixed before anything is drawn.
struct ReportPagePlan {
    int overviewPages = 0;
    int partPages = 1;
    int pageCount = 0;
    // Cards of the overview on the summary page and on each later overview page.
    int cardsOnFirstPage = 0;
    int cardsPerLaterPage = 1;
};

// Counts the pages for `data` and `partRowCount` part information rows, and sets each group's
// first page.
ReportPagePlan planReportPages(double pageWidth, double pageHeight, ReportData &data,
                               qsizetype partRowCount);

// "12.5 kg".
QString weightText(double kilograms);
