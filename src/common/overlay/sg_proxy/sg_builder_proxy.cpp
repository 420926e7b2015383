#include "common/overlay/sg_proxy/sg_builder_proxy.h"

#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

using SG::Node;
using SG::PointF;

constexpr SG::ARGB white = 0xFFFFFFFF;

void setOut(Node** out, Node* node) {
    if (out != nullptr) {
        *out = node;
    } else if (node != nullptr) {
        node->release();
    }
}

// "Returns the node": the node argument with one more reference.
void returnNode(Node** out, Node* node) {
    if (node != nullptr && out != nullptr) node->addRef();
    setOut(out, node);
}

void releaseNode(Node* node) {
    if (node != nullptr) node->release();
}

bool samePoint(const PointF& a, const PointF& b) { return a.X == b.X && a.Y == b.Y; }

SG::ARGB lineColour(std::uint8_t flags) { return (flags & 1) ? 0xFF00C814 : 0xFF808080; }

template <class Interface>
Interface* acceptAs(SG::Interface* answer, int version) {
    auto* typed = dynamic_cast<Interface*>(answer);
    return typed != nullptr && answer->version() == version ? typed : nullptr;
}

}  // namespace

SGBuilderProxy::~SGBuilderProxy() { release(); }

void SGBuilderProxy::release() {
    if (host_ != nullptr) {
        SG::Interface* newest = builder4_ != nullptr   ? static_cast<SG::Interface*>(builder4_)
                                : builder6_ != nullptr ? static_cast<SG::Interface*>(builder6_)
                                : builder5_ != nullptr ? static_cast<SG::Interface*>(builder5_)
                                : builder3_ != nullptr ? static_cast<SG::Interface*>(builder3_)
                                : builder2_ != nullptr ? static_cast<SG::Interface*>(builder2_)
                                                       : static_cast<SG::Interface*>(builder1_);
        if (newest != nullptr) host_->release(newest);
    }
    host_ = nullptr;
    builder1_ = nullptr;
    builder2_ = nullptr;
    builder3_ = nullptr;
    builder5_ = nullptr;
    builder6_ = nullptr;
    builder4_ = nullptr;
}

bool SGBuilderProxy::bind(SG::Host* host) {
    release();
    if (host == nullptr) return false;
    host_ = host;
    const int versions[] = {SG::builder4Version, SG::builder6Version, SG::builder5Version,
                            SG::builder3Version, SG::builder2Version, SG::builder1Version};
    for (int version : versions) {
        SG::Interface* answer = host->query(version);
        if (answer == nullptr) continue;
        bool accepted = false;
        switch (version) {
            case SG::builder4Version:
                if (auto* b = acceptAs<SG::Builder4>(answer, version)) {
                    builder4_ = b;
                    builder6_ = b;
                    builder5_ = b;
                    builder3_ = b;
                    builder2_ = b;
                    builder1_ = b;
                    accepted = true;
                }
                break;
            case SG::builder6Version:
                if (auto* b = acceptAs<SG::Builder6>(answer, version)) {
                    builder6_ = b;
                    builder5_ = b;
                    builder3_ = b;
                    builder2_ = b;
                    builder1_ = b;
                    accepted = true;
                }
                break;
            case SG::builder5Version:
                if (auto* b = acceptAs<SG::Builder5>(answer, version)) {
                    builder5_ = b;
                    builder3_ = b;
                    builder2_ = b;
                    builder1_ = b;
                    accepted = true;
                }
                break;
            case SG::builder3Version:
                if (auto* b = acceptAs<SG::Builder3>(answer, version)) {
                    builder3_ = b;
                    builder2_ = b;
                    builder1_ = b;
                    accepted = true;
                }
                break;
            case SG::builder2Version:
                if (auto* b = acceptAs<SG::Builder2>(answer, version)) {
                    builder2_ = b;
                    builder1_ = b;
                    accepted = true;
                }
                break;
            default:
                if (auto* b = acceptAs<SG::Builder1>(answer, version)) {
                    builder1_ = b;
                    accepted = true;
                }
                break;
        }
        if (accepted) return true;
        // A refused answer is still the host's object: give it back.
        host->release(answer);
    }
    host_ = nullptr;
    return false;
}

// ---- Helpers of the emulations ---------------------------------------------------

Node* SGBuilderProxy::pen(SG::ARGB colour, float width) {
    Node* coloured = nullptr;
    penColour(&coloured, colour, nullptr);
    Node* widened = nullptr;
    penWidth(&widened, width, coloured);
    releaseNode(coloured);
    return widened;
}

void SGBuilderProxy::emptyGroup(Node** out) {
    beginGroup();
    endGroup(out);
}

void SGBuilderProxy::addAndRelease(Node* node) {
    if (node == nullptr) return;
    add(node);
    node->release();
}

// ---- Builder1: passed on -------------------------------------------------------------

void SGBuilderProxy::present(float width, float height, Node* const& root) {
    if (builder1_ != nullptr) builder1_->present(width, height, root);
}

void SGBuilderProxy::beginGroup() {
    if (builder1_ != nullptr) builder1_->beginGroup();
}

void SGBuilderProxy::add(Node* const& node) {
    if (builder1_ != nullptr) builder1_->add(node);
}

void SGBuilderProxy::endGroup(Node** out) {
    if (builder1_ != nullptr) return builder1_->endGroup(out);
    setOut(out, nullptr);
}

#define GUNWALE_FORWARD_B1(call)               \
    do {                                       \
        if (builder1_ != nullptr) {            \
            builder1_->call;                   \
        } else {                               \
            setOut(out, nullptr);              \
        }                                      \
    } while (false)

void SGBuilderProxy::translate(Node** out, PointF offset, Node* const& node) {
    GUNWALE_FORWARD_B1(translate(out, offset, node));
}

void SGBuilderProxy::rotate(Node** out, PointF centre, float degrees, Node* const& node) {
    GUNWALE_FORWARD_B1(rotate(out, centre, degrees, node));
}

void SGBuilderProxy::opacity(Node** out, float value, Node* const& node) {
    GUNWALE_FORWARD_B1(opacity(out, value, node));
}

void SGBuilderProxy::reserved9(Node** out, float a, float b) { GUNWALE_FORWARD_B1(reserved9(out, a, b)); }

void SGBuilderProxy::fillColour(Node** out, SG::ARGB colour, Node* const& base) {
    GUNWALE_FORWARD_B1(fillColour(out, colour, base));
}

void SGBuilderProxy::penColour(Node** out, SG::ARGB colour, Node* const& base) {
    GUNWALE_FORWARD_B1(penColour(out, colour, base));
}

void SGBuilderProxy::penWidth(Node** out, float width, Node* const& base) {
    GUNWALE_FORWARD_B1(penWidth(out, width, base));
}

void SGBuilderProxy::reserved13(Node** out, float value, Node* const& base) {
    GUNWALE_FORWARD_B1(reserved13(out, value, base));
}

void SGBuilderProxy::fontSize(Node** out, float size, Node* const& base) {
    GUNWALE_FORWARD_B1(fontSize(out, size, base));
}

void SGBuilderProxy::reserved15(Node** out, float a, float b, Node* const& base) {
    GUNWALE_FORWARD_B1(reserved15(out, a, b, base));
}

void SGBuilderProxy::dash(Node** out, float offset, const float* pattern, int count, Node* const& base) {
    GUNWALE_FORWARD_B1(dash(out, offset, pattern, count, base));
}

void SGBuilderProxy::pushState(Node* const& state) {
    if (builder1_ != nullptr) builder1_->pushState(state);
}

void SGBuilderProxy::popState() {
    if (builder1_ != nullptr) builder1_->popState();
}

void SGBuilderProxy::line(Node** out, PointF a, PointF b, Node* const& style) {
    GUNWALE_FORWARD_B1(line(out, a, b, style));
}

void SGBuilderProxy::arc(Node** out, PointF topLeft, PointF bottomRight, float start, float sweep, float reserved,
                         Node* const& style) {
    GUNWALE_FORWARD_B1(arc(out, topLeft, bottomRight, start, sweep, reserved, style));
}

void SGBuilderProxy::filledArc(Node** out, PointF topLeft, PointF bottomRight, float start, float sweep,
                               float reserved, Node* const& style) {
    GUNWALE_FORWARD_B1(filledArc(out, topLeft, bottomRight, start, sweep, reserved, style));
}

namespace {

// The points without consecutive repeats: the caller's list when it has
// none, else a copy in `storage` (null when the copy could not be made).
const PointF* withoutRepeats(const PointF* begin, const PointF* end, std::unique_ptr<PointF[]>& storage,
                             const PointF** kept) {
    std::ptrdiff_t n = begin != nullptr && end > begin ? end - begin : 0;
    bool repeats = false;
    for (std::ptrdiff_t i = 1; i < n && !repeats; ++i) repeats = samePoint(begin[i - 1], begin[i]);
    if (!repeats) {
        *kept = begin + n;
        return begin;
    }
    storage.reset(new (std::nothrow) PointF[static_cast<std::size_t>(n)]);
    if (storage == nullptr) {
        *kept = nullptr;
        return nullptr;
    }
    std::ptrdiff_t m = 0;
    for (std::ptrdiff_t i = 0; i < n; ++i)
        if (m == 0 || !samePoint(storage[static_cast<std::size_t>(m - 1)], begin[i]))
            storage[static_cast<std::size_t>(m++)] = begin[i];
    *kept = storage.get() + m;
    return storage.get();
}

}  // namespace

void SGBuilderProxy::filledPolygon(Node** out, const PointF* begin, const PointF* end, Node* const& style) {
    std::unique_ptr<PointF[]> storage;
    const PointF* last = nullptr;
    const PointF* first = withoutRepeats(begin, end, storage, &last);
    if (builder1_ == nullptr || first == nullptr || last - first < 3) return emptyGroup(out);
    builder1_->filledPolygon(out, first, last, style);
}

void SGBuilderProxy::polyline(Node** out, const PointF* begin, const PointF* end, Node* const& style) {
    std::unique_ptr<PointF[]> storage;
    const PointF* last = nullptr;
    const PointF* first = withoutRepeats(begin, end, storage, &last);
    if (builder1_ == nullptr || first == nullptr || last - first < 2) return emptyGroup(out);
    builder1_->polyline(out, first, last, style);
}

void SGBuilderProxy::text(Node** out, const char16_t* text, Node* const& font) {
    GUNWALE_FORWARD_B1(text(out, text, font));
}

void SGBuilderProxy::reserved25(Node** out, float a, float b) { GUNWALE_FORWARD_B1(reserved25(out, a, b)); }

void SGBuilderProxy::reserved26(Node** out, float a, float b, float c, float d) {
    GUNWALE_FORWARD_B1(reserved26(out, a, b, c, d));
}

void SGBuilderProxy::reserved27(Node** out, float a, float b) { GUNWALE_FORWARD_B1(reserved27(out, a, b)); }

void SGBuilderProxy::reserved28(Node* const& node) {
    if (builder1_ != nullptr) builder1_->reserved28(node);
}

void SGBuilderProxy::reserved29(Node** out, float a, float b, const void* p, const void* q, std::uint8_t flags,
                                const void* r) {
    GUNWALE_FORWARD_B1(reserved29(out, a, b, p, q, flags, r));
}

void SGBuilderProxy::timeWindow(Node** out, SG::Time64 from, SG::Time64 to, Node* const& node) {
    GUNWALE_FORWARD_B1(timeWindow(out, from, to, node));
}

#undef GUNWALE_FORWARD_B1

// ---- Builder2 -------------------------------------------------------------------

void SGBuilderProxy::rotateTranslate(Node** out, float degrees, PointF offset, Node* const& node) {
    if (builder2_ != nullptr) return builder2_->rotateTranslate(out, degrees, offset, node);
    Node* rotated = nullptr;
    rotate(&rotated, PointF(0, 0), degrees, node);
    translate(out, offset, rotated);
    releaseNode(rotated);
}

void SGBuilderProxy::triangleStrip(Node** out, const PointF* begin, const PointF* end, Node* const& style) {
    if (begin == nullptr || end - begin < 3) return emptyGroup(out);
    if (builder2_ != nullptr) return builder2_->triangleStrip(out, begin, end, style);
    beginGroup();
    pushState(style);
    PointF a = begin[0];
    PointF b = begin[1];
    for (const PointF* p = begin + 2; p != end; ++p) {
        PointF c = *p;
        if ((c.X - a.X) * (a.Y - b.Y) - (a.Y - c.Y) * (b.X - a.X) != 0) {
            const PointF triangle[3] = {a, b, c};
            Node* polygon = nullptr;
            filledPolygon(&polygon, triangle, triangle + 3, nullptr);
            addAndRelease(polygon);
        }
        a = b;
        b = c;
    }
    popState();
    endGroup(out);
}

void SGBuilderProxy::pattern(Node** out, float weight, const SG::ARGB* colours3, Node* const& node) {
    if (builder3_ != nullptr) return builder2_->pattern(out, weight, colours3, node);
    returnNode(out, node);
}

void SGBuilderProxy::reserved34(Node** out, float a, const void* p, std::uint32_t b, std::uint32_t c,
                                Node* const& node) {
    if (builder3_ != nullptr) return builder2_->reserved34(out, a, p, b, c, node);
    returnNode(out, node);
}

// ---- Builder3, Builder5, Builder6 -----------------------------------------------------

void SGBuilderProxy::clickable(Node** out, std::uint32_t mode, Node* const& hitShape, Node* const* statesBegin,
                               Node* const* statesEnd, const void* reserved, int tagLength, const std::uint8_t* tag) {
    if (builder3_ != nullptr)
        return builder3_->clickable(out, mode, hitShape, statesBegin, statesEnd, reserved, tagLength, tag);
    returnNode(out, hitShape);
}

void SGBuilderProxy::outputSize(float width, float height) {
    if (builder5_ != nullptr) builder5_->outputSize(width, height);
}

void SGBuilderProxy::fontMin(Node** out, float size, Node* const& node) {
    if (builder6_ != nullptr) return builder6_->fontMin(out, size, node);
    returnNode(out, node);
}

void SGBuilderProxy::fontMax(Node** out, float size, Node* const& node) {
    if (builder6_ != nullptr) return builder6_->fontMax(out, size, node);
    returnNode(out, node);
}

void SGBuilderProxy::reserved39(Node** out, float a, float b, Node* const& node) {
    if (builder6_ != nullptr) return builder6_->reserved39(out, a, b, node);
    returnNode(out, node);
}

void SGBuilderProxy::textColour(Node** out, SG::ARGB colour, Node* const& node) {
    if (builder6_ != nullptr) return builder6_->textColour(out, colour, node);
    returnNode(out, node);
}

void SGBuilderProxy::reserved41(Node** out, float value, Node* const& node) {
    if (builder6_ != nullptr) return builder6_->reserved41(out, value, node);
    returnNode(out, node);
}

// ---- Builder4 -------------------------------------------------------------------

void SGBuilderProxy::stateSequence(Node** out, const SG::Time64* start, const SG::Time64* offsetsBegin,
                                   const SG::Time64* offsetsEnd, Node* const* statesBegin, Node* const* statesEnd,
                                   Node* const& node) {
    if (builder4_ != nullptr)
        return builder4_->stateSequence(out, start, offsetsBegin, offsetsEnd, statesBegin, statesEnd, node);
    beginGroup();
    if (start != nullptr) {
        SG::Time64 from = *start;
        const SG::Time64* offset = offsetsBegin;
        for (Node* const* state = statesBegin; state != statesEnd && offset != offsetsEnd; ++state, ++offset) {
            SG::Time64 to = *start + *offset;
            pushState(*state);
            Node* window = nullptr;
            timeWindow(&window, from, to, node);
            addAndRelease(window);
            popState();
            from = to;
        }
    }
    endGroup(out);
}

void SGBuilderProxy::reserved43(Node* const& node) {
    if (builder4_ != nullptr) builder4_->reserved43(node);
}

void SGBuilderProxy::dashedPolyline(Node** out, std::uint32_t value, const PointF* begin, const PointF* end,
                                    std::uint8_t flags) {
    if (builder4_ != nullptr) return builder4_->dashedPolyline(out, value, begin, end, flags);
    if (begin == nullptr || end - begin < 3) return emptyGroup(out);
    beginGroup();
    Node* solid = pen(white, 0.7f);
    Node* under = nullptr;
    polyline(&under, begin, end, solid);
    addAndRelease(under);
    releaseNode(solid);
    Node* coloured = pen(lineColour(flags), 0.7f);
    const float pattern[2] = {3.0f, 3.0f};
    Node* dashed = nullptr;
    dash(&dashed, 0.0f, pattern, 2, coloured);
    releaseNode(coloured);
    Node* over = nullptr;
    polyline(&over, begin, end, dashed);
    addAndRelease(over);
    releaseNode(dashed);
    endGroup(out);
}

void SGBuilderProxy::directionLine(Node** out, std::uint32_t value, const PointF* a, const PointF* b, int direction,
                                   std::uint8_t flags) {
    if (builder4_ != nullptr) return builder4_->directionLine(out, value, a, b, direction, flags);
    beginGroup();
    if (a != nullptr && b != nullptr && (direction == 1 || direction == 2)) {
        float dx = b->X - a->X;
        float dy = b->Y - a->Y;
        float length = std::sqrt(dx * dx + dy * dy);
        if (length > 0) {
            SG::ARGB colour = lineColour(flags);
            Node* solid = pen(white, 0.7f);
            Node* under = nullptr;
            line(&under, *a, *b, solid);
            addAndRelease(under);
            Node* coloured = pen(colour, 0.7f);
            const float pattern[2] = {3.0f, 3.0f};
            Node* dashed = nullptr;
            dash(&dashed, 0.0f, pattern, 2, coloured);
            releaseNode(coloured);
            Node* over = nullptr;
            line(&over, *a, *b, dashed);
            addAndRelease(over);
            releaseNode(dashed);

            PointF u(3 * dx / length, 3 * dy / length);
            PointF n = direction == 2 ? PointF(u.Y, -u.X) : PointF(-u.Y, u.X);
            PointF m((a->X + b->X) / 2, (a->Y + b->Y) / 2);
            const PointF p0(m.X - u.X - n.X, m.Y - u.Y - n.Y);
            const PointF p1(m.X + u.X - n.X, m.Y + u.Y - n.Y);
            const PointF p2(m.X + n.X, m.Y + n.Y);
            const PointF strip[3] = {p0, p1, p2};
            Node* fill = nullptr;
            fillColour(&fill, colour, nullptr);
            Node* head = nullptr;
            triangleStrip(&head, strip, strip + 3, fill);
            addAndRelease(head);
            releaseNode(fill);
            const PointF outline[4] = {p0, p1, p2, p0};
            Node* rim = nullptr;
            polyline(&rim, outline, outline + 4, solid);
            addAndRelease(rim);
            releaseNode(solid);
        }
    }
    endGroup(out);
}

void SGBuilderProxy::objectShape(Node** out, std::uint32_t value, const PointF* begin, const PointF* end,
                                 std::uint8_t colourCode, std::uint8_t mode, std::uint8_t reserved,
                                 const PointF* secondBegin, const PointF* secondEnd, std::uint32_t value2) {
    if (builder4_ != nullptr)
        return builder4_->objectShape(out, value, begin, end, colourCode, mode, reserved, secondBegin, secondEnd,
                                      value2);
    SG::ARGB colour = colourCode == 3 ? 0xFFFF0000 : colourCode == 2 ? 0xFFFCAB00 : colourCode == 4 ? 0xFFFF6400
                                                                                                    : 0xFFFFFF00;
    beginGroup();
    if (mode >= 1 && mode <= 6) {
        if (begin != nullptr && end - begin >= 4) {
            Node* boxPen = pen(colour, 0.3f);
            pushState(boxPen);
            const PointF p0 = begin[0], p1 = begin[1], p2 = begin[2], p3 = begin[3];
            float qx0 = (3 * p0.X + p1.X) / 4;
            float qx1 = (3 * p1.X + p0.X) / 4;
            float qy0 = (3 * p0.Y + p3.Y) / 4;
            float qy1 = (3 * p3.Y + p0.Y) / 4;
            const PointF corners[4][3] = {
                {PointF(qx0, p0.Y), p0, PointF(p0.X, qy0)},
                {PointF(qx1, p1.Y), p1, PointF(p1.X, qy0)},
                {PointF(qx0, p3.Y), p3, PointF(p3.X, qy1)},
                {PointF(qx1, p2.Y), p2, PointF(p2.X, qy1)},
            };
            for (const auto& corner : corners) {
                Node* bracket = nullptr;
                polyline(&bracket, corner, corner + 3, nullptr);
                addAndRelease(bracket);
            }
            const char16_t* label = mode == 1 || mode == 2 ? u"I" : mode == 4 || mode == 6 ? u"X" : nullptr;
            if (label != nullptr) {
                Node* font = nullptr;
                fontSize(&font, 6.0f, nullptr);
                Node* glyph = nullptr;
                text(&glyph, label, font);
                releaseNode(font);
                Node* placed = nullptr;
                translate(&placed, PointF(p2.X - 3, p2.Y - 9), glyph);
                releaseNode(glyph);
                addAndRelease(placed);
            }
            popState();
            releaseNode(boxPen);
        }
    } else {
        if (begin != nullptr && end != nullptr && begin != end) {
            Node* outlinePen = pen(colour, 0.3f);
            Node* outline = nullptr;
            polyline(&outline, begin, end, outlinePen);
            addAndRelease(outline);
            releaseNode(outlinePen);
        }
        if (secondBegin != nullptr && secondEnd != nullptr && secondBegin != secondEnd) {
            Node* secondPen = pen(0xFF00FF00, 0.3f);
            Node* second = nullptr;
            polyline(&second, secondBegin, secondEnd, secondPen);
            addAndRelease(second);
            releaseNode(secondPen);
        }
    }
    endGroup(out);
}

void SGBuilderProxy::arrowMarker(Node** out, std::uint32_t a, std::uint32_t b, std::uint8_t yellow,
                                 std::uint8_t sizeCode) {
    if (builder4_ != nullptr) return builder4_->arrowMarker(out, a, b, yellow, sizeCode);
    if (sizeCode < 1 || sizeCode > 3) return setOut(out, nullptr);
    float x = static_cast<float>(4 << sizeCode) / 3 - 2;
    const PointF shape[8] = {PointF(0, -0.5f), PointF(x, -0.5f), PointF(x, -2), PointF(x + 2, 0),
                             PointF(x, 2),     PointF(x, 0.5f),  PointF(0, 0.5f), PointF(0, -0.5f)};
    Node* fill = nullptr;
    fillColour(&fill, yellow != 0 ? 0xFFFFFF00 : 0xFFFF0000, nullptr);
    Node* outlined = nullptr;
    penColour(&outlined, 0x00000000, fill);
    releaseNode(fill);
    Node* style = nullptr;
    penWidth(&style, 0.5f, outlined);
    releaseNode(outlined);
    filledPolygon(out, shape, shape + 8, style);
    releaseNode(style);
}

void SGBuilderProxy::regionOutline(Node** out, const std::uint8_t* recordsBegin, const std::uint8_t* recordsEnd,
                                   std::uint8_t alarm) {
    if (builder4_ != nullptr) return builder4_->regionOutline(out, recordsBegin, recordsEnd, alarm);
    constexpr std::size_t recordSize = 20;
    constexpr std::size_t maxPoints = 1024;
    std::array<PointF, maxPoints> points;
    std::size_t count = 0;
    if (recordsBegin != nullptr && recordsEnd > recordsBegin) {
        std::size_t records = static_cast<std::size_t>(recordsEnd - recordsBegin) / recordSize;
        for (; count < records && count < maxPoints; ++count) {
            const std::uint8_t* record = recordsBegin + count * recordSize;
            float x, y;
            std::memcpy(&x, record + 8, sizeof x);
            std::memcpy(&y, record + 12, sizeof y);
            points[count] = PointF(x, y);
        }
    }
    objectShape(out, 0, points.data(), points.data() + count, alarm != 0 ? 3 : 0, 0, 0, nullptr, nullptr, 0);
}

void SGBuilderProxy::reserved49(Node** out, std::uint32_t value, Node* const& node) {
    if (builder4_ != nullptr) return builder4_->reserved49(out, value, node);
    returnNode(out, node);
}
