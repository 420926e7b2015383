#!/usr/bin/python3
"""Writes the seed corpus of the task block fuzz target. Each seed: type,
version (two bytes, low first), id, name length, the name, then the block
text: enabled and disabled blocks, blanks and carriage returns in the
header, comment marks inside bodies, and malformed headers."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "task_blocks")


def seed(type_, version, id_, name, text):
    return struct.pack("<BHBB", type_, version, id_, len(name)) + name + text


def block(header, body, disabled=False):
    if disabled:
        body = "/*\n" + body + "\n*/"
    return header + "\n" + body + "\n//@}"


H = '//@Task T:3 V:1 I:2 "Zone A" {'

SEEDS = {
    "enabled": seed(3, 1, 2, b"Zone A", block(H, "x").encode()),
    "disabled": seed(3, 1, 2, b"Zone A", block(H, "x", True).encode()),
    "empty_comment": seed(1, 0, 1, b"e", (H + "\n \t\n/* \n\t*/ \n\n//@}").encode()),
    "two_comments": seed(1, 0, 1, b"c", block(H, "/* a */ x /* b */").encode()),
    "nested_opener": seed(1, 0, 1, b"n", block(H, "/* a\n// @} no\nb := 1;", True).encode()),
    "blanks": seed(255, 65535, 255, b"a\"b\r\nc", b'//@Task \t T:3\t\tV:1  I:2 \t"n"\t {\r\nx := 1;\r\n//@}'),
    "surrounded": seed(2, 7, 9, b"",
                       ("Resolution := { Min(-1, -1) Max(1, 1) };\n" + block(H, "a;\nb;") + "\n"
                        + block('//@Task T:1 V:0 I:3 "next" {', "c;", True)).encode()),
    "quote_in_name": seed(1, 0, 1, b"q", b'//@Task T:3 V:1 I:2 "a"b" {\nx\n//@}'),
    "no_closing": seed(1, 0, 1, b"q", (H + "\nx\n").encode()),
    "trailing_blanks": seed(4, 2, 5, b"t", (H + "\n/*\nx   \t\n\n\n   \n*/  \n\n//@}").encode()),
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(HERE, name + ".bin"), "wb") as out:
            out.write(data)


if __name__ == "__main__":
    main()
