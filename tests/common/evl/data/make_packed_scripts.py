#!/usr/bin/python3
"""Writes the packed-script fixtures of the script model tests and checks
them with Python's gzip module:

  packed_script.txt   a task script of more than 2,000 characters
  packed_script.bin   the 2,008-byte packed record the model must export for
                      it (format 1, level 261, compressed 1): a big-endian
                      count of the text and its zero byte, then one gzip
                      member (zlib.compressobj(-1, 8, 27, 4), the settings of
                      zipBuffer), the rest of the data zero
  packed_limits.txt   lengths of noise texts (see noise) whose packed size
                      plus 2 is exactly 2000 and exactly 2001

Every record is checked before it is written: gzip.decompress of the bytes
after the count gives the text and its zero byte, and the count matches."""
import gzip
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
LEVEL = 261


def zip_buffer(data):
    c = zlib.compressobj(-1, 8, 27, 4)
    return c.compress(data) + c.flush()


def script_text():
    lines = ['Resolution := { Min(-1, -1) Max(1, 1) };']
    n = 0
    while sum(len(l) + 1 for l in lines) < 2600:
        n += 1
        lines.append('Field #%d := { Point(%.3f, %.3f) Point(%.3f, %.3f) Point(%.3f, %.3f) };'
                     % (n, (n * 7 % 200) / 100 - 1, (n * 13 % 200) / 100 - 1, (n * 17 % 200) / 100 - 1,
                        (n * 19 % 200) / 100 - 1, (n * 23 % 200) / 100 - 1, (n * 29 % 200) / 100 - 1))
        lines.append('//@Task T:3 V:1 I:%d "Zone %d" {\nAlarm := InsideField(#%d);\n//@}' % (n % 16 + 1, n, n))
    return '\n'.join(lines).encode()


def noise(n):
    """Printable characters from a 31-bit linear congruential generator; the
    same bytes as noiseText in the tests."""
    x = 2024
    out = bytearray()
    for _ in range(n):
        x = (x * 1103515245 + 12345) & 0x7FFFFFFF
        out.append(33 + (x >> 8) % 94)
    return bytes(out)


def packed_record(text):
    data = text + b'\0'
    member = zip_buffer(data)
    assert len(member) + 2 <= 2000
    payload = struct.pack('>H', len(data)) + member
    record = struct.pack('<BBHBBH', 1, 0, LEVEL, 1, 0, len(payload)) + payload
    return record + bytes(2008 - len(record))


def check_record(record, text):
    assert len(record) == 2008
    fmt, _, level, compressed, _, size = struct.unpack('<BBHBBH', record[:8])
    assert (fmt, level, compressed) == (1, LEVEL, 1)
    count = struct.unpack('>H', record[8:10])[0]
    unpacked = gzip.decompress(record[10:8 + size])
    assert unpacked == text + b'\0' and count == len(unpacked)
    assert record[8 + size:] == bytes(2000 - size)


def main():
    text = script_text()
    assert len(text) > 2000
    record = packed_record(text)
    check_record(record, text)
    with open(os.path.join(HERE, 'packed_script.txt'), 'wb') as out:
        out.write(text)
    with open(os.path.join(HERE, 'packed_script.bin'), 'wb') as out:
        out.write(record)

    found = {}
    for n in range(2000, 4000):
        size = len(zip_buffer(noise(n) + b'\0')) + 2
        if size in (2000, 2001) and size not in found:
            found[size] = n
            assert gzip.decompress(zip_buffer(noise(n) + b'\0')) == noise(n) + b'\0'
        if len(found) == 2:
            break
    with open(os.path.join(HERE, 'packed_limits.txt'), 'w') as out:
        out.write('%d %d\n' % (found[2000], found[2001]))


if __name__ == '__main__':
    main()
