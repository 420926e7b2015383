#include "common/share/vcd/metadata/ring_queue.h"

std::uint32_t C_RingQueueBase::nodeSize(std::uint32_t size) {
    const std::uint64_t bytes = std::uint64_t{headerSize} + size;
    const std::uint64_t rounded = (bytes + alignment - 1) / alignment * alignment;
    return rounded > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(rounded);
}

C_RingQueueNode* C_RingQueueBase::place(std::uint32_t size) const {
    if (buffer_ == nullptr) return nullptr;
    const std::uint64_t bytes = nodeSize(size);
    std::uint8_t* const begin = buffer_;
    std::uint8_t* const end = buffer_ + capacity_;
    if (first_ == nullptr) {
        return bytes <= capacity_ ? reinterpret_cast<C_RingQueueNode*>(begin) : nullptr;
    }
    auto* const first = reinterpret_cast<std::uint8_t*>(first_);
    std::uint8_t* const after = reinterpret_cast<std::uint8_t*>(last_) + nodeSize(last_->size);
    if (after <= first) {  // wrapped: the free run ends at the first node
        return bytes <= static_cast<std::uint64_t>(first - after) ? reinterpret_cast<C_RingQueueNode*>(after) : nullptr;
    }
    if (bytes <= static_cast<std::uint64_t>(end - after)) return reinterpret_cast<C_RingQueueNode*>(after);
    return bytes <= static_cast<std::uint64_t>(first - begin) ? reinterpret_cast<C_RingQueueNode*>(begin) : nullptr;
}

void C_RingQueueBase::linkLast(C_RingQueueNode* node, std::uint32_t size, std::uint32_t key) {
    node->size = size;
    node->key = key;
    node->next = nullptr;
    node->previous = last_;
    if (last_ != nullptr) {
        last_->next = node;
    } else {
        first_ = node;
    }
    last_ = node;
    ++count_;
}

void C_RingQueueBase::unlinkFirst() {
    C_RingQueueNode* const next = first_->next;
    if (next != nullptr) {
        next->previous = nullptr;
    } else {
        last_ = nullptr;
    }
    first_ = next;
    --count_;
}

void C_RingQueueBase::forget() {
    first_ = nullptr;
    last_ = nullptr;
    count_ = 0;
}
