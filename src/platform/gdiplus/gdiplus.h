#pragma once
// The GDI+ layer in one include (namespace Gdiplus): value types, brushes
// and pens, matrices and paths, images and bitmaps, drawing. Text adds its
// headers here.

#include "platform/gdiplus/geometry/matrix.h"
#include "platform/gdiplus/geometry/path.h"
#include "platform/gdiplus/graphics/graphics.h"
#include "platform/gdiplus/image/image.h"
#include "platform/gdiplus/paint/paint.h"
#include "platform/gdiplus/types/startup.h"
#include "platform/gdiplus/types/types.h"
