#!/usr/bin/python3
# Makes Ostrel-Icon.ttf, the style's icon font (family "Ostrel Icon KivPlugin"):
# simple outline glyphs in the private use area for the toolkit's buttons.
#   U+E0A0 scroll left, U+E181 scroll right (tab control)
#   U+E118 action (list box row), U+E8A1 action button (list box)
#   U+E147 drop down (closed combo box), U+E296 drop up (open combo box)
#   U+E89B manual (title dialog): a book
# Run with Debian's python3-fonttools; the font is committed beside it.
import os
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

UPM = 1000
ASCENT, DESCENT = 800, 200
ADVANCE = 1000


def polygon(pen, points):
    pen.moveTo(points[0])
    for p in points[1:]:
        pen.lineTo(p)
    pen.closePath()


def glyph(*contours):
    pen = TTGlyphPen(None)
    for c in contours:
        polygon(pen, c)
    return pen.glyph()


def rect(x0, y0, x1, y1):
    # clockwise, as TrueType outer contours are
    return [(x0, y0), (x0, y1), (x1, y1), (x1, y0)]


shapes = {
    'scrollLeft': glyph([(650, 650), (650, -50), (300, 300)]),
    'scrollRight': glyph([(350, -50), (350, 650), (700, 300)]),
    'action': glyph(rect(150, 250, 850, 350), rect(450, -50, 550, 650)),
    'actionButton': glyph(rect(200, 200, 800, 400), rect(400, 0, 600, 600)),
    'dropDown': glyph([(200, 500), (800, 500), (500, 100)]),
    'dropUp': glyph([(500, 500), (800, 100), (200, 100)]),
    'manual': glyph(rect(150, -50, 470, 700), rect(530, -50, 850, 700)),
    '.notdef': glyph(rect(100, 0, 500, 700)),
    'space': TTGlyphPen(None).glyph(),
}
cmap = {0x20: 'space', 0xE0A0: 'scrollLeft', 0xE181: 'scrollRight', 0xE118: 'action', 0xE8A1: 'actionButton',
        0xE147: 'dropDown', 0xE296: 'dropUp', 0xE89B: 'manual'}
order = ['.notdef', 'space', 'scrollLeft', 'scrollRight', 'action', 'actionButton', 'dropDown', 'dropUp', 'manual']

fb = FontBuilder(UPM, isTTF=True)
fb.setupGlyphOrder(order)
fb.setupCharacterMap(cmap)
fb.setupGlyf({name: shapes[name] for name in order})
fb.setupHorizontalMetrics({name: (ADVANCE, shapes[name].xMin if hasattr(shapes[name], 'xMin') else 0)
                           for name in order})
fb.setupHorizontalHeader(ascent=ASCENT, descent=-DESCENT)
family = 'Ostrel Icon KivPlugin'
fb.setupNameTable({'familyName': family, 'styleName': 'Regular', 'uniqueFontIdentifier': family + ' Regular',
                   'fullName': family, 'psName': 'OstrelIconKivPlugin-Regular', 'version': 'Version 1.0'})
fb.setupOS2(sTypoAscender=ASCENT, sTypoDescender=-DESCENT, sTypoLineGap=0, usWinAscent=ASCENT,
            usWinDescent=DESCENT, xAvgCharWidth=ADVANCE, achVendID='NONE')
fb.setupPost()
fb.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'Ostrel-Icon.ttf'))
