#pragma once
// Uses of geometries (by type and id) that the graphic editor added (+1) or
// withdrew (-1) for the task it edits: a small ordered map in tracked memory.

#include <cstdint>

class GeometryUseMap {
public:
    GeometryUseMap() = default;
    GeometryUseMap(const GeometryUseMap&) = delete;
    GeometryUseMap& operator=(const GeometryUseMap&) = delete;
    ~GeometryUseMap();

    // The count of (type, id); 0 without an entry.
    std::int8_t count(std::uint16_t type, std::uint16_t id) const;
    // Adds delta to the entry (a new one starts at 0), saturating at the
    // limits of a signed byte; false, and no change, when memory ran out.
    [[nodiscard]] bool add(std::uint16_t type, std::uint16_t id, std::int8_t delta);
    void clear();
    std::uint32_t size() const { return size_; }

private:
    struct Entry {
        std::uint32_t key;  // type in the high half, id in the low half
        std::int8_t count;
    };
    // First entry whose key is not below key.
    std::uint32_t lowerBound(std::uint32_t key) const;

    Entry* entries_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};
