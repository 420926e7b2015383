#pragma once
// A map from 32-bit ids to records in a fixed array of entries. An id's home
// entry is id & (capacity - 1); an id whose home is taken goes to the lowest
// free entry and is still found through the chain of used entries, which
// also gives the order of iteration (oldest first). Nothing is allocated
// after init.
//
// The id 0xFFFFFFFF marks a free entry, so it is never stored: allocate
// refuses it and find never finds it.

#include <cstdint>
#include <type_traits>
#include <utility>

#include "common/foundation/tracked_memory.h"

namespace vcdMap {
inline constexpr std::uint32_t freeId = 0xFFFFFFFFu;
// The largest capacity init takes is 2^maxBits.
inline constexpr std::uint32_t maxBits = 16;
void logNotInitialised();
void logNoFreeId();
}  // namespace vcdMap

template <typename T>
class C_VCDMap {
    static_assert(std::is_trivially_copyable_v<T>, "records are copied as bytes");

public:
    struct Entry {
        T record;
        Entry* nextUsed;
        std::uint32_t key;  // the id's complement: 0 when free, so zero bytes are a free entry
    };

    C_VCDMap() = default;
    C_VCDMap(const C_VCDMap&) = delete;
    C_VCDMap& operator=(const C_VCDMap&) = delete;

    std::uint32_t capacity() const { return capacity_; }
    std::int32_t usedCount() const { return used_; }

    // The index of the entry holding id, or -1.
    std::int32_t find(std::uint32_t id) const {
        if (capacity_ == 0) {
            vcdMap::logNotInitialised();
            return -1;
        }
        if (id == vcdMap::freeId) return -1;
        const std::uint32_t home = id & (capacity_ - 1);
        if (entries_[home].key == ~id) return static_cast<std::int32_t>(home);
        for (const Entry* e = first_; e != nullptr; e = e->nextUsed) {
            if (e->key == ~id) return indexOfEntry(e);
        }
        return -1;
    }

    // Takes an entry for id (its home when free, else the lowest free one)
    // and appends it to the used chain; its record keeps what it held. -1
    // when none is free or the id is refused. The caller makes sure that id
    // is not present yet.
    std::int32_t allocate(std::uint32_t id) {
        if (capacity_ == 0) {
            vcdMap::logNotInitialised();
            return -1;
        }
        if (id == vcdMap::freeId) return -1;
        Entry* e = &entries_[id & (capacity_ - 1)];
        if (e->key != 0) {
            e = nullptr;
            for (std::uint32_t i = 0; i < capacity_; ++i) {
                if (entries_[i].key == 0) {
                    e = &entries_[i];
                    break;
                }
            }
            if (e == nullptr) {
                vcdMap::logNoFreeId();
                return -1;
            }
        }
        e->key = ~id;
        e->nextUsed = nullptr;
        if (last_ != nullptr) {
            last_->nextUsed = e;
        } else {
            first_ = e;
        }
        last_ = e;
        ++used_;
        return indexOfEntry(e);
    }

    // Unlinks and frees the entry of id; false when id is not present.
    [[nodiscard]] bool remove(std::uint32_t id) {
        if (capacity_ == 0) {
            vcdMap::logNotInitialised();
            return false;
        }
        if (id == vcdMap::freeId) return false;
        Entry* previous = nullptr;
        for (Entry* e = first_; e != nullptr; previous = e, e = e->nextUsed) {
            if (e->key != ~id) continue;
            if (previous != nullptr) {
                previous->nextUsed = e->nextUsed;
            } else {
                first_ = e->nextUsed;
            }
            if (last_ == e) last_ = previous;
            e->key = 0;
            e->nextUsed = nullptr;
            --used_;
            return true;
        }
        return false;
    }

    // Frees every used entry.
    void clear() {
        for (Entry* e = first_; e != nullptr;) {
            Entry* const next = e->nextUsed;
            e->key = 0;
            e->nextUsed = nullptr;
            e = next;
        }
        first_ = nullptr;
        last_ = nullptr;
        used_ = 0;
    }

    // The records live in the entry array, not in the map object, so a
    // const map still hands out writable records.
    T* at(std::int32_t index) const {
        return index < 0 || static_cast<std::uint32_t>(index) >= capacity_ ? nullptr : &entries_[index].record;
    }
    T* get(std::uint32_t id) const {
        // The home entry first, without the index round trip.
        if (capacity_ != 0 && id != vcdMap::freeId) {
            Entry& home = entries_[id & (capacity_ - 1)];
            if (home.key == ~id) return &home.record;
        }
        return at(find(id));
    }
    // record is one of this map's records (used or free).
    bool holds(const T* record) const {
        const auto p = reinterpret_cast<std::uintptr_t>(record);
        const auto begin = reinterpret_cast<std::uintptr_t>(entries_);
        return entries_ != nullptr && p >= begin && p < begin + sizeof(Entry) * capacity_ &&
               (p - begin) % sizeof(Entry) == 0;
    }
    // The index of record's entry when it is one of this map's records, else
    // -1 (holds and indexOf in one step).
    std::int32_t indexIfHeld(const T* record) const {
        const auto offset = reinterpret_cast<std::uintptr_t>(record) - reinterpret_cast<std::uintptr_t>(entries_);
        if (entries_ == nullptr || offset >= sizeof(Entry) * capacity_) return -1;
        const auto index = static_cast<std::uint32_t>(offset / sizeof(Entry));
        return offset == index * sizeof(Entry) ? static_cast<std::int32_t>(index) : -1;
    }
    std::uint32_t idOf(const T* record) const { return ~entryOf(record)->key; }
    std::uint32_t indexOf(const T* record) const { return static_cast<std::uint32_t>(indexOfEntry(entryOf(record))); }

    // The used records, in the order they were allocated.
    T* first() const { return first_ == nullptr ? nullptr : &first_->record; }
    T* next(const T* record) const {
        if (record == nullptr) return nullptr;
        Entry* const n = entryOf(record)->nextUsed;
        return n == nullptr ? nullptr : &n->record;
    }

protected:
    static Entry* entryOf(const T* record) {
        static_assert(std::is_standard_layout_v<Entry>);
        return reinterpret_cast<Entry*>(const_cast<T*>(record));
    }
    std::int32_t indexOfEntry(const Entry* e) const { return static_cast<std::int32_t>(e - entries_); }
    // Starts an entry array of zero bytes: every entry free, every record
    // cleared.
    void attach(Entry* entries, std::uint32_t capacity) {
        entries_ = entries;
        capacity_ = capacity;
        first_ = nullptr;
        last_ = nullptr;
        used_ = 0;
    }

    Entry* entries_ = nullptr;
    Entry* first_ = nullptr;
    Entry* last_ = nullptr;
    std::uint32_t capacity_ = 0;
    std::int32_t used_ = 0;
};

// A map that owns its entries (tracked).
template <typename T>
class C_VCDMapDynamic : public C_VCDMap<T> {
    using Entry = typename C_VCDMap<T>::Entry;

public:
    C_VCDMapDynamic() = default;
    ~C_VCDMapDynamic() { trackedFree("src/common/share/vcd/map_dynamic.h", __LINE__, this->entries_); }

    // 2^bits entries, all free and zeroed. False, the map as it was, for
    // bits above vcdMap::maxBits or when the entries cannot be had.
    [[nodiscard]] bool init(std::uint32_t bits) {
        if (bits > vcdMap::maxBits) return false;
        const std::uint32_t capacity = 1u << bits;
        // Zero bytes are a free entry with a value-initialised record; the
        // pages of entries never used are not touched.
        static_assert(std::is_trivially_default_constructible_v<T>);
        void* block = trackedAllocZeroed("src/common/share/vcd/map_dynamic.h", __LINE__, sizeof(Entry) * capacity,
                                         alignof(Entry));
        if (block == nullptr) return false;
        trackedFree("src/common/share/vcd/map_dynamic.h", __LINE__, this->entries_);
        this->attach(static_cast<Entry*>(block), capacity);
        return true;
    }

    void swap(C_VCDMapDynamic& other) {
        std::swap(this->entries_, other.entries_);
        std::swap(this->first_, other.first_);
        std::swap(this->last_, other.last_);
        std::swap(this->capacity_, other.capacity_);
        std::swap(this->used_, other.used_);
    }
};
