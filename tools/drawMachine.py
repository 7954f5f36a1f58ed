#!/usr/bin/env python3
"""Writes art/machine.svg, the home page's illustration of a flatbed laser cutter.

A generic machine of our own drawing: a cabinet with a slat bed and a steel sheet being cut, a
gantry with the cutting head on two side rails, a stack light, and an operator console on a
post at the front right corner. Everything is modelled as boxes and flat shapes in millimetres
and projected with one fixed oblique view (length to the right and slightly down, depth up and
to the right, height straight up), so the three faces a box shows are its top, its front and
its right end. Shapes are written back to front; the painter's order is the model's order.

The picture is transparent outside the machine and its soft floor shadow. Only what Qt Svg
renders is used: paths, polygons, ellipses, linear and radial gradients, opacity (no filters,
no clip paths, no text). The build renders the file into the program's PNG.

Standard library only; the output is the same on every run:

    python3 tools/drawMachine.py [output.svg]
"""
import math
import os
import sys

WIDTH, HEIGHT = 1393, 1026
MARGIN = 26

# Screen offset per millimetre along length (x), depth (y) and height (z); y grows downwards.
AX = (0.290, 0.062)
AY = (0.165, -0.108)
AZ = (0.0, -0.300)

# Cabinet and bed, mm.
LENGTH, DEPTH = 3200.0, 1700.0
CAB_H = 780.0
RIM_H = 830.0
SHEET = (170.0, 2860.0, 150.0, 1480.0)  # x0, x1, y0, y1
GANTRY_X = (1840.0, 2010.0)
HEAD_Y = 690.0


def project(x, y, z):
    return (x * AX[0] + y * AY[0] + z * AZ[0], x * AX[1] + y * AY[1] + z * AZ[1])


class Drawing:
    """Collects shapes in model space; `svg` fits them into the picture."""

    def __init__(self):
        self.shapes = []  # (kind, points or params, attributes)
        self.gradients = []
        self.points = []

    def gradient(self, gid, stops, x1=0, y1=0, x2=0, y2=1):
        body = "".join(f'<stop offset="{o}" stop-color="{c}"/>' for o, c in stops)
        self.gradients.append(
            f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{body}</linearGradient>')

    def radial(self, gid, stops):
        body = "".join(
            f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops)
        self.gradients.append(
            f'<radialGradient id="{gid}" cx="0.5" cy="0.5" r="0.5">{body}</radialGradient>')

    def poly(self, pts3, fill, stroke=None, width=1.0, opacity=None, join="round"):
        pts = [project(*p) for p in pts3]
        self.points.extend(pts)
        self.shapes.append(("poly", pts, dict(fill=fill, stroke=stroke, width=width,
                                              opacity=opacity, join=join)))

    def line(self, a3, b3, stroke, width=1.0, opacity=None):
        pts = [project(*a3), project(*b3)]
        self.points.extend(pts)
        self.shapes.append(("line", pts, dict(stroke=stroke, width=width, opacity=opacity)))

    def ellipse(self, centre3, rx, ry, fill, opacity=None):
        cx, cy = project(*centre3)
        self.points.extend([(cx - rx, cy - ry), (cx + rx, cy + ry)])
        self.shapes.append(("ellipse", (cx, cy, rx, ry), dict(fill=fill, opacity=opacity)))

    def box(self, x0, x1, y0, y1, z0, z1, top, front, end, edge="#1B222D", edge_w=1.2):
        """The three visible faces of an axis-aligned box."""
        self.poly([(x0, y0, z0), (x1, y0, z0), (x1, y0, z1), (x0, y0, z1)], front, edge, edge_w)
        self.poly([(x1, y0, z0), (x1, y1, z0), (x1, y1, z1), (x1, y0, z1)], end, edge, edge_w)
        self.poly([(x0, y0, z1), (x1, y0, z1), (x1, y1, z1), (x0, y1, z1)], top, edge, edge_w)

    def svg(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        scale = min((WIDTH - 2 * MARGIN) / (max(xs) - min(xs)),
                    (HEIGHT - 2 * MARGIN) / (max(ys) - min(ys)))
        ox = (WIDTH - (max(xs) - min(xs)) * scale) / 2 - min(xs) * scale
        oy = (HEIGHT - (max(ys) - min(ys)) * scale) / 2 - min(ys) * scale

        def at(p):
            return f"{ox + p[0] * scale:.1f},{oy + p[1] * scale:.1f}"

        out = [f'<svg xmlns="http://www.w3.org/2000/svg" version="1.2" baseProfile="tiny" '
               f'width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">',
               "<defs>", *self.gradients, "</defs>"]
        for kind, geo, a in self.shapes:
            extra = f' opacity="{a["opacity"]}"' if a.get("opacity") is not None else ""
            if kind == "poly":
                stroke = (f' stroke="{a["stroke"]}" stroke-width="{a["width"] * scale:.2f}"'
                          f' stroke-linejoin="{a["join"]}"' if a["stroke"] else "")
                out.append(f'<polygon points="{" ".join(at(p) for p in geo)}" '
                           f'fill="{a["fill"]}"{stroke}{extra}/>')
            elif kind == "line":
                out.append(f'<line x1="{at(geo[0]).split(",")[0]}" y1="{at(geo[0]).split(",")[1]}" '
                           f'x2="{at(geo[1]).split(",")[0]}" y2="{at(geo[1]).split(",")[1]}" '
                           f'stroke="{a["stroke"]}" stroke-width="{a["width"] * scale:.2f}" '
                           f'stroke-linecap="round"{extra}/>')
            else:
                cx, cy, rx, ry = geo
                out.append(f'<ellipse cx="{ox + cx * scale:.1f}" cy="{oy + cy * scale:.1f}" '
                           f'rx="{rx * scale:.1f}" ry="{ry * scale:.1f}" fill="{a["fill"]}"{extra}/>')
        out.append("</svg>")
        return "\n".join(out) + "\n"


def circle_on_bed(cx, cy, r, z, n=28):
    return [(cx + r * math.cos(2 * math.pi * i / n), cy + r * math.sin(2 * math.pi * i / n), z)
            for i in range(n)]


def rect_on_bed(x0, x1, y0, y1, z):
    return [(x0, y0, z), (x1, y0, z), (x1, y1, z), (x0, y1, z)]


def define_colours(d):
    d.gradient("bodyFront", [(0, "#F4F6F9"), (1, "#C9D1DC")])
    d.gradient("bodyEnd", [(0, "#D9DFE7"), (1, "#A9B4C2")], 0, 0, 1, 1)
    d.gradient("bodyTop", [(0, "#FFFFFF"), (1, "#E3E8EE")])
    d.gradient("trimFront", [(0, "#3B4554"), (1, "#232A35")])
    d.gradient("trimEnd", [(0, "#2C3441"), (1, "#191F28")])
    d.gradient("trimTop", [(0, "#56616F"), (1, "#3D4756")])
    d.gradient("sheet", [(0, "#C9D0D8"), (0.55, "#AEB7C2"), (1, "#949FAC")], 0, 1, 1, 0)
    d.gradient("accentFront", [(0, "#2B8CFF"), (1, "#0563D6")])
    d.gradient("accentEnd", [(0, "#0A5FC4"), (1, "#074A9C")])
    d.gradient("screen", [(0, "#163A6B"), (1, "#0B1C38")], 0, 0, 1, 1)
    d.radial("floorShadow", [(0, "#0B1A33", 0.30), (0.7, "#0B1A33", 0.12), (1, "#0B1A33", 0)])
    d.radial("spark", [(0, "#FFFFFF", 1), (0.25, "#FFE6A8", 0.95), (0.6, "#FF9A3C", 0.45),
                       (1, "#FF7A1A", 0)])


def draw_shadow(d):
    # A soft patch on the floor under the whole footprint, console included.
    pts = [project(-150, -520, 0), project(LENGTH + 560, -520, 0),
           project(LENGTH + 560, DEPTH + 150, 0), project(-150, DEPTH + 150, 0)]
    cx = sum(p[0] for p in pts) / 4
    cy = sum(p[1] for p in pts) / 4 + 18
    d.points.extend([(cx - 590, cy - 150), (cx + 590, cy + 150)])
    d.shapes.append(("ellipse", (cx, cy, 590, 150), dict(fill="url(#floorShadow)", opacity=None)))


def draw_cabinet(d):
    # Feet, then the cabinet on them with its dark plinth, panel seams and the accent band.
    for fx in (120, LENGTH - 220):
        for fy in (60, DEPTH - 160):
            d.box(fx, fx + 100, fy, fy + 100, -45, 0, "url(#trimTop)", "url(#trimFront)",
                  "url(#trimEnd)")
    d.box(0, LENGTH, 0, DEPTH, 0, 90, "url(#trimTop)", "url(#trimFront)", "url(#trimEnd)")
    d.box(0, LENGTH, 0, DEPTH, 90, CAB_H, "url(#bodyTop)", "url(#bodyFront)", "url(#bodyEnd)",
          edge="#7E8A99", edge_w=1.0)
    for sx in (800, 1600, 2400):
        d.line((sx, 0, 110), (sx, 0, CAB_H - 110), "#8D98A7", 1.2)
    for sx0 in (140, 940, 1740, 2540):
        # Recessed grip of each lower tray.
        d.poly(rect_on_front(sx0 + 250, sx0 + 450, 150, 185), "#46505E")
    for vy in range(220, int(DEPTH) - 200, 110):
        # Vent slots on the end panel.
        d.poly([(LENGTH, vy, 420), (LENGTH, vy + 60, 420), (LENGTH, vy + 60, 560),
                (LENGTH, vy, 560)], "#6D7886")
    d.poly(rect_on_front(0, LENGTH, CAB_H - 95, CAB_H - 60), "url(#accentFront)")
    d.poly([(LENGTH, 0, CAB_H - 95), (LENGTH, DEPTH, CAB_H - 95), (LENGTH, DEPTH, CAB_H - 60),
            (LENGTH, 0, CAB_H - 60)], "url(#accentEnd)")


def rect_on_front(x0, x1, z0, z1, y=0.0):
    return [(x0, y, z0), (x1, y, z0), (x1, y, z1), (x0, y, z1)]


def draw_bed(d):
    # The rim around the bed, the slat bed inside it, and the sheet on the slats.
    d.box(0, LENGTH, 0, DEPTH, CAB_H, RIM_H, "url(#trimTop)", "url(#trimFront)", "url(#trimEnd)")
    z = RIM_H
    d.poly(rect_on_bed(70, LENGTH - 70, 70, DEPTH - 70, z), "#1D232D")
    for sx in range(110, int(LENGTH) - 70, 95):
        d.line((sx, 80, z), (sx, DEPTH - 80, z), "#5A6574", 1.6)
    x0, x1, y0, y1 = SHEET
    d.poly(rect_on_bed(x0, x1, y0, y1, z), "url(#sheet)", "#7D8896", 1.0)
    cut = "#5E6A79"
    # Parts already cut out leave dark openings; the others show their kerf.
    for (px0, px1, py0, py1, removed) in [
            (260, 760, 240, 640, True), (260, 760, 720, 1120, False),
            (850, 1350, 240, 560, False), (850, 1350, 640, 1120, False),
            (1440, 1760, 240, 1380, False), (260, 1350, 1200, 1390, False)]:
        d.poly(rect_on_bed(px0, px1, py0, py1, z), "#2E3541" if removed else "#BCC4CD",
               cut, 1.2)
        if not removed:
            d.poly(circle_on_bed(px0 + 90, py0 + 90, 45, z), "#2A313C")
            d.poly(circle_on_bed(px1 - 90, py1 - 90, 45, z), "#2A313C")
    for cx, cy in ((2220, 330), (2520, 330), (2220, 620), (2520, 620)):
        d.poly(circle_on_bed(cx, cy, 120, z), "#BCC4CD", cut, 1.2)
        d.poly(circle_on_bed(cx, cy, 46, z), "#2A313C")
    # The contour being cut: done up to the head, the rest still marked faintly.
    d.line((GANTRY_X[1] + 60, 900, z), (2640, 900, z), cut, 1.2)
    d.line((2640, 900, z), (2640, 1380, z), cut, 1.2, opacity=0.45)
    d.line((2640, 1380, z), (GANTRY_X[1] + 60, 1380, z), cut, 1.2, opacity=0.45)


def draw_rails(d, y0, y1):
    d.box(0, LENGTH, y0, y1, RIM_H, RIM_H + 70, "url(#trimTop)", "url(#trimFront)",
          "url(#trimEnd)")
    d.line((30, y0 + 20, RIM_H + 70), (LENGTH - 30, y0 + 20, RIM_H + 70), "#8A96A6", 1.4)


def draw_gantry_upright(d, y0, y1):
    gx0, gx1 = GANTRY_X
    d.box(gx0 - 50, gx1 + 60, y0, y1, RIM_H + 70, 1010, "url(#bodyTop)", "url(#bodyFront)",
          "url(#bodyEnd)", edge="#6F7B8B")
    d.poly([(gx0 - 50, y0, 930), (gx1 + 60, y0, 930), (gx1 + 60, y0, 960), (gx0 - 50, y0, 960)],
           "url(#accentFront)")


def draw_beam(d):
    gx0, gx1 = GANTRY_X
    d.box(gx0, gx1, -60, DEPTH + 60, 1010, 1150, "url(#bodyTop)", "url(#bodyFront)",
          "url(#bodyEnd)", edge="#6F7B8B")
    # Accent stripe and a linear guide along the beam's visible side.
    d.poly([(gx1, -60, 1085), (gx1, DEPTH + 60, 1085), (gx1, DEPTH + 60, 1125),
            (gx1, -60, 1125)], "url(#accentEnd)")
    d.poly([(gx1, -20, 1030), (gx1, DEPTH + 20, 1030), (gx1, DEPTH + 20, 1060),
            (gx1, -20, 1060)], "#3A4452")


def draw_head(d):
    gx1 = GANTRY_X[1]
    hy = HEAD_Y
    d.box(gx1, gx1 + 150, hy - 110, hy + 110, 960, 1230, "url(#bodyTop)", "url(#bodyFront)",
          "url(#bodyEnd)", edge="#6F7B8B")
    d.poly([(gx1 + 150, hy - 110, 1150), (gx1 + 150, hy + 110, 1150), (gx1 + 150, hy + 110, 1180),
            (gx1 + 150, hy - 110, 1180)], "url(#accentEnd)")
    # The cutting head: a dark body, a narrowing nozzle and the bright spot on the sheet.
    nx, ny = gx1 + 75, hy
    d.box(nx - 40, nx + 40, ny - 40, ny + 40, 900, 960, "url(#trimTop)", "url(#trimFront)",
          "url(#trimEnd)")
    d.poly([(nx - 40, ny - 40, 900), (nx + 40, ny - 40, 900), (nx + 12, ny - 10, 858),
            (nx - 12, ny - 10, 858)], "#C8A25A", "#6E5628", 0.8)
    d.poly([(nx + 40, ny - 40, 900), (nx + 40, ny + 40, 900), (nx + 12, ny + 10, 858),
            (nx + 12, ny - 10, 858)], "#9C7A3C", "#6E5628", 0.8)
    sx, sy = project(nx, ny + 120, RIM_H)
    d.points.extend([(sx - 30, sy - 30), (sx + 30, sy + 30)])
    d.shapes.append(("ellipse", (sx, sy + 2, 26, 14), dict(fill="url(#spark)", opacity=None)))
    d.line((nx, ny, 858), (nx, ny + 120, RIM_H + 4), "#FFD08A", 0.9, opacity=0.8)


def draw_stack_light(d):
    x, y = LENGTH - 140, DEPTH - 130
    d.box(x - 14, x + 14, y - 14, y + 14, RIM_H, 1250, "#8E99A8", "#6C7787", "#566170")
    # Green at the bottom, red on top, as stack lights are read.
    for i, (top, front, end) in enumerate([("#7BE0A8", "#19B563", "#128A4B"),
                                          ("#FFD27A", "#F5A623", "#C98412"),
                                          ("#F07373", "#D9434B", "#B3333A")]):
        z0 = 1250 + i * 70
        d.box(x - 34, x + 34, y - 34, y + 34, z0, z0 + 64, top, front, end, edge="#3A2F2F",
              edge_w=0.6)
    d.box(x - 34, x + 34, y - 34, y + 34, 1460, 1480, "#56616F", "#3B4554", "#2C3441")


def draw_console(d):
    # A post at the front right corner carrying a tilted panel with a screen and a keypad.
    px, py = LENGTH + 180, -330
    d.box(px - 110, px + 110, py - 80, py + 80, -30, 0, "url(#trimTop)", "url(#trimFront)",
          "url(#trimEnd)")
    d.box(px - 35, px + 35, py - 35, py + 35, 0, 1080, "url(#bodyTop)", "url(#bodyFront)",
          "url(#bodyEnd)", edge="#6F7B8B")
    cx0, cx1 = px - 300, px + 300
    back, tilt = py + 60, 110  # the panel leans back by `tilt` over its height
    z0, z1 = 1080, 1560

    def panel(x, t):
        # A point on the panel face: x along it, t from 0 (bottom edge) to 1 (top edge).
        return (x, back - 150 + tilt * t, z0 + (z1 - z0) * t)

    # Case: its right side, its top, then the face.
    d.poly([(cx1, back - 150, z0), (cx1, back, z0), (cx1, back + tilt, z1),
            panel(cx1, 1)], "url(#trimEnd)", "#11161D", 1.0)
    d.poly([panel(cx0, 1), panel(cx1, 1), (cx1, back + tilt, z1), (cx0, back + tilt, z1)],
           "url(#trimTop)", "#11161D", 1.0)
    d.poly([panel(cx0, 0), panel(cx1, 0), panel(cx1, 1), panel(cx0, 1)], "url(#trimFront)",
           "#11161D", 1.0)

    def inset(xa, xb, ta, tb):
        return [(xa, *panel(0, ta)[1:]), (xb, *panel(0, ta)[1:]),
                (xb, *panel(0, tb)[1:]), (xa, *panel(0, tb)[1:])]

    d.poly(inset(cx0 + 40, cx1 - 40, 0.40, 0.93), "url(#screen)", "#0A1220", 1.0)
    # The screen shows a small nest: a sheet outline with a few parts.
    d.poly(inset(cx0 + 80, cx1 - 170, 0.48, 0.86), "#1E4C86")
    for (a, b, ta, tb, colour) in [(90, 190, 0.51, 0.70, "#3DA5FF"), (200, 300, 0.51, 0.63, "#30C985"),
                                   (90, 160, 0.73, 0.83, "#7A6FF0"), (170, 300, 0.66, 0.83, "#3DA5FF"),
                                   (310, 390, 0.51, 0.83, "#FF9A4A")]:
        d.poly(inset(cx0 + a, cx0 + b, ta, tb), colour, opacity=0.9)
    for i in range(4):
        t = 0.52 + i * 0.08
        d.poly(inset(cx1 - 150, cx1 - 70, t, t + 0.045), "#4A77B3")
    d.poly(inset(cx1 - 150, cx1 - 70, 0.84, 0.89), "#0877FF")
    # Keypad in two rows, and the emergency stop on the right.
    for row, t in enumerate((0.08, 0.21)):
        for k in range(6):
            xa = cx0 + 45 + k * 62
            d.poly(inset(xa, xa + 46, t, t + 0.09), "#5A6574" if row else "#6B7787",
                   "#1B222D", 0.6)
    ex, ez = cx1 - 85, 0.17
    centre = panel(ex, ez)
    sx, sy = project(*centre)
    d.points.append((sx, sy))
    d.shapes.append(("ellipse", (sx, sy, 20, 15), dict(fill="#F5C400", opacity=None)))
    d.shapes.append(("ellipse", (sx, sy - 2, 13, 10), dict(fill="#D9303A", opacity=None)))
    d.shapes.append(("ellipse", (sx - 3, sy - 5, 5, 3), dict(fill="#FF8A8F", opacity=None)))


def main():
    target = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "art", "machine.svg")
    d = Drawing()
    define_colours(d)
    draw_shadow(d)
    draw_cabinet(d)
    draw_bed(d)
    draw_rails(d, DEPTH - 80, DEPTH)
    draw_stack_light(d)
    draw_gantry_upright(d, DEPTH - 60, DEPTH + 60)
    draw_rails(d, 0, 80)
    draw_gantry_upright(d, -60, 60)
    draw_beam(d)
    draw_head(d)
    draw_console(d)
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, "w", encoding="utf-8") as f:
        f.write(d.svg())


if __name__ == "__main__":
    main()
