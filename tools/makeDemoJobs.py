#!/usr/bin/env python3
"""Writes data/demo-jobs.json, the two demo jobs compiled into the program.

The outlines are synthetic drawings: each part is a chamfered rectangle that spans its bounding
box exactly, with round holes and slots on a grid inside it, clear of the edge and of each
other. Arcs are cut into chords short enough to stay within 0.04 mm of the true circle, and
every coordinate is rounded to three decimals. Contours and holes alternate their winding.

Standard library only; the output is the same on every run:

    python3 tools/makeDemoJobs.py [output.json]
"""
import json
import math
import os
import sys

# Largest gap between a chord and its arc, mm (the rounding to 0.001 adds less than 0.001).
ARC_TOLERANCE = 0.04

DEMO_1 = [
    ("50_Laser power supply support_1#1 (dxf)", 50, 170, 62.27, 7),
    ("50_Electrical Door Support Strip_1#1 (dxf)", 50, 198.1, 32.33, 1),
    ("25_X Drag chain Support frame_1#1 (dxf)", 25, 600, 81.65, 18),
    ("25_x cover_1#1 (dxf)", 25, 1183.07, 408.67, 13),
    ("25_High Volt cable plate_1#1 (dxf)", 25, 500, 47.17, 13),
    ("25_Electrical Board Fixture_modified_PCB board_1#1 (dxf)", 25, 482.53, 130, 22),
    ("25_Electric Cover_1#1 (dxf)", 25, 765.87, 239.59, 3),
]

DEMO_2 = [
    ("7_wire rooting_1#1 (dxf)", 70, 52.61, 20, 4),
    ("4_Side cover support_1#1 (dxf)", 40, 1340, 93.98, 1),
    ("4_Inner rail plate support_1#1 (dxf)", 40, 400, 35.62, 1),
    ("4_Bottom wheel support_1#1 (dxf)", 40, 100, 100, 5),
    ("4_Bottom bed strip Modified v1_1#1 (dxf)", 40, 1338, 56.99, 1),
    ("3_Wire rooting new_1#1 (dxf)", 30, 35.31, 10, 1),
    ("2_light support_1#1 (dxf)", 20, 74.02, 30, 2),
    ("2_laser SMPS support_1#1 (dxf)", 20, 160, 56.09, 6),
    ("2_Ideal pulley tigher Y_1#1 (dxf)", 20, 88.89, 20, 5),
    ("2_front hinge support modified v1_1#1 (dxf)", 20, 25, 29.02, 2),
    ("2_Back cover bottom Support_1#1 (dxf)", 20, 165, 72.98, 1),
    ("2_aluminum rail front modified R_1#1 (dxf)", 20, 130, 97.94, 9),
    ("2_aluminum rail front modified L_1#1 (dxf)", 20, 130, 97.94, 9),
    ("1_Y track chain holder modified v1_1#1 (dxf)", 10, 116.2, 29.63, 6),
    ("1_Y limit switch holder_1#1 (dxf)", 10, 112, 64, 9),
    ("1_Y axis Limit switch hitter_1#1 (dxf)", 10, 43.5, 69.49, 2),
    ("1_X Ideal pulley Tightener_1#1 (dxf)", 10, 71.69, 15, 5),
    ("1_X ideal pulley support_1#1 (dxf)", 10, 119.64, 52, 5),
    ("1_X belt holder_1#1 (dxf)", 10, 121.96, 35, 11),
    ("1_Top cover support stiffner modified v1_1#1 (dxf)", 10, 1338, 60.39, 6),
    ("1_Top Cover front stiffner modified v1_1#1 (dxf)", 10, 830, 66.81, 9),
    ("1_Top cover center modified v1_1#1 (dxf)", 10, 1451.78, 447.33, 9),
    ("1_SMPS support_1#1 (dxf)", 10, 134, 20, 5),
    ("1_Right side cover 2_1#1 (dxf)", 10, 2378.69, 421.42, 43),
    ("1_Left side cover 2_1#1 (dxf)", 10, 2378.69, 421.42, 25),
    ("1_Laser dot holder 2_1#1 (dxf)", 10, 58.02, 40, 4),
    ("1_Key pad holder_1#1 (dxf)", 10, 229.23, 119.23, 6),
    ("1_Internal right rail plate Modified v1_1#1 (dxf)", 10, 1512.16, 651.58, 82),
    ("1_Internal left rail plate Modified v1_1#1 (dxf)", 10, 1509.16, 651.58, 49),
    ("1_Flange Support RH_1#1 (dxf)", 10, 351.42, 54.17, 3),
    ("1_Flange Support LH_1#1 (dxf)", 10, 351.42, 52.57, 3),
    ("1_Electrical pannel modified v1_1#1 (dxf)", 10, 463.17, 444.49, 46),
    ("1_Electrical pannel 2_1#1 (dxf)", 10, 180, 285.78, 1),
    ("1_Back horizontal support Modified 1 v1_1#1 (dxf)", 10, 1556.69, 684.29, 18),
    ("1_Back bottom cover_1#1 (dxf)", 10, 1856.4, 555.24, 93),
    ("1_Monitor stand_1#1 (dxf)", 10, 350, 497.24, 23),
    ("1_keyboard1#1 (dxf)", 10, 600, 336.16, 6),
    ("1_Left side cover_1#1 (dxf)", 10, 2378.69, 421.42, 15),
    ("1_Right side cover 1_1#1 (dxf)", 10, 2378.69, 421.42, 18),
    ("4_X Bottom Smoke cover support_1#1 (dxf)", 40, 83.75, 20, 2),
]


def num(value):
    """A coordinate with at most three decimals, written as an integer when it is whole."""
    value = round(value, 3)
    if value == 0:
        return 0
    if value == int(value):
        return int(value)
    return value


def chords(radius, sweep):
    """Number of chords for an arc of `radius` and `sweep` radians within the tolerance."""
    if radius <= ARC_TOLERANCE:
        return 2
    step = 2.0 * math.acos(1.0 - ARC_TOLERANCE / radius)
    return max(2, math.ceil(sweep / step))


def circle(cx, cy, r):
    n = max(12, chords(r, 2.0 * math.pi))
    return [(cx + r * math.cos(2.0 * math.pi * i / n), cy + r * math.sin(2.0 * math.pi * i / n))
            for i in range(n)]


def slot(cx, cy, length, width):
    """A horizontal slot (two half circles joined by straight sides), counter-clockwise on
    screen axes turned, i.e. with increasing angle."""
    r = width / 2.0
    half = max(0.0, length / 2.0 - r)
    n = max(6, chords(r, math.pi))
    pts = []
    for i in range(n + 1):   # right end, from the bottom through the right to the top
        a = -math.pi / 2.0 + math.pi * i / n
        pts.append((cx + half + r * math.cos(a), cy + r * math.sin(a)))
    for i in range(n + 1):   # left end, from the top through the left to the bottom
        a = math.pi / 2.0 + math.pi * i / n
        pts.append((cx - half + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def chamfered_rectangle(w, h, c):
    return [(c, 0.0), (w - c, 0.0), (w, c), (w, h - c), (w - c, h), (c, h), (0.0, h - c), (0.0, c)]


def grid(count, width, height):
    """Rows and columns for `count` cells in a width × height area, with the largest square
    that fits a cell."""
    best = (1, count, 0.0)
    for rows in range(1, count + 1):
        cols = math.ceil(count / rows)
        side = min(width / cols, height / rows)
        if side > best[2]:
            best = (rows, cols, side)
    return best


def part_outline(index, w, h, loops):
    short = min(w, h)
    margin = max(1.5, min(25.0, 0.18 * short))
    chamfer = 0.6 * margin   # below twice the margin: the chamfers never reach a hole
    contour = chamfered_rectangle(w, h, chamfer)
    holes = []
    count = loops - 1
    if count > 0:
        iw, ih = w - 2 * margin, h - 2 * margin
        rows, cols, _ = grid(count, iw, ih)
        cw, ch = iw / cols, ih / rows
        k = 0
        for row in range(rows):
            # The last row holds what is left, centred.
            in_row = min(cols, count - k)
            offset = (cols - in_row) * cw / 2.0
            for col in range(in_row):
                cx = margin + offset + (col + 0.5) * cw
                cy = margin + (row + 0.5) * ch
                if (index + k) % 3 == 2 and cw > 1.6 * ch:
                    hole = slot(cx, cy, 0.7 * cw, min(0.4 * ch, 0.25 * cw))
                else:
                    d = min(0.5 * min(cw, ch), 60.0)
                    hole = circle(cx, cy, d / 2.0)
                if k % 2 == 1:
                    hole.reverse()
                holes.append(hole)
                k += 1
    if index % 2 == 1:
        contour.reverse()
    # Holes first, the outer contour last.
    return [[{"x": num(x), "y": num(y)} for x, y in loop] for loop in holes + [contour]]


def sheets():
    def sheet(name, w, h, default):
        return {"enabled": False, "height": h, "isDefault": default, "material": "",
                "name": name, "quantity": 1, "thickness": 0, "width": w}
    return [sheet("Sheet 1", 3000, 1500, True), sheet("Sheet 2", 2500, 1250, False)]


def job(name, machine_qty, rows):
    parts = []
    for i, (part_name, qty, w, h, loops) in enumerate(rows):
        parts.append({"name": part_name, "qty": qty, "thickness": 0, "material": "",
                      "bboxW": num(w), "bboxH": num(h), "polygons": part_outline(i, w, h, loops)})
    return {"name": name, "spacing": 5, "machineQty": machine_qty, "parts": parts,
            "sheets": sheets()}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "demo-jobs.json")
    catalogue = [job("Demo 1", 1, DEMO_1), job("Demo 2", 10, DEMO_2)]
    text = json.dumps(catalogue, separators=(",", ":"), ensure_ascii=False)
    with open(out, "w", encoding="utf-8", newline="") as f:
        f.write(text)


if __name__ == "__main__":
    main()
