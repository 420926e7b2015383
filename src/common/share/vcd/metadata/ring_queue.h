#pragma once
// A queue of polymorphic items copied into one byte buffer. Every node is a
// 24-byte header followed by a copy of the item made with the item's own
// objectSize and copyTo, so items of different classes share the buffer and
// nothing is allocated after the buffer itself. New nodes go behind the last
// one, wrapping to the buffer start when the end is reached; they never
// overlap the first node.

#include <cstdint>

#include "common/foundation/tracked_memory.h"

struct C_RingQueueNode {
    std::uint32_t size;  // bytes of the item copy
    std::uint32_t key;   // the owner's tag for the item (a detector id)
    C_RingQueueNode* next;
    C_RingQueueNode* previous;

    void* item() { return this + 1; }
};
static_assert(sizeof(void*) != 8 || sizeof(C_RingQueueNode) == 24);

// The placement, common to every item type.
class C_RingQueueBase {
public:
    static constexpr std::uint32_t headerSize = sizeof(C_RingQueueNode);
    // Nodes start on multiples of 8, so items of up to 8-byte alignment fit.
    static constexpr std::uint32_t alignment = 8;

    C_RingQueueBase() = default;
    C_RingQueueBase(const C_RingQueueBase&) = delete;
    C_RingQueueBase& operator=(const C_RingQueueBase&) = delete;

    std::uint32_t count() const { return count_; }
    std::uint32_t capacity() const { return capacity_; }
    C_RingQueueNode* firstNode() const { return first_; }
    C_RingQueueNode* lastNode() const { return last_; }
    // Bytes a node for an item of `size` bytes takes.
    static std::uint32_t nodeSize(std::uint32_t size);

protected:
    // Room for a node of an item of `size` bytes, or null; nothing changes.
    C_RingQueueNode* place(std::uint32_t size) const;
    void linkLast(C_RingQueueNode* node, std::uint32_t size, std::uint32_t key);
    void unlinkFirst();
    void forget();

    C_RingQueueNode* first_ = nullptr;
    C_RingQueueNode* last_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint8_t* buffer_ = nullptr;
    std::uint32_t capacity_ = 0;
};

// T has objectSize(), copyTo(memory) returning T* and a virtual destructor.
template <typename T>
class C_RingQueue : public C_RingQueueBase {
public:
    ~C_RingQueue() { clear(); }

    static T* itemOf(C_RingQueueNode* node) { return node == nullptr ? nullptr : static_cast<T*>(node->item()); }
    static C_RingQueueNode* nodeOf(const T* item) {
        return reinterpret_cast<C_RingQueueNode*>(
                   const_cast<unsigned char*>(reinterpret_cast<const unsigned char*>(item))) -
               1;
    }

    // A copy of item behind the last node, or null (nothing changed) when
    // there is no room.
    T* push(const T& item, std::uint32_t key = 0) { return pushSized(item, item.objectSize(), key); }
    // push for a caller that has asked the item's objectSize already.
    T* pushSized(const T& item, std::uint32_t size, std::uint32_t key = 0) {
        C_RingQueueNode* node = place(size);
        if (node == nullptr) return nullptr;
        T* copy = item.copyTo(node->item());
        linkLast(node, size, key);
        return copy;
    }
    // Puts item in place of the copy in node; false (nothing changed) unless
    // it has the same size.
    T* replace(C_RingQueueNode* node, const T& item, std::uint32_t key) {
        if (node == nullptr || item.objectSize() != node->size) return nullptr;
        itemOf(node)->~T();
        node->key = key;
        return item.copyTo(node->item());
    }
    void popFront() {
        if (first_ == nullptr) return;
        itemOf(first_)->~T();
        unlinkFirst();
    }
    // Moves the first item out: copies it into memory (at least its size
    // bytes, aligned for T), removes it from the queue and returns the copy,
    // which the caller destroys. Null, the queue unchanged, when the queue is
    // empty or the item needs more than `size` bytes. Whatever is pushed
    // while the caller handles the copy goes behind the rest, so handling
    // every item this way, each followed by the same loop, is depth-first
    // and ends.
    T* takeFirst(void* memory, std::uint32_t size) {
        if (first_ == nullptr || first_->size > size) return nullptr;
        T* const item = itemOf(first_);
        T* const copy = item->copyTo(memory);
        item->~T();
        unlinkFirst();
        return copy;
    }
    // Destroys every copy; the buffer stays.
    void clear() {
        for (C_RingQueueNode* n = first_; n != nullptr; n = n->next) itemOf(n)->~T();
        forget();
    }

    T* first() const { return itemOf(first_); }
    T* next(const T* item) const { return item == nullptr ? nullptr : itemOf(nodeOf(item)->next); }
};

// A ring queue that owns its buffer.
template <typename T>
class C_DynamicRingQueue : public C_RingQueue<T> {
public:
    C_DynamicRingQueue() = default;
    ~C_DynamicRingQueue() {
        this->clear();
        trackedFree("src/common/share/vcd/ring_queue.h", __LINE__, this->buffer_);
    }
    // The buffer of `capacity` bytes (tracked); false, the queue as it was,
    // when it cannot be had. A queue that has a buffer is cleared first.
    [[nodiscard]] bool allocate(std::uint32_t capacity) {
        void* block = trackedAlloc("src/common/share/vcd/ring_queue.h", __LINE__, capacity, this->alignment);
        if (block == nullptr) return false;
        this->clear();
        trackedFree("src/common/share/vcd/ring_queue.h", __LINE__, this->buffer_);
        this->buffer_ = static_cast<std::uint8_t*>(block);
        this->capacity_ = capacity;
        return true;
    }
};
