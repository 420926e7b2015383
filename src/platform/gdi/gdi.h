#pragma once
// The GDI layer in one include: drawing surfaces, GDI objects and their
// handles, the text engine, fonts, brushes and pens, bitmaps and device
// contexts. GDI drawing adds its headers here.

#include "platform/gdi/bitmap/bitmap.h"
#include "platform/gdi/dc/dc.h"
#include "platform/gdi/font/font.h"
#include "platform/gdi/object/object.h"
#include "platform/gdi/paint/paint.h"
#include "platform/gdi/surface/surface.h"
#include "platform/gdi/text/text.h"
