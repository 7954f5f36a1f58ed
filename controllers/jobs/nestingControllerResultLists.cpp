// The result views: one map per result sheet with its figures, part mix, nest grouping and
// placed geometry, and the first sheet's outlines; rebuilt lazily after the result changed.
#include "nestingController.h"

#include "nestingIdentity.h"
#include "partNameTags.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

namespace {

// Closed perimeter; 0 for fewer than two points.
double ringPerimeter(const QPolygonF &ring)
{
    if (ring.size() < 2)
        return 0.0;
    double length = 0.0;
    // Starting from the last point makes the first step the closing edge. A ring that repeats its
    // first point at the end adds zero there, so a 10 by 10 square measures 40 either way.
    QPointF prev = ring.last();
    for (const QPointF &p : ring) {
        length += std::hypot(p.x() - prev.x(), p.y() - prev.y());
        prev = p;
    }
    return length;
}

// Gives x and y in turn, so the points (1,2) and (3,4) become 1, 2, 3, 4.
QVariantList flatCoordinates(const QPolygonF &ring)
{
    QVariantList values;
    values.reserve(ring.size() * 2);
    for (const QPointF &p : ring) {
        values.append(p.x());
        values.append(p.y());
    }
    return values;
}

double clampUnit(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// splitmix64's increment and finaliser.
constexpr quint64 kGolden = 0x9e3779b97f4a7c15ULL;

// Each step can be undone on 64 bits, so different inputs never give the same output. Zero maps to
// zero, though, which is why mix adds kGolden before calling this.
quint64 splitmixFinal(quint64 z)
{
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// The result depends on the order of the calls, so contour points must be fed in ring order and
// anything unordered must be sorted first.
quint64 mix(quint64 h, quint64 v)
{
    return splitmixFinal(h ^ (v + kGolden + (h << 6) + (h >> 2)));
}

// Millimetres to 0.001 mm, halves away from zero.
quint64 quantised(double mm)
{
    const double scaled = mm * 1000.0;
    // The cast cuts towards zero, so the added half does the rounding: 1.2346 mm gives 1235 and
    // -1.2346 gives -1235. Going through qint64 matters because casting a negative double straight
    // to an unsigned type is undefined.
    return quint64(qint64(scaled + (scaled < 0.0 ? -0.5 : 0.5)));
}

// Equal for sheets of one size, material and thickness carrying the same named contours at the
// same places (0.001 mm), in any group order; holes do not count.
quint64 sheetLayoutHash(const SheetNestResult &sheet)
{
    QList<quint64> groupHashes;
    groupHashes.reserve(sheet.groups.size());
    for (const PlacedGroup &group : sheet.groups) {
        quint64 h = qHash(group.name, 0);
        // Points are hashed from the contour's first one on, so the same shape listed from another
        // starting corner counts as a different layout.
        for (const QPointF &p : group.contour) {
            h = mix(h, quantised(p.x()));
            h = mix(h, quantised(p.y()));
        }
        groupHashes.append(h);
    }
    // Sorting removes the group order while keeping duplicates, so two identical groups still hash
    // differently from one.
    std::sort(groupHashes.begin(), groupHashes.end());
    quint64 hash = quantised(sheet.width);
    hash = mix(hash, quantised(sheet.height));
    hash = mix(hash, qHash(sheet.material, 0));
    hash = mix(hash, quantised(sheet.thickness));
    for (quint64 g : std::as_const(groupHashes))
        hash = mix(hash, g);
    return hash;
}

// One name per outline of the first sheet's flat lists, which hold every group's contour
// followed by its holes but only one name per group: each outline takes its own group's name.
// When the lists do not follow the first sheet's groups, names pair with outlines in order.
QList<QString> firstSheetOutlineNames(const QList<QPolygonF> &outlines,
                                      const QList<QString> &groupNames,
                                      const SheetNestResult *first)
{
    // A null sheet, or a group count that differs from the name count, means groups and names
    // cannot be paired by index.
    if (!first || first->groups.size() != groupNames.size())
        return groupNames;
    QList<QString> names;
    names.reserve(outlines.size());
    for (qsizetype g = 0; g < first->groups.size(); ++g) {
        // The inclusive bound gives one name for the contour and one for each hole: a group with
        // two holes is named three times.
        for (qsizetype k = 0; k <= first->groups.at(g).holes.size(); ++k)
            names.append(groupNames.at(g));
    }
    // The fallback list can be shorter than the outlines, so callers must not assume a name at
    // every index.
    return names.size() == outlines.size() ? names : groupNames;
}

} // namespace

// The lists are built on the first read after markResultListsStale, from a const method. The
// polygons have their own flag, so reading one view does not build the other.
QVariantList NestingController::resultSheets() const
{
    if (m_resultListsStale)
        buildResultLists();
    return m_resultSheetsCache;
}

QVariantList NestingController::resultPolygons() const
{
    if (m_resultPolygonsStale)
        buildResultPolygons();
    return m_resultPolygonsCache;
}

// Every count and tag of a placed copy is looked up by this key, so the tables must be filled with
// the same two forms: the plain part id, or "name:" and the group's name.
QString NestingController::partKeyOf(const PlacedGroup &group) const
{
    const auto id = m_copyPartIds.constFind(group.sourceItemId);
    // The id counts only while its recorded name equals the group's name. A copy recorded under
    // "Bracket" but placed as "Plate" gets the key "name:Plate".
    if (id != m_copyPartIds.cend() && m_partIdNames.value(*id) == group.name)
        return *id;
    return QStringLiteral("name:") + group.name;
}

// An empty table means unknown, not zero; buildResultLists turns it into -1.
QHash<QString, int> NestingController::requestedByKey() const
{
    // Unchecked and invalid parts are counted too, so a name they share with a checked part is
    // still ambiguous.
    QHash<QString, int> nameCount;
    for (const NestingPartEntry &part : m_parts)
        ++nameCount[part.name];
    QHash<QString, int> table;
    for (const NestingPartEntry &part : m_parts) {
        if (!part.checked || !part.valid)
            continue;
        const int quantity = part.qty > 0 ? part.qty : 1;
        table.insert(part.partId, quantity);
        // Two parts named "Plate" asking for 4 and 6 get no name key, since a copy known only by
        // name could belong to either.
        if (nameCount.value(part.name) == 1)
            table.insert(QStringLiteral("name:") + part.name, quantity);
    }
    // One placed part that cannot be matched makes every requested figure unknown.
    for (const SheetNestResult &sheet : m_nestResults) {
        for (const PlacedGroup &group : sheet.groups) {
            if (table.isEmpty() || !table.contains(partKeyOf(group)))
                return {};
        }
    }
    return table;
}

QHash<QString, int> NestingController::partNameTagsById() const
{
    // A part keeps the name the shown result was nested with, as its copies are shown by it.
    QStringList names;
    names.reserve(m_parts.size());
    for (const NestingPartEntry &part : m_parts)
        names.append(m_partIdNames.value(part.partId, part.name));
    // Tags are read back by index, so names must hold one entry for each part, in the order of
    // m_parts.
    const QList<int> tags = sharedNameTags(names);
    QHash<QString, int> byId;
    for (qsizetype i = 0; i < m_parts.size(); ++i) {
        // Untagged parts are left out and read as 0 by the lookups in buildResultLists.
        if (tags.at(i) > 0 && !m_parts.at(i).partId.isEmpty())
            byId.insert(m_parts.at(i).partId, tags.at(i));
    }
    return byId;
}

// Works in two passes: the first computes each sheet's figures and assigns its nest, the second
// adds the nest fields, because a nest's sheet count is known only once every sheet has been
// hashed.
void NestingController::buildResultLists() const
{
    const QHash<QString, int> nameTags = partNameTagsById();
    // Totals over all sheets are needed before the first sheet's part mix is written.
    QHash<QString, int> nested;
    for (const SheetNestResult &sheet : m_nestResults) {
        for (const PlacedGroup &group : sheet.groups)
            ++nested[partKeyOf(group)];
    }
    const QHash<QString, int> requested = requestedByKey();

    QVariantList sheets;
    sheets.reserve(m_nestResults.size());
    QList<int> nestNumbers;
    QHash<quint64, int> nestOfHash;
    QList<int> nestSheetCounts;
    for (qsizetype i = 0; i < m_nestResults.size(); ++i) {
        const SheetNestResult &sheet = m_nestResults.at(i);
        double partArea = 0.0;
        double cutLength = 0.0;
        // Parts in name order, those of one name by their tags.
        QMap<std::tuple<QString, int, QString>, int> mix;
        QVariantList groups;
        groups.reserve(sheet.groups.size());
        for (const PlacedGroup &group : sheet.groups) {
            const QString key = partKeyOf(group);
            partArea += polygonArea(group.contour);
            cutLength += ringPerimeter(group.contour);
            QVariantList holes;
            for (const QPolygonF &hole : group.holes) {
                // Holes take away area but add cutting. If polygonArea gives 10000 for a 100 by
                // 100 plate and 400 for its 20 by 20 hole, the area is 9600 and the cut length 400
                // + 80 = 480.
                partArea -= polygonArea(hole);
                cutLength += ringPerimeter(hole);
                // The QVariant wrapper keeps each hole as one nested list; appending the bare list
                // would join its numbers to those of the other holes.
                holes.append(QVariant(flatCoordinates(hole)));
            }
            // Inside this loop mix is the map and hides the hash function of that name.
            ++mix[{group.name, nameTags.value(key, 0), key}];
            groups.append(QVariantMap{{QStringLiteral("name"), group.name},
                                      {QStringLiteral("nameTag"), nameTags.value(key, 0)},
                                      {QStringLiteral("key"), key},
                                      {QStringLiteral("sourceItemId"), group.sourceItemId},
                                      {QStringLiteral("contour"), flatCoordinates(group.contour)},
                                      {QStringLiteral("holes"), holes}});
        }

        QVariantList partMix;
        for (auto it = mix.cbegin(); it != mix.cend(); ++it) {
            const QString &key = std::get<2>(it.key());
            // With 3 copies here and 2 on another sheet, count is 3 and nested is 5.
            partMix.append(QVariantMap{
                {QStringLiteral("key"), key},
                {QStringLiteral("partId"),
                 key.startsWith(QLatin1String("name:")) ? QString() : key},
                {QStringLiteral("name"), std::get<0>(it.key())},
                {QStringLiteral("nameTag"), std::get<1>(it.key())},
                {QStringLiteral("count"), it.value()},
                {QStringLiteral("nested"), nested.value(key)},
                {QStringLiteral("requested"), requested.isEmpty() ? -1 : requested.value(key)}});
        }

        const double extent = sheetRightExtent(sheet);
        const double area = sheet.width * sheet.height;
        // Efficiency is measured over the used width at full height. On a 2000 by 1000 sheet with
        // extent 1200 and part area 900000, utilization is 0.45, nestEfficiency 0.75 and remnant
        // 800.
        const double nestArea = extent * sheet.height;
        const SheetWeights weights = sheetWeights(sheet);
        // Unknown weights are shown as -1, which keeps them apart from a real weight of zero.
        const auto weight = [&weights](double kg) { return weights.known ? kg : -1.0; };
        QVariantMap map{
            {QStringLiteral("index"), int(i + 1)},
            {QStringLiteral("name"), sheet.name},
            {QStringLiteral("width"), sheet.width},
            {QStringLiteral("height"), sheet.height},
            {QStringLiteral("material"), sheet.material},
            {QStringLiteral("thickness"), sheet.thickness},
            {QStringLiteral("parts"), sheet.placedCopies},
            {QStringLiteral("placed"), qint64(sheet.flatPolygons.size())},
            {QStringLiteral("utilization"), area > 0.0 ? clampUnit(partArea / area) : 0.0},
            {QStringLiteral("nestExtent"), extent},
            {QStringLiteral("partArea"), partArea},
            {QStringLiteral("marginLeft"), sheet.marginLeft},
            {QStringLiteral("marginTop"), sheet.marginTop},
            {QStringLiteral("marginRight"), sheet.marginRight},
            {QStringLiteral("marginBottom"), sheet.marginBottom},
            {QStringLiteral("cutLength"), cutLength},
            {QStringLiteral("density"), weights.density},
            {QStringLiteral("weightKnown"), weights.known},
            {QStringLiteral("sheetWeight"), weight(weights.sheetWeight)},
            {QStringLiteral("partWeight"), weight(weights.partWeight)},
            {QStringLiteral("scrapWeight"), weight(weights.scrapWeight)},
            {QStringLiteral("remnantWeight"), weight(weights.remnantWeight)},
            {QStringLiteral("chargedWeight"), weight(weights.chargedWeight)},
            {QStringLiteral("remnantKept"), weights.remnantKept},
            // Cutting at 30 mm/s.
            {QStringLiteral("estSeconds"), cutLength / 30.0},
            {QStringLiteral("remnant"), std::max(sheet.width - extent, 0.0)},
            {QStringLiteral("nestEfficiency"),
             nestArea > 0.0 ? clampUnit(partArea / nestArea) : 0.0},
            {QStringLiteral("partMix"), partMix},
            {QStringLiteral("groups"), groups}};
        sheets.append(map);

        const quint64 hash = sheetLayoutHash(sheet);
        auto nest = nestOfHash.constFind(hash);
        if (nest == nestOfHash.cend()) {
            // The current size is the index of the count appended next, so the insert must come
            // first. Layouts A, B, A get nests 0, 1, 0 and counts 2, 1.
            nest = nestOfHash.insert(hash, int(nestSheetCounts.size()));
            nestSheetCounts.append(0);
        }
        ++nestSheetCounts[*nest];
        nestNumbers.append(*nest);
    }

    QSet<int> seenNests;
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        // This is a copy, so it has to be written back into the list at the end of the loop.
        QVariantMap map = sheets.at(i).toMap();
        const int nest = nestNumbers.at(i);
        map.insert(QStringLiteral("nestNo"), nest + 1);
        map.insert(QStringLiteral("nestQty"), nestSheetCounts.at(nest));
        map.insert(QStringLiteral("nestCount"), qint64(nestSheetCounts.size()));
        // Tested before the nest is added to the set, or no sheet would be first. For A, B, A it
        // gives true, true, false, with nestNo 1, 2, 1 and nestQty 2, 1, 2.
        map.insert(QStringLiteral("nestFirst"), !seenNests.contains(nest));
        seenNests.insert(nest);
        sheets[i] = map;
    }
    m_resultSheetsCache = sheets;
    m_resultListsStale = false;
}

void NestingController::buildResultPolygons() const
{
    // During placement onLiveResult replaces m_nestResults without touching the outlines, so the
    // two can come from different layouts; the count checks in the helper then fall back to
    // pairing in order.
    const QList<QString> outlineNames = firstSheetOutlineNames(
        m_firstSheetOutlines, m_firstSheetNames,
        m_nestResults.isEmpty() ? nullptr : &m_nestResults.first());
    QVariantList polygons;
    polygons.reserve(m_firstSheetOutlines.size());
    for (qsizetype i = 0; i < m_firstSheetOutlines.size(); ++i) {
        QVariantList points;
        points.reserve(m_firstSheetOutlines.at(i).size());
        for (const QPointF &p : m_firstSheetOutlines.at(i))
            points.append(QVariantMap{{QStringLiteral("x"), p.x()}, {QStringLiteral("y"), p.y()}});
        // Reading with value gives an empty name when there are fewer names than outlines, where
        // at would be out of range.
        polygons.append(QVariantMap{{QStringLiteral("name"), outlineNames.value(i)},
                                    {QStringLiteral("points"), points}});
    }
    m_resultPolygonsCache = polygons;
    m_resultPolygonsStale = false;
}
