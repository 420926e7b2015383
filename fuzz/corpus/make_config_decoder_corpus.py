#!/usr/bin/python3
"""Writes the seed corpus of the configuration decoder fuzz target: whole
configuration containers (version word, tags, end tag) with every small tag,
long lengths, extra words, a nested part and a few broken framings."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "config_decoder")


def tag(tid, payload, long_form=False):
    if long_form or len(payload) >= 0x8000:
        return struct.pack(">HI", tid, len(payload) | 0x80000000) + payload
    return struct.pack(">HH", tid, len(payload)) + payload


def container(version, *tags, end=True):
    return struct.pack(">I", version) + b"".join(tags) + (b"\0\0\0\0" if end else b"")


def u32s(*values):
    return b"".join(struct.pack(">I", v) for v in values)


SMALL = [
    tag(3, bytes([0, 1, 0, 2, 0, 3])),
    tag(9, bytes([0xC0, 0x00, 0x14, 0x00, 0x01, 0x02])),
    tag(11, b"\x12\x34"),
    tag(13, b"\x00\x01\x00"),
    tag(17, bytes([1, 0, 0, 0]) + b"Resolution := {Min(0,0) Max(1,1)};\n"),
    tag(24, b"\x0c\x11"),
    tag(27, bytes([2, 0x80, 5, 0, 7])),
    tag(31, bytes([2, 0x04, 0x09])),
    tag(32, bytes([0x12, 2, 4, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 1, 0, 1, 0, 2, 0, 3, 0, 4]) + u32s(0x40000000) + b"\x02"),
    tag(35, b"\x01"),
    tag(43, bytes([8, 3, 1, 2, 3])),
    tag(54, struct.pack(">HIB", 1, 2, 5) + b"label"),
    tag(63, b"\x05"),
    tag(70, b"\x11"),
    tag(72, b"\x22"),
    tag(75, struct.pack(">HH", 352, 288)),
    tag(79, bytes([0xE0, 0x12, 0x34, 0x56])),
    tag(87, u32s(1 << 30, 1 << 29, 0x10000) + b"\x80"),
    tag(90, b"\xc3"),
    tag(0x0101, bytes([4]) + b"name" + bytes([2]) + u32s(5, 6)),
    tag(0x0110, b"\x80"),
    tag(0x0111, bytes([2]) + u32s(7, 8)),
    tag(0x1000, struct.pack(">HHHH", 1, 16, 17, 18)),
    tag(0x8101, u32s(0xDEADBEEF) + bytes(range(6))),
]


# Scene and detector settings.
def i32s(*values):
    return b"".join(struct.pack(">i", v) for v in values)


def scene_tags():
    mask = bytes([0x21, 0x1A, 5, 5, 5, 6]) + b"\xff" * 107 + b"\xc0"
    d15 = struct.pack(">HHHHIIIII", 176, 144, 0, 50000, 0x3FFFFFC0, 0, 0x00640000, 0x03E80000, 0x03E80000) + mask
    small_mask = bytes([5, 3, 16, 16, 0, 0, 0xA5, 0x80])
    block55 = struct.pack(">HiiIIIB", 55, -(1 << 30), 0x1234, 0x00640000, 2952790, 2415919, 0x80) + u32s(0xAABBCCDD) + i32s(-1, 2, -3, 10, -20, 30, -40)
    block23 = struct.pack(">HiiIIIB", 23, 0, 0, 0x00640000, 2952790, 2415919, 0)
    return [
        tag(0, d15),
        tag(36, struct.pack(">HHHHB", 704, 576, 10, 50000, 0x80) + small_mask + block55),
        tag(36, struct.pack(">HHHHB", 704, 576, 10, 50000, 0x00) + block23),
    ]


def detector_tags():
    three = i32s(0, 0, 32767, 0, 0, -32768)
    route = b"".join(i32s(i * 100, -i) + struct.pack(">H", i) for i in range(3))
    zeros = b"\x00\x01" + bytes(16) + b"\x01" + bytes(2)
    return [
        tag(2, struct.pack(">HHBBBB", 7, 256, 1, 2, 3, 0) + three + struct.pack(">HHH", 1, 2, 3)),
        tag(20, struct.pack(">HHBBBB", 3, 512, 4, 2, 5, 0) + i32s(1, 2, 3, 4)),
        tag(21, struct.pack(">HHBBBB", 9, 90, 1, 2, 3, 3) + route + b"\x77"),
        tag(10, struct.pack(">HHH", 4, 5, 6)),
        tag(10, struct.pack(">HIH", 4, 450000, 6)),
        tag(29, struct.pack(">HHBBBBHHBBH", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11)),
        tag(55, struct.pack(">HHBBHH", 1, 2, 3, 4, 5, 6)),
        tag(38, struct.pack(">H", 6) + u32s(1, 2, 3, 4, 5) + bytes(range(64))),
        tag(44, struct.pack(">HIHHH", 44, 0x12345678, 1, 2, 3)),
        tag(56, struct.pack(">6H", 56, 1, 2, 3, 4, 5)),
        tag(33, struct.pack(">HBBBBI", 33, 1, 2, 3, 4, 0xCAFEF00D)),
        tag(34, bytes([2, 0x8D]) + struct.pack(">32H", *range(32)) + bytes([0x00]) + struct.pack(">6H", *range(6))),
        tag(74, bytes([1, 0x84]) + struct.pack(">14H", *range(14))),
        tag(19, struct.pack(">HHH", 19, 2, 4) + zeros),
        tag(22, struct.pack(">HHH", 22, 0, 0) + b"\x00\x01" + bytes(24)),
        tag(23, bytes([4, 1, 2, 3])),
    ]


def seeds():
    nested = container(0x08000110, tag(17, bytes([1, 0, 0, 0]) + b"x;"))
    yield "small_tags", container(0x000E0F02, *SMALL)
    yield "embedded", container(0x000E0F02, tag(16, b"\x00" + nested), tag(16, b"\x01" + container(0x04000001, tag(35, b"\x01"))))
    yield "long_forms", container(0x000A0F05, tag(24, b"\x0c\x11", long_form=True), tag(0x42, bytes(300), long_form=True))
    yield "polygons", container(0x000E0F02, tag(0x42, bytes([2, 0xC1, 0x80]) + bytes(16) + bytes([0x00, 0x00]) + bytes(12)))
    yield "mask", container(0x000E0F02, tag(0x43, bytes([5, 3, 16, 16, 0, 0, 0x84, 0x02, 1, 0x60, 1, 0x20])))
    yield "truncated", container(0x000E0F02, *SMALL[:5], end=False)[:-3]
    yield "overlong", container(7, tag(35, b"\x01")) [:-4] + b"\x00\x25\x00\x09\x01"
    yield "end_only", container(1)
    yield "single_detector", container(123, tag(35, b"\x01"), end=False)
    yield "h1_scene", container(0x000E0F02, *scene_tags())
    yield "h1_detectors", container(0x000A0F05, *detector_tags())
    yield "h1_single_detector", container(123, detector_tags()[0], end=False)


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
