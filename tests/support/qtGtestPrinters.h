// Readable GoogleTest failure output for the Qt value types the tests compare.
// Force-included into every test translation unit.
#pragma once

#include <QByteArray>
#include <QList>
#include <QPointF>
#include <QPolygonF>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest finds these overloads by argument-dependent lookup, so they stay in the Qt types' own
// namespace. The two list printers call the element printers, which must be declared above them.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QByteArray &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
// The stream's precision applies: at the default six significant digits, 1000.0001 prints as 1000.
inline void PrintTo(const QPointF &p, std::ostream *os) { *os << '(' << p.x() << ", " << p.y() << ')'; }
inline void PrintTo(const QRectF &r, std::ostream *os)
{
    *os << "QRectF(" << r.x() << ", " << r.y() << ' ' << r.width() << 'x' << r.height() << ')';
}
// An empty polygon prints as [].
inline void PrintTo(const QPolygonF &polygon, std::ostream *os)
{
    *os << '[';
    for (qsizetype i = 0; i < polygon.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(polygon[i], os);
    }
    *os << ']';
}
// Quoted elements keep an empty list, {}, distinct from a list of one empty string, {""}.
inline void PrintTo(const QStringList &list, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (i)
            *os << ", ";
        PrintTo(list[i], os);
    }
    *os << '}';
}
