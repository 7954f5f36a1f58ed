#!/usr/bin/python3
# Writes the small drawings of the outline cases, one trap of real drawings each, and cases.json
# with what each must import to: per part its size, hole count and net area, read by shapely from
# the shapes that the drawing holds (never from the importer). Also writes the two nest drawings
# in nest/: a box generator's panels with burn curls, and gears drawn as overlapping discs.
# Run with Debian's python3-ezdxf and python3-shapely: /usr/bin/python3 makeOutlines.py
import json
import math
import os
import sys

import ezdxf
from shapely.geometry import Polygon, box
from shapely.ops import unary_union
from shapely.validation import make_valid

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.dirname(HERE))
from outlineFixtures import disc, measures, new_doc  # noqa: E402

cases = {}


def record(name, geometry, **extra):
    cases[name] = dict(parts=measures(geometry) if geometry is not None else [], **extra)


def save(doc, name):
    doc.saveas(os.path.join(HERE, name))


def curled(points, material_left):
    """The outline with a 0.1 mm curl at each inner corner, as a box generator's burn compensation
    draws it: past the corner by 0.1 mm, a step back, and onto the next edge 0.1 mm before the
    corner, crossing the edge it came along. The curl lies in the material, so the region is the
    outline's own. `material_left`: the material lies left of the direction of travel."""
    out = []
    n = len(points)
    for i in range(n):
        p, c, q = points[i - 1], points[i], points[(i + 1) % n]
        d1 = ((c[0] - p[0]), (c[1] - p[1]))
        d2 = ((q[0] - c[0]), (q[1] - c[1]))
        l1, l2 = math.hypot(*d1), math.hypot(*d2)
        d1 = (d1[0] / l1, d1[1] / l1)
        d2 = (d2[0] / l2, d2[1] / l2)
        turn = d1[0] * d2[1] - d1[1] * d2[0]
        inner = turn < 0 if material_left else turn > 0
        if not inner:
            out.append(c)
            continue
        p1 = (c[0] + 0.1 * d1[0], c[1] + 0.1 * d1[1])
        p2 = (p1[0] - 0.1 * d2[0], p1[1] - 0.1 * d2[1])
        p3 = (c[0] - 0.1 * d2[0], c[1] - 0.1 * d2[1])
        out += [p1, p2, p3]
    return out


def signed_area(points):
    return sum(points[i - 1][0] * points[i][1] - points[i][0] * points[i - 1][1] for i in range(len(points))) / 2


def ccw(points):
    return points if signed_area(points) > 0 else list(reversed(points))


def curl_plate():
    """An L-shaped plate with one burn curl at its inner corner: one part, the L itself."""
    doc, msp = new_doc()
    plate = [(0, 0), (100, 0), (100, 50), (50, 50), (50, 100), (0, 100)]
    msp.add_lwpolyline(curled(plate, True), close=True)
    save(doc, "curl_plate.dxf")
    record("curl_plate.dxf", Polygon(plate))


def crossing_discs():
    """Two discs drawn over each other: one part, their union."""
    doc, msp = new_doc()
    msp.add_circle((0, 0), 30)
    msp.add_circle((40, 0), 30)
    save(doc, "crossing_discs.dxf")
    record("crossing_discs.dxf", unary_union([disc(0, 0, 30), disc(40, 0, 30)]))


def bow_tie():
    """One outline crossing itself in the middle: its two lobes, each a part."""
    doc, msp = new_doc()
    points = [(0, 0), (40, 40), (40, 0), (0, 40)]
    msp.add_lwpolyline(points, close=True)
    save(doc, "bow_tie.dxf")
    record("bow_tie.dxf", make_valid(Polygon(points)))


def ring(cx, cy, outer, inner, steps=180):
    """A letter o the way a font outlines it: the outer loop one way round, the counter the other."""
    o = [(cx + outer * math.cos(2 * math.pi * k / steps), cy + outer * math.sin(2 * math.pi * k / steps))
         for k in range(steps)]
    i = [(cx + inner * math.cos(-2 * math.pi * k / steps), cy + inner * math.sin(-2 * math.pi * k / steps))
         for k in range(steps)]
    return o, i


def touching_letters():
    """Two letters o of text converted to paths, drawn over each other: one part whose holes are
    what is left of each counter where the other letter does not cover it."""
    loops = []
    shapes = []
    for cx in (25, 55):
        o, i = ring(cx, 25, 20, 12)
        loops += [o, i]
        shapes.append(Polygon(o, [i]))
    d = " ".join("M " + " L ".join(f"{x:.6f},{y:.6f}" for x, y in loop) + " Z" for loop in loops)
    with open(os.path.join(HERE, "touching_letters.svg"), "w") as f:
        f.write('<?xml version="1.0"?>\n<svg xmlns="http://www.w3.org/2000/svg">\n'
                f'  <path d="{d}"/>\n</svg>\n')
    record("touching_letters.svg", unary_union(shapes))


def shared_edge_panels():
    """Two panels drawn with one cutting line between them, as separate LINEs: two parts."""
    doc, msp = new_doc()
    for a, b in [((0, 0), (100, 0)), ((100, 0), (180, 0)), ((180, 0), (180, 60)), ((180, 60), (100, 60)),
                 ((100, 60), (0, 60)), ((0, 60), (0, 0)), ((100, 0), (100, 60))]:
        msp.add_line(a, b)
    save(doc, "shared_edge_panels.dxf")
    cases["shared_edge_panels.dxf"] = {"parts": measures(box(0, 0, 100, 60)) + measures(box(100, 0, 180, 60))}


def open_panel():
    """A panel whose outline ends 3 mm short of its start, with two round holes and a slot inside,
    beside a closed plate: the holes and the slot are not parts, and the plate's row says which
    outline did not close and where."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100), (0, 3)], close=False)
    msp.add_circle((40, 50), 10)
    msp.add_circle((160, 50), 10)
    msp.add_lwpolyline([(80, 40), (120, 40), (120, 60), (80, 60)], close=True)
    msp.add_lwpolyline([(300, 0), (350, 0), (350, 50), (300, 50)], close=True)
    save(doc, "open_panel.dxf")
    record("open_panel.dxf", box(300, 0, 350, 50), status="issues", note="200 \u00d7 100 mm")


def open_panel_alone():
    """The same panel with nothing closed beside it: the file gives no part, and its row names the
    outline that did not close."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (200, 0), (200, 100), (0, 100), (0, 3)], close=False)
    msp.add_circle((40, 50), 10)
    msp.add_lwpolyline([(80, 40), (120, 40), (120, 60), (80, 60)], close=True)
    save(doc, "open_panel_alone.dxf")
    record("open_panel_alone.dxf", None, status="failed", note="200 \u00d7 100 mm")


def rounded_rect(x, y, w, h, r):
    """LWPOLYLINE points with bulges for a rectangle with quarter-round corners, counter-clockwise."""
    b = math.tan(math.pi / 8)
    return [(x + r, y, 0, 0, 0), (x + w - r, y, 0, 0, b), (x + w, y + r, 0, 0, 0), (x + w, y + h - r, 0, 0, b),
            (x + w - r, y + h, 0, 0, 0), (x + r, y + h, 0, 0, b), (x, y + h - r, 0, 0, 0), (x, y + r, 0, 0, b)]


def bezel():
    """A rounded 100 x 60 bezel with a 70 x 40 window: the window is a hole."""
    doc, msp = new_doc()
    msp.add_lwpolyline(rounded_rect(0, 0, 100, 60, 5), format="xyseb", close=True)
    msp.add_lwpolyline([(15, 10), (85, 10), (85, 50), (15, 50)], close=True)
    save(doc, "bezel.dxf")
    outer = box(0, 0, 100, 60).buffer(-5).buffer(5, resolution=512)
    record("bezel.dxf", outer.difference(box(15, 10, 85, 50)))


def disc_square_hole():
    """A disc of 100 mm with a 60 x 60 square hole."""
    doc, msp = new_doc()
    msp.add_circle((50, 50), 50)
    msp.add_lwpolyline([(20, 20), (80, 20), (80, 80), (20, 80)], close=True)
    save(doc, "disc_square_hole.dxf")
    record("disc_square_hole.dxf", disc(50, 50, 50).difference(box(20, 20, 80, 80)))


def inscribed_square():
    """A disc with a square whose corners lie on its circle: a reference frame, not a hole."""
    doc, msp = new_doc()
    msp.add_circle((50, 50), 50)
    h = 50 / math.sqrt(2)
    msp.add_lwpolyline([(50 - h, 50 - h), (50 + h, 50 - h), (50 + h, 50 + h), (50 - h, 50 + h)], close=True)
    save(doc, "inscribed_square.dxf")
    record("inscribed_square.dxf", disc(50, 50, 50))


def thin_frame():
    """A 1000 x 1000 frame with a 2 mm wall: one hole, and only the wall's area."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (1000, 0), (1000, 1000), (0, 1000)], close=True)
    msp.add_lwpolyline([(2, 2), (998, 2), (998, 998), (2, 998)], close=True)
    save(doc, "thin_frame.dxf")
    record("thin_frame.dxf", box(0, 0, 1000, 1000).difference(box(2, 2, 998, 998)))


def duplicate_copy():
    """A contour drawn twice, the copy 0.5 % smaller in area, with two holes: the copy is the
    contour again, not a hole."""
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (100, 0), (100, 80), (0, 80)], close=True)
    s = math.sqrt(0.995)
    copy = [(50 + (x - 50) * s, 40 + (y - 40) * s) for x, y in [(0, 0), (100, 0), (100, 80), (0, 80)]]
    msp.add_lwpolyline(copy, close=True)
    msp.add_lwpolyline([(10, 10), (20, 10), (20, 20), (10, 20)], close=True)
    msp.add_lwpolyline([(70, 50), (85, 50), (85, 60), (70, 60)], close=True)
    save(doc, "duplicate_copy.dxf")
    record("duplicate_copy.dxf", box(0, 0, 100, 80).difference(box(10, 10, 20, 20)).difference(box(70, 50, 85, 60)))


def finger_edge(start, direction, length, fingers, depth, outward):
    """Points along one panel edge with `fingers` tabs of `depth` sticking out towards `outward`."""
    pts = []
    step = length / (2 * fingers + 1)
    for k in range(2 * fingers + 1):
        a = (start[0] + direction[0] * k * step, start[1] + direction[1] * k * step)
        b = (start[0] + direction[0] * (k + 1) * step, start[1] + direction[1] * (k + 1) * step)
        if k % 2 == 1:
            pts += [a, (a[0] + outward[0] * depth, a[1] + outward[1] * depth),
                    (b[0] + outward[0] * depth, b[1] + outward[1] * depth), b]
        else:
            pts.append(a)
    return pts


def panel(x, y, w, h, fingers, slots):
    """A box panel: fingers on all four sides, counter-clockwise, and rectangular slots."""
    t = 3.0
    pts = []
    pts += finger_edge((x, y), (1, 0), w, fingers, t, (0, -1))
    pts += finger_edge((x + w, y), (0, 1), h, fingers, t, (1, 0))
    pts += finger_edge((x + w, y + h), (-1, 0), w, fingers, t, (0, 1))
    pts += finger_edge((x, y + h), (0, -1), h, fingers, t, (-1, 0))
    clean = []
    for p in pts:
        if not clean or math.hypot(p[0] - clean[-1][0], p[1] - clean[-1][1]) > 1e-9:
            clean.append(p)
    holes = [[(x + sx, y + sy), (x + sx + sw, y + sy), (x + sx + sw, y + sy + sh), (x + sx, y + sy + sh)]
             for sx, sy, sw, sh in slots]
    return ccw(clean), holes


def box_generator():
    """Six panels of a box with finger joints, two with slots, every inner corner curled the way a
    box generator's default burn compensation draws it."""
    doc, msp = new_doc()
    specs = [(0, 0, 200, 120, 4, [(40, 50, 30, 3), (130, 50, 30, 3)]),
             (230, 0, 200, 120, 4, [(40, 50, 30, 3), (130, 50, 30, 3)]),
             (460, 0, 150, 120, 3, []), (640, 0, 150, 120, 3, []),
             (0, 160, 200, 150, 4, [(85, 70, 30, 10)]), (230, 160, 200, 150, 4, [])]
    shapes = []
    for x, y, w, h, f, slots in specs:
        outline, holes = panel(x, y, w, h, f, slots)
        msp.add_lwpolyline(curled(outline, True), close=True)
        for hole in holes:
            # The material lies outside a hole: its corners are the material's inner corners.
            msp.add_lwpolyline(curled(ccw(hole), False), close=True)
        shapes.append(Polygon(outline, holes))
    doc.saveas(os.path.join(HERE, "nest", "box_panels.dxf"))
    return measures(unary_union(shapes))


def gears():
    """Ninety gears, each a disc with round teeth drawn as discs over its rim and an axle hole."""
    doc, msp = new_doc()
    shapes = []
    k = 0
    for row in range(9):
        for col in range(10):
            r = 12 + (k * 7) % 25
            teeth = 10 + (k * 3) % 12
            cx, cy = col * 110.0, row * 110.0
            msp.add_circle((cx, cy), r)
            discs = [disc(cx, cy, r)]
            tooth = 0.35 * 2 * math.pi * r / teeth
            for t in range(teeth):
                a = 2 * math.pi * t / teeth
                tx, ty = cx + r * math.cos(a), cy + r * math.sin(a)
                msp.add_circle((tx, ty), tooth)
                discs.append(disc(tx, ty, tooth))
            msp.add_circle((cx, cy), 3)
            shapes.append(unary_union(discs).difference(disc(cx, cy, 3)))
            k += 1
    doc.saveas(os.path.join(HERE, "nest", "gears.dxf"))
    return measures(unary_union(shapes))


for make in (curl_plate, crossing_discs, bow_tie, touching_letters, shared_edge_panels, open_panel,
             open_panel_alone, bezel, disc_square_hole, inscribed_square, thin_frame, duplicate_copy):
    make()
os.makedirs(os.path.join(HERE, "nest"), exist_ok=True)
nest = {"box_panels.dxf": box_generator(), "gears.dxf": gears()}
with open(os.path.join(HERE, "cases.json"), "w") as f:
    json.dump(cases, f, indent=1, sort_keys=True)
with open(os.path.join(HERE, "nest", "parts.json"), "w") as f:
    json.dump(nest, f, indent=1, sort_keys=True)
