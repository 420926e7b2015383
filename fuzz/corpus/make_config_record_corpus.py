#!/usr/bin/python3
"""Writes the seed corpus of the configuration record fuzz target: the
current man-overboard version with its zones, lines, masks and a plain and a
packed script; a resolution-independent version with a built tag list; a
fixed-resolution version with the scene in both parts and tag 23; a part-2
blob alone; and a part 1 whose last tag runs past its end."""
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "config_record")


def tag(tag_id, payload):
    if len(payload) < 0x8000:
        return struct.pack(">HH", tag_id, len(payload)) + payload
    return struct.pack(">HI", tag_id, len(payload) | 0x80000000) + payload


def container(version, *tags):
    return struct.pack(">I", version) + b"".join(tags) + b"\0\0\0\0"


def joined(*parts):
    return container(struct.unpack(">I", parts[0][:4])[0], *(tag(16, b"\0" + p) for p in parts))


def points(n, first=0):
    return b"".join(struct.pack(">HH", first + 2 * i, first + 2 * i + 1) for i in range(n))


def polygons(n):
    return bytes([n]) + b"".join(bytes([0x80 | i, 0x80]) + points(i + 3, 100 * i) for i in range(n))


def text(n):
    s = ""
    while len(s) < n:
        s += "external Event #%d := Appeared;\n" % (len(s) % 97)
    return s[:n].encode()


def plain(body, level):
    return bytes([1, level >> 8, level & 0xFF, 0]) + body


def packed(body, level):
    data = body + b"\0"
    c = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, 16 + 11, 4)
    member = c.compress(data) + c.flush()
    return bytes([1, level >> 8, level & 0xFF, 1, len(data) >> 8, len(data) & 0xFF]) + member


MOB = container(0x000E0F02, tag(75, struct.pack(">HH", 704, 576)), tag(77, b"\x80" + polygons(2)), tag(37, b"\x01"),
                tag(89, b"\xC5\x02" + points(5) + polygons(1) + b"\x01\x18"),
                tag(0xFF11, b"\x01\x00\x52" + points(3, 7) + b"\x33\x01\x02\x03\x31\x40"),
                tag(0xFF10, b"\x80" + struct.pack(">I", 1234) + b"\x01" + points(2)),
                tag(32, b"\x12\x01\x01" + points(2) + struct.pack(">I", 0x40000000) + b"\x02"),
                tag(78, b"\x00\x01\x00\x02\x03\xC0" + polygons(1) + b"\x00\x05\x00\x06"),
                tag(65, b"\x80\x00"), tag(31, b"\x00"), tag(91, b"\x04"))
KAVREL10 = container(0x000A0F09, tag(75, struct.pack(">HH", 352, 288)), tag(9, b"\x0C\x12\x34\x01\x02\x03"),
                     tag(26, struct.pack(">HHI", 352, 288, 0) + bytes([5, 3, 16, 16, 0, 0, 0xA5, 0x40])),
                     tag(90, b"\xC3"), tag(0x0110, b"\x80"), tag(0x0111, b"\x01\x00\x00\x00\x09"))
KAVREL = container(0x00070003, tag(23, b"\x03\x01\x02"), tag(9, b"\xC0\x00\x14\x00"), tag(37, b"\x01"))

SEEDS = {
    "mob_plain.bin": joined(MOB, container(0x08000110, tag(17, plain(text(200), 0x0110)), tag(43, b"\x00\x00"))),
    "mob_packed.bin": joined(MOB, container(0x08000110, tag(17, packed(text(3000), 0x0110))),
                             container(0x04000001, tag(50, b"on\0"))),
    "kavrel10.bin": joined(KAVREL10, container(0x08000106, tag(17, plain(text(40), 0x0106)), tag(43, b"\x08\x01\x63"))),
    "kavrel.bin": joined(KAVREL, container(0x08000005, tag(17, plain(b"x := 1;", 0)), tag(23, b"\x03\x01\x02"))),
    "part2_alone.bin": container(0x08000110, tag(17, plain(b"x := 1;", 0)), tag(0x0101, b"\x01a\x01\x00\x00\x00\x05")),
    "cut_part1.bin": struct.pack(">I", 0x000E0F02) + tag(37, b"\x01") + b"\x00\x26\x7F\xFF",
}

os.makedirs(HERE, exist_ok=True)
for name, blob in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(blob)
