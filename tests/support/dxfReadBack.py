#!/usr/bin/python3
"""Reads a DXF drawing with ezdxf and prints what it found as one JSON object.

An independent reader for the tests of the DXF export: the drawing is loaded and audited by
ezdxf, and the output holds the auditor's errors, the DXF version, the header values the
export writes and, per model-space entity, its type, layer, closed flag and vertices.
A drawing that ezdxf cannot load gives {"readError": "<why>"}.

Usage: dxfReadBack.py <drawing.dxf>
"""

import json
import sys

import ezdxf


def point(value):
    return [float(value[0]), float(value[1])]


def main(path):
    try:
        doc = ezdxf.readfile(path)
    except Exception as error:  # any failure to load is the test's finding
        print(json.dumps({"readError": "%s: %s" % (type(error).__name__, error)}))
        return 0
    auditor = doc.audit()
    header = {}
    for name in ("$ACADVER", "$INSUNITS", "$MEASUREMENT"):
        if name in doc.header:
            header[name] = doc.header[name]
    for name in ("$INSBASE", "$EXTMIN", "$EXTMAX"):
        if name in doc.header:
            header[name] = point(doc.header[name])
    entities = []
    for entity in doc.modelspace():
        record = {"type": entity.dxftype(), "layer": entity.dxf.layer}
        if entity.dxftype() == "POLYLINE":
            record["closed"] = bool(entity.is_closed)
            record["vertices"] = [point(v.dxf.location) for v in entity.vertices]
        entities.append(record)
    print(json.dumps({
        "errors": ["%s: %s" % (e.code, e.message) for e in auditor.errors],
        "version": doc.dxfversion,
        "header": header,
        "entities": entities,
    }))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
