/*
 * Keeps signed use counts in one sorted array of tracked memory. count and add both build a
 * combined key and find its place by binary search; add inserts a missing entry at that place, so
 * the order holds for the next search.
 */
#include "common/evl/geometry_use_map.h"

#include <cstring>

#include "common/foundation/tracked_memory.h"

namespace {

constexpr const char* kSource = "src/common/evl/geometry_use_map";

// Type 2 with id 5 becomes 0x00020005, so entries sort by type, then by id.
std::uint32_t keyOf(std::uint16_t type, std::uint16_t id) {
    return static_cast<std::uint32_t>(type) << 16 | id;
}

}  // namespace

GeometryUseMap::~GeometryUseMap() {
    trackedFree(kSource, __LINE__, entries_);
}

std::uint32_t GeometryUseMap::lowerBound(std::uint32_t key) const {
    std::uint32_t low = 0;
    std::uint32_t high = size_;
    while (low < high) {
        std::uint32_t mid = low + (high - low) / 2;
        if (entries_[mid].key < key) {
            low = mid + 1;
        } else {
            high = mid;
        }
    }
    return low;
}

std::int8_t GeometryUseMap::count(std::uint16_t type, std::uint16_t id) const {
    std::uint32_t key = keyOf(type, id);
    std::uint32_t at = lowerBound(key);
    return at < size_ && entries_[at].key == key ? entries_[at].count : 0;
}

bool GeometryUseMap::add(std::uint16_t type, std::uint16_t id, std::int8_t delta) {
    std::uint32_t key = keyOf(type, id);
    std::uint32_t at = lowerBound(key);
    if (at == size_ || entries_[at].key != key) {
        if (size_ == capacity_) {
            // Room grows 16, 32, 64; the old array is freed only once the new one exists, so a
            // failed allocation leaves the map intact.
            std::uint32_t capacity = capacity_ == 0 ? 16 : capacity_ * 2;
            auto* grown = static_cast<Entry*>(trackedAlloc(kSource, __LINE__, capacity * sizeof(Entry), alignof(Entry)));
            if (grown == nullptr) return false;
            if (size_ != 0) std::memcpy(grown, entries_, size_ * sizeof(Entry));
            trackedFree(kSource, __LINE__, entries_);
            entries_ = grown;
            capacity_ = capacity;
        }
        std::memmove(entries_ + at + 1, entries_ + at, (size_ - at) * sizeof(Entry));
        entries_[at] = Entry{key, 0};
        ++size_;
    }
    // Added as int: 127 plus 1 gives 128 and is stored as 127 instead of wrapping.
    int sum = entries_[at].count + delta;
    entries_[at].count = static_cast<std::int8_t>(sum > 127 ? 127 : sum < -128 ? -128 : sum);
    return true;
}

void GeometryUseMap::clear() {
    // The array is kept for later entries.
    size_ = 0;
}
