#pragma once
// The position arithmetic that BitReader and BitWriter share: a byte and a
// bit position over a buffer of `size_` bytes that the caller owns. Bits are
// counted from the most significant bit of each byte.
//
// The position never passes size_ * 8, so a non-zero bitPos_ implies
// bytePos_ < size_; the counts never wrap. The invariant is asserted where
// every operation passes (builds without NDEBUG).

#include <cassert>
#include <cstdint>

template <typename Byte>
class BitCursor {
public:
    // Both positions 0; the buffer keeps what it holds.
    void rewind() {
        bytePos_ = 0;
        bitPos_ = 0;
    }
    // Makes the current byte the first one; gives the number of bytes dropped.
    std::uint32_t rebase() {
        checkPosition();
        const std::uint32_t dropped = bytePos_;
        data_ += dropped;
        size_ = dropped < size_ ? size_ - dropped : 0;
        bytePos_ = 0;
        return dropped;
    }

    Byte* data() const { return data_; }
    Byte* current() const { return data_ + bytePos_; }

    std::uint32_t bitsLeft() const {
        const std::uint64_t left = bitsRemaining();
        return left > UINT32_MAX ? UINT32_MAX : static_cast<std::uint32_t>(left);
    }
    // A partly used byte counts as used.
    std::uint32_t bytesLeft() const {
        checkPosition();
        const std::uint64_t used = std::uint64_t{bytePos_} + (bitPos_ != 0 ? 1 : 0);
        return used < size_ ? static_cast<std::uint32_t>(size_ - used) : 0;
    }
    std::uint32_t bitPosition() const { return bytePos_ * 8 + bitPos_; }
    std::uint32_t bytePosition() const { return bytePos_; }
    bool isByteAligned() const { return bitPos_ == 0; }

    [[nodiscard]] bool skipBits(std::uint32_t n) {
        if (n > bitsRemaining()) return false;
        const std::uint64_t pos = std::uint64_t{bytePos_} * 8 + bitPos_ + n;
        bytePos_ = static_cast<std::uint32_t>(pos >> 3);
        bitPos_ = static_cast<std::uint32_t>(pos & 7);
        return true;
    }
    // bitPos is left as it is.
    [[nodiscard]] bool skipBytes(std::uint32_t n) {
        if (bytesLeft() < n) return false;
        bytePos_ += n;
        return true;
    }

protected:
    void reset(Byte* data, std::uint32_t size) {
        size_ = size;
        bytePos_ = 0;
        bitPos_ = 0;
        data_ = data;
    }

    static std::uint64_t lowMask(std::uint32_t n) { return (std::uint64_t{1} << n) - 1; }

    void checkPosition() const {
        assert(bitPos_ < 8 && bytePos_ <= size_ && (bitPos_ == 0 || bytePos_ < size_));
    }

    std::uint64_t bitsRemaining() const {
        checkPosition();
        const std::uint64_t end = std::uint64_t{size_} * 8;
        const std::uint64_t pos = std::uint64_t{bytePos_} * 8 + bitPos_;
        return pos < end ? end - pos : 0;
    }
    // n whole bytes from bytePos (bitPos not counted) lie inside the buffer.
    bool bytesFit(std::uint32_t n) const {
        checkPosition();
        return std::uint64_t{bytePos_} + n <= size_;
    }
    // Bytes bytePos .. bytePos + ceil((bitPos + n) / 8) - 1 hold an n-bit field.
    bool bitsFit(std::uint32_t n) const { return bytesFit((bitPos_ + n + 7) >> 3); }
    // A byte operation may cover the partly used last byte; the cursor then
    // stands at the end instead of bits beyond it. The caller has checked
    // that the n bytes fit.
    void advanceBytes(std::uint32_t n) {
        assert(std::uint64_t{bytePos_} + n <= size_);
        bytePos_ += n;
        if (bytePos_ >= size_) bitPos_ = 0;
    }

    std::uint32_t size_ = 0;     // bytes of the buffer that may be used
    std::uint32_t bytePos_ = 0;  // index of the current byte
    std::uint32_t bitPos_ = 0;   // 0..7, bits of data_[bytePos_] already used
    Byte* data_ = nullptr;       // first byte of the buffer; not owned
};
