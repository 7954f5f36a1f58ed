// Parts library rows: edits, selection, removal, machine quantity and import stock.
#include "partImportController.h"
#include "nestingJobTypes.h"
#include "partNameTags.h"

#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <limits>

namespace {

// A row holds at most what a job's part row holds (kMaxPartQuantity), and the machine quantity
// keeps to the job's range: a row shows what will be nested.
int clampedMachineQuantity(int qty)
{
    return std::clamp(qty, 1, kMaxMachineQuantity);
}

// The rows named by a QML list: every element that converts to an int and names a row,
// in list order, duplicates kept.
QList<int> rowsOf(const QVariant &rows, qsizetype rowCount)
{
    QList<int> result;
    for (const QVariant &element : rows.toList()) {
        bool ok = false;
        const int row = element.toInt(&ok);
        if (ok && row >= 0 && row < rowCount)
            result.append(row);
    }
    return result;
}

} // namespace

PartImportController::PartImportController(QObject *parent) : QObject(parent) {}

PartImportController::~PartImportController()
{
    if (m_importThread) {
        m_cancelRequested = true;
        m_importThread->wait();
    }
}

int PartImportController::countStatus(int status) const
{
    return int(std::count_if(m_records.cbegin(), m_records.cend(),
                             [status](const ImportedPart &p) { return p.status == status; }));
}

int PartImportController::totalQuantity() const
{
    qint64 total = 0;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        if (m_selectedFlags.value(i) && m_records[i].status != PartFailed)
            total += std::max(m_records[i].qty, 1);
    }
    return int(std::min<qint64>(total, std::numeric_limits<int>::max()));
}

int PartImportController::quantityCut() const
{
    qint64 cut = 0;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        const ImportedPart &part = m_records.at(i);
        if (m_selectedFlags.value(i) && part.status != PartFailed && part.qtyAsked > part.qty)
            cut += part.qtyAsked - part.qty;
    }
    return int(std::min<qint64>(cut, std::numeric_limits<int>::max()));
}

void PartImportController::appendRow(const ImportedPart &part, bool selected)
{
    ImportedPart row = part;
    const int asked = std::max({row.qty, row.qtyAsked, 1});
    row.qty = std::min(asked, kMaxPartQuantity);
    row.qtyAsked = asked > row.qty ? asked : 0;
    m_records.append(row);
    m_selectedFlags.append(selected);
    m_quantityBases.append({asked, m_machineQuantity, row.qty});
}

void PartImportController::removeRow(qsizetype row)
{
    m_records.removeAt(row);
    m_selectedFlags.removeAt(row);
    m_quantityBases.removeAt(row);
}

void PartImportController::removeAllRows()
{
    m_records.clear();
    m_selectedFlags.clear();
    m_quantityBases.clear();
}

// A quantity written by anyone but the rescaling becomes the row's new base.
void PartImportController::rebaseQuantity(qsizetype row)
{
    QuantityBase &base = m_quantityBases[row];
    const int qty = m_records[row].qty;
    if (base.shownQty != qty) {
        base = {std::max(qty, 1), m_machineQuantity, qty};
        m_records[row].qtyAsked = 0;
    }
}

void PartImportController::markRowsEdited(qsizetype first, qsizetype last, const QStringList &keys)
{
    first = std::max<qsizetype>(first, 0);
    last = std::min(last, m_records.size() - 1);
    if (first > last)
        return;
    if (!m_rowCacheDirty) {
        for (qsizetype r = first; r <= last; ++r) {
            QVariantMap row = m_rowCache.at(r).toMap();
            for (const QString &key : keys)
                row.insert(key, rowValue(r, key));
            m_rowCache[r] = row;
        }
    }
    emit rowsEdited(int(first), int(last), keys);
    emit partsChanged();
}

bool PartImportController::retagNames(qsizetype *first, qsizetype *last)
{
    QStringList names;
    names.reserve(m_records.size());
    for (const ImportedPart &part : std::as_const(m_records))
        names.append(part.name);
    const QList<int> tags = sharedNameTags(names);
    qsizetype from = -1;
    qsizetype to = -1;
    for (qsizetype r = 0; r < tags.size(); ++r) {
        if (m_nameTags.value(r, -1) == tags.at(r))
            continue;
        if (from < 0)
            from = r;
        to = r;
    }
    m_nameTags = tags;
    if (from < 0)
        return false;
    if (first)
        *first = from;
    if (last)
        *last = to;
    return true;
}

void PartImportController::markLibraryChanged()
{
    retagNames();
    m_previewCacheDirty = true;
    m_rowCacheDirty = true;
    emit partsChanged();
}

void PartImportController::cancelImport()
{
    m_cancelRequested = true;
}

void PartImportController::setQuantity(int row, int qty)
{
    if (!isRow(row))
        return;
    qty = std::clamp(qty, 1, kMaxPartQuantity);
    if (m_records[row].qty == qty)
        return;
    m_records[row].qty = qty;
    rebaseQuantity(row);
    markRowsEdited(row, row, {QStringLiteral("qty")});
}

void PartImportController::setName(int row, const QString &name)
{
    if (!isRow(row))
        return;
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return;
    m_records[row].name = trimmed;
    qsizetype first = row;
    qsizetype last = row;
    if (retagNames(&first, &last)) {
        first = std::min<qsizetype>(first, row);
        last = std::max<qsizetype>(last, row);
    }
    markRowsEdited(first, last, {QStringLiteral("name"), QStringLiteral("nameTag")});
}

void PartImportController::setMaterial(int row, const QString &material)
{
    if (!isRow(row))
        return;
    m_records[row].material = material.trimmed();
    markRowsEdited(row, row, {QStringLiteral("material")});
}

void PartImportController::setThickness(int row, const QString &thickness)
{
    if (!isRow(row))
        return;
    static const QRegularExpression millimetres(QStringLiteral("mm"),
                                                QRegularExpression::CaseInsensitiveOption);
    QString text = thickness.trimmed();
    text.remove(millimetres);
    bool ok = false;
    const double value = QLocale::c().toDouble(text.trimmed(), &ok);
    m_records[row].thickness = (ok && value > 0.0) ? value : 0.0;
    markRowsEdited(row, row, {QStringLiteral("thickness")});
}

void PartImportController::fillBlankStock(const QString &material, double thickness)
{
    const QString stockMaterial = material.trimmed();
    qsizetype first = m_records.size();
    qsizetype last = -1;
    for (qsizetype r = 0; r < m_records.size(); ++r) {
        ImportedPart &part = m_records[r];
        bool changed = false;
        if (part.material.isEmpty() && !stockMaterial.isEmpty()) {
            part.material = stockMaterial;
            changed = true;
        }
        if (thickness > 0.0 && !(part.thickness > 0.0)) {
            part.thickness = thickness;
            changed = true;
        }
        if (changed) {
            first = std::min(first, r);
            last = r;
        }
    }
    markRowsEdited(first, last, {QStringLiteral("material"), QStringLiteral("thickness")});
}

void PartImportController::setImportStock(const QString &material, double thickness)
{
    m_importStockMaterial = material;
    m_importStockThickness = thickness > 0.0 ? thickness : 0.0;
}

void PartImportController::setSelected(int row, bool selected)
{
    if (row < 0 || row >= m_selectedFlags.size() || m_selectedFlags[row] == selected)
        return;
    m_selectedFlags[row] = selected;
    markRowsEdited(row, row, {QStringLiteral("selected")});
}

void PartImportController::setAllSelected(bool selected)
{
    qsizetype first = m_selectedFlags.size();
    qsizetype last = -1;
    for (qsizetype i = 0; i < m_selectedFlags.size(); ++i) {
        const bool flag = selected && m_records[i].status != PartFailed;
        if (m_selectedFlags[i] != flag) {
            m_selectedFlags[i] = flag;
            first = std::min(first, i);
            last = i;
        }
    }
    markRowsEdited(first, last, {QStringLiteral("selected")});
}

void PartImportController::setSelectedRows(const QVariant &rows, bool selected)
{
    qsizetype first = m_selectedFlags.size();
    qsizetype last = -1;
    for (int row : rowsOf(rows, m_selectedFlags.size())) {
        if (m_selectedFlags[row] != selected) {
            m_selectedFlags[row] = selected;
            first = std::min<qsizetype>(first, row);
            last = std::max<qsizetype>(last, row);
        }
    }
    markRowsEdited(first, last, {QStringLiteral("selected")});
}

void PartImportController::removePart(int row)
{
    if (!isRow(row))
        return;
    removeRow(row);
    markLibraryChanged();
}

int PartImportController::removeParts(const QVariant &rows)
{
    QList<int> unique;
    QSet<int> seen;
    for (int row : rowsOf(rows, m_records.size())) {
        if (!seen.contains(row)) {
            seen.insert(row);
            unique.append(row);
        }
    }
    if (unique.isEmpty())
        return 0;
    // Highest first, so that a removal never shifts a row still to be removed.
    std::sort(unique.begin(), unique.end(), std::greater<int>());
    for (int row : unique)
        removeRow(row);
    markLibraryChanged();
    return int(unique.size());
}

void PartImportController::clear()
{
    ++m_libraryGeneration;
    if (m_records.isEmpty())
        return;
    removeAllRows();
    if (m_machineQuantity != 1) {
        m_machineQuantity = 1;
        emit machineQuantityChanged();
    }
    markLibraryChanged();
}

void PartImportController::setMachineQuantity(int qty)
{
    const int n = clampedMachineQuantity(qty);
    // Below the range only 0 or less can be asked, which means the least there is.
    if (qty > kMaxMachineQuantity)
        emit noticeReported(tr("Machine quantity set to %1 (asked: %2; 1 to %3)").arg(n).arg(qty).arg(kMaxMachineQuantity));
    if (n == m_machineQuantity)
        return;
    Q_ASSERT(m_quantityBases.size() == m_records.size());
    // Each row scales from its base, not from its shown value, so 3 → 1 → 3 gives back what
    // was there; the shown value rounds the exact n / m scaling to nearest, halves up, and
    // stops at what a row holds, the rest kept as asked.
    QuantityCut cut;
    for (qsizetype i = 0; i < m_records.size(); ++i) {
        rebaseQuantity(i);
        QuantityBase &base = m_quantityBases[i];
        const qint64 m = base.machineQuantity;
        const qint64 scaled = std::max<qint64>((qint64(n) * base.qty + m / 2) / m, 1);
        const int shown = int(std::min<qint64>(scaled, kMaxPartQuantity));
        const int asked = int(std::min<qint64>(scaled, std::numeric_limits<int>::max()));
        m_records[i].qty = shown;
        m_records[i].qtyAsked = asked > shown ? asked : 0;
        base.shownQty = shown;
        if (asked > shown && m_records[i].status != PartFailed) {
            ++cut.rows;
            cut.largestAsked = std::max<qint64>(cut.largestAsked, asked);
        }
    }
    m_machineQuantity = n;
    emit machineQuantityChanged();
    if (cut.rows > 0)
        emit noticeReported(machineQuantityCutNotice(cut));
    // Bindings over the rows read the totals too: they hear of the change with no rows as well.
    if (m_records.isEmpty())
        emit partsChanged();
    else
        markRowsEdited(0, m_records.size() - 1, {QStringLiteral("qty")});
}

QString PartImportController::machineQuantityCutNotice(const QuantityCut &cut) const
{
    return cut.rows == 1
               ? tr("Quantity set to %1 for 1 part at machine quantity %2 (asked: %3; a part "
                    "holds 1 to %1)")
                     .arg(kMaxPartQuantity)
                     .arg(m_machineQuantity)
                     .arg(cut.largestAsked)
               : tr("Quantity set to %1 for %2 parts at machine quantity %3 (asked: up to %4; a "
                    "part holds 1 to %1)")
                     .arg(kMaxPartQuantity)
                     .arg(cut.rows)
                     .arg(m_machineQuantity)
                     .arg(cut.largestAsked);
}

// Sets the machine quantity without touching row quantities; emits on a change only.
bool PartImportController::applyMachineQuantity(int qty)
{
    const int n = clampedMachineQuantity(qty);
    if (n == m_machineQuantity)
        return false;
    m_machineQuantity = n;
    emit machineQuantityChanged();
    return true;
}

QString fileUrlToLocalPath(const QString &text)
{
    if (!text.startsWith(QLatin1String("file:")))
        return text;
    return QUrl(text, QUrl::TolerantMode).toLocalFile();
}
