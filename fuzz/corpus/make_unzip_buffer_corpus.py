#!/usr/bin/python3
"""Writes the seed corpus of the packed-buffer fuzz target: gzip members with
stored, fixed and dynamic deflate blocks, every optional header field, two
members, trailers cut short or wrong, and a few foreign headers."""
import gzip
import os
import struct
import zlib

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unzip_buffer")


def deflate(data, level=6, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, 8, -15, 8, strategy)
    return c.compress(data) + c.flush()


def member(data, flags=0, fields=b"", body=None):
    header = struct.pack("<BBBBIBB", 31, 139, 8, flags, 0, 0, 3) + fields
    return header + (deflate(data) if body is None else body) + struct.pack("<II", zlib.crc32(data), len(data))


def text(n):
    words = [b"Field", b"Line", b"Alarm", b"Person", b":=", b"(", b")", b";", b"\n", b" "]
    out = bytearray()
    x = 7
    while len(out) < n:
        x = (x * 69069 + 1) & 0xFFFFFFFF
        out += words[(x >> 24) % len(words)]
    return bytes(out[:n])


def noise(n):
    x = 1
    out = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def main():
    os.makedirs(HERE, exist_ok=True)
    script = text(2000)
    seeds = {
        "empty_member": member(b""),
        "stored": member(b"123456789", body=deflate(b"123456789", level=0)),
        "fixed": member(b"abcabcabc", body=deflate(b"abcabcabc", strategy=zlib.Z_FIXED)),
        "dynamic_script": member(script),
        "huffman_only": member(script, body=deflate(script, strategy=zlib.Z_HUFFMAN_ONLY)),
        "long_pieces": gzip.compress(text(10000) + noise(6000), mtime=0),
        "all_fields": member(b"with fields", 0x1e, struct.pack("<H", 4) + b"AP\0\0" + b"name\0comment\0" + b"\x12\x34"),
        "two_members": member(b"first") + member(b"second"),
        "no_trailer": member(script)[:-8],
        "half_trailer": member(script)[:-2],
        "wrong_crc": member(b"crc")[:-8] + struct.pack("<II", 1, 3),
        "trailing_garbage": member(b"x") + b"garbage",
        "compress_header": b"\x1f\x9d\x90abc",
        "bad_flags": struct.pack("<BBBBIBB", 31, 139, 8, 0x20, 0, 0, 3) + deflate(b"x"),
        "bad_method": struct.pack("<BBBBIBB", 31, 139, 7, 0, 0, 0, 3),
        "zipbuffer": (lambda c: c.compress(script) + c.flush())(zlib.compressobj(-1, 8, 27, 4)),
        "plain_text": script[:100],
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
