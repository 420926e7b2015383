#!/usr/bin/python3
"""Writes the seed corpus of the layer decoder fuzz target: hand-built packet
sequences (buffer-size byte, then u16-prefixed packets)."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "layer_decoder")


def rtp(seq, payload, pt=98, csrc=0, ext=None):
    first = 0x80 | (0x10 if ext is not None else 0) | csrc
    out = struct.pack(">BBHII", first, pt, seq, seq * 3600, 0x11223344)
    out += b"\0\0\0\1" * csrc
    if ext is not None:
        out += struct.pack(">HH", 0xBEDE, len(ext)) + b"".join(struct.pack(">I", w) for w in ext)
    return out + payload


def tag(tid, payload, layer=0, cont=False, more=False):
    word = (cont << 31) | (more << 30) | (tid << 16) | (layer << 12) | len(payload)
    return struct.pack(">I", word) + payload


def sequence(size_byte, packets):
    out = bytes([size_byte])
    for raw, data in packets:
        out += struct.pack(">H", (0x8000 if raw else 0) | len(data)) + data
    return out


def main():
    os.makedirs(HERE, exist_ok=True)
    frame = tag(1, struct.pack(">HHH", 0, 176, 144))
    sync = tag(7, struct.pack(">III", 90000, 0, 12345))
    flags = tag(2, b"\x80\0\0\1\xc0")
    dome = tag(58, struct.pack(">BHHHB", 0x80, 9000, 10, 20, 1))
    boxes = tag(73, bytes([2]) + struct.pack(">HHHHHHHH", 1, 2, 3, 4, 5, 6, 7, 8))
    motion = tag(3, bytes([0x00, 0x33, 0x00, 0x00, 0x00, 0xF0]))
    counter = tag(38, bytes([1, 5]) + struct.pack(">I", 77))
    alarm = tag(50, struct.pack(">IHBB", 5, 0xE001, 0xB5, 1) + "ab".encode("utf-16-be"))
    big = bytes(range(256)) * 2
    first = tag(6, big[:300], more=True)
    last = tag(6, big[300:], cont=True)
    files = {
        "walk": sequence(249, [(False, rtp(1, frame + sync + flags + dome + boxes))]),
        "maps": sequence(249, [(False, rtp(1, motion + counter + alarm))]),
        "fragments": sequence(249, [(False, rtp(1, frame + first)), (False, rtp(2, last + sync))]),
        "gap": sequence(249, [(False, rtp(1, first)), (False, rtp(9, last + frame))]),
        "small_buffer": sequence(20, [(False, rtp(1, first)), (False, rtp(2, last)), (False, rtp(3, frame))]),
        "raw_slices": sequence(249, [(True, (frame + first + last + sync)[i:i + 97]) for i in range(0, 700, 97)]),
        "rtp_header": sequence(249, [(False, rtp(1, frame, csrc=2, ext=[1, 2])),
                                     (False, rtp(2, frame, pt=97)), (False, b"\x80\x62\0")]),
    }
    for name, data in files.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
