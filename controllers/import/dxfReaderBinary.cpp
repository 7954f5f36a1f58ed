// The group stream of binary DXF files: 1-byte group codes (R12) or 2-byte codes (R13 and later).
#include "dxfReaderGroups.h"

#include <cmath>
#include <cstring>

namespace DxfRead {

namespace {

constexpr char kSentinel[] = "AutoCAD Binary DXF\r\n\x1a";
constexpr qsizetype kSentinelSize = sizeof(kSentinel); // the terminating zero belongs to it

class BinaryStream final : public GroupStream {
public:
    // Reading starts at byte 22, right behind the sentinel, without checking that it is there;
    // isBinaryDxf is the test for that. Shorter data makes the first next return false.
    explicit BinaryStream(const QByteArray &data) : m_data(data), m_pos(kSentinelSize)
    {
        // The first group is (0, "SECTION"): a zero code of one byte is followed by the 'S'
        // directly, a code of two bytes by a second zero byte.
        m_twoByteCodes = m_data.size() > m_pos + 1 && m_data[m_pos + 1] == '\0';
    }

    bool next(Group *group) override
    {
        // Data that ends exactly between two groups is a clean end and does not set m_failed;
        // running out inside a group goes through fail.
        if (m_failed || m_pos >= m_data.size())
            return false;
        // Positions are byte offsets here, where the ASCII stream gives line numbers.
        const std::int64_t groupAt = m_pos;
        int code = 0;
        if (m_twoByteCodes) {
            if (!readInt(2, &code))
                return fail();
        } else {
            code = static_cast<unsigned char>(m_data[m_pos++]);
            // In one-byte files 255 is an escape for larger codes: the bytes 255, 0xE9, 0x03 give
            // code 0x03E9, which is 1001.
            if (code == 255 && !readInt(2, &code))
                return fail();
        }
        group->code = code;
        group->text.clear();
        group->real = 0.0;
        group->integer = 0;
        group->at = groupAt;
        switch (valueTypeOf(code)) {
        case ValueType::String:
            return readString(&group->text) || fail();
        case ValueType::Double:
            if (!readDouble(&group->real)) {
                // readDouble fails both on missing bytes and on a value that is not finite. The
                // code takes at most three bytes, so more than eight consumed means the double
                // itself was read and its value can be named.
                if (m_pos - groupAt > 8)
                    failOnValue(*group, std::isnan(group->real) ? "nan" : group->real < 0 ? "-inf" : "inf");
                return fail();
            }
            return true;
        case ValueType::Int16:
            return readInteger(2, group) || fail();
        case ValueType::Int32:
            return readInteger(4, group) || fail();
        case ValueType::Int64:
            return readInteger(8, group) || fail();
        case ValueType::Bool:
            return readInteger(1, group) || fail();
        case ValueType::Binary:
            // 310-319 and 1004 carry a length byte and that many bytes; any other code is not DXF.
            if (!((code >= 310 && code <= 319) || code == 1004) || m_pos >= m_data.size())
                return fail();
            {
                const qsizetype length = static_cast<unsigned char>(m_data[m_pos++]);
                if (m_data.size() - m_pos < length)
                    return fail();
                group->text.assign(m_data.constData() + m_pos, static_cast<size_t>(length));
                m_pos += length;
            }
            return true;
        }
        return fail();
    }

    bool binary() const override { return true; }

private:
    // Returns false so that a read can be written as "read || fail()"; once set, m_failed makes
    // every later next return false.
    bool fail()
    {
        m_failed = true;
        return false;
    }

    bool readInt(int bytes, int *out)
    {
        std::int64_t v = 0;
        if (!readSigned(bytes, &v))
            return false;
        *out = static_cast<int>(v);
        return true;
    }

    // Little-endian, sign-extended.
    bool readSigned(int bytes, std::int64_t *out)
    {
        if (m_data.size() - m_pos < bytes)
            return false;
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= std::uint64_t(static_cast<unsigned char>(m_data[m_pos + i])) << (8 * i);
        m_pos += bytes;
        // The bytes FF FF give v = 0xFFFF with bit 15 set, and filling the bits above makes it -1.
        // Eight bytes are left out because shifting a 64-bit value by 64 is undefined.
        if (bytes < 8 && (v >> (8 * bytes - 1)) & 1u)
            v |= ~std::uint64_t(0) << (8 * bytes);
        *out = static_cast<std::int64_t>(v);
        return true;
    }

    bool readInteger(int bytes, Group *group)
    {
        if (!readSigned(bytes, &group->integer))
            return false;
        group->real = static_cast<double>(group->integer);
        return true;
    }

    // Stores the value even when it is not finite, because next needs it to name the problem.
    bool readDouble(double *out)
    {
        std::int64_t bits = 0;
        if (!readSigned(8, &bits))
            return false;
        std::memcpy(out, &bits, sizeof(double));
        return std::isfinite(*out);
    }

    bool readString(std::string *out)
    {
        // A string without its terminating zero is a truncated file. The position moves past the
        // zero, so an empty string still consumes one byte.
        const qsizetype end = m_data.indexOf('\0', m_pos);
        if (end < 0)
            return false;
        out->assign(m_data.constData() + m_pos, static_cast<size_t>(end - m_pos));
        m_pos = end + 1;
        return true;
    }

    // Held by reference: the array must outlive the stream.
    const QByteArray &m_data;
    qsizetype m_pos;
    bool m_twoByteCodes = false;
};

}

bool isBinaryDxf(const QByteArray &data)
{
    // The size is tested first so that memcmp never reads past the end of a short file.
    return data.size() >= kSentinelSize && std::memcmp(data.constData(), kSentinel, kSentinelSize) == 0;
}

std::unique_ptr<GroupStream> makeBinaryStream(const QByteArray &data)
{
    return std::make_unique<BinaryStream>(data);
}

}
