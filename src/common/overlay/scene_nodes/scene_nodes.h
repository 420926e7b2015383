#pragma once
// Small steps of building overlay nodes: styles, adding a node the caller
// made, translated copies and texts. Every node made here is released once
// it is added; null nodes are skipped.

#include <cstdint>

#include "common/overlay/sg_cache/scene_cache.h"
#include "host/sg/sg.h"

namespace overlaynodes {

// A pen of the colour and width (operations 11 and 12), dashed {dash, dash}
// (operation 16) when dash is above 0.
SG::Node* pen(SG::Builder4& builder, std::uint32_t colour, float width, float dash = 0);
// A fill of the colour (operation 10).
SG::Node* fill(SG::Builder4& builder, std::uint32_t colour);
// Adds the node to the open group and drops the caller's reference.
void addAndRelease(SG::Builder4& builder, SG::Node* node);
// Adds a node the caller keeps (a cached one) translated to (x, y).
void addTranslated(SG::Builder4& builder, SG::Node* node, float x, float y);
// A line (2 points, operation 19) or a polyline (more, operation 23) with
// the style; fewer points add nothing.
void addLines(SG::Builder4& builder, const SG::PointF* points, int count, SG::Node* style);
// A text at (x, y): text colour, the font's maximum, minimum and size, the
// text, translated (operations 40, 38, 37, 14, 24 and 6), added.
void addText(SG::Builder4& builder, float x, float y, std::uint32_t colour, const char16_t* text,
             const OverlayFont& font);
// Releases a style node the caller made.
inline void drop(SG::Node* node) {
    if (node != nullptr) node->release();
}

}  // namespace overlaynodes
