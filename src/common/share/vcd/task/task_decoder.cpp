/*
 * Steps through the task blocks of a script held by the caller, one block for each nextTask()
 * call. When that returns false, a non-null taskText() means a header that did not parse, and a
 * further call goes on behind it; null means the end.
 */
#include "common/share/vcd/task/task_decoder.h"

#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "src/common/share/vcd/KIVGeoTaskDecoder";
}

bool C_KIVTaskDecoder::nextTask() {
    record_ = KIVTaskRecord{};
    if (position_ == nullptr || *position_ == '\0') {
        position_ = nullptr;
        block_ = nullptr;
        return false;
    }
    block_ = findTaskBlock(position_);
    if (block_ == nullptr) {
        position_ = nullptr;
        return false;
    }
    // One character on, so that the next search cannot find the same block again.
    position_ = block_ + 1;
    return parseTaskHeader(record_, block_) == 0;
}

C_KIVTaskDecoderIfc* createKIVTaskDecoder(const char* script, std::uint32_t value) {
    return createTracked<C_KIVTaskDecoder>(kSource, __LINE__, script, value);
}

void destroyKIVTaskDecoder(C_KIVTaskDecoderIfc* decoder) { destroyTracked(kSource, __LINE__, decoder); }
