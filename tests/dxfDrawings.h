// Small ASCII DXF drawings written by the import tests: a few entities, a header only where a
// test puts one in front.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace DxfDrawings {

inline QByteArray number(double v) { return QByteArray::number(v, 'g', 12); }

inline QByteArray circle(double x, double y, double r)
{
    return "0\nCIRCLE\n8\n0\n10\n" + number(x) + "\n20\n" + number(y) + "\n40\n" + number(r) + "\n";
}

inline QByteArray arc(double x, double y, double r, double from, double to)
{
    return "0\nARC\n8\n0\n10\n" + number(x) + "\n20\n" + number(y) + "\n40\n" + number(r) + "\n50\n"
           + number(from) + "\n51\n" + number(to) + "\n";
}

inline QByteArray line(double x1, double y1, double x2, double y2)
{
    return "0\nLINE\n8\n0\n10\n" + number(x1) + "\n20\n" + number(y1) + "\n11\n" + number(x2) + "\n21\n"
           + number(y2) + "\n";
}

// A closed light-weight polyline through the rectangle's four corners.
inline QByteArray rectangle(double x, double y, double w, double h)
{
    QByteArray out = "0\nLWPOLYLINE\n8\n0\n90\n4\n70\n1\n";
    const double xs[] = {x, x + w, x + w, x};
    const double ys[] = {y, y, y + h, y + h};
    for (int i = 0; i < 4; ++i)
        out += "10\n" + number(xs[i]) + "\n20\n" + number(ys[i]) + "\n";
    return out;
}

// The header of a drawing that says it is drawn in millimetres. A drawing without one is read
// in millimetres too, but its parts then say that it named no unit.
inline QByteArray millimetres() { return "0\nSECTION\n2\nHEADER\n9\n$INSUNITS\n70\n4\n0\nENDSEC\n"; }

inline QByteArray drawing(const QByteArray &entities, const QByteArray &blocks = {})
{
    QByteArray out;
    if (!blocks.isEmpty())
        out += "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n";
    return out + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

inline QByteArray block(const char *name, const QByteArray &entities)
{
    return QByteArray("0\nBLOCK\n8\n0\n2\n") + name + "\n70\n0\n10\n0\n20\n0\n" + entities + "0\nENDBLK\n8\n0\n";
}

inline bool write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace DxfDrawings
