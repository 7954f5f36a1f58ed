#!/usr/bin/python3
# Writes one small drawing per rule of the outline repair, and cases.json with what each must
# import to: per part its size, hole count and net area, read by shapely from the shapes the
# drawing holds and the rule applied to them (never from the importer), and a text its row's
# note must hold. The rules: holes that cross or touch are one opening; a hole inside the overlap
# of two joined outlines stays a hole; a loop more than half inside another is cut from it (a
# notch), otherwise the two are joined (a lug, or one part), however the crossing falls on their
# vertices; outlines that overlap by a sliver stay apart; one outline drawn twice within the
# outline tolerance is cut once.
# Run with Debian's python3-ezdxf and python3-shapely: /usr/bin/python3 makeOutlineRules.py
import json
import math
import os
import sys

import ezdxf
from shapely.geometry import LineString, Polygon, box
from shapely.ops import polygonize, unary_union

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from outlineFixtures import disc, measures, new_doc  # noqa: E402

cases = {}


def record(name, geometry, note="", status=""):
    cases[name] = {"parts": measures(geometry), "note": note, "status": status}


def save(doc, name):
    doc.saveas(os.path.join(HERE, name))


def rect_points(x0, y0, x1, y1):
    return [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]


def plate_with(name, holes, shapes):
    """A 100 x 50 plate with the given DXF entities drawn as its holes: `holes(msp)` adds them,
    `shapes` is what they cut."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rect_points(0, 0, 100, 50), close=True)
    holes(msp)
    save(doc, name)
    return box(0, 0, 100, 50).difference(unary_union(shapes))


def svg(name, body):
    with open(os.path.join(HERE, name), "w") as f:
        f.write('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg">\n' + body + "</svg>\n")


JOINED_HOLES = "holes that crossed or touched"


def crossing_holes():
    """Holes that cross or touch one another: each group is one opening of their plate."""
    two = [disc(42.5, 25, 10), disc(57.5, 25, 10)]
    record("holes_two_circles.dxf",
           plate_with("holes_two_circles.dxf",
                      lambda m: (m.add_circle((42.5, 25), 10), m.add_circle((57.5, 25), 10)), two),
           "2 " + JOINED_HOLES)
    svg("holes_two_circles.svg", '<rect width="100" height="50"/>\n<circle cx="42.5" cy="25" r="10"/>\n'
        '<circle cx="57.5" cy="25" r="10"/>\n')
    record("holes_two_circles.svg", box(0, 0, 100, 50).difference(unary_union(two)), "2 " + JOINED_HOLES)
    # One path of two subpaths, each circle drawn as two arcs.
    svg("holes_one_path.svg", '<rect width="100" height="50"/>\n<path d="M52.5,25 A10,10 0 1 0 32.5,25 '
        'A10,10 0 1 0 52.5,25 Z M67.5,25 A10,10 0 1 0 47.5,25 A10,10 0 1 0 67.5,25 Z"/>\n')
    record("holes_one_path.svg", box(0, 0, 100, 50).difference(unary_union(two)), "2 " + JOINED_HOLES)
    # A slot drawn as a rectangle and two circles through its corners: the circles cross the
    # rectangle at its own vertices.
    slot = [box(30, 15, 70, 35), disc(30, 25, 10), disc(70, 25, 10)]
    record("slot_rectangle_and_circles.dxf",
           plate_with("slot_rectangle_and_circles.dxf",
                      lambda m: (m.add_lwpolyline(rect_points(30, 15, 70, 35), close=True),
                                 m.add_circle((30, 25), 10), m.add_circle((70, 25), 10)), slot),
           "3 " + JOINED_HOLES)
    keyhole = [disc(50, 30, 8), box(46, 10, 54, 28)]
    record("keyhole.dxf",
           plate_with("keyhole.dxf",
                      lambda m: (m.add_circle((50, 30), 8), m.add_lwpolyline(rect_points(46, 10, 54, 28), close=True)),
                      keyhole),
           "2 " + JOINED_HOLES)
    crossed = [box(30, 20, 70, 30), disc(50, 25, 10)]
    record("slot_crossed_by_circle.dxf",
           plate_with("slot_crossed_by_circle.dxf",
                      lambda m: (m.add_lwpolyline(rect_points(30, 20, 70, 30), close=True), m.add_circle((50, 25), 10)),
                      crossed),
           "2 " + JOINED_HOLES)
    squares = [box(20, 15, 40, 35), box(40, 15, 60, 35)]
    record("touching_square_holes.dxf",
           plate_with("touching_square_holes.dxf",
                      lambda m: (m.add_lwpolyline(rect_points(20, 15, 40, 35), close=True),
                                 m.add_lwpolyline(rect_points(40, 15, 60, 35), close=True)), squares),
           "2 " + JOINED_HOLES)


def many_crossing_hole_pairs():
    """Seven pairs of crossing holes in one plate: the row names the first five openings and
    counts the others by what was done with them."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rect_points(0, 0, 350, 50), close=True)
    shapes = []
    for k in range(7):
        for cx in (25 + 50 * k - 7.5, 25 + 50 * k + 7.5):
            msp.add_circle((cx, 25), 10)
            shapes.append(disc(cx, 25, 10))
    save(doc, "many_crossing_hole_pairs.dxf")
    record("many_crossing_hole_pairs.dxf", box(0, 0, 350, 50).difference(unary_union(shapes)),
           "2 more group(s) of holes that crossed or touched cut as one opening each")


def hole_in_overlap():
    """Two crossing plates, a hole in each, one hole inside their overlap: one part, both holes."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rect_points(0, 0, 100, 100), close=True)
    msp.add_lwpolyline(rect_points(60, 20, 160, 80), close=True)
    msp.add_circle((30, 50), 10)
    msp.add_circle((80, 50), 10)
    save(doc, "hole_in_overlap.dxf")
    plates = unary_union([box(0, 0, 100, 100), box(60, 20, 160, 80)])
    record("hole_in_overlap.dxf", plates.difference(unary_union([disc(30, 50, 10), disc(80, 50, 10)])),
           "2 outlines that overlapped")


NOTCH = "cut out as a notch"
LUG = "joined to it"


def cut_outs_over_the_edge():
    """A cut-out drawn 0.1 mm over its plate's edge is a notch, on a straight edge and on a rim."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rect_points(0, 0, 100, 100), close=True)
    msp.add_lwpolyline(rect_points(40, -0.1, 60, 19.9), close=True)
    save(doc, "cut_out_over_straight_edge.dxf")
    record("cut_out_over_straight_edge.dxf", box(0, 0, 100, 100).difference(box(40, -0.1, 60, 19.9)), NOTCH)
    # A square whose corner lies 0.1 mm outside the rim of a disc of 100 mm, its other corners
    # inside: every vertex within the outline tolerance of the disc, so that the disc holds it.
    corner = 50 - 50.1 / math.sqrt(2)
    doc, msp = new_doc()
    msp.add_circle((50, 50), 50)
    msp.add_lwpolyline(rect_points(corner, corner, corner + 6, corner + 6), close=True)
    save(doc, "cut_out_over_round_rim.dxf")
    record("cut_out_over_round_rim.dxf", disc(50, 50, 50).difference(box(corner, corner, corner + 6, corner + 6)),
           NOTCH)


def discs_on_the_edge():
    """A disc centred on a plate's edge or corner crosses it at its own vertices; no more than
    half of it lies inside, so it is a lug."""
    for name, cx, cy in (("disc_on_edge.dxf", 100, 50), ("disc_on_corner.dxf", 100, 100)):
        doc, msp = new_doc()
        msp.add_lwpolyline(rect_points(0, 0, 100, 100), close=True)
        msp.add_circle((cx, cy), 10)
        save(doc, name)
        record(name, unary_union([box(0, 0, 100, 100), disc(cx, cy, 10)]), LUG)


def hole_over_the_plate_beside():
    """Two plates overlapping, joined into one part, and a hole of the first lying mostly over
    the second: the hole is cut from both, so the joined part keeps all of it."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rect_points(0, 0, 100, 100), close=True)
    msp.add_lwpolyline(rect_points(60, 20, 160, 80), close=True)
    msp.add_circle((62, 50), 10)
    save(doc, "hole_over_the_plate_beside.dxf")
    plates = unary_union([box(0, 0, 100, 100), box(60, 20, 160, 80)])
    record("hole_over_the_plate_beside.dxf", plates.difference(disc(62, 50, 10)), "2 outlines that overlapped")


def rectangle_across_a_mouth():
    """A rectangle across the mouth of a C-shaped plate, its corners in the plate's two arms: the
    plate holds it by its vertices, yet less than half of it lies on the plate, so it is a lug
    that closes the mouth, not a cut-out."""
    c = [(0, 0), (100, 0), (100, 40), (30, 40), (30, 60), (100, 60), (100, 100), (0, 100)]
    doc, msp = new_doc()
    msp.add_lwpolyline(c, close=True)
    msp.add_lwpolyline(rect_points(80, 32, 95, 68), close=True)
    save(doc, "rectangle_across_a_mouth.dxf")
    record("rectangle_across_a_mouth.dxf", unary_union([Polygon(c), box(80, 32, 95, 68)]), LUG)


def overlapping_parts():
    """Outlines that overlap along a shared baseline, block copies closer than their width, and
    two parts overlapping by 0.5 mm are joined into one part; by 0.05 mm they stay apart, and by
    0.2 mm (less than a kerf) they touch: apart, each row saying where."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rect_points(0, 0, 100, 50), close=True)
    msp.add_lwpolyline(rect_points(60, 0, 160, 50), close=True)
    save(doc, "rectangles_on_one_baseline.dxf")
    record("rectangles_on_one_baseline.dxf", box(0, 0, 160, 50), "2 outlines that overlapped")

    doc, msp = new_doc()
    square = doc.blocks.new("SQUARE")
    square.add_lwpolyline(rect_points(0, 0, 10, 10), close=True)
    msp.add_blockref("SQUARE", (0, 0)).grid(size=(1, 4), spacing=(10, 8))
    save(doc, "block_copies_closer_than_their_width.dxf")
    record("block_copies_closer_than_their_width.dxf", box(0, 0, 34, 10), "4 outlines that overlapped")

    for name, x in (("parts_overlapping_0.5mm.dxf", 49.5), ("parts_overlapping_0.05mm.dxf", 49.95),
                    ("parts_overlapping_0.2mm.dxf", 49.8)):
        doc, msp = new_doc()
        msp.add_lwpolyline(rect_points(0, 0, 50, 30), close=True)
        msp.add_lwpolyline(rect_points(x, 5, x + 50, 25), close=True)
        save(doc, name)
        if x == 49.5:
            record(name, unary_union([box(0, 0, 50, 30), box(x, 5, x + 50, 25)]), "2 outlines that overlapped",
                   "issues")
        else:
            cases[name] = {"parts": measures(box(0, 0, 50, 30)) + measures(box(x, 5, x + 50, 25)),
                           "note": "by less than a kerf" if x == 49.8 else "", "status": "loaded"}


def rounded_rect_path(x, y, w, h, r):
    """SVG path data of a rounded rectangle, clockwise on screen, its corners quarter arcs."""
    return (f"M{x + r},{y} H{x + w - r} A{r},{r} 0 0 1 {x + w},{y + r} V{y + h - r} "
            f"A{r},{r} 0 0 1 {x + w - r},{y + h} H{x + r} A{r},{r} 0 0 1 {x},{y + h - r} V{y + r} "
            f"A{r},{r} 0 0 1 {x + r},{y} Z")


def rounded_rect(x, y, w, h, r):
    return box(x + r, y + r, x + w - r, y + h - r).buffer(r, resolution=512)


def stroke_to_path_ring():
    """A rounded rectangle's stroke converted to a path: its outline and a second one 0.2 mm
    inside, filled even-odd. The two lie within the outline tolerance of each other all round:
    one cut line drawn with a width, cut once along the outside."""
    outer = rounded_rect_path(0, 0, 60, 40, 5)
    inner = rounded_rect_path(0.2, 0.2, 59.6, 39.6, 4.8)
    svg("stroke_to_path_ring.svg", f'<path fill-rule="evenodd" d="{outer} {inner}"/>\n')
    record("stroke_to_path_ring.svg", rounded_rect(0, 0, 60, 40, 5), "within 0.25 mm")


def winding(ring, point):
    """The winding number of the closed ring of points around `point`."""
    x, y = point
    w = 0
    for (x1, y1), (x2, y2) in zip(ring, ring[1:] + ring[:1]):
        if y1 <= y < y2 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) > 0:
            w += 1
        elif y2 <= y < y1 and (x2 - x1) * (y - y1) - (x - x1) * (y2 - y1) < 0:
            w -= 1
    return w


def nonzero_region(ring):
    """What a closed ring of points encloses under the non-zero rule: the faces of its noded
    outline that it winds around."""
    noded = unary_union(LineString(ring + ring[:1]))
    faces = [f for f in polygonize(noded) if winding(ring, f.representative_point().coords[0]) != 0]
    return unary_union(faces)


def periodic_spline(msp, control, degree=3):
    """A closed periodic B-spline through the control points (wrapped round), and its points."""
    wrapped = control + control[:degree]
    spline = msp.add_spline(dxfattribs={"degree": degree, "flags": 1 | 2 | 8})
    spline.control_points = [(x, y, 0) for x, y in wrapped]
    spline.knots = [float(k) for k in range(len(wrapped) + degree + 1)]
    points = [(v.x, v.y) for v in spline.construction_tool().flattening(0.001, segments=32)]
    if math.dist(points[0], points[-1]) < 1e-9:
        points.pop()
    return points


def circle_points(r, steps, turn=1):
    return [(r * math.cos(turn * 2 * math.pi * k / steps), r * math.sin(turn * 2 * math.pi * k / steps))
            for k in range(steps)]


def splines_out_and_back():
    """Letters O as a design program writes their outlines into a DXF, as closed periodic
    splines. One runs round the outside, along a bridge to the counter, round the counter the
    other way and back along the bridge: the letter, its counter a hole. The other is two: the
    outline, and the same outline traced again 0.05 mm inside, which is cut once."""
    doc, msp = new_doc()
    bridged = circle_points(20, 24) + [(20, 0), (16, 0), (12, 0)] + circle_points(12, 16, -1) + [(12, 0), (16, 0)]
    letter = nonzero_region(periodic_spline(msp, bridged))
    save(doc, "spline_out_and_back.dxf")
    record("spline_out_and_back.dxf", letter)

    doc, msp = new_doc()
    outline = periodic_spline(msp, circle_points(20, 24))
    periodic_spline(msp, circle_points(19.95, 24))
    save(doc, "spline_traced_twice.dxf")
    record("spline_traced_twice.dxf", Polygon(outline), "within 0.25 mm")


def window_near_the_rim():
    """A disc of 100 mm with a square window whose corners lie 1 mm inside its rim: a hole, not a
    reference frame inscribed in the disc."""
    half = 49 / math.sqrt(2)
    doc, msp = new_doc()
    msp.add_circle((50, 50), 50)
    msp.add_lwpolyline(rect_points(50 - half, 50 - half, 50 + half, 50 + half), close=True)
    save(doc, "window_near_the_rim.dxf")
    record("window_near_the_rim.dxf", disc(50, 50, 50).difference(box(50 - half, 50 - half, 50 + half, 50 + half)))


def parts_touching_without_overlap():
    """Outlines whose regions touch at a point or along an edge, sharing no area, are separate
    parts. One outline running round four 10 mm squares in turn, through the corners where each
    touches the next, encloses the squares and not the cell between them: four parts, no hole.
    Two squares touching at a corner and two rectangles sharing an edge, each drawn on its own:
    four parts."""
    doc, msp = new_doc()
    ring = [(20, 20), (20, 30), (10, 30), (10, 20), (20, 20), (20, 10), (10, 10), (10, 20), (0, 20), (0, 10),
            (10, 10), (10, 0), (20, 0), (20, 10), (30, 10), (30, 20)]
    msp.add_lwpolyline(ring, close=True)
    save(doc, "squares_touching_at_corners.dxf")
    record("squares_touching_at_corners.dxf", nonzero_region(ring))

    doc, msp = new_doc()
    shapes = [box(0, 0, 10, 10), box(10, 10, 20, 20), box(30, 0, 70, 20), box(70, 0, 110, 20)]
    for s in shapes:
        x0, y0, x1, y1 = s.bounds
        msp.add_lwpolyline(rect_points(x0, y0, x1, y1), close=True)
    save(doc, "outlines_touching_apart.dxf")
    cases["outlines_touching_apart.dxf"] = {"parts": [m for s in shapes for m in measures(s)], "note": "",
                                            "status": "loaded"}


for make in (crossing_holes, many_crossing_hole_pairs, hole_in_overlap, cut_outs_over_the_edge, discs_on_the_edge,
             hole_over_the_plate_beside, rectangle_across_a_mouth, overlapping_parts,
             stroke_to_path_ring, splines_out_and_back, window_near_the_rim, parts_touching_without_overlap):
    make()
with open(os.path.join(HERE, "cases.json"), "w") as f:
    json.dump(cases, f, indent=1, sort_keys=True)
