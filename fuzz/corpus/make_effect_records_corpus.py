#!/usr/bin/python3
"""Writes the seed inputs of the effect_records fuzz target: streams of
effect records (u16 class code, u16 body length, body; big-endian) as the
exchange between plug-ins carries them, ended by a zero header."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "effect_records")


def time_words(t):
    return struct.pack(">II", (t >> 32) & 0x7FFFF, t & 0xFFFFFFFF)


def body(code, begin, end, ident, level):
    return struct.pack(">H", code) + time_words(begin) + time_words(end) + struct.pack(">IB", ident, level)


def colour(begin, end, ident=1, level=2, obj=7, event=1, argb=0xFFFF0000):
    b = body(32, begin, end, ident, level) + struct.pack(">III", obj, event, argb)
    return struct.pack(">HH", 32, len(b)) + b


def counter(begin, end, ident=1, cid=3, value=9):
    b = body(128, begin, end, ident, 0) + struct.pack(">II", cid, value)
    return struct.pack(">HH", 128, len(b)) + b


def plain():
    b = body(0xFFFF, 0, 0, 0, 0)
    return struct.pack(">HH", 0xFFFF, len(b)) + b


END = b"\0\0\0\0"


def seed(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


os.makedirs(HERE, exist_ok=True)
seed("one_colour", colour(900000, 1800000) + END)
seed("colour_and_counter", colour(10, 20) + counter(12, 15) + colour(5, 25, obj=9) + END)
seed("overlapping", b"".join(colour(i * 10, i * 10 + 35, ident=i % 3) for i in range(12)) + END)
seed("clear_first", plain() + colour(1, 3) + END)
seed("unknown_type_skipped", struct.pack(">HH", 77, 3) + b"abc" + colour(1, 2) + END)
seed("reversed_span", colour(200, 100) + END)
seed("wide_time", colour((1 << 51) - 10, (1 << 51) - 1) + END)
seed("cut_short", colour(1, 2)[:30])
