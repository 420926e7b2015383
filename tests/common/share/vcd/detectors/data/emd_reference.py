#!/usr/bin/python3
"""Exact optima of random transportation problems for the EMD solver,
solved by networkx's network simplex (Debian's python3-networkx).

Each problem is made from its seed by the generator below, which
emd_solver_test.cpp repeats line for line; the table holds only
  SEED S T KIND OPTIMUM
Sizes are those of the colour detector: S = 1..6 supplies, T = 1..192
demands, both sides normalised to 32767 with the remainder carried.
Kinds: 0 costs 0..65535; 1 costs from {0, 16384, 32768, 65535} (many ties);
2 costs 0..3 and a quarter of the weights 0 (highly degenerate);
3 S = 6, T = 192 (the largest problem) with costs 0..65535.
Run: /usr/bin/python3 emd_reference.py > emd_reference.txt
"""
import networkx as nx

MASK = (1 << 64) - 1


class SplitMix64:
    def __init__(self, seed):
        self.state = seed & MASK

    def next(self):
        self.state = (self.state + 0x9E3779B97F4A7C15) & MASK
        z = self.state
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & MASK
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & MASK
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n


def normalise(weights):
    total = sum(weights)
    if total == 0:
        weights = [1] * len(weights)
        total = len(weights)
    acc = total * 50
    out = []
    for w in weights:
        acc += w * 3276700
        e = acc // (total * 100)
        acc -= total * e * 100
        out.append(e)
    return out


def problem(seed):
    rng = SplitMix64(seed)
    kind = seed % 4
    if kind == 3:
        s, t = 6, 192
    else:
        s, t = 1 + rng.below(6), 1 + rng.below(192)
    def weight():
        if kind == 2 and rng.below(4) == 0:
            return 0
        return 1 + rng.below(255)
    supplies = normalise([weight() for _ in range(s)])
    demands = normalise([weight() for _ in range(t)])
    ties = [0, 16384, 32768, 65535]
    costs = []
    for _ in range(s * t):
        if kind == 1:
            costs.append(ties[rng.below(4)])
        elif kind == 2:
            costs.append(rng.below(4))
        else:
            costs.append(rng.below(65536))
    return kind, s, t, supplies, demands, costs


def optimum(s, t, supplies, demands, costs):
    g = nx.DiGraph()
    for i in range(s):
        g.add_node(("s", i), demand=-supplies[i])
    for j in range(t):
        g.add_node(("t", j), demand=demands[j])
    for i in range(s):
        for j in range(t):
            g.add_edge(("s", i), ("t", j), weight=costs[i * t + j])
    cost, _ = nx.network_simplex(g)
    return cost


def main():
    for seed in range(1, 1001):
        kind, s, t, supplies, demands, costs = problem(seed)
        assert sum(supplies) == 32767 and sum(demands) == 32767
        print(seed, s, t, kind, optimum(s, t, supplies, demands, costs))


main()
