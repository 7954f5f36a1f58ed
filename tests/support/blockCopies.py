#!/usr/bin/python3
"""Writes drawings that place blocks by INSERT, each beside the same drawing with every INSERT
exploded into plain entities by ezdxf: the import must read both alike.

usage: blockCopies.py <folder>   writes <case>.dxf and <case>_exploded.dxf for every case, and
                                 prints the case names, one per line
"""
import os
import sys

import ezdxf

F_SHAPE = [(0, 0), (4, 0), (4, 10), (12, 10), (12, 14), (4, 14), (4, 20), (16, 20), (16, 24), (0, 24)]


def square_with_hole(doc, name, side=8, hole=2, base=(0, 0)):
    block = doc.blocks.new(name, base_point=base)
    block.add_lwpolyline([(0, 0), (side, 0), (side, side), (0, side)], close=True)
    block.add_circle((side / 2, side / 2), hole)
    return block


def apart_array(doc, msp):
    square_with_hole(doc, "CELL")
    msp.add_blockref("CELL", (0, 0)).grid(size=(3, 4), spacing=(10, 10))


def touching_array(doc, msp):
    block = doc.blocks.new("CELL")
    block.add_lwpolyline([(0, 0), (8, 0), (8, 8), (0, 8)], close=True)
    msp.add_blockref("CELL", (0, 0)).grid(size=(3, 3), spacing=(8, 8))


def copies_in_a_plate(doc, msp):
    block = doc.blocks.new("HOLE")
    block.add_circle((0, 0), 3)
    msp.add_lwpolyline([(-10, -10), (60, -10), (60, 40), (-10, 40)], close=True)
    msp.add_blockref("HOLE", (0, 0)).grid(size=(3, 6), spacing=(10, 20))
    # and two more, apart from the plate
    msp.add_blockref("HOLE", (100, 0))
    msp.add_blockref("HOLE", (120, 0))


def turned_scaled_mirrored(doc, msp):
    block = doc.blocks.new("F", base_point=(2, 3))
    block.add_lwpolyline(F_SHAPE, close=True)
    block.add_circle((2, 2), 1)
    for k, (angle, xs, ys) in enumerate([(0, 1, 1), (30, 1, 1), (90, 2, 2), (0, -1, 1), (45, 1, -1.5),
                                         (200, -0.5, -0.5), (30, 1, 1)]):
        msp.add_blockref("F", (60 * k, 7), dxfattribs={"rotation": angle, "xscale": xs, "yscale": ys})


def nested_blocks(doc, msp):
    square_with_hole(doc, "A", side=6, hole=1)
    outer = doc.blocks.new("B", base_point=(5, 5))
    outer.add_blockref("A", (0, 0)).grid(size=(2, 2), spacing=(10, 10))
    outer.add_lwpolyline([(-3, -3), (30, -3), (30, -1), (-3, -1)], close=True)
    for k in range(3):
        msp.add_blockref("B", (50 * k, 0), dxfattribs={"rotation": 15 * k})


def text_in_a_block(doc, msp):
    block = doc.blocks.new("LABEL")
    block.add_text("AB", dxfattribs={"height": 10, "insert": (0, 0)})
    msp.add_blockref("LABEL", (0, 0))
    msp.add_blockref("LABEL", (100, 0))


def open_outline_in_a_block(doc, msp):
    block = doc.blocks.new("OPEN")
    # A frame whose last side stops 1 mm short, around a square that it takes along.
    block.add_lwpolyline([(0, 0), (40, 0), (40, 40), (0, 40), (0, 1)], close=False)
    block.add_lwpolyline([(10, 10), (20, 10), (20, 20), (10, 20)], close=True)
    block.add_lwpolyline([(60, 0), (70, 0), (70, 10), (60, 10)], close=True)
    msp.add_blockref("OPEN", (0, 0))
    msp.add_blockref("OPEN", (0, 100))
    msp.add_lwpolyline([(200, 0), (230, 0), (230, 30), (200, 30)], close=True)


def stacked_copies(doc, msp):
    square_with_hole(doc, "CELL")
    for _ in range(3):
        msp.add_blockref("CELL", (0, 0))
    msp.add_blockref("CELL", (20, 0))


def crossing_outline(doc, msp):
    block = doc.blocks.new("BOW")
    block.add_lwpolyline([(0, 0), (10, 10), (10, 0), (0, 10)], close=True)
    block.add_lwpolyline([(20, 0), (30, 0), (30, 10), (20, 10)], close=True)
    block.add_lwpolyline([(25, 5), (35, 5), (35, 15), (25, 15)], close=True)
    msp.add_blockref("BOW", (0, 0)).grid(size=(2, 2), spacing=(50, 50))


def base_point_and_neighbours(doc, msp):
    square_with_hole(doc, "CELL", base=(4, 4))
    msp.add_blockref("CELL", (0, 0)).grid(size=(4, 1), spacing=(9, 0))
    # a model-space square 0.5 mm from the last copy, one larger and one smaller far from all
    msp.add_lwpolyline([(36.5, -4), (44.5, -4), (44.5, 4), (36.5, 4)], close=True)
    msp.add_lwpolyline([(100, 100), (110, 100), (110, 110), (100, 110)], close=True)
    msp.add_lwpolyline([(200, 100), (202, 100), (202, 102), (200, 102)], close=True)
    msp.add_blockref("CELL", (300, 0))


def block_redefined(doc, msp):
    # Copies of two blocks of the same size, one holding a hole: they must not be taken for one.
    square_with_hole(doc, "WITH")
    plain = doc.blocks.new("WITHOUT")
    plain.add_lwpolyline([(0, 0), (8, 0), (8, 8), (0, 8)], close=True)
    msp.add_blockref("WITH", (0, 0)).grid(size=(2, 1), spacing=(20, 0))
    msp.add_blockref("WITHOUT", (0, 30)).grid(size=(2, 1), spacing=(20, 0))


CASES = {
    "apart_array": apart_array,
    "touching_array": touching_array,
    "copies_in_a_plate": copies_in_a_plate,
    "turned_scaled_mirrored": turned_scaled_mirrored,
    "nested_blocks": nested_blocks,
    "text_in_a_block": text_in_a_block,
    "open_outline_in_a_block": open_outline_in_a_block,
    "stacked_copies": stacked_copies,
    "crossing_outline": crossing_outline,
    "base_point_and_neighbours": base_point_and_neighbours,
    "two_blocks_alike": block_redefined,
}


def explode_all(msp):
    while True:
        inserts = list(msp.query("INSERT"))
        if not inserts:
            return
        for insert in inserts:
            insert.explode()


def main():
    folder = sys.argv[1]
    for name, build in CASES.items():
        for exploded in (False, True):
            doc = ezdxf.new("R2010", units=4)
            msp = doc.modelspace()
            build(doc, msp)
            if exploded:
                explode_all(msp)
            doc.saveas(os.path.join(folder, name + ("_exploded" if exploded else "") + ".dxf"))
        print(name)


if __name__ == "__main__":
    main()
