#!/usr/bin/python3
"""Writes the seed inputs of the bit_reader fuzz target.

An input is one byte L, L script bytes (pairs of operation, argument) and
then the buffer that the script reads.
"""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "bit_reader")

# Operation numbers of the target (taken modulo 18).
BITS, BITS8, BITS16, SIGNED, BOOL, U8, U16, U32, U64, UINT, BYTES, VARLEN, \
    PEEK, SKIPBITS, SKIPBYTES, ALIGN, REBASE, SETSIZE = range(18)


def seed(name, script, buffer):
    data = bytes([len(script)]) + bytes(script) + bytes(buffer)
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


os.makedirs(HERE, exist_ok=True)
seed("nibbles", [BITS, 4, BITS, 8, BITS, 12, BOOL, 0], [0xA5, 0x0F, 0xF0])
seed("wide_at_bit3", [SKIPBITS, 1, BITS, 32, SIGNED, 4, ALIGN, 0], [0x12, 0x34, 0x56, 0x78, 0x9A, 0xF7])
seed("partial_byte_ops", [BITS, 3, U16, 0, U8, 0, U8, 0, ALIGN, 0, REBASE, 0], [0xAB, 0xCD, 0xEF])
seed("varlength", [VARLEN, 0, VARLEN, 0, VARLEN, 0], [0x12, 0x34, 0x80, 0x01, 0x00, 0x00, 0x80, 0x01])
seed("u64_halfway", [PEEK, 0, U64, 0, U64, 0, UINT, 3, BYTES, 2],
     [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15])
seed("nested", [U8, 0, SKIPBYTES, 2, REBASE, 0, SETSIZE, 2, BITS16, 12, BITS8, 5, SKIPBITS, 2],
     [0x42, 0x00, 0x02, 0xBF, 0xF0, 0x43])
