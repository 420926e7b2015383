#pragma once
// The version conversion graph: its nodes are configuration versions, each
// with the checker of its version; its edges are single-step converters.
// A search marks, from a target version backwards, every version that can
// reach it and the step each of them takes; convert then walks those steps
// from the configuration's version, running the start version's checker
// first and the checker of every version reached after each step.
//
// convert works on a copy of the configuration's parts and puts the result
// in their place only when every check and step succeeded: a failed
// conversion leaves the configuration as it was. A part 2 that ends up with
// no tag (only the version word the checkers write) is cleared.
//
// All storage is fixed and nothing is owned: checkers, converters and the
// resolution-independent step belong to whoever builds the graph.

#include <cstdint>

#include "common/share/vcd/config/versions/config_version_manager.h"

inline constexpr std::uint32_t KIVConversionGraph_MaxNumberOfNodes = 80;
inline constexpr std::uint32_t KIVConversionGraph_MaxNumberOfEdges = 80;
// Configurations of versions above this one are never converted.
inline constexpr std::uint32_t KIVConversionGraph_LastConvertedVersion = 0xFF000000;

struct ConversionEdge;

struct ConversionNode {
    C_KIVConfigVersionManager* checker;  // null when none
    std::uint32_t version;
    ConversionEdge* incoming;            // edges into this node, newest first
    ConversionEdge* nextStep;            // towards the target of the latest search
    bool reached;                        // the latest search's target can be reached
};

struct ConversionEdge {
    C_KIVConfigVersionManager* converter;
    ConversionEdge* nextIncoming;  // the next older edge into the same target
    ConversionNode* source;
    ConversionNode* target;
};

// Where the latest convert stopped.
enum class KIVConversionStop {
    None,        // it succeeded, or none ran
    NoNode,      // the configuration's version has no node
    NoPath,      // the latest search does not reach the version
    StartCheck,  // the check of the configuration's own version refused it
    Step,        // a step refused it
    StepCheck,   // the check of the version a step reached refused it
};

struct KIVConversionFailure {
    KIVConversionStop stop = KIVConversionStop::None;
    // The configuration's version (NoNode, NoPath, StartCheck), else the
    // versions of the step.
    std::uint32_t source = 0;
    std::uint32_t target = 0;
    // The step's edge; null for the start check and for the step between
    // resolution-independent versions.
    const ConversionEdge* edge = nullptr;
    // The checker or step that answered false; its failureReason tells why.
    const C_KIVConfigVersionManager* refusedBy = nullptr;
};

class C_KIVConversionGraph : public C_KIVConfigVersionManager {
public:
    C_KIVConversionGraph() = default;
    C_KIVConversionGraph(const C_KIVConversionGraph&) = delete;
    C_KIVConversionGraph& operator=(const C_KIVConversionGraph&) = delete;

    // Attaches a checker to a version's node (replacing an earlier one),
    // making the node when it is new.
    [[nodiscard]] bool addConversionNode(std::uint32_t version, C_KIVConfigVersionManager* checker);
    // An edge from the node of `from` to the node of `to` (made when new);
    // the converter must accept exactly that pair.
    [[nodiscard]] bool addConverter(std::uint32_t from, std::uint32_t to, C_KIVConfigVersionManager* converter);
    // The same with the converter's own source and target versions.
    [[nodiscard]] bool addConverter(C_KIVConfigVersionManager* converter);
    // Serves conversions between resolution-independent versions of one
    // family; not owned, never detached.
    void setResolutionIndependentManager(C_KIVResolutionIndependentManager* manager) {
        resolutionIndependent_ = manager;
    }

    // Hands the capability word to every node's checker, in node order;
    // false at the first node without one.
    [[nodiscard]] bool setDeviceCapabilities(std::uint32_t capabilities) override;
    // The checker of the view's version.
    [[nodiscard]] bool check(C_KIVConfigChameleon& configuration) override;
    // Prepares the path from `from` to `to`: true when `from` reaches `to`.
    // Between resolution-independent versions of one family that no edges
    // join, the resolution-independent manager's step serves.
    [[nodiscard]] bool findConversionPath(std::uint32_t from, std::uint32_t to) override;
    // Prepares the paths of every version that reaches `to`.
    [[nodiscard]] bool findConversionPathTo(std::uint32_t to) override;
    // Converts the view along the path of the latest search.
    [[nodiscard]] bool convert(C_KIVConfigChameleon& configuration) override;
    // Where the latest convert stopped.
    const KIVConversionFailure& lastFailure() const { return failure_; }
    // The nodes the latest search reached (its target included), and their
    // versions in node order.
    std::uint32_t getVersionCount() const override;
    std::uint32_t getVersions(std::uint32_t* out, std::uint32_t capacity) const override;

    std::uint32_t nodeCount() const { return nodeCount_; }
    std::uint32_t edgeCount() const { return m_usedEdges; }
    const ConversionNode& node(std::uint32_t i) const { return nodes_[i]; }
    const ConversionEdge& edge(std::uint32_t i) const { return edges_[i]; }
    std::uint32_t edgeIndex(const ConversionEdge& e) const { return static_cast<std::uint32_t>(&e - edges_); }
    // The node of a version, or null.
    const ConversionNode* findNode(std::uint32_t version) const;
    const C_KIVResolutionIndependentManager* resolutionIndependentManager() const { return resolutionIndependent_; }
    // The edges convert takes from a version along the latest search's
    // marks, at most capacity of them; the number of edges on the path. 0
    // also for a version that is not reached or is the target itself.
    std::uint32_t plannedSteps(std::uint32_t version, const ConversionEdge** out, std::uint32_t capacity) const;

private:
    ConversionNode* lookup(std::uint32_t version);
    ConversionNode* appendNode(std::uint32_t version, C_KIVConfigVersionManager* checker);
    void mark(ConversionNode& target);
    void visit(ConversionNode& node);
    // Whether edges lead from `from` to the other node; the marks stay.
    bool leadsTo(const ConversionNode& from, const ConversionNode& to) const;
    [[nodiscard]] bool convertAlongPath(C_KIVConfigChameleon& configuration, std::uint32_t version,
                                        ConversionNode& start);

    ConversionNode nodes_[KIVConversionGraph_MaxNumberOfNodes] = {};
    ConversionEdge edges_[KIVConversionGraph_MaxNumberOfEdges] = {};
    std::uint32_t nodeCount_ = 0;
    std::uint32_t m_usedEdges = 0;
    C_KIVResolutionIndependentManager* resolutionIndependent_ = nullptr;
    KIVConversionFailure failure_;
};
