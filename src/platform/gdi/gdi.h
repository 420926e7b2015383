#pragma once
// The GDI layer in one include: drawing surfaces, GDI objects and their
// handles, and bitmaps. Fonts, device contexts and GDI drawing add their
// headers here.

#include "platform/gdi/bitmap/bitmap.h"
#include "platform/gdi/object/object.h"
#include "platform/gdi/surface/surface.h"
