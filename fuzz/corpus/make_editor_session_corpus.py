#!/usr/bin/python3
"""Writes the seed corpus of the editor session fuzz target: an algorithm
byte, a configuration (with its 16-bit length; empty here, or the sample's
from config_record's corpus), a task-script text with its 16-bit length, and
5-byte operations (op, x, y) as editor_session.cpp reads them."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
TARGET = os.path.join(HERE, "editor_session")

SCRIPT = (b"Resolution := { Min(-1, -1) Max(1, 1) };\n"
          b"Field #1 := { Point(-0.5, -0.5) Point(0.5, -0.5) Point(0.5, 0.5) };\n"
          b"Line #1 := { Point(-0.5, 0.2) Point(0.5, 0.2) };\n"
          b"//@Task T:1 V:0 I:1 \"Gate\" {\nEvent #1 := EnteredField #1;\n//@}\n")


def op(code, x=0, y=0):
    return struct.pack("<BHH", code, x, y)


def seed(algorithm, config, text, ops):
    return bytes([algorithm]) + struct.pack("<H", len(config)) + config + struct.pack("<H", len(text)) + text + ops


def main():
    os.makedirs(TARGET, exist_ok=True)
    with open(os.path.join(HERE, "config_record", "kavrel.bin"), "rb") as f:
        sample = f.read()
    draw = op(0x80 | 0) + op(0x01, 100, 100) + op(0x02, 100, 100) + op(0x00, 300, 100) + op(0x01, 300, 100) \
        + op(0x00, 300, 250) + op(0x01, 300, 250) + op(0x03, 300, 250)
    seeds = {
        "script_and_edits": seed(0, b"", SCRIPT, op(0x01, 352, 288) + op(0x00, 380, 300) + op(0x02, 380, 300)
                                 + op(0x60 | 3) + op(0x60 | 4) + op(0x60 | 1)),
        "drawn_field": seed(0, b"", b"", op(0x80 | 1) + draw),
        "mob_zones": seed(1, b"", b"", op(0xA0 | 2) + op(0xA0 | 0x12) + op(0x80 | 7) + op(0x01, 200, 200)
                          + op(0x00, 20, 200) + op(0x01, 20, 200) + op(0x04, 20, 200)),
        "sample_configuration": seed(0, sample, SCRIPT, op(0xC0) + op(0x60 | 1)),
        "route": seed(0, b"", b"", op(0x80 | 3) + op(0x01, 100, 300) + op(0x00, 300, 300) + op(0x01, 300, 300)
                      + op(0x00, 400, 200) + op(0x04, 400, 200)),
    }
    for name, data in seeds.items():
        with open(os.path.join(TARGET, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
