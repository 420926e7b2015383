#include "background_writer.h"

#include <sched.h>
#include <sys/stat.h>

#include <new>
#include <system_error>

#include "common/foundation/tracked_memory.h"
#include "output_file.h"

bool BackgroundWriter::worthwhile(const OutputFile& output) {
    struct stat status;
    if (fstat(output.descriptor(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
    cpu_set_t processors;
    CPU_ZERO(&processors);
    return sched_getaffinity(0, sizeof processors, &processors) == 0 && CPU_COUNT(&processors) > 1;
}

namespace {

constexpr const char* kSource = "tools/gunwale/background_writer";

}  // namespace

BackgroundWriter::BackgroundWriter(OutputFile& output, std::size_t blockSize)
    : output_(output),
      blockSize_(blockSize),
      storage_(static_cast<char*>(trackedAlloc(kSource, __LINE__, kBlocks * blockSize, 0))) {
    if (storage_ == nullptr) return;
    for (std::size_t i = 0; i < kBlocks; ++i) free_[i] = storage_ + i * blockSize;
    freeCount_ = kBlocks;
    try {
        thread_ = std::thread(&BackgroundWriter::run, this);
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
}

BackgroundWriter::~BackgroundWriter() {
    std::string ignored;
    (void)finish(ignored);
    trackedFree(kSource, __LINE__, storage_);
}

char* BackgroundWriter::take() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return freeCount_ > 0 || failed_ || stopping_; });
    if (failed_ || stopping_) return nullptr;
    return free_[--freeCount_];
}

bool BackgroundWriter::give(char* block, std::size_t length) {
    {
        std::lock_guard lock(mutex_);
        if (failed_ || stopping_) {
            free_[freeCount_++] = block;
            return false;
        }
        queue_[(head_ + queuedCount_) % kBlocks] = {block, length};
        ++queuedCount_;
    }
    queued_.notify_one();
    return true;
}

bool BackgroundWriter::finish(std::string& error) {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    freed_.notify_all();
    if (thread_.joinable()) thread_.join();
    if (failed_) error = error_;
    return !failed_;
}

void BackgroundWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return queuedCount_ > 0 || stopping_; });
        if (queuedCount_ == 0) return;  // stopping, all written
        const Pending pending = queue_[head_];
        lock.unlock();
        std::string error;
        bool written = false;
        try {
            written = output_.write(pending.block, pending.length, error);
        } catch (const std::bad_alloc&) {
            error.clear();  // the message of the failure could not be made
        }
        lock.lock();
        head_ = (head_ + 1) % kBlocks;
        --queuedCount_;
        free_[freeCount_++] = pending.block;
        if (!written && !failed_) {
            failed_ = true;
            error_.swap(error);
        }
        // After a failure the blocks still queued are dropped.
        if (failed_) {
            for (; queuedCount_ > 0; --queuedCount_, head_ = (head_ + 1) % kBlocks) {
                free_[freeCount_++] = queue_[head_].block;
            }
        }
        freed_.notify_one();
    }
}
