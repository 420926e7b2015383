#pragma once
// A list of at most 35 elements whose nodes live in the record itself: the
// count, first and last links (an empty list links to its own sentinel), the
// sentinel, the nodes and a chain of free nodes, each holding the position of
// the next.

#include <cstdint>
#include <cstring>

namespace QXUT {

template <class T, int Capacity = 35>
struct NodePoolList {
    static constexpr std::int32_t sentinel = -1;
    struct Node {
        T value{};
        std::int32_t prev = sentinel;
        std::int32_t next = sentinel;
    };

    std::int32_t count = 0;
    std::int32_t first = sentinel;
    std::int32_t last = sentinel;
    Node sentinelNode;
    Node nodes[Capacity];
    std::int32_t freeHead = 0;

    void init() {
        count = 0;
        first = last = sentinel;
        sentinelNode.prev = sentinelNode.next = sentinel;
        for (int i = 0; i < Capacity; ++i) {
            nodes[i].prev = sentinel;
            nodes[i].next = i + 1 < Capacity ? i + 1 : sentinel;
        }
        freeHead = 0;
    }

    // False when all nodes are taken.
    [[nodiscard]] bool pushBack(const T& value) {
        if (freeHead == sentinel) return false;
        std::int32_t n = freeHead;
        freeHead = nodes[n].next;
        nodes[n].value = value;
        nodes[n].prev = last;
        nodes[n].next = sentinel;
        if (last == sentinel) first = n; else nodes[last].next = n;
        last = n;
        ++count;
        return true;
    }
};

// A record holding a list and 32 further bytes, which initialisation clears too.
template <class T, int Capacity = 35>
struct NodePoolRecord {
    NodePoolList<T, Capacity> list;
    unsigned char extra[32] = {};
    void init() {
        list.init();
        std::memset(extra, 0, sizeof extra);
    }
};

}  // namespace QXUT
