#pragma once
// Alarm records as the plug-in hands them to the host: a shared, counted
// handle to a copy of one record, and the first-in, first-out queue of such
// handles that the host empties one at a time. Counts are plain integers:
// handles are used only under the plug-in's alarm lock.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

#include "common/foundation/smart_string.h"
#include "common/foundation/time64.h"

// The record of one alarm: its end (the packet time), its start in whole
// seconds and milliseconds, the event and object ids and the task's name.
struct C_AlarmInfo {
    Time64 packetTime = 0;
    std::int32_t startSeconds = 0;
    std::int32_t startMilliseconds = 0;
    std::uint8_t eventId = 0;
    std::uint32_t objectId = 0;
    // Milliseconds from start to packetTime.
    std::uint32_t durationMilliseconds = 0;
    smart_string taskName;
    // The object's box of a search hit (0..255 of the frame), when it has one.
    bool hasBox = false;
    std::uint8_t boxLeft = 0;
    std::uint8_t boxTop = 0;
    std::uint8_t boxRight = 0;
    std::uint8_t boxBottom = 0;
};

// A counted handle: a pointer to a counter block {record, count} and a
// second pointer that stays null. The record is destroyed through the
// virtual deleter when the last handle lets go of it.
template <typename T>
class smart_ptr {
public:
    smart_ptr() = default;
    smart_ptr(const smart_ptr& other) : block_(other.block_) {
        if (block_ != nullptr) ++block_->count;
    }
    smart_ptr(smart_ptr&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    smart_ptr& operator=(const smart_ptr& other) {
        if (other.block_ != nullptr) ++other.block_->count;
        release();
        block_ = other.block_;
        return *this;
    }
    smart_ptr& operator=(smart_ptr&& other) noexcept {
        if (this != &other) {
            release();
            block_ = std::exchange(other.block_, nullptr);
        }
        return *this;
    }
    virtual ~smart_ptr() { release(); }

    T* get() const { return block_ != nullptr ? block_->record : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    // Handles sharing the record, 0 for an empty handle.
    std::uint32_t useCount() const { return block_ != nullptr ? block_->count : 0; }

protected:
    // Takes a record that no handle refers to yet.
    explicit smart_ptr(T* record) : block_(new Block{record, 1}) {}
    virtual void destroyRecord(T* record) { delete record; }

private:
    struct Block {
        T* record;
        std::uint32_t count;
    };

    void release() {
        if (block_ == nullptr) return;
        if (--block_->count == 0) {
            destroyRecord(block_->record);
            delete block_;
        }
        block_ = nullptr;
    }

    Block* block_ = nullptr;
    void* unused_ = nullptr;
};

class AlarmInfo : public smart_ptr<C_AlarmInfo> {
public:
    AlarmInfo() = default;
    // A handle to a new copy of the record.
    explicit AlarmInfo(const C_AlarmInfo& record) : smart_ptr(new C_AlarmInfo(record)) {}
};

class AlarmInfoQueue {
public:
    // Most records kept; pushing onto a full queue drops the oldest.
    static constexpr std::size_t kMaxRecords = 1024;

    // Appends a shared copy of the handle at the back.
    void push(const AlarmInfo& info);
    // The oldest handle, removed from the queue; an empty handle when the
    // queue is empty.
    [[nodiscard]] AlarmInfo pop();
    // A shared handle to the oldest record, left in the queue; an empty
    // handle when the queue is empty.
    [[nodiscard]] AlarmInfo front() const;
    // Releases every handle, newest first, and frees the storage.
    void clear();

    std::size_t size() const { return queue_.size(); }
    bool empty() const { return queue_.empty(); }

private:
    std::deque<AlarmInfo> queue_;
};
