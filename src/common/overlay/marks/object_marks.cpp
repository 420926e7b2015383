/*
 * Turns the flags of object records into letter marks and draws these with GDI+ or as scene-graph
 * nodes. makeGdiplus and makeBuilder walk the object table and let addFor append to the mark list.
 * On the GDI+ path a mark ages through fade, which counts its steps down, and the parity of the
 * steps picks the blink colour. On the scene-graph path the steps stay as they are: drawBuilder
 * turns them into time windows that start at the mark's own time, so the blinking is laid down in
 * the nodes.
 */
#include "common/overlay/marks/object_marks.h"

#include <iterator>

namespace {

using Gdiplus::PointF;

bool hasLetter(const ObjectMark& mark, char16_t letter) { return mark.text[0] == letter && mark.text[1] == 0; }

// The four corner brackets of a mark, three points each.
struct Brackets {
    PointF points[4][3];
};

// The arms run from a corner to qw or qh on the near side and from tw or th on the far side,
// measured from x and y. With w = 40, qw = 10 and tw = 30, the top edge is drawn from 0 to 10 and
// from 30 to 40.
Brackets bracketsOf(float x, float y, float w, float h, float qw, float qh, float tw, float th) {
    return Brackets{{
        {PointF(x + qw, y), PointF(x, y), PointF(x, y + qh)},
        {PointF(x + tw, y), PointF(x + w, y), PointF(x + w, y + qh)},
        {PointF(x + qw, y + h), PointF(x, y + h), PointF(x, y + th)},
        {PointF(x + tw, y + h), PointF(x + w, y + h), PointF(x + w, y + th)},
    }};
}

// The caller's reference ends here, so the node must not be used afterwards.
void addAndRelease(SG::Builder4& builder, SG::Node* node) {
    if (node == nullptr) return;
    builder.add(node);
    node->release();
}

void releaseNode(SG::Node* node) {
    if (node != nullptr) node->release();
}

// The caller owns the group returned and has to release it. The pen is shared by the four corners
// and released after the last of them.
SG::Node* bracketGroup(SG::Builder4& builder, const Brackets& brackets, std::uint32_t colour) {
    SG::Node* c = nullptr;
    builder.penColour(&c, colour, nullptr);
    SG::Node* pen = nullptr;
    builder.penWidth(&pen, 0.3f, c);
    releaseNode(c);
    builder.beginGroup();
    for (const auto& corner : brackets.points) {
        SG::Node* line = nullptr;
        builder.polyline(&line, std::begin(corner), std::end(corner), pen);
        addAndRelease(builder, line);
    }
    releaseNode(pen);
    SG::Node* group = nullptr;
    builder.endGroup(&group);
    return group;
}

}  // namespace

Gdiplus::Rect markBox(const VCDObjectProperties& shape, ObjectMarks::Scale scale) {
    // The box is widened by one image pixel on each side before scaling. The size comes from the
    // untruncated edges: x0 = 10, x1 = 20 and scale 1.5 give edges 13.5 and 31.5, so X = 13 and
    // Width = 18.
    const float x0 = static_cast<float>(shape.box.x0 - 1) * scale.x;
    const float y0 = static_cast<float>(shape.box.y0 - 1) * scale.y;
    const float x1 = static_cast<float>(shape.box.x1 + 1) * scale.x;
    const float y1 = static_cast<float>(shape.box.y1 + 1) * scale.y;
    return Gdiplus::Rect(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0),
                         static_cast<int>(y1 - y0));
}

void ObjectMarks::addFor(const ObjectRecord& record, const Gdiplus::Rect& box, bool staticIndicator,
                         const ObjectMarkColours& colours, bool builderForm, Time64 time) {
    auto add = [&](char16_t letter) {
        ObjectMark m;
        m.x = box.X;
        m.y = box.Y;
        m.w = box.Width;
        m.h = box.Height;
        m.steps = kSteps;
        m.text[0] = letter;
        m.time = time;
        // Flag 0x40 overrides the other colours. Otherwise GDI+ marks take the text colour, while
        // the scene-graph form keeps that for S and gives the other letters the object colour.
        if ((record.flags & 0x40) != 0) {
            m.colour = colours.alarm;
        } else if (!builderForm || letter == u'S') {
            m.colour = colours.text;
        } else {
            m.colour = colours.object;
        }
        marks_.push_back(m);
    };
    const bool flag04 = (record.flags & 0x04) != 0;
    const bool flag08 = (record.flags & 0x08) != 0;
    if ((record.flags & 0x10) != 0) {
        // S goes before T, and X is what remains. The next test is independent, so one object can
        // get two marks on the same box: flags 0x38 with staticIndicator give a T and a P.
        add(staticIndicator && flag04 ? u'S' : staticIndicator && flag08 ? u'T' : u'X');
    }
    if ((record.flags & 0x20) != 0) {
        add(staticIndicator && flag08 ? u'P' : u'I');
    }
}

void ObjectMarks::makeGdiplus(const ObjectTable& previous, const ObjectTable& current, Scale scale,
                              bool staticIndicator, bool showIds, const ObjectMarkColours& colours,
                              const Invalidate& invalidate) {
    for (std::uint32_t i = 0; i < previous.total(); ++i) {
        const ObjectRecord& r = *previous.at(i);
        if (r.hasShape == 0 || !r.currentShape.isValid()) continue;
        const auto& b = r.currentShape.box;
        const float x0 = static_cast<float>(b.x0 - 1) * scale.x;
        const float y0 = static_cast<float>(b.y0 - 1) * scale.y;
        // The area reaches 2 units beyond the box on each side, so the brackets drawn on its edge
        // in the last frame are covered too.
        invalidate(static_cast<std::int32_t>(x0 - 2.0f), static_cast<std::int32_t>(y0 - 2.0f),
                   static_cast<std::int32_t>(static_cast<float>(b.x1 + 1) * scale.x - x0 + 4.0f),
                   static_cast<std::int32_t>(static_cast<float>(b.y1 + 1) * scale.y - y0 + 4.0f));
    }
    for (std::uint32_t i = 0; i < current.total(); ++i) {
        const ObjectRecord& r = *current.at(i);
        if (r.hasShape == 0 || !r.currentShape.isValid()) continue;
        const Gdiplus::Rect box = markBox(r.currentShape, scale);
        // The time is 0 because these marks age by the calls to fade and not by the clock.
        addFor(r, box, staticIndicator, colours, false, 0);
        invalidate(box.X - 2, box.Y - 2, box.Width + 4, box.Height + 4);
        if (showIds) invalidate(box.X, box.Y, 15, 8);
    }
}

void ObjectMarks::makeBuilder(const ObjectTable& current, Scale scale, bool staticIndicator,
                              const ObjectMarkColours& colours, Time64 frameTime) {
    for (std::uint32_t i = 0; i < current.total(); ++i) {
        const ObjectRecord& r = *current.at(i);
        if (!r.currentShape.isValid()) continue;
        addFor(r, markBox(r.currentShape, scale), staticIndicator, colours, true, frameTime);
    }
}

void ObjectMarks::fade(const Invalidate& invalidate) {
    for (auto it = marks_.begin(); it != marks_.end();) {
        invalidate(it->x, it->y, it->w, it->h);
        // The count is lowered before the test, so a mark made with 7 steps is still kept at 0 and
        // goes on the eighth call. It is invalidated before it is erased, which lets its last
        // picture be cleared.
        if (--it->steps < 0) {
            it = marks_.erase(it);
        } else {
            ++it;
        }
    }
}

bool ObjectMarks::drawGdiplus(Gdiplus::Graphics& graphics, const ObjectMark& mark, const Gdiplus::Font& font,
                              std::uint32_t blinkColour) {
    if (mark.w == 0 || mark.h == 0) return false;
    const std::int32_t x = mark.x;
    const std::int32_t y = mark.y;
    const std::int32_t w = mark.w;
    const std::int32_t h = mark.h;
    Gdiplus::Pen pen(Gdiplus::Color((mark.steps & 1) != 0 ? mark.colour : blinkColour), 0.1f);
    // The divisions are in integers: a width of 10 puts the inner ends at 2 and 7.
    const Gdiplus::Point corners[4][3] = {
        {{x + w / 4, y}, {x, y}, {x, y + h / 4}},
        {{x + 3 * w / 4, y}, {x + w, y}, {x + w, y + h / 4}},
        {{x + w / 4, y + h}, {x, y + h}, {x, y + 3 * h / 4}},
        {{x + 3 * w / 4, y + h}, {x + w, y + h}, {x + w, y + 3 * h / 4}},
    };
    for (const auto& c : corners) {
        graphics.DrawLine(&pen, c[0], c[1]);
        graphics.DrawLine(&pen, c[1], c[2]);
    }
    if (mark.text[0] != 0) {
        Gdiplus::StringFormat format;
        // With far alignment the point given is the right end of the text, so the letter stays
        // inside the right edge whatever its width.
        format.SetAlignment(Gdiplus::StringAlignmentFar);
        Gdiplus::SolidBrush brush{Gdiplus::Color(mark.colour)};
        graphics.DrawString(mark.text, -1, &font,
                            PointF(static_cast<float>(x + w - 1), static_cast<float>(y + h - 9)), &format, &brush);
    }
    return true;
}

bool ObjectMarks::drawBuilder(SG::Builder4& builder, const ObjectMark& mark, const OverlayFont& font,
                              const ObjectMarkColours& colours, const SceneCache& cache, Time64 frameTime) {
    if (mark.w == 0 || mark.h == 0 || mark.steps <= 0) return false;
    const float s = font.size;
    const float x = static_cast<float>(mark.x);
    const float y = static_cast<float>(mark.y);
    const float w = static_cast<float>(mark.w);
    const float h = static_cast<float>(mark.h);
    const auto n = static_cast<std::uint64_t>(mark.steps);
    const Time64 life = n * kStepTicks;
    const bool glyphLetter = hasLetter(mark, u'X') || hasLetter(mark, u'I');

    // Window k of n; numbered from the last (n) down to the first (1), the
    // even-numbered ones take the blink colour.
    bool qualifies[2][64] = {};
    bool any[2] = {false, false};
    // The table above has 64 places per colour, so later windows of a longer mark are left out.
    const std::uint64_t windows = n < 64 ? n : 64;
    for (std::uint64_t k = 0; k < windows; ++k) {
        const Time64 end = mark.time + (k + 1) * kStepTicks;
        // A window that has ended makes the difference wrap to a huge value. With n = 7, life is
        // 630000; at 100000 ticks after mark.time, window 0 (end 90000) wraps and is skipped,
        // while window 1 (end 180000) gives 80000 and stays.
        if (end - frameTime > life) continue;  // unsigned: also ended windows
        // For n = 7, window 0 has number 7 and takes the mark's colour, and window 1 has number 6
        // and blinks. The last window has number 1, so a mark ends in its own colour.
        const int c = ((n - k) % 2 == 0) ? 1 : 0;
        qualifies[c][k] = true;
        any[c] = true;
    }
    if (!any[0] && !any[1]) return false;

    if (!glyphLetter && mark.text[0] != 0) {
        SG::Node* colour = nullptr;
        builder.textColour(&colour, mark.colour, nullptr);
        SG::Node* hi = nullptr;
        builder.fontMax(&hi, font.p2, colour);
        SG::Node* lo = nullptr;
        builder.fontMin(&lo, font.p1, hi);
        SG::Node* size = nullptr;
        builder.fontSize(&size, s, lo);
        SG::Node* text = nullptr;
        builder.text(&text, mark.text, size);
        // Each style node was built on the one before it; once the text node exists these four
        // references are no longer needed.
        for (SG::Node* node : {colour, hi, lo, size}) releaseNode(node);
        SG::Node* moved = nullptr;
        builder.translate(&moved, PointF(x + w - 0.75f * s, y + h - s), text);
        releaseNode(text);
        SG::Node* shown = nullptr;
        builder.timeWindow(&shown, mark.time, mark.time + life, moved);
        releaseNode(moved);
        addAndRelease(builder, shown);
    }

    const Brackets brackets = bracketsOf(x, y, w, h, w / 4, h / 4, 3 * w / 4, 3 * h / 4);
    for (int c = 0; c < 2; ++c) {
        if (!any[c]) continue;
        const std::uint32_t colour = c == 0 ? mark.colour : colours.blink;
        SG::Node* group = bracketGroup(builder, brackets, colour);
        SG::Node* glyph = nullptr;
        if (glyphLetter) {
            // The slot is found by comparing colour values, so the alarm slot wins if two of the
            // colours are equal.
            const int slot = colour == colours.alarm ? 0 : colour == colours.blink ? 1 : 2;
            glyph = hasLetter(mark, u'X') ? cache.markGlyphX(slot) : cache.markGlyphI(slot);
        }
        for (std::uint64_t k = 0; k < windows; ++k) {
            if (!qualifies[c][k]) continue;
            builder.beginGroup();
            // The same bracket group goes into each window of this colour, so its reference is
            // held until the loop is over. The glyph comes from the cache and is not released
            // here.
            if (group != nullptr) builder.add(group);
            if (glyph != nullptr) {
                SG::Node* moved = nullptr;
                builder.translate(&moved, PointF(x + w - 0.5f * s, y + h - 0.6f * s), glyph);
                addAndRelease(builder, moved);
            }
            SG::Node* window = nullptr;
            builder.endGroup(&window);
            SG::Node* shown = nullptr;
            builder.timeWindow(&shown, mark.time + k * kStepTicks, mark.time + (k + 1) * kStepTicks, window);
            releaseNode(window);
            addAndRelease(builder, shown);
        }
        releaseNode(group);
    }
    return true;
}
