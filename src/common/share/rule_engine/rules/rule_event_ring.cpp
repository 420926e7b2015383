/*
 * Keeps copied events in one fixed buffer, linked from oldest to newest. A push places its node
 * just below the newest and wraps to the buffer's end when the space beneath is too small. Free
 * space is worked out from the two end nodes alone, so nodes must leave in the order they came.
 */
#include "common/share/rule_engine/rules/rule_event_ring.h"

namespace {
std::uint8_t* bytes(C_RuleEventRing::Node* node) { return reinterpret_cast<std::uint8_t*>(node); }
std::uint8_t* endOf(C_RuleEventRing::Node* node) { return bytes(node) + C_RuleEventRing::headSize + node->size; }
}  // namespace

std::uint32_t C_RuleEventRing::nodeSize(const C_Event& event) {
    return (headSize + event.objectSize() + 7u) & ~7u;
}

C_RuleEventRing::Node* C_RuleEventRing::place(std::uint32_t need) {
    if (need > bufferSize) return nullptr;
    if (newest_ == nullptr) return reinterpret_cast<Node*>(end() - need);
    const std::uint8_t* const oldestEnd = endOf(oldest_);
    const std::uint32_t below = static_cast<std::uint32_t>(bytes(newest_) - begin());
    // A lone node counts as not wrapped. With 256 nodes of 80 bytes, below is 0 and top, at 20400,
    // lies under the oldest's end at 20480, so placing fails; after one drop that end is 20400 and
    // the node fits.
    if (bytes(newest_) <= bytes(oldest_)) {
        // Not wrapped: below the newest, else from the end down to the oldest.
        if (need <= below) return reinterpret_cast<Node*>(bytes(newest_) - need);
        std::uint8_t* const top = end() - need;
        return top >= oldestEnd ? reinterpret_cast<Node*>(top) : nullptr;
    }
    // Wrapped: between the oldest's end and the newest.
    if (need > below) return nullptr;
    std::uint8_t* const c = bytes(newest_) - need;
    return c >= oldestEnd ? reinterpret_cast<Node*>(c) : nullptr;
}

bool C_RuleEventRing::tryPush(const C_Event& event) {
    const std::uint32_t need = nodeSize(event);
    Node* node = place(need);
    if (node == nullptr) return false;
    node->size = need - headSize;
    node->reserved = 0;
    node->newer = nullptr;
    node->older = newest_;
    event.copyTo(node->event());
    if (newest_ != nullptr) newest_->newer = node;
    newest_ = node;
    if (oldest_ == nullptr) oldest_ = node;
    ++count_;
    return true;
}

void C_RuleEventRing::dropOldest() {
    if (oldest_ == nullptr) return;
    Node* const next = oldest_->newer;
    // The copy was built in place, so its destructor is called by hand.
    oldest_->event()->~C_Event();
    oldest_ = next;
    if (next != nullptr) {
        next->older = nullptr;
    } else {
        newest_ = nullptr;
    }
    --count_;
}

void C_RuleEventRing::clear() {
    while (oldest_ != nullptr) dropOldest();
}
