#!/usr/bin/python3
"""Writes the seed corpus of the configuration conversion fuzz target: the
first byte chooses a target node (below 0x80) or one step (0x80 and up) of
the version graph, the rest is a configuration of the oldest versions of
each family, of kavrel 5.9 with the tags the resolution-independent rewrite
converts, and of the 6.0 versions with polygon tags."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "config_convert")

# Node indices in the graph's node order (see the graph data).
NODE = {0xB0C20F0B: 1, 0x000A0F09: 48, 0x00080F07: 5, 0x000A0002: 44, 0x00080005: 60, 0x000E0F02: 64,
        0x000A0F05: 47}
STEP = {"motion600": 0, "kavrel600": 1, "flow600": 2, "kavrel590": 4, "kavrel590RGX6": 5, "flow590": 6,
        "kavrel1_3": 26, "kavrel2": 25, "unregistered": 0x7F}


def tag(tag_id, payload):
    return struct.pack(">HH", tag_id, len(payload)) + payload


def container(version, *tags):
    return struct.pack(">I", version) + b"".join(tags) + b"\0\0\0\0"


def embedded(*parts):
    return container(struct.unpack(">I", parts[0][:4])[0], *(tag(16, b"\0" + p) for p in parts))


def field(event, seconds256, byte_b, points):
    return struct.pack(">HHBBBB", event, seconds256, 0, byte_b, len(points), 0) + b"".join(
        struct.pack(">ii", x, y) for x, y in points)


TAG0 = bytes([0x00, 0xB0, 0x00, 0x90, 0x00, 0x00, 0xC3, 0x50, 0x3F, 0xFF, 0xFF, 0xC0, 0, 0, 0, 0, 0, 0x64, 0, 0, 3,
              0xE8, 0, 0, 3, 0xE8, 0, 0, 0x21, 0x1A, 5, 5, 5, 6]) + b"\xFF" * 107 + b"\xC0"
TAG1 = bytes([0x01, 0x7A, 0x32, 0x02, 0x58]) + b"\xFF" * 107 + b"\xC0"
TAG8 = bytes([0x00, 0xB0, 0x00, 0x90, 0x5A, 0x00, 0x14, 0x00, 0x04, 0x21, 0x1A, 5, 5, 5, 6]) + b"\xFF" * 107 + b"\xC0"
TAG18_HD = bytes([0x02, 0x7A, 0x00, 0x32, 0x02, 0x58, 0x32, 0x26, 0x15]) + b"\xFF" * 99 + bytes([0xFC, 8, 8, 8, 6])
TAG32 = bytes([0, 2, 1, 5, 0, 2, 0xD0, 0, 0, 0, 0, 0, 0, 0, 1, 4, 2, 0x80, 0, 0, 0, 4, 0, 8, 0, 12, 0, 16, 0])
TAG34 = bytes([1, 0, 1, 0x40, 0, 0xB4, 0, 0xA0, 0, 0x5A, 0, 0, 0, 0])
POLYGONS = bytes([1, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6])
SCRIPT = tag(17, b"\x01\x00\x00\x00rule text\n\0")
RULES = (tag(2, field(16, 512, 0, [(1, 2), (3, 4), (5, 6)])) + tag(3, struct.pack(">HHH", 17, 50, 200)) +
         tag(0x1000, struct.pack(">HHH", 0, 16, 17)) + tag(5, struct.pack(">Hhh", 0, 0, 8192)) +
         tag(10, struct.pack(">HIH", 1, 450000, 250)) + tag(0x1001, struct.pack(">HHH", 1, 16, 1)))


def scene36():
    # Tag 36: two words, the frame, the camera block (size 39) and no mask.
    camera = struct.pack(">BiiIIIB", 39, -7, 9, 0x30000, 1000, 2000, 0) + struct.pack(">iiii", 1, 2, 3, 4)
    return struct.pack(">HHHH", 100, 576, 320, 180) + camera + b"\x00"


SEEDS = {
    "kavrel11_rules.bin": (NODE[0x000A0002], container(0x00010001, RULES)),
    "kavrel13_rules.bin": (NODE[0x000A0002], container(0x00010003, tag(0, TAG0), tag(18, TAG1), RULES)),
    "kavrel21_rules.bin": (STEP["kavrel2"] | 0x80, container(0x00020001, tag(0, TAG0), tag(1, TAG1),
                                                           tag(9, b"\xC0\x00\x14"), RULES)),
    "kavrel13_step.bin": (STEP["kavrel1_3"] | 0x80, container(0x00010003, tag(0, TAG0), tag(18, TAG1), RULES)),
    "motion4.bin": (NODE[0xB0C20F0B], container(0xB0C20004, tag(8, TAG8), tag(1, TAG1))),
    "motion4_debounce.bin": (NODE[0xB0C20F0B], embedded(container(0xB0C20004, tag(8, TAG8)),
                                                        container(0x04000001, tag(53, b"\x19")))),
    "flow4.bin": (NODE[0x00080005], container(0x00080001)),
    "kavrel59.bin": (NODE[0x000A0F09], embedded(
        container(0x000A0302, tag(36, scene36()), tag(18, TAG18_HD), tag(9, b"\xC2\x00\x64\x00\x00\x80"),
                  tag(32, TAG32), tag(34, TAG34), tag(24, b"\x0C\x11"), tag(40, b"\x01")),
        container(0x08000110, SCRIPT))),
    "kavrel59_step.bin": (STEP["kavrel590"] | 0x80, embedded(
        container(0x000A0302, tag(36, scene36()), tag(9, b"\xC2\x00\x64\x00\x00\x80"), tag(32, TAG32)),
        container(0x08000110, SCRIPT), container(0x04000001, tag(53, b"\x07")))),
    "flow59_step.bin": (STEP["flow590"] | 0x80, container(0x00080305, tag(26, TAG8[:4] + bytes(4) + TAG8[9:]),
                                                          tag(34, TAG34), tag(8, TAG8))),
    "motion600_step.bin": (STEP["motion600"] | 0x80, container(0xB0C20F0A, tag(68, POLYGONS),
                                                               tag(73, b"\x01z\x07\x00\x08\x09" + POLYGONS))),
    "kavrel630_step.bin": (STEP["unregistered"] | 0x80, embedded(container(0x000A0F09), container(0x08000110, SCRIPT),
                                                                 container(0x04000001, tag(92, b"\x00\x01")))),
    "mob1.bin": (NODE[0x000E0F02], container(0x000E0F01, tag(37, b"\x01"))),
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, (selector, blob) in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(bytes([selector]) + blob)


if __name__ == "__main__":
    main()
