#!/usr/bin/python3
"""Compares the outlines of an exported DXF drawing with the outline they were made from.

An independent check of handedness for the import and export tests: the source outline (the
first closed polyline of the source drawing's model space, in millimetres as its $INSUNITS
says) is laid onto every closed polyline of the exported drawing, once turned and once
mirrored, and the smallest area that the two then do not share is reported for each. A part
that came through with its handedness kept matches by turning alone; one cut as its mirror
image matches only mirrored. Candidate turns put the source's longest edge onto each edge of
the same length, the centroids on each other.

Prints one JSON object: {"sourceArea", "outlines": [{"area", "turned", "mirrored"}]}, where
"turned" and "mirrored" are the unshared areas in mm² (null when no edge fits).

Usage: outlineMatch.py <source.dxf> <exported.dxf>
"""

import json
import math
import sys

import ezdxf
from ezdxf import units
from shapely import affinity
from shapely.geometry import Polygon


def closed_outlines(path):
    doc = ezdxf.readfile(path)
    factor = 1.0
    code = doc.header.get("$INSUNITS", 0)
    if code:
        factor = units.conversion_factor(code, units.MM)
    outlines = []
    for entity in doc.modelspace():
        if entity.dxftype() == "LWPOLYLINE" and entity.closed:
            points = [(x, y) for x, y in entity.get_points("xy")]
        elif entity.dxftype() == "POLYLINE" and entity.is_closed:
            points = [(v.dxf.location.x, v.dxf.location.y) for v in entity.vertices]
        else:
            continue
        outlines.append(Polygon([(x * factor, y * factor) for x, y in points]).buffer(0))
    return outlines


def edges(polygon):
    ring = list(polygon.exterior.coords)
    return [(ring[i], ring[i + 1]) for i in range(len(ring) - 1)]


def length(edge):
    (x1, y1), (x2, y2) = edge
    return math.hypot(x2 - x1, y2 - y1)


def direction(edge):
    (x1, y1), (x2, y2) = edge
    return math.degrees(math.atan2(y2 - y1, x2 - x1))


def best_fit(source, target):
    """The smallest unshared area over the turns that put source's longest edge on an edge of
    target of the same length."""
    longest = max(edges(source), key=length)
    best = None
    centre = source.centroid
    for edge in edges(target):
        if abs(length(edge) - length(longest)) > 0.05:
            continue
        for flip in (0.0, 180.0):
            turned = affinity.rotate(source, direction(edge) - direction(longest) + flip, origin=centre)
            moved = affinity.translate(turned, target.centroid.x - centre.x, target.centroid.y - centre.y)
            unshared = moved.symmetric_difference(target).area
            best = unshared if best is None else min(best, unshared)
    return best


def main(source_path, exported_path):
    source = closed_outlines(source_path)[0]
    mirror = affinity.scale(source, xfact=1.0, yfact=-1.0, origin=(0, 0))
    report = {"sourceArea": source.area, "outlines": []}
    for outline in closed_outlines(exported_path):
        report["outlines"].append({
            "area": outline.area,
            "turned": best_fit(source, outline),
            "mirrored": best_fit(mirror, outline),
        })
    print(json.dumps(report))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
