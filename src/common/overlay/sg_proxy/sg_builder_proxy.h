#pragma once
// The plug-in's one builder interface over whatever scene-graph builder the
// host offers. bind() takes the newest version the host has; every
// operation then goes to the newest bound interface that has it, and an
// operation the host lacks is emulated with older operations, skipped, or
// answered with its node and one more reference.

#include "host/sg/sg.h"

class SGBuilderProxy final : public SG::Builder4 {
public:
    SGBuilderProxy() = default;
    // Gives the bound interface back to the host.
    ~SGBuilderProxy() override;
    SGBuilderProxy(const SGBuilderProxy&) = delete;
    SGBuilderProxy& operator=(const SGBuilderProxy&) = delete;

    // Asks the host for 0x40001, 0x60001, 0x50001, 0x30001, 0x20001 and
    // 0x10005 in this order and keeps the first answer of the asked type
    // whose version() is right; the bound interface and every older pointer
    // then point at it. Answers refused are given back. False (and no host)
    // when none is accepted or the host is null.
    [[nodiscard]] bool bind(SG::Host* host);

    SG::Host* host() const { return host_; }
    SG::Builder1* builder1() const { return builder1_; }
    SG::Builder2* builder2() const { return builder2_; }
    SG::Builder3* builder3() const { return builder3_; }
    SG::Builder5* builder5() const { return builder5_; }
    SG::Builder6* builder6() const { return builder6_; }
    SG::Builder4* builder4() const { return builder4_; }

    int version() const override { return 0; }

    void present(float width, float height, SG::Node* const& root) override;
    void beginGroup() override;
    void add(SG::Node* const& node) override;
    void endGroup(SG::Node** out) override;
    void translate(SG::Node** out, SG::PointF offset, SG::Node* const& node) override;
    void rotate(SG::Node** out, SG::PointF centre, float degrees, SG::Node* const& node) override;
    void opacity(SG::Node** out, float value, SG::Node* const& node) override;
    void reserved9(SG::Node** out, float a, float b) override;
    void fillColour(SG::Node** out, SG::ARGB colour, SG::Node* const& base) override;
    void penColour(SG::Node** out, SG::ARGB colour, SG::Node* const& base) override;
    void penWidth(SG::Node** out, float width, SG::Node* const& base) override;
    void reserved13(SG::Node** out, float value, SG::Node* const& base) override;
    void fontSize(SG::Node** out, float size, SG::Node* const& base) override;
    void reserved15(SG::Node** out, float a, float b, SG::Node* const& base) override;
    void dash(SG::Node** out, float offset, const float* pattern, int count, SG::Node* const& base) override;
    void pushState(SG::Node* const& state) override;
    void popState() override;
    void line(SG::Node** out, SG::PointF a, SG::PointF b, SG::Node* const& style) override;
    void arc(SG::Node** out, SG::PointF topLeft, SG::PointF bottomRight, float start, float sweep, float reserved,
             SG::Node* const& style) override;
    void filledArc(SG::Node** out, SG::PointF topLeft, SG::PointF bottomRight, float start, float sweep,
                   float reserved, SG::Node* const& style) override;
    // Operations 22 and 23 drop consecutive repeated points; what is left is
    // passed on when it still makes a polygon (3 points) or a polyline (2),
    // else the result is an empty group.
    void filledPolygon(SG::Node** out, const SG::PointF* begin, const SG::PointF* end,
                       SG::Node* const& style) override;
    void polyline(SG::Node** out, const SG::PointF* begin, const SG::PointF* end, SG::Node* const& style) override;
    void text(SG::Node** out, const char16_t* text, SG::Node* const& font) override;
    void reserved25(SG::Node** out, float a, float b) override;
    void reserved26(SG::Node** out, float a, float b, float c, float d) override;
    void reserved27(SG::Node** out, float a, float b) override;
    void reserved28(SG::Node* const& node) override;
    void reserved29(SG::Node** out, float a, float b, const void* p, const void* q, std::uint8_t flags,
                    const void* r) override;
    void timeWindow(SG::Node** out, SG::Time64 from, SG::Time64 to, SG::Node* const& node) override;

    void rotateTranslate(SG::Node** out, float degrees, SG::PointF offset, SG::Node* const& node) override;
    void triangleStrip(SG::Node** out, const SG::PointF* begin, const SG::PointF* end,
                       SG::Node* const& style) override;
    void pattern(SG::Node** out, float weight, const SG::ARGB* colours3, SG::Node* const& node) override;
    void reserved34(SG::Node** out, float a, const void* p, std::uint32_t b, std::uint32_t c,
                    SG::Node* const& node) override;
    void clickable(SG::Node** out, std::uint32_t mode, SG::Node* const& hitShape, SG::Node* const* statesBegin,
                   SG::Node* const* statesEnd, const void* reserved, int tagLength, const std::uint8_t* tag) override;
    void outputSize(float width, float height) override;
    void fontMin(SG::Node** out, float size, SG::Node* const& node) override;
    void fontMax(SG::Node** out, float size, SG::Node* const& node) override;
    void reserved39(SG::Node** out, float a, float b, SG::Node* const& node) override;
    void textColour(SG::Node** out, SG::ARGB colour, SG::Node* const& node) override;
    void reserved41(SG::Node** out, float value, SG::Node* const& node) override;
    // Emulated: state i in the window [start + offsets[i - 1], start +
    // offsets[i]) (from start for the first), each window added to the group.
    void stateSequence(SG::Node** out, const SG::Time64* start, const SG::Time64* offsetsBegin,
                       const SG::Time64* offsetsEnd, SG::Node* const* statesBegin, SG::Node* const* statesEnd,
                       SG::Node* const& node) override;
    void reserved43(SG::Node* const& node) override;
    void dashedPolyline(SG::Node** out, std::uint32_t value, const SG::PointF* begin, const SG::PointF* end,
                        std::uint8_t flags) override;
    void directionLine(SG::Node** out, std::uint32_t value, const SG::PointF* a, const SG::PointF* b, int direction,
                       std::uint8_t flags) override;
    void objectShape(SG::Node** out, std::uint32_t value, const SG::PointF* begin, const SG::PointF* end,
                     std::uint8_t colourCode, std::uint8_t mode, std::uint8_t reserved, const SG::PointF* secondBegin,
                     const SG::PointF* secondEnd, std::uint32_t value2) override;
    void arrowMarker(SG::Node** out, std::uint32_t a, std::uint32_t b, std::uint8_t yellow,
                     std::uint8_t sizeCode) override;
    void regionOutline(SG::Node** out, const std::uint8_t* recordsBegin, const std::uint8_t* recordsEnd,
                       std::uint8_t alarm) override;
    void reserved49(SG::Node** out, std::uint32_t value, SG::Node* const& node) override;

private:
    // A pen of the colour and width (operations 11 and 12).
    SG::Node* pen(SG::ARGB colour, float width);
    // An empty group (operations 3 and 5).
    void emptyGroup(SG::Node** out);
    // Adds a node to the open group and drops the caller's reference.
    void addAndRelease(SG::Node* node);
    void release();

    SG::Host* host_ = nullptr;
    SG::Builder1* builder1_ = nullptr;
    SG::Builder2* builder2_ = nullptr;
    SG::Builder3* builder3_ = nullptr;
    SG::Builder5* builder5_ = nullptr;
    SG::Builder6* builder6_ = nullptr;
    SG::Builder4* builder4_ = nullptr;
};
