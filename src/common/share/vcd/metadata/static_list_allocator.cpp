#include "common/share/vcd/metadata/static_list_allocator.h"

#include <cstring>

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "src/common/share/vcd/static_list_allocator";

void* linkOf(void* item) {
    void* next;
    std::memcpy(&next, item, sizeof(next));
    return next;
}

void setLink(void* item, void* next) { std::memcpy(item, &next, sizeof(next)); }
}  // namespace

C_VCDStaticListAllocator2::~C_VCDStaticListAllocator2() { release(); }

void C_VCDStaticListAllocator2::release() {
    if (block_ != nullptr) trackedFree(kSource, __LINE__, block_);
    block_ = nullptr;
    inUse_ = nullptr;
    freeHead_ = nullptr;
    itemCount_ = 0;
    freeCount_ = 0;
    maxUsed_ = 0;
}

bool C_VCDStaticListAllocator2::init(std::uint32_t size, std::uint32_t count, std::uint32_t alignment) {
    release();
    std::uint64_t rounded = (static_cast<std::uint64_t>(size) + 7) & ~std::uint64_t{7};
    if (rounded < 8) rounded = 8;
    if (rounded > 0xFFFFFFFFu) return false;
    itemSize_ = static_cast<std::uint32_t>(rounded);
    if (count == 0) return true;
    const std::uint64_t itemsBytes = rounded * count;
    const std::uint64_t bitmapBytes = (static_cast<std::uint64_t>(count) + 7) / 8;
    const std::uint64_t total = itemsBytes + bitmapBytes;
    if (total > (std::uint64_t{1} << 40)) return false;
    void* block = trackedAlloc(kSource, __LINE__, static_cast<std::size_t>(total), alignment < 8 ? 8 : alignment);
    if (block == nullptr) return false;
    block_ = static_cast<std::uint8_t*>(block);
    inUse_ = block_ + itemsBytes;
    std::memset(inUse_, 0, static_cast<std::size_t>(bitmapBytes));
    // Item k links to item k - 1, so items go out from the end of the block.
    void* previous = nullptr;
    for (std::uint32_t k = 0; k < count; ++k) {
        void* item = block_ + static_cast<std::size_t>(k) * itemSize_;
        setLink(item, previous);
        previous = item;
    }
    freeHead_ = previous;
    itemCount_ = count;
    freeCount_ = count;
    maxUsed_ = 0;
    return true;
}

std::int64_t C_VCDStaticListAllocator2::itemIndex(const void* p) const {
    if (block_ == nullptr || p == nullptr) return -1;
    const auto address = reinterpret_cast<std::uintptr_t>(p);
    const auto start = reinterpret_cast<std::uintptr_t>(block_);
    if (address < start) return -1;
    const std::uint64_t offset = address - start;
    if (offset >= static_cast<std::uint64_t>(itemCount_) * itemSize_ || offset % itemSize_ != 0) return -1;
    return static_cast<std::int64_t>(offset / itemSize_);
}

bool C_VCDStaticListAllocator2::owns(const void* item) const {
    const std::int64_t index = itemIndex(item);
    return index >= 0 && (inUse_[index >> 3] & (1u << (index & 7))) != 0;
}

void* C_VCDStaticListAllocator2::pop() {
    void* item = freeHead_;
    freeHead_ = linkOf(item);
    setLink(item, nullptr);
    --freeCount_;
    const std::uint32_t used = itemCount_ - freeCount_;
    if (used > maxUsed_) maxUsed_ = used;
    const std::int64_t index = itemIndex(item);
    inUse_[index >> 3] = static_cast<std::uint8_t>(inUse_[index >> 3] | (1u << (index & 7)));
    return item;
}

void* C_VCDStaticListAllocator2::allocate() {
    if (freeHead_ == nullptr) {
        if (traceLogEnabled())
            traceLogPrintf("ERROR: Allocator<%u> is running out of items %u/%u\n", itemSize_, freeCount_, itemCount_);
        return nullptr;
    }
    return pop();
}

void* C_VCDStaticListAllocator2::allocateUnchecked() { return freeHead_ == nullptr ? nullptr : pop(); }

void* C_VCDStaticListAllocator2::allocateSized(std::uint32_t size) {
    if (size > itemSize_) return nullptr;
    return allocate();
}

void C_VCDStaticListAllocator2::free(void* item) {
    if (item == nullptr) return;
    // Only items currently handed out come back: an interior, foreign or
    // already freed address would corrupt the free list.
    if (!owns(item)) {
        if (traceLogEnabled()) traceLogPuts("ERROR in allocator::destroy!\n");
        return;
    }
    const std::int64_t index = itemIndex(item);
    inUse_[index >> 3] = static_cast<std::uint8_t>(inUse_[index >> 3] & ~(1u << (index & 7)));
    setLink(item, freeHead_);
    freeHead_ = item;
    ++freeCount_;
}

C_ParserMemAlloc::C_ParserMemAlloc() {
    if (!small_.init(kSmallSize, kSmallCount, 8)) return;
    (void)large_.init(kLargeSize, kLargeCount, 8);  // a pool that could not be made hands out nothing
}

bool C_ParserMemAlloc::init() {
    const bool smallOk = small_.init(kSmallSize, kSmallCount, 8);
    const bool largeOk = large_.init(kLargeSize, kLargeCount, 8);
    return smallOk && largeOk;
}

void* C_ParserMemAlloc::allocate(std::uint32_t size) {
    return size <= kSmallSize ? small_.allocateSized(size) : large_.allocateSized(size);
}
