#pragma once
// Test seam of the style: back to the state it has before the first use.

namespace styleTesting {
// Releases fonts, brush and bitmaps and restores the constructor's values.
void resetStyle();
}  // namespace styleTesting
