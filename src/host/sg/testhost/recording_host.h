#pragma once
// A scene-graph host of our own, for tests and tools: it offers any set of
// builder versions, records every call with its arguments, keeps real
// reference-counted nodes (so leaks show as live nodes), keeps the scene
// last presented, evaluates it at a time into flat primitives and renders
// it through our GDI+ layer.
//
// Its meaning of the operations (the system leaves it to the host): styles
// are chains of attribute nodes over a base, the outermost attribute wins;
// a state pushed while a node is made is a style for everything below that
// node, behind the node's own style; angles of arcs are counter-clockwise
// positive (GDI+ angles negated), rotations turn as GDI+ rotations do.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "host/sg/sg.h"

namespace sgtest {

enum class NodeKind {
    group,
    translate,
    rotate,
    rotateTranslate,
    opacity,
    fillColour,
    penColour,
    penWidth,
    fontSize,
    dash,
    fontMin,
    fontMax,
    textColour,
    line,
    arc,
    filledArc,
    filledPolygon,
    polyline,
    triangleStrip,
    text,
    timeWindow,
    stateSequence,
    pattern,
    clickable,
    dashedPolyline,
    directionLine,
    objectShape,
    arrowMarker,
    regionOutline,
    reserved,
};

const char* kindName(NodeKind kind);

class RecordingHost;

// A host node. Its references to other nodes (style base, the node it
// modifies, group children, states) are held until it dies.
class RecordedNode final : public SG::Node {
public:
    void addRef() override;
    void release() override;

    NodeKind kind = NodeKind::reserved;
    int op = 0;
    std::vector<SG::PointF> points;
    std::vector<float> values;  // sizes, widths, angles, opacity, dash pattern ...
    SG::ARGB colour = 0;
    std::u16string text;
    std::vector<SG::Time64> times;  // time window: from, to; state sequence: start, then the offsets
    std::vector<std::uint8_t> bytes;  // clickable tag; flags and codes of the newest operations
    RecordedNode* base = nullptr;     // style base, font, or the node modified
    std::vector<RecordedNode*> nodes;  // group children, states
    std::vector<RecordedNode*> context;  // states pushed when it was made

    int references() const { return refs_; }

    explicit RecordedNode(RecordingHost& host) : host_(host) {}

private:
    RecordingHost& host_;
    int refs_ = 1;
};

// One call as the host received it. Numbers are the scalar arguments in
// order (colours, sizes, times, flags, counts); points are copied; nodes
// are the node arguments as given (null included).
struct Call {
    int op;
    std::string name;
    int version;  // the version the interface called answers
    std::vector<double> numbers;
    std::vector<SG::PointF> points;
    std::u16string text;
    std::vector<const SG::Node*> nodes;
    const SG::Node* result = nullptr;
};

// A flattened drawing step of the scene at one time.
struct Primitive {
    enum class Kind { line, arc, filledArc, filledPolygon, polyline, triangleStrip, text, native };
    Kind kind = Kind::line;
    int op = 0;
    std::vector<SG::PointF> points;  // local coordinates; arcs: top left, bottom right
    float start = 0;                 // arcs, builder angles
    float sweep = 0;
    bool hasPen = false;
    SG::ARGB penColour = 0xFF000000;
    float penWidth = 1;
    float dashOffset = 0;
    std::vector<float> dash;
    bool hasFill = false;
    SG::ARGB fillColour = 0xFF000000;
    std::u16string text;
    float fontSize = 10;
    SG::ARGB textColour = 0xFF000000;
    float opacity = 1;
    // Local to output coordinates: x' = m[0] x + m[2] y + m[4],
    // y' = m[1] x + m[3] y + m[5].
    float transform[6] = {1, 0, 0, 1, 0, 0};
    std::vector<std::uint8_t> tag;  // of the clickable node it belongs to

    std::vector<SG::PointF> outputPoints() const;
};

class RecordingHost final : public SG::Host {
public:
    RecordingHost();
    ~RecordingHost();
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // Offers an interface for the version: its version() answers `answer`;
    // with wrongType it implements only the oldest interface whatever it
    // answers. Versions are offered in any set; a version offered again
    // replaces the earlier offer.
    void offer(int version, int answer, bool wrongType = false);
    void offer(int version) { offer(version, version); }
    void offerAll();

    int version() const override { return 1; }
    void release(SG::Interface* builder) override;
    SG::Interface* query(int version) override;

    // The versions asked for, in order, and the interfaces handed out and
    // not yet given back.
    const std::vector<int>& queries() const { return queries_; }
    int interfacesOut() const { return interfacesOut_; }
    // An interface of the version for a test to call directly (owned by the
    // host); null when not offered.
    SG::Interface* interfaceOf(int version);

    const std::vector<Call>& calls() const { return calls_; }
    std::vector<Call> callsOf(int op) const;
    // The op numbers of the calls, in order.
    std::vector<int> ops() const;
    void clear();

    // Misuse seen (a node argument that is not a live node of ours, a group
    // ended that was never begun, a pop without a push, an interface given
    // back that was not handed out).
    const std::vector<std::string>& errors() const { return errors_; }

    // Nodes alive now (the presented scene included).
    int liveNodes() const { return static_cast<int>(live_.size()); }
    // References held outside the host: by the code that made the calls.
    int heldByCaller() const;
    // Everything the caller received was released; what was presented is
    // the host's.
    bool balanced() const { return heldByCaller() == 0; }
    bool isLive(const SG::Node* node) const;
    // The host's view of a node it made, or null.
    const RecordedNode* node(const SG::Node* node) const;

    // The last scene presented, with its output size; the host keeps a
    // reference to it until the next present or dropPresentation.
    const RecordedNode* presented() const { return presented_; }
    float presentedWidth() const { return presentedWidth_; }
    float presentedHeight() const { return presentedHeight_; }
    void dropPresentation();
    // Operation 36's size, when it was called.
    float outputWidth() const { return outputWidth_; }
    float outputHeight() const { return outputHeight_; }

    // The presented scene at time t, or the scene of one node.
    std::vector<Primitive> evaluate(SG::Time64 t) const;
    std::vector<Primitive> evaluate(const SG::Node* root, SG::Time64 t) const;

    // For the builder interfaces.
    struct Impl;

private:
    friend class RecordedNode;
    friend struct Impl;
    void died(RecordedNode* node);

    std::vector<std::unique_ptr<SG::Interface>> offered_;
    std::vector<int> offeredVersions_;
    std::vector<int> queries_;
    int interfacesOut_ = 0;
    std::vector<const SG::Interface*> handedOut_;
    std::vector<Call> calls_;
    std::vector<std::string> errors_;
    std::unordered_set<const SG::Node*> live_;
    std::vector<std::vector<RecordedNode*>> openGroups_;
    std::vector<RecordedNode*> states_;
    RecordedNode* presented_ = nullptr;
    float presentedWidth_ = 0;
    float presentedHeight_ = 0;
    float outputWidth_ = 0;
    float outputHeight_ = 0;
};

}  // namespace sgtest
