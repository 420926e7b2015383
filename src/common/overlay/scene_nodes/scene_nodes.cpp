/*
 * Makes style chains and drawn nodes with the builder and puts the drawn ones into its open group.
 * A style is built from the inside out, each node taking the previous one as its parent, and the
 * local reference to a parent is dropped once the next node exists. What pen and fill return
 * belongs to the caller, who has to drop it.
 */
#include "common/overlay/scene_nodes/scene_nodes.h"

namespace overlaynodes {

SG::Node* pen(SG::Builder4& builder, std::uint32_t colour, float width, float dash) {
    SG::Node* c = nullptr;
    builder.penColour(&c, colour, nullptr);
    SG::Node* w = nullptr;
    builder.penWidth(&w, width, c);
    drop(c);
    // Without a dash the width node is the finished style, so it is returned here and not dropped.
    if (dash <= 0) return w;
    const float pattern[2] = {dash, dash};
    SG::Node* d = nullptr;
    builder.dash(&d, 0, pattern, 2, w);
    drop(w);
    return d;
}

SG::Node* fill(SG::Builder4& builder, std::uint32_t colour) {
    SG::Node* f = nullptr;
    builder.fillColour(&f, colour, nullptr);
    return f;
}

void addAndRelease(SG::Builder4& builder, SG::Node* node) {
    if (node == nullptr) return;
    builder.add(node);
    node->release();
}

void addTranslated(SG::Builder4& builder, SG::Node* node, float x, float y) {
    if (node == nullptr) return;
    SG::Node* t = nullptr;
    builder.translate(&t, SG::PointF(x, y), node);
    addAndRelease(builder, t);
}

void addLines(SG::Builder4& builder, const SG::PointF* points, int count, SG::Node* style) {
    SG::Node* n = nullptr;
    if (count == 2) {
        builder.line(&n, points[0], points[1], style);
    } else if (count > 2) {
        builder.polyline(&n, points, points + count, style);
    }
    // With fewer than two points n is still null and nothing is added.
    addAndRelease(builder, n);
}

void addText(SG::Builder4& builder, float x, float y, std::uint32_t colour, const char16_t* text,
             const OverlayFont& font) {
    SG::Node* c = nullptr;
    builder.textColour(&c, colour, nullptr);
    SG::Node* hi = nullptr;
    builder.fontMax(&hi, font.p2, c);
    SG::Node* lo = nullptr;
    builder.fontMin(&lo, font.p1, hi);
    SG::Node* size = nullptr;
    builder.fontSize(&size, font.size, lo);
    SG::Node* t = nullptr;
    builder.text(&t, text, size);
    for (SG::Node* n : {c, hi, lo, size}) drop(n);
    addTranslated(builder, t, x, y);
    // addTranslated releases only its translated node, so the text node is dropped here.
    drop(t);
}

}  // namespace overlaynodes
