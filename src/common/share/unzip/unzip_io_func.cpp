/*
 * Chooses the input source by what the adapter was given: the copying call-back first, then the
 * pointer call-back, then the memory block, each step announced by a special answer.
 */
#include "common/share/unzip/unzip_io_func.h"

std::int32_t C_UnzipIoFunc::readPointer(const std::uint8_t**, std::uint32_t) { return 0; }

std::int32_t C_UnzipIoFuncGen::read(std::uint8_t* buffer, std::uint32_t maximum) {
    if (read_ != nullptr) return read_(user_, buffer, maximum);
    return readPointer_ != nullptr ? UNZIP_USE_POINTER_READ : UNZIP_USE_MEMORY;
}

std::int32_t C_UnzipIoFuncGen::write(std::int32_t flag, const std::uint8_t* data, std::uint32_t length) {
    return write_ != nullptr ? write_(user_, flag, data, length) : -1;
}

std::int32_t C_UnzipIoFuncGen::readPointer(const std::uint8_t** pointer, std::uint32_t maximum) {
    return readPointer_ != nullptr ? readPointer_(user_, pointer, maximum) : UNZIP_USE_MEMORY;
}

// Consumes the block: 5000 bytes with a maximum of 4096 are handed out as 4096, then 904, then 0.
std::uint32_t C_UnzipIoFuncGen::takeMemory(const std::uint8_t** pointer, std::uint32_t maximum) {
    if (memory_ == nullptr || memoryLength_ == 0) return 0;
    const std::uint32_t n = memoryLength_ < maximum ? memoryLength_ : maximum;
    *pointer = memory_;
    memory_ += n;
    memoryLength_ -= n;
    return n;
}
