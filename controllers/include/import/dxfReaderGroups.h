// Internals of the DXF reader: the group stream of ASCII and binary files and the record builders.
#pragma once

#include "dxfEntities.h"
#include "dxfReader.h"

#include <QByteArray>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace DxfRead {

enum class ValueType { String, Double, Int16, Int32, Int64, Bool, Binary };

// The value type a group code carries, from the DXF group code ranges.
ValueType valueTypeOf(int code);

// One group: its code and its value; text holds the raw text of string values (before decoding).
struct Group {
    int code = -1;
    std::string text;
    double real = 0.0;
    std::int64_t integer = 0;
    std::int64_t at = 0; // where the group starts: its code's line (ASCII) or byte offset (binary)
};

// A source of groups over a whole file held in memory. next() returns false at the end of the data
// and when a group is malformed or truncated; failed() tells the two apart.
class GroupStream {
public:
    virtual ~GroupStream() = default;
    virtual bool next(Group *group) = 0;
    bool failed() const { return m_failed; }
    // Set when the stream failed on a value that does not read as its type: the group's code
    // and where it starts, and its value as written ("NaN", "1e400", "nine").
    bool failedOnValue() const { return m_badValue; }
    const Group &badGroup() const { return m_badGroup; }
    virtual bool binary() const = 0;

protected:
    void failOnValue(const Group &group, std::string text)
    {
        m_failed = true;
        m_badValue = true;
        m_badGroup = group;
        m_badGroup.text = std::move(text);
    }

    bool m_failed = false;
    bool m_badValue = false;
    Group m_badGroup;
};

std::unique_ptr<GroupStream> makeAsciiStream(const QByteArray &data);

// data must begin with the binary sentinel; the form of group codes is decided from the bytes after it.
std::unique_ptr<GroupStream> makeBinaryStream(const QByteArray &data);

bool isBinaryDxf(const QByteArray &data);

// Turns raw file text into UTF-8: the code page of files before AutoCAD 2007 (codePage as given by
// $DWGCODEPAGE, e.g. "ANSI_1252"), then \U+XXXX escapes.
class TextDecoder {
public:
    void setCodePage(const std::string &codePage);
    void setVersion(const std::string &acadVer);
    std::string decode(const std::string &raw) const;

private:
    std::string m_codePage;
    bool m_unicodeFile = false;
};

// The arbitrary-axis rule: the world coordinates of a point given in the object coordinate system
// of the extrusion direction n.
DRW_Coord ocsToWorld(const DRW_Coord &n, const DRW_Coord &p);
bool isWorldExtrusion(const DRW_Coord &n);

}

namespace DxfRead {

// The groups of one table entry, block boundary or entity: from its (0, type) group up to the next
// code 0.
struct Record {
    std::string type;
    std::vector<Group> groups;
};

struct EntityContext {
    DRW_Interface *receiver = nullptr;
    const TextDecoder *decoder = nullptr;
    bool applyExt = false;
};

// Why the groups of one entity cannot make the geometry they describe, or Kind None. Only the
// kind and its value are set; the reader adds the entity and where it starts.
DxfReadProblem entityProblem(const Record &record);

// Builds the record of an entity and calls the receiver's operation for it; unknown types are skipped.
void deliverEntity(const Record &record, EntityContext &context);

// A POLYLINE with the VERTEX records that followed it.
void deliverPolyline(const Record &polyline, const std::vector<Record> &vertices, EntityContext &context);

DRW_Block makeBlock(const Record &record, const TextDecoder &decoder);
void deliverTableEntry(const std::string &table, const Record &record, EntityContext &context);

}
