/*
 * Rebuilds seeded transport problems and checks the cost, flows, lower bound and pivot count that
 * simplexEMD reports for them, next to small cases with known answers. problem() draws sizes,
 * weights and costs from one random stream, normalise() brings both sides to the same total, and
 * load() hands the result to the solver. A test then calls solve and reads flow, pivots,
 * lowerBound or hitPivotCap. The first argument of solve lets it stop once the cost is below it;
 * the second is an upper bound that can end it before any pivot.
 */
#include "common/share/vcd/detectors/emd_solver.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"

namespace {

// The problem generator of data/emd_reference.py, line for line.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // The plain remainder is part of the sequence: another way to reduce the draw would give
    // problems that no longer fit the stored optima.
    std::uint32_t below(std::uint32_t n) { return static_cast<std::uint32_t>(next() % n); }
};

// Scales the weights to whole numbers that sum to exactly 32767, so supplies and demands balance
// as solve requires. acc carries the remainder of each division to the next weight, and the half
// unit it starts with does the rounding: {1, 1} becomes 16384 and 16383.
std::vector<std::uint32_t> normalise(std::vector<std::uint32_t> weights) {
    std::uint64_t total = 0;
    for (auto w : weights) total += w;
    // All-zero weights, which kind 2 can draw, count as equal; this also keeps the divisor below
    // from being 0.
    if (total == 0) {
        for (auto& w : weights) w = 1;
        total = weights.size();
    }
    std::uint64_t acc = total * 50;
    for (auto& w : weights) {
        acc += std::uint64_t{w} * 3276700;
        const std::uint64_t e = acc / (total * 100);
        acc -= total * e * 100;
        w = static_cast<std::uint32_t>(e);
    }
    return weights;
}

// costs is stored supply by supply: the cost from i to j is at i * t + j.
struct Problem {
    std::uint32_t kind, s, t;
    std::vector<std::uint32_t> supplies, demands;
    std::vector<std::int32_t> costs;
};

// The order of the draws is fixed: sizes, supplies, demands, then costs. One draw more or less
// shifts all that follow, and the stored optimum no longer applies. Kind 3 has the fixed size 6 x
// 192 and draws no sizes.
Problem problem(std::uint64_t seed) {
    SplitMix64 rng{seed};
    Problem p;
    p.kind = static_cast<std::uint32_t>(seed % 4);
    if (p.kind == 3) {
        p.s = 6;
        p.t = 192;
    } else {
        p.s = 1 + rng.below(6);
        p.t = 1 + rng.below(192);
    }
    auto weight = [&]() -> std::uint32_t {
        // Kind 2 spends an extra draw here and makes about a quarter of the weights 0. For the
        // other kinds the test on kind comes first, so no draw is used up.
        if (p.kind == 2 && rng.below(4) == 0) return 0;
        return 1 + rng.below(255);
    };
    std::vector<std::uint32_t> s, t;
    for (std::uint32_t i = 0; i < p.s; ++i) s.push_back(weight());
    for (std::uint32_t j = 0; j < p.t; ++j) t.push_back(weight());
    p.supplies = normalise(s);
    p.demands = normalise(t);
    // Kinds 1 and 2 have just four distinct costs, so many cells tie; the others draw from 0 to
    // 65535.
    const std::int32_t ties[] = {0, 16384, 32768, 65535};
    for (std::uint32_t k = 0; k < p.s * p.t; ++k) {
        if (p.kind == 1) {
            p.costs.push_back(ties[rng.below(4)]);
        } else if (p.kind == 2) {
            p.costs.push_back(static_cast<std::int32_t>(rng.below(4)));
        } else {
            p.costs.push_back(static_cast<std::int32_t>(rng.below(65536)));
        }
    }
    return p;
}

// initialise comes first because it sets the size and puts the costs back to 0. A pivot limit set
// earlier survives it, which the cap tests rely on.
void load(simplexEMD& emd, const Problem& p) {
    ASSERT_TRUE(emd.initialise(p.s, p.t));
    for (std::uint32_t i = 0; i < p.s; ++i) emd.setSupply(i, p.supplies[i]);
    for (std::uint32_t j = 0; j < p.t; ++j) emd.setDemand(j, p.demands[j]);
    for (std::uint32_t i = 0; i < p.s; ++i) {
        for (std::uint32_t j = 0; j < p.t; ++j) emd.setCost(i, j, p.costs[i * p.t + j]);
    }
}

// The flows of a solution meet every supply and demand and cost what solve
// said.
void expectFeasible(const simplexEMD& emd, const Problem& p, std::int64_t cost) {
    std::int64_t total = 0;
    std::vector<std::int64_t> out(p.s), in(p.t);
    for (std::uint32_t i = 0; i < p.s; ++i) {
        for (std::uint32_t j = 0; j < p.t; ++j) {
            const std::int64_t f = emd.flow(i, j);
            EXPECT_GE(f, 0);
            out[i] += f;
            in[j] += f;
            total += f * p.costs[i * p.t + j];
        }
    }
    for (std::uint32_t i = 0; i < p.s; ++i) EXPECT_EQ(out[i], p.supplies[i]);
    for (std::uint32_t j = 0; j < p.t; ++j) EXPECT_EQ(in[j], p.demands[j]);
    EXPECT_EQ(total, cost);
}

TEST(SimplexEMD, FindsTheExactOptimumOfTheReferenceProblems) {
    std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/emd_reference.txt");
    auto emd = std::make_unique<simplexEMD>();
    std::uint64_t seed;
    std::uint32_t s, t, kind;
    std::int64_t optimum;
    int checked = 0;
    std::uint32_t mostPivots = 0;
    while (in >> seed >> s >> t >> kind >> optimum) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        const Problem p = problem(seed);
        ASSERT_EQ(p.s, s);
        ASSERT_EQ(p.t, t);
        load(*emd, p);
        // These arguments switch both shortcuts off: no cost is below 0, and the dearest possible
        // plan, 32767 x 65535 = 2147385345, is still under 2147483647.
        const std::int64_t cost = emd->solve(0, 2147483647);
        EXPECT_EQ(cost, optimum);
        EXPECT_FALSE(emd->hitPivotCap());
        EXPECT_LE(emd->lowerBound(), optimum);
        mostPivots = std::max(mostPivots, emd->pivots());
        if (seed % 50 == 0) expectFeasible(*emd, p, cost);
        ++checked;
    }
    // A data file that is absent or breaks off ends the loop early without an error, so the count
    // is what makes the test fail.
    EXPECT_EQ(checked, 1000);
    EXPECT_GT(mostPivots, 0u);
}

TEST(SimplexEMD, SizeLimits) {
    struct Case {
        std::uint32_t s, t;
        bool accepted;
    };
    // The refused pairs each break one limit alone: 20 x 97 has 1940 cells but 117 nodes, 1 x 384
    // has 385 nodes but 384 cells.
    const Case cases[] = {
        {6, 192, true},    // the colour detector's largest: 198 nodes, 1152 cells
        {20, 96, true},    // 1920 cells
        {20, 97, false},   // 1940 cells
        {1, 383, true},    // 384 nodes
        {1, 384, false},   // 385 nodes
        {0, 5, false},
        {5, 0, false},
    };
    auto emd = std::make_unique<simplexEMD>();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " x " << c.t);
        EXPECT_EQ(emd->initialise(c.s, c.t), c.accepted);
    }
}

TEST(SimplexEMD, RefusesUnequalTotalsAndAnUninitialisedProblem) {
    auto emd = std::make_unique<simplexEMD>();
    EXPECT_EQ(emd->solve(0, 1000), -1);
    ASSERT_TRUE(emd->initialise(2, 2));
    emd->setSupply(0, 5);
    emd->setSupply(1, 5);
    emd->setDemand(0, 5);
    emd->setDemand(1, 4);
    EXPECT_EQ(emd->solve(0, 1000), -1);
    // Correcting the one demand is enough; the refused solve leaves the other values in place.
    emd->setDemand(1, 5);
    EXPECT_EQ(emd->solve(0, 1000), 0);  // all costs 0 after initialise
}

TEST(SimplexEMD, SmallProblemsByHand) {
    auto emd = std::make_unique<simplexEMD>();
    // The north-west corner sends 3 along the dear diagonal; the optimum
    // crosses over.
    ASSERT_TRUE(emd->initialise(2, 2));
    emd->setSupply(0, 3);
    emd->setSupply(1, 3);
    emd->setDemand(0, 3);
    emd->setDemand(1, 3);
    emd->setCost(0, 0, 10);
    emd->setCost(0, 1, 1);
    emd->setCost(1, 0, 1);
    emd->setCost(1, 1, 10);
    // The start plan costs 3 x 10 + 3 x 10 = 60, and a single pivot brings it to 3 x 1 + 3 x 1 =
    // 6.
    EXPECT_EQ(emd->solve(0, 1000000), 6);
    EXPECT_EQ(emd->flow(0, 1), 3);
    EXPECT_EQ(emd->flow(1, 0), 3);
    EXPECT_EQ(emd->pivots(), 1u);

    // One supply: every demand is served from it.
    ASSERT_TRUE(emd->initialise(1, 3));
    emd->setSupply(0, 6);
    for (std::uint32_t j = 0; j < 3; ++j) {
        emd->setDemand(j, 2);
        emd->setCost(0, j, static_cast<std::int32_t>(j + 1));
    }
    // 2 x (1 + 2 + 3) = 12, the only feasible plan.
    EXPECT_EQ(emd->solve(0, 1000000), 12);
}

TEST(SimplexEMD, BoundsAndEarlyStop) {
    const Problem p = problem(3);  // 6 x 192
    auto emd = std::make_unique<simplexEMD>();
    load(*emd, p);
    const std::int64_t optimum = emd->solve(0, 2147483647);
    const std::uint32_t fullPivots = emd->pivots();
    ASSERT_GT(fullPivots, 1u);
    const std::int64_t bound = emd->lowerBound();
    EXPECT_LE(bound, optimum);

    // An upper bound below the dual bound gives the bound without pivoting.
    load(*emd, p);
    // The value returned here is the bound itself, not the cost of a plan.
    EXPECT_EQ(emd->solve(0, bound - 1), bound);
    EXPECT_EQ(emd->pivots(), 0u);

    // Stopping below a cost above the optimum ends the search early with a
    // cost under it.
    load(*emd, p);
    // The limit is a quarter above the optimum, and the result must be strictly below it.
    const std::int64_t early = emd->solve(optimum + (optimum >> 2), 2147483647);
    EXPECT_LT(early, optimum + (optimum >> 2));
    EXPECT_GE(early, optimum);
    EXPECT_LT(emd->pivots(), fullPivots);
}

TEST(SimplexEMD, PivotCapStopsWithTheCostReached) {
    const Problem p = problem(3);  // 6 x 192
    auto emd = std::make_unique<simplexEMD>();
    load(*emd, p);
    const std::int64_t optimum = emd->solve(0, 2147483647);
    EXPECT_LE(emd->pivots(), simplexEMD::pivotsPerNode * (p.s + p.t));
    // With three pivots or fewer the limit of 3 below would not cut the search short.
    ASSERT_GT(emd->pivots(), 3u);

    // Pivots never raise the cost: three cost no more than one.
    std::int64_t afterOne = 0;
    {
        // A solver of its own keeps the limit of 1 away from emd.
        auto probe = std::make_unique<simplexEMD>();
        load(*probe, p);
        probe->setPivotLimit(1);
        afterOne = probe->solve(0, 2147483647);
        EXPECT_TRUE(probe->hitPivotCap());
    }

    traceLogTest::reset();
    traceLogTest::capture();
    emd->setPivotLimit(3);
    load(*emd, p);
    const std::int64_t capped = emd->solve(0, 2147483647);
    EXPECT_TRUE(emd->hitPivotCap());
    EXPECT_EQ(emd->pivots(), 3u);
    EXPECT_GE(capped, optimum);
    EXPECT_LE(capped, afterOne);
    // The whole log is compared, so reaching the cap must write this line once and nothing else.
    EXPECT_EQ(traceLogTest::captured(), "simplexEMD: stopped after 3 pivots\n");
    traceLogTest::reset();
}

// A limit of 0 selects the default of 50 pivots per node, and a larger limit is cut down to it: 5
// x 7 has 12 nodes, so 601 becomes 600 while 599 stands.
TEST(SimplexEMD, DefaultPivotCapIsFiftyPerNode) {
    auto emd = std::make_unique<simplexEMD>();
    struct Case {
        std::uint32_t s, t, limit, cap;
    };
    const Case cases[] = {
        {6, 192, 0, 50 * 198}, {1, 1, 0, 100},     {5, 7, 0, 600},  {5, 7, 600, 600},
        {5, 7, 601, 600},      {5, 7, 599, 599},   {5, 7, 1, 1},    {2, 192, 100000, 50 * 194},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.s << " x " << c.t << " limit " << c.limit);
        ASSERT_TRUE(emd->initialise(c.s, c.t));
        emd->setPivotLimit(c.limit);
        EXPECT_EQ(emd->pivotCap(), c.cap);
    }
    // The cap is the one solve stops at.
    const Problem p = problem(3);
    // Drops the limit left by the last case, so that the full number of pivots is measured.
    emd->setPivotLimit(0);
    load(*emd, p);
    emd->solve(0, 2147483647);
    const std::uint32_t needed = emd->pivots();
    ASSERT_GT(needed, 1u);
    // One pivot short of what the problem needs, so the cap must be hit. needed has to exceed 1,
    // since a limit of 0 would mean the default.
    emd->setPivotLimit(needed - 1);
    load(*emd, p);
    emd->solve(0, 2147483647);
    EXPECT_TRUE(emd->hitPivotCap());
    EXPECT_EQ(emd->pivots(), emd->pivotCap());
}

TEST(SimplexEMD, EqualCostsNeedNoPivot) {
    auto emd = std::make_unique<simplexEMD>();
    ASSERT_TRUE(emd->initialise(6, 192));
    const auto supplies = normalise(std::vector<std::uint32_t>(6, 1));
    const auto demands = normalise(std::vector<std::uint32_t>(192, 1));
    for (std::uint32_t i = 0; i < 6; ++i) emd->setSupply(i, supplies[i]);
    for (std::uint32_t j = 0; j < 192; ++j) emd->setDemand(j, demands[j]);
    for (std::uint32_t i = 0; i < 6; ++i) {
        for (std::uint32_t j = 0; j < 192; ++j) emd->setCost(i, j, 7);
    }
    // With equal costs any feasible plan costs 7 x 32767, so the start plan is already optimal.
    EXPECT_EQ(emd->solve(0, 2147483647), 7 * 32767);
    EXPECT_EQ(emd->pivots(), 0u);
}

}  // namespace
