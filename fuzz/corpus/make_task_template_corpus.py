#!/usr/bin/python3
"""Writes the seed corpus of the task template fuzz target. Each seed: one
byte that picks the task class (its index in the list of templates) and,
in its top three bits, the task's id, then the text: every committed
template (data/templates), small texts for the language's corners, and
values lines."""
import os

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
HERE = os.path.join(ROOT, "fuzz", "corpus", "task_template")
# The order of the task classes, as gunwale rules template --list gives it.
NAMES = ["ObjectInField", "CrossingLines", "Loitering", "ConditionChange", "FollowingRoute", "Tampering",
         "RemovedObject", "IdleObject", "EnteringField", "LeavingField", "SimilaritySearch", "CrowdDetection",
         "Counting", "PeopleCounting", "LineCounting", "OccupancyCounting", "FlowInField", "CounterFlowInField",
         "MotionInField", "MotionRegionDetector"]

SMALL = {
    "assign": b"(x = 'abc')x",
    "choose": b"('' ? (y = 'set') : 'b')y",
    "missing_else": b"(c ? 'a')",
    "escapes": b"'it\\'s' '\\101' '\\777' 'a\\x' 'abc\"",
    "comment": b"/* note */'a' X'b';",
    "elements": b"1.a 1.b['i'] 2.a['t2x'] 3.o",
    "deep": b"(" * 120 + b"'a'" + b")" * 120,
    "open_string": b"'abc",
    "values_line": b"//[1.a=s1:1;1.b=7;2.a=(b1:1,b2:0.1,e1:1,e2:350,e3:10);3.a=(c:4f28,pr:2);7.a=c:1|3;]",
    "values_nested": b"x [1.a=[2];9.z=1;=;2.a=(r:15,s:10);] y",
}


def main():
    os.makedirs(HERE, exist_ok=True)
    for i, name in enumerate(NAMES):
        with open(os.path.join(ROOT, "data", "templates", name + ".tpl"), "rb") as f:
            text = f.read().rstrip(b"\n")
        with open(os.path.join(HERE, "template_" + name), "wb") as out:
            out.write(bytes([0x20 | i]) + text)
    for n, (name, text) in enumerate(SMALL.items()):
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(bytes([n % len(NAMES)]) + text)


if __name__ == "__main__":
    main()
