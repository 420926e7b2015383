#pragma once
// The ring of copied events that a before-rule and a passed-event node keep
// inside themselves. Nodes are placed downward from the end of the buffer,
// each a 24-byte head followed by the event's own copy; when there is no
// room the owner drops the oldest node and tries again. An analytics event
// takes 80 bytes, so the ring holds 256 of them.

#include <cstdint>

#include "common/share/evtmgr/event_ifc.h"

class C_RuleEventRing {
public:
    static constexpr std::uint32_t bufferSize = 20480;

    struct Node {
        std::uint32_t size;  // bytes of the event copy
        std::uint32_t reserved;
        Node* newer;
        Node* older;
        C_Event* event() { return reinterpret_cast<C_Event*>(this + 1); }
        const C_Event* event() const { return reinterpret_cast<const C_Event*>(this + 1); }
    };
    static_assert(sizeof(void*) != 8 || sizeof(Node) == 24);
    static constexpr std::uint32_t headSize = sizeof(Node);

    C_RuleEventRing() = default;
    C_RuleEventRing(const C_RuleEventRing&) = delete;
    C_RuleEventRing& operator=(const C_RuleEventRing&) = delete;

    // Bytes a node for this event takes.
    static std::uint32_t nodeSize(const C_Event& event);

    // Places a copy as the newest node; false (nothing changed) when there is
    // no room beside the stored nodes or the event cannot fit at all.
    [[nodiscard]] bool tryPush(const C_Event& event);
    void dropOldest();
    void clear();

    std::uint32_t count() const { return count_; }
    Node* newest() const { return newest_; }
    Node* oldest() const { return oldest_; }

private:
    std::uint8_t* begin() { return buffer_; }
    std::uint8_t* end() { return buffer_ + bufferSize; }
    Node* place(std::uint32_t need);

    Node* newest_ = nullptr;
    Node* oldest_ = nullptr;
    std::uint32_t count_ = 0;
    alignas(8) std::uint8_t buffer_[bufferSize];
};
