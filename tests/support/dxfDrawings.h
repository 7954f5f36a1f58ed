// Small ASCII DXF drawings written by the import tests: a few entities, a header only where a
// test puts one in front; and the same groups in the binary form.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>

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

// The groups of an ASCII drawing written as a binary DXF with two-byte group codes, each value
// in the type its code carries. Reals are converted with strtod, so "NaN" and "inf" become those
// values as a binary file can hold them. Only the codes these drawings use are known: strings
// 0-9, reals 10-59, 16-bit integers 60-79, 32-bit integers 90-99.
inline QByteArray binaryDrawing(const QByteArray &ascii)
{
    QByteArray out("AutoCAD Binary DXF\r\n\x1a", 22);
    const QList<QByteArray> lines = ascii.split('\n');
    const auto little = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.append(char((v >> (8 * i)) & 0xff));
    };
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        const int code = lines[i].trimmed().toInt();
        const QByteArray value = lines[i + 1];
        little(std::uint64_t(code), 2);
        if (code >= 10 && code <= 59) {
            const double real = std::strtod(value.constData(), nullptr);
            std::uint64_t bits = 0;
            std::memcpy(&bits, &real, sizeof real);
            little(bits, 8);
        } else if (code >= 60 && code <= 79) {
            little(std::uint64_t(value.toLongLong()), 2);
        } else if (code >= 90 && code <= 99) {
            little(std::uint64_t(value.toLongLong()), 4);
        } else {
            out.append(value).append('\0');
        }
    }
    return out;
}

inline bool write(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
}

} // namespace DxfDrawings
