#pragma once
// The host's scene-graph builder, as the plug-in sees it. A host that draws
// the overlay itself hands out builder interfaces of several versions; they
// belong to the host, and only the order of the virtual operations, the
// version ids and the arguments are fixed here. Operation n is the n-th
// virtual operation: 0 version(), 1 the destructor, then 2 to 49 as below.
//
// Nodes are reference-counted host objects. An operation that builds
// something returns its node through `out`; the caller owns that reference
// and releases it. Nodes passed in are borrowed; a null node means "no
// node" (an empty base style).

#include <cstdint>

#include "platform/gdiplus/types/types.h"

namespace SG {

using ARGB = std::uint32_t;
using Time64 = std::uint64_t;  // 90 kHz ticks
using PointF = Gdiplus::PointF;

// A host node: slot 0 adds a reference, slot 1 drops one.
class Node {
public:
    virtual void addRef() = 0;
    virtual void release() = 0;

protected:
    ~Node() = default;
};

class Interface {
public:
    virtual int version() const = 0;
    virtual ~Interface() = default;
};

// The object the host passes to the plug-in: slot 1 gives an interface back,
// slot 2 asks for the interface of a version (null when not offered).
class Host {
public:
    virtual int version() const = 0;
    virtual void release(Interface* builder) = 0;
    virtual Interface* query(int version) = 0;

protected:
    ~Host() = default;
};

inline constexpr int builder1Version = 0x10005;
inline constexpr int builder2Version = 0x20001;
inline constexpr int builder3Version = 0x30001;
inline constexpr int builder5Version = 0x50001;
inline constexpr int builder6Version = 0x60001;
inline constexpr int builder4Version = 0x40001;  // the newest

// Operations 2 to 30.
class Builder1 : public Interface {
public:
    // 2: the finished scene with its output size.
    virtual void present(float width, float height, Node* const& root) = 0;
    // 3 to 5: nodes added between begin and end form the group.
    virtual void beginGroup() = 0;
    virtual void add(Node* const& node) = 0;
    virtual void endGroup(Node** out) = 0;
    // 6 to 9: modifiers of a node.
    virtual void translate(Node** out, PointF offset, Node* const& node) = 0;
    virtual void rotate(Node** out, PointF centre, float degrees, Node* const& node) = 0;
    virtual void opacity(Node** out, float value, Node* const& node) = 0;
    virtual void reserved9(Node** out, float a, float b) = 0;
    // 10 to 16: style nodes, each over a base style.
    virtual void fillColour(Node** out, ARGB colour, Node* const& base) = 0;
    virtual void penColour(Node** out, ARGB colour, Node* const& base) = 0;
    virtual void penWidth(Node** out, float width, Node* const& base) = 0;
    virtual void reserved13(Node** out, float value, Node* const& base) = 0;
    virtual void fontSize(Node** out, float size, Node* const& base) = 0;
    virtual void reserved15(Node** out, float a, float b, Node* const& base) = 0;
    virtual void dash(Node** out, float offset, const float* pattern, int count, Node* const& base) = 0;
    // 17, 18: a state (style) for the nodes made until it is popped.
    virtual void pushState(Node* const& state) = 0;
    virtual void popState() = 0;
    // 19 to 24: shapes in a style.
    virtual void line(Node** out, PointF a, PointF b, Node* const& style) = 0;
    // Angles in degrees, counter-clockwise positive (negated GDI+ angles).
    virtual void arc(Node** out, PointF topLeft, PointF bottomRight, float start, float sweep, float reserved,
                     Node* const& style) = 0;
    virtual void filledArc(Node** out, PointF topLeft, PointF bottomRight, float start, float sweep, float reserved,
                           Node* const& style) = 0;
    virtual void filledPolygon(Node** out, const PointF* begin, const PointF* end, Node* const& style) = 0;
    virtual void polyline(Node** out, const PointF* begin, const PointF* end, Node* const& style) = 0;
    virtual void text(Node** out, const char16_t* text, Node* const& font) = 0;
    virtual void reserved25(Node** out, float a, float b) = 0;
    virtual void reserved26(Node** out, float a, float b, float c, float d) = 0;
    virtual void reserved27(Node** out, float a, float b) = 0;
    virtual void reserved28(Node* const& node) = 0;
    virtual void reserved29(Node** out, float a, float b, const void* p, const void* q, std::uint8_t flags,
                            const void* r) = 0;
    // 30: the node is shown only while from <= t < to.
    virtual void timeWindow(Node** out, Time64 from, Time64 to, Node* const& node) = 0;
};

// Operations 31 to 34.
class Builder2 : public Builder1 {
public:
    // 31: rotated about (0, 0), then moved by offset.
    virtual void rotateTranslate(Node** out, float degrees, PointF offset, Node* const& node) = 0;
    // 32: filled triangles (0, 1, 2), (1, 2, 3), ...
    virtual void triangleStrip(Node** out, const PointF* begin, const PointF* end, Node* const& style) = 0;
    // 33: colours3 points at three colours.
    virtual void pattern(Node** out, float weight, const ARGB* colours3, Node* const& node) = 0;
    virtual void reserved34(Node** out, float a, const void* p, std::uint32_t b, std::uint32_t c,
                            Node* const& node) = 0;
};

// Operation 35.
class Builder3 : public Builder2 {
public:
    // A node the user can click: hitShape is the area, the states the looks;
    // the tag comes back with the click.
    virtual void clickable(Node** out, std::uint32_t mode, Node* const& hitShape, Node* const* statesBegin,
                           Node* const* statesEnd, const void* reserved, int tagLength, const std::uint8_t* tag) = 0;
};

// Operation 36.
class Builder5 : public Builder3 {
public:
    virtual void outputSize(float width, float height) = 0;
};

// Operations 37 to 41.
class Builder6 : public Builder5 {
public:
    virtual void fontMin(Node** out, float size, Node* const& node) = 0;
    virtual void fontMax(Node** out, float size, Node* const& node) = 0;
    virtual void reserved39(Node** out, float a, float b, Node* const& node) = 0;
    virtual void textColour(Node** out, ARGB colour, Node* const& node) = 0;
    virtual void reserved41(Node** out, float value, Node* const& node) = 0;
};

// Operations 42 to 49; the newest interface.
class Builder4 : public Builder6 {
public:
    // 42: state i applies to the node from *start + offsets[i - 1] (0 for the
    // first) to *start + offsets[i].
    virtual void stateSequence(Node** out, const Time64* start, const Time64* offsetsBegin, const Time64* offsetsEnd,
                               Node* const* statesBegin, Node* const* statesEnd, Node* const& node) = 0;
    virtual void reserved43(Node* const& node) = 0;
    virtual void dashedPolyline(Node** out, std::uint32_t value, const PointF* begin, const PointF* end,
                                std::uint8_t flags) = 0;
    virtual void directionLine(Node** out, std::uint32_t value, const PointF* a, const PointF* b, int direction,
                               std::uint8_t flags) = 0;
    virtual void objectShape(Node** out, std::uint32_t value, const PointF* begin, const PointF* end,
                             std::uint8_t colourCode, std::uint8_t mode, std::uint8_t reserved,
                             const PointF* secondBegin, const PointF* secondEnd, std::uint32_t value2) = 0;
    virtual void arrowMarker(Node** out, std::uint32_t a, std::uint32_t b, std::uint8_t yellow,
                             std::uint8_t sizeCode) = 0;
    // 48: 20-byte records, each with its point as two floats at bytes 8 and 12.
    virtual void regionOutline(Node** out, const std::uint8_t* recordsBegin, const std::uint8_t* recordsEnd,
                               std::uint8_t alarm) = 0;
    virtual void reserved49(Node** out, std::uint32_t value, Node* const& node) = 0;
};

}  // namespace SG
