#!/usr/bin/python3
"""Writes the seed corpus of the camera-calibration decoder fuzz target:
calibration blobs (version 0x80, headerA, flags, headerB, tags of u16 id,
u16 length and payload, end tag) with every payload form, the limits of the
counted forms and a few broken framings."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "calib_decoder")


def tag(tid, payload):
    return struct.pack(">HH", tid, len(payload)) + payload


def blob(*tags, flags=0xA8, end=True):
    return bytes([0x80, 0x11, flags, 0x22]) + b"".join(tags) + (b"\0\0\0\0" if end else b"")


def u32s(*values):
    return b"".join(struct.pack(">I", v & 0xFFFFFFFF) for v in values)


def data_points(count, k_count, extra=True):
    flags = 0x80 | (0x40 if k_count is not None else 0) | (0x20 if extra else 0)
    out = bytes([1, flags]) + struct.pack(">HH", count, 0xBEEF)
    out += b"".join(struct.pack(">HH", i, 2 * i) for i in range(count))
    if k_count is not None:
        out += bytes([k_count]) + u32s(*range(k_count))
    if extra:
        out += b"\x5a"
    return out


def elements(count, written=None):
    kinds = [(1, 20, 2, True), (2, 20, 2, True), (3, 20, 2, True), (4, 24, 3, False), (5, 28, 3, True)]
    out = bytes([count])
    for i in range(count if written is None else written):
        kind, size, points, value = kinds[i % 5]
        out += bytes([kind, size]) + u32s(*range(2 * points)) + (u32s(0x40000000 + i) if value else b"")
    return out


def keyed_blocks(count):
    return bytes([count]) + b"".join(bytes([i, i % 4]) + bytes(range(i % 4)) for i in range(count))


EVERY_FORM = [
    tag(0x1000, bytes([1]) + u32s(-5) + bytes([2]) + u32s(7) + bytes([3]) + u32s(9)),
    tag(0x1001, bytes([9, 1]) + u32s(1, 2, 3)),
    tag(0x1001, bytes([9, 2]) + struct.pack(">QQI", 1 << 40, 2, 3)),
    tag(0x1002, bytes([1, 4]) + u32s(5) + bytes([6]) + u32s(-7) + bytes([8]) + u32s(-9)),
    tag(0x1020, data_points(3, 2)),
    tag(0x1060, data_points(0, None, extra=False)),
    tag(0x1021, bytes([1]) + u32s(2, 3)),
    tag(0x1061, bytes([1]) + u32s(2, 3)),
    tag(0x1022, bytes([4]) + u32s(-1)),
    tag(0x1062, bytes([4]) + u32s(-1)),
    tag(0x1023, bytes([5]) + u32s(6, -7)),
    tag(0x1063, bytes([5]) + u32s(6, -7)),
    tag(0x1040, elements(5)),
    tag(0x1041, elements(3)),
    tag(0x1044, bytes(range(6))),
    tag(0x1045, bytes([0xC0]) + u32s(1, 2, 3)),
    tag(0x1064, u32s(-1, 1)),
    tag(0x1065, u32s(2, -2)),
    tag(0x1100, keyed_blocks(4)),
]


def seeds():
    yield "every_form", blob(*EVERY_FORM)
    yield "header_only", blob(end=False)
    yield "limits", blob(tag(0x1020, data_points(128, 16)), tag(0x1040, elements(16)), tag(0x1100, keyed_blocks(10)))
    yield "over_limits", blob(tag(0x1020, data_points(129, 0)), tag(0x1060, data_points(1, 17)),
                              tag(0x1040, elements(17)), tag(0x1100, keyed_blocks(12)))
    yield "bad_kinds", blob(tag(0x1040, bytes([2, 4, 28]) + bytes(28)), tag(0x1040, bytes([1, 6, 20]) + bytes(20)))
    yield "bad_system_model", blob(tag(0x1001, bytes([0, 3]) + bytes(12)), tag(0x1002, bytes([2]) + bytes(8)))
    yield "cut_short", blob(*EVERY_FORM[:4], end=False)[:-3]
    yield "tag_too_long", blob(tag(0x1044, bytes(6)), end=False) + struct.pack(">HH", 0x1064, 200) + u32s(1, 2)
    yield "wrong_version", b"\x81" + blob(*EVERY_FORM[:2])[1:]


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(HERE, name + ".bin"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
