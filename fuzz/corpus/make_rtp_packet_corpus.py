#!/usr/bin/python3
"""Writes the seed corpus of the RTP packet fuzz target: RTP packets with
and without CSRCs and header extensions, sound and cut short."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "rtp_packet")


def rtp(payload, csrc=0, ext=None, declared=None, marker=False, pt=98):
    first = 0x80 | (0x10 if ext is not None else 0) | csrc
    out = struct.pack(">BBHII", first, (0x80 if marker else 0) | pt, 7, 3600, 0xFFFFFFFF)
    out += b"\0\0\0\1" * csrc
    if ext is not None:
        words = len(ext) if declared is None else declared
        out += struct.pack(">HH", 0xBEDE, words) + b"".join(struct.pack(">I", w) for w in ext)
    return out + payload


def tag(tid, payload, layer=0):
    return struct.pack(">I", (tid << 16) | (layer << 12) | len(payload)) + payload


def main():
    os.makedirs(HERE, exist_ok=True)
    frame = tag(1, struct.pack(">HHH", 0, 704, 576))
    state = tag(5, b"\x20\x00")
    flags = tag(2, b"\x80\x40")
    seeds = {
        "bare": rtp(frame + state, marker=True),
        "header_only": rtp(b""),
        "csrcs": rtp(frame, csrc=3),
        "extension": rtp(frame + flags, ext=[1, 2]),
        "csrc_and_extension": rtp(state, csrc=1, ext=[9]),
        "extension_too_long": rtp(frame, ext=[1], declared=0x4000),
        "csrcs_cut": rtp(b"", csrc=15)[:40],
        "tag_past_end": rtp(tag(17, b"\0" * 12)[:10]),
        "full": rtp(tag(9, b"\x55" * 1484)),
    }
    for name, data in seeds.items():
        with open(os.path.join(HERE, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
