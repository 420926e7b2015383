#pragma once
// Writes an output's blocks on a thread of its own while the command fills
// the next ones, so that the system's share of a long write runs beside the
// command's own work.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>

class OutputFile;

class BackgroundWriter {
public:
    static constexpr std::size_t kBlocks = 4;

    // Worth a thread when the output is a regular file and the process may
    // run on more than one processor.
    [[nodiscard]] static bool worthwhile(const OutputFile& output);

    // Takes its blocks and starts its thread; started() is false when
    // either cannot be had (the caller then writes as it would without).
    BackgroundWriter(OutputFile& output, std::size_t blockSize);
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;
    ~BackgroundWriter();

    bool started() const { return thread_.joinable(); }
    std::size_t blockSize() const { return blockSize_; }
    // A free block, waiting for the thread to write one out; null once a
    // write has failed or after finish().
    [[nodiscard]] char* take();
    // Queues the first length bytes of a taken block, written after those
    // queued before. False once a write has failed; the block is taken back
    // either way.
    [[nodiscard]] bool give(char* block, std::size_t length);
    // Waits until every queued block is written and stops the thread; false
    // with the first failed write's error.
    [[nodiscard]] bool finish(std::string& error);

private:
    void run();

    OutputFile& output_;
    std::size_t blockSize_;
    char* storage_;  // tracked; the blocks one after the other
    std::mutex mutex_;
    std::condition_variable queued_;
    std::condition_variable freed_;
    // Free blocks on a stack; queued ones in a ring, oldest at head_.
    char* free_[kBlocks] = {};
    std::size_t freeCount_ = 0;
    struct Pending {
        char* block;
        std::size_t length;
    };
    Pending queue_[kBlocks] = {};
    std::size_t head_ = 0;
    std::size_t queuedCount_ = 0;
    bool stopping_ = false;
    bool failed_ = false;
    std::string error_;
    std::thread thread_;
};
