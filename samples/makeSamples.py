#!/usr/bin/python3
"""Writes the sample drawings of this folder: laser-cut parts in millimetres, each file one part,
its quantity at the start of the file name. Needs ezdxf (Debian: python3-ezdxf).

    /usr/bin/python3 samples/makeSamples.py [output folder]

With a count (--copies N) it writes a larger set of the same shapes into the output folder
instead, scaled in size and quantity so that about N copies are asked for in all; the
benchmark script uses that for its large run.
"""
import math
import os
import sys

import ezdxf


def new_doc():
    doc = ezdxf.new("R2010")
    doc.header["$INSUNITS"] = 4  # millimetres
    doc.header["$MEASUREMENT"] = 1
    return doc, doc.modelspace()


def circle(msp, cx, cy, r):
    msp.add_circle((cx, cy), r)


def rounded_rect(msp, x, y, w, h, r):
    """Closed outline with corner radius r (arcs as polyline bulges)."""
    b = math.tan(math.pi / 8)  # bulge of a quarter circle
    pts = [
        (x + r, y, 0), (x + w - r, y, b),
        (x + w, y + r, 0), (x + w, y + h - r, b),
        (x + w - r, y + h, 0), (x + r, y + h, b),
        (x, y + h - r, 0), (x, y + r, b),
    ]
    msp.add_lwpolyline([(px, py, 0, 0, bulge) for px, py, bulge in pts],
                       format="xyseb", close=True)


def slot(msp, cx, cy, length, width, vertical=False):
    """Obround slot centred on (cx, cy)."""
    r = width / 2
    half = length / 2 - r
    if vertical:
        pts = [(cx + r, cy - half, 0), (cx + r, cy + half, 1),
               (cx - r, cy + half, 0), (cx - r, cy - half, 1)]
    else:
        pts = [(cx - half, cy - r, 0), (cx + half, cy - r, 1),
               (cx + half, cy + r, 0), (cx - half, cy + r, 1)]
    msp.add_lwpolyline([(px, py, 0, 0, bulge) for px, py, bulge in pts],
                       format="xyseb", close=True)


def bracket(msp, s):
    # L-shaped angle bracket drawn from lines and one inner fillet arc, with two holes.
    a, t, f = 120 * s, 40 * s, 10 * s
    msp.add_line((0, 0), (a, 0))
    msp.add_line((a, 0), (a, t))
    msp.add_line((a, t), (t + f, t))
    msp.add_arc((t + f, t + f), f, 180, 270)
    msp.add_line((t, t + f), (t, 80 * s))
    msp.add_line((t, 80 * s), (0, 80 * s))
    msp.add_line((0, 80 * s), (0, 0))
    circle(msp, 90 * s, t / 2, 4.5 * s)
    circle(msp, t / 2, 60 * s, 4.5 * s)


def flange(msp, s):
    r = 150 * s
    circle(msp, r, r, r)
    circle(msp, r, r, 60 * s)
    for k in range(8):
        ang = 2 * math.pi * k / 8
        circle(msp, r + 120 * s * math.cos(ang), r + 120 * s * math.sin(ang), 7 * s)


def gusset(msp, s):
    msp.add_lwpolyline([(0, 0), (200 * s, 0), (200 * s, 25 * s), (25 * s, 200 * s),
                        (0, 200 * s)], close=True)
    circle(msp, 50 * s, 50 * s, 11 * s)


def mounting_plate(msp, s):
    rounded_rect(msp, 0, 0, 400 * s, 250 * s, 15 * s)
    for cx, cy in ((25, 25), (375, 25), (375, 225), (25, 225)):
        circle(msp, cx * s, cy * s, 6.5 * s)
    slot(msp, 200 * s, 125 * s, 160 * s, 20 * s)


def washer(msp, s):
    circle(msp, 30 * s, 30 * s, 30 * s)
    circle(msp, 30 * s, 30 * s, 11 * s)


def base_frame(msp, s):
    rounded_rect(msp, 0, 0, 1200 * s, 600 * s, 20 * s)
    rounded_rect(msp, 100 * s, 100 * s, 1000 * s, 400 * s, 30 * s)
    for cx in (50, 1150):
        for cy in (50, 550):
            circle(msp, cx * s, cy * s, 8 * s)


def hinge_leaf(msp, s):
    # A leaf with three knuckles along its top edge.
    pts = [(0, 0), (150, 0)]
    for k in range(3):
        x0 = 150 - k * 50
        pts += [(x0, 50), (x0, 62), (x0 - 25, 62), (x0 - 25, 50)]
    pts += [(0, 50)]
    msp.add_lwpolyline([(x * s, y * s) for x, y in pts], close=True)
    for cx in (30, 75, 120):
        circle(msp, cx * s, 25 * s, 3.5 * s)


def motor_mount(msp, s):
    rounded_rect(msp, 0, 0, 250 * s, 250 * s, 12 * s)
    circle(msp, 125 * s, 125 * s, 55 * s)
    for cx, cy in ((40, 40), (210, 40), (210, 210), (40, 210)):
        slot(msp, cx * s, cy * s, 36 * s, 11 * s, vertical=True)


def svg_clip(s):
    # U-shaped spring clip: a path with straight runs and two half circles.
    w, h, t = 80 * s, 120 * s, 12 * s
    r_out, r_in = w / 2, w / 2 - t
    d = (f"M 0 0 L {t} 0 L {t} {h - r_out} "
         f"A {r_in} {r_in} 0 0 0 {w - t} {h - r_out} "
         f"L {w - t} 0 L {w} 0 L {w} {h - r_out} "
         f"A {r_out} {r_out} 0 0 1 0 {h - r_out} Z")
    return w, h, f'<path d="{d}"/>'


def svg_cover(s):
    w, h = 700 * s, 500 * s
    body = [f'<rect x="0" y="0" width="{w}" height="{h}" rx="{25 * s}" ry="{25 * s}"/>']
    for k in range(6):
        body.append(f'<rect x="{150 * s}" y="{(90 + k * 55) * s}" width="{400 * s}" '
                    f'height="{18 * s}" rx="{9 * s}" ry="{9 * s}"/>')
    return w, h, "\n  ".join(body)


DXF_PARTS = [  # (quantity, name, drawing function)
    (12, "bracket", bracket),
    (4, "flange", flange),
    (8, "gusset", gusset),
    (6, "mounting plate", mounting_plate),
    (20, "washer", washer),
    (2, "base frame", base_frame),
    (10, "hinge leaf", hinge_leaf),
    (5, "motor mount", motor_mount),
]
SVG_PARTS = [
    (16, "clip", svg_clip),
    (3, "cover panel", svg_cover),
]


def file_name(qty, name, index, ext):
    # Both spellings of a quantity in a file name occur in practice.
    return f"{qty}x {name}.{ext}" if index % 2 == 0 else f"{qty} - {name}.{ext}"


def write_svg(path, w, h, body):
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<svg xmlns="http://www.w3.org/2000/svg" width="{w:g}mm" height="{h:g}mm" '
                f'viewBox="0 0 {w:g} {h:g}">\n'
                f'<g fill="none" stroke="black" stroke-width="0.2">\n  {body}\n</g>\n</svg>\n')


def write_set(folder, scale_qty=1, variants=1):
    os.makedirs(folder, exist_ok=True)
    total = 0
    for v in range(variants):
        s = 1.0 if variants == 1 else 0.6 + 0.8 * v / max(variants - 1, 1)
        tag = "" if variants == 1 else f" v{v + 1}"
        for i, (qty, name, draw) in enumerate(DXF_PARTS):
            q = max(1, round(qty * scale_qty))
            doc, msp = new_doc()
            draw(msp, s)
            doc.saveas(os.path.join(folder, file_name(q, name + tag, i, "dxf")))
            total += q
        for i, (qty, name, make) in enumerate(SVG_PARTS):
            q = max(1, round(qty * scale_qty))
            write_svg(os.path.join(folder, file_name(q, name + tag, i, "svg")), *make(s))
            total += q
    return total


def main(argv):
    args = argv[1:]
    copies = None
    if "--copies" in args:
        at = args.index("--copies")
        copies = int(args[at + 1])
        del args[at:at + 2]
    folder = args[0] if args else os.path.dirname(os.path.abspath(__file__))
    if copies is None:
        total = write_set(folder)
    else:
        variants = 4
        base = sum(q for q, _, _ in DXF_PARTS + SVG_PARTS) * variants
        total = write_set(folder, scale_qty=copies / base, variants=variants)
    print(f"{total} copies written to {folder}")


if __name__ == "__main__":
    main(sys.argv)
