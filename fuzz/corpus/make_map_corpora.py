#!/usr/bin/python3
"""Writes the seed corpora of the motion_map and polar_map fuzz targets:
tag 55 and tag 53 payloads (header, then u32 time and a coded map)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))

# Code words of the residual codes (3: angles, 4: magnitudes), canonical from
# their length tables.
CODE3 = ([16, 15, 9, 0, 17, 23, 8, 25, 24, 7, 1, 31, 30, 29, 28, 27, 26, 22, 21, 20, 19, 18, 14, 13, 12, 11,
          10, 6, 5, 4, 3, 2], [1, 0, 2, 2, 3, 1, 1, 1, 1, 0, 0, 0, 12, 8])
CODE4 = ([2, 1, 0, 3, 4], [1, 1, 1, 2])


def canonical(code):
    symbols, counts = code
    words, value, index = {}, 0, 0
    for length, n in enumerate(counts, start=1):
        for _ in range(n):
            words[symbols[index]] = format(value, "0%db" % length)
            value += 1
            index += 1
        value <<= 1
    return words


W3, W4 = canonical(CODE3), canonical(CODE4)


class Bits:
    def __init__(self):
        self.s = ""

    def put(self, value, n):
        self.s += format(value, "0%db" % n) if n else ""
        return self

    def word(self, w):
        self.s += w
        return self

    def align(self):
        self.s += "0" * (-len(self.s) % 8)
        return self

    def run(self, length, group):
        v = length - 1
        groups = max(1, -(-v.bit_length() // group))
        for g in range(groups):
            self.put((v >> (g * group)) & ((1 << group) - 1), group).put(1 if g + 1 < groups else 0, 1)
        return self

    def u32(self, v):
        return self.align().put(v, 32)

    def done(self):
        self.align()
        return bytes(int(self.s[i:i + 8], 2) for i in range(0, len(self.s), 8))


def header(b, w, h, extents=(0, 0, 0, 0)):
    b.put(1, 2)
    for v in (w, h) + extents:
        b.put(v, 8)


def motion(b, w, h, runs, first, a=3, bb=2):
    if not runs:
        return b.put(0, 3).align()
    b.put(a, 3).put(bb, 3).put(first, 1)
    for k, r in enumerate(runs):
        b.run(r, a if k % 2 == 0 else bb)
    return b.align()


def polar(b, runs, first, active, l=3):
    if not runs:
        return b.put(0, 3).align()
    b.put(l, 3).put(first, 1)
    for r in runs:
        b.run(r, l + 1)
    b.put(9, 5).put(2, 2)
    for i in range(active):
        b.word(W3[(i * 5) % 32])
    for i in range(active):
        b.word(W4[i % 5 if i % 5 != 4 else 2])
    return b.align()


def write(folder, name, data):
    os.makedirs(os.path.join(HERE, folder), exist_ok=True)
    with open(os.path.join(HERE, folder, name), "wb") as f:
        f.write(data)


def main():
    b = Bits()
    header(b, 20, 16, (8, 8, 1, 2))
    b.align().u32(100)
    motion(b, 20, 16, [5, 30, 200, 85], 0)
    b.u32(200)
    motion(b, 20, 16, [], 0)
    b.u32(300)
    motion(b, 20, 16, [320], 1, a=7, bb=1)
    write("motion_map", "three_maps", b.done())
    b = Bits()
    header(b, 128, 128)
    b.align().u32(1)
    motion(b, 128, 128, [16384], 1, a=7, bb=7)
    write("motion_map", "full_128", b.done())

    b = Bits()
    header(b, 10, 10)
    b.put(2, 4).put(5, 4).put(10, 14).align().u32(5)
    polar(b, [1, 99], 1, 1)
    b.u32(6)
    polar(b, [], 0, 0)
    write("polar_map", "single_cell", b.done())
    b = Bits()
    header(b, 33, 26, (5, 6, 0, 0))
    b.put(2, 4).put(5, 4).put(10, 14).align().u32(7)
    polar(b, [40, 20, 100, 60, 638], 0, 80)
    write("polar_map", "blocks", b.done())


if __name__ == "__main__":
    main()
