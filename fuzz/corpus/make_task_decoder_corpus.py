#!/usr/bin/python3
"""Writes the seed corpus of the task decoder fuzz target: task scripts with
"//@Task" blocks of every task type, option groups, commented bodies, long
and UTF-8 names, and malformed headers."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "task_decoder")


def block(header, meta, commented=False, body="external Event #1 := Appeared;\n"):
    text = header + "\n" + ("/*\n" if commented else "") + meta + "\n" + body
    return text + ("*/\n" if commented else "") + "//@}\n"


RESOLUTION = "Resolution := {Min(0,0) Max(1,1)};\n"


def seeds():
    yield "every_type", RESOLUTION + "".join([
        block('//@Task T:1 V:0 I:1 "Detect any object" {', "//[1.b=1;]"),
        block('//@Task T:1 V:0 I:2 "In field" {', "//[1.a=3;1.b=2;3.a=i:1;]", commented=True),
        block('//@Task T:2 V:0 I:3 "Line" {', "//[1.a=s1:4;1.b=3;1.c=32;1.d=31;4.a=i:1;]"),
        block('//@Task T:6 V:0 I:4 "Route" {', "//[1.a=id:3;1.b=4;3.a=i:1;]"),
        block('//@Task T:40 V:0 I:12 "Flow" {', "//[1.a=5;1.b=12;2.b=(g1:1,g2:10,g3:90,id:12);2.a=(e1:1,e2:270,e3:90);]"),
        block('//@Task T:42 V:10 I:13 "Motion" {', "//[1.a=;1.b=13;2.b=(g1:1,g2:0,g3:100,h1:1,h2:1.50,h3:100);]"),
        block('//@Task T:5 V:0 I:14 "Other" {', "//[9.z=1;]"),
    ])
    yield "crlf", block('//@Task T:1 V:0 I:1 "x" {', "//[1.a=4;]").replace("\n", "\r\n")
    yield "names", block('//@Task T:1 V:0 I:1 "' + "n" * 180 + '" {', "//[1.b=1;]") + \
        block('//@Task T:1 V:0 I:2 "' + "n" * 181 + '" {', "//[1.b=1;]") + \
        block('//@Task T:1 V:0 I:300 "Mann \u00fcber Bord \u2693" {', "//[1.b=1;]")
    yield "many_options", block('//@Task T:40 V:0 I:2 "x" {', "//[1.a=3;" + "2.a=(e2:1,e3:2);" * 30 + "2.c=(q);]")
    yield "malformed", "".join([
        block('//@Task T:100 V:0 I:1 "x" {', "//[1.b=1;]"),
        '//@Task T:1 V:0 I:1 "x {\n//[1.b=1;]\n//@}"',
        '//@Task T:1 V:0 I:1 "x" {\n/*\n//[1.b=1;]\n//@}\n*/\n',
        block('//@Task T:2 V:0 I:1 "x" {', "//[1.a=5;]"),
        '//@Task T:1 V:0 I:1 "x" {//[1.b=1;]//@}',
    ])
    yield "geometry_bytes", "\x01" + "\x00" * 40 + "\x7f\x00\x00\x00" * 8


def main():
    os.makedirs(HERE, exist_ok=True)
    for name, text in seeds():
        with open(os.path.join(HERE, name + ".txt"), "wb") as f:
            f.write(text.encode("utf-8"))


if __name__ == "__main__":
    main()
