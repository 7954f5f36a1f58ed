"""What the outline fixture makers share: a new millimetre drawing, a disc as shapely reads one,
and the measures cases.json holds per part."""
import ezdxf
from shapely.geometry import Point


def new_doc():
    doc = ezdxf.new("R2010", units=4)
    return doc, doc.modelspace()


def disc(cx, cy, r):
    return Point(cx, cy).buffer(r, resolution=512)


def measures(geometry):
    """One entry per polygon of the geometry: bounding size, hole count, net area."""
    polygons = list(geometry.geoms) if hasattr(geometry, "geoms") else [geometry]
    out = []
    for p in polygons:
        minx, miny, maxx, maxy = p.bounds
        out.append({"width": maxx - minx, "height": maxy - miny, "holes": len(p.interiors), "netArea": p.area})
    return out
