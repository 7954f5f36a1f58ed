// Whether the shown result still describes its job: the copies of each part that its run was
// asked for against the parts checked now, and the stock, spacing and edge margins it was made
// with against those now. The stored result carries what it was made with, so the answer is
// the same after the job is opened again.
#include "nestingController.h"

#include "jobStoreKeys.h"

#include <QJsonArray>

#include <algorithm>
#include <cmath>

namespace {

using namespace JobStoreKeys;

const QString kKeyNestedSheets = QStringLiteral("nestedSheets");
const QString kKeyNestedSpacing = QStringLiteral("nestedSpacing");
const QString kKeyNestedMargins = QStringLiteral("nestedMargins");

using JobRecords::sameLength;
using JobRecords::sameMargins;

// The fields of a stock row a run reads. Which rows are enabled, and which is the default, is
// the choice of the next run, not the stock: opening a job turns every row off.
bool sameStock(const StockSheet &a, const StockSheet &b)
{
    return a.name == b.name && sameLength(a.width, b.width) && sameLength(a.height, b.height)
        && sameLength(a.thickness, b.thickness) && a.material == b.material
        && a.quantity == b.quantity && a.autoQuantity == b.autoQuantity;
}

// The placeholder rows older versions put into every job are never written to a job file, so
// a job opened again lacks them; they take no part in the comparison.
QList<StockSheet> comparableStock(const QList<StockSheet> &sheets)
{
    QList<StockSheet> rows;
    for (const StockSheet &sheet : sheets) {
        if (!isLegacyPlaceholderSheet(sheet))
            rows.append(sheet);
    }
    return rows;
}

} // namespace

bool NestingController::partsDifferFromResult() const
{
    // A stored layout without its copy table (one written by hand or by an older build) gives
    // nothing to compare with.
    if (m_copyPartIds.isEmpty())
        return false;
    QHash<QString, qint64> nested;
    for (auto it = m_copyPartIds.cbegin(); it != m_copyPartIds.cend(); ++it)
        ++nested[it.value()];
    QHash<QString, qint64> asked;
    for (const NestingPartEntry &part : m_parts) {
        if (!isNestablePart(part))
            continue;
        if (m_partIdNames.value(part.partId) != part.name)
            return true;
        asked[part.partId] += std::max(part.qty, 1);
    }
    return asked != nested;
}

void NestingController::noteResultBasis()
{
    m_resultBasis.stock = m_sheets;
    m_resultBasis.spacing = m_spacing;
    m_resultBasis.margins = currentEdgeMargins();
}

QVariantMap NestingController::resultBasisView() const
{
    QVariantList sheets;
    for (const StockSheet &sheet : comparableStock(m_resultBasis.stock))
        sheets.append(sheetToJson(sheet).toVariantMap());
    const QMarginsF &margins = m_resultBasis.margins;
    return {{QStringLiteral("sheets"), sheets},
            {QStringLiteral("spacing"), m_resultBasis.spacing},
            {QStringLiteral("margins"),
             QVariantMap{{QStringLiteral("left"), margins.left()},
                         {QStringLiteral("top"), margins.top()},
                         {QStringLiteral("right"), margins.right()},
                         {QStringLiteral("bottom"), margins.bottom()}}}};
}

QJsonObject NestingController::resultBasisJson() const
{
    QJsonArray sheets;
    for (const StockSheet &sheet : comparableStock(m_resultBasis.stock))
        sheets.append(sheetToJson(sheet));
    const QMarginsF &margins = m_resultBasis.margins;
    return {{kKeyNestedSheets, sheets},
            {kKeyNestedSpacing, m_resultBasis.spacing},
            {kKeyNestedMargins, marginsToJson(margins)}};
}

void NestingController::readResultBasis(const QJsonObject &stored)
{
    // Each input the file lacks, or holds in a form this build does not read, is taken from
    // the job as it opened, so that a layout stored before the record existed reads as it did;
    // the pages then show the job's values as its basis too, never a second set of margins.
    noteResultBasis();
    const QJsonValue sheets = stored.value(kKeyNestedSheets);
    if (sheets.isArray()) {
        m_resultBasis.stock.clear();
        for (const QJsonValue &sheet : sheets.toArray())
            m_resultBasis.stock.append(sheetFromJson(sheet.toObject()));
    }
    const QJsonValue spacing = stored.value(kKeyNestedSpacing);
    if (spacing.isDouble())
        m_resultBasis.spacing = spacing.toDouble();
    marginsFromJson(stored.value(kKeyNestedMargins), &m_resultBasis.margins);
}

bool NestingController::shownNestCurrentForJob() const
{
    // Without a layout of its own on show, nothing here says the job's stored nest is stale.
    return m_nestResults.isEmpty() || m_runJobId != m_currentJobId || nestCurrentApartFromPreset();
}

bool NestingController::nestCurrentApartFromPreset() const
{
    return nestCurrentApartFromPreset(partsDifferFromResult());
}

bool NestingController::nestCurrentApartFromPreset(bool partsDiffer) const
{
    if (partsDiffer)
        return false;
    const SheetPreset *preset = presetOfJob();
    const QString presetId = preset ? preset->presetId : QString();
    const QList<StockSheet> now = comparableStock(m_sheets);
    const QList<StockSheet> nested = comparableStock(m_resultBasis.stock);
    if (now.size() != nested.size())
        return false;
    for (qsizetype row = 0; row < now.size(); ++row) {
        StockSheet a = now.at(row);
        StockSheet b = nested.at(row);
        // On the preset's rows only what the job sets itself counts here.
        if (!presetId.isEmpty() && a.presetId == presetId) {
            a.name = b.name;
            a.material = b.material;
            a.width = b.width;
            a.height = b.height;
            a.thickness = b.thickness;
        }
        if (!sameStock(a, b))
            return false;
    }
    if ((!preset || !preset->hasGap) && !sameLength(m_spacing, m_resultBasis.spacing))
        return false;
    // Margins always come from the preset when the job has one.
    return preset || sameMargins(currentEdgeMargins(), m_resultBasis.margins);
}

void NestingController::refreshResultOutOfDate()
{
    const QList<StockSheet> now = comparableStock(m_sheets);
    const QList<StockSheet> nested = comparableStock(m_resultBasis.stock);
    const bool stockChanged =
        !std::equal(now.cbegin(), now.cend(), nested.cbegin(), nested.cend(), sameStock);
    // A layout keeps the spacing and the edge margins it was nested with, whatever the report
    // then prints.
    const bool settingsChanged = !sameLength(m_spacing, m_resultBasis.spacing)
        || !sameMargins(currentEdgeMargins(), m_resultBasis.margins);
    const bool shown = !m_nestResults.isEmpty();
    // Both verdicts below need it while a layout is shown; it scans every copy and part.
    const bool partsDiffer = shown && partsDifferFromResult();
    const bool outOfDate = shown && (stockChanged || settingsChanged || partsDiffer);
    // Kept for the job's entry: once the job is closed, an edit of its preset is judged from it.
    const bool restCurrent = !shown || nestCurrentApartFromPreset(partsDiffer);
    if (outOfDate == m_resultOutOfDate && restCurrent == m_nestRestCurrent)
        return;
    m_nestRestCurrent = restCurrent;
    if (outOfDate != m_resultOutOfDate) {
        m_resultOutOfDate = outOfDate;
        emit resultOutOfDateChanged();
    }
    // The job lists take the verdict from here, whatever changed it.
    settleStatusOfShownJob();
}

void NestingController::settleStatusOfShownJob()
{
    // A run in progress settles the status itself; a result of another job is not judged
    // against this job's parts.
    if (m_isRunning || m_isConsolidating || m_runJobId != m_currentJobId)
        return;
    changeJobEntry(
        m_runJobId,
        [this](QVariantMap &entry) {
            const bool marked = markEntryOutOfDate(m_runJobId, entry);
            return noteNestPreset(entry) || marked;
        },
        false);
}

bool NestingController::noteNestPreset(QVariantMap &entry) const
{
    const QVariantMap record = nestPresetRecord();
    if (entry.value(kKeyNestPreset).toMap() == record)
        return false;
    if (record.isEmpty())
        entry.remove(kKeyNestPreset);
    else
        entry.insert(kKeyNestPreset, record);
    return true;
}

bool NestingController::markEntryOutOfDate(const QString &jobId, QVariantMap &entry) const
{
    // The job's parts, stock or settings are no longer those its layout was nested from. The
    // layout stays, stored and counted, as the last one made, but the job is nested no longer
    // until the edit is undone.
    if (jobId != m_runJobId || m_nestResults.isEmpty())
        return false;
    return m_resultOutOfDate ? markOutOfDateDraft(entry) : clearOutOfDateDraft(entry);
}

bool NestingController::markOutOfDateDraft(QVariantMap &entry)
{
    const QString status = entry.value(kKeyStatus).toString();
    if (status != QLatin1String("nested") && status != QLatin1String("exported"))
        return false;
    entry.insert(kKeyStatus, QStringLiteral("draft"));
    entry.insert(kKeyOutOfDateDraft, true);
    return true;
}

bool NestingController::clearOutOfDateDraft(QVariantMap &entry)
{
    if (!entry.contains(kKeyOutOfDateDraft))
        return false;
    entry.remove(kKeyOutOfDateDraft);
    if (entry.value(kKeyStatus).toString() == QLatin1String("draft")
        && entry.value(kKeyHasResult).toBool()) {
        entry.insert(kKeyStatus, nestStatusOf(entry));
    }
    return true;
}
