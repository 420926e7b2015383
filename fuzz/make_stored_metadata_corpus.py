#!/usr/bin/python3
# Writes the seed corpus of fuzz/stored_metadata.cpp: groups of stored
# packets (RTP header, tags on layer 3), each after its 2-byte length.
import gzip
import os
import struct

d = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'stored_metadata')


def tag(tag_id, payload, layer=3):
    return struct.pack('>I', (tag_id << 16) | (layer << 12) | len(payload)) + payload


def packet(seq, tags, marker):
    header = struct.pack('>BBHII', 0x80, (0x80 if marker else 0) | 98, seq, 90000, 0x11223344)
    body = header + b''.join(tags)
    return struct.pack('>H', len(body)) + body


def history(obj, start, records):
    return struct.pack('>II', obj, start) + records


alarm = tag(10, struct.pack('>IB', 90000, 0) + struct.pack('>IB', 90000, 3) + struct.pack('>IB', 93600, 0))
sync = tag(7, struct.pack('>III', 90000, 0x1F, 0x12345678))
frame = tag(1, struct.pack('>HHH', 0, 704, 576))
merge = tag(11, struct.pack('>IIII', 500, 7, 9, 12))
props = history(7, 1000, bytes([6, 2, 200, 2, 10, 22, 2, 0, 9, 0, 23, 4, 0, 50, 0, 60, 5]))
crowd = tag(57, struct.pack('>IB', 90000, 2) + bytes([0b10001001, 0]))
dome = tag(79, struct.pack('>IHHH', 90000, 100, 5, 7))
heads = tag(54, struct.pack('>I', 90000) + bytes([7, 0, 0, 0, 0, 0, 0, 0, 0, 50, 20, 0, 0, 0, 0, 0]))
cases = [
    bytes([0]) + packet(1, [frame, sync, alarm], True),
    bytes([1]) + packet(1, [sync, merge, tag(14, props)], False) + packet(2, [crowd, dome, heads], True),
    bytes([5]) + packet(7, [tag(19, gzip.compress(props, mtime=0))], True) + packet(9, [alarm], True),
    bytes([2]) + packet(65535, [alarm], True) + packet(0, [tag(12, struct.pack('>III', 1, 2, 3))], True),
]
os.makedirs(d, exist_ok=True)
for i, data in enumerate(cases):
    with open(os.path.join(d, 'seed%d' % i), 'wb') as f:
        f.write(data)
