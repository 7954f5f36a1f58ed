// Job documents the user saves anywhere and opens again: the job's definition (parts with
// their outlines, sheet stock, spacing and machine quantity) without identity or result.
#include "nestingController.h"

#include "boundedFileRead.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonParseError>
#include <QJsonValue>
#include <QtDebug>

#include <algorithm>

namespace {

QJsonArray pointOutline(const QPolygonF &outline)
{
    QJsonArray points;
    for (const QPointF &point : outline)
        points.append(QJsonObject{{QStringLiteral("x"), point.x()}, {QStringLiteral("y"), point.y()}});
    return points;
}

QJsonObject documentPart(const NestingPartEntry &part)
{
    QJsonArray outlines;
    for (const QPolygonF &outline : part.polygons)
        outlines.append(pointOutline(outline));
    return {{QStringLiteral("partId"), part.partId},
            {QStringLiteral("name"), part.name},
            {QStringLiteral("qty"), part.qty},
            {QStringLiteral("thickness"), part.thickness},
            {QStringLiteral("material"), part.material},
            {QStringLiteral("checked"), part.checked},
            {QStringLiteral("polygons"), outlines}};
}

// A part as a document holds it: validity and bounds come from its outlines, since the
// document stores neither.
NestingPartEntry partFromDocument(const QJsonObject &object)
{
    NestingPartEntry part = NestingController::partFromJson(object);
    part.valid = !part.polygons.isEmpty();
    part.bounds = part.valid ? part.polygons.first().boundingRect() : QRectF();
    part.warning = false;
    part.statusNote.clear();
    return part;
}

// Unlike a reopened saved job, a document's sheets keep their run selection.
StockSheet sheetFromDocument(const QJsonObject &object)
{
    StockSheet sheet = NestingController::sheetFromJson(object);
    const QJsonValue enabled = object.value(QStringLiteral("enabled"));
    sheet.enabled = enabled.isBool() ? enabled.toBool() : true;
    return sheet;
}

// What `document` lacks to be a job's, as a clause for a message; empty when it is one. A job
// document holds a list of parts, each an object with its list of outlines, and at least one
// real outline (three points or more) among them unless the list is empty; every other value
// has its default.
QString missingFromJobDocument(const QJsonObject &document)
{
    const QJsonValue parts = document.value(QStringLiteral("parts"));
    if (parts.isUndefined())
        return QStringLiteral("it has no list of parts");
    if (!parts.isArray())
        return QStringLiteral("its \"parts\" is no list of parts");
    const QJsonArray list = parts.toArray();
    bool anyOutline = false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject())
            return QStringLiteral("part %1 is no part").arg(i + 1);
        const QJsonObject part = list.at(i).toObject();
        const QJsonValue polygons = part.value(QStringLiteral("polygons"));
        if (!polygons.isArray()) {
            return QStringLiteral("part %1 (\"%2\") has no list of outlines")
                .arg(i + 1)
                .arg(part.value(QStringLiteral("name")).toString());
        }
        const QJsonArray outlines = polygons.toArray();
        anyOutline = anyOutline
            || std::any_of(outlines.cbegin(), outlines.cend(), [](const QJsonValue &outline) {
                   return NestingController::readOutline(outline.toArray()).size() >= 3;
               });
    }
    if (!list.isEmpty() && !anyOutline) {
        return list.size() == 1 ? QStringLiteral("its one part has no outline")
                                : QStringLiteral("none of its %1 parts has an outline")
                                      .arg(list.size());
    }
    return {};
}

} // namespace

bool NestingController::saveJob(const QString &fileUrl)
{
    const QString path = toLocalFilePath(fileUrl);
    QJsonArray parts;
    for (const NestingPartEntry &part : std::as_const(m_parts))
        parts.append(documentPart(part));
    QJsonArray sheets;
    for (const StockSheet &sheet : std::as_const(m_sheets)) {
        if (!isLegacyPlaceholderSheet(sheet))
            sheets.append(sheetToJson(sheet));
    }
    const QJsonObject document{{QStringLiteral("spacing"), m_spacing},
                               {QStringLiteral("machineQty"), m_machineQuantity},
                               {QStringLiteral("parts"), parts},
                               {QStringLiteral("sheets"), sheets}};
    // Only a regular file is replaced, or a new one made: a device or a named pipe under the
    // name is no document (and as root the save would put a file in place of the device).
    if (const QString problem = notARegularFile(path); !path.isEmpty() && !problem.isEmpty()) {
        emit errorReported(QStringLiteral("Could not write: %1 — %2.").arg(path, problem));
        return false;
    }
    // A document kept in the data folder is written only while this process holds it.
    QString lockProblem;
    if (!path.isEmpty() && insideDataFolder(path) && !holdsDataFolder(&lockProblem)) {
        emit errorReported(QStringLiteral("Could not write: %1 — %2").arg(path, lockProblem));
        return false;
    }
    // Through a save file: a failed write leaves an existing document as it was.
    QString error;
    if (path.isEmpty()
        || !writeJsonAtomically(path, QJsonDocument(document), &error, QJsonDocument::Indented)) {
        qWarning().noquote() << QStringLiteral("Saving the job to %1 failed: %2").arg(path, error);
        emit errorReported(QStringLiteral("Could not write: %1").arg(path));
        return false;
    }
    return true;
}

bool NestingController::loadJob(const QString &fileUrl)
{
    if (refuseOpenDuringRun())
        return false;
    const QString path = toLocalFilePath(fileUrl);
    // Read whole and parsed, a document takes several times its size in memory: one far past
    // what any job holds is refused before it is read, as is anything that is no file.
    const BoundedRead read = readBoundedFile(path, FileLimits::kJobFileBytes);
    if (!read.ok()) {
        const qint64 size = QFileInfo(path).size();
        if (read.exists && isRegularFile(path) && size > FileLimits::kJobFileBytes) {
            emit errorReported(QStringLiteral("The job document %1 is %2 MB — documents larger "
                                              "than %3 MB are not opened.")
                                   .arg(path)
                                   .arg(size / (1024 * 1024))
                                   .arg(FileLimits::kJobFileBytes / (1024 * 1024)));
        } else if (read.exists) {
            emit errorReported(QStringLiteral("Could not read: %1 — %2.").arg(path, read.problem));
        } else {
            emit errorReported(QStringLiteral("Could not read: %1").arg(path));
        }
        return false;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(read.bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        emit errorReported(QStringLiteral("JSON parse error: %1").arg(parseError.errorString()));
        return false;
    }
    // A list, or anything else that is no object, is no job: read as one, it would replace the
    // job being edited by an empty one.
    if (!document.isObject()) {
        emit errorReported(QStringLiteral("The file %1 is not a job document — its top level is "
                                          "not an object.")
                               .arg(path));
        return false;
    }
    const QJsonObject object = document.object();
    // Read with every value at its default, an object that is no job would replace the job
    // being edited by an empty or a hollow one.
    if (const QString missing = missingFromJobDocument(object); !missing.isEmpty()) {
        emit errorReported(QStringLiteral("The file %1 is not a job document — %2.")
                               .arg(path, missing));
        return false;
    }

    // The loaded parts belong to no saved job: the job being left is saved as it stands and
    // no later autosave may write the document's parts into it. One whose edit cannot be
    // written stays open with it.
    if (!settleJobBeingLeft()) {
        emit errorReported(QStringLiteral("The last changes to \"%1\" could not be saved (%2) — "
                                          "it stays open with them; %3 opens once they are saved.")
                               .arg(jobDisplayName(m_currentJobId), m_saveError, path));
        return false;
    }
    dropBaseline();
    if (!m_currentJobId.isEmpty()) {
        m_currentJobId.clear();
        emit currentJobChanged();
    }

    m_parts.clear();
    m_sheets.clear();
    const QJsonValue spacing = object.value(QStringLiteral("spacing"));
    // A negative clearance would let cut parts overlap; it is read as 0, as the setter does.
    m_spacing = spacing.isDouble() ? std::max(spacing.toDouble(), 0.0) : 5.0;
    for (const QJsonValue &part : object.value(QStringLiteral("parts")).toArray())
        m_parts.append(partFromDocument(part.toObject()));
    for (const QJsonValue &sheet : object.value(QStringLiteral("sheets")).toArray())
        m_sheets.append(sheetFromDocument(sheet.toObject()));
    pruneBuiltInSheets(m_sheets);
    restoreMachineQuantity(object.value(QStringLiteral("machineQty")).toInt(1));
    if (m_sheets.isEmpty()) {
        StockSheet sheet;
        sheet.name = QStringLiteral("Sheet 1");
        sheet.enabled = true;
        sheet.isDefault = true;
        m_sheets.append(sheet);
    }

    emit partsChanged();
    emit totalQuantityChanged();
    emit sheetsChanged();
    emit spacingChanged();
    return true;
}
