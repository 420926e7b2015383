#pragma once
// Big-endian, most-significant-bit-first reading cursor over a buffer that
// the caller owns. A copy is an independent cursor over the same bytes.
//
// Every operation that can fail returns false and then changes nothing
// (readU64 alone keeps a completed first half). No byte before data() or
// after the last one that holds a bit of the requested field is ever read.
//
// Byte operations work at bytePos and ignore the partly read byte's bits.
// Their room checks differ on purpose: readU8, the first byte of
// readVarLength and peekU32 only need their bytes before the end; the
// others also count a partly read byte as used (bytesLeft).

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_cursor.h"
#include "common/foundation/scale_rounded.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class BitReader : public BitCursor<const std::uint8_t> {
public:
    BitReader() = default;
    BitReader(const void* data, std::uint32_t size) { init(data, size); }

    void init(const void* data, std::uint32_t size) { reset(static_cast<const std::uint8_t*>(data), size); }
    void clear() { *this = BitReader(); }
    // The caller keeps the position within the new size.
    void setSize(std::uint32_t size) {
        size_ = size;
        checkPosition();
    }
    std::uint32_t size() const { return size_; }

    // Skips the rest of a partly read byte; false (nothing done) when aligned.
    bool alignToByte() {
        checkPosition();
        if (bitPos_ == 0) return false;
        ++bytePos_;
        bitPos_ = 0;
        return true;
    }

    [[nodiscard]] bool readBits(std::uint32_t& out, std::uint32_t n) {
        if (n > 32) return false;
        if (n == 0) {
            out = 0;
            return true;
        }
        const std::uint32_t t = bitPos_ + n;
        const std::uint32_t k = (t + 7) >> 3;  // bytes holding a bit of the field
        if (!bytesFit(k)) return false;
        // One load of the 8 bytes that end with the field's last byte; only
        // near the start of the buffer are the field's bytes loaded alone.
        const std::uint32_t end = bytePos_ + k;
        const std::uint64_t bytes = end >= 8 ? bigEndian::load64(data_ + end - 8)
                                             : bigEndian::loadN(data_ + bytePos_, k);
        out = static_cast<std::uint32_t>((bytes >> (8 * k - t)) & lowMask(n));
        bytePos_ += t >> 3;
        bitPos_ = t & 7;
        return true;
    }
    [[nodiscard]] bool readBits(std::uint16_t& out, std::uint32_t n) {
        std::uint32_t v;
        if (n > 16 || !readBits(v, n)) return false;
        out = static_cast<std::uint16_t>(v);
        return true;
    }
    [[nodiscard]] bool readBits(std::uint8_t& out, std::uint32_t n) {
        std::uint32_t v;
        if (n > 8 || !readBits(v, n)) return false;
        out = static_cast<std::uint8_t>(v);
        return true;
    }
    // The n-bit field as two's complement; n = 32 gives the bits as they are.
    [[nodiscard]] bool readSignedBits(std::int32_t& out, std::uint32_t n) {
        std::uint32_t v;
        if (!readBits(v, n)) return false;
        const std::uint32_t shift = (32 - n) & 31;  // n = 0 reads 0: any shift will do
        out = static_cast<std::int32_t>(v << shift) >> shift;
        return true;
    }
    [[nodiscard]] bool readBool(bool& out) {
        checkPosition();
        if (bytePos_ >= size_) return false;
        out = ((data_[bytePos_] >> (7 - bitPos_)) & 1) != 0;
        if (++bitPos_ == 8) {
            bitPos_ = 0;
            ++bytePos_;
        }
        return true;
    }

    // Needs only bytePos < size: the partly read byte itself is read.
    [[nodiscard]] bool readU8(std::uint8_t& out) {
        checkPosition();
        if (bytePos_ >= size_) return false;
        out = data_[bytePos_];
        advanceBytes(1);
        return true;
    }
    [[nodiscard]] bool readU16(std::uint16_t& out) {
        if (bytesLeft() < 2) return false;
        out = bigEndian::load16(data_ + bytePos_);
        bytePos_ += 2;
        return true;
    }
    [[nodiscard]] bool readU32(std::uint32_t& out) {
        if (bytesLeft() < 4) return false;
        out = bigEndian::load32(data_ + bytePos_);
        bytePos_ += 4;
        return true;
    }
    // High half first. When only the high half fits it stays consumed and
    // out is left as it was.
    [[nodiscard]] bool readU64(std::uint64_t& out) {
        std::uint32_t high;
        std::uint32_t low;
        if (!readU32(high) || !readU32(low)) return false;
        out = (std::uint64_t{high} << 32) | low;
        return true;
    }
    // n bytes (1..4) as one big-endian unsigned value.
    [[nodiscard]] bool readUIntBytes(std::uint32_t& out, std::uint32_t n) {
        if (n < 1 || n > 4 || bytesLeft() < n) return false;
        out = static_cast<std::uint32_t>(bigEndian::loadN(data_ + bytePos_, n));
        bytePos_ += n;
        return true;
    }
    [[nodiscard]] bool readBytes(void* destination, std::uint32_t n) {
        if (destination == nullptr || bytesLeft() < n) return false;
        if (n != 0) std::memcpy(destination, data_ + bytePos_, n);
        bytePos_ += n;
        return true;
    }
    // 2 bytes holding 15 bits, or, when the first byte's top bit is set,
    // 4 bytes holding 31 bits.
    [[nodiscard]] bool readVarLength(std::uint32_t& out) {
        checkPosition();
        if (bytePos_ >= size_) return false;
        const std::uint8_t* p = data_ + bytePos_;
        if ((p[0] & 0x80) != 0) {
            if (bytesLeft() < 4) return false;
            out = bigEndian::load32(p) & 0x7FFFFFFFu;
            bytePos_ += 4;
        } else {
            if (bytesLeft() < 2) return false;
            out = bigEndian::load16(p);
            bytePos_ += 2;
        }
        return true;
    }
    [[nodiscard]] bool peekU32(std::uint32_t& out) const {
        if (!bytesFit(4)) return false;
        out = bigEndian::load32(data_ + bytePos_);
        return true;
    }
};

static_assert(std::is_trivially_copyable_v<BitReader> && std::is_standard_layout_v<BitReader>);
static_assert(sizeof(BitReader) == 24);
