#pragma once
// A short list of 8-byte entries: up to 16 held inline, the rest in one heap
// block. The metadata readers keep detection boxes in it.

#include <cstdint>

// One entry; as a box its corners are (x0, y0) and (x1, y1).
struct VCDBox {
    std::uint16_t x0;
    std::uint16_t y0;
    std::uint16_t x1;
    std::uint16_t y1;
};
static_assert(sizeof(VCDBox) == 8);

class SmallIdList {
public:
    static constexpr std::uint32_t kInlineCount = 16;
    static constexpr std::uint32_t kMaxCount = 255;

    SmallIdList();
    ~SmallIdList();
    // A copy whose overflow block cannot be allocated is empty.
    SmallIdList(const SmallIdList& other);
    SmallIdList& operator=(const SmallIdList& other);
    SmallIdList(SmallIdList&& other) noexcept;
    SmallIdList& operator=(SmallIdList&& other) noexcept;

    // Sets the count; the entries beyond 16 live in an overflow block and
    // start zeroed. A count of 16 or less releases the block. A block large
    // enough for the new count is kept, so that readers refilling the list
    // with each tag do not allocate every time. False, with count 0, when a
    // block cannot be allocated; false and unchanged for a count above 255.
    [[nodiscard]] bool resize(std::uint32_t count);
    // Copies source into target, overflow included; false (target empty)
    // when the overflow block cannot be allocated.
    [[nodiscard]] static bool assign(SmallIdList& target, const SmallIdList& source);

    std::uint32_t count() const { return count_; }
    bool empty() const { return count_ == 0; }
    // Entry i, for i < count().
    VCDBox& operator[](std::uint32_t i) { return i < kInlineCount ? inline_[i] : overflow_[i - kInlineCount]; }
    const VCDBox& operator[](std::uint32_t i) const {
        return i < kInlineCount ? inline_[i] : overflow_[i - kInlineCount];
    }

private:
    void releaseOverflow();

    std::uint8_t count_;
    VCDBox inline_[kInlineCount];
    VCDBox* overflow_;
    std::uint8_t overflowCapacity_;  // entries the overflow block holds
};

// The name the metadata readers use.
using C_VCDBoxList = SmallIdList;
