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


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
