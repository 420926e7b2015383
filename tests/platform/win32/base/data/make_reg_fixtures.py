#!/usr/bin/python3
"""Writes the .reg fixtures of registry_test.cpp in the encodings a registry
export uses: UTF-16LE with BOM and CRLF (version 5.00), UTF-8 with BOM,
and REGEDIT4 in plain UTF-8.

Run: /usr/bin/python3 make_reg_fixtures.py   (in this folder)
"""


def hex_list(data, first_width):
    """Comma-separated bytes wrapped at 25 items per line with ",\\" as an
    export does; first_width is the length of the text before the list."""
    items = ["%02x" % b for b in data]
    lines, line, width = [], [], first_width
    for item in items:
        if line and width + 3 > 78:
            lines.append(",".join(line) + ",\\")
            line, width = [], 2
        line.append(item)
        width += 3
    lines.append(",".join(line))
    return "\r\n  ".join(lines)


def expand_value(name, text):
    prefix = '"%s"=hex(2):' % name
    return prefix + hex_list((text + "\0").encode("utf-16-le"), len(prefix))


user = "\r\n".join([
    "Windows Registry Editor Version 5.00",
    "",
    "; per-user settings",
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\KIV]",
    '"KivLogPath"="C:\\\\logs\\\\\\"quoted\\""',
    '"KivLogLevel"=dword:00040000',
    expand_value("KivLogFolder", "%LOCALAPPDATA%\\Ostrel\\KIV\\logs"),
    '"Binary"=hex:01,02,03,\\',
    "  04,ff",
    '"Gr\u00f6\u00dfe"="\u00c4rger \u20ac \U0001F600"',
    '@="default text"',
    '"Gone"="soon"',
    '"Gone"=-',
    "",
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\Old\\Sub]",
    '"X"=dword:1',
    "",
    "[-HKEY_CURRENT_USER\\Software\\Ostrel\\Old]",
    "",
    "[HKCU\\Software\\Ostrel\\Short]",
    '"Multi"=hex(7):61,00,00,00,62,00,00,00,00,00',
    '"Quad"=hex(b):01,00,00,00,00,00,00,00',
    "",
])
with open("user_utf16.reg", "wb") as f:
    f.write(b"\xff\xfe" + user.encode("utf-16-le"))

machine = "\n".join([
    "Windows Registry Editor Version 5.00",
    "",
    "[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Lumora]",
    '"KivLogPath"="/var/log/gunwale"',
    "",
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\OSTREL\\LUMORA5]",
    '"kivloglevel"=dword:0000ABCD',
    "",
])
with open("machine_utf8_bom.reg", "wb") as f:
    f.write(b"\xef\xbb\xbf" + machine.encode("utf-8"))

old = "\n".join([
    "REGEDIT4",
    "",
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\KIV]",
    '"KivLogPath"="/tmp/logs"',
    "",
])
with open("regedit4.reg", "wb") as f:
    f.write(old.encode("utf-8"))

malformed = "\n".join([
    "Windows Registry Editor Version 5.00",
    "",
    "[HKEY_CURRENT_USER\\Software\\Ostrel\\KIV]",
    '"KivLogPath"="/kept"',
    '"KivLogLevel"=dword:123456789',
    '"After"="not read"',
    "",
])
with open("malformed.reg", "wb") as f:
    f.write(malformed.encode("utf-8"))
