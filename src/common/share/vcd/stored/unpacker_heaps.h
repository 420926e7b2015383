#pragma once
// The collections of the unpacker of stored metadata: a first-in first-out
// queue and a binary min-heap (both with a first block of slots inside the
// object, growing in blocks of tracked memory), a view of one decoded track
// as a collection of its points, and the merger that gives the items of many
// collections as one stream in key order.

#include <cstdint>
#include <cstring>
#include <new>

#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/stored/unpacker_items.h"

template <typename T>
class IHeap {
public:
    virtual ~IHeap() = default;
    virtual std::uint32_t size() const = 0;
    // Only while size() > 0.
    virtual T top() const = 0;
    virtual void pop() = 0;
    // False when no room can be had; the value is not taken.
    [[nodiscard]] virtual bool push(T value) = 0;
};

// Slots 0..capacity-1: the first n inside, the rest in one tracked array
// that grows by whole blocks of n.
template <typename T, std::uint32_t N>
class SlotBlocks {
public:
    SlotBlocks() = default;
    SlotBlocks(const SlotBlocks&) = delete;
    SlotBlocks& operator=(const SlotBlocks&) = delete;
    ~SlotBlocks() { clear(); }

    T& operator[](std::uint32_t i) { return i < N ? first_[i] : more_[i - N]; }
    const T& operator[](std::uint32_t i) const { return i < N ? first_[i] : more_[i - N]; }
    std::uint32_t capacity() const { return N + moreCapacity_; }
    // Room for at least count slots; false when the memory cannot be had.
    [[nodiscard]] bool reserve(std::uint32_t count) {
        if (count <= capacity()) return true;
        std::uint32_t wanted = moreCapacity_ == 0 ? N : 2 * moreCapacity_;
        while (N + wanted < count) wanted *= 2;
        void* block = trackedAlloc("src/common/share/vcd/unpacker_heaps", __LINE__, sizeof(T) * wanted, alignof(T));
        if (block == nullptr) return false;
        T* more = static_cast<T*>(block);
        if (more_ != nullptr) std::memcpy(static_cast<void*>(more), more_, sizeof(T) * moreCapacity_);
        release();
        more_ = more;
        moreCapacity_ = wanted;
        return true;
    }
    // Gives the further blocks back.
    void clear() {
        release();
        more_ = nullptr;
        moreCapacity_ = 0;
    }

private:
    void release() {
        if (more_ != nullptr) trackedFree("src/common/share/vcd/unpacker_heaps", __LINE__, more_);
    }
    T first_[N] = {};
    T* more_ = nullptr;
    std::uint32_t moreCapacity_ = 0;
};

// First in, first out, despite its name: entries of one kind arrive in time
// order.
template <typename T, std::uint32_t N>
class ListHeap final : public IHeap<T> {
public:
    std::uint32_t size() const override { return tail_ - head_; }
    T top() const override { return slots_[head_]; }
    void pop() override {
        if (head_ == tail_) return;
        ++head_;
        if (head_ == tail_) head_ = tail_ = 0;
    }
    [[nodiscard]] bool push(T value) override {
        if (tail_ == slots_.capacity() && head_ > 0) {
            for (std::uint32_t i = head_; i < tail_; ++i) slots_[i - head_] = slots_[i];
            tail_ -= head_;
            head_ = 0;
        }
        if (!slots_.reserve(tail_ + 1)) return false;
        slots_[tail_++] = value;
        return true;
    }
    void clear() {
        head_ = tail_ = 0;
        slots_.clear();
    }

private:
    SlotBlocks<T, N> slots_;
    std::uint32_t head_ = 0;
    std::uint32_t tail_ = 0;
};

// A binary min-heap under Compare (a before b when Compare(a, b)).
template <typename T, typename Compare, std::uint32_t N>
class StandardHeap final : public IHeap<T> {
public:
    std::uint32_t size() const override { return count_; }
    T top() const override { return slots_[0]; }
    void pop() override {
        if (count_ == 0) return;
        --count_;
        if (count_ == 0) return;
        slots_[0] = slots_[count_];
        std::uint32_t i = 0;
        for (;;) {
            const std::uint32_t left = 2 * i + 1;
            if (left >= count_) break;
            std::uint32_t least = left;
            if (left + 1 < count_ && less_(slots_[left + 1], slots_[left])) least = left + 1;
            if (!less_(slots_[least], slots_[i])) break;
            swap(i, least);
            i = least;
        }
    }
    [[nodiscard]] bool push(T value) override {
        if (!slots_.reserve(count_ + 1)) return false;
        std::uint32_t i = count_++;
        slots_[i] = value;
        while (i > 0) {
            const std::uint32_t parent = (i - 1) / 2;
            if (!less_(slots_[i], slots_[parent])) break;
            swap(i, parent);
            i = parent;
        }
        return true;
    }
    void clear() {
        count_ = 0;
        slots_.clear();
    }
    // Slot i of the heap array (tests check the heap order).
    T at(std::uint32_t i) const { return slots_[i]; }

private:
    void swap(std::uint32_t a, std::uint32_t b) {
        T t = slots_[a];
        slots_[a] = slots_[b];
        slots_[b] = t;
    }
    SlotBlocks<T, N> slots_;
    std::uint32_t count_ = 0;
    Compare less_;
};

// One decoded track as a collection of its points, oldest first. The
// embedded item describes the oldest remaining point; popping gives that
// point back to the track's point allocator. The skip flag (the track does
// not put its first point) concerns the first point only; with the last
// point not to be put, the item of the last point names no object.
template <typename Track, typename PointItem>
class TrackHeap final : public IHeap<Item*> {
public:
    TrackHeap() = default;
    void attach(Track* track) {
        track_ = track;
        item_.skip = track->flag7 != 0;
        refresh();
    }
    Track* track() const { return track_; }
    void detach() { track_ = nullptr; }

    std::uint32_t size() const override { return track_ == nullptr ? 0 : track_->points.count; }
    Item* top() const override { return const_cast<PointItem*>(&item_); }
    void pop() override {
        if (size() == 0) return;
        track_->points.pop_front();
        item_.skip = false;
        refresh();
    }
    [[nodiscard]] bool push(Item*) override { return true; }

private:
    void refresh();

    Track* track_ = nullptr;
    PointItem item_;
};

template <>
inline void TrackHeap<C_VCDTrajectory, ItemControlPoint>::refresh() {
    if (size() == 0) return;
    const auto& point = track_->points.head->value;
    item_.point = &point;
    item_.time = point.time;
    item_.key = point.time - kControlPointLead;
    item_.objectId = track_->points.count == 1 && track_->flag6 != 0 ? 0 : track_->objectId;
}

template <>
inline void TrackHeap<C_VCDFaceTrajectory, ItemFaceControlPoint>::refresh() {
    if (size() == 0) return;
    const auto& point = track_->points.head->value;
    item_.point = &point;
    item_.time = point.time;
    item_.key = point.time - kControlPointLead;
    item_.faceId = track_->points.count == 1 && track_->flag6 != 0 ? 0 : track_->objectId;
}

using TrajectoryHeap = TrackHeap<C_VCDTrajectory, ItemControlPoint>;
using FaceTrajectoryHeap = TrackHeap<C_VCDFaceTrajectory, ItemFaceControlPoint>;

// Merges collections of items: the first of all their items in key order.
template <std::uint32_t N>
class HeapMerger final : public IHeap<Item*> {
public:
    struct Compare {
        bool operator()(const IHeap<Item*>* a, const IHeap<Item*>* b) const { return ItemCompare{}(a->top(), b->top()); }
    };

    std::uint32_t size() const override { return count_; }
    Item* top() const override { return heaps_.top()->top(); }
    void pop() override {
        if (heaps_.size() == 0) return;
        IHeap<Item*>* first = heaps_.top();
        heaps_.pop();
        first->pop();
        --count_;
        // The slot just freed takes it back: this push cannot fail.
        if (first->size() > 0) (void)heaps_.push(first);
    }
    // A single item is not taken.
    [[nodiscard]] bool push(Item*) override { return true; }
    // A non-empty collection joins with all its items; false when no slot
    // can be had.
    [[nodiscard]] bool add(IHeap<Item*>* heap) {
        if (heap->size() == 0) return true;
        if (!heaps_.push(heap)) return false;
        count_ += heap->size();
        return true;
    }
    std::uint32_t collections() const { return heaps_.size(); }
    void clear() {
        heaps_.clear();
        count_ = 0;
    }

private:
    StandardHeap<IHeap<Item*>*, Compare, N> heaps_;
    std::uint32_t count_ = 0;
};
