#pragma once
// Walks the "//@Task" blocks of a task script one by one, parsing each
// block's header into a task record.

#include <cstdint>

#include "common/share/vcd/task/task_record.h"

class C_KIVTaskDecoderIfc {
public:
    virtual ~C_KIVTaskDecoderIfc() = default;
    // Moves to the next block: false when there is none or its header does
    // not parse (taskRecord() is then all zero).
    [[nodiscard]] virtual bool nextTask() = 0;
    virtual const KIVTaskRecord& taskRecord() const = 0;
};

class C_KIVTaskDecoder : public C_KIVTaskDecoderIfc {
public:
    // The text is not copied; it must outlive the decoder.
    C_KIVTaskDecoder(const char* script, std::uint32_t value) : position_(script), value_(value) {}

    [[nodiscard]] bool nextTask() override;
    const KIVTaskRecord& taskRecord() const override { return record_; }
    // The current block, null before the first and after the last.
    const char* taskText() const { return block_; }
    std::uint32_t value() const { return value_; }

private:
    KIVTaskRecord record_{};
    const char* position_;          // where the next search starts; null when done
    const char* block_ = nullptr;  // the block of the current record
    std::uint32_t value_;
};

// A task decoder in tracked memory; null when memory runs out.
C_KIVTaskDecoderIfc* createKIVTaskDecoder(const char* script, std::uint32_t value);
void destroyKIVTaskDecoder(C_KIVTaskDecoderIfc* decoder);
