#pragma once
// Big-endian, most-significant-bit-first writing cursor over a buffer that
// the caller owns; the mirror of BitReader. A copy is an independent cursor
// over the same bytes: nested structures are written through a copy moved
// past a reserved header (skipBytes) and rebased.
//
// Bit fields merge into what the buffer holds: bits of the first and last
// byte outside the field keep their value, and no byte after the last one
// that receives a bit is touched. Every operation that can fail returns
// false and then changes nothing (putU64 alone keeps a written high half).
//
// Byte operations store at bytePos and ignore bitPos; they need only
// bytePos + n <= capacity, while skipBytes counts a partly written byte as
// used (bytesLeft).

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_cursor.h"
#include "common/foundation/scale_rounded.h"

#include <cassert>
#include <cstdint>
#include <cstring>
#include <type_traits>

class BitWriter : public BitCursor<std::uint8_t> {
public:
    BitWriter() = default;
    BitWriter(void* buffer, std::uint32_t capacity) { init(buffer, capacity); }

    // The buffer is not cleared.
    void init(void* buffer, std::uint32_t capacity) { reset(static_cast<std::uint8_t*>(buffer), capacity); }
    void clear() { *this = BitWriter(); }
    std::uint32_t capacity() const { return size_; }

    // Bytes written so far, a partly filled byte included.
    std::uint32_t byteLength() const { return bytePos_ + (bitPos_ != 0 ? 1 : 0); }

    // The low n bits of value, most significant first.
    [[nodiscard]] bool putBits(std::uint32_t value, std::uint32_t n) {
        if (n > 32) return false;
        if (n == 0) return true;
        if (!bitsFit(n)) return false;
        putBitsUnchecked(value, n);
        return true;
    }
    [[nodiscard]] bool putBitsMasked(std::uint32_t value, std::uint32_t n) {
        return putBits(n >= 32 ? value : value & static_cast<std::uint32_t>(lowMask(n)), n);
    }
    // For callers that checked the room of a whole structure beforehand.
    void putBitsUnchecked(std::uint32_t value, std::uint32_t n) {
        assert(n <= 32 && n <= bitsRemaining());
        if (n == 0) return;
        const std::uint32_t t = bitPos_ + n;
        const std::uint32_t k = (t + 7) >> 3;  // bytes receiving a bit of the field
        const std::uint32_t shift = 8 * k - t;
        std::uint8_t* p = data_ + bytePos_;
        const std::uint64_t field = lowMask(n) << shift;
        // Only the first and last byte keep bits of their own; the bytes
        // between are overwritten whole.
        const std::uint64_t old = (std::uint64_t{p[0]} << (8 * (k - 1))) | p[k - 1];
        const std::uint64_t merged = (old & ~field) | ((std::uint64_t{value} << shift) & field);
        bigEndian::storeN(p, k, merged);
        bytePos_ += t >> 3;
        bitPos_ = t & 7;
    }
    [[nodiscard]] bool putBool(bool value) { return putBits(value ? 1u : 0u, 1); }
    // Fills the rest of a partly written byte with 1-bits or 0-bits; at a
    // byte boundary nothing is written and the result is true.
    [[nodiscard]] bool padToByte(bool ones) {
        if (bitPos_ == 0) return true;
        const std::uint32_t n = 8 - bitPos_;
        return putBits(ones ? static_cast<std::uint32_t>(lowMask(n)) : 0u, n);
    }

    [[nodiscard]] bool putU8(std::uint8_t value) {
        if (!bytesFit(1)) return false;
        data_[bytePos_] = value;
        advanceBytes(1);
        return true;
    }
    [[nodiscard]] bool putU16(std::uint16_t value) {
        if (!bytesFit(2)) return false;
        bigEndian::store16(data_ + bytePos_, value);
        advanceBytes(2);
        return true;
    }
    [[nodiscard]] bool putU32(std::uint32_t value) {
        if (!bytesFit(4)) return false;
        bigEndian::store32(data_ + bytePos_, value);
        advanceBytes(4);
        return true;
    }
    // High half first; a high half that fits alone stays written.
    [[nodiscard]] bool putU64(std::uint64_t value) {
        return putU32(static_cast<std::uint32_t>(value >> 32)) &&
               putU32(static_cast<std::uint32_t>(value));
    }
    // The low n bytes (1..4) of value, big-endian.
    [[nodiscard]] bool putUIntBytes(std::uint32_t value, std::uint32_t n) {
        if (n < 1 || n > 4 || !bytesFit(n)) return false;
        bigEndian::storeN(data_ + bytePos_, n, value);
        advanceBytes(n);
        return true;
    }
    [[nodiscard]] bool putBytes(const void* source, std::uint32_t n) {
        if (source == nullptr || !bytesFit(n)) return false;
        if (n != 0) std::memcpy(data_ + bytePos_, source, n);
        advanceBytes(n);
        return true;
    }
    // Below 0x8000: 2 bytes; otherwise 4 bytes with bit 31 set. Values of
    // 2^31 and above cannot be written.
    [[nodiscard]] bool putVarLength(std::uint32_t value) {
        if (value >= 0x80000000u) return false;
        if (value < 0x8000u) return putU16(static_cast<std::uint16_t>(value));
        return putU32(value | 0x80000000u);
    }
};

static_assert(std::is_trivially_copyable_v<BitWriter> && std::is_standard_layout_v<BitWriter>);
static_assert(sizeof(BitWriter) == 24);
