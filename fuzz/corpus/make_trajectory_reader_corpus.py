#!/usr/bin/python3
"""Writes the seed corpus of fuzz/trajectory_reader: one selector byte, then a
trajectory payload (tag 6, tag 6 legacy, tag 66, tag 65)."""
import os

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "trajectory_reader")
os.makedirs(here, exist_ok=True)


def pack(fields):
    bits = "".join(format(v & ((1 << n) - 1), "0%db" % n) for v, n in fields)
    bits += "1" * (-len(bits) % 8)
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def header(flags, extra):
    return [(7, 32), (1000, 32), (flags, 8), (0, 5), (1, 1), (0, 4), (1, 1), (2, 4)] + extra


# tag 6: centre only, 5-bit first centre, two later points.
tag6 = header(0x01, [(0, 3), (0, 3), (4, 4), (0, 3), (0x1F, 5), (3, 5),
                     (1, 1), (1, 1), (0, 1), (0, 1), (1, 1), (1, 1), (0, 1), (0, 1)]) + [(0xFF, 8)]
# tag 66: centre, size, offset, flags, motion.
tag66 = header(0x3D, [(4, 3), (1, 3), (3, 3), (7, 4), (1, 3), (7, 4), (1, 3), (7, 4), (2, 3), (7, 3), (8, 5),
                      (5, 8), (6, 8), (4, 8), (7, 8), (10, 8), (4, 8), (1, 8), (0xFF, 8), (0x21, 8),
                      (1, 1), (3, 4), (5, 4), (2, 4), (1, 3), (200, 9),
                      (1, 1), (3, 2), (1, 1), (1, 2), (1, 2), (0, 2), (0, 2), (0, 2), (0, 2), (1, 2), (0, 2),
                      (0, 2), (0, 2), (3, 2), (1, 2), (5, 9), (0, 1), (0, 1)])
# tag 65: centre, size, offset, flags; label and scores.
tag65 = header(0x39, [(0, 3), (0, 3), (7, 4), (0, 3), (7, 4), (0, 3), (7, 4), (1, 3), (7, 3), (15, 4), (4, 4),
                      (30, 8), (40, 8), (9, 8), (11, 8), (0, 8), (1, 8), (0, 8),
                      (0x1234567, 31), (20000, 16), (17000, 16),
                      (1, 1), (1, 1), (0, 1), (0, 1), (0, 1), (0, 1), (1, 2), (0, 2), (3, 4), (0xF, 4), (0, 1),
                      (0, 1), (1, 1), (99, 31)]) + [(0xFF, 8)]

for name, selector, fields in [("tag6", 0, tag6), ("tag6_legacy", 1, tag6), ("tag66", 2, tag66),
                               ("tag65", 3, tag65)]:
    with open(os.path.join(here, name), "wb") as f:
        f.write(bytes([selector]) + pack(fields))
with open(os.path.join(here, "truncated_header"), "wb") as f:
    f.write(bytes([2]) + pack(tag66)[:7])
