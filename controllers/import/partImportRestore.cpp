// Refilling the parts library from a saved job's parts or a demo job.
#include "partImportController.h"
#include "partIds.h"

#include "partMeasures.h"

#include <QVariantMap>

#include <algorithm>
#include <utility>

namespace {

// Refills the parts library from stored variant data, either the part list of a saved job or a
// demo job. Both entry points raise m_libraryGeneration, empty the rows, apply the machine
// quantity, append new rows and then mark the library changed, in that order. A saved part becomes
// exactly one row, even when its geometry is unusable, while a demo entry is regrouped into parts
// and may give several rows or none. Both read their outlines through the same decoder.
double positiveOrZero(double value)
{
    // The comparison is false for NaN, so a value that is not a number becomes 0 just as a
    // negative one does.
    return value > 0.0 ? value : 0.0;
}

} // namespace

// Accepts two layouts, a list of maps with x and y or a flat list x0, y0, x1, y1. It neither
// closes the loop nor asks for a minimum size; the callers drop loops of fewer than three points.
QPolygonF decodeStoredLoop(const QVariantList &list)
{
    QPolygonF loop;
    if (list.isEmpty())
        return loop;
    // The first element decides the layout for the whole list.
    if (list.first().typeId() == QMetaType::QVariantMap) {
        loop.reserve(list.size());
        for (const QVariant &element : list) {
            const QVariantMap point = element.toMap();
            loop.append(QPointF(point.value(QStringLiteral("x")).toDouble(),
                                point.value(QStringLiteral("y")).toDouble()));
        }
        return loop;
    }
    loop.reserve(list.size() / 2);
    // A trailing number without a partner is left out: 0, 0, 10, 0, 10 gives the two points (0, 0)
    // and (10, 0).
    for (qsizetype i = 0; i + 1 < list.size(); i += 2)
        loop.append(QPointF(list[i].toDouble(), list[i + 1].toDouble()));
    return loop;
}

// Replaces the library even when the stored list is empty, unlike loadDemoJob, and does not emit
// importFinished.
int PartImportController::restoreParts(const QVariantList &storedParts, int machineQty)
{
    ++m_libraryGeneration;
    removeAllRows();
    applyMachineQuantity(machineQty);

    for (const QVariant &element : storedParts) {
        const QVariantMap stored = element.toMap();
        ImportedPart part;
        part.partId = stored.value(QStringLiteral("partId")).toString();
        if (part.partId.isEmpty())
            part.partId = newPartId();
        part.name = stored.value(QStringLiteral("name")).toString();
        // A part stored without its drawing's name shows its own name in that place.
        const QVariant fileName = stored.value(QStringLiteral("fileName"));
        // The type is tested too, because toString would also turn a stored number into text.
        part.fileName = fileName.typeId() == QMetaType::QString && !fileName.toString().isEmpty()
                            ? fileName.toString()
                            : part.name;
        // A missing, zero, negative or unreadable quantity becomes 1, while qtyAsked below may
        // stay 0.
        part.qty = std::max(stored.value(QStringLiteral("qty"), 1).toInt(), 1);
        part.qtyAsked = std::max(stored.value(QStringLiteral("qtyAsked"), 0).toInt(), 0);
        part.material = stored.value(QStringLiteral("material")).toString().trimmed();
        part.thickness = positiveOrZero(stored.value(QStringLiteral("thickness")).toDouble());
        for (const QVariant &storedLoop : stored.value(QStringLiteral("polygons")).toList()) {
            const QPolygonF loop = decodeStoredLoop(storedLoop.toList());
            if (loop.size() >= 3)
                part.loops.append(loop);
        }
        const QString storedNote = stored.value(QStringLiteral("statusNote")).toString();
        // An entry without the valid flag counts as valid, so only its geometry decides.
        if (!part.loops.isEmpty() && stored.value(QStringLiteral("valid"), true).toBool()) {
            const QRectF united = loopsBounds(part.loops);
            // Only the size is kept: loops spanning 10 to 110 by 20 to 70 give a box of 100 by 50
            // at the origin.
            part.bounds = QRectF(0.0, 0.0, united.width(), united.height());
            computePartMeasures(part);
            const bool warning = stored.value(QStringLiteral("warning"), false).toBool();
            part.status = warning ? PartIssues : PartLoaded;
            // A loaded row's note tells what the import read or joined (a unit taken as
            // millimetres, holes cut as one opening): it stays with the row.
            part.statusNote = storedNote;
        } else {
            // Decoded loops stay, but a failed row shows no size and no measures.
            part.status = PartFailed;
            part.statusNote = storedNote.isEmpty() ? tr("No geometry stored for this part.") : storedNote;
        }
        appendRow(part, stored.value(QStringLiteral("checked"), true).toBool());
    }
    markLibraryChanged();
    return count();
}

// A job without parts returns 0 before anything is touched, so the current library survives it.
int PartImportController::loadDemoJob(const QVariant &job)
{
    const QVariantMap jobMap = job.toMap();
    const QVariantList storedParts = jobMap.value(QStringLiteral("parts")).toList();
    if (storedParts.isEmpty())
        return 0;

    ++m_libraryGeneration;
    removeAllRows();
    applyMachineQuantity(jobMap.value(QStringLiteral("machineQty")).toInt());
    const QString jobName = jobMap.value(QStringLiteral("name")).toString();

    for (const QVariant &element : storedParts) {
        const QVariantMap stored = element.toMap();
        QList<QPolygonF> loops;
        for (const QVariant &storedLoop : stored.value(QStringLiteral("polygons")).toList()) {
            const QVariantList list = storedLoop.toList();
            // This tests the raw list and the check below the decoded points: the flat list 0, 0,
            // 10, 0 passes here with four numbers but is dropped there with two points.
            if (list.size() <= 2)
                continue;
            const QPolygonF loop = decodeStoredLoop(list);
            if (loop.size() > 2)
                loops.append(loop);
        }
        if (loops.isEmpty())
            continue;
        const QList<ImportedPart> rebuilt = loopsToParts(loops, nullptr, CrossingLoops::Keep);
        const QString name = stored.value(QStringLiteral("name")).toString();
        const int qty = std::max(stored.value(QStringLiteral("qty"), 1).toInt(), 1);
        const QString material = stored.value(QStringLiteral("material")).toString().trimmed();
        const double thickness = positiveOrZero(stored.value(QStringLiteral("thickness")).toDouble());
        // The stored id identifies the entry's first outer loop only; further loops are new parts.
        QString storedId = stored.value(QStringLiteral("partId")).toString();
        for (ImportedPart part : rebuilt) {
            // The exchange hands the stored id out once and leaves it empty, so a second part from
            // the same entry gets a fresh id and the two rows never share one.
            part.partId = storedId.isEmpty() ? newPartId() : std::exchange(storedId, QString());
            part.name = name;
            part.fileName = jobName;
            part.filePath.clear();
            part.qty = qty;
            part.material = material;
            part.thickness = thickness;
            // A part that failed to rebuild is added unchecked.
            appendRow(part, part.status != PartFailed);
        }
    }
    markLibraryChanged();
    emit importFinished(count(), 0);
    return count();
}
