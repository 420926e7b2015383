#!/usr/bin/python3
"""Writes the seed corpus of the script compiler fuzz target: the parser test
fixtures and scripts that reach the build pass with every kind of statement."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "script_compile")
FIXTURES = os.path.join(HERE, "..", "..", "tests", "common", "share", "rule_engine", "data")


def seeds():
    for name in sorted(os.listdir(FIXTURES)):
        if name.endswith(".evl"):
            with open(os.path.join(FIXTURES, name), "rb") as f:
                yield name[:-4], f.read()
    yield "whole", (
        b'Resolution := { Min(0, 0) Max(176, 144) };\n'
        b'//@Task T:3 V:1 I:2 "Rail watch" {\n'
        b'Field #1 := { Point(0, 0) Point(100, 0) Point(100, 100) DebounceTime(2) SetRelation(Covering) };\n'
        b'Line #1 := { Point(0, 0) Point(1, 1) Direction(90) PTZ(30, 10, 2) };\n'
        b'Route #1 := { Point(0, 0) Distance(5) Point(50, 50) Distance(7.5) MaxGap(3) };\n'
        b'FlowDetector #3 := { Direction(350, 10) Velocity(*, 5) Activity(2, *) Field #1 };\n'
        b'ColorHistogram #2 := { HSV(10, 200, 100) HSV(120, 50, 50, 3) Similarity(80) };\n'
        b'Loitering #1 := { Radius(1.25) Time(10) };\nGroupDetector #9 := { Radius(2) Time(5) Size(3) };\n'
        b'Event #1 := CrossedLine #1;\nexternal Event #2 := Appeared or Disappeared;\n'
        b'Event #3 := { EnteredField #1 before (1, 5) LeftField #1 where first.oid == second.oid };\n'
        b'ObjectState #1 := InsideField #1 and Velocity within (2, *) and SimilarToColor #7 with DebounceTime(2);\n'
        b'external SimpleState #2 := DetectedFlow #3 or EnteredField #1 within (0, 3);\n'
        b'Counter #1 := { Event #1 within (0, 100) Text("Crossings") };\n'
        b'Counter #2 := { ObjectsInField #1 + Counter #1 };\n//@}\n')


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(OUT, name + ".evl"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
