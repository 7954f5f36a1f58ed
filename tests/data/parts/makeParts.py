#!/usr/bin/python3
# Writes the sample drawings of laser parts and expected.json, the part count, hole counts and
# net areas each drawing must import to. The areas are computed here from the shapes' own
# dimensions (circles, fillets, bulges, ellipses exactly; the spline cam by dense sampling),
# never from the importer.
# Run with Debian's python3-ezdxf: /usr/bin/python3 makeParts.py (from this folder).
import json
import math

import ezdxf
from ezdxf.math import BSpline

PI = math.pi
expected = {}


def circle(r):
    return PI * r * r


def record(name, parts, qty=1):
    """parts: list of (hole count, net area) or (hole count, None, contour area)."""
    rows = []
    for p in parts:
        row = {"holes": p[0], "netArea": p[1]}
        if len(p) > 2:
            row["contourArea"] = p[2]
        rows.append(row)
    expected[name] = {"qty": qty, "parts": rows}


def bulged_area(points, bulges):
    """Area enclosed by a closed polyline whose segment i runs from point i with bulge i."""
    n = len(points)
    area = 0.0
    for i in range(n):
        (x1, y1), (x2, y2) = points[i], points[(i + 1) % n]
        area += (x1 * y2 - x2 * y1) / 2
        b = bulges[i]
        if b:
            theta = 4 * math.atan(abs(b))
            chord = math.hypot(x2 - x1, y2 - y1)
            r = chord / (2 * math.sin(theta / 2))
            segment = r * r / 2 * (theta - math.sin(theta))
            area += segment if b > 0 else -segment
    return abs(area)


def new_doc(version="R2010"):
    doc = ezdxf.new(version)
    doc.header["$INSUNITS"] = 4
    return doc, doc.modelspace()


def flange():
    doc, msp = new_doc("R12")
    msp.add_circle((0, 0), 82.5)
    msp.add_circle((0, 0), 30.5)
    for k in range(4):
        a = PI / 4 + k * PI / 2
        msp.add_circle((62.5 * math.cos(a), 62.5 * math.sin(a)), 9)
    doc.saveas("flange_dn50.dxf")
    record("flange_dn50.dxf", [(5, circle(82.5) - circle(30.5) - 4 * circle(9))])


def l_bracket():
    doc, msp = new_doc()
    f = math.tan(PI / 8)  # a quarter-turn fillet
    # An L of 80 x 60, 12 thick, outer corner rounded R8, inner corner R4.
    pts = [(0, 8), (8, 0), (80, 0), (80, 12), (16, 12), (12, 16), (12, 60), (0, 60)]
    bul = [f, 0, 0, 0, -f, 0, 0, 0]
    msp.add_lwpolyline([(x, y, 0, 0, b) for (x, y), b in zip(pts, bul)], format="xyseb", close=True)
    msp.add_circle((65, 6), 3.25)
    msp.add_circle((6, 45), 3.25)
    doc.saveas("4x l_bracket.dxf")
    record("4x l_bracket.dxf", [(2, bulged_area(pts, bul) - 2 * circle(3.25))], qty=4)


def slotted_plate():
    doc, msp = new_doc("R12")
    # The outline as four loose lines, shuffled and partly reversed, as exporters write them.
    msp.add_line((150, 80), (150, 0))
    msp.add_line((0, 0), (150, 0))
    msp.add_line((0, 80), (0, 0))
    msp.add_line((150, 80), (0, 80))
    for cy in (20, 60):
        msp.add_line((60, cy - 5), (90, cy - 5))
        msp.add_arc((90, cy), 5, -90, 90)
        msp.add_line((90, cy + 5), (60, cy + 5))
        msp.add_arc((60, cy), 5, 90, 270)
    doc.saveas("2 - slotted_plate.dxf")
    slot = 30 * 10 + circle(5)
    record("2 - slotted_plate.dxf", [(2, 150 * 80 - 2 * slot)], qty=2)


def spline_cam():
    doc, msp = new_doc()
    ctrl = [(60, 0), (60, 45), (10, 70), (-45, 40), (-50, -20), (-10, -55), (40, -40), (60, 0)]
    msp.add_open_spline(ctrl, degree=3)
    msp.add_circle((0, 0), 10)
    doc.saveas("cam_spline.dxf")
    pts = list(BSpline(ctrl, order=4).approximate(segments=40000))
    area = abs(sum(a.x * b.y - b.x * a.y for a, b in zip(pts, pts[1:] + pts[:1]))) / 2
    record("cam_spline.dxf", [(1, area - circle(10))])


def ellipse_cover():
    doc, msp = new_doc()
    msp.add_ellipse((0, 0), major_axis=(100, 0), ratio=0.6)
    msp.add_circle((-60, 0), 6)
    msp.add_circle((60, 0), 6)
    # An elongated window as a closed elliptic pair of half arcs.
    msp.add_ellipse((0, 0), major_axis=(0, 30), ratio=0.5, start_param=0, end_param=PI)
    msp.add_ellipse((0, 0), major_axis=(0, 30), ratio=0.5, start_param=PI, end_param=2 * PI)
    doc.saveas("ellipse_cover.dxf")
    record("ellipse_cover.dxf", [(3, PI * 100 * 60 - 2 * circle(6) - PI * 30 * 15)])


def blocks_panel():
    doc, msp = new_doc()
    vent = doc.blocks.new(name="VENT")
    vent.add_circle((0, 0), 5)
    tab = doc.blocks.new(name="TAB")
    tab.add_lwpolyline([(0, 0), (20, 0), (20, 10), (0, 10)], close=True)
    msp.add_lwpolyline([(0, 0), (300, 0), (300, 150), (0, 150)], close=True)
    msp.add_blockref("VENT", (70, 55), dxfattribs={
        "column_count": 5, "row_count": 2, "column_spacing": 40, "row_spacing": 40})
    msp.add_blockref("TAB", (350, 0), dxfattribs={"xscale": 2, "yscale": 2})
    msp.add_blockref("TAB", (350, 60), dxfattribs={"rotation": 90})
    doc.saveas("blocks_panel.dxf")
    record("blocks_panel.dxf", [(10, 300 * 150 - 10 * circle(5)), (0, 40 * 20), (0, 20 * 10)])


def hex_plate_binary():
    doc, msp = new_doc()
    r = 100 / math.sqrt(3)  # across flats 100
    pts = [(r * math.cos(k * PI / 3), r * math.sin(k * PI / 3)) for k in range(6)]
    msp.add_lwpolyline(pts, close=True)
    msp.add_circle((0, 0), 20)
    doc.saveas("hex_plate_binary.dxf", fmt="bin")
    record("hex_plate_binary.dxf", [(1, 3 * math.sqrt(3) / 2 * r * r - circle(20))])


def washer_r12():
    doc, msp = new_doc("R12")
    for radius in (20, 8.5):
        pl = msp.add_polyline2d([(-radius, 0), (radius, 0)], close=True)
        pl.vertices[0].dxf.bulge = 1
        pl.vertices[1].dxf.bulge = 1
    doc.saveas("6 - washer_r12.dxf")
    record("6 - washer_r12.dxf", [(1, circle(20) - circle(8.5))], qty=6)


def engraved_nameplate():
    doc, msp = new_doc()
    msp.add_lwpolyline([(0, 0), (120, 0), (120, 40), (0, 40)], close=True)
    msp.add_circle((8, 20), 3)
    msp.add_text("17", dxfattribs={"height": 15, "insert": (40, 12)})
    doc.saveas("nameplate_engraved.dxf")
    # The engraved digits are holes whose area depends on the installed font: only the counts
    # and the outline are fixed.
    record("nameplate_engraved.dxf", [(3, None, 120 * 40)])


def mounting_plate():
    doc, msp = new_doc("R2000")
    f = math.tan(PI / 8)
    w, h, r = 200, 120, 10
    pts = [(r, 0), (w - r, 0), (w, r), (w, h - r), (w - r, h), (r, h), (0, h - r), (0, r)]
    bul = [0, f, 0, f, 0, f, 0, f]
    msp.add_lwpolyline([(x, y, 0, 0, b) for (x, y), b in zip(pts, bul)], format="xyseb", close=True)
    for x, y in ((15, 15), (w - 15, 15), (w - 15, h - 15), (15, h - 15)):
        msp.add_circle((x, y), 5.5)
    doc.saveas("3 - mounting_plate.dxf")
    record("3 - mounting_plate.dxf", [(4, w * h - (4 - PI) * r * r - 4 * circle(5.5))], qty=3)


def spacers():
    doc, msp = new_doc("R12")
    for k in range(3):
        msp.add_circle((40 * k, 0), 15)
        msp.add_circle((40 * k, 0), 5)
    doc.saveas("12x spacer.dxf")
    record("12x spacer.dxf", [(1, circle(15) - circle(5))] * 3, qty=12)


def disc_with_frame():
    doc, msp = new_doc()
    msp.add_circle((0, 0), 60)
    # A drawing frame inscribed in the disc (its corners on the circle), not to be cut, and a real
    # slot above it.
    msp.add_lwpolyline([(-48, -36), (48, -36), (48, 36), (-48, 36)], close=True)
    msp.add_lwpolyline([(-10, 41), (10, 41), (10, 49), (-10, 49)], close=True)
    doc.saveas("disc_with_frame.dxf")
    record("disc_with_frame.dxf", [(1, circle(60) - 20 * 8)])


def link_plate_ocs():
    doc, msp = new_doc()
    down = {"extrusion": (0, 0, -1)}
    msp.add_lwpolyline([(0, -15, 0, 0, 0), (60, -15, 0, 0, 1), (60, 15, 0, 0, 0), (0, 15, 0, 0, 1)],
                       format="xyseb", close=True, dxfattribs=down)
    msp.add_circle((0, 0), 7, dxfattribs=down)
    msp.add_circle((60, 0), 7, dxfattribs=down)
    doc.saveas("link_plate_ocs.dxf")
    record("link_plate_ocs.dxf", [(2, 60 * 30 + circle(15) - 2 * circle(7))])


def disc_two_arcs():
    doc, msp = new_doc("R12")
    # The rim as two half arcs with the hole between them in the file, so no chain joins them
    # while reading.
    msp.add_arc((0, 0), 50, 0, 180)
    msp.add_circle((0, 0), 10)
    msp.add_arc((0, 0), 50, 180, 360)
    doc.saveas("5_disc_two_arcs.dxf")
    record("5_disc_two_arcs.dxf", [(1, circle(50) - circle(10))], qty=5)


def gusset_svg():
    svg = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="200mm" height="200mm" viewBox="0 0 200 200">
  <g transform="translate(20,10) rotate(15)">
    <path d="M 0 0 L 100 0 L 100 20 L 20 100 L 0 100 Z" fill="none" stroke="black"/>
    <g transform="translate(25 25) scale(1.5)">
      <circle cx="0" cy="0" r="6" fill="none" stroke="black"/>
    </g>
    <rect x="60" y="5" width="20" height="8" fill="none" stroke="black"/>
  </g>
</svg>
"""
    with open("2x gusset.svg", "w") as f:
        f.write(svg)
    outline = bulged_area([(0, 0), (100, 0), (100, 20), (20, 100), (0, 100)], [0] * 5)
    record("2x gusset.svg", [(2, outline - circle(9) - 20 * 8)], qty=2)


def sign_svg():
    svg = """<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" width="300mm" height="100mm" viewBox="0 0 300 100">
  <g transform="matrix(2 0 0 2 10 10)">
    <rect x="0" y="0" width="120" height="40"/>
    <ellipse cx="15" cy="20" rx="8" ry="5"/>
    <path d="m 100 10 l 10 10 l -10 10 z"/>
  </g>
</svg>
"""
    with open("sign_plate.svg", "w") as f:
        f.write(svg)
    record("sign_plate.svg", [(2, 4 * (120 * 40 - PI * 8 * 5 - 20 * 10 / 2))])


for make in (flange, l_bracket, slotted_plate, spline_cam, ellipse_cover, blocks_panel, hex_plate_binary,
             washer_r12, engraved_nameplate, mounting_plate, spacers, disc_with_frame, link_plate_ocs,
             disc_two_arcs, gusset_svg, sign_svg):
    make()

with open("expected.json", "w") as f:
    json.dump(expected, f, indent=1, sort_keys=True)
    f.write("\n")
