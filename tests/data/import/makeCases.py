#!/usr/bin/python3
# Writes small drawings the way CAD programs write them, each with one trap for the parts import,
# and cases.json with what each must import to: per part the hole count, net area and cut lengths.
# Values come from the shapes' own dimensions, and for splines from ezdxf's B-spline evaluation
# sampled densely, never from the importer.
# Run with Debian's python3-ezdxf: /usr/bin/python3 makeCases.py (from this folder).
import json
import math

import ezdxf
from ezdxf.math import BSpline

PI = math.pi
cases = {}


def circle_area(r):
    return PI * r * r


def record(name, parts):
    """parts: list of (holes, net area, contour cut, hole cut)."""
    cases[name] = [{"holes": h, "netArea": a, "contourCut": c, "holeCut": hc} for h, a, c, hc in parts]


def new_doc():
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4
    return doc, doc.modelspace()


def polygon_measures(points):
    area = 0.0
    length = 0.0
    for i in range(len(points)):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % len(points)]
        area += x1 * y2 - x2 * y1
        length += math.hypot(x2 - x1, y2 - y1)
    return abs(area) / 2, length


def rectangle_lines(msp, corners, order):
    for i in order:
        msp.add_line(corners[i], corners[(i + 1) % len(corners)])


def periodic_spline():
    """A closed periodic cubic SPLINE (wrapped control points, uniform knots) round a hole."""
    doc, msp = new_doc()
    ctrl = [(0, 0, 0), (60, -10, 0), (120, 0, 0), (130, 50, 0), (120, 100, 0), (60, 110, 0), (0, 100, 0), (-10, 50, 0)]
    spline = msp.add_spline()
    spline.set_closed(ctrl, degree=3)
    msp.add_circle((60, 50), 15)
    doc.saveas("periodic_spline.dxf")
    curve = BSpline(spline.control_points, order=4, knots=list(spline.knots))
    knots = list(spline.knots)
    lo, hi = knots[3], knots[len(spline.control_points)]
    samples = [curve.point(lo + (hi - lo) * i / 20000) for i in range(20000)]
    area, length = polygon_measures([(p.x, p.y) for p in samples])
    record("periodic_spline.dxf", [(1, area - circle_area(15), length, 2 * PI * 15)])


def fit_point_spline():
    """A closed SPLINE given only by fit points on a circle of radius 40, round a hole."""
    doc, msp = new_doc()
    fit = [(40 * math.cos(2 * PI * i / 24), 40 * math.sin(2 * PI * i / 24)) for i in range(24)]
    spline = msp.add_spline(fit)
    spline.closed = True
    msp.add_circle((0, 0), 10)
    doc.saveas("fit_spline.dxf")
    record("fit_spline.dxf", [(1, circle_area(40) - circle_area(10), 2 * PI * 40, 2 * PI * 10)])


def chain_gap():
    """Four LINEs round a 100 x 50 rectangle, a 0.2 mm gap at the corner where the first LINE ends;
    the file's order leaves the LINE before the gap a chain of its own."""
    doc, msp = new_doc()
    msp.add_line((0, 0), (100, 0))
    msp.add_line((100, 0.2), (100, 50))
    msp.add_line((100, 50), (0, 50))
    msp.add_line((0, 50), (0, 0))
    doc.saveas("chain_gap.dxf")
    record("chain_gap.dxf", [(0, 5000.0, 300.0, 0.0)])


def dimensioned_plate():
    """A 100 x 60 plate of four LINEs with a linear DIMENSION of its bottom edge, whose extension
    lines start on the plate's corners, and a LEADER from a corner."""
    doc, msp = new_doc()
    dim = msp.add_linear_dim(base=(50, -15), p1=(0, 0), p2=(100, 0))
    dim.render()
    msp.add_leader([(100, 60), (120, 80), (140, 80)])
    corners = [(0, 0), (100, 0), (100, 60), (0, 60)]
    rectangle_lines(msp, corners, [0, 2, 1, 3])
    doc.saveas("dimensioned_plate.dxf")
    record("dimensioned_plate.dxf", [(0, 6000.0, 320.0, 0.0)])


def duplicate_outline():
    """A 100 x 60 plate with a hole, drawn as a closed LWPOLYLINE and again as four LINEs that start
    at the opposite corner and run the other way."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True)
    corners = [(100, 60), (0, 60), (0, 0), (100, 0)]
    rectangle_lines(msp, corners, [0, 1, 2, 3])
    msp.add_circle((50, 30), 10)
    doc.saveas("duplicate_outline.dxf")
    record("duplicate_outline.dxf", [(1, 6000.0 - circle_area(10), 320.0, 2 * PI * 10)])


def hatched_plate():
    """A 100 x 60 plate with a slot (40 mm between the centres of its R10 ends), both LWPOLYLINEs,
    filled by a HATCH whose boundaries trace them: the plate as a polyline path from another
    corner, the slot as an edge path with clockwise arc edges."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True)
    # The slot counter-clockwise: bottom edge, right end, top edge, left end.
    msp.add_lwpolyline([(30, 20, 0, 0, 0), (70, 20, 0, 0, 1), (70, 40, 0, 0, 0), (30, 40, 0, 0, 1)],
                       format="xyseb", close=True)
    hatch = msp.add_hatch()
    hatch.paths.add_polyline_path([(100, 60), (0, 60), (0, 0), (100, 0)], is_closed=True, flags=1)
    slot = hatch.paths.add_edge_path(flags=16)
    # The slot clockwise: top edge rightwards, right end, bottom edge leftwards, left end. A
    # clockwise arc edge is given by its angles in counter-clockwise order and runs from the second
    # to the first.
    slot.add_line((30, 40), (70, 40))
    slot.add_arc((70, 30), 10, -90, 90, ccw=False)
    slot.add_line((70, 20), (30, 20))
    slot.add_arc((30, 30), 10, 90, 270, ccw=False)
    doc.saveas("hatched_plate.dxf")
    slot_area = 40 * 20 + circle_area(10)
    record("hatched_plate.dxf", [(1, 6000.0 - slot_area, 320.0, 80 + 2 * PI * 10)])


def ring_with_island():
    """Ring R50/R30 with a ring R20/R5 lying in its hole: two pieces of material."""
    doc, msp = new_doc()
    for r in (50, 30, 20, 5):
        msp.add_circle((0, 0), r)
    doc.saveas("ring_island.dxf")
    record("ring_island.dxf", [
        (1, circle_area(50) - circle_area(30), 2 * PI * 50, 2 * PI * 30),
        (1, circle_area(20) - circle_area(5), 2 * PI * 20, 2 * PI * 5),
    ])


for make in (periodic_spline, fit_point_spline, chain_gap, dimensioned_plate, duplicate_outline, hatched_plate,
             ring_with_island):
    make()
with open("cases.json", "w") as f:
    json.dump(cases, f, indent=1, sort_keys=True)
    f.write("\n")
