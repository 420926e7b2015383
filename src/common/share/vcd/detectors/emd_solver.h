#pragma once
// Earth Mover's Distance by the transportation simplex on a spanning tree:
// S supplies, T demands with equal totals, and an integer cost per
// (supply, demand) cell. The work area is fixed (one per world state) and
// nothing is allocated.

#include <cstdint>

class simplexEMD {
public:
    static constexpr std::uint32_t maxNodes = 384;   // S + T
    static constexpr std::uint32_t maxCells = 1920;  // S x T
    // Pivots per solve at most, per node: degenerate bases can cycle.
    static constexpr std::uint32_t pivotsPerNode = 50;

    // False for sizes beyond the work area (or 0); else clears weights,
    // costs and flows for a problem of S supplies and T demands.
    [[nodiscard]] bool initialise(std::uint32_t supplies, std::uint32_t demands);

    void setSupply(std::uint32_t i, std::uint32_t weight) { nodes_[i].weight = weight; }
    void setDemand(std::uint32_t j, std::uint32_t weight) { nodes_[supplies_ + j].weight = weight; }
    void setCost(std::uint32_t i, std::uint32_t j, std::int32_t cost) { costs_[i * demands_ + j] = cost; }
    std::int32_t cost(std::uint32_t i, std::uint32_t j) const { return costs_[i * demands_ + j]; }

    // The least total cost (sum of flow x cost) of moving the supplies to the
    // demands. Returns the lower bound at once when upperBound lies below it,
    // and the cost reached as soon as it falls below stopBelow, or after the
    // pivot cap (50 per node). -1 when not initialised or when the totals
    // differ.
    std::int64_t solve(std::int64_t stopBelow, std::int64_t upperBound);

    // The dual bound that solve tests against upperBound.
    std::int64_t lowerBound();

    // A lower pivot cap than 50 per node (0: the default); kept across
    // initialise.
    void setPivotLimit(std::uint32_t limit) { pivotLimit_ = limit; }
    // The cap the next solve stops at: 50 per node, or the lower limit set.
    std::uint32_t pivotCap() const;

    std::uint32_t supplies() const { return supplies_; }
    std::uint32_t demands() const { return demands_; }
    // Pivots of the last solve, and whether it stopped at the cap.
    std::uint32_t pivots() const { return pivots_; }
    bool hitPivotCap() const { return hitCap_; }
    // Flow of the solution from supply i to demand j (0 off the tree).
    std::int64_t flow(std::uint32_t i, std::uint32_t j) const;

private:
    static constexpr std::uint32_t none = 0xFFFFFFFFu;

    struct Node {
        std::uint32_t parent;  // none for the root
        std::int64_t flow;     // on the edge to the parent
        std::int64_t potential;
        std::uint32_t weight;
        std::uint8_t kind;  // 1 supply, 2 demand
        std::uint32_t mark;
    };

    // A mark value no node holds yet.
    std::uint32_t newStamp();
    bool isSupply(std::uint32_t n) const { return n < supplies_; }
    // Cost of the edge between node n and node m (one supply, one demand).
    std::int64_t edgeCost(std::uint32_t n, std::uint32_t m) const;
    void buildInitialTree();
    void computePotentials();
    std::int64_t treeCost() const;
    void pivot(std::uint32_t supply, std::uint32_t demand);

    std::uint32_t supplies_ = 0;
    std::uint32_t demands_ = 0;
    std::uint32_t pivots_ = 0;
    std::uint32_t pivotLimit_ = 0;
    bool hitCap_ = false;
    std::uint32_t stamp_ = 0;
    std::int32_t costs_[maxCells] = {};
    Node nodes_[maxNodes] = {};
    std::uint32_t order_[maxNodes] = {};  // node lists: sort order, paths
    std::uint32_t path_[maxNodes] = {};
};
