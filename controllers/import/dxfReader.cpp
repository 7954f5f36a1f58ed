// The DXF reader's driver: opens the file, walks its sections and hands complete records on.
#include "dxfReader.h"
#include "dxfReaderGroups.h"
#include "importCancel.h"

#include <QFile>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

using DxfRead::Group;
using DxfRead::GroupStream;
using DxfRead::Record;

// More groups than this in one entity is taken as a damaged file rather than a drawing.
constexpr size_t kMaxGroupsPerRecord = 8'000'000;
// The fewest bytes a group takes: a code and a value of one character each on their own lines in
// ASCII, a two-byte code and a one-byte value in binary.
constexpr size_t kMinGroupBytes = 3;

// Reads a file section by section. Holds one look-ahead group: the (0, type) that starts the next
// record. All state belongs to the one read.
class SectionReader {
public:
    // `dataSize` is the size of the file in bytes.
    SectionReader(GroupStream &stream, DRW_Interface *receiver, bool applyExt, qsizetype dataSize)
        : m_stream(stream), m_mostGroups(size_t(std::max<qsizetype>(dataSize, 0)) / kMinGroupBytes)
    {
        m_context.receiver = receiver;
        m_context.decoder = &m_decoder;
        m_context.applyExt = applyExt;
    }

    // True when the file was read up to its EOF marker without a damaged group.
    bool run()
    {
        const bool complete = walkSections() && m_sawEof && !m_stream.failed();
        if (m_stream.failedOnValue() && m_problem.kind == DxfReadProblem::None) {
            m_problem.kind = DxfReadProblem::NotANumber;
            m_problem.code = m_stream.badGroup().code;
            m_problem.text = m_stream.badGroup().text;
            placeProblem();
        }
        return complete && m_problem.kind == DxfReadProblem::None;
    }

    const DxfReadProblem &problem() const { return m_problem; }

private:
    bool walkSections()
    {
        if (!advance())
            return !m_stream.failed();
        while (true) {
            if (m_look.code != 0) {
                if (!advance())
                    return false;
                continue;
            }
            if (m_look.text == "EOF")
                return true;
            if (m_look.text != "SECTION") {
                if (!skipRecord())
                    return finishedCleanly();
                continue;
            }
            if (!advance())
                return false;
            std::string name;
            if (m_look.code == 2) {
                name = m_look.text;
                if (!advance())
                    return false;
            }
            bool ok = true;
            if (name == "HEADER")
                ok = readHeader();
            else if (name == "TABLES")
                ok = readTables();
            else if (name == "BLOCKS")
                ok = readEntities(true);
            else if (name == "ENTITIES")
                ok = readEntities(false);
            else
                ok = skipSection();
            if (!ok)
                return false;
        }
    }

    bool advance()
    {
        // A cancelled import reads no further: the file then ends here, incomplete.
        if (m_checkpoint.stop()) {
            m_hasLook = false;
            return false;
        }
        m_hasLook = m_stream.next(&m_look);
        if (m_hasLook && m_look.code == 0 && m_look.text == "EOF")
            m_sawEof = true;
        return m_hasLook;
    }

    bool finishedCleanly() const { return !m_stream.failed(); }

    // Reads the record that starts at the look-ahead (0, type) group. Returns false when the stream
    // ends before the next record starts: the record is then incomplete and must not be used.
    bool readRecord(Record *record)
    {
        m_recordType = m_look.text;
        m_recordAt = m_look.at;
        record->type = m_look.text;
        record->groups.clear();
        while (advance()) {
            if (m_look.code == 0)
                return true;
            if (record->groups.size() >= kMaxGroupsPerRecord)
                return false;
            if (m_look.code == 90 && record->type == "LWPOLYLINE")
                reserveVertexGroups(record, m_look.integer);
            record->groups.push_back(m_look);
        }
        return false;
    }

    // A polyline gives its vertex count before its vertices, two groups or more each: room for
    // them at once, rather than growing a table of millions of groups step by step. A count that
    // the rest of the file cannot hold reserves no more than the file could.
    void reserveVertexGroups(Record *record, std::int64_t vertices)
    {
        if (vertices <= 0)
            return;
        // Besides the vertices, a few groups of the polyline itself may still follow.
        constexpr size_t kLaterGroups = 64;
        const size_t vertexGroups = 2 * size_t(std::min<std::int64_t>(vertices, kMaxGroupsPerRecord));
        const size_t wanted =
            std::min({record->groups.size() + vertexGroups + kLaterGroups, kMaxGroupsPerRecord, m_mostGroups});
        if (wanted > record->groups.capacity())
            record->groups.reserve(wanted);
    }

    bool skipRecord()
    {
        while (advance())
            if (m_look.code == 0)
                return true;
        return false;
    }

    // Leaves the look-ahead on the group after (0, ENDSEC).
    bool skipSection()
    {
        while (!(m_look.code == 0 && (m_look.text == "ENDSEC" || m_look.text == "EOF")))
            if (!advance())
                return false;
        return m_look.text == "EOF" || advance() || finishedCleanly();
    }

    bool readHeader()
    {
        DRW_Header header;
        std::string current;
        while (!(m_look.code == 0)) {
            if (m_look.code == 9) {
                current = m_look.text;
                m_recordType = current;
                m_recordAt = m_look.at;
            } else if (!current.empty()) {
                addHeaderValue(&header, current, m_look);
            }
            if (!advance())
                return false;
        }
        std::string text;
        if (header.getString("$ACADVER", &text))
            m_decoder.setVersion(text);
        if (header.getString("$DWGCODEPAGE", &text))
            m_decoder.setCodePage(text);
        m_context.receiver->addHeader(header);
        return skipSection();
    }

    static void addHeaderValue(DRW_Header *header, const std::string &name, const Group &g)
    {
        auto found = header->vars.find(name);
        if (found != header->vars.end()) {
            DRW_Variant &v = found->second;
            // Later groups of a point variable fill its y and z.
            if (v.type == DRW_Variant::Coord && g.code == v.code + 10)
                v.coord.y = g.real;
            else if (v.type == DRW_Variant::Coord && g.code == v.code + 20)
                v.coord.z = g.real;
            return;
        }
        DRW_Variant v;
        v.code = g.code;
        switch (DxfRead::valueTypeOf(g.code)) {
        case DxfRead::ValueType::Double:
            if (g.code >= 10 && g.code <= 19) {
                v.type = DRW_Variant::Coord;
                v.coord.x = g.real;
            } else {
                v.type = DRW_Variant::Double;
                v.real = g.real;
            }
            break;
        case DxfRead::ValueType::Int16:
        case DxfRead::ValueType::Int32:
        case DxfRead::ValueType::Int64:
        case DxfRead::ValueType::Bool:
            v.type = DRW_Variant::Integer;
            v.integer = g.integer;
            v.real = g.real;
            break;
        default:
            v.type = DRW_Variant::String;
            v.text = g.text;
            break;
        }
        header->vars.emplace(name, v);
    }

    bool readTables()
    {
        Record record;
        std::string table;
        while (true) {
            if (m_look.code != 0) {
                if (!advance())
                    return false;
                continue;
            }
            if (m_look.text == "ENDSEC")
                return advance() || finishedCleanly();
            if (m_look.text == "EOF")
                return true;
            if (!readRecord(&record))
                return false;
            if (record.type == "TABLE") {
                table.clear();
                for (const Group &g : record.groups)
                    if (g.code == 2) {
                        table = g.text;
                        break;
                    }
            } else if (record.type == "ENDTAB") {
                table.clear();
            } else if (!table.empty()) {
                DxfRead::deliverTableEntry(record.type, record, m_context);
            }
        }
    }

    // Entities up to ENDSEC; in the BLOCKS section also BLOCK and ENDBLK boundaries.
    bool readEntities(bool blocksSection)
    {
        Record record;
        bool blockOpen = false;
        while (true) {
            if (m_look.code != 0) {
                if (!advance())
                    return false;
                continue;
            }
            if (m_look.text == "ENDSEC" || m_look.text == "EOF") {
                if (blockOpen)
                    m_context.receiver->endBlock();
                return m_look.text == "EOF" || advance() || finishedCleanly();
            }
            if (!readRecord(&record))
                return false;
            if (!usable(record))
                return false;
            if (blocksSection && record.type == "BLOCK") {
                if (blockOpen)
                    m_context.receiver->endBlock();
                m_context.receiver->addBlock(DxfRead::makeBlock(record, m_decoder));
                blockOpen = true;
            } else if (blocksSection && record.type == "ENDBLK") {
                if (blockOpen)
                    m_context.receiver->endBlock();
                blockOpen = false;
            } else if (record.type == "POLYLINE") {
                if (!readPolyline(record))
                    return false;
            } else {
                DxfRead::deliverEntity(record, m_context);
            }
        }
    }

    // A POLYLINE and its VERTEX records up to SEQEND (or up to the next other entity when a writer
    // left SEQEND out). Delivered only when complete.
    bool readPolyline(const Record &polyline)
    {
        std::vector<Record> vertices;
        while (m_look.code == 0 && m_look.text == "VERTEX") {
            vertices.emplace_back();
            if (!readRecord(&vertices.back()) || !usable(vertices.back()))
                return false;
        }
        if (m_look.code == 0 && m_look.text == "SEQEND") {
            Record seqend;
            if (!readRecord(&seqend))
                return false;
        }
        DxfRead::deliverPolyline(polyline, vertices, m_context);
        return true;
    }

    // False, with the problem noted, when the record's values cannot make its geometry; the
    // read stops there, as at a damaged group.
    bool usable(const Record &record)
    {
        const DxfReadProblem problem = DxfRead::entityProblem(record);
        if (problem.kind == DxfReadProblem::None)
            return true;
        m_problem = problem;
        placeProblem();
        return false;
    }

    void placeProblem()
    {
        m_problem.entity = m_recordType;
        m_problem.at = m_recordAt;
        m_problem.binary = m_stream.binary();
    }

    GroupStream &m_stream;
    size_t m_mostGroups; // the most groups the file can hold
    DxfReadProblem m_problem;
    std::string m_recordType;
    std::int64_t m_recordAt = 0;
    DxfRead::TextDecoder m_decoder;
    DxfRead::EntityContext m_context;
    Group m_look;
    bool m_hasLook = false;
    bool m_sawEof = false;
    ImportCancel::Checkpoint m_checkpoint;
};

}

dxfRW::dxfRW(const char *fileName) : m_fileName(fileName ? fileName : "") {}

bool dxfRW::read(DRW_Interface *receiver, bool applyExt)
{
    QFile file(QString::fromLocal8Bit(m_fileName.c_str()));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = file.readAll();
    m_problem = {};
    return readData(data, receiver, applyExt, &m_problem);
}

bool dxfRW::readData(const QByteArray &data, DRW_Interface *receiver, bool applyExt, DxfReadProblem *problem)
{
    if (!receiver)
        return false;
    try {
        std::unique_ptr<GroupStream> stream =
            DxfRead::isBinaryDxf(data) ? DxfRead::makeBinaryStream(data) : DxfRead::makeAsciiStream(data);
        SectionReader reader(*stream, receiver, applyExt, data.size());
        const bool complete = reader.run();
        if (problem)
            *problem = reader.problem();
        return complete;
    } catch (const std::exception &) {
        // Only allocation failure can get here; what was delivered stays delivered.
        return false;
    }
}

bool DRW_Header::getInteger(const std::string &name, std::int64_t *out) const
{
    auto it = vars.find(name);
    if (it == vars.end())
        return false;
    if (it->second.type == DRW_Variant::Integer) {
        *out = it->second.integer;
        return true;
    }
    // A code written as a real: only a value that an integer holds is taken (a NaN or 1e300
    // would not convert), and it is read as the integer it is written as.
    const double real = it->second.real;
    if (it->second.type != DRW_Variant::Double || !(std::abs(real) < 9.0e18) || real != std::trunc(real))
        return false;
    *out = static_cast<std::int64_t>(real);
    return true;
}

bool DRW_Header::getDouble(const std::string &name, double *out) const
{
    auto it = vars.find(name);
    if (it == vars.end() || (it->second.type != DRW_Variant::Integer && it->second.type != DRW_Variant::Double))
        return false;
    *out = it->second.real;
    return true;
}

bool DRW_Header::getCoord(const std::string &name, DRW_Coord *out) const
{
    auto it = vars.find(name);
    if (it == vars.end() || it->second.type != DRW_Variant::Coord)
        return false;
    *out = it->second.coord;
    return true;
}

bool DRW_Header::getString(const std::string &name, std::string *out) const
{
    auto it = vars.find(name);
    if (it == vars.end() || it->second.type != DRW_Variant::String)
        return false;
    *out = it->second.text;
    return true;
}
