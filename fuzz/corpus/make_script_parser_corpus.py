#!/usr/bin/python3
"""Writes the seed corpus of the script parser fuzz target: the parser test
fixtures, and scripts with task blocks, strings, comments, syntax errors,
deep nesting, saturating numbers and a token larger than a scanner buffer."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "script_parser")
FIXTURES = os.path.join(HERE, "..", "..", "tests", "common", "share", "rule_engine", "data")


def seeds():
    for name in sorted(os.listdir(FIXTURES)):
        if name.endswith(".evl"):
            with open(os.path.join(FIXTURES, name), "rb") as f:
                yield name[:-4], f.read()
    yield "tasks", (b'//@Task T:1 V:0 I:1 "Rail" {\n//[1.b=1;]\nexternal Event #1 := Appeared;\n//@}\n'
                    b'//@Task T:99999999999 I:2 {\n// x @Task T:1 {\n//@task T:1 {\n//@}\r\n')
    yield "strings", b'Counter #1 := { Appeared Text("a\nb") Text("\r") Text(") };\n"unterminated'
    yield "comments", b"/* a ** b */ Line #1 := { Point(0,0) Point(1,1) }; /* open"
    yield "errors", (b"Line #1 := { Point(0) };\nEvent #1 := GroupIncreased;\n"
                     b"Event #2 := { Appeared select };\nResolution := { Min(0,0) Max(")
    yield "nesting", b"SimpleState #1 := " + b"(" * 210 + b"true" + b")" * 210 + b";"
    yield "numbers", (b"ObjectState #4294967297 := Velocity within (99999999999, -99999999999) and "
                      b"Velocity == 1000000000000000000000000000000000000000000000.5 + 0xFFFF + 0x1F;")
    yield "bytes", b"Line #1 := { Point(0,0) Point(1,1) } \xe9\x80\x00 Field"
    yield "long_token", b"Line #1 := { Point(0,0) Point(1,1) };\n/*" + b"*" * 17000 + b"*/ Field"


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name + ".evl"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
