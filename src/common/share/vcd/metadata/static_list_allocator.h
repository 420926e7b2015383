#pragma once
// Fixed pools of equal-sized items: all items are allocated at init, handed
// out and taken back in O(1), and never grow. A pair of them is the private
// heap of the task-script compiler.

#include <cstddef>
#include <cstdint>

// Fixed pool interface.
class C_VCDAllocator2 {
public:
    virtual ~C_VCDAllocator2() = default;
    // An item, or null (reported) when none is free.
    virtual void* allocate() = 0;
    // As allocate, without the report; for callers that know an item is free.
    virtual void* allocateUnchecked() = 0;
    // As allocate; null for a size above the item size.
    virtual void* allocateSized(std::uint32_t size) = 0;
    // Takes back an item handed out by this pool; anything else is reported
    // and ignored. Null is ignored.
    virtual void free(void* item) = 0;
    virtual std::uint32_t capacity() const = 0;
    // Highest number of items in use at once.
    virtual std::uint32_t maxUsed() const = 0;
};

class C_VCDStaticListAllocator2 : public C_VCDAllocator2 {
public:
    C_VCDStaticListAllocator2() = default;
    C_VCDStaticListAllocator2(const C_VCDStaticListAllocator2&) = delete;
    C_VCDStaticListAllocator2& operator=(const C_VCDStaticListAllocator2&) = delete;
    ~C_VCDStaticListAllocator2() override;

    // Releases any previous block and sets up count items of size rounded up
    // to a multiple of 8 (at least 8). A count of 0 succeeds with an empty
    // pool; false when the block cannot be allocated (the pool is then empty).
    [[nodiscard]] bool init(std::uint32_t size, std::uint32_t count, std::uint32_t alignment);

    void* allocate() override;
    void* allocateUnchecked() override;
    void* allocateSized(std::uint32_t size) override;
    void free(void* item) override;
    std::uint32_t capacity() const override { return itemCount_; }
    std::uint32_t maxUsed() const override { return maxUsed_; }

    std::uint32_t itemSize() const { return itemSize_; }
    std::uint32_t freeCount() const { return freeCount_; }
    const std::uint8_t* block() const { return block_; }
    // True for an item of this pool that is currently handed out.
    bool owns(const void* item) const;

private:
    void release();
    // Index of the item starting at p, or -1 when p is no item start.
    std::int64_t itemIndex(const void* p) const;
    void* pop();

    std::uint32_t itemSize_ = 0;
    std::uint32_t itemCount_ = 0;
    std::uint32_t freeCount_ = 0;
    std::uint32_t maxUsed_ = 0;
    std::uint8_t* block_ = nullptr;
    void* freeHead_ = nullptr;
    // One bit per item, set while it is handed out (behind the items).
    std::uint8_t* inUse_ = nullptr;
};

// The compiler's pool pair: requests up to 100 bytes from the small pool,
// larger ones from the large pool.
class C_ParserMemAlloc {
public:
    static constexpr std::uint32_t kSmallSize = 100;
    static constexpr std::uint32_t kSmallCount = 20;
    static constexpr std::uint32_t kLargeSize = 16386;
    static constexpr std::uint32_t kLargeCount = 8;

    // Sets up both pools, small first; stops at the first that fails.
    C_ParserMemAlloc();
    // Sets up both pools again; true when both succeed.
    [[nodiscard]] bool init();
    void* allocate(std::uint32_t size);

    C_VCDStaticListAllocator2& smallPool() { return small_; }
    C_VCDStaticListAllocator2& largePool() { return large_; }

private:
    C_VCDStaticListAllocator2 small_;
    C_VCDStaticListAllocator2 large_;
};
