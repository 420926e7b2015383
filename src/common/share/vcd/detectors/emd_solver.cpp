/*
 * Finds the cheapest way to move supplies to demands by keeping the flows on a spanning tree and
 * exchanging one edge at a time. Nodes are numbered supplies first, then demands, and each node
 * but the root holds the flow on the edge to its parent. Call initialise, then set weights and
 * costs, then solve; flow() afterwards reads the tree that solve left. Inside solve, potentials
 * derived from the tree price the cells off it, the most negative cell enters through pivot, and
 * the potentials are computed again.
 */
#include "common/share/vcd/detectors/emd_solver.h"

#include <algorithm>

#include "common/foundation/trace_log.h"

bool simplexEMD::initialise(std::uint32_t supplies, std::uint32_t demands) {
    // The 64-bit product also refuses sizes whose 32-bit sum wraps round. A refusal leaves the
    // previous problem in place.
    if (supplies == 0 || demands == 0 || supplies + demands > maxNodes ||
        std::uint64_t{supplies} * demands > maxCells) {
        return false;
    }
    supplies_ = supplies;
    demands_ = demands;
    for (std::uint32_t n = 0; n < supplies + demands; ++n) {
        nodes_[n] = Node{none, 0, 0, 0, static_cast<std::uint8_t>(n < supplies ? 1 : 2), 0};
    }
    std::fill(costs_, costs_ + supplies * demands, 0);
    pivots_ = 0;
    hitCap_ = false;
    stamp_ = 0;
    return true;
}

std::uint32_t simplexEMD::newStamp() {
    // Marks count as set only when they equal the current stamp, which saves clearing them before
    // each walk. When the counter wraps to 0 the old marks are wiped, or they could match a new
    // stamp.
    if (++stamp_ == 0) {
        for (std::uint32_t k = 0; k < supplies_ + demands_; ++k) nodes_[k].mark = 0;
        stamp_ = 1;
    }
    return stamp_;
}

std::int64_t simplexEMD::edgeCost(std::uint32_t n, std::uint32_t m) const {
    // Costs lie in rows by supply, so the supply index has to be found first. With 2 supplies and
    // 3 demands, nodes 4 and 1 mean supply 1 and demand 2: costs_[5].
    return isSupply(n) ? costs_[n * demands_ + (m - supplies_)] : costs_[m * demands_ + (n - supplies_)];
}

std::int64_t simplexEMD::flow(std::uint32_t i, std::uint32_t j) const {
    const std::uint32_t d = supplies_ + j;
    // An edge is stored at whichever end is the child, and pivots can reverse that, so both ends
    // are tried.
    if (nodes_[d].parent == i) return nodes_[d].flow;
    if (nodes_[i].parent == d) return nodes_[i].flow;
    return 0;
}

std::int64_t simplexEMD::lowerBound() {
    const std::uint32_t n = supplies_ + demands_;
    for (std::uint32_t k = 0; k < n; ++k) order_[k] = k;
    // Key weight x 65536 + index, ascending; taken from the heaviest down.
    std::sort(order_, order_ + n, [&](std::uint32_t a, std::uint32_t b) {
        const std::uint64_t ka = std::uint64_t{nodes_[a].weight} << 16 | a;
        const std::uint64_t kb = std::uint64_t{nodes_[b].weight} << 16 | b;
        return ka < kb;
    });
    constexpr std::int64_t unset = -32767;
    const std::uint32_t set = newStamp();
    std::int64_t bound = 0;
    for (std::uint32_t k = n; k-- > 0;) {
        const std::uint32_t node = order_[k];
        std::int64_t p = 32767;
        const std::uint32_t first = isSupply(node) ? supplies_ : 0;
        const std::uint32_t last = isSupply(node) ? n : supplies_;
        for (std::uint32_t other = first; other < last; ++other) {
            const std::int64_t q = nodes_[other].mark == set ? nodes_[other].potential : unset;
            // Each potential is the largest that keeps p + q within the cost of every cell to a
            // node already set, so the weighted sum cannot exceed the least cost when the totals
            // agree. One supply and one demand of weight 5 at cost 3 get 32767 and -32764, a bound
            // of 15.
            p = std::min(p, edgeCost(node, other) - q);
        }
        nodes_[node].potential = p;
        nodes_[node].mark = set;
        bound += p * nodes_[node].weight;
    }
    return bound;
}

void simplexEMD::buildInitialTree() {
    // North-west corner: a staircase of S + T - 1 cells from (0, 0); each
    // step brings in one new node, hung from the other node of its cell.
    std::int64_t restS[maxNodes];
    std::int64_t restD[maxNodes];
    for (std::uint32_t i = 0; i < supplies_; ++i) restS[i] = nodes_[i].weight;
    for (std::uint32_t j = 0; j < demands_; ++j) restD[j] = nodes_[supplies_ + j].weight;
    std::uint32_t s = 0, d = 0;
    auto give = [&](std::uint32_t node) {
        const std::int64_t f = std::min(restS[s], restD[d]);
        restS[s] -= f;
        restD[d] -= f;
        nodes_[node].flow = f;
    };
    nodes_[0].parent = none;
    nodes_[0].flow = 0;
    nodes_[supplies_].parent = 0;
    give(supplies_);
    for (std::uint32_t k = 2; k < supplies_ + demands_; ++k) {
        // Supplies 5, 3 and demands 4, 4 give flows 4 and 1 from supply 0, then 3 from supply 1.
        // When a supply and a demand run out together the next cell gets flow 0 but still joins
        // the tree, which needs its S + T - 1 edges.
        const bool nextSupply = s + 1 < supplies_ && (restS[s] == 0 || d + 1 == demands_);
        std::uint32_t node;
        if (nextSupply) {
            ++s;
            node = s;
            nodes_[node].parent = supplies_ + d;
        } else {
            ++d;
            node = supplies_ + d;
            nodes_[node].parent = s;
        }
        give(node);
    }
}

void simplexEMD::computePotentials() {
    // Each node's potential follows from its parent's: u + v = cost on
    // every tree edge, the root at 0. Nodes are filled root-first along the
    // chain of parents not yet done.
    const std::uint32_t n = supplies_ + demands_;
    const std::uint32_t done = newStamp();
    for (std::uint32_t k = 0; k < n; ++k) {
        std::uint32_t length = 0;
        std::uint32_t node = k;
        while (nodes_[node].mark != done && nodes_[node].parent != none) {
            path_[length++] = node;
            node = nodes_[node].parent;
        }
        if (nodes_[node].mark != done) {  // the root
            nodes_[node].potential = 0;
            nodes_[node].mark = done;
        }
        while (length > 0) {
            const std::uint32_t child = path_[--length];
            const std::uint32_t parent = nodes_[child].parent;
            // A child at cost 7 below the root gets 7, and its own child at cost 4 gets -3.
            nodes_[child].potential = edgeCost(child, parent) - nodes_[parent].potential;
            nodes_[child].mark = done;
        }
    }
}

std::int64_t simplexEMD::treeCost() const {
    std::int64_t total = 0;
    for (std::uint32_t k = 0; k < supplies_ + demands_; ++k) {
        if (nodes_[k].parent != none) total += nodes_[k].flow * edgeCost(k, nodes_[k].parent);
    }
    return total;
}

void simplexEMD::pivot(std::uint32_t supply, std::uint32_t demand) {
    const std::uint32_t a = supply;
    const std::uint32_t b = supplies_ + demand;
    // The common ancestor: mark a's chain, climb from b to the first mark.
    const std::uint32_t onA = newStamp();
    for (std::uint32_t node = a; node != none; node = nodes_[node].parent) nodes_[node].mark = onA;
    std::uint32_t top = b;
    while (nodes_[top].mark != onA) top = nodes_[top].parent;

    // Around the cycle a -> b -> ... -> top -> ... -> a the edges at both
    // ends lose flow, then gain and lose by turns. The leaving edge is the
    // first smallest losing edge, a's side first.
    std::uint32_t leaving = none;
    bool leavingOnA = true;
    std::int64_t theta = 0;
    auto scan = [&](std::uint32_t from, bool sideA) {
        bool loses = true;
        for (std::uint32_t node = from; node != top; node = nodes_[node].parent) {
            // Only losing edges can leave. The smallest of their flows becomes theta, so no flow
            // turns negative in the shift. Theta may be 0; the pivot then changes the tree but not
            // the cost.
            if (loses && (leaving == none || nodes_[node].flow < theta)) {
                leaving = node;
                leavingOnA = sideA;
                theta = nodes_[node].flow;
            }
            loses = !loses;
        }
    };
    scan(a, true);
    scan(b, false);
    auto shift = [&](std::uint32_t from) {
        bool loses = true;
        for (std::uint32_t node = from; node != top; node = nodes_[node].parent) {
            nodes_[node].flow += loses ? -theta : theta;
            loses = !loses;
        }
    };
    shift(a);
    shift(b);

    // Re-hang: reverse the parent links from the entering end up to the
    // leaving edge, which is dropped; the entering edge carries theta.
    std::uint32_t node = leavingOnA ? a : b;
    std::uint32_t previous = leavingOnA ? b : a;
    std::int64_t previousFlow = theta;
    for (;;) {
        // The old link and flow are saved before being overwritten, as each flow moves to the
        // other end of its reversed edge. If a, x, y is the chain and y leaves, a hangs from b
        // with theta, x from a with a's flow, and y from x with x's flow. This must follow the
        // shift, which walks the old links.
        const std::uint32_t next = nodes_[node].parent;
        const std::int64_t nextFlow = nodes_[node].flow;
        nodes_[node].parent = previous;
        nodes_[node].flow = previousFlow;
        if (node == leaving) break;
        previous = node;
        previousFlow = nextFlow;
        node = next;
    }
}

std::uint32_t simplexEMD::pivotCap() const {
    const std::uint32_t cap = pivotsPerNode * (supplies_ + demands_);
    return pivotLimit_ != 0 && pivotLimit_ < cap ? pivotLimit_ : cap;
}

std::int64_t simplexEMD::solve(std::int64_t stopBelow, std::int64_t upperBound) {
    pivots_ = 0;
    hitCap_ = false;
    if (supplies_ == 0) return -1;
    std::int64_t totalS = 0, totalD = 0;
    for (std::uint32_t i = 0; i < supplies_; ++i) totalS += nodes_[i].weight;
    for (std::uint32_t j = 0; j < demands_; ++j) totalD += nodes_[supplies_ + j].weight;
    if (totalS != totalD) return -1;
    // Clearing the tree first makes flow() return 0 throughout if the bound ends the solve early.
    for (std::uint32_t k = 0; k < supplies_ + demands_; ++k) {
        nodes_[k].parent = none;
        nodes_[k].flow = 0;
    }

    const std::int64_t bound = lowerBound();
    if (upperBound < bound) return bound;

    buildInitialTree();
    // Replaces the potentials left by lowerBound, which do not belong to this tree.
    computePotentials();
    std::int64_t total = treeCost();
    if (total < stopBelow) return total;

    const std::uint32_t cap = pivotCap();
    // Makes the first search start at row 0.
    std::uint32_t lastRow = supplies_ - 1;
    for (;;) {
        // Most negative reduced cost, rows taken cyclically after the row of
        // the last pivot; the first found wins a tie.
        std::int64_t best = 0;
        std::uint32_t bestRow = none, bestColumn = none;
        for (std::uint32_t r = 0; r < supplies_; ++r) {
            const std::uint32_t row = (lastRow + 1 + r) % supplies_;
            const std::int64_t u = nodes_[row].potential;
            const std::int32_t* costRow = costs_ + row * demands_;
            for (std::uint32_t column = 0; column < demands_; ++column) {
                // The change in total cost per unit sent through this cell: cost 4 with potentials
                // 3 and 6 gives -5, so a theta of 2 saves 10.
                const std::int64_t reduced = costRow[column] - u - nodes_[supplies_ + column].potential;
                if (reduced < best) {
                    best = reduced;
                    bestRow = row;
                    bestColumn = column;
                }
            }
        }
        // With no negative reduced cost left, the tree is optimal. Testing this before the cap
        // means that an optimum reached on the last permitted pivot is not reported as a capped
        // solve.
        if (bestRow == none) break;
        if (pivots_ == cap) {
            hitCap_ = true;
            if (traceLogEnabled()) traceLogPrintf("simplexEMD: stopped after %u pivots\n", pivots_);
            break;
        }
        pivot(bestRow, bestColumn);
        ++pivots_;
        lastRow = bestRow;
        computePotentials();
        total = treeCost();
        if (total < stopBelow) break;
    }
    return total;
}
