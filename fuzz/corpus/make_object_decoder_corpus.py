#!/usr/bin/python3
"""Writes the seed corpus of the object decoder fuzz target: a kind byte
(0 object, 1 extension, 2 face) and a hand-built record."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "object_decoder")


class Bits:
    def __init__(self):
        self.bits = []

    def put(self, value, n):
        self.bits += [(value >> i) & 1 for range_i in [range(n - 1, -1, -1)] for i in range_i]
        return self

    def done(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int("".join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))


def sub_tag(tid, payload, piece=63):
    out = b""
    done = 0
    while True:
        n = min(piece, len(payload) - done)
        more = done + n < len(payload)
        out += bytes([tid, (0x80 if done else 0) | (0x40 if more else 0) | n]) + payload[done:done + n]
        done += n
        if not more:
            return out


def polygon(k, deltas):
    b = Bits().put(1, 2).put(1, 2).put(40, 8).put(40, 8).put(39, 8).put(19, 8).put(20, 8).put(10, 8)
    b.put(60, 8).put(60, 8).put(0, 8).put(0, 8).put(799, 16).put(k, 16).put(6, 4)
    for dx, dy in deltas:
        b.put(dx & 0x7F, 7).put(dy & 0x7F, 7)
    return b.done()


def box(codes):
    b = Bits().put(0, 2).put(1, 2).put(3, 4).put(5, 4)
    for v in (30, 40, 15, 20, 1, 2):
        b.put(v, 8)
    b.put(1200, 16).put(codes, 16)
    for i in range(codes):
        b.put(i % 8, 3)
    return b.done()


def main():
    os.makedirs(HERE, exist_ok=True)
    rect = polygon(4, [(40, 0), (0, 20), (-40, 0), (0, -20)])
    seeds = {
        "object_basic": b"\0" + struct.pack(">IB", 7, 0) + sub_tag(0, b"\xff\xf0\x00\x20\x00\x03")
        + sub_tag(1, b"\0\x08\x01\x00") + sub_tag(6, b"\x50\x01") + sub_tag(18, rect),
        "object_extra_fragments": b"\0" + struct.pack(">IBI", 8, 0x20, 99) + sub_tag(10, bytes(range(100)))
        + sub_tag(19, b"\0\0\x10\0" + rect, piece=5) + sub_tag(4, box(9)),
        "object_misc": b"\0" + struct.pack(">IB", 9, 0x40)
        + sub_tag(9, Bits().put(1, 1).put(1 << 23, 31).put(0, 32).put(1, 1).put(1, 1).put(32, 22).put(100, 8).done()
                  + b"\x19\x32\xc0")
        + sub_tag(20, b"\xc0" + bytes(range(32))) + sub_tag(23, b"\x03\xe8\x00\xc8\x01\x2c")
        + sub_tag(24, b"\x07\x80") + sub_tag(26, b"\0\0\0\5\x09\0\0\x12\x34")
        + sub_tag(25, Bits().put(100, 32).put(0, 2).put(3, 4).put(0, 2).put(0xD, 4).put(5, 4).put(2, 16)
                  .put(2, 4).put(0xF, 4).put(7, 4).put(0, 4).done()),
        "object_histograms": b"\0" + struct.pack(">IB", 10, 0) + sub_tag(7, b"\0\1" + b"\0" * 16 + b"\2" + b"\0" * 4)
        + sub_tag(8, b"\0\1" + b"\0" * 24) + sub_tag(21, bytes(16)),
        "extension": b"\1" + struct.pack(">IBB", 11, 6, 0x80) + sub_tag(6, b"\x5a\x03") + sub_tag(18, polygon(0, [])),
        "face": b"\2" + struct.pack(">IBHHHHHHHI", 12, 0x40, 10, 20, 30, 40, 100, 200, 300, 0x33) + sub_tag(6, b"\x32\x08"),
        "bad_continuation": b"\0" + struct.pack(">IB", 13, 0) + bytes([6, 0x82, 0, 0]),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
