#!/usr/bin/python3
"""Writes the seed corpus of the editor shapes fuzz target: a few operation
sequences over its objects (0 field, 1 line, 2 crowd field, 3 ship area,
4 route, 5 counter display). Each operation is an object byte, an op byte
and the op's arguments, as editor_shapes.cpp reads them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "editor_shapes")


def points(obj, pts):
    out = bytes([obj, 0, len(pts)])
    for x, y in pts:
        out += struct.pack("<hh", x, y)
    return out


def op(obj, code, fmt="", *args):
    return bytes([obj, code]) + (struct.pack(fmt, *args) if fmt else b"")


SEEDS = {
    "field_square": points(0, [(0, 0), (16000, 0), (16000, 16000), (0, 16000)])
    + op(0, 2, "<Bhh", 3, 50, 3) + op(0, 3, "<hh", -500, 20),
    "line_edits": points(1, [(100, 100), (30000, 100), (30000, 30000)])
    + op(1, 11, "<BBBh", 2, 1, 0, 0) + op(1, 3, "<hh", 40, 40) + op(1, 2, "<Bhh", 2, 60, 30),
    "route_widths": op(4, 11, "<BBBh", 2, 0, 0, 1862) + op(4, 11, "<BBBh", 2, 0, 1, 1862)
    + points(4, [(2000, 16000), (30000, 16000)]) + op(4, 8) + op(4, 3, "<hh", 10, 10),
    "ptz_move": points(3, [(8000, 8000), (24000, 8000), (24000, 24000), (8000, 24000)])
    + op(3, 5, "<HHHH", 0, 0, 100, 0) + op(3, 6, "<HHHH", 3000, 500, 150, 0),
    "counter_drag": op(5, 3, "<hh", -3000, -3000) + op(5, 3, "<hh", 3000, 3000),
}

os.makedirs(TARGET, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(TARGET, name), "wb") as f:
        f.write(data)
