// The group stream of ASCII DXF files, and the group code value types both file forms share.
#include "dxfReaderGroups.h"

#include <charconv>
#include <cmath>

namespace DxfRead {

// Both streams ask this how to read the value after a code, so changing a range also changes how
// many bytes the binary stream consumes. The ranges do not overlap, so their order is free: 1004
// gives Binary while its neighbours 1003 and 1005 give String.
ValueType valueTypeOf(int code)
{
    struct Range { int first, last; ValueType type; };
    static constexpr Range ranges[] = {
        {0, 9, ValueType::String},       {10, 59, ValueType::Double},     {60, 79, ValueType::Int16},
        {90, 99, ValueType::Int32},      {100, 109, ValueType::String},   {110, 149, ValueType::Double},
        {160, 169, ValueType::Int64},    {170, 179, ValueType::Int16},    {210, 239, ValueType::Double},
        {270, 289, ValueType::Int16},    {290, 299, ValueType::Bool},     {300, 309, ValueType::String},
        {310, 319, ValueType::Binary},   {320, 369, ValueType::String},   {370, 389, ValueType::Int16},
        {390, 399, ValueType::String},   {400, 409, ValueType::Int16},    {410, 419, ValueType::String},
        {420, 429, ValueType::Int32},    {430, 439, ValueType::String},   {440, 459, ValueType::Int32},
        {460, 469, ValueType::Double},   {470, 481, ValueType::String},   {999, 1003, ValueType::String},
        {1004, 1004, ValueType::Binary}, {1005, 1009, ValueType::String}, {1010, 1059, ValueType::Double},
        {1060, 1070, ValueType::Int16},  {1071, 1071, ValueType::Int32},
    };
    for (const Range &r : ranges)
        if (code >= r.first && code <= r.last)
            return r.type;
    // Codes outside the published ranges carry text in ASCII files; the binary stream rejects them.
    return ValueType::Binary;
}

namespace {

// The result is a view into the same bytes, valid only as long as the input is; a line of blanks
// gives an empty view.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// std::from_chars takes neither leading blanks nor a plus sign, so both go first. The whole text
// must be a number: "12abc" returns false yet leaves 12 in *out, so the value counts only after
// true.
bool parseInteger(std::string_view s, std::int64_t *out)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    if (ec == std::errc() && end == s.data() + s.size())
        return true;
    // Some writers put integers as "1.0".
    double d = 0.0;
    auto [dend, dec] = std::from_chars(s.data(), s.data() + s.size(), d);
    // The limit keeps the cast below inside the 64-bit range. The fraction is cut off, so "2.7"
    // gives 2.
    if (dec != std::errc() || dend != s.data() + s.size() || !std::isfinite(d) || std::fabs(d) > 9.0e18)
        return false;
    *out = static_cast<std::int64_t>(d);
    return true;
}

bool parseDouble(std::string_view s, double *out)
{
    s = trimmed(s);
    if (!s.empty() && s.front() == '+')
        s.remove_prefix(1);
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), *out);
    // std::from_chars also accepts "inf" and "nan", which must not reach the geometry.
    return ec == std::errc() && end == s.data() + s.size() && std::isfinite(*out);
}

class AsciiStream final : public GroupStream {
public:
    explicit AsciiStream(const QByteArray &data) : m_data(data)
    {
        // Left in place, the byte order mark would stick to the first code and make it unparsable.
        if (m_data.startsWith("\xEF\xBB\xBF"))
            m_pos = 3;
    }

    bool next(Group *group) override
    {
        if (m_failed)
            return false;
        std::string_view codeLine;
        do {
            if (!nextLine(&codeLine))
                return false; // a clean end between groups (blank lines at the end included)
        } while (trimmed(codeLine).empty());
        // Taken before the value line is read, so that a group is located by the line of its code.
        const std::int64_t codeAt = m_line;
        std::int64_t code = 0;
        std::string_view valueLine;
        // The file ending before a code is a clean end, but ending between a code and its value is
        // a failure. The value line is not skipped when blank, because an empty string is a valid
        // value.
        if (!parseInteger(codeLine, &code) || code < -10 || code > 1071 || !nextLine(&valueLine)) {
            m_failed = true;
            return false;
        }
        // The caller's group may still hold the previous one, so every field is set again before
        // the value is read.
        group->code = static_cast<int>(code);
        group->text.clear();
        group->real = 0.0;
        group->integer = 0;
        group->at = codeAt;
        switch (valueTypeOf(group->code)) {
        case ValueType::Double:
            if (!parseDouble(valueLine, &group->real))
                failOnValue(*group, std::string(trimmed(valueLine)));
            break;
        case ValueType::Int16:
        case ValueType::Int32:
        case ValueType::Int64:
        case ValueType::Bool:
            if (!parseInteger(valueLine, &group->integer))
                failOnValue(*group, std::string(trimmed(valueLine)));
            // Integers are mirrored in real, so a reader that takes g.real works for integer codes
            // too.
            group->real = static_cast<double>(group->integer);
            break;
        case ValueType::String:
        case ValueType::Binary:
            // Only the carriage return is dropped; blanks around a string belong to its text.
            if (!valueLine.empty() && valueLine.back() == '\r')
                valueLine.remove_suffix(1);
            group->text.assign(valueLine);
            break;
        }
        return !m_failed;
    }

    bool binary() const override { return false; }

private:
    bool nextLine(std::string_view *line)
    {
        if (m_pos >= m_data.size())
            return false;
        const qsizetype end = m_data.indexOf('\n', m_pos);
        const qsizetype stop = end < 0 ? m_data.size() : end;
        *line = std::string_view(m_data.constData() + m_pos, static_cast<size_t>(stop - m_pos));
        // For a last line without a line feed this lands one past the size, which the test above
        // takes as the end. "0\nEOF\n" gives two lines and no empty third one.
        m_pos = stop + 1;
        ++m_line;
        return true;
    }

    // Held by reference: the array must outlive the stream and stay unchanged.
    const QByteArray &m_data;
    qsizetype m_pos = 0;
    std::int64_t m_line = 0; // lines read so far: the number of the last one
};

}

std::unique_ptr<GroupStream> makeAsciiStream(const QByteArray &data)
{
    return std::make_unique<AsciiStream>(data);
}

}
