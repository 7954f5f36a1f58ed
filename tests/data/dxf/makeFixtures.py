#!/usr/bin/python3
# Writes the small DXF drawings the reader and receiver tests use.
# Run with Debian's python3-ezdxf: /usr/bin/python3 makeFixtures.py (from this folder).
import math
import ezdxf
from ezdxf.math import OCS, Vec3


def classic_drawing(doc):
    """Entities every DXF version knows: written as R12 and as R2010."""
    doc.header["$INSUNITS"] = 4
    doc.header["$MEASUREMENT"] = 1
    blk = doc.blocks.new(name="BOLT", base_point=(1, 2))
    blk.add_circle((1, 2), 3)
    blk.add_line((1, 2), (4, 2))
    msp = doc.modelspace()
    msp.add_line((0, 0), (50, 0))
    msp.add_line((50, 30), (50, 0))
    msp.add_line((50, 30), (0, 30))
    msp.add_line((0, 0), (0, 30))
    msp.add_arc((70, 10), 5, 30, 200)
    msp.add_circle((90, 10), 4)
    msp.add_point((10, 50))
    pl = msp.add_polyline2d([(0, 40), (10, 40), (10, 50), (0, 50)], close=True)
    pl.vertices[1].dxf.bulge = 0.5
    msp.add_solid([(60, 40), (70, 40), (60, 45), (70, 45)])
    msp.add_trace([(60, 50), (70, 50), (60, 55), (70, 55)])
    msp.add_3dface([(80, 40), (90, 40), (90, 50), (80, 50)])
    msp.add_text("Plate \u00d8 8", dxfattribs={"height": 2.5, "insert": (5, 60)})
    msp.add_text("D\u2300x", dxfattribs={"height": 1.5, "insert": (5, 65), "rotation": 15})
    msp.add_blockref("BOLT", (100, 60), dxfattribs={"xscale": 2, "yscale": 2, "rotation": 90})


def modern_drawing(doc):
    """Entities of R2000 and later: light-weight polylines, splines, ellipses, MTEXT, HATCH."""
    doc.header["$INSUNITS"] = 1
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0, 0, 0, 1), (20, 0), (20, 10)], format="xyseb", close=True)
    msp.add_spline(fit_points=None, degree=3).set_open_uniform(
        [(30, 0), (35, 10), (40, -5), (45, 5), (50, 0)])
    sp = msp.add_rational_spline([(60, 0), (65, 10), (70, 0)], [1, 2, 1], degree=2)
    msp.add_ellipse((100, 50), major_axis=(10, 0), ratio=0.5, start_param=0, end_param=math.pi)
    msp.add_ellipse((130, 50), major_axis=(0, 8), ratio=0.25)
    msp.add_mtext("A" * 260 + "\\PZ", dxfattribs={"insert": (0, 90), "char_height": 3})
    hatch = msp.add_hatch()
    hatch.paths.add_polyline_path([(0, 20, 0.5), (10, 20, 0), (10, 30, 0)], is_closed=True)
    edges = hatch.paths.add_edge_path()
    edges.add_line((20, 20), (30, 20))
    edges.add_arc((30, 25), 5, -90, 90)
    edges.add_line((30, 30), (20, 30))
    edges.add_ellipse((20, 25), major_axis=(0, 5), ratio=0.4, start_angle=90, end_angle=270)
    edges.add_spline(control_points=[(20, 20), (22, 22), (24, 21), (26, 20)],
                     knot_values=[0, 0, 0, 0, 1, 1, 1, 1], degree=3)


def ocs_drawing(doc):
    """Entities drawn with extrusion (0, 0, -1); returns the world points ezdxf computes."""
    msp = doc.modelspace()
    ex = (0, 0, -1)
    ocs = OCS(ex)
    expect = []
    c = msp.add_circle((10, 5), 2, dxfattribs={"extrusion": ex})
    expect.append(("circle", [ocs.to_wcs(c.dxf.center)]))
    a = msp.add_arc((30, 5), 4, 0, 90, dxfattribs={"extrusion": ex})
    arc_pts = [ocs.to_wcs(Vec3(30 + 4 * math.cos(math.radians(t)), 5 + 4 * math.sin(math.radians(t))))
               for t in (0, 90)]
    expect.append(("arc", [ocs.to_wcs(a.dxf.center)] + arc_pts))
    lw = msp.add_lwpolyline([(50, 0, 0.5), (60, 0, 0), (60, 8, 0)], format="xyb",
                            dxfattribs={"extrusion": ex})
    expect.append(("lwpolyline", list(lw.vertices_in_wcs())))
    pl = msp.add_polyline2d([(70, 0), (80, 0), (80, 8)], dxfattribs={"extrusion": ex})
    pl.vertices[0].dxf.bulge = 0.5
    expect.append(("polyline", [ocs.to_wcs(v.dxf.location) for v in pl.vertices]))
    blk = doc.blocks.new(name="CORNER", base_point=(1, 1))
    blk.add_line((1, 1), (4, 1))
    blk.add_line((1, 1), (1, 3))
    ins = msp.add_blockref("CORNER", (90, 5), dxfattribs={"extrusion": ex, "rotation": 30,
                                                           "xscale": 2, "yscale": 1.5})
    ends = []
    for line in ins.virtual_entities():
        ends += [line.dxf.start, line.dxf.end]
    expect.append(("insert", ends))
    return expect


def main():
    for version, name in (("R12", "classic_r12"), ("R2010", "classic_r2010")):
        doc = ezdxf.new(version)
        classic_drawing(doc)
        doc.saveas(name + "_binary.dxf", fmt="bin")
        doc.saveas(name + "_ascii.dxf")
    doc = ezdxf.new("R2010")
    modern_drawing(doc)
    doc.saveas("modern_ascii.dxf")
    doc.saveas("modern_binary.dxf", fmt="bin")
    # Drawn in millimetres: ezdxf would otherwise say metres.
    doc = ezdxf.new("R2010", units=4)
    expect = ocs_drawing(doc)
    doc.saveas("ocs.dxf")
    with open("ocs_expected.txt", "w") as out:
        out.write("# kind x y ... world points of ocs.dxf as ezdxf computes them\n")
        for kind, pts in expect:
            out.write(kind + " " + " ".join("%.15g %.15g" % (p.x, p.y) for p in pts) + "\n")


if __name__ == "__main__":
    main()
