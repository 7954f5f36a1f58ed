// The project's DXF reader: parses ASCII and binary DXF drawings and feeds a DRW_Interface receiver.
#pragma once

#include "dxfEntities.h"

#include <QByteArray>
#include <string>

class dxfRW {
public:
    // fileName: a local path in the local 8-bit encoding. Nothing is opened before read().
    explicit dxfRW(const char *fileName);

    // Reads the whole file and calls the receiver for every header, table entry, block and entity
    // in file order, on the calling thread. With applyExt, entities stored in an object coordinate
    // system (extrusion other than (0, 0, 1)) arrive in world coordinates.
    // Returns false when the file cannot be opened, is not DXF, or ends in a malformed or truncated
    // group; everything complete before that point has been delivered. Never throws.
    bool read(DRW_Interface *receiver, bool applyExt);

    // The same for a drawing already in memory (the bytes of a complete file).
    static bool readData(const QByteArray &data, DRW_Interface *receiver, bool applyExt);

private:
    std::string m_fileName;
};
