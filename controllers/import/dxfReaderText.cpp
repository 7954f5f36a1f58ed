// Text decoding of DXF strings and the object-coordinate-system rule of the DXF reader.
#include "dxfReaderGroups.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>
#include <cctype>
#include <cmath>

namespace DxfRead {

namespace {

// $DWGCODEPAGE names ("ANSI_1252", "DOS437", ...) to the codec names Qt knows.
QByteArray codecNameFor(const std::string &codePage)
{
    // Trimming and upper-casing let the comparisons below match whatever the case of the name, so
    // "ansi_1252" is treated as ANSI_1252.
    QByteArray cp = QByteArray::fromStdString(codePage).trimmed().toUpper();
    if (cp.startsWith("ANSI_")) {
        const QByteArray number = cp.mid(5);
        if (number == "932")
            return "Shift_JIS";
        if (number == "936")
            return "GBK";
        if (number == "949")
            return "windows-949";
        if (number == "950")
            return "Big5";
        return "windows-" + number;
    }
    // DOS437 becomes IBM437.
    if (cp.startsWith("DOS"))
        return "IBM" + cp.mid(3);
    if (cp.startsWith("ISO8859-"))
        return "ISO-8859-" + cp.mid(8);
    if (cp == "UTF8" || cp == "UTF-8")
        return "UTF-8";
    // Names not listed above pass through for Qt to judge; decode falls back to Latin-1 when there
    // is no such codec.
    return cp;
}

// The cast matters: isxdigit is undefined for negative values, which a plain char above 0x7F can
// have.
bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

void appendUtf8(std::string *out, char32_t cp)
{
    const QString s = QString::fromUcs4(&cp, 1);
    out->append(s.toUtf8().toStdString());
}

// \U+XXXX escapes (four hex digits) become the character they name.
std::string expandUnicodeEscapes(const std::string &s)
{
    if (s.find("\\U+") == std::string::npos && s.find("\\u+") == std::string::npos)
        return s;
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // The bound on i + 6 keeps the fourth digit inside the string; a shorter or malformed
        // escape is copied as it stands.
        if (s[i] == '\\' && i + 6 < s.size() && (s[i + 1] == 'U' || s[i + 1] == 'u') && s[i + 2] == '+'
            && isHex(s[i + 3]) && isHex(s[i + 4]) && isHex(s[i + 5]) && isHex(s[i + 6])) {
            const char32_t cp = static_cast<char32_t>(std::stoul(s.substr(i + 3, 4), nullptr, 16));
            // Zero and the surrogate range are not characters on their own, so these escapes stay
            // in the text literally.
            if (cp != 0 && (cp < 0xD800 || cp > 0xDFFF)) {
                appendUtf8(&out, cp);
                // Six here and one from the loop step past the seven characters of the escape.
                i += 6;
                continue;
            }
        }
        out.push_back(s[i]);
    }
    return out;
}

bool isAscii(const std::string &s)
{
    for (unsigned char c : s)
        if (c >= 0x80)
            return false;
    return true;
}

}

void TextDecoder::setCodePage(const std::string &codePage) { m_codePage = codePage; }

// The digits compare as text, which is right for four of them: AC1018 is below the limit, AC1032
// above. A short string, or one without AC, leaves decoding to the code page.
void TextDecoder::setVersion(const std::string &acadVer)
{
    // AC1021 (AutoCAD 2007) and later store text as UTF-8.
    m_unicodeFile = acadVer.size() >= 6 && acadVer.compare(0, 2, "AC") == 0 && acadVer.substr(2) >= "1021";
}

// Escapes are expanded only after the bytes are decoded: in code pages such as Shift_JIS the
// second byte of a character can equal a backslash, and the expansion appends UTF-8, which must
// not mix with undecoded bytes.
std::string TextDecoder::decode(const std::string &raw) const
{
    if (isAscii(raw))
        return expandUnicodeEscapes(raw);
    QString text;
    const QByteArray bytes = QByteArray::fromStdString(raw);
    if (m_unicodeFile) {
        text = QString::fromUtf8(bytes);
    } else {
        QStringDecoder decoder(m_codePage.empty() ? QByteArray("windows-1252") : codecNameFor(m_codePage));
        // Latin-1 gives every byte a character, so an unknown code page still yields text.
        if (decoder.isValid())
            text = decoder.decode(bytes);
        else
            text = QString::fromLatin1(bytes);
    }
    return expandUnicodeEscapes(text.toStdString());
}

bool isWorldExtrusion(const DRW_Coord &n)
{
    // The length of n does not matter: (0, 0, 5) counts as world, while (0, 0, -1) does not.
    return std::fabs(n.x) < 1e-12 && std::fabs(n.y) < 1e-12 && n.z > 0.0;
}

DRW_Coord ocsToWorld(const DRW_Coord &nIn, const DRW_Coord &p)
{
    const double len = std::sqrt(nIn.x * nIn.x + nIn.y * nIn.y + nIn.z * nIn.z);
    // Written negated so that a NaN length is caught too; without a usable normal the point is
    // returned unchanged.
    if (!(len > 1e-12) || !std::isfinite(len))
        return p;
    const DRW_Coord n(nIn.x / len, nIn.y / len, nIn.z / len);
    auto cross = [](const DRW_Coord &a, const DRW_Coord &b) {
        return DRW_Coord(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
    };
    // The arbitrary-axis rule: the OCS x axis is world Y x N when N is close to the world z axis,
    // else world Z x N.
    DRW_Coord ax = (std::fabs(n.x) < 1.0 / 64.0 && std::fabs(n.y) < 1.0 / 64.0) ? cross({0, 1, 0}, n)
                                                                              : cross({0, 0, 1}, n);
    // This cannot be zero: the first choice of axis gives a length near 1, the second at least
    // 1/64.
    const double axLen = std::sqrt(ax.x * ax.x + ax.y * ax.y + ax.z * ax.z);
    ax = DRW_Coord(ax.x / axLen, ax.y / axLen, ax.z / axLen);
    const DRW_Coord ay = cross(n, ax);
    // With N = (0, 0, -1), ax is (-1, 0, 0) and ay is (0, 1, 0), so (2, 3, 4) becomes (-2, 3, -4).
    return DRW_Coord(p.x * ax.x + p.y * ay.x + p.z * n.x, p.x * ax.y + p.y * ay.y + p.z * n.y,
                     p.x * ax.z + p.y * ay.z + p.z * n.z);
}

}
