// The sheet stock list: its views, row setters, adding, duplicating and removing sheets, the
// run selection and the pruning of legacy placeholder sheets.
#include "nestingController.h"

#include <QSet>

#include <algorithm>
#include <cmath>

namespace {

// Maintains the stock list in m_sheets, where a sheet is addressed by its row index. Setters check
// the row, write the value and finish in sheetsEdited, which tells the views and schedules the
// autosave; most of them skip that when nothing changes. Operations on several rows first pass
// their list through sheetRowsFrom, then make one announcement for the whole batch. Pruning stands
// apart: it works on a list handed to it and reports whether it changed anything.
bool nearSize(double value, double target)
{
    return std::abs(value - target) < 0.001;
}

// Outer spaces and letter case are ignored, so " sheet 2 " matches "Sheet 2".
bool namedAs(const StockSheet &sheet, QLatin1String name)
{
    return sheet.name.trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

using JobRecords::positiveOrZero;

} // namespace

// Name and size must both match, with width and height in this order. "Sheet 3" qualifies even as
// the default or enabled sheet, while "Sheet 2" must be neither.
bool isLegacyPlaceholderSheet(const StockSheet &sheet)
{
    if (namedAs(sheet, QLatin1String("Sheet 3")) && nearSize(sheet.width, 2000.0)
        && nearSize(sheet.height, 1000.0)) {
        return true;
    }
    return namedAs(sheet, QLatin1String("Sheet 2")) && nearSize(sheet.width, 2500.0)
           && nearSize(sheet.height, 1250.0) && !sheet.isDefault && !sheet.enabled;
}

bool pruneBuiltInSheets(QList<StockSheet> &sheets)
{
    bool removed = false;
    // Going from the last row down keeps the unvisited indices valid. The size check leaves one
    // sheet standing: of two placeholders, row 1 goes and row 0 stays.
    for (qsizetype row = sheets.size() - 1; row >= 0 && sheets.size() > 1; --row) {
        if (isLegacyPlaceholderSheet(sheets.at(row))) {
            sheets.removeAt(row);
            removed = true;
        }
    }
    // With nothing removed, the default flags are left exactly as they came.
    if (!removed)
        return false;
    // The first default wins and later ones are cleared. If the removed sheet held the flag, the
    // first remaining row takes it.
    bool defaultSeen = false;
    for (StockSheet &sheet : sheets) {
        if (sheet.isDefault && defaultSeen)
            sheet.isDefault = false;
        defaultSeen = defaultSeen || sheet.isDefault;
    }
    if (!defaultSeen && !sheets.isEmpty())
        sheets.first().isDefault = true;
    return true;
}

QVariantList NestingController::sheets() const
{
    QVariantList view;
    view.reserve(m_sheets.size());
    for (qsizetype row = 0; row < m_sheets.size(); ++row) {
        const StockSheet &sheet = m_sheets.at(row);
        QVariantMap map;
        map.insert(QStringLiteral("row"), int(row));
        map.insert(QStringLiteral("name"), sheet.name);
        map.insert(QStringLiteral("width"), sheet.width);
        map.insert(QStringLiteral("height"), sheet.height);
        map.insert(QStringLiteral("thickness"), sheet.thickness);
        map.insert(QStringLiteral("material"), sheet.material);
        map.insert(QStringLiteral("quantity"), sheet.quantity);
        map.insert(QStringLiteral("autoQuantity"), sheet.autoQuantity);
        map.insert(QStringLiteral("enabled"), sheet.enabled);
        map.insert(QStringLiteral("isDefault"), sheet.isDefault);
        // The key is absent, not empty, for a sheet without a preset.
        if (!sheet.presetId.isEmpty())
            map.insert(QStringLiteral("presetId"), sheet.presetId);
        view.append(map);
    }
    return view;
}

void NestingController::sheetsEdited()
{
    emit sheetsChanged();
    scheduleAutosave();
}

// Drops values that are no number or no valid row, then sorts and removes duplicates: with four
// sheets, [3, "x", 1, 3] becomes [1, 3]. Callers rely on that order and on each row appearing
// once.
QList<int> NestingController::sheetRowsFrom(const QVariantList &rows) const
{
    QList<int> valid;
    for (const QVariant &element : rows) {
        bool ok = false;
        const int row = element.toInt(&ok);
        if (ok && isSheetRow(row))
            valid.append(row);
    }
    std::sort(valid.begin(), valid.end());
    valid.erase(std::unique(valid.begin(), valid.end()), valid.end());
    return valid;
}

void NestingController::setSheetName(int row, const QString &name)
{
    if (!isSheetRow(row) || m_sheets.at(row).name == name)
        return;
    m_sheets[row].name = name;
    sheetsEdited();
}

void NestingController::setSheetPresetId(int row, const QString &presetId)
{
    if (!isSheetRow(row) || m_sheets.at(row).presetId == presetId)
        return;
    m_sheets[row].presetId = presetId;
    sheetsEdited();
    // Runs last, once the new preset id is stored and announced.
    takeValuesOfJobPreset();
}

void NestingController::setSheetMaterial(int row, const QString &mat)
{
    if (!isSheetRow(row) || m_sheets.at(row).material == mat)
        return;
    m_sheets[row].material = mat;
    sheetsEdited();
}

void NestingController::setSheetSize(int row, double w, double h)
{
    if (!isSheetRow(row))
        return;
    // Normalised before the comparison, so the test is against the value that would be stored. A
    // sheet left at zero size is passed over by addRunSheet.
    w = positiveOrZero(w);
    h = positiveOrZero(h);
    StockSheet &sheet = m_sheets[row];
    if (sheet.width == w && sheet.height == h)
        return;
    sheet.width = w;
    sheet.height = h;
    sheetsEdited();
}

void NestingController::setSheetThickness(int row, double mm)
{
    if (!isSheetRow(row))
        return;
    mm = positiveOrZero(mm);
    if (m_sheets.at(row).thickness == mm)
        return;
    m_sheets[row].thickness = mm;
    sheetsEdited();
}

void NestingController::setSheetQuantity(int row, int qty)
{
    if (!isSheetRow(row))
        return;
    // Zero and negative counts become 1. There is no comparison here, so a call on a valid row
    // counts as an edit even with the same number.
    m_sheets[row].quantity = qty > 0 ? qty : 1;
    sheetsEdited();
}

void NestingController::setSheetAutoQuantity(int row, bool enabled)
{
    if (!isSheetRow(row) || m_sheets.at(row).autoQuantity == enabled)
        return;
    m_sheets[row].autoQuantity = enabled;
    sheetsEdited();
}

void NestingController::setSheetEnabled(int row, bool en)
{
    if (!isSheetRow(row) || m_sheets.at(row).enabled == en)
        return;
    m_sheets[row].enabled = en;
    sheetsEdited();
}

void NestingController::setSheetDefault(int row)
{
    if (!isSheetRow(row))
        return;
    // Clearing every flag first leaves exactly one default. The enabled flag is not touched, and
    // runNest puts the default sheet first only if it is also enabled.
    for (StockSheet &sheet : m_sheets)
        sheet.isDefault = false;
    m_sheets[row].isDefault = true;
    sheetsEdited();
}

// The list replaces the selection: rows it doesn't name are disabled, so an empty list disables
// every sheet and runNest then refuses to start.
void NestingController::setRunSheetSelection(const QVariantList &rows)
{
    const QList<int> selected = sheetRowsFrom(rows);
    const QSet<int> selection(selected.cbegin(), selected.cend());
    bool changed = false;
    for (qsizetype row = 0; row < m_sheets.size(); ++row) {
        const bool enabled = selection.contains(int(row));
        if (m_sheets.at(row).enabled != enabled) {
            m_sheets[row].enabled = enabled;
            changed = true;
        }
    }
    if (changed)
        sheetsEdited();
}

void NestingController::addSheet()
{
    StockSheet sheet;
    sheet.name = QStringLiteral("Sheet %1").arg(m_sheets.size() + 1);
    // The new sheet has no size and stays out of runs until it is given one.
    sheet.width = 0.0;
    sheet.height = 0.0;
    // Thickness and material come from the sheet runNest would look to first: the enabled default,
    // else the first enabled one. With none enabled they keep their initial values.
    auto stock = std::find_if(m_sheets.cbegin(), m_sheets.cend(),
                              [](const StockSheet &s) { return s.isDefault && s.enabled; });
    if (stock == m_sheets.cend())
        stock = std::find_if(m_sheets.cbegin(), m_sheets.cend(),
                             [](const StockSheet &s) { return s.enabled; });
    if (stock != m_sheets.cend()) {
        sheet.thickness = stock->thickness;
        sheet.material = stock->material;
    }
    m_sheets.append(sheet);
    sheetsEdited();
}

void NestingController::duplicateSheets(const QVariantList &rows)
{
    const QList<int> valid = sheetRowsFrom(rows);
    if (valid.isEmpty())
        return;
    // Copies are collected first and appended together, so the originals keep their rows:
    // duplicating rows 0 and 2 of three sheets adds rows 3 and 4.
    QList<StockSheet> copies;
    copies.reserve(valid.size());
    for (int row : valid) {
        StockSheet copy = m_sheets.at(row);
        copy.name += QStringLiteral(" (copy)");
        // Keeps a copied default from becoming a second one.
        copy.isDefault = false;
        // A copy is the job's own row, whatever the original was taken from.
        copy.presetId.clear();
        copies.append(copy);
    }
    m_sheets.append(copies);
    sheetsEdited();
}

void NestingController::duplicateSheet(int row)
{
    // An invalid row needs no check here, since sheetRowsFrom drops it and the call ends without
    // an edit.
    duplicateSheets({row});
}

// No new default is chosen when the default sheet goes; runNest then begins with the first enabled
// sheet.
void NestingController::removeSheets(const QVariantList &rows)
{
    const QList<int> valid = sheetRowsFrom(rows);
    if (valid.isEmpty())
        return;
    // Highest row first, so each removal leaves the lower rows where they were.
    for (auto it = valid.crbegin(); it != valid.crend(); ++it)
        m_sheets.removeAt(*it);
    sheetsEdited();
}

void NestingController::removeSheet(int row)
{
    removeSheets({row});
}
