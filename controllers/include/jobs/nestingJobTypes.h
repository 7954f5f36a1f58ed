// The job's own records: the part rows a nest run consumes and the stock sheets it cuts from.
#pragma once

#include <QList>
#include <QMarginsF>
#include <QPolygonF>
#include <QRectF>
#include <QString>

#include <cmath>

// Largest quantity one part row may ask for; the interface's quantity fields stop there too,
// and it keeps a file or a caller from requesting billions of copies.
inline constexpr int kMaxPartQuantity = 9999;

// Machine quantity range: how many complete sets of the job are cut.
inline constexpr int kMinMachineQuantity = 1;
inline constexpr int kMaxMachineQuantity = 9999;

namespace JobRecords {

// Lengths of the job's records (sheet sizes, part spacing, edge margins) come back from JSON
// text or QML numbers within a micrometre of what was set: closer than that is no change.
inline bool sameLength(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

inline bool sameMargins(const QMarginsF &a, const QMarginsF &b)
{
    return sameLength(a.left(), b.left()) && sameLength(a.top(), b.top())
        && sameLength(a.right(), b.right()) && sameLength(a.bottom(), b.bottom());
}

// A length, thickness or density as the records keep it: values not above 0, and NaN,
// become 0.
inline double positiveOrZero(double value)
{
    return value > 0.0 ? value : 0.0;
}

} // namespace JobRecords

// One part row of the job. Lengths in mm; outlines in mm with y growing downwards, element 0
// the outer contour and the others its holes. Plain value type, copied by value.
struct NestingPartEntry {
    // 32 lower-case hexadecimal digits once the controller has given ids; empty before.
    QString partId;
    QString name;
    // The drawing the part came from, with its extension, as the parts library shows it; empty
    // when not known (parts made here, files written before it was kept).
    QString fileName;
    // Position in the job's list when a file import appended the row.
    int sequence = 0;
    // The row has a usable outline; only valid rows are nested and counted.
    bool valid = false;
    bool checked = true;
    // Pieces over all sets of the machine quantity together; writers keep it in
    // 1..kMaxPartQuantity.
    int qty = 1;
    // The pieces asked for the row when that was more than a row holds (a machine quantity
    // times the count per set); `qty` then holds kMaxPartQuantity. 0 when nothing was cut.
    int qtyAsked = 0;
    // 0 means unknown.
    double thickness = 0.0;
    // As entered, not trimmed; may be empty.
    QString material;
    QRectF bounds;
    // Empty when the part imported cleanly.
    QString statusNote;
    bool warning = false;
    QList<QPolygonF> polygons;

    // Rescaling memory for machine-quantity changes: the quantity as it was last set by
    // anything other than a rescale, and the machine quantity in force then. A rescale
    // always starts from this pair, so repeated changes never compound rounding or lose a
    // quantity to the cap. `qtyScaled` is what the last rescale wrote into `qty`; when `qty`
    // differs from it, someone set the quantity since and the pair is taken afresh.
    qint64 qtyBase = 0;
    int qtyBaseMachine = 0;
    int qtyScaled = 0;
};

// One stock sheet of the job. Lengths in mm. Plain value type; a default record is the
// builders' starting point ("Sheet", 500 × 700, enabled, automatic quantity).
struct StockSheet {
    // As entered, not trimmed.
    QString name = QStringLiteral("Sheet");
    double width = 500.0;
    double height = 700.0;
    // 0 means unknown.
    double thickness = 0.0;
    QString material;
    // Sheets of this stock available; setters keep it at 1 or more.
    int quantity = 1;
    // The run decides how many sheets of this stock it takes.
    bool autoQuantity = true;
    // Stock for the next run.
    bool enabled = true;
    bool isDefault = false;
    // The sheet preset of the interface this row was taken from, by its id; empty for a row of
    // the job's own. Not part of the stock: a run never reads it.
    QString presetId;
};

// A sheet preset of the interface's library, as far as a job takes it: the values a job whose
// sheet row was taken from the preset (the row carries its id) follows. Lengths in mm; `width`
// runs along X (the preset's length) and `height` along Y.
struct SheetPreset {
    QString presetId;
    QString name;
    QString material;
    double width = 0.0;
    double height = 0.0;
    double thickness = 0.0;
    // A preset stored without a gap leaves the job's part spacing as it is.
    bool hasGap = false;
    double gap = 0.0;
    QMarginsF margins;
    bool isDefault = false;
};

// True for the two fixed sheet descriptions that older versions put into every job as
// placeholders: "Sheet 3" at 2000 × 1000 (any flags), and "Sheet 2" at 2500 × 1250 while it is
// neither the default nor enabled. Names are compared trimmed and case-blind, sizes within
// 0.001 mm. Job file writers leave such sheets out.
bool isLegacyPlaceholderSheet(const StockSheet &sheet);

// Removes placeholder sheets from the list, last row first, but never the last remaining
// sheet. When it removed any, exactly one sheet is left the default: the first one that was
// marked, else row 0. Returns whether anything was removed; the flags are untouched otherwise.
bool pruneBuiltInSheets(QList<StockSheet> &sheets);
