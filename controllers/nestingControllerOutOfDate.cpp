// Whether the shown result still describes its job: the copies of each part that its run was
// asked for against the parts checked now, and the stock and spacing it was made with against
// those now.
#include "nestingController.h"

#include "jobStoreKeys.h"

#include <algorithm>

namespace {

using namespace JobStoreKeys;

// The fields of a stock row a run reads. Which rows are enabled, and which is the default, is
// the choice of the next run, not the stock: opening a job turns every row off.
bool sameStock(const StockSheet &a, const StockSheet &b)
{
    return a.name == b.name && a.width == b.width && a.height == b.height
        && a.thickness == b.thickness && a.material == b.material && a.quantity == b.quantity
        && a.autoQuantity == b.autoQuantity;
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
    m_resultStock = m_sheets;
    m_resultSpacing = m_spacing;
}

void NestingController::refreshResultOutOfDate()
{
    const bool stockChanged = !std::equal(m_sheets.cbegin(), m_sheets.cend(),
                                          m_resultStock.cbegin(), m_resultStock.cend(), sameStock);
    // A layout nested at another spacing keeps that spacing, whatever the report then prints.
    // The edge margins are left out: they are not the job's but the sheet preset's, pushed
    // again by the run toolbar on each visit, and a restored layout keeps its own.
    const bool outOfDate = !m_nestResults.isEmpty()
        && (stockChanged || m_spacing != m_resultSpacing || partsDifferFromResult());
    if (outOfDate == m_resultOutOfDate)
        return;
    m_resultOutOfDate = outOfDate;
    emit resultOutOfDateChanged();
}

void NestingController::markEntryOutOfDate(const QString &jobId, QVariantMap &entry) const
{
    // The job's parts file now holds parts or stock its layout was not nested from. The layout
    // stays, stored and counted, as the last one made, but the job is nested no longer.
    if (!m_resultOutOfDate || jobId != m_runJobId)
        return;
    const QString status = entry.value(kKeyStatus).toString();
    if (status == QLatin1String("nested") || status == QLatin1String("exported"))
        entry.insert(kKeyStatus, QStringLiteral("draft"));
}
