#!/usr/bin/python3
# Makes the style's files for both variants (0 dark, 1 light):
#   <v>/style.xml       every named colour at its built-in default (the
#                       entries that follow the host's background are left
#                       out, so the host's colour stays) and every font id
#   0/checkbox.bmp, 0/radiobutton.bmp, 1/checkbox.png, 1/radiobutton.bmp
#                       strips of eight 16 x 16 cells: unchecked normal,
#                       hover, pushed, disabled, then the same checked
# Run with Debian's python3-pil; the files are committed beside it.
import os
from PIL import Image, ImageDraw

HERE = os.path.dirname(os.path.abspath(__file__))

# (kind, group) -> (dark, light); None follows the background.
COLORS = [
    ('pen', 'Box', 0xFF293036, 0xFFDFDFE0), ('pen', 'BoxDisabled', 0xFF343D45, 0xFFEFEFF0),
    ('pen', 'Button', 0xFF006A9B, 0xFF005691), ('pen', 'ButtonHover', 0xFF008ECF, 0xFF7FC6E7),
    ('pen', 'ButtonSelected', 0xFF008ECF, 0xFF008ECF), ('pen', 'ButtonDisabled', 0xFF293036, 0xFFBFC0C2),
    ('pen', 'ButtonFocus', 0xFF008ECF, 0xFF005691), ('background', 'ButtonNormal', 0xFF006A9B, None),
    ('background', 'ButtonHover', 0xFF008ECF, 0xFF7FC6E7), ('background', 'ButtonSelected', 0xFF008ECF, 0xFF008ECF),
    ('background', 'ButtonFocus', 0xFF006A9B, 0xFF005691), ('foreground', 'ButtonNormal', 0xFFFFFFFF, 0xFF005691),
    ('foreground', 'ButtonHover', 0xFFFFFFFF, None), ('foreground', 'ButtonSelected', 0xFFFFFFFF, None),
    ('foreground', 'ButtonDisabled', 0xFF7D8790, 0xFFBFC0C2), ('foreground', 'ButtonFocus', 0xFFFFFFFF, None),
    ('foreground', 'Text', 0xFFFFFFFF, 0xFF000000), ('foreground', 'Label', 0xFFE9EBEC, 0xFF525F6B),
    ('foreground', 'TextDisabled', 0xFF7D8790, 0xFFBFC0C2), ('background', 'AlarmTask', 0xFFEA0016, 0xFFEA0016),
    ('background', 'Selected', 0xFF008ECF, 0xFF008ECF), ('background', 'GraphicIcon', 0xFFFFFFFF, 0xFFFFFFFF),
    ('foreground', 'CodeText', 0xFFFFFFFF, 0xFF000000), ('foreground', 'Selected', 0xFFFFFFFF, 0xFFFFFFFF),
    ('foreground', 'Error', 0xFFFFFFFF, 0xFF000000), ('foreground', 'Histogram', 0xFF525F6B, 0xFF525F6B),
    ('foreground', 'GraphicIcon', 0xFF005691, 0xFF005691), ('foreground', 'GraphicMotion', 0xFFFCAF17, 0xFFFCAF17),
    ('foreground', 'GraphicFlow', 0xFFFCAF17, 0xFFFCAF17), ('foreground', 'CodeComment', 0xFF78BE20, 0xFF408977),
    ('foreground', 'CodeKeyword', 0xFF7FAAC8, 0xFF005691), ('foreground', 'CodeNumber', 0xFFDC80BA, 0xFF8B0158),
    ('foreground', 'CodeString', 0xFF008ECF, 0xFF008ECF), ('pen', 'GraphicInactive', 0xFFBFC0C2, 0xFFBFC0C2),
    ('pen', 'GraphicActive', 0xFF78BE20, 0xFF78BE20), ('pen', 'GraphicAlarm', 0xFFEA0016, 0xFFEA0016),
    ('pen', 'GraphicNode', 0xFF005691, 0xFF005691), ('pen', 'GraphicNodeHover', 0xFF7FC6E7, 0xFF7FC6E7),
    ('pen', 'Alarm', 0xFFEA0016, 0xFFEA0016), ('pen', 'HistogramDefaultLine', 0xFF005691, 0xFF005691),
    ('pen', 'HistogramAlarmLine', 0xFFEA0016, 0xFFEA0016), ('pen', 'GraphicFillInsensitive', 0xFF000000, 0xFF000000),
    ('pen', 'ShipArea', 0xFFFCAF17, 0xFFFCAF17), ('pen', 'HorizontalShipArea', 0xFFEA0016, 0xFFEA0016),
    ('pen', 'VerticalShipArea', 0xFFF4808B, 0xFFF4808B), ('pen', 'GraphicIcon', 0xFFFFFFFF, 0xFF000000),
    ('pen', 'GraphicFlow', 0xFF000000, 0xFF000000), ('pen', 'GraphicTrajectory', 0xFF78BE20, 0xFF78BE20),
    ('pen', 'GraphicBaseTrajectory', 0xFF78BE20, 0xFF78BE20), ('pen', 'GraphicObject', 0xFFFCAF17, 0xFFFCAF17),
    ('pen', 'GraphicObjectSelected', 0xFF008ECF, 0xFF008ECF), ('pen', 'GraphicText', 0xFFFCAF17, 0xFFFCAF17),
    ('pen', 'GraphicSmoke', 0xFFEA0016, 0xFFEA0016), ('pen', 'GraphicFlame', 0xFFEA0016, 0xFFEA0016),
    ('pen', 'OnScreenCounter', 0xFFFFFFFF, 0xFFFFFFFF), ('pen', 'OnScreenLabel', 0xFFFFFFFF, 0xFFFFFFFF),
    ('pen', 'OnScreenText', 0xFFFFFFFF, 0xFFFFFFFF),
]
FONTS = [('Default', 19, 'Arial'), ('Title', 19, ''), ('Code', 9, 'Arial'), ('OnscreenCounter', 5, ''),
         ('OnscreenLabel', 2, ''), ('OnscreenText', 5, '')]


def style_xml(variant):
    out = ['<?xml version="1.0" encoding="utf-8"?>', '<style>', '  <color>']
    for kind, group, dark, light in COLORS:
        value = dark if variant == 0 else light
        if value is not None:
            out.append(f'    <{kind} id="{group}">0x{value & 0xFFFFFF:06X}</{kind}>')
    out += ['  </color>', '  <fonts>']
    for fid, size, family in FONTS:
        out.append(f'    <font id="{fid}" size="{size}">{family}</font>')
    out += ['  </fonts>', '</style>', '']
    return '\n'.join(out)


def rgb(argb):
    return ((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF)


def strip(variant, radio, alpha):
    cell = 16
    body = (0, 0, 0, 0) if alpha else ((0x15, 0x18, 0x1B, 255) if variant == 0 else (255, 255, 255, 255))
    img = Image.new('RGBA', (cell * 8, cell), body)
    d = ImageDraw.Draw(img)
    frame = [0xFF7D8790, 0xFF008ECF, 0xFF005691, 0xFFBFC0C2]
    for i in range(8):
        checked, look = i >= 4, i % 4
        x0 = i * cell
        box = (x0 + 1, 1, x0 + cell - 2, cell - 2)
        colour = rgb(frame[look]) + (255,)
        fill = (255, 255, 255, 255) if variant == 1 else (0x29, 0x30, 0x36, 255)
        if radio:
            d.ellipse(box, fill=fill, outline=colour)
            if checked:
                d.ellipse((x0 + 5, 5, x0 + cell - 6, cell - 6), fill=colour)
        else:
            d.rectangle(box, fill=fill, outline=colour)
            if checked:
                d.line([(x0 + 4, 8), (x0 + 7, 11), (x0 + 12, 4)], fill=colour, width=2)
    return img


for variant in (0, 1):
    folder = os.path.join(HERE, str(variant))
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'style.xml'), 'w', encoding='utf-8') as f:
        f.write(style_xml(variant))
strip(0, False, False).convert('RGB').save(os.path.join(HERE, '0', 'checkbox.bmp'))
strip(0, True, False).convert('RGB').save(os.path.join(HERE, '0', 'radiobutton.bmp'))
strip(1, False, True).save(os.path.join(HERE, '1', 'checkbox.png'))
strip(1, True, False).convert('RGB').save(os.path.join(HERE, '1', 'radiobutton.bmp'))
