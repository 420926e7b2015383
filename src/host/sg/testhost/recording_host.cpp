/*
 * Plays the host's side of the scene-graph interfaces in memory: builder operations 2 to 49 are
 * logged as Call entries, those with a result also make a reference-counted RecordedNode, and a
 * finished graph can be flattened into drawing primitives for a chosen time. The LevelN templates
 * only repack arguments for the static functions of Impl, which work on the log, the open groups,
 * the state stack and the set of live nodes kept in RecordingHost. A foreign node or an unpaired
 * call is noted as text in errors_ and the work goes on. present() keeps the root that evaluate()
 * later walks, gathering transform, opacity, styles and click tag on the way down. A version must
 * be offered before query() can find it.
 */
#include "host/sg/testhost/recording_host.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <optional>
#include <utility>

namespace sgtest {

// The switch has no default case, so a compiler can warn when an enumerator is added without a
// name here; the question mark after it answers values outside the enumeration.
const char* kindName(NodeKind kind) {
    switch (kind) {
        case NodeKind::group: return "group";
        case NodeKind::translate: return "translate";
        case NodeKind::rotate: return "rotate";
        case NodeKind::rotateTranslate: return "rotateTranslate";
        case NodeKind::opacity: return "opacity";
        case NodeKind::fillColour: return "fillColour";
        case NodeKind::penColour: return "penColour";
        case NodeKind::penWidth: return "penWidth";
        case NodeKind::fontSize: return "fontSize";
        case NodeKind::dash: return "dash";
        case NodeKind::fontMin: return "fontMin";
        case NodeKind::fontMax: return "fontMax";
        case NodeKind::textColour: return "textColour";
        case NodeKind::line: return "line";
        case NodeKind::arc: return "arc";
        case NodeKind::filledArc: return "filledArc";
        case NodeKind::filledPolygon: return "filledPolygon";
        case NodeKind::polyline: return "polyline";
        case NodeKind::triangleStrip: return "triangleStrip";
        case NodeKind::text: return "text";
        case NodeKind::timeWindow: return "timeWindow";
        case NodeKind::stateSequence: return "stateSequence";
        case NodeKind::pattern: return "pattern";
        case NodeKind::clickable: return "clickable";
        case NodeKind::dashedPolyline: return "dashedPolyline";
        case NodeKind::directionLine: return "directionLine";
        case NodeKind::objectShape: return "objectShape";
        case NodeKind::arrowMarker: return "arrowMarker";
        case NodeKind::regionOutline: return "regionOutline";
        case NodeKind::reserved: return "reserved";
    }
    return "?";
}

void RecordedNode::addRef() { ++refs_; }

// A node dies with its last reference; it is gone after that, so a release
// too many is the caller's use after free.
void RecordedNode::release() {
    if (--refs_ == 0) host_.died(this);
}

// Runs when the last reference is dropped. The references this node holds are collected before it
// is deleted, because its lists go with it, and are released only afterwards. Each of those
// releases may bring another node here, so a long chain of bases unwinds by recursion.
void RecordingHost::died(RecordedNode* node) {
    live_.erase(node);
    std::vector<RecordedNode*> held = std::move(node->nodes);
    if (node->base != nullptr) held.push_back(node->base);
    held.insert(held.end(), node->context.begin(), node->context.end());
    delete node;
    for (RecordedNode* n : held) n->release();
}

// The transform holds two columns and an offset: x' = t0*x + t2*y + t4 and y' = t1*x + t3*y + t5.
// With {0, 1, -1, 0, 10, 0}, a quarter turn and a move by 10, the point (1, 0) becomes (10, 1).
// The stored points stay untransformed.
std::vector<SG::PointF> Primitive::outputPoints() const {
    std::vector<SG::PointF> out;
    for (const SG::PointF& p : points)
        out.emplace_back(transform[0] * p.X + transform[2] * p.Y + transform[4],
                         transform[1] * p.X + transform[3] * p.Y + transform[5]);
    return out;
}

// ---- The operations as the host carries them out ------------------------------------

struct RecordingHost::Impl {
    using Node = SG::Node;
    using PointF = SG::PointF;

    // The entry is logged before anything is checked, so a rejected call still shows in the log.
    // The reference returned is to the last entry and must not be used after another record();
    // give() relies on that same entry being last when it fills in the result.
    static Call& record(RecordingHost& h, int op, const char* name, int version) {
        h.calls_.push_back(Call{op, name, version, {}, {}, {}, {}, nullptr});
        return h.calls_.back();
    }

    // Every node is made here, which is what lets ours() take membership of live_ as proof that a
    // pointer is a RecordedNode.
    static RecordedNode* make(RecordingHost& h, NodeKind kind, int op) {
        auto* n = new RecordedNode(h);
        n->kind = kind;
        n->op = op;
        h.live_.insert(n);
        // The node takes its own reference to each state now on the stack, so it keeps its looks
        // after popState() and after the caller has released the state. Null entries only serve
        // the pairing of push and pop and are left out.
        for (RecordedNode* s : h.states_) {
            if (s == nullptr) continue;
            s->addRef();
            n->context.push_back(s);
        }
        return n;
    }

    // A node argument: one of ours and alive, else an error and no node.
    static RecordedNode* ours(RecordingHost& h, const Node* node, const char* what) {
        if (node == nullptr) return nullptr;
        // The pointer is only looked up and not followed, so one to a node that has already died
        // ends as an error text instead of a read of freed memory.
        if (!h.live_.contains(node)) {
            h.errors_.push_back(std::string(what) + ": a node that is not a live node of this host");
            return nullptr;
        }
        return static_cast<RecordedNode*>(const_cast<Node*>(node));
    }

    // Turns a borrowed argument into a reference of the host's own. Null comes back both for a
    // null argument, which is allowed and gives no error, and for a foreign one, so callers must
    // cope with null in either case.
    static RecordedNode* hold(RecordingHost& h, const Node* node, const char* what) {
        RecordedNode* n = ours(h, node, what);
        if (n != nullptr) n->addRef();
        return n;
    }

    // Passes the new node to the caller without adding a reference: the one it has had since
    // make() becomes the caller's to release. With no result pointer nobody could release it, so
    // it is dropped here; the logged result is then only an address.
    static void give(RecordingHost& h, Node** out, RecordedNode* n, const char* what) {
        h.calls_.back().result = n;
        if (out == nullptr) {
            h.errors_.push_back(std::string(what) + ": no result pointer");
            n->release();
            return;
        }
        *out = n;
    }

    // A node of one kind over one node argument (a style over its base, a
    // modifier over its node).
    static void over(RecordingHost& h, int version, Node** out, int op, const char* name, NodeKind kind,
                     std::vector<double> numbers, std::vector<float> values, std::vector<PointF> points,
                     const Node* node, SG::ARGB colour = 0) {
        // numbers is the argument list for the log, while values, points and colour are what the
        // evaluation reads from the node. The two may differ, as for dash, so a change to one does
        // not carry over to the other.
        Call& c = record(h, op, name, version);
        c.numbers = std::move(numbers);
        c.points = points;
        // The log keeps the pointer as it was passed, even a foreign one, and takes no reference.
        // It serves for comparison and may outlive its node, so ask isLive() before following it.
        c.nodes = {node};
        RecordedNode* n = make(h, kind, op);
        n->values = std::move(values);
        n->points = std::move(points);
        n->colour = colour;
        n->base = hold(h, node, name);
        give(h, out, n, name);
    }

    static void shape(RecordingHost& h, int version, Node** out, int op, const char* name, NodeKind kind,
                      const PointF* begin, const PointF* end, std::vector<float> values, const Node* style) {
        Call& c = record(h, op, name, version);
        // A null or reversed range counts as no points; the node is made all the same, so the
        // caller still gets a result to release.
        if (begin != nullptr && end > begin) c.points.assign(begin, end);
        for (float v : values) c.numbers.push_back(v);
        c.nodes = {style};
        RecordedNode* n = make(h, kind, op);
        n->points = c.points;
        n->values = std::move(values);
        n->base = hold(h, style, name);
        give(h, out, n, name);
    }

    static void present(RecordingHost& h, int version, float width, float height, const Node* root) {
        Call& c = record(h, 2, "present", version);
        c.numbers = {width, height};
        c.nodes = {root};
        // The new root is held before the old one is released. If the same root is presented again
        // and the host has its only reference, the count goes from 1 to 2 and back to 1; the other
        // order would destroy it in between. A null root just ends the previous presentation.
        RecordedNode* held = hold(h, root, "present");
        RecordedNode* old = std::exchange(h.presented_, held);
        h.presentedWidth_ = width;
        h.presentedHeight_ = height;
        if (old != nullptr) old->release();
    }

    static void beginGroup(RecordingHost& h, int version) {
        record(h, 3, "beginGroup", version);
        // Groups nest: each begin opens a list on top of the others, and add() and endGroup() work
        // on the innermost one.
        h.openGroups_.emplace_back();
    }

    static void add(RecordingHost& h, int version, const Node* node) {
        Call& c = record(h, 4, "add", version);
        c.nodes = {node};
        if (h.openGroups_.empty()) {
            h.errors_.push_back("add without an open group");
            return;
        }
        // The group takes its reference now, so the caller may release the node straight after
        // adding it. Null and foreign nodes are not entered, which keeps the list free of null
        // pointers.
        if (RecordedNode* n = hold(h, node, "add")) h.openGroups_.back().push_back(n);
    }

    static void endGroup(RecordingHost& h, int version, Node** out) {
        record(h, 5, "endGroup", version);
        // The group node is made even when no group is open, and is then empty, so the caller
        // always has a node to release. Its context is the state stack at the end of the group,
        // not at its beginning.
        RecordedNode* group = make(h, NodeKind::group, 5);
        if (h.openGroups_.empty()) {
            h.errors_.push_back("endGroup without beginGroup");
        } else {
            // The references taken by add() move over with the list; no count changes.
            group->nodes = std::move(h.openGroups_.back());
            h.openGroups_.pop_back();
        }
        give(h, out, group, "endGroup");
    }

    static void pushState(RecordingHost& h, int version, const Node* state) {
        Call& c = record(h, 17, "pushState", version);
        c.nodes = {state};
        if (state == nullptr) {
            // A null state pushes nothing but must still pair with its pop.
            h.states_.push_back(nullptr);
            return;
        }
        // A foreign state yields null here, and that null is pushed too, so the caller's matching
        // popState() still removes this entry and not one below it.
        h.states_.push_back(hold(h, state, "pushState"));
    }

    static void popState(RecordingHost& h, int version) {
        record(h, 18, "popState", version);
        if (h.states_.empty()) {
            h.errors_.push_back("popState without pushState");
            return;
        }
        // The entry leaves the stack before its reference is dropped, so the stack has no pointer
        // to a node that may die in the release. Nodes made in the meantime hold references of
        // their own.
        RecordedNode* state = h.states_.back();
        h.states_.pop_back();
        if (state != nullptr) state->release();
    }

    static void text(RecordingHost& h, int version, Node** out, const char16_t* text, const Node* font) {
        Call& c = record(h, 24, "text", version);
        if (text != nullptr) c.text = text;
        c.nodes = {font};
        RecordedNode* n = make(h, NodeKind::text, 24);
        n->text = c.text;
        // The operation has no position argument. The text sits at the origin, and the translate
        // nodes above it move it into place; outputPoints() then gives its position as a single
        // point.
        n->points = {PointF(0, 0)};
        n->base = hold(h, font, "text");
        give(h, out, n, "text");
    }

    static void reserved(RecordingHost& h, int version, Node** out, int op, std::vector<double> numbers,
                         const Node* node, bool hasResult = true) {
        std::string name = "reserved" + std::to_string(op);
        Call& c = record(h, op, "", version);
        c.name = name;
        c.numbers = std::move(numbers);
        // Unlike the other operations, a null node is not logged here, so the log's node list is
        // empty both for a null node and for an operation that takes none.
        if (node != nullptr) c.nodes = {node};
        // Operations 28 and 43 return nothing. They stop at the log, so their node argument is
        // neither checked for being alive nor held.
        if (!hasResult) return;
        RecordedNode* n = make(h, NodeKind::reserved, op);
        n->base = hold(h, node, "reserved");
        give(h, out, n, "reserved");
    }

    static void timeWindow(RecordingHost& h, int version, Node** out, SG::Time64 from, SG::Time64 to,
                           const Node* node) {
        Call& c = record(h, 30, "timeWindow", version);
        c.numbers = {static_cast<double>(from), static_cast<double>(to)};
        c.nodes = {node};
        RecordedNode* n = make(h, NodeKind::timeWindow, 30);
        // The node keeps the times as whole ticks for exact comparison. The log has them as
        // doubles, which are exact only up to 2 to the power of 53.
        n->times = {from, to};
        n->base = hold(h, node, "timeWindow");
        give(h, out, n, "timeWindow");
    }

    static void pattern(RecordingHost& h, int version, Node** out, float weight, const SG::ARGB* colours,
                        const Node* node) {
        Call& c = record(h, 33, "pattern", version);
        c.numbers = {weight};
        // The colours must be three in number and appear only in the log. The node keeps the
        // weight alone, and the evaluation draws the node below as if there were no pattern.
        if (colours != nullptr)
            for (int i = 0; i < 3; ++i) c.numbers.push_back(colours[i]);
        c.nodes = {node};
        RecordedNode* n = make(h, NodeKind::pattern, 33);
        n->values = {weight};
        n->base = hold(h, node, "pattern");
        give(h, out, n, "pattern");
    }

    static void clickable(RecordingHost& h, int version, Node** out, std::uint32_t mode, const Node* hitShape,
                          Node* const* statesBegin, Node* const* statesEnd, int tagLength, const std::uint8_t* tag) {
        // The log lists mode, tag length and then the tag bytes, and as nodes the hit shape
        // followed by the states. Mode 1 with the tag bytes 7 and 9 gives 1, 2, 7, 9. The length
        // is logged as passed, even when the tag is null and no bytes follow.
        Call& c = record(h, 35, "clickable", version);
        c.numbers = {static_cast<double>(mode), static_cast<double>(tagLength)};
        c.nodes = {hitShape};
        RecordedNode* n = make(h, NodeKind::clickable, 35);
        n->base = hold(h, hitShape, "clickable");
        if (statesBegin != nullptr) {
            for (Node* const* s = statesBegin; s != statesEnd; ++s) {
                c.nodes.push_back(*s);
                // Null and foreign states are skipped, so the first entry of nodes, which the
                // evaluation draws, is the first usable state.
                if (RecordedNode* state = hold(h, *s, "clickable")) n->nodes.push_back(state);
            }
        }
        if (tag != nullptr && tagLength > 0) n->bytes.assign(tag, tag + tagLength);
        for (std::uint8_t b : n->bytes) c.numbers.push_back(b);
        give(h, out, n, "clickable");
    }

    static void outputSize(RecordingHost& h, int version, float width, float height) {
        Call& c = record(h, 36, "outputSize", version);
        c.numbers = {width, height};
        h.outputWidth_ = width;
        h.outputHeight_ = height;
    }

    static void stateSequence(RecordingHost& h, int version, Node** out, const SG::Time64* start,
                              const SG::Time64* offsetsBegin, const SG::Time64* offsetsEnd, Node* const* statesBegin,
                              Node* const* statesEnd, const Node* node) {
        Call& c = record(h, 42, "stateSequence", version);
        RecordedNode* n = make(h, NodeKind::stateSequence, 42);
        // times[0] is the start and the offsets follow from index 1. The entry is there even when
        // the caller passes no start, because the evaluation reads it without a test and finds the
        // end of state i at times[i + 1].
        n->times.push_back(start != nullptr ? *start : 0);
        if (offsetsBegin != nullptr)
            for (const SG::Time64* o = offsetsBegin; o != offsetsEnd; ++o) n->times.push_back(*o);
        for (SG::Time64 t : n->times) c.numbers.push_back(static_cast<double>(t));
        c.nodes = {node};
        if (statesBegin != nullptr) {
            for (Node* const* s = statesBegin; s != statesEnd; ++s) {
                c.nodes.push_back(*s);
                n->nodes.push_back(hold(h, *s, "stateSequence"));
            }
        }
        // died() releases every entry of nodes without a test, and heldByCaller() counts every
        // entry as one reference, so no null may stay in the list.
        std::erase(n->nodes, nullptr);
        n->base = hold(h, node, "stateSequence");
        give(h, out, n, "stateSequence");
    }

    // Operations 44 to 48 of the newest interface: one node each with its
    // points, and its flags and codes as bytes.
    static void newest(RecordingHost& h, int version, Node** out, int op, const char* name, NodeKind kind,
                       std::vector<PointF> points, std::vector<double> numbers, std::vector<std::uint8_t> bytes) {
        // These nodes have no base: the operations take no style, and emitNewest() picks the
        // colour from the first entry of bytes. Callers must therefore put the deciding flag or
        // code first.
        Call& c = record(h, op, name, version);
        c.points = points;
        c.numbers = std::move(numbers);
        RecordedNode* n = make(h, kind, op);
        n->points = std::move(points);
        n->bytes = std::move(bytes);
        give(h, out, n, name);
    }
};

namespace {

using Impl = RecordingHost::Impl;
using SG::Node;
using SG::PointF;

// A null or reversed range gives an empty list, so callers can pass optional ranges such as the
// second outline of objectShape without a test of their own.
std::vector<PointF> copy(const PointF* begin, const PointF* end) {
    if (begin == nullptr || end <= begin) return {};
    return {begin, end};
}

// Each level implements the operations its interface adds, over the one
// below it.
template <class Base>
class Level1 : public Base {
public:
    // answer is what version() reports and may differ from the version under which the interface
    // is offered, so a host with a wrong version number can be set up. It also marks each logged
    // call.
    Level1(RecordingHost& host, int answer) : host_(host), answer_(answer) {}
    int version() const override { return answer_; }

    // Base is the interface the object finally offers, and it lies at the bottom of the whole
    // chain: Level4<Builder4> rests on Level6<Builder4> and so on down to Level1<Builder4>. One
    // set of overrides thus fills operations 2 to 30 of every version, in the order Base declares
    // them.
    void present(float w, float h, Node* const& root) override { Impl::present(host_, answer_, w, h, root); }
    void beginGroup() override { Impl::beginGroup(host_, answer_); }
    void add(Node* const& node) override { Impl::add(host_, answer_, node); }
    void endGroup(Node** out) override { Impl::endGroup(host_, answer_, out); }
    void translate(Node** out, PointF offset, Node* const& node) override {
        Impl::over(host_, answer_, out, 6, "translate", NodeKind::translate, {}, {}, {offset}, node);
    }
    void rotate(Node** out, PointF centre, float degrees, Node* const& node) override {
        Impl::over(host_, answer_, out, 7, "rotate", NodeKind::rotate, {degrees}, {degrees}, {centre}, node);
    }
    void opacity(Node** out, float value, Node* const& node) override {
        Impl::over(host_, answer_, out, 8, "opacity", NodeKind::opacity, {value}, {value}, {}, node);
    }
    void reserved9(Node** out, float a, float b) override { Impl::reserved(host_, answer_, out, 9, {a, b}, nullptr); }
    void fillColour(Node** out, SG::ARGB colour, Node* const& base) override {
        Impl::over(host_, answer_, out, 10, "fillColour", NodeKind::fillColour, {static_cast<double>(colour)}, {},
                   {}, base, colour);
    }
    void penColour(Node** out, SG::ARGB colour, Node* const& base) override {
        Impl::over(host_, answer_, out, 11, "penColour", NodeKind::penColour, {static_cast<double>(colour)}, {}, {},
                   base, colour);
    }
    void penWidth(Node** out, float width, Node* const& base) override {
        Impl::over(host_, answer_, out, 12, "penWidth", NodeKind::penWidth, {width}, {width}, {}, base);
    }
    void reserved13(Node** out, float value, Node* const& base) override {
        Impl::reserved(host_, answer_, out, 13, {value}, base);
    }
    void fontSize(Node** out, float size, Node* const& base) override {
        Impl::over(host_, answer_, out, 14, "fontSize", NodeKind::fontSize, {size}, {size}, {}, base);
    }
    void reserved15(Node** out, float a, float b, Node* const& base) override {
        Impl::reserved(host_, answer_, out, 15, {a, b}, base);
    }
    void dash(Node** out, float offset, const float* pattern, int count, Node* const& base) override {
        // The node's values are the offset followed by the pattern, and the log has the count in
        // between. Offset 2 with the pattern {4, 1} gives values {2, 4, 1} and numbers {2, 2, 4,
        // 1}. With a null pattern or a count of zero or less, only the offset stays in values.
        std::vector<float> values{offset};
        if (pattern != nullptr && count > 0) values.insert(values.end(), pattern, pattern + count);
        std::vector<double> numbers(values.begin(), values.end());
        numbers.insert(numbers.begin() + 1, count);
        Impl::over(host_, answer_, out, 16, "dash", NodeKind::dash, std::move(numbers), std::move(values), {}, base);
    }
    void pushState(Node* const& state) override { Impl::pushState(host_, answer_, state); }
    void popState() override { Impl::popState(host_, answer_); }
    void line(Node** out, PointF a, PointF b, Node* const& style) override {
        // The ends lie in a local array only to form a range; shape() copies them before it
        // returns.
        const PointF ends[2] = {a, b};
        Impl::shape(host_, answer_, out, 19, "line", NodeKind::line, ends, ends + 2, {}, style);
    }
    void arc(Node** out, PointF topLeft, PointF bottomRight, float start, float sweep, float reserved,
             Node* const& style) override {
        // The two corners of the box are the node's points, and the angles go into values, where
        // emit() reads start at index 0 and sweep at index 1.
        const PointF box[2] = {topLeft, bottomRight};
        Impl::shape(host_, answer_, out, 20, "arc", NodeKind::arc, box, box + 2, {start, sweep, reserved}, style);
    }
    void filledArc(Node** out, PointF topLeft, PointF bottomRight, float start, float sweep, float reserved,
                   Node* const& style) override {
        const PointF box[2] = {topLeft, bottomRight};
        Impl::shape(host_, answer_, out, 21, "filledArc", NodeKind::filledArc, box, box + 2,
                    {start, sweep, reserved}, style);
    }
    void filledPolygon(Node** out, const PointF* begin, const PointF* end, Node* const& style) override {
        Impl::shape(host_, answer_, out, 22, "filledPolygon", NodeKind::filledPolygon, begin, end, {}, style);
    }
    void polyline(Node** out, const PointF* begin, const PointF* end, Node* const& style) override {
        Impl::shape(host_, answer_, out, 23, "polyline", NodeKind::polyline, begin, end, {}, style);
    }
    void text(Node** out, const char16_t* text, Node* const& font) override {
        Impl::text(host_, answer_, out, text, font);
    }
    void reserved25(Node** out, float a, float b) override { Impl::reserved(host_, answer_, out, 25, {a, b}, nullptr); }
    void reserved26(Node** out, float a, float b, float c, float d) override {
        Impl::reserved(host_, answer_, out, 26, {a, b, c, d}, nullptr);
    }
    void reserved27(Node** out, float a, float b) override { Impl::reserved(host_, answer_, out, 27, {a, b}, nullptr); }
    void reserved28(Node* const& node) override { Impl::reserved(host_, answer_, nullptr, 28, {}, node, false); }
    void reserved29(Node** out, float a, float b, const void*, const void*, std::uint8_t flags,
                    const void*) override {
        Impl::reserved(host_, answer_, out, 29, {a, b, static_cast<double>(flags)}, nullptr);
    }
    void timeWindow(Node** out, SG::Time64 from, SG::Time64 to, Node* const& node) override {
        Impl::timeWindow(host_, answer_, out, from, to, node);
    }

protected:
    // The host owns the interfaces and each refers back to it without owning it, so a builder
    // pointer must not be used once the host is gone.
    RecordingHost& host_;
    int answer_;
};

// From here on the base class depends on the template argument, so its members must be reached
// through this->; a plain host_ would not be looked up there and would not compile.
template <class Base>
class Level2 : public Level1<Base> {
public:
    using Level1<Base>::Level1;
    void rotateTranslate(Node** out, float degrees, PointF offset, Node* const& node) override {
        Impl::over(this->host_, this->answer_, out, 31, "rotateTranslate", NodeKind::rotateTranslate, {degrees},
                   {degrees}, {offset}, node);
    }
    void triangleStrip(Node** out, const PointF* begin, const PointF* end, Node* const& style) override {
        Impl::shape(this->host_, this->answer_, out, 32, "triangleStrip", NodeKind::triangleStrip, begin, end, {},
                    style);
    }
    void pattern(Node** out, float weight, const SG::ARGB* colours3, Node* const& node) override {
        Impl::pattern(this->host_, this->answer_, out, weight, colours3, node);
    }
    void reserved34(Node** out, float a, const void*, std::uint32_t b, std::uint32_t c, Node* const& node) override {
        Impl::reserved(this->host_, this->answer_, out, 34, {a, static_cast<double>(b), static_cast<double>(c)}, node);
    }
};

template <class Base>
class Level3 : public Level2<Base> {
public:
    using Level2<Base>::Level2;
    void clickable(Node** out, std::uint32_t mode, Node* const& hitShape, Node* const* statesBegin,
                   Node* const* statesEnd, const void*, int tagLength, const std::uint8_t* tag) override {
        Impl::clickable(this->host_, this->answer_, out, mode, hitShape, statesBegin, statesEnd, tagLength, tag);
    }
};

// Sits on Level3 and not on a fourth level: the levels follow the inheritance of the interfaces,
// 1, 2, 3, 5, 6, 4, and each needs a Base that declares its operations, or the overrides do not
// compile.
template <class Base>
class Level5 : public Level3<Base> {
public:
    using Level3<Base>::Level3;
    void outputSize(float width, float height) override {
        Impl::outputSize(this->host_, this->answer_, width, height);
    }
};

template <class Base>
class Level6 : public Level5<Base> {
public:
    using Level5<Base>::Level5;
    void fontMin(Node** out, float size, Node* const& node) override {
        Impl::over(this->host_, this->answer_, out, 37, "fontMin", NodeKind::fontMin, {size}, {size}, {}, node);
    }
    void fontMax(Node** out, float size, Node* const& node) override {
        Impl::over(this->host_, this->answer_, out, 38, "fontMax", NodeKind::fontMax, {size}, {size}, {}, node);
    }
    void reserved39(Node** out, float a, float b, Node* const& node) override {
        Impl::reserved(this->host_, this->answer_, out, 39, {a, b}, node);
    }
    void textColour(Node** out, SG::ARGB colour, Node* const& node) override {
        Impl::over(this->host_, this->answer_, out, 40, "textColour", NodeKind::textColour,
                   {static_cast<double>(colour)}, {}, {}, node, colour);
    }
    void reserved41(Node** out, float value, Node* const& node) override {
        Impl::reserved(this->host_, this->answer_, out, 41, {value}, node);
    }
};

std::vector<PointF> recordPoints(const std::uint8_t* begin, const std::uint8_t* end) {
    std::vector<PointF> points;
    if (begin == nullptr || end <= begin) return points;
    // Comparing the remaining length leaves out an incomplete record at the end and keeps r from
    // moving past end: 50 bytes give two points and the last 10 are ignored.
    for (const std::uint8_t* r = begin; end - r >= 20; r += 20) {
        float x, y;
        // The bytes are copied because the records come as plain bytes that need not be aligned
        // for a float.
        std::memcpy(&x, r + 8, sizeof x);
        std::memcpy(&y, r + 12, sizeof y);
        points.emplace_back(x, y);
    }
    return points;
}

template <class Base>
class Level4 : public Level6<Base> {
public:
    using Level6<Base>::Level6;
    void stateSequence(Node** out, const SG::Time64* start, const SG::Time64* offsetsBegin,
                       const SG::Time64* offsetsEnd, Node* const* statesBegin, Node* const* statesEnd,
                       Node* const& node) override {
        Impl::stateSequence(this->host_, this->answer_, out, start, offsetsBegin, offsetsEnd, statesBegin, statesEnd,
                            node);
    }
    void reserved43(Node* const& node) override { Impl::reserved(this->host_, this->answer_, nullptr, 43, {}, node, false); }
    void dashedPolyline(Node** out, std::uint32_t value, const PointF* begin, const PointF* end,
                        std::uint8_t flags) override {
        Impl::newest(this->host_, this->answer_, out, 44, "dashedPolyline", NodeKind::dashedPolyline,
                     copy(begin, end), {static_cast<double>(value), static_cast<double>(flags)}, {flags});
    }
    void directionLine(Node** out, std::uint32_t value, const PointF* a, const PointF* b, int direction,
                       std::uint8_t flags) override {
        std::vector<PointF> points;
        // Either both ends are stored or none, so the node has two points or an empty list and
        // never a single end.
        if (a != nullptr && b != nullptr) points = {*a, *b};
        Impl::newest(this->host_, this->answer_, out, 45, "directionLine", NodeKind::directionLine, points,
                     {static_cast<double>(value), static_cast<double>(direction), static_cast<double>(flags)},
                     {flags, static_cast<std::uint8_t>(direction)});
    }
    void objectShape(Node** out, std::uint32_t value, const PointF* begin, const PointF* end, std::uint8_t colourCode,
                     std::uint8_t mode, std::uint8_t reserved, const PointF* secondBegin, const PointF* secondEnd,
                     std::uint32_t value2) override {
        std::vector<PointF> points = copy(begin, end);
        std::vector<PointF> second = copy(secondBegin, secondEnd);
        // The second outline is appended to the first with no mark between them, so neither the
        // log nor the node tells where one ends. Two outlines of 4 and 3 points give one list of
        // 7.
        points.insert(points.end(), second.begin(), second.end());
        Impl::newest(this->host_, this->answer_, out, 46, "objectShape", NodeKind::objectShape, points,
                     {static_cast<double>(value), static_cast<double>(colourCode), static_cast<double>(mode),
                      static_cast<double>(reserved), static_cast<double>(value2)},
                     {colourCode, mode});
    }
    void arrowMarker(Node** out, std::uint32_t a, std::uint32_t b, std::uint8_t yellow,
                     std::uint8_t sizeCode) override {
        // The operation passes no points, so its primitive comes out with an empty point list; the
        // two leading values are only in the log.
        Impl::newest(this->host_, this->answer_, out, 47, "arrowMarker", NodeKind::arrowMarker, {},
                     {static_cast<double>(a), static_cast<double>(b), static_cast<double>(yellow),
                      static_cast<double>(sizeCode)},
                     {yellow, sizeCode});
    }
    void regionOutline(Node** out, const std::uint8_t* recordsBegin, const std::uint8_t* recordsEnd,
                       std::uint8_t alarm) override {
        Impl::newest(this->host_, this->answer_, out, 48, "regionOutline", NodeKind::regionOutline,
                     recordPoints(recordsBegin, recordsEnd), {static_cast<double>(alarm)}, {alarm});
    }
    void reserved49(Node** out, std::uint32_t value, Node* const& node) override {
        Impl::reserved(this->host_, this->answer_, out, 49, {static_cast<double>(value)}, node);
    }
};

std::unique_ptr<SG::Interface> makeInterface(RecordingHost& host, int version, int answer, bool wrongType) {
    // The object is then a plain Builder1 whatever version was asked for. It has no operations
    // beyond 30, and a dynamic_cast to a later builder gives null.
    if (wrongType) return std::make_unique<Level1<SG::Builder1>>(host, answer);
    switch (version) {
        case SG::builder4Version: return std::make_unique<Level4<SG::Builder4>>(host, answer);
        case SG::builder6Version: return std::make_unique<Level6<SG::Builder6>>(host, answer);
        case SG::builder5Version: return std::make_unique<Level5<SG::Builder5>>(host, answer);
        case SG::builder3Version: return std::make_unique<Level3<SG::Builder3>>(host, answer);
        case SG::builder2Version: return std::make_unique<Level2<SG::Builder2>>(host, answer);
        // A version not listed above also gets the operations of Builder1, and can be offered
        // under its own number.
        default: return std::make_unique<Level1<SG::Builder1>>(host, answer);
    }
}

}  // namespace

// ---- The host ------------------------------------------------------------------

RecordingHost::RecordingHost() = default;

// The host's own references go first, while all the nodes they point to still exist. Done after
// the sweep at the end, these releases would touch deleted nodes.
RecordingHost::~RecordingHost() {
    dropPresentation();
    for (auto& group : openGroups_)
        for (RecordedNode* n : group) n->release();
    openGroups_.clear();
    for (RecordedNode* s : states_)
        if (s != nullptr) s->release();
    states_.clear();
    // What the caller never released goes with the host.
    std::vector<const SG::Node*> left(live_.begin(), live_.end());
    // Nodes are deleted directly and not released. Whatever a leftover node holds is itself still
    // in live_ and gets its own turn, so going through release() would destroy such nodes twice.
    for (const SG::Node* n : left) delete static_cast<const RecordedNode*>(n);
}

// offeredVersions_ and offered_ run in parallel: the same index belongs to the same version.
// Offering a version again replaces its interface and destroys the previous object, so do it
// before query() has given that pointer out.
void RecordingHost::offer(int version, int answer, bool wrongType) {
    for (std::size_t i = 0; i < offeredVersions_.size(); ++i) {
        if (offeredVersions_[i] == version) {
            offered_[i] = makeInterface(*this, version, answer, wrongType);
            return;
        }
    }
    offeredVersions_.push_back(version);
    offered_.push_back(makeInterface(*this, version, answer, wrongType));
}

void RecordingHost::offerAll() {
    for (int v : {SG::builder1Version, SG::builder2Version, SG::builder3Version, SG::builder5Version,
                  SG::builder6Version, SG::builder4Version})
        offer(v);
}

// Looks up without counting anything as handed out, and wants the exact version; a newer interface
// is not given in place of an older one.
SG::Interface* RecordingHost::interfaceOf(int version) {
    for (std::size_t i = 0; i < offeredVersions_.size(); ++i)
        if (offeredVersions_[i] == version) return offered_[i].get();
    return nullptr;
}

SG::Interface* RecordingHost::query(int version) {
    // The request is noted before the lookup, so versions that are not offered show up in the list
    // too, in the order they were asked for.
    queries_.push_back(version);
    SG::Interface* answer = interfaceOf(version);
    if (answer != nullptr) {
        ++interfacesOut_;
        // One entry per successful query: asking twice for the same version gives the same
        // pointer, which then has to be released twice.
        handedOut_.push_back(answer);
    }
    return answer;
}

void RecordingHost::release(SG::Interface* builder) {
    auto it = std::find(handedOut_.begin(), handedOut_.end(), builder);
    if (it == handedOut_.end()) {
        errors_.push_back("release of an interface not handed out");
        return;
    }
    // Removes a single entry, so other queries of the same interface stay open. The interface
    // object itself lives on in offered_ and can be queried again.
    handedOut_.erase(it);
    --interfacesOut_;
}

// Returns copies, so the result stays valid after clear() or further calls.
std::vector<Call> RecordingHost::callsOf(int op) const {
    std::vector<Call> out;
    for (const Call& c : calls_)
        if (c.op == op) out.push_back(c);
    return out;
}

std::vector<int> RecordingHost::ops() const {
    std::vector<int> out;
    for (const Call& c : calls_) out.push_back(c.op);
    return out;
}

// Empties only the logs. Nodes, open groups, pushed states, the presentation and the interfaces
// handed out stay as they are, so one frame can be checked after another on the same host.
void RecordingHost::clear() {
    calls_.clear();
    errors_.clear();
    queries_.clear();
}

// Adds up the references of all live nodes and takes off those the host can account for: bases,
// children, contexts, open groups, pushed states and the presented root. Example: a colour node
// and a polygon over it have 2 + 1 references, one of them the polygon's hold on its base, so the
// caller has 2. Once the caller releases the colour node, it is 2 - 1 = 1. Any new place that
// keeps a reference must be counted here as well.
int RecordingHost::heldByCaller() const {
    int total = 0;
    int internal = 0;
    for (const SG::Node* p : live_) {
        const auto* n = static_cast<const RecordedNode*>(p);
        total += n->references();
        internal += static_cast<int>(n->nodes.size() + n->context.size()) + (n->base != nullptr ? 1 : 0);
    }
    for (const auto& group : openGroups_) internal += static_cast<int>(group.size());
    for (const RecordedNode* s : states_) internal += s != nullptr ? 1 : 0;
    if (presented_ != nullptr) ++internal;
    return total - internal;
}

bool RecordingHost::isLive(const SG::Node* node) const { return live_.contains(node); }

// Gives null for a null, dead or foreign pointer without following it, so addresses taken from the
// log can be passed in.
const RecordedNode* RecordingHost::node(const SG::Node* node) const {
    return live_.contains(node) ? static_cast<const RecordedNode*>(node) : nullptr;
}

void RecordingHost::dropPresentation() {
    // The member is cleared before the release, so it does not point to a node that may die in it.
    if (RecordedNode* old = std::exchange(presented_, nullptr)) old->release();
}

// ---- Evaluation at a time ----------------------------------------------------------

namespace {

struct Affine {
    // Same layout as the transform of a primitive, into which emit() copies it unchanged; the
    // default is the identity.
    float m[6] = {1, 0, 0, 1, 0, 0};

    // Example: translation(10, 0).then(rotation(90)) first turns (1, 0) into (0, 1) and then moves
    // it to (10, 1). In the opposite order the result would be (0, 11).
    Affine then(const Affine& inner) const {
        // The inner transform applies first.
        Affine r;
        r.m[0] = m[0] * inner.m[0] + m[2] * inner.m[1];
        r.m[1] = m[1] * inner.m[0] + m[3] * inner.m[1];
        r.m[2] = m[0] * inner.m[2] + m[2] * inner.m[3];
        r.m[3] = m[1] * inner.m[2] + m[3] * inner.m[3];
        r.m[4] = m[0] * inner.m[4] + m[2] * inner.m[5] + m[4];
        r.m[5] = m[1] * inner.m[4] + m[3] * inner.m[5] + m[5];
        return r;
    }
    static Affine translation(float dx, float dy) { return {{1, 0, 0, 1, dx, dy}}; }
    // As GDI+ turns: clockwise on a screen whose y grows downwards.
    static Affine rotation(float degrees) {
        double a = degrees * std::numbers::pi / 180.0;
        auto c = static_cast<float>(std::cos(a));
        auto s = static_cast<float>(std::sin(a));
        return {{c, s, -s, c, 0, 0}};
    }
};

// Collects the looks for one primitive. An empty optional means that nothing has set the value
// yet, which differs from a value of zero; emit() puts in the defaults at the end.
struct Style {
    std::optional<SG::ARGB> pen, fill, textColour;
    std::optional<float> width, fontSize;
    std::optional<std::vector<float>> dash;  // offset first

    // The first value found wins, so a style node overrides the base it lies over: width 3 over
    // width 1 gives 3. It can be called for several chains in turn, and later ones only fill what
    // is still open.
    void take(const RecordedNode* chain) {
        for (const RecordedNode* n = chain; n != nullptr; n = n->base) {
            switch (n->kind) {
                case NodeKind::penColour:
                    if (!pen) pen = n->colour;
                    break;
                case NodeKind::fillColour:
                    if (!fill) fill = n->colour;
                    break;
                case NodeKind::textColour:
                    if (!textColour) textColour = n->colour;
                    break;
                case NodeKind::penWidth:
                    if (!width) width = n->values.at(0);
                    break;
                case NodeKind::fontSize:
                case NodeKind::fontMax:
                    // The size and its upper limit share one slot, so the one nearer the top of
                    // the chain decides, while a lower limit has no effect.
                    if (!fontSize) fontSize = n->values.at(0);
                    break;
                case NodeKind::dash:
                    if (!dash) dash = n->values;
                    break;
                case NodeKind::fontMin:
                case NodeKind::reserved: break;
                default: return;  // not a style: the chain ends
            }
        }
    }
};

class Evaluator {
public:
    Evaluator(SG::Time64 t, std::vector<Primitive>& out) : t_(t), out_(out) {}

    void walk(const RecordedNode* n, const Affine& at, float opacity, std::vector<const RecordedNode*> states,
              const std::vector<std::uint8_t>& tag, int depth = 0) {
        // The root has depth 0 and nodes deeper than 256 are left out, which bounds the recursion.
        // Null arises when a modifier was built over no node or over a foreign one.
        if (n == nullptr || depth > 256) return;
        // The node's own states go ahead of those passed down from above, and since the first
        // value wins, they take precedence. Inserting from the back keeps the order they have in
        // context. states is passed by value, so siblings do not see each other's additions.
        for (auto it = n->context.rbegin(); it != n->context.rend(); ++it) states.insert(states.begin(), *it);
        switch (n->kind) {
            case NodeKind::group:
                for (const RecordedNode* child : n->nodes) walk(child, at, opacity, states, tag, depth + 1);
                return;
            case NodeKind::translate:
                walk(n->base, at.then(Affine::translation(n->points[0].X, n->points[0].Y)), opacity, states, tag,
                     depth + 1);
                return;
            case NodeKind::rotate: {
                PointF c = n->points[0];
                // Read from the last factor: the centre goes to the origin, the turn is made, and
                // the centre goes back. With centre (10, 0) and 90 degrees, (11, 0) becomes (1,
                // 0), then (0, 1), then (10, 1).
                Affine about = Affine::translation(c.X, c.Y)
                                   .then(Affine::rotation(n->values[0]))
                                   .then(Affine::translation(-c.X, -c.Y));
                walk(n->base, at.then(about), opacity, states, tag, depth + 1);
                return;
            }
            case NodeKind::rotateTranslate:
                walk(n->base,
                     at.then(Affine::translation(n->points[0].X, n->points[0].Y)).then(Affine::rotation(n->values[0])),
                     opacity, states, tag, depth + 1);
                return;
            case NodeKind::opacity:
                // Nested opacities multiply, so 0.5 inside 0.5 draws at 0.25.
                walk(n->base, at, opacity * n->values[0], states, tag, depth + 1);
                return;
            case NodeKind::timeWindow:
                if (n->times[0] <= t_ && t_ < n->times[1]) walk(n->base, at, opacity, states, tag, depth + 1);
                return;
            case NodeKind::stateSequence: {
                SG::Time64 start = n->times[0];
                SG::Time64 from = start;
                // Walks the intervals until one contains the time. Start 900 with offsets 100 and
                // 300 gives state 0 for 900 <= t < 1000 and state 1 for 1000 <= t < 1200. Before
                // the start and from the last end on, nothing is drawn. The loop stops at the
                // shorter list, so an offset without a state, or a state without an offset, is not
                // used.
                for (std::size_t i = 0; i + 1 < n->times.size() && i < n->nodes.size(); ++i) {
                    SG::Time64 to = start + n->times[i + 1];
                    if (from <= t_ && t_ < to) {
                        std::vector<const RecordedNode*> with = states;
                        // The active state goes in front of the inherited ones and so overrides
                        // them. It works on a copy and does not touch the style the node below
                        // names itself, which emit() reads first.
                        with.insert(with.begin(), n->nodes[i]);
                        walk(n->base, at, opacity, with, tag, depth + 1);
                        return;
                    }
                    from = to;
                }
                return;
            }
            case NodeKind::clickable:
                // Draws the first state as the normal look, or the hit shape if there is none. The
                // tag replaces any tag from further up, so with nested clickable nodes the
                // innermost one counts.
                walk(n->nodes.empty() ? n->base : n->nodes.front(), at, opacity, states, n->bytes, depth + 1);
                return;
            case NodeKind::pattern: walk(n->base, at, opacity, states, tag, depth + 1); return;
            case NodeKind::line: emit(Primitive::Kind::line, n, at, opacity, states, tag, true); return;
            case NodeKind::arc: emit(Primitive::Kind::arc, n, at, opacity, states, tag, true); return;
            case NodeKind::filledArc: emit(Primitive::Kind::filledArc, n, at, opacity, states, tag, false); return;
            case NodeKind::filledPolygon:
                emit(Primitive::Kind::filledPolygon, n, at, opacity, states, tag, false);
                return;
            case NodeKind::polyline: emit(Primitive::Kind::polyline, n, at, opacity, states, tag, true); return;
            case NodeKind::triangleStrip:
                emit(Primitive::Kind::triangleStrip, n, at, opacity, states, tag, false);
                return;
            case NodeKind::text: emit(Primitive::Kind::text, n, at, opacity, states, tag, false); return;
            case NodeKind::dashedPolyline:
            case NodeKind::directionLine:
            case NodeKind::objectShape:
            case NodeKind::arrowMarker:
            case NodeKind::regionOutline: emitNewest(n, at, opacity, tag); return;
            default: return;  // styles and reserved nodes draw nothing
        }
    }

private:
    using PointF = SG::PointF;

    void emit(Primitive::Kind kind, const RecordedNode* n, const Affine& at, float opacity,
              const std::vector<const RecordedNode*>& states, const std::vector<std::uint8_t>& tag, bool stroked) {
        Style style;
        // Order decides precedence: the style given with the shape comes first, and the states
        // only fill the values it leaves open.
        style.take(n->base);
        for (const RecordedNode* s : states) style.take(s);
        Primitive p;
        p.kind = kind;
        p.op = n->op;
        p.points = n->points;
        if (kind == Primitive::Kind::arc || kind == Primitive::Kind::filledArc) {
            p.start = n->values.at(0);
            p.sweep = n->values.at(1);
        }
        // Lines, arcs and polylines always have a pen, black and 1 wide unless a style says
        // otherwise. Filled shapes and text have one only if a pen colour was set; a width alone
        // does not bring it in.
        p.hasPen = stroked || style.pen.has_value();
        p.penColour = style.pen.value_or(0xFF000000);
        p.penWidth = style.width.value_or(1.0f);
        // The first entry is the offset, so a single entry means no pattern and the line stays
        // solid. Such an entry still takes the slot in Style, so it also switches off a dash set
        // further down the chain. {2, 4, 1} gives offset 2 and the pattern {4, 1}.
        if (style.dash && style.dash->size() > 1) {
            p.dashOffset = (*style.dash)[0];
            p.dash.assign(style.dash->begin() + 1, style.dash->end());
        }
        p.hasFill = kind == Primitive::Kind::filledArc || kind == Primitive::Kind::filledPolygon ||
                    kind == Primitive::Kind::triangleStrip;
        p.fillColour = style.fill.value_or(0xFF000000);
        p.text = n->text;
        p.fontSize = style.fontSize.value_or(10.0f);
        // Text without a text colour takes the fill colour, and black if that is missing too.
        p.textColour = style.textColour.value_or(style.fill.value_or(0xFF000000));
        p.opacity = opacity;
        std::copy(std::begin(at.m), std::end(at.m), p.transform);
        p.tag = tag;
        out_.push_back(std::move(p));
    }

    // The host's own drawing of operations 44 to 48: their points as one
    // line in the colour their flags or codes give.
    void emitNewest(const RecordedNode* n, const Affine& at, float opacity, const std::vector<std::uint8_t>& tag) {
        Primitive p;
        p.kind = Primitive::Kind::native;
        p.op = n->op;
        p.points = n->points;
        // The first byte is the flags for the two line kinds, the colour code for an object shape,
        // the alarm byte for a region and the yellow byte for an arrow marker. States and styles
        // from above are not consulted for these kinds.
        std::uint8_t first = n->bytes.empty() ? 0 : n->bytes[0];
        switch (n->kind) {
            case NodeKind::dashedPolyline:
            // Only the lowest flag bit counts: flags 1 and 3 give green, flags 2 gives grey.
            case NodeKind::directionLine: p.penColour = (first & 1) ? 0xFF00C814 : 0xFF808080; break;
            case NodeKind::objectShape: p.penColour = first == 3 ? 0xFFFF0000 : 0xFFFFFF00; break;
            case NodeKind::regionOutline: p.penColour = first != 0 ? 0xFFFF0000 : 0xFFFFFF00; break;
            // Arrow markers arrive here, and for them the test is the other way round than for
            // regions: non-zero is yellow and zero is red.
            default: p.penColour = first != 0 ? 0xFFFFFF00 : 0xFFFF0000; break;
        }
        p.hasPen = true;
        p.opacity = opacity;
        std::copy(std::begin(at.m), std::end(at.m), p.transform);
        p.tag = tag;
        out_.push_back(std::move(p));
    }

    SG::Time64 t_;
    // Borrowed from evaluate(), whose vector must outlive the evaluator. Primitives are appended
    // in walk order, so children of a group come in the order they were added.
    std::vector<Primitive>& out_;
};

}  // namespace

// With nothing presented the root is null and the list comes back empty.
std::vector<Primitive> RecordingHost::evaluate(SG::Time64 t) const { return evaluate(presented_, t); }

std::vector<Primitive> RecordingHost::evaluate(const SG::Node* root, SG::Time64 t) const {
    std::vector<Primitive> out;
    const RecordedNode* n = node(root);
    // The walk starts with the identity, full opacity, no states and an empty tag. Any live node
    // can be the root, so a part of a scene can be evaluated without being presented; a dead or
    // foreign one gives an empty list.
    if (n != nullptr) Evaluator(t, out).walk(n, Affine{}, 1.0f, {}, {});
    return out;
}

}  // namespace sgtest
