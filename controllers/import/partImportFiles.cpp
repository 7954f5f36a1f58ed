// Drawing files to library rows: the per-file routine, the synchronous import and the
// background import with its progress, cancel and merge.
#include "partImportController.h"
#include "importCancel.h"
#include "partIds.h"
#include "nestingJobTypes.h"
#include "dxfImport.h"
#include "svgImport.h"

#include <QFileInfo>
#include <QJSValue>
#include <QMap>
#include <QMetaObject>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <limits>
#include <utility>

namespace {

constexpr int kMaxQuantityFromName = 99999;

// The texts of a file list in any form QML hands over, empty entries removed, repeats kept.
QStringList fileEntries(const QVariant &fileUrls)
{
    QStringList entries;
    if (fileUrls.metaType() == QMetaType::fromType<QJSValue>()) {
        const QJSValue value = fileUrls.value<QJSValue>();
        if (value.isArray()) {
            const int length = value.property(QStringLiteral("length")).toInt();
            for (int i = 0; i < length; ++i)
                entries.append(value.property(quint32(i)).toString());
        } else if (!value.isUndefined() && !value.isNull()) {
            entries.append(value.toString());
        }
    } else if (fileUrls.metaType() == QMetaType::fromType<QUrl>()) {
        entries.append(fileUrls.toUrl().toString());
    } else if (fileUrls.metaType() == QMetaType::fromType<QString>()) {
        // A plain text is a path or a URL as written; parsing it as a URL would alter names
        // holding "%" or "#".
        entries.append(fileUrls.toString());
    } else if (fileUrls.canConvert<QVariantList>()) {
        const QVariantList list = fileUrls.toList();
        if (list.isEmpty())
            entries.append(fileUrls.toString());
        for (const QVariant &element : list) {
            if (element.metaType() == QMetaType::fromType<QUrl>())
                entries.append(element.toUrl().toString());
            else
                entries.append(element.toString());
        }
    } else {
        entries.append(fileUrls.toString());
    }
    entries.removeAll(QString());
    return entries;
}

QString fileNameOf(const QString &entry)
{
    return QFileInfo(fileUrlToLocalPath(entry)).fileName();
}

FileImportResult failedFile(const QFileInfo &info, const QString &reason)
{
    ImportedPart row;
    row.partId = newPartId();
    row.name = info.fileName();
    row.fileName = info.fileName();
    row.filePath = info.absoluteFilePath();
    row.status = PartFailed;
    row.qty = 1;
    row.statusNote = reason.isEmpty() ? PartImportController::tr("No closed contours found") : reason;
    FileImportResult result;
    result.fileParts.append(row);
    result.failed = true;
    result.fileName = info.fileName();
    result.reason = row.statusNote;
    return result;
}

QString millimetres(double value)
{
    // Adding zero turns a negative zero into a plain one.
    return QString::number(value + 0.0, 'g', 6);
}

// Where a note puts an outline: its box in the drawing's frame.
QString placeOf(const QRectF &box)
{
    return PartImportController::tr("%1, %2, %3 \u00D7 %4 mm")
        .arg(millimetres(box.x()), millimetres(box.y()), millimetres(box.width()), millimetres(box.height()));
}

// What one change to the drawn outlines did, and where.
QString repairNote(const OutlineRepair &repair)
{
    const QString where = placeOf(repair.box);
    switch (repair.kind) {
    case OutlineRepair::HolesJoined:
        return PartImportController::tr("%n holes that crossed or touched at %1 cut as one opening", nullptr,
                                        repair.count)
            .arg(where);
    case OutlineRepair::OutlinesJoined:
        return PartImportController::tr("%n outlines that overlapped at %1 joined into one part", nullptr,
                                        repair.count)
            .arg(where);
    case OutlineRepair::Notch:
        return PartImportController::tr("Outline at %1 over the part's edge cut out as a notch").arg(where);
    case OutlineRepair::Lug:
        return PartImportController::tr("Outline at %1 over the part's edge joined to it").arg(where);
    case OutlineRepair::CopyLeftOut:
        return PartImportController::tr("Outline at %1 drawn again within 0.25 mm of another left out \u2014 cut once")
            .arg(where);
    case OutlineRepair::Enclosed:
        return PartImportController::tr("Outline at %1 inside another that was cut out or joined to the part left out")
            .arg(where);
    case OutlineRepair::GapClosed:
        return PartImportController::tr("Outline closed across a gap of %1 mm at %2").arg(millimetres(repair.gap), where);
    case OutlineRepair::TracedTwice:
        if (repair.count > 1)
            return PartImportController::tr("Outline drawn %1 times at %2 \u2014 cut once, the other tracings left out")
                .arg(repair.count + 1)
                .arg(where);
        return PartImportController::tr("Outline drawn twice at %1 \u2014 cut once, the second tracing left out")
            .arg(where);
    case OutlineRepair::Touched:
        return PartImportController::tr("Touches another part at %1 by less than a kerf (0.3 mm) — kept apart")
            .arg(where);
    default:
        return PartImportController::tr("Outline crossing itself at %1 cut as the region it encloses").arg(where);
    }
}

// What the changes of one kind past the first few did, and how many there were.
QString moreRepairsNote(int kind, int count)
{
    switch (kind) {
    case OutlineRepair::HolesJoined:
        return PartImportController::tr("%n more group(s) of holes that crossed or touched cut as one opening each",
                                        nullptr, count);
    case OutlineRepair::OutlinesJoined:
        return PartImportController::tr("%n more group(s) of outlines that overlapped joined", nullptr, count);
    case OutlineRepair::Notch:
        return PartImportController::tr("%n more outline(s) over the part's edge cut out as notches", nullptr, count);
    case OutlineRepair::Lug:
        return PartImportController::tr("%n more outline(s) over the part's edge joined to it", nullptr, count);
    case OutlineRepair::CopyLeftOut:
        return PartImportController::tr("%n more outline(s) drawn again within 0.25 mm of another left out", nullptr,
                                        count);
    case OutlineRepair::Enclosed:
        return PartImportController::tr("%n more outline(s) inside others that were cut out or joined left out",
                                        nullptr, count);
    case OutlineRepair::GapClosed:
        return PartImportController::tr("%n more outline(s) closed across a gap of up to 0.5 mm", nullptr, count);
    case OutlineRepair::TracedTwice:
        return PartImportController::tr("%n more outline(s) drawn twice cut once", nullptr, count);
    case OutlineRepair::Touched:
        return PartImportController::tr("%n more place(s) touching another part by less than a kerf", nullptr, count);
    default:
        return PartImportController::tr("%n more outline(s) crossing themselves cut as the regions they enclose",
                                        nullptr, count);
    }
}

// The changes a part's outlines went through, the first few named, the others counted by what
// was done: a part made of thousands of overlapping outlines would otherwise carry a note of
// thousands of places.
QStringList repairNotes(const QList<OutlineRepair> &repairs)
{
    constexpr qsizetype kNamed = 5;
    QStringList notes;
    for (const OutlineRepair &repair : repairs.first(std::min(repairs.size(), kNamed)))
        notes.append(repairNote(repair));
    QMap<int, int> more;
    for (qsizetype i = kNamed; i < repairs.size(); ++i)
        ++more[repairs[i].kind];
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        notes.append(moreRepairsNote(it.key(), it.value()));
    return notes;
}

// Whether a change alters what the part is, beyond making the drawn outline cut as drawn: parts
// drawn over each other fused, an outline left out.
bool repairIsAnIssue(const OutlineRepair &repair)
{
    return repair.kind == OutlineRepair::OutlinesJoined || repair.kind == OutlineRepair::CopyLeftOut
           || repair.kind == OutlineRepair::Enclosed;
}

// What the drawing as a whole lost, the same for each of its parts: its outlines that did not
// close and its open lines outside every part.
QString drawingLossNote(const QString &unclosed, int openLinesOutside)
{
    QStringList notes;
    if (!unclosed.isEmpty())
        notes.append(unclosed);
    if (openLinesOutside > 0)
        notes.append(PartImportController::tr("%n open cut line(s) outside the parts are not cut", nullptr,
                                              openLinesOutside));
    return notes.join(QStringLiteral(" \u00B7 "));
}

// Status notes for the outlines a part lost: the open lines inside it, slivers; then those it
// keeps in another form; after what the reader already noted of it. `drawingLoss` (see
// drawingLossNote) goes to the drawing's note, after what the reader noted of the drawing.
void noteSkippedOutlines(ImportedPart &part, const QString &drawingLoss)
{
    QStringList notes;
    if (part.openPathsSkipped > 0)
        notes.append(PartImportController::tr("%n open cut line(s) inside this part are not cut", nullptr,
                                              part.openPathsSkipped));
    if (part.sliversSkipped > 0)
        notes.append(PartImportController::tr("%n sliver(s) removed", nullptr, part.sliversSkipped));
    // A drawing that lost outlines may lack a part, or a part a hole: each of its rows is worth a
    // look, though the row says only what is its own.
    if (!drawingLoss.isEmpty() || !notes.isEmpty()
        || std::any_of(part.repairs.cbegin(), part.repairs.cend(), repairIsAnIssue))
        part.status = PartIssues;
    // A simplified outline is still the drawn one within the tolerance, a repaired one the boundary
    // of what was drawn, and an outline drawn many times over is cut once: worth a note, not an
    // issue, unless parts were fused or an outline left out (above).
    if (part.outlinesSimplified > 0)
        notes.append(PartImportController::tr("%n outline(s) simplified within 0.05 mm", nullptr,
                                              part.outlinesSimplified));
    notes.append(repairNotes(part.repairs));
    if (part.duplicatesLeftOut > 0)
        notes.append(PartImportController::tr("%n duplicate outline(s) in the same place left out", nullptr,
                                              part.duplicatesLeftOut));
    if (!part.statusNote.isEmpty())
        notes.prepend(part.statusNote);
    if (!notes.isEmpty())
        part.statusNote = notes.join(QStringLiteral(" \u00B7 "));
    if (!drawingLoss.isEmpty())
        part.fileNote = part.fileNote.isEmpty() ? drawingLoss : part.fileNote + QStringLiteral(" \u00B7 ") + drawingLoss;
}

// What an import cancelled before its last file says: the file the reader gave up, when it
// was inside one, and how many files gave no row for it (that one included).
QString cancelledImportNotice(const QString &stoppedFile, int notImported)
{
    if (stoppedFile.isEmpty())
        return PartImportController::tr("Import cancelled \u2014 %n file(s) not imported.", nullptr, notImported);
    return PartImportController::tr("Import cancelled while reading %1 \u2014 %n file(s) not imported.", nullptr,
                                    notImported)
        .arg(stoppedFile);
}

// What the import says of one drawing as a whole, said once for the file where its rows are
// listed: empty when its rows carry no drawing note (a failed file says why on its row).
QString drawingNotesNotice(const FileImportResult &result)
{
    if (result.failed || result.fileParts.isEmpty() || result.fileParts.first().fileNote.isEmpty())
        return {};
    return PartImportController::tr("Notes on %1: %2.").arg(result.fileName, result.fileParts.first().fileNote);
}

} // namespace

qsizetype tooDetailedVertices(const QList<SkippedOutline> &skipped)
{
    qsizetype worst = 0;
    for (const SkippedOutline &record : skipped) {
        if (record.kind == SkippedOutline::TooDetailed)
            worst = std::max(worst, record.vertices);
    }
    return worst;
}

QString tooDetailedOutlineReason(const QList<SkippedOutline> &skipped)
{
    const qsizetype worst = tooDetailedVertices(skipped);
    if (worst == 0)
        return {};
    return PartImportController::tr("Outline too detailed to nest (%1 points after simplifying within 0.05 mm; "
                                    "at most %2)")
        .arg(worst)
        .arg(kMaxOutlineVertices);
}

QString unclosedOutlinesNote(const QList<UnclosedOutline> &outlines)
{
    // A drawing of thousands of outlines that did not close would otherwise carry a note of
    // thousands of places.
    constexpr qsizetype kNamed = 5;
    QStringList notes;
    for (const UnclosedOutline &outline : outlines.first(std::min(outlines.size(), kNamed))) {
        const QString text = outline.loopsInside > 0
            ? PartImportController::tr("Outline not closed at %1 (ends %2 mm apart) "
                                       "\u2014 it and the %n outline(s) inside it were left out",
                                       nullptr, outline.loopsInside)
            : PartImportController::tr("Outline not closed at %1 (ends %2 mm apart) \u2014 left out");
        notes.append(text.arg(placeOf(outline.box), millimetres(outline.gap)));
    }
    if (outlines.size() > kNamed)
        notes.append(PartImportController::tr("%n more outline(s) not closed were left out with the outlines inside them",
                                              nullptr, int(std::min<qsizetype>(outlines.size() - kNamed, INT_MAX))));
    return notes.join(QStringLiteral(" \u00B7 "));
}

QString noPartsReason(const QString &reason, const QList<UnclosedOutline> &unclosed)
{
    if (unclosed.isEmpty())
        return reason;
    const bool tookParts = std::any_of(unclosed.cbegin(), unclosed.cend(),
                                       [](const UnclosedOutline &outline) { return outline.loopsInside > 0; });
    return tookParts ? unclosedOutlinesNote(unclosed)
                     : reason + QStringLiteral(" \u00B7 ") + unclosedOutlinesNote(unclosed);
}

namespace {

// The leading number of a base name as written, or an empty text when it has none.
QString leadingCountText(const QString &baseName)
{
    static const QRegularExpression leadingCount(QStringLiteral(R"(^\s*(\d+)\s*[_\-xX])"));
    const QRegularExpressionMatch match = leadingCount.match(baseName);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

int quantityFromBaseName(const QString &baseName)
{
    bool ok = false;
    const int qty = leadingCountText(baseName).toInt(&ok);
    return ok && qty >= 1 && qty <= kMaxQuantityFromName ? qty : 1;
}

QString nameQuantityNote(const QString &baseName)
{
    const QString count = leadingCountText(baseName);
    if (count.isEmpty() || quantityFromBaseName(baseName) != 1 || count.toLongLong() == 1)
        return {};
    // A count that no integer holds is shown by its first digits.
    const QString shown = count.size() > 12 ? count.left(12) + QChar(0x2026) : count;
    return PartImportController::tr("Quantity set to 1 (file name: %1; 1 to %2)").arg(shown).arg(kMaxQuantityFromName);
}

void noteWhatPartsLeftOut(QList<ImportedPart> &parts)
{
    // The parts of one drawing share the list of its outlines that did not close, and the note of
    // the drawing: that note is written once and shared by all its rows.
    QList<UnclosedOutline> notedOutlines;
    int notedOutside = 0;
    QString lossNote;
    bool lossKnown = false;
    QString readerNote, drawingNote;
    bool drawingKnown = false;
    for (ImportedPart &part : parts) {
        if (!lossKnown || !part.unclosedOutlines.isSharedWith(notedOutlines) || part.openLinesOutside != notedOutside) {
            notedOutlines = part.unclosedOutlines;
            notedOutside = part.openLinesOutside;
            lossNote = drawingLossNote(unclosedOutlinesNote(notedOutlines), notedOutside);
            lossKnown = true;
            drawingKnown = false;
        }
        const QString reader = part.fileNote;
        noteSkippedOutlines(part, lossNote);
        if (drawingKnown && reader == readerNote) {
            part.fileNote = drawingNote;
        } else {
            readerNote = reader;
            drawingNote = part.fileNote;
            drawingKnown = true;
        }
    }
}

FileImportResult importOneFile(PartImportController *controller, const QString &fileUrl)
{
    const QFileInfo info(fileUrlToLocalPath(fileUrl));
    if (!info.exists() || !info.isReadable())
        return failedFile(info, PartImportController::tr("File could not be opened"));

    const QString suffix = info.suffix().toLower();
    const QString path = info.absoluteFilePath();
    QString reason;
    QList<ImportedPart> parts;
    if (suffix == QLatin1String("dxf"))
        parts = importDxfFile(controller, path, &reason);
    else if (suffix == QLatin1String("svg"))
        parts = importSvgFile(controller, path, &reason);
    else
        return failedFile(info, PartImportController::tr("Unsupported file type (.%1)").arg(suffix));
    if (parts.isEmpty())
        return failedFile(info, reason);

    const int qty = quantityFromBaseName(info.baseName());
    const QString qtyNote = nameQuantityNote(info.baseName());
    const QString fileName = info.fileName();
    const QString baseName = info.baseName().trimmed();
    noteWhatPartsLeftOut(parts);
    for (ImportedPart &part : parts) {
        part.partId = newPartId();
        part.fileName = fileName;
        part.filePath = path;
        if (part.name.isEmpty())
            part.name = baseName;
        part.qty = qty;
    }
    if (!qtyNote.isEmpty()) {
        // The file name sets every row's quantity: said with the drawing's notes, one text shared.
        QString before, after;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            ImportedPart &part = parts[i];
            if (i == 0 || part.fileNote != before) {
                before = part.fileNote;
                after = before.isEmpty() ? qtyNote : before + QStringLiteral(" \u00B7 ") + qtyNote;
            }
            part.fileNote = after;
        }
    }
    FileImportResult result;
    result.fileParts = std::move(parts);
    result.fileName = info.fileName();
    return result;
}

// A file's parts join at the machine quantity the rows already there were set to: each asks
// its file's quantity that many times, a row holding what it can and keeping the rest as
// asked, so that back at machine quantity 1 it holds its file's quantity again.
void PartImportController::appendFileResult(const FileImportResult &result, int *added, QuantityCut *cut)
{
    for (ImportedPart part : result.fileParts) {
        const qint64 asked = qint64(std::max(part.qty, 1)) * m_machineQuantity;
        part.qty = int(std::min<qint64>(asked, std::numeric_limits<int>::max()));
        appendRow(part, part.status != PartFailed);
        if (cut && asked > kMaxPartQuantity && part.status != PartFailed) {
            ++cut->rows;
            cut->largestAsked = std::max(cut->largestAsked, asked);
        }
    }
    if (added)
        *added += int(result.fileParts.size());
}

// A file is the same as one of the library's rows by its path, or by its name for a row
// restored from a job, which keeps no path; a file read twice in one batch is the same from its
// second reading. Its parts are added all the same, beside the others: both are the user's.
QString PartImportController::repeatedFilesNotice(const QList<FileImportResult> &results) const
{
    QSet<QString> paths;
    QSet<QString> restoredNames;
    for (const ImportedPart &row : m_records) {
        if (row.status == PartFailed)
            continue;
        if (!row.filePath.isEmpty())
            paths.insert(row.filePath);
        else if (!row.fileName.isEmpty())
            restoredNames.insert(row.fileName);
    }
    QStringList repeated;
    for (const FileImportResult &result : results) {
        if (result.failed || result.fileParts.isEmpty())
            continue;
        const QString path = result.fileParts.first().filePath;
        if ((paths.contains(path) || restoredNames.contains(result.fileName))
            && !repeated.contains(result.fileName))
            repeated.append(result.fileName);
        paths.insert(path);
    }
    if (repeated.isEmpty())
        return {};
    constexpr qsizetype kNamed = 3;
    QStringList named;
    for (const QString &name : repeated.first(std::min(repeated.size(), kNamed)))
        named.append(QStringLiteral("\u201C%1\u201D").arg(name));
    QString list = named.join(QStringLiteral(", "));
    if (repeated.size() > kNamed)
        list += tr(" and %n more", nullptr, int(repeated.size() - kNamed));
    return tr("Read again, already in the library: %1 \u2014 the parts were added as new rows "
              "beside those already there; remove the rows you do not want.")
        .arg(list);
}

int PartImportController::importFile(const QString &fileUrl)
{
    const FileImportResult result = importOneFile(this, fileUrl);
    const QString repeated = repeatedFilesNotice({result});
    QuantityCut cut;
    appendFileResult(result, nullptr, &cut);
    markLibraryChanged();
    if (result.failed)
        emit importFailed(result.fileName, result.reason);
    if (const QString notes = drawingNotesNotice(result); !notes.isEmpty())
        emit noticeReported(notes);
    if (cut.rows > 0)
        emit noticeReported(machineQuantityCutNotice(cut));
    if (!repeated.isEmpty())
        emit noticeReported(repeated);
    return int(result.fileParts.size());
}

int PartImportController::importFiles(const QVariant &fileUrls)
{
    const QStringList entries = fileEntries(fileUrls);
    if (entries.isEmpty() || m_importThread)
        return 0;
    m_cancelRequested = false;
    m_importDone = 0;
    m_importTotal = int(entries.size());
    m_importCurrentFile = fileNameOf(entries.first());
    startImportThread(entries);
    emit importProgressChanged();
    return int(entries.size());
}

// The thread reads the files one by one and posts its progress and, at the end, all results
// to the GUI thread; the controller's state changes only there. The destructor waits for the
// thread, so the raw pointer outlives every use of it on the thread; the posted calls check
// the guarded one, which the GUI thread clears when the controller goes.
void PartImportController::startImportThread(const QStringList &entries)
{
    PartImportController *self = this;
    QPointer<PartImportController> guard(this);
    const int generation = m_libraryGeneration;
    QThread *thread = QThread::create([self, guard, entries, generation] {
        QList<FileImportResult> results;
        results.reserve(entries.size());
        // Cancel and closing the program stop the readers inside the file they read.
        ImportCancel::setFlag(&self->m_cancelRequested);
        QString stoppedFile;
        int notImported = 0;
        for (qsizetype i = 0; i < entries.size(); ++i) {
            if (self->m_cancelRequested.load()) {
                notImported = int(entries.size() - i);
                break;
            }
            FileImportResult result = importOneFile(self, entries[i]);
            // A drawing read in part is not a part: the file gives no row.
            if (ImportCancel::takeStopped()) {
                stoppedFile = result.fileName;
                notImported = int(entries.size() - i);
                break;
            }
            results.append(std::move(result));
            const QString next = i + 1 < entries.size() ? fileNameOf(entries[i + 1]) : QString();
            QMetaObject::invokeMethod(self, [guard, done = int(i + 1), next] {
                if (!guard)
                    return;
                guard->m_importDone = done;
                if (!next.isEmpty())
                    guard->m_importCurrentFile = next;
                emit guard->importProgressChanged();
            }, Qt::QueuedConnection);
        }
        ImportCancel::setFlag(nullptr);
        QMetaObject::invokeMethod(self, [guard, results = std::move(results), generation, stoppedFile, notImported] {
            if (!guard)
                return;
            // An import overtaken by a new library is dropped whole; its cancel is of no interest.
            if (guard->m_libraryGeneration == generation)
                guard->mergeImportResults(results, stoppedFile, notImported);
            else
                guard->mergeImportResults({}, {}, 0);
        }, Qt::QueuedConnection);
    });
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_importThread = thread;
    thread->start(QThread::InheritPriority);
}

void PartImportController::mergeImportResults(const QList<FileImportResult> &results, const QString &stoppedFile,
                                              int notImported)
{
    const qsizetype firstNewRow = m_records.size();
    const QString repeated = repeatedFilesNotice(results);
    int added = 0;
    int failed = 0;
    QuantityCut cut;
    for (const FileImportResult &result : results) {
        appendFileResult(result, &added, &cut);
        if (result.failed)
            ++failed;
    }
    const QString stockMaterial = m_importStockMaterial.trimmed();
    for (qsizetype row = firstNewRow; row < m_records.size(); ++row) {
        ImportedPart &part = m_records[row];
        if (part.material.isEmpty() && !stockMaterial.isEmpty())
            part.material = stockMaterial;
        if (!(part.thickness > 0.0) && m_importStockThickness > 0.0)
            part.thickness = m_importStockThickness;
    }
    // The thread has posted its last call and is only returning; waiting for its end orders
    // its deferred deletion after everything the thread still does while finishing.
    if (QThread *thread = m_importThread.data())
        thread->wait();
    m_importThread = nullptr;
    m_importCurrentFile.clear();
    if (added > 0)
        markLibraryChanged();
    for (const FileImportResult &result : results) {
        if (result.failed)
            emit importFailed(result.fileName, result.reason);
        else if (const QString notes = drawingNotesNotice(result); !notes.isEmpty())
            emit noticeReported(notes);
    }
    emit importProgressChanged();
    emit importFinished(added, failed);
    if (cut.rows > 0)
        emit noticeReported(machineQuantityCutNotice(cut));
    if (!repeated.isEmpty())
        emit noticeReported(repeated);
    if (notImported > 0)
        emit noticeReported(cancelledImportNotice(stoppedFile, notImported));
}
