// Stored nest results: the run's layout written beside the job's parts file with its figures in
// the catalogue, read back into the shown result, and discarded.
#include "nestingController.h"

#include "boundedFileRead.h"
#include "jobStoreKeys.h"
#include "jobStoreLayoutCheck.h"
#include "jobStorePartsFile.h"
#include "jobStoreRecovery.h"
#include "jobStoreText.h"
#include "nestingIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QJsonValue>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

// The newest layout version this build reads. A layout that stores a copy as the move of
// another is version 2; one whose copies all hold their own points stays version 1, which
// earlier builds read too.
constexpr int kResultVersion = 2;
constexpr int kOwnPointsVersion = 1;
const QString kKeyStoppedBeforeFinish = QStringLiteral("stoppedBeforeFinish");
// How many copies of the run's copy table the layout leaves out, so that copies gone from the
// file later show; layouts of earlier builds lack it.
const QString kKeyUnplacedCopies = QStringLiteral("unplacedCopies");

// Three decimals, halves away from zero.
double roundedCoordinate(double value)
{
    return std::round(value * 1000.0) / 1000.0;
}

QPolygonF roundedOutline(const QPolygonF &outline)
{
    QPolygonF rounded;
    rounded.reserve(outline.size());
    for (const QPointF &point : outline)
        rounded.append(QPointF(roundedCoordinate(point.x()), roundedCoordinate(point.y())));
    return rounded;
}

// A stored coordinate moved by a stored move, at the stored precision.
double movedCoordinate(double stored, double move)
{
    return roundedCoordinate(stored + move);
}

QPolygonF movedOutline(const QPolygonF &stored, const QPointF &move)
{
    QPolygonF moved;
    moved.reserve(stored.size());
    for (const QPointF &point : stored)
        moved.append(QPointF(movedCoordinate(point.x(), move.x()), movedCoordinate(point.y(), move.y())));
    return moved;
}

// Part area over sheet area, kept within 0..1; anything not above 0 (NaN included) is 0.
double sheetUtilization(double partArea, double sheetArea)
{
    if (!(sheetArea > 0.0))
        return 0.0;
    const double fraction = partArea / sheetArea;
    return fraction > 0.0 ? std::min(fraction, 1.0) : 0.0;
}

// Sheet sizes that differ once rounded to whole millimetres (halves away from zero).
int distinctSheetSizes(const QList<SheetNestResult> &sheets)
{
    QList<QPair<double, double>> sizes;
    for (const SheetNestResult &sheet : sheets) {
        const QPair<double, double> size(std::round(sheet.width), std::round(sheet.height));
        if (!sizes.contains(size))
            sizes.append(size);
    }
    return int(sizes.size());
}

// A copy with its own points: rounded to 0.001 mm, or as they are for a copy others are
// stored as moves of (they are read back rounded too).
QJsonObject storedGroupJson(const PlacedGroup &group, bool exact)
{
    const auto outline = exact ? NestingController::exactOutlineArray
                               : NestingController::flatOutlineArray;
    QJsonArray holes;
    for (const QPolygonF &hole : group.holes)
        holes.append(outline(hole));
    return QJsonObject{{QStringLiteral("name"), group.name},
                       {QStringLiteral("sourceItemId"), group.sourceItemId},
                       {QStringLiteral("contour"), outline(group.contour)},
                       {QStringLiteral("holes"), holes}};
}

// The copies of a layout stored once for each way they lie. A copy that is a copy before it
// moved is written as that copy (its points then written as they are) and the move; the
// reader rounds the moved points as it rounds every stored point, and the writer takes the
// move only when that gives every point to the last digit as the copy's own points would.
class StoredCopies
{
public:
    explicit StoredCopies(const QList<SheetNestResult> &sheets)
    {
        for (const SheetNestResult &sheet : sheets) {
            for (const PlacedGroup &group : sheet.groups)
                plan(group);
        }
    }

    // The record of the layout's next group, taken in the order the constructor saw them.
    QJsonObject nextGroupJson(const PlacedGroup &group)
    {
        const Form &form = m_forms.at(m_next++);
        if (form.pattern < 0)
            return storedGroupJson(group, form.exact);
        return QJsonObject{{QStringLiteral("name"), group.name},
                           {QStringLiteral("sourceItemId"), group.sourceItemId},
                           {QStringLiteral("like"), form.pattern},
                           {QStringLiteral("move"), QJsonArray{form.move.x(), form.move.y()}}};
    }

    // Whether any copy is written as the move of another.
    bool repeats() const { return m_repeated; }

private:
    // A few ways of lying are kept per kind; a part turned many ways is stored with its own
    // points past them.
    static constexpr qsizetype kWaysKept = 16;

    struct Form {
        int pattern = -1; // index among the copies with their own points, or -1 for those
        QPointF move;
        bool exact = false;
    };

    void plan(const PlacedGroup &group)
    {
        QList<int> &candidates = m_byKind[kindOf(group)];
        for (int own : std::as_const(candidates)) {
            const PlacedGroup &pattern = *m_own.at(own).group;
            const QPointF move = group.contour.first() - pattern.contour.first();
            if (sameWhenMoved(pattern, move, group)) {
                m_forms[m_own.at(own).form].exact = true;
                m_forms.append({own, move, false});
                m_repeated = true;
                return;
            }
        }
        if (candidates.size() < kWaysKept && !group.contour.isEmpty())
            candidates.append(int(m_own.size()));
        m_own.append({&group, int(m_forms.size())});
        m_forms.append(Form());
    }

    // Copies compared with each other: those of one name with as many points in each loop. The
    // comparison itself decides; this only keeps it short.
    static QString kindOf(const PlacedGroup &group)
    {
        QString key = group.name;
        key += QLatin1Char('/') + QString::number(group.contour.size());
        for (const QPolygonF &hole : group.holes)
            key += QLatin1Char('/') + QString::number(hole.size());
        return key;
    }

    static bool sameWhenMoved(const PlacedGroup &pattern, const QPointF &move,
                              const PlacedGroup &group)
    {
        if (pattern.holes.size() != group.holes.size()
            || !sameWhenMoved(pattern.contour, move, group.contour))
            return false;
        for (qsizetype h = 0; h < group.holes.size(); ++h) {
            if (!sameWhenMoved(pattern.holes.at(h), move, group.holes.at(h)))
                return false;
        }
        return true;
    }

    static bool sameWhenMoved(const QPolygonF &pattern, const QPointF &move, const QPolygonF &outline)
    {
        if (pattern.size() != outline.size())
            return false;
        for (qsizetype i = 0; i < outline.size(); ++i) {
            if (movedCoordinate(pattern.at(i).x(), move.x()) != roundedCoordinate(outline.at(i).x())
                || movedCoordinate(pattern.at(i).y(), move.y()) != roundedCoordinate(outline.at(i).y()))
                return false;
        }
        return true;
    }

    struct Own {
        const PlacedGroup *group;
        int form;
    };
    QHash<QString, QList<int>> m_byKind;
    QList<Own> m_own;
    QList<Form> m_forms;
    qsizetype m_next = 0;
    bool m_repeated = false;
};

QJsonObject storedSheetJson(const SheetNestResult &sheet, double utilization,
                            StoredCopies &copies)
{
    QJsonArray groups;
    for (const PlacedGroup &group : sheet.groups)
        groups.append(copies.nextGroupJson(group));
    return QJsonObject{
        {QStringLiteral("name"), sheet.name},
        {QStringLiteral("width"), sheet.width},
        {QStringLiteral("height"), sheet.height},
        {QStringLiteral("material"), sheet.material},
        {QStringLiteral("thickness"), sheet.thickness},
        {QStringLiteral("edgeMargin"), sheet.edgeMargin},
        {QStringLiteral("margins"),
         QJsonArray{sheet.marginLeft, sheet.marginTop, sheet.marginRight, sheet.marginBottom}},
        {QStringLiteral("placedCopies"), sheet.placedCopies},
        {QStringLiteral("groups"), groups},
        {QStringLiteral("utilization"), utilization}};
}

// A group as stored: its own points, or the points of a group stored before it with their own
// (`written`, in file order), moved. Sets `problem` when it names a group the layout does not
// hold before it, or a move that is none.
PlacedGroup storedGroupFromJson(const QJsonObject &object, QList<PlacedGroup> &written,
                                QString *problem)
{
    PlacedGroup group;
    group.name = object.value(QStringLiteral("name")).toString();
    group.sourceItemId = object.value(QStringLiteral("sourceItemId")).toInt(-1);
    if (object.contains(QStringLiteral("like"))) {
        const QJsonValue like = object.value(QStringLiteral("like"));
        const double index = like.toDouble(-1.0);
        const QJsonArray move = object.value(QStringLiteral("move")).toArray();
        const bool known = like.isDouble() && index >= 0.0 && index < double(written.size())
            && index == std::floor(index);
        const bool moves = move.size() == 2 && move.at(0).isDouble() && move.at(1).isDouble()
            && std::isfinite(move.at(0).toDouble()) && std::isfinite(move.at(1).toDouble());
        if (!known || !moves) {
            if (problem->isEmpty()) {
                *problem = QStringLiteral("copy %1 of \"%2\" names a copy the layout does not "
                                          "hold before it")
                               .arg(group.sourceItemId)
                               .arg(group.name);
            }
            return group;
        }
        const PlacedGroup &source = written.at(qsizetype(index));
        const QPointF by(move.at(0).toDouble(), move.at(1).toDouble());
        group.contour = movedOutline(source.contour, by);
        for (const QPolygonF &hole : source.holes)
            group.holes.append(movedOutline(hole, by));
        return group;
    }
    group.contour =
        NestingController::readFlatOutline(object.value(QStringLiteral("contour")).toArray());
    for (const QJsonValue &hole : object.value(QStringLiteral("holes")).toArray())
        group.holes.append(NestingController::readFlatOutline(hole.toArray()));
    // Points of a copy others are moves of are stored as they are; every copy is shown at the
    // stored precision.
    written.append(group);
    group.contour = roundedOutline(group.contour);
    for (QPolygonF &hole : group.holes)
        hole = roundedOutline(hole);
    return group;
}

// Only the stored fields are filled; the drawing and source lists stay empty.
SheetNestResult storedSheetFromJson(const QJsonObject &object, QList<PlacedGroup> &written,
                                    QString *problem)
{
    SheetNestResult sheet;
    sheet.name = object.value(QStringLiteral("name")).toString();
    sheet.width = object.value(QStringLiteral("width")).toDouble(0.0);
    sheet.height = object.value(QStringLiteral("height")).toDouble(0.0);
    sheet.material = object.value(QStringLiteral("material")).toString();
    sheet.thickness = object.value(QStringLiteral("thickness")).toDouble(0.0);
    sheet.edgeMargin = object.value(QStringLiteral("edgeMargin")).toDouble(0.0);
    const QJsonArray margins = object.value(QStringLiteral("margins")).toArray();
    if (margins.size() == 4) {
        sheet.marginLeft = margins.at(0).toDouble(0.0);
        sheet.marginTop = margins.at(1).toDouble(0.0);
        sheet.marginRight = margins.at(2).toDouble(0.0);
        sheet.marginBottom = margins.at(3).toDouble(0.0);
    } else {
        sheet.marginLeft = sheet.marginTop = sheet.marginRight = sheet.marginBottom =
            sheet.edgeMargin;
    }
    sheet.placedCopies = object.value(QStringLiteral("placedCopies")).toInt(0);
    for (const QJsonValue &group : object.value(QStringLiteral("groups")).toArray())
        sheet.groups.append(storedGroupFromJson(group.toObject(), written, problem));
    return sheet;
}

} // namespace

QJsonArray NestingController::flatOutlineArray(const QPolygonF &outline)
{
    QJsonArray array;
    for (const QPointF &point : outline) {
        array.append(roundedCoordinate(point.x()));
        array.append(roundedCoordinate(point.y()));
    }
    return array;
}

QPolygonF NestingController::readFlatOutline(const QJsonArray &array)
{
    QPolygonF outline;
    outline.reserve(array.size() / 2);
    for (qsizetype i = 0; i + 1 < array.size(); i += 2)
        outline.append(QPointF(array.at(i).toDouble(0.0), array.at(i + 1).toDouble(0.0)));
    return outline;
}

bool NestingController::storeNestResult()
{
    if (savedJobIndex(m_runJobId) < 0 || m_nestResults.isEmpty())
        return false;
    // The autosave writes the current job only, so it can bring along the parts of the run's
    // job only while that job is still the current one.
    if (m_runJobId == m_currentJobId && !QFileInfo::exists(jobFilePath(m_runJobId)))
        autosaveCurrentJob();

    StoredCopies copies(m_nestResults);
    QJsonArray sheets;
    double totalPartArea = 0.0;
    double totalSheetArea = 0.0;
    for (const SheetNestResult &sheet : std::as_const(m_nestResults)) {
        const double partArea = sheetNetArea(sheet);
        const double sheetArea = sheet.width * sheet.height;
        sheets.append(storedSheetJson(sheet, sheetUtilization(partArea, sheetArea), copies));
        totalPartArea += partArea;
        totalSheetArea += sheetArea;
    }
    QJsonObject copyPartIds;
    for (auto it = m_copyPartIds.cbegin(); it != m_copyPartIds.cend(); ++it)
        copyPartIds.insert(QString::number(it.key()), it.value());
    QJsonObject partIdNames;
    for (auto it = m_partIdNames.cbegin(); it != m_partIdNames.cend(); ++it)
        partIdNames.insert(it.key(), it.value());

    // What the layout was nested with goes along, so it is judged the same way when opened.
    const QJsonObject basis = resultBasisJson();
    QJsonObject stored{{QStringLiteral("version"),
                        copies.repeats() ? kResultVersion : kOwnPointsVersion},
                             {QStringLiteral("jobId"), m_runJobId},
                             {QStringLiteral("savedAt"), JobStoreText::utcNow()},
                             {QStringLiteral("summary"), m_resultSummary},
                             {QStringLiteral("sheetW"), m_resultSheetW},
                             {QStringLiteral("sheetH"), m_resultSheetH},
                             {QStringLiteral("sheets"), sheets},
                             {QStringLiteral("copyPartIds"), copyPartIds},
                             {QStringLiteral("partIdNames"), partIdNames},
                             {kKeyUnplacedCopies,
                              StoredLayoutCheck::unplacedCopies(m_nestResults, m_copyPartIds)}};
    for (auto it = basis.constBegin(); it != basis.constEnd(); ++it)
        stored.insert(it.key(), it.value());
    // Written only for a layout a Stop cut short (a hand edit of one stores it), so that it is
    // not read as a finished nest when the job is opened again.
    if (m_resultPartial)
        stored.insert(kKeyStoppedBeforeFinish, true);
    QString error;
    if (!holdsDataFolder(&error)
        || !writeDataFileAtomically(resultFilePath(m_runJobId), QJsonDocument(stored), &error,
                                    QJsonDocument::Compact)) {
        emit errorReported(QStringLiteral("Could not save the nest layout: %1").arg(error));
        return false;
    }

    // The run's parts were written before it placed them; a hand edit keeps the basis it had.
    if (m_runJobId == m_currentJobId)
        m_storedNestCurrent = shownNestCurrentForJob();
    const SheetNestResult &first = m_nestResults.first();
    const QVariantMap figures{
        {QStringLiteral("utilization"),
         totalSheetArea > 0.0 ? totalPartArea / totalSheetArea * 100.0 : 0.0},
        {QStringLiteral("resultSheetCount"), int(m_nestResults.size())},
        {JobStoreKeys::kKeyHasResult, true},
        {QStringLiteral("resultSheetW"), first.width},
        {QStringLiteral("resultSheetH"), first.height},
        {QStringLiteral("resultSheetSizes"), distinctSheetSizes(m_nestResults)}};
    changeJobEntry(
        m_runJobId,
        [&figures](QVariantMap &entry) {
            entry.insert(figures);
            return true;
        },
        true);
    return true;
}

void NestingController::keepLayoutOfUnfinishedConsolidation()
{
    // Only a nest run past its placement: its last complete layout is the finished nest the
    // interface already offers for export. An optimise run keeps the result it started from.
    if (!m_workerThread || !m_isConsolidating || m_isRefining || m_lastCompleteResults.isEmpty())
        return;
    showResult(m_lastCompleteResults);
    const bool stored = storeNestResult();
    if (m_runMarksSet)
        markRunFinished(stored);
}

bool NestingController::restoreStoredResult(const QString &jobId)
{
    // The run owns the result until its consolidation ends too: its final result is stored
    // with the copy ids and part names read here.
    if (m_isRunning || m_isConsolidating)
        return false;
    clearShownResult(0.0, 0.0);
    m_copyPartIds.clear();
    m_partIdNames.clear();

    const QString path = resultFilePath(jobId);
    const BoundedRead read = readBoundedFile(path, FileLimits::kJobFileBytes);
    if (!read.exists) {
        markResultChanged();
        return false;
    }
    if (!read.ok()) {
        // Not the layout's fault, or no layout at all (a device, a pipe): it stays where it
        // is, for when it can be read.
        emit errorReported(QStringLiteral("The stored layout %1 of \"%2\" cannot be read (%3).")
                               .arg(QDir::toNativeSeparators(path), jobDisplayName(jobId),
                                    read.problem));
        markResultChanged();
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        setStoredLayoutAside(jobId, QStringLiteral("damaged"),
                             QStringLiteral("cannot be read (%1)")
                                 .arg(parseError.error != QJsonParseError::NoError
                                          ? QStringLiteral("it is not valid JSON: %1")
                                                .arg(parseError.errorString())
                                          : QStringLiteral("it is not a layout")));
        return false;
    }
    const QJsonObject stored = document.object();
    // A fractional version above 1 is still newer than this build.
    const double version = stored.value(QStringLiteral("version")).toDouble(kResultVersion);
    if (version > kResultVersion) {
        qWarning("Stored nest layout for %s is version %d; this build reads up to %d.",
                 qUtf8Printable(jobId), int(std::min(std::ceil(version), 2147483647.0)),
                 kResultVersion);
        // Kept under another name, so that a new nest of the job cannot write over it.
        setStoredLayoutAside(jobId, QStringLiteral("newer"),
                             QStringLiteral("was written by a newer version of Orbelant"));
        return false;
    }

    // Groups stored with their own points, in file order, for the groups stored as their moves.
    QList<PlacedGroup> written;
    QString readProblem;
    for (const QJsonValue &value : stored.value(QStringLiteral("sheets")).toArray()) {
        SheetNestResult sheet = storedSheetFromJson(value.toObject(), written, &readProblem);
        // The drawing lists come from the groups, as on a live result; the stored count of
        // placed copies stands.
        const int placedCopies = sheet.placedCopies;
        rebuildFlatLists(sheet);
        sheet.placedCopies = placedCopies;
        m_nestResults.append(sheet);
    }
    const QJsonObject copyPartIds = stored.value(QStringLiteral("copyPartIds")).toObject();
    for (auto it = copyPartIds.constBegin(); it != copyPartIds.constEnd(); ++it) {
        const QString &key = it.key();
        bool ok = false;
        const int copy = key.toInt(&ok);
        const bool digitsOnly = !key.isEmpty() && std::all_of(key.cbegin(), key.cend(), [](QChar c) {
            return c >= QLatin1Char('0') && c <= QLatin1Char('9');
        });
        if (!ok || !digitsOnly) {
            // Read as a number it would take the place of another copy (an unreadable key
            // reads as copy 0).
            qWarning("Stored nest layout for %s: ignoring copy id \"%s\", which is not a whole "
                     "number of 0 or more.",
                     qUtf8Printable(jobId), qUtf8Printable(key));
            continue;
        }
        m_copyPartIds.insert(copy, it.value().toString());
    }
    const QJsonObject partIdNames = stored.value(QStringLiteral("partIdNames")).toObject();
    for (auto it = partIdNames.constBegin(); it != partIdNames.constEnd(); ++it)
        m_partIdNames.insert(it.key(), it.value().toString());
    m_resultSummary = stored.value(QStringLiteral("summary")).toString();
    readResultBasis(stored);

    // What the file holds is shown only when it passes the checks the run made before it
    // committed this layout; anything else (parts on one another or off their sheet, a sheet
    // cut down, parts gone) is no nest of the job, however well it parses.
    // A count that is no whole number of 0 or more counts as a damaged record, not a missing one.
    const QJsonValue unplacedValue = stored.value(kKeyUnplacedCopies);
    const double unplacedNumber = unplacedValue.toDouble(-1.0);
    const int unplaced = unplacedValue.isUndefined() ? -1
        : unplacedNumber >= 0.0 && unplacedNumber <= 2147483647.0
                && unplacedNumber == std::floor(unplacedNumber)
            ? int(unplacedNumber)
            : std::numeric_limits<int>::max();
    // The sheets are held against the stock the file records. A layout of an earlier build
    // records none: it is held against the job's own stock, which it was nested from unless
    // its job file is damaged too (the record written below keeps a later edit of the stock
    // from reading as damage).
    const bool basisRecorded = stored.value(QStringLiteral("nestedSheets")).isArray();
    const JobBasis job = jobBasis(jobId);
    // Clearances are held to the smaller of the spacing the layout records and the job's: a
    // spacing the user changed since makes the layout out of date, never damaged, and a gap
    // below both is damage.
    const double checkedSpacing = std::min(m_resultBasis.spacing, job.spacing);
    const QString fault = !readProblem.isEmpty()
        ? readProblem
        : StoredLayoutCheck::fault(m_nestResults, m_copyPartIds, m_parts,
                                   basisRecorded ? m_resultBasis.stock : job.stock,
                                   checkedSpacing, m_resultSummary, unplaced);
    if (!fault.isEmpty()) {
        const bool noSheet = m_nestResults.isEmpty();
        clearShownResult(0.0, 0.0);
        m_copyPartIds.clear();
        m_partIdNames.clear();
        noteResultBasis();
        setStoredLayoutAside(jobId, QStringLiteral("damaged"),
                             noSheet ? QStringLiteral("cannot be read (%1)").arg(fault)
                                 : QStringLiteral("is damaged (%1)").arg(fault));
        return false;
    }

    if (!basisRecorded && jobId == m_currentJobId && !m_sheets.isEmpty())
        recordBasisOfEarlierLayout(jobId, stored);

    m_resultSheetW = stored.value(QStringLiteral("sheetW")).toDouble(0.0);
    m_resultSheetH = stored.value(QStringLiteral("sheetH")).toDouble(0.0);
    const SheetNestResult &first = m_nestResults.first();
    if (!(m_resultSheetW > 0.0))
        m_resultSheetW = first.width;
    if (!(m_resultSheetH > 0.0))
        m_resultSheetH = first.height;
    m_firstSheetOutlines = first.flatPolygons;
    m_firstSheetNames = first.flatNames;
    m_lastCompleteResults = m_nestResults;
    m_resultPartial = stored.value(kKeyStoppedBeforeFinish).toBool(false);
    // Edits, fills and optimise runs of the restored layout belong to the job it came from.
    m_runJobId = jobId;

    markResultChanged();
    m_utilizationTrend.clear();
    emit utilizationTrendChanged();
    m_progressCur = 0;
    m_progressTot = 0;
    m_progressPlaced = 0;
    emit progressChanged();
    return true;
}

NestingController::JobBasis NestingController::jobBasis(const QString &jobId) const
{
    if (jobId == m_currentJobId)
        return {m_sheets, m_spacing};
    // Another job's, as its parts file holds them (a layout is also restored for a job that is
    // not open, when the interface repairs one).
    const QJsonObject job = readPartsFile(jobFilePath(jobId)).job;
    JobBasis basis;
    for (const QJsonValue &sheet : job.value(QStringLiteral("sheets")).toArray())
        basis.stock.append(sheetFromJson(sheet.toObject()));
    pruneBuiltInSheets(basis.stock);
    const QJsonValue spacing = job.value(QStringLiteral("spacing"));
    basis.spacing = spacing.isDouble() ? std::max(spacing.toDouble(), 0.0) : m_resultBasis.spacing;
    return basis;
}

void NestingController::recordBasisOfEarlierLayout(const QString &jobId, QJsonObject stored)
{
    // The job's stock, spacing and margins, which the layout was just found to fit, become its
    // record: an edit of them from now on puts the layout out of date, as for any layout this
    // build stores. Nothing else of the file changes.
    const QJsonObject basis = resultBasisJson();
    for (auto it = basis.constBegin(); it != basis.constEnd(); ++it)
        stored.insert(it.key(), it.value());
    QString error;
    if (!holdsDataFolder(&error)
        || !writeDataFileAtomically(resultFilePath(jobId), QJsonDocument(stored), &error,
                                    QJsonDocument::Compact)) {
        qWarning().noquote() << QStringLiteral("The stored layout of \"%1\" could not record the "
                                               "stock it was found to fit: %2")
                                    .arg(jobDisplayName(jobId), error);
    }
}

QString NestingController::jobDisplayName(const QString &jobId) const
{
    const QString name = jobById(jobId).value(QStringLiteral("name")).toString();
    return name.isEmpty() ? jobId : name;
}

void NestingController::setStoredLayoutAside(const QString &jobId, const QString &kind,
                                             const QString &what)
{
    const QString path = resultFilePath(jobId);
    // A folder another process holds is left as it is: the layout is not shown, but stays.
    QString lockProblem;
    const QString keptAs =
        holdsDataFolder(&lockProblem) ? JobStoreRecovery::setAside(path, kind) : QString();
    const QString name = jobDisplayName(jobId);
    qWarning().noquote() << QStringLiteral("The stored layout %1 %2; %3")
                                .arg(QDir::toNativeSeparators(path), what,
                                     keptAs.isEmpty()
                                         ? QStringLiteral("it could not be moved aside.")
                                         : QStringLiteral("it is kept as %1.")
                                               .arg(QDir::toNativeSeparators(keptAs)));
    // The job shows no nest now: its entry says so, as a discarded result's does, but the file
    // is kept under its new name.
    changeJobEntry(
        jobId,
        [](QVariantMap &entry) {
            JobStoreKeys::dropResultFromEntry(entry);
            return true;
        },
        true);
    emit errorReported(
        keptAs.isEmpty()
            ? QStringLiteral("The stored layout of \"%1\" %2 — it could not be moved aside, and "
                             "the job opens as a draft.")
                  .arg(name, what)
            : QStringLiteral("The stored layout of \"%1\" %2 — it was kept as %3, and the job "
                             "opens as a draft.")
                  .arg(name, what, QDir::toNativeSeparators(keptAs)));
    markResultChanged();
}

void NestingController::discardJobResult(const QString &jobId)
{
    QString lockProblem;
    if (!holdsDataFolder(&lockProblem)) {
        emit errorReported(QStringLiteral("Could not discard the nest layout: %1").arg(lockProblem));
        return;
    }
    const QString path = resultFilePath(jobId);
    if (!path.isEmpty())
        QFile::remove(path);
    changeJobEntry(
        jobId,
        [](QVariantMap &entry) {
            JobStoreKeys::dropResultFromEntry(entry);
            return true;
        },
        true);
}
