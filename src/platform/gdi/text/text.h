#pragma once
// The text engine in one include: font faces and private fonts, the
// measurer, and layout (widths, line breaks, prefixes, ellipsis).

#include "platform/gdi/text/font_face.h"
#include "platform/gdi/text/font_measurer.h"
#include "platform/gdi/text/text_layout.h"
