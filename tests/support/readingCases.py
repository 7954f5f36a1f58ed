#!/usr/bin/python3
"""Writes small drawings with the traps of real ones (hairline gaps, common cutting lines, a block
per edge, open cuts, texts, SVG documents without a size, symbols) and reads each of them again
independently of the importer: ezdxf's paths of every entity (inserts expanded), ends within the
joining distance bridged, and shapely's polygonize of all the lines for the faces.

usage: readingCases.py <folder>   writes <case>.dxf or <case>.svg for every case (an SVG case
                                  also <case>.twin.dxf, the same geometry as SVG's own rules
                                  place it, which is what the reading reads) and expected.json:
                                  per case the parts (width, height, holes, net area, largest
                                  net area first), the outlines that do not close, the open cut
                                  lines inside each part and outside every part, and the texts.

The rules read here are the import's as a shop states them, not its code: pieces whose ends lie
within 0.05 mm are one outline; the faces the lines enclose are the parts (a face inside a face
is a hole, inside that an island), whichever path an edge belongs to; a closed outline that
crosses other lines and lies inside what they enclose is a hole, cut whole from the faces it lies
in; open lines whose ends come within 0.5 mm of each other are one
outline, and an open outline whose ends lie no more than a quarter of its length apart is a part
that did not close: the faces inside it go with it.
"""
import json
import math
import os
import sys

import ezdxf
from ezdxf import path as ezpath
from ezdxf.math import BSpline
from shapely.geometry import LineString, MultiLineString, Point, Polygon
from shapely.ops import polygonize, unary_union

JOIN = 0.05
NEAR = 0.5
UNCLOSED_SHARE = 0.25
TOLERANCE = 0.25

cases = {}


def new_doc(units=4):
    doc = ezdxf.new("R2010", units=units)
    return doc, doc.modelspace()


def save(doc, folder, name):
    doc.saveas(os.path.join(folder, name))


# --- the drawings ------------------------------------------------------------------------------

def plate_sides(gap, w=100.0, h=50.0):
    """The four sides of a w x h plate, each running from its corner and stopping `gap` short of
    the next one."""
    corners = [(0.0, 0.0), (w, 0.0), (w, h), (0.0, h)]
    sides = []
    for i in range(4):
        (ax, ay), (bx, by) = corners[i], corners[(i + 1) % 4]
        length = math.hypot(bx - ax, by - ay)
        ux, uy = (bx - ax) / length, (by - ay) / length
        sides.append(((ax, ay), (bx - ux * gap, by - uy * gap)))
    return sides


def plate_with_gaps(folder, gap):
    name = f"plate_gap_{gap:g}"
    doc, msp = new_doc()
    for a, b in plate_sides(gap):
        msp.add_line(a, b)
    msp.add_circle((50, 25), 10)
    save(doc, folder, name + ".dxf")
    save(doc, folder, name + ".twin.dxf")
    with open(os.path.join(folder, name + ".svg"), "w") as f:
        lines = "".join(f'<line x1="{a[0]:.6f}" y1="{a[1]:.6f}" x2="{b[0]:.6f}" y2="{b[1]:.6f}"/>'
                        for a, b in plate_sides(gap))
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="100mm" height="50mm" viewBox="0 0 100 50">'
                f'{lines}<circle cx="50" cy="25" r="10"/></svg>\n')
    return [name + ".dxf", name + ".svg"]


def front_panel(folder):
    """A 160 x 100 front panel drawn as 8 pieces (4 sides, 4 corner arcs of 8 mm), each starting
    0.010 to 0.035 mm short of where the piece before it ends, with 4 slots and 8 screw holes."""
    w, h, r = 160.0, 100.0, 8.0
    misses = [0.010, 0.035, 0.020, 0.030, 0.015, 0.025, 0.035, 0.010]
    doc, msp = new_doc()
    sides = [((r, 0), (w - r, 0)), ((w, r), (w, h - r)), ((w - r, h), (r, h)), ((0, h - r), (0, r))]
    corners = [((w - r, r), 270), ((w - r, h - r), 0), ((r, h - r), 90), ((r, r), 180)]
    for k in range(4):
        (ax, ay), (bx, by) = sides[k]
        span = math.hypot(bx - ax, by - ay)
        miss = misses[2 * k]
        msp.add_line((ax + (bx - ax) * miss / span, ay + (by - ay) * miss / span), (bx, by))
        centre, start = corners[k]
        msp.add_arc(centre, r, start + math.degrees(misses[2 * k + 1] / r), start + 90)
    for k in range(4):
        x = 30 + 30 * k
        msp.add_lwpolyline([(x, 30), (x + 10, 30), (x + 10, 70), (x, 70)], close=True)
    for x in (12, 148):
        for y in (20, 40, 60, 80):
            msp.add_circle((x, y), 2)
    save(doc, folder, "front_panel.dxf")
    return ["front_panel.dxf"]


def baffle(folder):
    """A 200 x 100 baffle whose straight sides are polylines of two vertices flagged closed (out
    and back along the side) and whose rounded corners are separate open splines, with 10 slots."""
    w, h, r = 200.0, 100.0, 10.0
    k = 0.5523 * r
    doc, msp = new_doc()
    for a, b in [((r, 0), (w - r, 0)), ((w, r), (w, h - r)), ((w - r, h), (r, h)), ((0, h - r), (0, r))]:
        msp.add_lwpolyline([a, b], close=True)
    for corner in [((w - r, 0), (w - r + k, 0), (w, r - k), (w, r)),
                   ((w, h - r), (w, h - r + k), (w - r + k, h), (w - r, h)),
                   ((r, h), (r - k, h), (0, h - r + k), (0, h - r)),
                   ((0, r), (0, r - k), (r - k, 0), (r, 0))]:
        msp.add_open_spline(corner, degree=3)
    for i in range(10):
        x = 15 + 18 * i
        msp.add_lwpolyline([(x, 40), (x + 8, 40), (x + 8, 60), (x, 60)], close=True)
    save(doc, folder, "baffle.dxf")
    return ["baffle.dxf"]


def common_line_panels(folder):
    """Four 100 x 60 panels edge to edge: the bottom two closed outlines (their shared edge drawn
    by both), the top two an open outline standing on them and split by an open line."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 60), (0, 60)], close=True)
    msp.add_lwpolyline([(100, 0), (200, 0), (200, 60), (100, 60)], close=True)
    msp.add_lwpolyline([(0, 60), (0, 120), (200, 120), (200, 60)])
    msp.add_line((100, 60), (100, 120))
    save(doc, folder, "common_line_panels.dxf")
    return ["common_line_panels.dxf"]


def block_per_edge(folder):
    """A 120 x 80 plate with two holes, every edge a block of one 2-point polyline and every hole a
    block of one closed spline, each inserted at the origin, as CAD assembly exports write them."""
    doc, msp = new_doc()
    edges = [((0, 0), (120, 0)), ((120, 0), (120, 80)), ((120, 80), (0, 80)), ((0, 80), (0, 0))]
    for i, (a, b) in enumerate(edges):
        block = doc.blocks.new(f"EDGE{i}")
        block.add_lwpolyline([a, b])
        msp.add_blockref(f"EDGE{i}", (0, 0))
    for i, (cx, cy) in enumerate([(30, 40), (90, 40)]):
        block = doc.blocks.new(f"HOLE{i}")
        points = [(cx + 8 * math.cos(2 * math.pi * t / 12), cy + 8 * math.sin(2 * math.pi * t / 12), 0) for t in range(12)]
        block.add_spline().set_closed(points, degree=3)
        msp.add_blockref(f"HOLE{i}", (0, 0))
    save(doc, folder, "block_per_edge.dxf")
    return ["block_per_edge.dxf"]


def hinge_panel(folder):
    """A 200 x 100 panel with a living hinge: 20 open slits; beside it two loose lines."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100)], close=True)
    for i in range(20):
        x = 50 + 5 * i
        y0 = 10 if i % 2 == 0 else 20
        msp.add_line((x, y0), (x, y0 + 70))
    msp.add_line((220, 0), (220, 100))
    msp.add_lwpolyline([(240, 0), (260, 50), (240, 100)])
    save(doc, folder, "hinge_panel.dxf")
    return ["hinge_panel.dxf"]


def near_closed_squares(folder):
    """Fifty 10 mm squares whose outlines stop 1 mm short, beside one closed 80 x 60 part."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (80, 0), (80, 60), (0, 60)], close=True)
    for i in range(50):
        x, y = 100 + 15 * (i % 10), 15 * (i // 10)
        msp.add_lwpolyline([(x, y), (x + 10, y), (x + 10, y + 10), (x, y + 10), (x, y + 1)])
    save(doc, folder, "near_closed_squares.dxf")
    return ["near_closed_squares.dxf"]


def no_unit(folder):
    """A plate in a drawing that names no unit."""
    doc, msp = new_doc()
    doc.header["$INSUNITS"] = 0
    del doc.header["$MEASUREMENT"]
    msp.add_lwpolyline([(0, 0), (90, 0), (90, 40), (0, 40)], close=True)
    msp.add_circle((45, 20), 8)
    save(doc, folder, "no_unit.dxf")
    return ["no_unit.dxf"]


def two_text_lines(folder):
    """A plate with a watermark of two MTEXT lines beside it, as an educational licence stamps."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (120, 0), (120, 60), (0, 60)], close=True)
    msp.add_mtext("EDUCATIONAL VERSION", dxfattribs={"char_height": 5, "insert": (0, -20)})
    msp.add_mtext("FOR TEACHING ONLY", dxfattribs={"char_height": 5, "insert": (0, -40)})
    save(doc, folder, "two_text_lines.dxf")
    return ["two_text_lines.dxf"]


def viewbox_only(folder):
    """An SVG with a viewBox but no size (a responsive export): user units read as millimetres."""
    with open(os.path.join(folder, "viewbox_only.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="100%" viewBox="0 0 150 80">'
                '<rect width="150" height="80"/><circle cx="75" cy="40" r="15"/></svg>\n')
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (150, 0), (150, 80), (0, 80)], close=True)
    msp.add_circle((75, 40), 15)
    save(doc, folder, "viewbox_only.twin.dxf")
    return ["viewbox_only.svg"]


def symbol_use(folder):
    """A symbol of viewBox 0 0 10 5 drawn by a use 40 x 20 mm large, twice: each copy is 40 x 20
    mm with its hole, as SVG fits a symbol's viewBox into the use's width and height."""
    with open(os.path.join(folder, "symbol_use.svg"), "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
                'width="200mm" height="100mm" viewBox="0 0 200 100">'
                '<defs><symbol id="tag" viewBox="0 0 10 5"><rect width="10" height="5"/>'
                '<circle cx="5" cy="2.5" r="1"/></symbol></defs>'
                '<use xlink:href="#tag" width="40" height="20"/>'
                '<use href="#tag" x="100" y="50" width="40" height="20"/></svg>\n')
    doc, msp = new_doc()
    for x, y in [(0, 0), (100, 50)]:
        msp.add_lwpolyline([(x, y), (x + 40, y), (x + 40, y + 20), (x, y + 20)], close=True)
        msp.add_circle((x + 20, y + 10), 4)
    save(doc, folder, "symbol_use.twin.dxf")
    return ["symbol_use.svg"]


def block_used_before_defined(folder):
    """A drawing whose ENTITIES section, placing a block, comes before the BLOCKS section that
    defines it."""
    doc, msp = new_doc()
    block = doc.blocks.new("PLATE")
    block.add_lwpolyline([(0, 0), (50, 0), (50, 30), (0, 30)], close=True)
    msp.add_blockref("PLATE", (0, 0))
    target = os.path.join(folder, "block_before_definition.dxf")
    doc.saveas(target)
    with open(target) as f:
        text = f.read()
    # Move the ENTITIES section in front of the BLOCKS section.
    sections = text.split("  0\nSECTION\n")
    head, rest = sections[0], sections[1:]
    blocks = next(s for s in rest if s.startswith("  2\nBLOCKS"))
    entities = next(s for s in rest if s.startswith("  2\nENTITIES"))
    order = []
    for s in rest:
        if s is blocks:
            order.append(entities)
        elif s is entities:
            order.append(blocks)
        else:
            order.append(s)
    with open(target, "w") as f:
        f.write(head + "".join("  0\nSECTION\n" + s for s in order))
    return ["block_before_definition.dxf"]


# --- faces of cut lines that meet ---------------------------------------------------------------
#
# Each case is a list of strokes (points, how drawn): "closed" a closed polyline (SVG: a path with
# Z), "open" an open polyline (a path without Z), "lines" one LINE (SVG: one <line>) per segment,
# "circle" a circle of centre and radius (x, y, r).
# Every case is written as DXF and SVG, as drawn and turned by 35.7 degrees about the origin; the
# U notch and the three panels also mirrored.

def frame(w, h, x=0.0, y=0.0):
    return ([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], "closed")


def rect(x, y, w, h, how="closed"):
    return ([(x, y), (x + w, y), (x + w, y + h), (x, y + h)], how)


def face_cases():
    grid = [frame(100, 60)]
    grid += [([(x, 0), (x, 60)], "lines") for x in (20, 40, 60, 80)]
    grid += [([(0, y), (100, y)], "lines") for y in (20, 40)]
    slots = [rect(x, 10, 5, 180) for x in (20, 45, 70)]
    return {
        # Two whole lines crossing at the frame's centre, four pieces meeting there, the diagonals.
        "plus_lines": [frame(40, 40), ([(20, 0), (20, 40)], "lines"), ([(0, 20), (40, 20)], "lines")],
        "plus_pieces": [frame(40, 40)] + [([(20, 20), p], "lines") for p in ((20, 0), (40, 20), (20, 40), (0, 20))],
        "x_diagonals": [frame(40, 40), ([(0, 0), (40, 40)], "lines"), ([(40, 0), (0, 40)], "lines")],
        "grid_5x3": grid,
        # A closed square and an open U on its edge; a triangle closed on the other's diagonal.
        "square_open_u": [rect(0, 0, 30, 30), ([(30, 0), (60, 0), (60, 30), (30, 30)], "open")],
        "triangle_on_diagonal": [([(0, 0), (40, 0), (40, 40)], "closed"), ([(0, 0), (0, 40), (40, 40)], "open")],
        # Three panels in a row, only the first closed; the last one's hole is a hole of it.
        "three_panels": [rect(0, 0, 30, 30), ([(30, 0), (60, 0), (60, 30), (30, 30)], "open"),
                         ([(60, 0), (90, 0), (90, 30), (60, 30)], "open"), ([(75, 15, 5)], "circle")],
        # A 14 x 14 notch of three lines from the plate's edge, and one in its corner whose third
        # line runs along the plate's edge.
        "u_notch": [frame(100, 50), ([(43, 50), (43, 36), (57, 36), (57, 50)], "lines")],
        "corner_notch": [frame(100, 50), ([(86, 50), (86, 36), (100, 36), (100, 50)], "lines")],
        # A plate whose closed polyline closes by a diagonal across three slots, its true sides an
        # open line.
        "stray_diagonal": [([(0, 0), (100, 0), (100, 200)], "closed"), ([(100, 200), (0, 200), (0, 0)], "open")]
        + slots,
        # Holes of one plate poking out of one another by a hair, or touching along part of an edge:
        # one opening each time. A 6 mm disc 7.1 mm from a 20 mm one's centre pokes 0.1 mm out of
        # it; a 10 x 5 rectangle's corner pokes 0.11 mm out of a 20 mm disc; of three rectangles,
        # two cross and the third touches one of them along part of its edge.
        "poking_disc": [frame(100, 60), ([(30, 30, 10)], "circle"), ([(37.1, 30, 3)], "circle")],
        "poking_rectangle": [frame(100, 60), ([(30, 30, 10)], "circle"), rect(29.15, 29.3, 10, 5)],
        "three_holes": [frame(100, 60), rect(10, 20, 20, 10), rect(25, 22, 15, 18), rect(12, 15, 8, 5)],
    }


def placed(strokes, turn=0.0, mirror=False):
    c, s = math.cos(math.radians(turn)), math.sin(math.radians(turn))
    out = []
    for points, how in strokes:
        moved = []
        for point in points:
            x, y = point[0], point[1]
            if mirror:
                x = -x
            moved.append((c * x - s * y, s * x + c * y) + tuple(point[2:]))
        out.append((moved, how))
    return out


def write_strokes_dxf(path, strokes):
    doc, msp = new_doc()
    for points, how in strokes:
        if how == "circle":
            msp.add_circle(points[0][:2], points[0][2])
        elif how == "lines":
            for a, b in zip(points, points[1:]):
                msp.add_line(a, b)
        else:
            msp.add_lwpolyline(points, close=how == "closed")
    doc.saveas(path)


def write_strokes_svg(path, strokes):
    xs = [p[0] for points, _ in strokes for p in points]
    ys = [p[1] for points, _ in strokes for p in points]
    x0, y0 = min(xs) - 1, min(ys) - 1
    w, h = max(xs) + 1 - x0, max(ys) + 1 - y0
    shapes = []
    for points, how in strokes:
        if how == "circle":
            (x, y, r), = points
            shapes.append(f'<circle cx="{x:.6f}" cy="{y:.6f}" r="{r:.6f}"/>')
        elif how == "lines":
            for a, b in zip(points, points[1:]):
                shapes.append(f'<line x1="{a[0]:.6f}" y1="{a[1]:.6f}" x2="{b[0]:.6f}" y2="{b[1]:.6f}"/>')
        else:
            d = "M " + " L ".join(f"{x:.6f} {y:.6f}" for x, y in points) + (" Z" if how == "closed" else "")
            shapes.append(f'<path d="{d}"/>')
    with open(path, "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:.6f}mm" height="{h:.6f}mm" '
                f'viewBox="{x0:.6f} {y0:.6f} {w:.6f} {h:.6f}">{"".join(shapes)}</svg>\n')


def faces_of_cut_lines(folder):
    written = []
    for name, strokes in face_cases().items():
        # Edges that touch along their length part by a rounding error once turned, in shapely's
        # reading as well: the three holes are read as drawn only.
        variants = [("", placed(strokes))]
        if name != "three_holes":
            variants.append(("_turned", placed(strokes, 35.7)))
        if name in ("u_notch", "three_panels"):
            variants.append(("_mirrored", placed(strokes, 0.0, True)))
        for suffix, drawn in variants:
            base = os.path.join(folder, name + suffix)
            write_strokes_dxf(base + ".dxf", drawn)
            write_strokes_dxf(base + ".twin.dxf", drawn)
            write_strokes_svg(base + ".svg", drawn)
            written += [name + suffix + ".dxf", name + suffix + ".svg"]
    return written


# --- the independent reading -------------------------------------------------------------------

def entity_polylines(entity, texts):
    kind = entity.dxftype()
    if kind == "INSERT":
        out = []
        for child in entity.virtual_entities():
            out += entity_polylines(child, texts)
        return out
    if kind in ("TEXT", "MTEXT"):
        texts[0] += 1
        return []
    if kind == "SPLINE" and entity.closed:
        # A periodic spline's curve runs between the knots of its first and last own control point.
        knots = list(entity.knots)
        order = entity.dxf.degree + 1
        curve = BSpline(entity.control_points, order=order, knots=knots)
        lo, hi = knots[order - 1], knots[len(entity.control_points)]
        return [[(v.x, v.y) for v in (curve.point(lo + (hi - lo) * i / 4000) for i in range(4001))]]
    p = ezpath.make_path(entity)
    points = [(v.x, v.y) for v in p.flattening(0.001, segments=16)]
    return [points] if len(points) >= 2 else []


def read_polylines(path):
    doc = ezdxf.readfile(path)
    texts = [0]
    polylines = []
    for entity in doc.modelspace():
        polylines += entity_polylines(entity, texts)
    return polylines, texts[0]


def dist(a, b):
    return math.hypot(a[0] - b[0], a[1] - b[1])


def length(points):
    return sum(dist(points[i], points[i + 1]) for i in range(len(points) - 1))


def retraced(points):
    """A polyline that goes out and comes back along the same points is the line once."""
    n = len(points)
    if n >= 3 and n % 2 == 1 and all(dist(points[i], points[n - 1 - i]) < 1e-6 for i in range(n)):
        return points[: n // 2 + 1]
    return points


def chains(pieces, reach):
    """Open pieces joined end to end where ends lie within `reach`, each chain with the widest gap
    bridged and whether it closed (its ends within `reach`)."""
    free = list(range(len(pieces)))
    out = []
    while free:
        chain = list(pieces[free.pop(0)])
        widest = 0.0
        closed = False
        grown = True
        while grown and not closed:
            grown = False
            if len(chain) > 2 and dist(chain[0], chain[-1]) <= reach:
                widest = max(widest, dist(chain[0], chain[-1]))
                closed = True
                break
            best = None
            for k in free:
                for flip in (False, True):
                    p = pieces[k][::-1] if flip else pieces[k]
                    for at_end in (True, False):
                        d = dist(chain[-1], p[0]) if at_end else dist(chain[0], p[-1])
                        if d <= reach and (best is None or d < best[0]):
                            best = (d, k, p, at_end)
            if best:
                d, k, p, at_end = best
                free.remove(k)
                widest = max(widest, d)
                chain = chain + p if at_end else p + chain
                grown = True
        out.append({"points": chain, "widest": widest, "closed": closed})
    return out


def read_drawing(path):
    polylines, texts = read_polylines(path)
    polylines = [retraced(p) for p in polylines]
    closed = [p for p in polylines if len(p) > 2 and dist(p[0], p[-1]) < 1e-9]
    open_pieces = [p for p in polylines if not (len(p) > 2 and dist(p[0], p[-1]) < 1e-9)]
    joined = chains(open_pieces, JOIN + 1e-9)
    lines = [LineString(p) for p in closed]
    for c in joined:
        pts = c["points"] + ([c["points"][0]] if c["closed"] else [])
        lines.append(LineString(pts))
    # A closed outline that crosses other lines and lies inside what they enclose is a hole, cut
    # whole from the faces it lies in: no line crossing it clips it.
    holes = []
    for c in closed:
        ring = LineString(c)
        others = [l for l in lines if not l.equals(ring)]
        if not others or not ring.crosses(unary_union(others)):
            continue
        around = unary_union(list(polygonize(unary_union(others))))
        if not around.is_empty and Polygon(c).within(around.buffer(TOLERANCE)):
            holes.append(Polygon(c))
    lines = [l for l in lines if not any(l.equals(h.exterior) for h in holes)]
    faces = list(polygonize(unary_union(lines))) if lines else []
    boundaries = unary_union([f.boundary for f in faces] + [h.exterior for h in holes]) if faces else None
    # Chains that bound no face are open: joined again within the near distance.
    loose = []
    for c in joined:
        line = LineString(c["points"])
        if c["closed"] and boundaries is not None and line.difference(boundaries.buffer(1e-6)).length < 1e-6:
            continue
        if boundaries is not None and line.difference(boundaries.buffer(1e-6)).length < 1e-6:
            continue
        loose.append(c)
    near = chains([c["points"] for c in loose], NEAR)
    unclosed = []
    open_lines = []
    for c in near:
        pts = c["points"]
        gap = dist(pts[0], pts[-1])
        if len(pts) > 2 and gap <= UNCLOSED_SHARE * (length(pts) + gap):
            unclosed.append(Polygon(pts).buffer(TOLERANCE))
    for c in loose:
        line = LineString(c["points"])
        if not any(u.contains(line) for u in unclosed):
            open_lines.append(line)
    # Faces by depth: material at even depth, holes at odd; a face inside an outline that did not
    # close goes with it.
    faces = [f for f in faces if not any(u.contains(f) for u in unclosed)]
    shells = [Polygon(f.exterior) for f in faces]
    parts = []
    for i, f in enumerate(faces):
        inside = f.representative_point()
        depth = sum(1 for j, s in enumerate(shells) if j != i and s.contains(inside)
                    and s.area > shells[i].area)
        if depth % 2 == 0:
            cut = f.difference(unary_union(holes)) if holes else f
            parts += list(cut.geoms) if hasattr(cut, "geoms") else [cut]
    # Lines along one another part by a rounding error once turned: the needles that leaves on a
    # face's outline are no material.
    opened = []
    for p in parts:
        o = p.buffer(-1e-6, join_style=2).buffer(1e-6, join_style=2)
        opened += list(o.geoms) if hasattr(o, "geoms") else [o]
    parts = [p for p in opened if not p.is_empty]
    parts.sort(key=lambda p: -p.area)
    measured = []
    for p in parts:
        minx, miny, maxx, maxy = p.bounds
        grown = Polygon(p.exterior).buffer(TOLERANCE)
        measured.append({"width": maxx - minx, "height": maxy - miny, "holes": len(p.interiors),
                         "netArea": p.area, "openLines": sum(1 for l in open_lines if grown.contains(l))})
    outside = sum(1 for l in open_lines
                  if not any(Polygon(p.exterior).buffer(TOLERANCE).contains(l) for p in parts))
    return {"parts": measured, "unclosed": len(unclosed), "openLinesOutside": outside, "texts": texts}


def main():
    folder = sys.argv[1]
    written = []
    for gap in (0, 0.005, 0.01, 0.02, 0.05, 0.1):
        written += plate_with_gaps(folder, gap)
    for make in (front_panel, baffle, common_line_panels, block_per_edge, hinge_panel, near_closed_squares,
                 no_unit, two_text_lines, viewbox_only, symbol_use, block_used_before_defined):
        written += make(folder)
    written += faces_of_cut_lines(folder)
    expected = {}
    for name in written:
        if name == "block_before_definition.dxf":
            continue
        source = name[:-4] + ".twin.dxf" if name.endswith(".svg") else name
        expected[name] = read_drawing(os.path.join(folder, source))
    with open(os.path.join(folder, "expected.json"), "w") as f:
        json.dump(expected, f, indent=1, sort_keys=True)
    for name in written:
        print(name)


if __name__ == "__main__":
    main()
