#!/usr/bin/python3
"""Writes the seed corpus of the configuration split fuzz target: single
containers of each family, blobs of two to four embedded parts (a variable
part in the long length form among them), parts with tags 1, 8, 9, 17, 18
and 24 for the rewrites, parts too long or too short to route, and tags 16
cut short."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "config_split")


def tag(tag_id, payload):
    if len(payload) < 0x8000:
        return struct.pack(">HH", tag_id, len(payload)) + payload
    return struct.pack(">HI", tag_id, len(payload) | 0x80000000) + payload


def container(version, *tags, end=True):
    return struct.pack(">I", version) + b"".join(tags) + (b"\0\0\0\0" if end else b"")


def embedded(*parts, version=0x000E0F02, last_byte=None):
    blob = container(version, *(tag(16, b"\0" + p) for p in parts))
    return blob if last_byte is None else blob + bytes([last_byte])


TAG1 = bytes([0x01, 0x7A, 0x32, 0x02, 0x58, 0xF0, 0x0F])
TAG8 = bytes(9) + b"\x21\x1A"
TAG18 = bytes([0x01, 0x11, 0x7A, 0x32, 0x02, 0x80])
PART1 = container(0x000E0F02, tag(75, b"\x01\x60\x01\x20"), tag(9, b"\xC0\x00\x14"), tag(8, TAG8), tag(1, TAG1),
                  tag(18, TAG18))
PART2 = container(0x08000110, tag(17, b"\x01\x00\x00\x00x := 1;\0"), tag(24, b"\x0C\x11"), tag(2, b"\x01" * 8))
PART3 = container(0x04000001, tag(50, b"on\0"), tag(92, b"\x01"))
VARIABLE = container(0x02000001, tag(7, b"\x01\x02\x03"))
LONG_VARIABLE = container(0x02000001, tag(7, bytes(i & 0xFF for i in range(0x8000))))

SEEDS = {
    "part1_single.bin": PART1,
    "part2_single.bin": PART2,
    "full_single.bin": container(0x000E0F02, tag(7, bytes(2016))),
    "too_long_single.bin": container(0x000E0F02, tag(7, bytes(2017))),
    "three_parts.bin": embedded(PART1, PART2, PART3, last_byte=7),
    "four_parts.bin": embedded(VARIABLE, PART3, PART2, PART1),
    "long_variable.bin": embedded(PART1, PART2, LONG_VARIABLE),
    "parts_2_and_3.bin": embedded(PART2, PART3, version=0x08000110),
    "variable_alone.bin": embedded(VARIABLE),
    "b0_part.bin": embedded(container(0xB0C20F0B, tag(0, bytes(30)), tag(1, TAG1)), PART2),
    "skipped_parts.bin": embedded(b"", b"\x00\x0E\x0F", container(0x10000001), container(0x00000F02), PART3),
    "part_without_end.bin": embedded(container(0x000E0F02, tag(7, bytes(2020)), end=False), PART2),
    "broken_part.bin": embedded(container(0x000E0F02, tag(7, b"\x01"), end=False) + b"\x00\x08\x7F\xFF", PART2),
    "no_part_index.bin": container(0x000E0F02, tag(16, b"")),
    "cut_tag16.bin": container(0x000E0F02, end=False) + b"\x00\x10\x00\x20\x00",
    "merge_full.bin": embedded(container(0x000E0F02, tag(99, bytes(1990)), tag(18, b"\x01")),
                               container(0x08000110, tag(17, b"\x01\x00\x00\x00a\0")), last_byte=7),
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
