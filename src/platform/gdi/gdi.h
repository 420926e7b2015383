#pragma once
// The GDI layer in one include: drawing surfaces, GDI objects and their
// handles, regions, the text engine, fonts, brushes and pens, bitmaps,
// device contexts and the drawing on them.

#include "platform/gdi/bitmap/bitmap.h"
#include "platform/gdi/dc/dc.h"
#include "platform/gdi/draw/draw.h"
#include "platform/gdi/font/font.h"
#include "platform/gdi/object/object.h"
#include "platform/gdi/paint/paint.h"
#include "platform/gdi/region/region.h"
#include "platform/gdi/surface/surface.h"
#include "platform/gdi/text/text.h"
