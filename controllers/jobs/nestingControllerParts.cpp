// The job parts list: its views, row edits, machine-quantity rescaling and clearing.
#include "nestingController.h"

#include "partIds.h"
#include "partImportController.h"

#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace {

// Turns each polygon into a list of x/y maps, so the view holds plain variant data. An empty
// polygon still yields an empty list, which keeps outline indexes equal to polygon indexes.
QVariantList outlineMaps(const QList<QPolygonF> &polygons)
{
    QVariantList outlines;
    outlines.reserve(polygons.size());
    for (const QPolygonF &polygon : polygons) {
        QVariantList points;
        points.reserve(polygon.size());
        for (const QPointF &point : polygon)
            points.append(QVariantMap{{QStringLiteral("x"), point.x()},
                                      {QStringLiteral("y"), point.y()}});
        // The QVariant wrapper keeps the outline as one element. Appending the bare list would
        // pick the overload that joins lists and run the points of all outlines together.
        outlines.append(QVariant(points));
    }
    return outlines;
}

// The part's quantity at machine quantity `newMachine`, keeping its count per set, rounded to
// the nearest piece with halves up, before it is held to the job's range. `oldMachine` is the
// machine quantity in force now.
qint64 rescaledQuantity(NestingPartEntry &part, int oldMachine, int newMachine)
{
    // A new base is taken when the part has none yet, or when its quantity is no longer the one
    // the last rescale left, which means it was edited since. Otherwise the old base stays, so
    // repeated machine changes do not pile up rounding.
    if (part.qtyBaseMachine < 1 || part.qty != part.qtyScaled) {
        part.qtyBase = std::max(part.qty, 1);
        part.qtyBaseMachine = oldMachine;
    }
    // Adding half the divisor before the integer division rounds halves up. With a base of 3
    // pieces at machine quantity 2, a change to 5 gives (15 + 1) / 2 = 8 for the exact 7.5, and a
    // return to 2 gives (6 + 1) / 2 = 3 again.
    return (part.qtyBase * newMachine + part.qtyBaseMachine / 2) / part.qtyBaseMachine;
}

// The notice for a quantity that was asked for beyond the job's range and stored clamped.
QString clampedQuantityNotice(const QString &what, qint64 asked, int stored, int low, int high)
{
    return QStringLiteral("%1 set to %2 (asked: %3; %4 to %5)").arg(what).arg(stored).arg(asked).arg(low).arg(high);
}

} // namespace

// Hands out a cached view, rebuilt by buildPartsView only on the first read after m_partsViewStale
// was set. Code that changes m_parts must see that the flag gets set, or readers keep getting the
// old rows.
QVariantList NestingController::parts() const
{
    if (m_partsViewStale) {
        m_partsViewCache = buildPartsView();
        m_partsViewStale = false;
    }
    return m_partsViewCache;
}

QVariantList NestingController::buildPartsView() const
{
    QVariantList view;
    view.reserve(m_parts.size());
    for (qsizetype row = 0; row < m_parts.size(); ++row) {
        const NestingPartEntry &part = m_parts.at(row);
        QVariantMap map;
        // The index is the one the row setters and removePart take. It holds only until the list
        // changes, since removing a row moves the later ones up.
        map.insert(QStringLiteral("row"), int(row));
        map.insert(QStringLiteral("partId"), part.partId);
        map.insert(QStringLiteral("name"), part.name);
        map.insert(QStringLiteral("qty"), part.qty);
        map.insert(QStringLiteral("thickness"), part.thickness);
        map.insert(QStringLiteral("material"), part.material);
        map.insert(QStringLiteral("checked"), part.checked);
        map.insert(QStringLiteral("status"),
                   part.statusNote.isEmpty() ? QStringLiteral("OK") : part.statusNote);
        map.insert(QStringLiteral("warning"), part.warning);
        map.insert(QStringLiteral("width"), part.bounds.width());
        map.insert(QStringLiteral("height"), part.bounds.height());
        map.insert(QStringLiteral("bboxW"), part.bounds.width());
        map.insert(QStringLiteral("bboxH"), part.bounds.height());
        map.insert(QStringLiteral("polygons"), outlineMaps(part.polygons));
        view.append(map);
    }
    return view;
}

// Sums the quantities per trimmed material name, so "steel" and "steel " share one line, and parts
// with a blank material are gathered under one label. Unchecked parts count too.
QVariantList NestingController::materials() const
{
    struct MaterialTotal {
        qint64 count = 0;
        double thickness = 0.0;
    };
    // QMap orders QString keys by UTF-16 code units, case-sensitively.
    QMap<QString, MaterialTotal> totals;
    for (const NestingPartEntry &part : m_parts) {
        QString key = part.material.trimmed();
        if (key.isEmpty())
            key = QStringLiteral("(unspecified)");
        MaterialTotal &total = totals[key];
        total.count += part.qty;
        total.thickness = part.thickness;
    }
    QVariantList view;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        // The sum runs in 64 bits because many large quantities can exceed an int. It is held to
        // the int range only here, where the view needs an int.
        const int count = int(std::clamp<qint64>(it.value().count, std::numeric_limits<int>::min(),
                                                 std::numeric_limits<int>::max()));
        view.append(QVariantMap{{QStringLiteral("name"), it.key()},
                                {QStringLiteral("count"), count},
                                {QStringLiteral("thickness"), it.value().thickness}});
    }
    return view;
}

// Fills only blank ids and never replaces one: partsDifferFromResult matches the copies of a
// layout to the parts by id, so a changed id would make the layout look out of date.
void NestingController::ensurePartIds()
{
    for (NestingPartEntry &part : m_parts) {
        if (part.partId.isEmpty())
            part.partId = newPartId();
    }
}

// The common end of an edit to the list. Ids are filled before the signals go out, so that a
// listener reading the parts at once finds each with its id.
void NestingController::partRowEdited()
{
    ensurePartIds();
    emit partsChanged();
    emit totalQuantityChanged();
    scheduleAutosave();
}

void NestingController::pruneSheetsAfterPartChange()
{
    if (pruneBuiltInSheets(m_sheets)) {
        emit sheetsChanged();
        scheduleAutosave();
    }
}

// The end of a change that replaces the whole list, as startPartList and adoptPartsFromLibrary do.
// Edits of single rows stop at partRowEdited and leave the sheets alone.
void NestingController::finishPartListChange()
{
    partRowEdited();
    pruneSheetsAfterPartChange();
}

// Replaces the list and returns the machine quantity to 1. The quantity is set directly, as
// setMachineQuantity would rescale parts, and the old list is emptied first so that listeners to
// machineQuantityChanged never see the old parts beside the new value.
void NestingController::startPartList(QList<NestingPartEntry> entries)
{
    m_parts.clear();
    if (m_machineQuantity != 1) {
        m_machineQuantity = 1;
        emit machineQuantityChanged();
    }
    m_parts = std::move(entries);
    finishPartListChange();
}

// Fills gaps only: a material or thickness a part already has is kept. An empty material or a
// thickness of 0 or less passed in fills nothing, and with no part changed there is no signal and
// no autosave.
void NestingController::fillBlankPartStock(const QString &material, double thickness)
{
    bool changed = false;
    for (NestingPartEntry &part : m_parts) {
        if (part.material.isEmpty() && !material.isEmpty()) {
            part.material = material;
            changed = true;
        }
        if (thickness > 0.0 && part.thickness <= 0.0) {
            part.thickness = thickness;
            changed = true;
        }
    }
    if (changed)
        partRowEdited();
}

void NestingController::removePart(int row)
{
    if (!isPartRow(row))
        return;
    m_parts.removeAt(row);
    partRowEdited();
}

void NestingController::setPartThickness(int row, double mm)
{
    if (!isPartRow(row))
        return;
    m_parts[row].thickness = JobRecords::positiveOrZero(mm);
    partRowEdited();
}

void NestingController::setPartQuantity(int row, int qty)
{
    if (!isPartRow(row))
        return;
    // qtyScaled is left as it was, so the next rescaledQuantity sees the difference and takes this
    // count as its new base. A part set to 10 at machine quantity 5 becomes (10 * 10 + 2) / 5 = 20
    // at machine quantity 10.
    m_parts[row].qty = std::clamp(qty, 1, kMaxPartQuantity);
    // A count set by hand is what the user asks; the field shows what was kept.
    m_parts[row].qtyAsked = 0;
    ++m_editRevision;
    // A quantity edit repaints through `partEdited` alone, so the view is refreshed here.
    m_partsViewStale = true;
    emit editRevisionChanged();
    emit totalQuantityChanged();
    emit partEdited(row);
    scheduleAutosave();
    // A field below 1 shows 1 at once; a large number cut down is easily missed.
    if (qty > kMaxPartQuantity)
        emit noticeReported(clampedQuantityNotice(QStringLiteral("Quantity of %1").arg(m_parts[row].name), qty,
                                                  kMaxPartQuantity, 1, kMaxPartQuantity));
}

void NestingController::setPartChecked(int row, bool checked)
{
    if (!isPartRow(row))
        return;
    m_parts[row].checked = checked;
    partRowEdited();
}

void NestingController::setPartMaterial(int row, const QString &mat)
{
    if (!isPartRow(row))
        return;
    // Stored as typed, spaces included; materials() trims only its grouping key.
    m_parts[row].material = mat;
    partRowEdited();
}

// Rescales every part from its count per set, then announces the change once all parts and the
// machine quantity agree. Checked and unchecked parts are scaled alike.
void NestingController::setMachineQuantity(int qty)
{
    const int newMachine = std::clamp(qty, kMinMachineQuantity, kMaxMachineQuantity);
    const int oldMachine = m_machineQuantity;
    // Told before the early return below, so that a request beyond the limit gets its notice even
    // when the job already stands at the limit.
    if (qty > kMaxMachineQuantity)
        emit noticeReported(clampedQuantityNotice(QStringLiteral("Machine quantity"), qty, newMachine,
                                                  kMinMachineQuantity, kMaxMachineQuantity));
    if (newMachine == oldMachine)
        return;
    int cut = 0;
    qint64 largestAsked = 0;
    for (NestingPartEntry &part : m_parts) {
        const qint64 asked = rescaledQuantity(part, oldMachine, newMachine);
        if (asked > kMaxPartQuantity) {
            ++cut;
            largestAsked = std::max(largestAsked, asked);
        }
        // The lower bound matters when scaling down: 1 piece at machine quantity 10 gives (1 + 5)
        // / 10 = 0 at machine quantity 1, and the part is kept at 1.
        part.qty = int(std::clamp<qint64>(asked, 1, kMaxPartQuantity));
        // Remembers the unclamped count only when the upper limit cut it; 0 means that nothing was
        // cut.
        part.qtyAsked = asked > part.qty ? int(std::min<qint64>(asked, std::numeric_limits<int>::max())) : 0;
        // Marks the quantity as the product of a rescale. The next change then starts from the
        // base and not from the clamped count, so a part cut at a high machine quantity regains
        // its proper count at a lower one.
        part.qtyScaled = part.qty;
    }
    ++m_editRevision;
    m_machineQuantity = newMachine;
    emit machineQuantityChanged();
    emit editRevisionChanged();
    partRowEdited();
    // The job then nests fewer pieces than the sets ask for; a count cut down is easily missed.
    if (cut == 1) {
        emit noticeReported(QStringLiteral("Quantity set to %1 for 1 part at machine quantity %2 "
                                           "(asked: %3; a job holds 1 to %1).")
                                .arg(kMaxPartQuantity)
                                .arg(newMachine)
                                .arg(largestAsked));
    } else if (cut > 1) {
        emit noticeReported(QStringLiteral("Quantity set to %1 for %2 parts at machine quantity "
                                           "%3 (asked: up to %4; a job holds 1 to %1).")
                                .arg(kMaxPartQuantity)
                                .arg(cut)
                                .arg(newMachine)
                                .arg(largestAsked));
    }
}

// Leaves the current job and starts an empty, unsaved list. The order matters: pending edits are
// saved while the job id and its parts are still in place, and the id is cleared before the list
// is emptied, so that the empty list does not count as an edit of the job just left.
void NestingController::clearParts()
{
    // Pending edits of the job being left are written first.
    if (m_autosaveTimer && m_autosaveTimer->isActive() && savedJobIndex(m_currentJobId) >= 0) {
        m_autosaveTimer->stop();
        autosaveCurrentJob();
    }
    dropBaseline();
    if (!m_currentJobId.isEmpty()) {
        m_currentJobId.clear();
        emit currentJobChanged();
    }
    // Also covers a save still pending for a job that is not in the store, which the first branch
    // skips.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    startPartList({});
}

namespace {

// A failed row, or one without outlines, still enters the job, but unchecked, without polygons and
// with its note, so that it stays visible in the list.
NestingPartEntry entryFromLibraryRow(const ImportedPart &record)
{
    NestingPartEntry part;
    part.valid = record.status != PartFailed && !record.loops.isEmpty();
    part.checked = part.valid;
    part.partId = record.partId.isEmpty() ? newPartId() : record.partId;
    part.name = record.name;
    part.fileName = record.fileName;
    part.material = record.material;
    // A job lists its parts without their files: each keeps its drawing's note beside its own.
    part.statusNote = noteWithDrawingNote(record);
    part.thickness = record.thickness;
    part.bounds = record.bounds;
    part.qty = std::clamp(record.qty, 1, kMaxPartQuantity);
    // The library may have cut the quantity already and kept the larger request in qtyAsked.
    // Taking the larger of the two preserves that request, whichever side did the clamping.
    const int asked = std::max(record.qty, record.qtyAsked);
    part.qtyAsked = asked > part.qty ? asked : 0;
    if (part.valid)
        part.polygons = record.loops;
    part.warning = record.status == PartIssues || record.status == PartFailed;
    return part;
}

} // namespace

// Drops the old library's connections before taking the new one, so only one library feeds the
// job; null just detaches. Connecting adopts nothing by itself: parts arrive with the next
// partsChanged or through adoptImportedParts.
void NestingController::setPartImportController(PartImportController *importer)
{
    if (importer == m_importController)
        return;
    if (m_importController)
        disconnect(m_importController, nullptr, this, nullptr);
    m_importController = importer;
    if (importer)
        connect(importer, &PartImportController::partsChanged, this,
                &NestingController::onImportedPartsChanged);
}

// Rebuilds the job's list from the selected library rows and then takes over the library's machine
// quantity. Nothing is merged: job rows that are not among the selected records are gone
// afterwards.
void NestingController::adoptPartsFromLibrary(const PartImportController &importer)
{
    const QList<ImportedPart> &records = importer.records();
    const QList<bool> &selected = importer.selectedFlags();
    QList<NestingPartEntry> adopted;
    adopted.reserve(records.size());
    // Rows the job holds at its largest quantity already were told of when they were adopted.
    QSet<QString> heldAtMost;
    // Must be gathered before m_parts is replaced below, as it describes the rows from before this
    // adoption.
    for (const NestingPartEntry &part : std::as_const(m_parts)) {
        if (part.qty == kMaxPartQuantity)
            heldAtMost.insert(part.partId);
    }
    int newlyClamped = 0;
    int largestAsked = 0;
    for (qsizetype row = 0; row < records.size(); ++row) {
        // Rows beyond the end of the selection list count as selected.
        if (row < selected.size() && !selected.at(row))
            continue;
        adopted.append(entryFromLibraryRow(records.at(row)));
        if (adopted.last().qtyAsked > 0 && !heldAtMost.contains(adopted.last().partId)) {
            ++newlyClamped;
            largestAsked = std::max(largestAsked, adopted.last().qtyAsked);
        }
    }
    m_parts = std::move(adopted);
    // A library that rescaled its rows to a new machine quantity has told of its cuts.
    const bool rescaled = importer.machineQuantity() != m_machineQuantity;
    if (newlyClamped > 0 && !rescaled)
        emit noticeReported(newlyClamped == 1
                                ? QStringLiteral("Quantity set to %1 for 1 part of the library (asked: %2; "
                                                 "a job holds 1 to %1)")
                                      .arg(kMaxPartQuantity)
                                      .arg(largestAsked)
                                : QStringLiteral("Quantity set to %1 for %2 parts of the library (asked: up to %3; "
                                                 "a job holds 1 to %1)")
                                      .arg(kMaxPartQuantity)
                                      .arg(newlyClamped)
                                      .arg(largestAsked));
    // Set directly and not through setMachineQuantity, because the rows come with the quantities
    // the library already scaled. A part the library took from 3 to 12 for machine quantity 4
    // would otherwise be multiplied again.
    const int machine =
        std::clamp(importer.machineQuantity(), kMinMachineQuantity, kMaxMachineQuantity);
    if (machine != m_machineQuantity) {
        m_machineQuantity = machine;
        emit machineQuantityChanged();
    }
    finishPartListChange();
}

// Returns the number of parts the job now holds, which is 0 when no row is selected, or -1 when no
// library is connected and the list was left untouched.
int NestingController::adoptImportedParts()
{
    if (!m_importController) {
        emit errorReported(QStringLiteral("No part importer is connected to the nesting engine."));
        return -1;
    }
    adoptPartsFromLibrary(*m_importController);
    return int(m_parts.size());
}

// Follows library changes into the open job, but only while that job is saved and no run is in
// progress, so that the parts do not change under a run.
void NestingController::onImportedPartsChanged()
{
    static const QRegularExpression demoJobId(QStringLiteral("^demo-\\d+$"));
    if (m_restoringLibrary)
        return;
    // An emptied library is not followed, since adopting it would clear the job's parts.
    if (!m_importController || m_importController->records().isEmpty())
        return;
    if (m_isRunning || m_isConsolidating)
        return;
    if (m_currentJobId.isEmpty() || savedJobIndex(m_currentJobId) < 0)
        return;
    // Demo jobs are shown from the library but never re-adopted into.
    if (demoJobId.match(m_currentJobId).hasMatch())
        return;
    adoptPartsFromLibrary(*m_importController);
    scheduleAutosave();
}
