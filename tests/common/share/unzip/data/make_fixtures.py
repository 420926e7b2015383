#!/usr/bin/python3
"""Writes the gzip members the packed-buffer tests read, made by Python's
gzip and zlib modules (the system zlib) and by the gzip program:

  script.txt               2,000 bytes of task-script lines (the plain text)
  script.python.gz         gzip.compress, no optional fields
  script.name.gz           with a file name (FNAME)
  script.comment.gz        with a comment (FCOMMENT)
  script.extra.gz          with an extra field (FEXTRA)
  script.hcrc.gz           with a header CRC (FHCRC)
  script.all.gz            all four optional fields
  script.gzip9n.gz         gzip -9 -n
  script.zipbuffer.gz      zlib.compressobj(-1, 8, 27, 4): what zipBuffer must give
  long.python.gz           40,000 bytes of the long pattern (see longPattern)
  long.zipbuffer.gz        the same through compressobj(-1, 8, 27, 4)
  empty.zipbuffer.gz       compressobj(-1, 8, 27, 4) of no bytes
  two_members.gz           "first member\\n" then "second member\\n"

Every member is checked to unpack again with gzip.decompress (and the
zipBuffer ones with gzip -t) before it is written."""
import gzip
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def script_text():
    lines = ["Resolution := { Min(-1,-1) Max(1,1) };", "//@Task T:0 V:0 I:1 \"Rail crossing\" {"]
    n = 0
    while sum(len(l) + 1 for l in lines) < 2000:
        n += 1
        lines.append("Field%d := Field({%d,%d %d,%d %d,%d});" % (n, n * 7 % 100, n * 13 % 100, n * 17 % 100,
                                                                 n * 19 % 100, n * 23 % 100, n * 29 % 100))
        lines.append("Alarm%d := InsideField(Field%d, Person) with DebounceTime(0.%d);" % (n, n, n % 10))
    return ("\n".join(lines) + "\n").encode()[:2000]


def long_pattern(n):
    """The same bytes as longPattern in the tests: letters picked by a
    31-bit linear congruential generator."""
    alphabet = b"abcdefghij klmnop\n,;"
    x = 12345
    out = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(alphabet[(x >> 16) % len(alphabet)])
    return bytes(out)


def zip_buffer(data):
    c = zlib.compressobj(-1, 8, 27, 4)
    return c.compress(data) + c.flush()


def raw_deflate(data):
    c = zlib.compressobj(6, 8, -15)
    return c.compress(data) + c.flush()


FTEXT, FHCRC, FEXTRA, FNAME, FCOMMENT = 1, 2, 4, 8, 16


def member(data, name=None, comment=None, extra=None, hcrc=False):
    """A gzip member built field by field (RFC 1952)."""
    flags = (FNAME if name is not None else 0) | (FCOMMENT if comment is not None else 0) \
        | (FEXTRA if extra is not None else 0) | (FHCRC if hcrc else 0)
    header = struct.pack("<BBBBIBB", 31, 139, 8, flags, 1700000000, 0, 3)
    if extra is not None:
        header += struct.pack("<H", len(extra)) + extra
    if name is not None:
        header += name + b"\0"
    if comment is not None:
        header += comment + b"\0"
    if hcrc:
        header += struct.pack("<H", zlib.crc32(header) & 0xFFFF)
    return header + raw_deflate(data) + struct.pack("<II", zlib.crc32(data), len(data) & 0xFFFFFFFF)


def checked(data, packed):
    assert gzip.decompress(packed) == data
    return packed


def gzip_tested(packed):
    subprocess.run(["gzip", "-t"], input=packed, check=True)
    return packed


def main():
    script = script_text()
    assert len(script) == 2000
    write("script.txt", script)
    write("script.python.gz", checked(script, gzip.compress(script, mtime=0)))
    write("script.name.gz", checked(script, member(script, name=b"rail_crossing.evl")))
    write("script.comment.gz", checked(script, member(script, comment=b"task script of the ship side")))
    write("script.extra.gz", checked(script, member(script, extra=b"AP\x04\x00wxyz")))
    write("script.hcrc.gz", checked(script, member(script, hcrc=True)))
    write("script.all.gz", checked(script, member(script, name=b"rail_crossing.evl", comment=b"all fields",
                                                  extra=b"AP\x02\x00hi", hcrc=True)))
    gzip9n = subprocess.run(["gzip", "-9", "-n", "-c"], input=script, capture_output=True, check=True).stdout
    write("script.gzip9n.gz", checked(script, gzip9n))
    write("script.zipbuffer.gz", gzip_tested(checked(script, zip_buffer(script))))

    long = long_pattern(40000)
    write("long.python.gz", checked(long, gzip.compress(long, mtime=0)))
    write("long.zipbuffer.gz", gzip_tested(checked(long, zip_buffer(long))))
    write("empty.zipbuffer.gz", gzip_tested(checked(b"", zip_buffer(b""))))
    write("two_members.gz", gzip.compress(b"first member\n", mtime=0) + gzip.compress(b"second member\n", mtime=0))


if __name__ == "__main__":
    main()
