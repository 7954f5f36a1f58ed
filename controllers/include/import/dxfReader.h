// The project's DXF reader: parses ASCII and binary DXF drawings and feeds a DRW_Interface receiver.
#pragma once

#include "dxfEntities.h"

#include <QByteArray>
#include <cstdint>
#include <string>

// Why a read stopped at a value it could not use. `entity` is the record the value belongs to
// (an entity type, or a header variable name), `at` where that record starts: a line number in
// an ASCII file, a byte offset in a binary one.
struct DxfReadProblem {
    // BadValue: a number that reads but lies outside what its group can mean (an ellipse ratio
    // of 1e300, a text 1e300 high), so that the entity would be drawn as nothing or as something
    // else than the file says.
    enum Kind { None, NotANumber, Missing, OutOfRange, BadValue };
    Kind kind = None;
    std::string entity;
    std::int64_t at = 0;
    bool binary = false;
    int code = 0;          // the group concerned (NotANumber, Missing, BadValue)
    std::string text;      // the value as written (NotANumber); what the value is (BadValue: "ratio")
    double magnitude = 0;  // the coordinate's absolute value in mm (OutOfRange); the value (BadValue)
    std::string expected;  // the values the group takes (BadValue: "from 0 to 1")
};

// The values of an entity's groups that the reader takes, beyond those of any coordinate.
namespace DxfValueLimits {
// An ellipse's minor-to-major ratio is at most 1 (a little more for the rounding of writers).
inline constexpr double kMaxEllipseRatio = 1.0 + 1e-6;
// Elliptic parameters (radians) are turns of the ellipse: past this their fraction of a turn is
// lost to rounding.
inline constexpr double kMaxEllipseParameter = 1.0e6;
// No drawing writes a text 100 m high.
inline constexpr double kMaxTextHeight = 100000.0;
}

class dxfRW {
public:
    // fileName: a local path in the local 8-bit encoding. Nothing is opened before read().
    explicit dxfRW(const char *fileName);

    // Reads the whole file and calls the receiver for every header, table entry, block and entity
    // in file order, on the calling thread. With applyExt, entities stored in an object coordinate
    // system (extrusion other than (0, 0, 1)) arrive in world coordinates.
    // Returns false when the file cannot be opened, is not DXF, or ends in a malformed or truncated
    // group; everything complete before that point has been delivered. Also false, with
    // problem() set, at the first value that does not read as a number, a CIRCLE or ARC without
    // its radius, or a coordinate of an outline entity beyond NestGeometry::kMaxCoordinateMm:
    // that entity is not delivered. Also false when an import cancel on the calling thread
    // (ImportCancel) stops the reading. Never throws.
    bool read(DRW_Interface *receiver, bool applyExt);

    // The same for a drawing already in memory (the bytes of a complete file).
    static bool readData(const QByteArray &data, DRW_Interface *receiver, bool applyExt,
                         DxfReadProblem *problem = nullptr);

    // Why the last read stopped early at a value; Kind None when it did not.
    const DxfReadProblem &problem() const { return m_problem; }

private:
    std::string m_fileName;
    DxfReadProblem m_problem;
};
