// The job parts file: turning the job's parts and sheets into its JSON object and back.
#include "nestingController.h"

#include "partIds.h"

#include <QJsonValue>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Reads of the parts file: a value of another JSON type than the field's gives the default.
QString textOr(const QJsonObject &object, const QString &key, const QString &fallback = {})
{
    // A missing key gives an undefined value, which fails the type test just as a wrong type does,
    // so both end in the fallback. An empty text is still a text and comes back empty, not as the
    // fallback.
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : fallback;
}

double numberOr(const QJsonObject &object, const QString &key, double fallback)
{
    const QJsonValue value = object.value(key);
    return value.isDouble() ? value.toDouble() : fallback;
}

// Only a JSON true or false counts: 0, 1 or "true" gives the fallback.
bool flagOr(const QJsonObject &object, const QString &key, bool fallback)
{
    const QJsonValue value = object.value(key);
    return value.isBool() ? value.toBool() : fallback;
}

// Whole numbers that fit a 32-bit int; anything else (2.5, 1e12, a text) is the default.
int wholeOr(const QJsonObject &object, const QString &key, int fallback)
{
    const QJsonValue value = object.value(key);
    if (!value.isDouble())
        return fallback;
    const double number = value.toDouble();
    // The range is tested on the double, before the cast below, because converting a double that
    // does not fit an int is undefined behaviour in C++. 3.0 passes as 3.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min()
        || number > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return int(number);
}

// The counterpart of partFromJson: a key or its form changed here must change there too. Only the
// width and height of the bounds are stored, not their position.
QJsonObject partToJson(const NestingPartEntry &part)
{
    QJsonArray outlines;
    for (const QPolygonF &outline : part.polygons)
        outlines.append(NestingController::exactOutlineArray(outline));
    QJsonObject object{{QStringLiteral("partId"), part.partId},
                       {QStringLiteral("name"), part.name},
                       {QStringLiteral("qty"), std::max(part.qty, 1)},
                       {QStringLiteral("thickness"), part.thickness},
                       {QStringLiteral("material"), part.material},
                       {QStringLiteral("checked"), part.checked},
                       {QStringLiteral("polygons"), outlines},
                       {QStringLiteral("bboxW"), part.bounds.width()},
                       {QStringLiteral("bboxH"), part.bounds.height()},
                       {QStringLiteral("valid"), part.valid},
                       {QStringLiteral("warning"), part.warning}};
    if (!part.statusNote.isEmpty())
        object.insert(QStringLiteral("statusNote"), part.statusNote);
    // Compared with the quantity as written above, not the raw one: a qty of 0 is stored as 1, so
    // a qtyAsked of 1 adds nothing and is left out, while 8 asked against 5 is kept.
    if (part.qtyAsked > std::max(part.qty, 1))
        object.insert(QStringLiteral("qtyAsked"), part.qtyAsked);
    // Left out where the library would show the part's name anyway, as it does for a file
    // without the field: such a job's file reads and writes the same as before.
    if (!part.fileName.isEmpty() && part.fileName != part.name)
        object.insert(QStringLiteral("fileName"), part.fileName);
    return object;
}

} // namespace

QJsonObject NestingController::sheetToJson(const StockSheet &sheet)
{
    QJsonObject object{{QStringLiteral("name"), sheet.name},
                       {QStringLiteral("width"), sheet.width},
                       {QStringLiteral("height"), sheet.height},
                       {QStringLiteral("thickness"), sheet.thickness},
                       {QStringLiteral("material"), sheet.material},
                       {QStringLiteral("quantity"), sheet.quantity},
                       {QStringLiteral("autoQuantity"), sheet.autoQuantity},
                       {QStringLiteral("enabled"), sheet.enabled},
                       {QStringLiteral("isDefault"), sheet.isDefault}};
    // An absent key reads back as an empty id, so leaving it out loses nothing.
    if (!sheet.presetId.isEmpty())
        object.insert(QStringLiteral("presetId"), sheet.presetId);
    return object;
}

// Builds the job's content only. The name, status and other catalogue keys are not set here; they
// are the ones JobStoreRecord::applyTo puts into a job object.
QJsonObject NestingController::jobToJson(const QList<NestingPartEntry> &parts,
                                         const QList<StockSheet> &sheets, double spacing,
                                         int machineQty, const QMarginsF &edgeMargins)
{
    QJsonArray partArray;
    for (const NestingPartEntry &part : parts)
        partArray.append(partToJson(part));
    QJsonArray sheetArray;
    for (const StockSheet &sheet : sheets) {
        if (!isLegacyPlaceholderSheet(sheet))
            sheetArray.append(sheetToJson(sheet));
    }
    return {{QStringLiteral("parts"), partArray},
            {QStringLiteral("sheets"), sheetArray},
            {QStringLiteral("spacing"), spacing},
            {QStringLiteral("edgeMargins"), marginsToJson(edgeMargins)},
            {QStringLiteral("machineQty"), machineQty}};
}

// Writes x and y in turn in one flat list: (0,0), (10,5) becomes [0, 0, 10, 5]. A first element
// that is a number is how readOutline recognises this form.
QJsonArray NestingController::exactOutlineArray(const QPolygonF &outline)
{
    QJsonArray numbers;
    for (const QPointF &point : outline) {
        numbers.append(point.x());
        numbers.append(point.y());
    }
    return numbers;
}

QJsonArray NestingController::marginsToJson(const QMarginsF &margins)
{
    // The order left, top, right, bottom is the format: marginsFromJson reads the sides back by
    // position.
    return {margins.left(), margins.top(), margins.right(), margins.bottom()};
}

// Returns false and leaves *margins as it was unless the value is a list of exactly four numbers.
// A value that is no list becomes an empty one and fails the size test.
bool NestingController::marginsFromJson(const QJsonValue &value, QMarginsF *margins)
{
    const QJsonArray array = value.toArray();
    if (array.size() != 4
        || !std::all_of(array.cbegin(), array.cend(),
                        [](const QJsonValue &side) { return side.isDouble(); })) {
        return false;
    }
    // A negative margin would move parts off the sheet; it reads as 0, as the setter does.
    *margins = QMarginsF(std::max(array.at(0).toDouble(), 0.0), std::max(array.at(1).toDouble(), 0.0),
                         std::max(array.at(2).toDouble(), 0.0), std::max(array.at(3).toDouble(), 0.0));
    return true;
}

// Accepts two forms, the flat number list and a list of {x, y} objects, and the first element
// decides for the whole outline. Job previews read their outlines through here as well.
QPolygonF NestingController::readOutline(const QJsonArray &outline)
{
    QPolygonF points;
    if (outline.isEmpty())
        return points;
    if (outline.first().isDouble()) {
        points.reserve(outline.size() / 2);
        // Starting at 1 and looking back one means a point is made only from a full pair: [0, 0,
        // 10, 5, 7] gives (0,0) and (10,5), and the lone 7 is dropped.
        for (qsizetype i = 1; i < outline.size(); i += 2)
            points.append(QPointF(outline.at(i - 1).toDouble(), outline.at(i).toDouble()));
        return points;
    }
    points.reserve(outline.size());
    for (const QJsonValue &element : outline) {
        // An element that is no object becomes an empty one and so the point (0,0); the number of
        // points stays that of the list.
        const QJsonObject point = element.toObject();
        points.append(QPointF(numberOr(point, QStringLiteral("x"), 0.0),
                              numberOr(point, QStringLiteral("y"), 0.0)));
    }
    return points;
}

// Never refuses an object: whatever is missing or mistyped gets a default. The catalogue's rebuild
// uses it too, to work out a job's figures.
NestingPartEntry NestingController::partFromJson(const QJsonObject &object)
{
    NestingPartEntry part;
    part.partId = textOr(object, QStringLiteral("partId"));
    if (part.partId.isEmpty())
        part.partId = newPartId();
    part.name = textOr(object, QStringLiteral("name"));
    part.fileName = textOr(object, QStringLiteral("fileName"));
    // A hand-edited file may hold any number; the job's rows keep 1..kMaxPartQuantity.
    const int storedQty = wholeOr(object, QStringLiteral("qty"), 1);
    part.qty = std::clamp(storedQty, 1, kMaxPartQuantity);
    // The unclamped quantity takes part, so a number cut down by the limit is remembered. Were the
    // limit 100, a stored 150 would give qty 100 and qtyAsked 150; a stored 5 with 8 asked gives 5
    // and 8; a stored 0 gives 1 and 0, as nothing was cut.
    const int asked = std::max(wholeOr(object, QStringLiteral("qtyAsked"), 0), storedQty);
    part.qtyAsked = asked > part.qty ? asked : 0;
    part.thickness = numberOr(object, QStringLiteral("thickness"), 0.0);
    part.material = textOr(object, QStringLiteral("material"));
    part.checked = flagOr(object, QStringLiteral("checked"), true);
    for (const QJsonValue &outline : object.value(QStringLiteral("polygons")).toArray())
        part.polygons.append(readOutline(outline.toArray()));
    part.warning = flagOr(object, QStringLiteral("warning"), false);
    part.statusNote = textOr(object, QStringLiteral("statusNote"));
    // Without outlines the part is invalid whatever the file's own flag and size say.
    if (part.polygons.isEmpty()) {
        part.valid = false;
        part.bounds = QRectF();
    } else {
        part.valid = flagOr(object, QStringLiteral("valid"), true);
        // A file that leaves the size out (written by hand or by an older build) gets the size
        // of the outlines, so that the part can still be nested and matched with its layout.
        QRectF outline;
        // The union starts from a null rectangle, which adds nothing, so the origin is not drawn
        // into the size.
        for (const QPolygonF &loop : std::as_const(part.polygons))
            outline = outline.united(loop.boundingRect());
        // Each side falls back by itself, and the rectangle is placed at the origin wherever the
        // outlines lie. Outlines spanning x 5 to 25 and y 10 to 40 give 20 by 30; with a stored
        // bboxW of 21 alone, 21 by 30.
        part.bounds = QRectF(0.0, 0.0, numberOr(object, QStringLiteral("bboxW"), outline.width()),
                             numberOr(object, QStringLiteral("bboxH"), outline.height()));
    }
    return part;
}

StockSheet NestingController::sheetFromJson(const QJsonObject &object)
{
    StockSheet sheet;
    sheet.name = textOr(object, QStringLiteral("name"), QStringLiteral("Sheet"));
    sheet.width = numberOr(object, QStringLiteral("width"), 1000.0);
    sheet.height = numberOr(object, QStringLiteral("height"), 600.0);
    sheet.thickness = numberOr(object, QStringLiteral("thickness"), 0.0);
    sheet.material = textOr(object, QStringLiteral("material"));
    // Zero and negative counts become 1, as does a fraction or a text through the default.
    sheet.quantity = std::max(wholeOr(object, QStringLiteral("quantity"), 1), 1);
    sheet.autoQuantity = flagOr(object, QStringLiteral("autoQuantity"), true);
    // A reopened job never carries over a run selection.
    sheet.enabled = false;
    sheet.isDefault = flagOr(object, QStringLiteral("isDefault"), false);
    sheet.presetId = textOr(object, QStringLiteral("presetId"));
    return sheet;
}
