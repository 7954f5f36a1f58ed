// Built-in geometry for the job parts list: the demo parts, the named templates and the blank
// square part.
#include "nestingController.h"

#include <QtMath>

#include <functional>

namespace {

// Closed outlines (first point repeated at the end), in mm.
QPolygonF rectangleShape(double w, double h)
{
    return QPolygonF({{0.0, 0.0}, {w, 0.0}, {w, h}, {0.0, h}, {0.0, 0.0}});
}

// Centred on the origin with the first corner at (0, -r), straight above the centre on screen.
QPolygonF regularPolygonShape(int corners, double r)
{
    QPolygonF shape;
    // One slot more than the corners, for the closing point appended after the loop.
    shape.reserve(corners + 1);
    for (int i = 0; i < corners; ++i) {
        // The quarter turn subtracted puts corner 0 at the top, as y grows downwards on screen.
        // With 6 corners and r = 35, i = 0 gives (0, -35) and i = 1 gives an angle of -30 degrees,
        // about (30.3, -17.5).
        const double t = 2.0 * M_PI * i / corners - M_PI / 2.0;
        shape.append(QPointF(r * std::cos(t), r * std::sin(t)));
    }
    // Copying the first point closes the outline exactly; computing it again from a full turn
    // could differ by rounding. It needs at least one corner.
    shape.append(shape.first());
    return shape;
}

NestingPartEntry builtInPart(const QString &name, const QPolygonF &shape, int qty)
{
    NestingPartEntry part;
    part.name = name;
    part.valid = true;
    // totalQuantity() counts a part only when it is both valid and checked, so built-in parts
    // count at once.
    part.checked = true;
    part.qty = qty;
    part.polygons = {shape};
    // Taken from the outline itself, because a polygon's box is not simply 2r wide and need not be
    // centred on the origin: a triangle with r = 30 spans about -26 to 26 across and -30 to 15
    // down.
    part.bounds = shape.boundingRect();
    return part;
}

QList<NestingPartEntry> demoParts()
{
    return {
        builtInPart(QStringLiteral("Rect 80×40"), rectangleShape(80, 40), 6),
        builtInPart(QStringLiteral("Rect 60×60"), rectangleShape(60, 60), 4),
        builtInPart(QStringLiteral("Hex r=35"), regularPolygonShape(6, 35), 5),
        builtInPart(QStringLiteral("Octagon r=25"), regularPolygonShape(8, 25), 8),
        builtInPart(QStringLiteral("Triangle r=30"), regularPolygonShape(3, 30), 4),
        builtInPart(QStringLiteral("Circle r=20"), regularPolygonShape(48, 20), 10),
        builtInPart(QStringLiteral("Rect 120×30"), rectangleShape(120, 30), 3),
    };
}

// `count` numbered copies of one rectangle, named by `pattern` with its running number.
void appendNumberedRectangles(QList<NestingPartEntry> &parts, const QString &pattern, int count,
                              double w, double h, int qty)
{
    // The quantity applies to each numbered copy, not to the group: 4 copies with a quantity of 3
    // make 4 entries and 12 pieces.
    for (int i = 1; i <= count; ++i)
        parts.append(builtInPart(pattern.arg(i), rectangleShape(w, h), qty));
}

QList<NestingPartEntry> rectanglesTemplate()
{
    QList<NestingPartEntry> parts;
    appendNumberedRectangles(parts, QStringLiteral("Rect 100×40 #%1"), 4, 100, 40, 3);
    appendNumberedRectangles(parts, QStringLiteral("Rect 60×60 #%1"), 3, 60, 60, 4);
    appendNumberedRectangles(parts, QStringLiteral("Strip 140×20 #%1"), 2, 140, 20, 2);
    return parts;
}

QList<NestingPartEntry> circlesTemplate()
{
    QList<NestingPartEntry> parts;
    // A disc is a polygon of 48 corners lying on the circle, so its edges run slightly inside it,
    // by about 0.07 mm at r = 35.
    for (int r : {15, 20, 25, 30, 35})
        parts.append(builtInPart(QStringLiteral("Disc r=%1 mm").arg(r), regularPolygonShape(48, r), 6));
    return parts;
}

QList<NestingPartEntry> mosaicTemplate()
{
    return {
        builtInPart(QStringLiteral("Hex r=30"), regularPolygonShape(6, 30), 5),
        builtInPart(QStringLiteral("Triangle r=35"), regularPolygonShape(3, 35), 5),
        builtInPart(QStringLiteral("Octagon r=22"), regularPolygonShape(8, 22), 6),
        builtInPart(QStringLiteral("Pentagon r=28"), regularPolygonShape(5, 28), 5),
        builtInPart(QStringLiteral("Star-ish r=25"), regularPolygonShape(10, 25), 4),
    };
}

QList<NestingPartEntry> sheetMetalTemplate()
{
    QList<NestingPartEntry> parts;
    appendNumberedRectangles(parts, QStringLiteral("Strip A %1"), 6, 180, 25, 2);
    appendNumberedRectangles(parts, QStringLiteral("Strip B %1"), 4, 120, 30, 2);
    appendNumberedRectangles(parts, QStringLiteral("Plate %1"), 3, 70, 50, 3);
    return parts;
}

} // namespace

void NestingController::seedDemoParts()
{
    startPartList(demoParts());
}

void NestingController::loadTemplate(const QString &name)
{
    // Names match in any letter case, so the keys of the table below must be lower case.
    const QString key = name.toLower();
    if (key == QLatin1String("mixed")) {
        seedDemoParts();
        return;
    }
    using Builder = std::function<QList<NestingPartEntry>()>;
    // Built on the first call and kept. It holds functions rather than parts, so only the chosen
    // template is generated. "empty" is a known name that yields no parts, which keeps it apart
    // from an unknown one.
    static const QHash<QString, Builder> builders = {
        {QStringLiteral("empty"), [] { return QList<NestingPartEntry>(); }},
        {QStringLiteral("rectangles"), rectanglesTemplate},
        {QStringLiteral("circles"), circlesTemplate},
        {QStringLiteral("mosaic"), mosaicTemplate},
        {QStringLiteral("sheetmetal"), sheetMetalTemplate},
    };
    const auto builder = builders.constFind(key);
    // Looked up before anything changes: a mistyped name must not wipe the job.
    if (builder == builders.cend()) {
        emit errorReported(QStringLiteral("Unknown template: %1").arg(name));
        return;
    }
    startPartList((*builder)());
    emit partsImported(int(m_parts.size()));
}

void NestingController::addBlankPart()
{
    // The number is the list size before the append plus one, so with 4 entries the new one is
    // "Part 5"; it is not a unique id.
    NestingPartEntry part = builtInPart(QStringLiteral("Part %1").arg(m_parts.size() + 1),
                                        rectangleShape(100, 100), m_machineQuantity);
    m_parts.append(part);
    finishPartListChange();
    emit partsImported(1);
}
