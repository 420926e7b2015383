#!/usr/bin/python3
"""Seeds of the colour_settings fuzz target (see fuzz/colour_settings.cpp),
written into fuzz/corpus/colour_settings/ beside this script.

Tag 22 payloads carry the reference histogram in the metadata stream's
Huffman code 1 (its canonical code-length table as in
tests/common/share/vcd/metadata/huffman/data/huffman_codes.py).
Run: /usr/bin/python3 make_colour_settings_corpus.py
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "colour_settings")
CODE1 = (list(range(256)), [1, 0, 1, 2, 2, 2, 4] + [16] * 15 + [4])


def canonical(symbols, counts):
    words, code, index = {}, 0, 0
    for length, n in enumerate(counts, start=1):
        for _ in range(n):
            words[symbols[index]] = format(code, "0%db" % length)
            code += 1
            index += 1
        code <<= 1
    return words


WORDS = canonical(*CODE1)


def huffman_histogram(values):
    bits = "".join(WORDS[v] for v in values)
    bits += "0" * (-len(bits) % 8)
    return bytes([0, 1]) + bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def tag22(ident, similarity, outlier, bins):
    h = [0] * 192
    for b, w in bins:
        h[b] = w
    return struct.pack(">HHH", ident, similarity, outlier) + huffman_histogram(h)


def tail(pairs):
    return bytes(x for p in pairs for x in p)


def main():
    os.makedirs(HERE, exist_ok=True)
    seeds = {
        "detector_one_colour": b"\x00" + tag22(1, 8000, 0, [(15, 10)]) + tail([(15, 10), (31, 5)]),
        "detector_five_colours_outlier": b"\x00" + tag22(2, 5000, 2000, [(15, 40), (31, 30), (74, 20), (120, 9), (1, 3)])
        + tail([(15, 40), (100, 7), (3, 9), (191, 2)]),
        "detector_six_colours": b"\x00" + tag22(3, 8000, 0, [(b * 30, 5) for b in range(6)]),
        "detector_heavy": b"\x00" + tag22(4, 8000, 0, [(1, 255), (2, 255), (3, 2)]),
        "thresholds_default": b"\x01" + bytes([4, 32, 64, 128]),
        "thresholds_nine": b"\x01" + bytes([9, 10, 20, 30, 40, 50, 60, 70, 80]),
        "thresholds_refused": b"\x01" + bytes([10, 1, 2, 3, 4, 5, 6, 7, 8, 9]),
        "colour_text": b"\x02" + b"1f40bf010a10c0ffzz01",
        "histogram_text": b"\x03" + b"1f40bf01c0ff1f20zz0105",
        "raw_detector": b"\x04" + struct.pack(">HHH", 5, 9000, 1000) + bytes([0] * 15 + [40] + [0] * 15 + [20])
        + tail([(15, 40), (31, 20), (7, 1)]),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


main()
