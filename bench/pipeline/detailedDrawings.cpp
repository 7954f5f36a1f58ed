// Writes the detailed drawings the nest benchmarks run on, in millimetres:
//
//   detailedDrawings <folder>     (writes <folder>/ornament/…, <folder>/letters/…,
//                                  <folder>/badges/… and <folder>/rings/…)
//
// "ornament case.svg": three panels of 141 x 76 mm whose ornament cut-outs (a lobed rosette,
// wavy medallions, corner scrolls, a vine of leaves, lacing slots and dots) are drawn with some
// four hundred cubic Bezier segments per panel, and a dozen small curved parts, some of which
// fit the rosettes. "letters.svg": 89 letters, digits and signs of 100 mm in a serif face, each
// glyph written out as path data (QPainterPath::addText), laid out in a grid; the dots and
// small rings of some signs fit the counters of others. "badges.svg": two round badges of
// 92 mm with a scalloped rim, a large star and a ring of crescents cut out, some four hundred
// cubic Bezier segments each, and three small curved inlays whose boxes fit the star's but whose
// outlines do not: five small detailed parts. "rings.dxf": 2,500 rings of 30 mm, each two CIRCLE entities 1 mm apart
// (5,000 circles), in a 50 x 50 grid, as a real-size drawing of a washer order.
// The files are the same on every run on one machine; the letters depend on the installed face.
// Exit code 0 when every file was written, 1 on bad arguments, 2 when a file cannot be written.
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QPainterPath>
#include <QTextStream>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;
// Handle length of a cubic quarter circle of radius 1.
constexpr double kKappa = 0.5522847498;

QString number(double v)
{
    return QString::number(std::abs(v) < 5e-7 ? 0.0 : v, 'f', 3);
}

QString point(const QPointF &p)
{
    return number(p.x()) + QLatin1Char(' ') + number(p.y());
}

// Path data of a painter path: M, L and C commands, each subpath closed with Z.
QString pathData(const QPainterPath &path)
{
    QString d;
    bool open = false;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        switch (e.type) {
        case QPainterPath::MoveToElement:
            if (open)
                d += QStringLiteral("Z ");
            d += QStringLiteral("M ") + point(e) + QLatin1Char(' ');
            open = true;
            break;
        case QPainterPath::LineToElement:
            d += QStringLiteral("L ") + point(e) + QLatin1Char(' ');
            break;
        case QPainterPath::CurveToElement:
            d += QStringLiteral("C ") + point(e) + QLatin1Char(' ') + point(path.elementAt(i + 1))
                + QLatin1Char(' ') + point(path.elementAt(i + 2)) + QLatin1Char(' ');
            i += 2;
            break;
        case QPainterPath::CurveToDataElement:
            break;
        }
    }
    if (open)
        d += QLatin1Char('Z');
    return d;
}

// A closed loop through the points of a smooth periodic curve, one cubic segment between
// neighbours, with tangents from the neighbours (a closed Catmull-Rom spline).
void addSmoothLoop(QPainterPath &path, const QList<QPointF> &pts)
{
    const qsizetype n = pts.size();
    path.moveTo(pts[0]);
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF &p0 = pts[(i + n - 1) % n], &p1 = pts[i], &p2 = pts[(i + 1) % n],
                      &p3 = pts[(i + 2) % n];
        path.cubicTo(p1 + (p2 - p0) / 6.0, p2 - (p3 - p1) / 6.0, p2);
    }
    path.closeSubpath();
}

// Circle of four cubic quarters.
void addCircle(QPainterPath &path, const QPointF &c, double r)
{
    const double k = kKappa * r;
    path.moveTo(c + QPointF(r, 0));
    path.cubicTo(c + QPointF(r, k), c + QPointF(k, r), c + QPointF(0, r));
    path.cubicTo(c + QPointF(-k, r), c + QPointF(-r, k), c + QPointF(-r, 0));
    path.cubicTo(c + QPointF(-r, -k), c + QPointF(-k, -r), c + QPointF(0, -r));
    path.cubicTo(c + QPointF(k, -r), c + QPointF(r, -k), c + QPointF(r, 0));
    path.closeSubpath();
}

// Rounded rectangle: straight sides and cubic quarter corners.
void addRoundedRect(QPainterPath &path, const QRectF &r, double radius)
{
    const double k = kKappa * radius;
    const double l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    path.moveTo(l + radius, t);
    path.lineTo(rt - radius, t);
    path.cubicTo(rt - radius + k, t, rt, t + radius - k, rt, t + radius);
    path.lineTo(rt, b - radius);
    path.cubicTo(rt, b - radius + k, rt - radius + k, b, rt - radius, b);
    path.lineTo(l + radius, b);
    path.cubicTo(l + radius - k, b, l, b - radius + k, l, b - radius);
    path.lineTo(l, t + radius);
    path.cubicTo(l, t + radius - k, l + radius - k, t, l + radius, t);
    path.closeSubpath();
}

// Obround slot of the given length and width along x or y.
void addSlot(QPainterPath &path, const QPointF &c, double length, double width, bool vertical)
{
    const double r = width / 2.0, half = length / 2.0;
    const QRectF box = vertical ? QRectF(c.x() - r, c.y() - half, width, length)
                                : QRectF(c.x() - half, c.y() - r, length, width);
    addRoundedRect(path, box, r * 0.999);
}

// Rose curve r(t) = a + b cos(lobes t) sampled at `samples` points and closed smoothly.
QList<QPointF> roseLoop(const QPointF &c, double a, double b, int lobes, int samples,
                        double phase = 0.0, double squash = 1.0)
{
    QList<QPointF> pts;
    for (int i = 0; i < samples; ++i) {
        const double t = 2.0 * kPi * i / samples;
        const double r = a + b * std::cos(lobes * t + phase);
        pts.append(c + QPointF(r * std::cos(t), squash * r * std::sin(t)));
    }
    return pts;
}

// An almond leaf along direction `angle`, from two cubic arcs.
void addLeaf(QPainterPath &path, const QPointF &c, double length, double width, double angle)
{
    const QTransform t = QTransform().translate(c.x(), c.y()).rotate(angle);
    const double h = length / 2.0, w = width * 0.66;
    path.moveTo(t.map(QPointF(-h, 0)));
    path.cubicTo(t.map(QPointF(-h / 2, -w)), t.map(QPointF(h / 2, -w)), t.map(QPointF(h, 0)));
    path.cubicTo(t.map(QPointF(h / 2, w)), t.map(QPointF(-h / 2, w)), t.map(QPointF(-h, 0)));
    path.closeSubpath();
}

// A scroll: a teardrop that curls round, as a smooth loop through a spiral and back.
QList<QPointF> scrollLoop(const QPointF &c, double size, double angle, bool mirror)
{
    QList<QPointF> pts;
    const int turns = 9;
    for (int i = 0; i <= turns; ++i) {
        const double t = 1.6 * kPi * i / turns;
        const double r = size * (1.0 - 0.55 * i / turns);
        pts.append(QPointF(r * std::cos(t), r * std::sin(t)));
    }
    for (int i = turns; i >= 0; --i) {
        const double t = 1.6 * kPi * i / turns;
        const double r = size * (1.0 - 0.55 * i / turns) - size * 0.28;
        pts.append(QPointF(r * std::cos(t), r * std::sin(t)));
    }
    const QTransform m = QTransform().translate(c.x(), c.y()).rotate(angle).scale(mirror ? -1 : 1, 1);
    for (QPointF &p : pts)
        p = m.map(p);
    return pts;
}

// One panel at (x, y): outline and cut-outs; `variant` changes the ornament from panel to panel.
QPainterPath panel(double x, double y, int variant)
{
    const double w = 141.0, h = 76.0;
    QPainterPath path;
    addRoundedRect(path, QRectF(x, y, w, h), 8.0);
    const QPointF centre(x + w / 2, y + h / 2);

    // Rosette: a lobed loop round a ring of small dots.
    const int lobes = 7 + variant;
    addSmoothLoop(path, roseLoop(centre, 22.0, 3.0, lobes, 6 * lobes, 0.3 * variant));
    // Medallions left and right of the rosette, with wavy edges.
    for (int side : {-1, 1}) {
        const QPointF m = centre + QPointF(side * 43.0, 0);
        addSmoothLoop(path, roseLoop(m, 11.0, 1.2, 12 + 2 * variant, 48 + 8 * variant, 0.0, 1.25));
    }
    // Corner scrolls.
    const QPointF corners[] = {{x + 17, y + 17}, {x + w - 17, y + 17}, {x + 17, y + h - 17},
                               {x + w - 17, y + h - 17}};
    for (int i = 0; i < 4; ++i)
        addSmoothLoop(path, scrollLoop(corners[i], 6.5, 90.0 * i + 15.0 * variant, i % 2 == 1));
    // A vine of leaves along the top and bottom edges.
    const int leaves = 9 + variant;
    for (int row : {0, 1}) {
        const double ly = row == 0 ? y + 7.0 : y + h - 7.0;
        for (int i = 0; i < leaves; ++i) {
            const double lx = x + 32.0 + (w - 64.0) * i / (leaves - 1);
            addLeaf(path, QPointF(lx, ly), 7.5, 3.2, (i % 2 == 0 ? 25.0 : -25.0) * (row ? -1 : 1));
        }
    }
    // Lacing slots along the short sides.
    for (int side : {0, 1}) {
        const double sx = side == 0 ? x + 4.5 : x + w - 4.5;
        for (int i = 0; i < 8; ++i)
            addSlot(path, QPointF(sx, y + 12.0 + i * 7.4), 4.0, 1.6, true);
    }
    // Dots beside the rosette and along the vine.
    const int dots = 14 + 2 * variant;
    for (int i = 0; i < dots; ++i) {
        const double t = 2.0 * kPi * (i + 0.5) / dots;
        // None above or below the rosette, where the vine's dots are.
        if (std::abs(std::sin(t)) < 0.75)
            addCircle(path, centre + QPointF(29.0 * std::cos(t), 29.0 * 0.9 * std::sin(t)), 0.8);
    }
    for (int row : {0, 1}) {
        for (int i = 0; i + 1 < leaves; ++i) {
            const double lx = x + 32.0 + (w - 64.0) * (i + 0.5) / (leaves - 1);
            addCircle(path, QPointF(lx, row == 0 ? y + 11.0 : y + h - 11.0), 0.7);
        }
    }
    return path;
}

// The dozen small parts, each with an id for its row, at (x, y).
QList<QPainterPath> smallParts(double x, double y)
{
    QList<QPainterPath> parts;
    const auto next = [&](double dx) {
        x += dx;
        return QPointF(x - dx / 2, y);
    };
    QPainterPath strap;
    addRoundedRect(strap, QRectF(x, y - 6, 58, 12), 5.9);
    addCircle(strap, QPointF(x + 8, y), 2.0);
    addCircle(strap, QPointF(x + 50, y), 2.0);
    parts.append(strap);
    x += 66;
    QPainterPath button;
    const QPointF b = next(24);
    addSmoothLoop(button, roseLoop(b, 8.0, 0.6, 10, 40));
    addCircle(button, b + QPointF(-2.4, 0), 1.1);
    addCircle(button, b + QPointF(2.4, 0), 1.1);
    parts.append(button);
    QPainterPath leaf;
    addLeaf(leaf, next(38), 30.0, 14.0, 0.0);
    parts.append(leaf);
    QPainterPath heart;
    const QPointF c = next(28);
    heart.moveTo(c + QPointF(0, 9));
    heart.cubicTo(c + QPointF(-14, -1), c + QPointF(-8, -13), c + QPointF(0, -5));
    heart.cubicTo(c + QPointF(8, -13), c + QPointF(14, -1), c + QPointF(0, 9));
    heart.closeSubpath();
    parts.append(heart);
    QPainterPath flower;
    addSmoothLoop(flower, roseLoop(next(28), 8.0, 3.0, 5, 30));
    parts.append(flower);
    QPainterPath tab;
    const QPointF t = next(32);
    tab.moveTo(t + QPointF(-12, -7));
    tab.lineTo(t + QPointF(5, -7));
    tab.cubicTo(t + QPointF(9.5, -7), t + QPointF(13, -3.5), t + QPointF(13, 0));
    tab.cubicTo(t + QPointF(13, 3.5), t + QPointF(9.5, 7), t + QPointF(5, 7));
    tab.lineTo(t + QPointF(-12, 7));
    tab.closeSubpath();
    addCircle(tab, t + QPointF(5, 0), 2.5);
    parts.append(tab);
    QPainterPath oval;
    addSmoothLoop(oval, roseLoop(next(28), 9.0, 0.0, 1, 16, 0.0, 0.62));
    parts.append(oval);
    QPainterPath ring;
    const QPointF r = next(26);
    addCircle(ring, r, 9.0);
    addCircle(ring, r, 5.0);
    parts.append(ring);
    QPainterPath crescent;
    const QPointF m = next(28);
    crescent.moveTo(m + QPointF(0, -10));
    crescent.cubicTo(m + QPointF(-14, -8), m + QPointF(-14, 8), m + QPointF(0, 10));
    crescent.cubicTo(m + QPointF(-7, 5), m + QPointF(-7, -5), m + QPointF(0, -10));
    crescent.closeSubpath();
    parts.append(crescent);
    QPainterPath drop;
    const QPointF d = next(24);
    drop.moveTo(d + QPointF(0, -11));
    drop.cubicTo(d + QPointF(4, -4), d + QPointF(8, 0), d + QPointF(7, 4));
    drop.cubicTo(d + QPointF(6, 11), d + QPointF(-6, 11), d + QPointF(-7, 4));
    drop.cubicTo(d + QPointF(-8, 0), d + QPointF(-4, -4), d + QPointF(0, -11));
    drop.closeSubpath();
    parts.append(drop);
    QPainterPath fob;
    const QPointF f = next(30);
    addRoundedRect(fob, QRectF(f.x() - 10, f.y() - 14, 20, 28), 9.9);
    addCircle(fob, f + QPointF(0, -8), 2.2);
    parts.append(fob);
    QPainterPath loop;
    const QPointF l = next(48);
    addRoundedRect(loop, QRectF(l.x() - 20, l.y() - 6, 40, 12), 5.9);
    addSlot(loop, l, 26.0, 4.0, false);
    parts.append(loop);
    return parts;
}

bool writeSvg(const QString &path, double width, double height, const QList<QPainterPath> &paths)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "mm\" height=\""
        << height << "mm\" viewBox=\"0 0 " << width << ' ' << height << "\">\n";
    for (const QPainterPath &p : paths)
        out << "  <path fill-rule=\"evenodd\" fill=\"none\" stroke=\"#000\" d=\"" << pathData(p)
            << "\"/>\n";
    out << "</svg>\n";
    out.flush();
    return file.error() == QFile::NoError;
}

QList<QPainterPath> ornamentCase()
{
    QList<QPainterPath> paths;
    for (int i = 0; i < 3; ++i)
        paths.append(panel(10.0 + i * 151.0, 10.0, i));
    paths.append(smallParts(10.0, 110.0));
    return paths;
}

// 89 glyphs: capitals, small letters, digits and 27 signs and capitals again, one path each.
QList<QPainterPath> letters()
{
    const QString text = QStringLiteral(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789&@?%$#QRSBGOPAaegk8RBDOpqd9");
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(100);
    font.setBold(true);
    QList<QPainterPath> paths;
    const int columns = 12;
    for (qsizetype i = 0; i < text.size() && paths.size() < 89; ++i) {
        QPainterPath glyph;
        glyph.addText(QPointF(20.0 + (i % columns) * 120.0, 120.0 + (i / columns) * 130.0), font,
                      text.mid(i, 1));
        paths.append(glyph);
    }
    return paths;
}

// A five-pointed star with rounded tips of radius `outer` about `c`, from cubic segments.
void addStar(QPainterPath &path, const QPointF &c, double outer, double inner, double phase)
{
    QList<QPointF> pts;
    for (int i = 0; i < 10; ++i) {
        const double t = phase + kPi * i / 5.0;
        const double r = i % 2 == 0 ? outer : inner;
        pts.append(c + QPointF(r * std::sin(t), -r * std::cos(t)));
        // Two points beside each tip round it off in the smooth loop.
        if (i % 2 == 0) {
            for (double side : {-0.06, 0.06})
                pts.append(c + QPointF(0.93 * outer * std::sin(t + side),
                                       -0.93 * outer * std::cos(t + side)));
        }
    }
    std::sort(pts.begin(), pts.end(), [&](const QPointF &a, const QPointF &b) {
        return std::atan2(a.x() - c.x(), c.y() - a.y()) < std::atan2(b.x() - c.x(), c.y() - b.y());
    });
    addSmoothLoop(path, pts);
}

// One badge at `c`: a scalloped rim, a central star, a ring of crescents and dots cut out.
QPainterPath badge(const QPointF &c, int variant)
{
    QPainterPath path;
    addSmoothLoop(path, roseLoop(c, 45.0, 1.2, 48 + 4 * variant, 192 + 16 * variant));
    addStar(path, c, 28.0, 12.0, 0.2 * variant);
    const int crescents = 14 + 2 * variant;
    for (int i = 0; i < crescents; ++i) {
        const double t = 2.0 * kPi * i / crescents;
        const QPointF m = c + QPointF(34.0 * std::cos(t), 34.0 * std::sin(t));
        QList<QPointF> pts = roseLoop(m, 3.2, 0.6, 3, 18, t, 0.7);
        addSmoothLoop(path, pts);
    }
    for (int i = 0; i < 32; ++i) {
        const double t = 2.0 * kPi * (i + 0.5) / 32;
        addCircle(path, c + QPointF(40.5 * std::cos(t), 40.5 * std::sin(t)), 0.6);
    }
    return path;
}

QList<QPainterPath> badgesCase()
{
    QList<QPainterPath> paths;
    paths.append(badge(QPointF(50, 50), 0));
    paths.append(badge(QPointF(150, 50), 1));
    QPainterPath star;
    addStar(star, QPointF(40, 125), 12.0, 5.2, 0.0);
    paths.append(star);
    QPainterPath flower;
    addSmoothLoop(flower, roseLoop(QPointF(90, 125), 9.0, 3.0, 7, 70));
    addCircle(flower, QPointF(90, 125), 1.2);
    paths.append(flower);
    QPainterPath wave;
    addSmoothLoop(wave, roseLoop(QPointF(150, 125), 11.0, 0.8, 14, 84, 0.0, 0.55));
    paths.append(wave);
    return paths;
}

// 2,500 rings as CIRCLE entities of an R12 drawing in millimetres.
bool writeRingsDxf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    QTextStream out(&file);
    out << "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
    for (int row = 0; row < 50; ++row) {
        for (int column = 0; column < 50; ++column) {
            for (double r : {15.0, 14.0}) {
                out << "0\nCIRCLE\n8\n0\n10\n" << number(20.0 + column * 35.0) << "\n20\n"
                    << number(20.0 + row * 35.0) << "\n30\n0.0\n40\n" << number(r) << "\n";
            }
        }
    }
    out << "0\nENDSEC\n0\nEOF\n";
    out.flush();
    return file.error() == QFile::NoError;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 2) {
        QTextStream(stderr) << "usage: detailedDrawings <folder>\n";
        return 1;
    }
    const QDir folder(args.at(1));
    for (const char *name : {"ornament", "letters", "badges", "rings"}) {
        if (!folder.mkpath(QString::fromLatin1(name)))
            return 2;
    }
    if (!writeSvg(folder.filePath(QStringLiteral("ornament/ornament case.svg")), 480.0, 150.0,
                  ornamentCase()))
        return 2;
    if (!writeSvg(folder.filePath(QStringLiteral("letters/letters.svg")), 1480.0, 1100.0,
                  letters()))
        return 2;
    if (!writeSvg(folder.filePath(QStringLiteral("badges/badges.svg")), 200.0, 145.0, badgesCase()))
        return 2;
    if (!writeRingsDxf(folder.filePath(QStringLiteral("rings/rings.dxf"))))
        return 2;
    return 0;
}
