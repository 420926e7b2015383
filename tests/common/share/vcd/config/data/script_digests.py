#!/usr/bin/python3
"""Digests of task-script tag payloads, computed with Python's hashlib.

Writes script_digests.txt, one payload a line:
  NAME PAYLOAD DIGEST   the tag-17 payload in hexadecimal ("-" when empty)
                        and its MD5 in hexadecimal
A payload is the language byte, the u16 language level, the encoding byte and
the text: plain, or the u16 count of the text and its zero followed by a gzip
member (zlib with a 2 KB window and memory level 4).
Run: /usr/bin/python3 script_digests.py > script_digests.txt
"""
import hashlib
import zlib


def text(n):
    s = ""
    while len(s) < n:
        s += "external Event #%d := Appeared;\n" % (len(s) % 97)
    return s[:n].encode()


def plain(body, level=0x0110, language=1):
    return bytes([language, level >> 8, level & 0xFF, 0]) + body


def packed(body, level=0x0110):
    data = body + b"\0"
    c = zlib.compressobj(zlib.Z_DEFAULT_COMPRESSION, zlib.DEFLATED, 16 + 11, 4)
    member = c.compress(data) + c.flush()
    n = len(data)
    return bytes([1, level >> 8, level & 0xFF, 1, n >> 8, n & 0xFF]) + member


CASES = [
    ("empty-payload", b""),
    ("empty-text", plain(b"")),
    ("one-line", plain(b"external Event #1 := Appeared;\n")),
    ("rules-xml", plain(b"<Rules/>", level=0x0106, language=2)),
    ("with-terminator", plain(b"x := 1;\0")),
    ("longest-plain", plain(text(1999))),
    ("packed", packed(text(3000))),
]

print("# name payload md5 (made by script_digests.py)")
for name, payload in CASES:
    print(name, payload.hex() if payload else "-", hashlib.md5(payload).hexdigest())
