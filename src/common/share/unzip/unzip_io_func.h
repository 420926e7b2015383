#pragma once
// The I/O adapter of the gzip member reader: where the packed bytes come
// from and where the unpacked ones go.

#include <cstdint>

// Answers of read and readPointer that send the reader to another source.
inline constexpr std::int32_t UNZIP_USE_POINTER_READ = static_cast<std::int32_t>(0xff030511u);
inline constexpr std::int32_t UNZIP_USE_MEMORY = static_cast<std::int32_t>(0xff300311u);

class C_UnzipIoFunc {
public:
    // Kept for the slot order; the reader never calls them.
    virtual std::int32_t reserved1() = 0;
    virtual std::int32_t reserved2() = 0;
    virtual std::int32_t reserved3() = 0;
    virtual std::int32_t reserved4() = 0;
    // Copies up to `maximum` bytes into buffer: the count (0 or negative at
    // the end of input), or UNZIP_USE_POINTER_READ or UNZIP_USE_MEMORY.
    virtual std::int32_t read(std::uint8_t* buffer, std::uint32_t maximum) = 0;
    // Takes up to `length` bytes of output: the count taken, negative when it
    // fails. The reader passes flag 0.
    virtual std::int32_t write(std::int32_t flag, const std::uint8_t* data, std::uint32_t length) = 0;
    // Points *pointer at up to `maximum` bytes of input: the count (0 or
    // negative at the end), or UNZIP_USE_MEMORY.
    virtual std::int32_t readPointer(const std::uint8_t** pointer, std::uint32_t maximum);

protected:
    ~C_UnzipIoFunc() = default;
};

using UnzipWriteFunc = std::int32_t (*)(void* user, std::int32_t flag, const std::uint8_t* data,
                                        std::uint32_t length);
using UnzipReadFunc = std::int32_t (*)(void* user, std::uint8_t* buffer, std::uint32_t maximum);
using UnzipReadPointerFunc = std::int32_t (*)(void* user, const std::uint8_t** pointer, std::uint32_t maximum);

// The adapter over plain call-backs, each of which may be null; user is
// passed to every one. Without read call-backs the input is the memory
// block, which the reader reads in place.
class C_UnzipIoFuncGen : public C_UnzipIoFunc {
public:
    C_UnzipIoFuncGen(UnzipWriteFunc write, UnzipReadFunc read, UnzipReadPointerFunc readPointer, void* user,
                     const std::uint8_t* memory = nullptr, std::uint32_t memoryLength = 0)
        : write_(write), read_(read), readPointer_(readPointer), user_(user), memory_(memory),
          memoryLength_(memoryLength) {}
    C_UnzipIoFuncGen(const C_UnzipIoFuncGen&) = delete;
    C_UnzipIoFuncGen& operator=(const C_UnzipIoFuncGen&) = delete;
    virtual ~C_UnzipIoFuncGen() = default;

    std::int32_t reserved1() override { return 0; }
    std::int32_t reserved2() override { return 0; }
    std::int32_t reserved3() override { return 0; }
    std::int32_t reserved4() override { return 0; }
    std::int32_t read(std::uint8_t* buffer, std::uint32_t maximum) override;
    std::int32_t write(std::int32_t flag, const std::uint8_t* data, std::uint32_t length) override;
    std::int32_t readPointer(const std::uint8_t** pointer, std::uint32_t maximum) override;

    // The next min(remaining, maximum) bytes of the memory block, in place;
    // the block advances past them. 0 at its end or without a block.
    std::uint32_t takeMemory(const std::uint8_t** pointer, std::uint32_t maximum);

private:
    UnzipWriteFunc write_;
    UnzipReadFunc read_;
    UnzipReadPointerFunc readPointer_;
    void* user_;
    const std::uint8_t* memory_;
    std::uint32_t memoryLength_;
};
