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


# Mask, zone and parameter-block tags.
def polygon_list(count, first=0):
    out = bytes([count])
    for i in range(count):
        pcm3 = i % 14
        out += bytes([0x80 | pcm3, 0x80]) + struct.pack(">%dH" % (2 * (pcm3 + 3)), *range(first, first + 2 * (pcm3 + 3)))
    return out


def attributed_list(count):
    out = bytes([count])
    for i in range(count):
        pcm3 = i % 14
        out += bytes([pcm3, 0x52]) + struct.pack(">%dH" % (2 * (pcm3 + 3)), *range(2 * (pcm3 + 3)))
        out += bytes([0x33, 1, 2, 3]) + bytes([0x30 | (i % 16)]) + bytes(i % 16)
    return out


def mask_tags():
    mask = bytes([0x21, 0x1A, 5, 5, 5, 6]) + b"\xff" * 107 + b"\xc0"
    small = bytes([5, 3, 1, 2, 3, 4, 0xA5, 0x40])
    header = bytes([3]) + b"abc" + bytes([1, 0, 2, 3])
    return {
        "masks": [
            tag(8, struct.pack(">HHBHH", 176, 144, 0x5A, 5, 4) + mask),
            tag(26, struct.pack(">HHI", 176, 120, 0) + small),
            tag(18, bytes([2, 0x4A, 0, 0x32, 2, 0x58, 0x32, 0x14, 0x10]) + b"\xff" * 40 + bytes([8, 8, 8, 0x80])),
            tag(1, bytes([1, 0x7A, 0x32, 2, 0x58]) + b"\xff" * 107 + b"\xc0"),
            tag(67, small + struct.pack(">HH", 640, 480)),
            tag(77, bytes([0x40]) + small + struct.pack(">HH", 11, 12)),
        ],
        "lists": [
            tag(68, polygon_list(4)),
            tag(73, header + polygon_list(2)),
            tag(77, bytes([0x80]) + polygon_list(2)),
            tag(78, header + bytes([0xC0]) + polygon_list(3) + struct.pack(">HH", 5, 6)),
            tag(93, bytes([0x42]) + polygon_list(1)),
        ],
        "zones": [
            tag(81, attributed_list(4)),
            tag(89, bytes([0xC5, 37]) + struct.pack(">80H", *range(80)) + polygon_list(2) + struct.pack(">H", 0x118)),
            tag(0xFF10, bytes([0xF8]) + u32s(*range(1, 8)) + bytes([3]) + struct.pack(">12H", *range(12))),
            tag(0xFF11, attributed_list(3)),
        ],
        "blocks": [
            tag(64, struct.pack(">4H", 1, 2, 3, 4)),
            tag(65, bytes([0xFE, 0xA0]) + u32s(*range(1, 10))),
            tag(66, bytes([0xE0]) + u32s(*range(1, 15))),
            tag(69, bytes([0xE0]) + struct.pack(">6H", 9, 1, 2, 3, 4, 5)),
            tag(71, b"\x40"),
            tag(76, bytes([0xFF, 0xA0]) + u32s(*range(1, 8)) + b"\x50" + u32s(8, 9)),
            tag(85, bytes([0xFF, 0xC0, 0xA0]) + u32s(*range(1, 8)) + bytes([4]) + u32s(*range(4)) + struct.pack(">HH", 8, 0x1234)
                + struct.pack(">16H", *range(16)) + u32s(8, 9, 10, 11)),
            tag(86, bytes([0xE0]) + u32s(*range(1, 15))),
        ],
        "images": [
            tag(0x8101, u32s(0xDEADBEEF) + bytes([0x1C]) + u32s(0xFFFFFFFF) + struct.pack(">8H", 5, 6, 1, 2, 0x9000, 4, 16, 8) + u32s(7)),
            tag(0x8101, u32s(1) + bytes([0x08]) + struct.pack(">6H", 1, 2, 3, 4, 16, 8) + u32s(0) + bytes(range(128))),
            tag(0x8102, u32s(0x01020304) + struct.pack(">HHHB", 5, 6, 3, 7) + b"\x80\x00\x02\x09\x09" + b"\x00\x00\x00" + b"\x80\x00\x20" + bytes(32)),
        ],
    }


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
    for name, tags in mask_tags().items():
        yield "h2_" + name, container(0xB0C20004 if name == "masks" else 0x000E0F02, *tags)
    yield "h2_broken_lists", container(0x000E0F02, tag(68, bytes([17]) + bytes(14) * 17), tag(89, bytes([0, 1]) + bytes(16) + b"\x02\x80"),
                                       tag(0xFF11, bytes([17]) + bytes(14) * 17), tag(0x8102, u32s(1) + struct.pack(">HHHB", 2, 3, 255, 4) + bytes(6)))


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
