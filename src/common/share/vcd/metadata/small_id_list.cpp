#include "common/share/vcd/metadata/small_id_list.h"

#include <cstring>

#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "src/common/share/vcd/small_id_list";
}

SmallIdList::SmallIdList() : count_(0), inline_{}, overflow_(nullptr), overflowCapacity_(0) {}

SmallIdList::~SmallIdList() { releaseOverflow(); }

// Without memory for the overflow block a copy is empty.
SmallIdList::SmallIdList(const SmallIdList& other) : SmallIdList() { (void)assign(*this, other); }

SmallIdList& SmallIdList::operator=(const SmallIdList& other) {
    if (this != &other) (void)assign(*this, other);
    return *this;
}

SmallIdList::SmallIdList(SmallIdList&& other) noexcept
    : count_(other.count_), overflow_(other.overflow_), overflowCapacity_(other.overflowCapacity_) {
    std::memcpy(inline_, other.inline_, sizeof(inline_));
    other.count_ = 0;
    other.overflow_ = nullptr;
    other.overflowCapacity_ = 0;
}

SmallIdList& SmallIdList::operator=(SmallIdList&& other) noexcept {
    if (this != &other) {
        releaseOverflow();
        count_ = other.count_;
        std::memcpy(inline_, other.inline_, sizeof(inline_));
        overflow_ = other.overflow_;
        overflowCapacity_ = other.overflowCapacity_;
        other.count_ = 0;
        other.overflow_ = nullptr;
        other.overflowCapacity_ = 0;
    }
    return *this;
}

void SmallIdList::releaseOverflow() {
    if (overflow_ != nullptr) {
        trackedFree(kSource, __LINE__, overflow_);
        overflow_ = nullptr;
    }
    overflowCapacity_ = 0;
}

bool SmallIdList::resize(std::uint32_t count) {
    if (count > kMaxCount) return false;
    if (count <= kInlineCount) {
        releaseOverflow();
    } else {
        const std::uint32_t extra = count - kInlineCount;
        if (extra > overflowCapacity_) {
            releaseOverflow();
            void* block = trackedAlloc(kSource, __LINE__, extra * sizeof(VCDBox), 8);
            if (block == nullptr) {
                count_ = 0;
                return false;
            }
            overflow_ = static_cast<VCDBox*>(block);
            overflowCapacity_ = static_cast<std::uint8_t>(extra);
        }
        std::memset(overflow_, 0, extra * sizeof(VCDBox));
    }
    count_ = static_cast<std::uint8_t>(count);
    return true;
}

bool SmallIdList::assign(SmallIdList& target, const SmallIdList& source) {
    if (&target == &source) return true;
    if (!target.resize(source.count_)) return false;
    const std::uint32_t n = source.count_;
    const std::uint32_t inlineCount = n < kInlineCount ? n : kInlineCount;
    std::memcpy(target.inline_, source.inline_, inlineCount * sizeof(VCDBox));
    if (n > kInlineCount) std::memcpy(target.overflow_, source.overflow_, (n - kInlineCount) * sizeof(VCDBox));
    return true;
}
