#!/usr/bin/python3
"""Writes time64_reference.csv: calendar times with their 90 kHz tick count
since 2000-01-01 and their 100 ns count since 1601-01-01, computed with
Python's datetime (proleptic Gregorian), as an outside check of time64.cpp.

Run: /usr/bin/python3 make_time64_reference.py > time64_reference.csv
"""
import datetime
import random
import sys

FILE_EPOCH = datetime.datetime(1601, 1, 1)
TIME64_EPOCH = datetime.datetime(2000, 1, 1)
TIME64_LIMIT = 1 << 51


def milliseconds(delta):
    return (delta.days * 86400 + delta.seconds) * 1000 + delta.microseconds // 1000


def row(when):
    file_time = milliseconds(when - FILE_EPOCH) * 10000
    ticks = milliseconds(when - TIME64_EPOCH) * 90
    time64 = str(ticks) if 0 <= ticks < TIME64_LIMIT else ""
    text = when.strftime("%Y-%m-%dT%H:%M:%S") + ".%03d" % (when.microsecond // 1000)
    # isoweekday: Monday 1 .. Sunday 7; the table uses Sunday 0.
    return "%s,%d,%s,%d" % (text, when.isoweekday() % 7, time64, file_time)


def main():
    fixed = [
        datetime.datetime(1601, 1, 1),
        datetime.datetime(1601, 12, 31, 23, 59, 59, 999000),
        datetime.datetime(1700, 2, 28, 12),
        datetime.datetime(1700, 3, 1),
        datetime.datetime(1900, 2, 28, 23, 59, 59),
        datetime.datetime(1900, 3, 1),
        datetime.datetime(1970, 1, 1),
        datetime.datetime(1999, 12, 31, 23, 59, 59, 999000),
        datetime.datetime(2000, 1, 1),
        datetime.datetime(2000, 1, 1, 0, 0, 0, 1000),
        datetime.datetime(2000, 1, 2),
        datetime.datetime(2000, 2, 29, 13, 14, 15, 161000),
        datetime.datetime(2000, 12, 31, 23, 59, 59, 999000),
        datetime.datetime(2001, 1, 1),
        datetime.datetime(2004, 2, 29),
        datetime.datetime(2038, 1, 19, 3, 14, 7),
        datetime.datetime(2038, 1, 19, 3, 14, 8),
        datetime.datetime(2100, 2, 28, 23, 59, 59, 999000),
        datetime.datetime(2100, 3, 1),
        datetime.datetime(2400, 2, 29, 6, 30),
        datetime.datetime(2400, 12, 31, 23, 59, 59, 999000),
        datetime.datetime(2792, 1, 1),
        datetime.datetime(2800, 2, 29),
        datetime.datetime(9999, 12, 31, 23, 59, 59, 999000),
    ]
    rng = random.Random(20240601)
    lo = milliseconds(datetime.datetime(1601, 1, 1) - FILE_EPOCH)
    hi = milliseconds(datetime.datetime(9999, 12, 31, 23, 59, 59, 999000) - FILE_EPOCH)
    span51 = (TIME64_LIMIT - 1) // 90
    randoms = []
    for _ in range(150):
        randoms.append(FILE_EPOCH + datetime.timedelta(milliseconds=rng.randint(lo, hi)))
    for _ in range(150):
        randoms.append(TIME64_EPOCH + datetime.timedelta(milliseconds=rng.randint(0, span51)))
    out = sys.stdout
    out.write("calendar,day_of_week,time64,file_time\n")
    for when in fixed + randoms:
        out.write(row(when) + "\n")


if __name__ == "__main__":
    main()
