// Runs a script of reads over arbitrary bytes. Input: one byte giving the
// script length L, L script bytes, then the buffer. The buffer is copied
// into an exactly sized heap block, so any read past it is caught by
// AddressSanitizer. Every result is checked against a bit-by-bit model,
// refused reads must leave the cursor where it was, and a writer that
// mirrors each successful read over a second exact copy must reproduce the
// buffer unchanged (and never store past its end).

#include "common/foundation/bit_reader.h"
#include "common/foundation/bit_writer.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Aborting makes the fuzzer stop and keep the input that led here.
[[noreturn]] void fail() { std::abort(); }
// Used in place of assert, so that the checks also run in builds with NDEBUG.
void check(bool condition) {
    if (!condition) fail();
}

// The straightforward definition: bit i of the buffer, counted from the
// most significant bit of byte 0.
struct Model {
    // Points into the same block the reader uses, and moves forward with it on a rebase.
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t pos;  // in bits

    std::uint64_t bytePos() const { return pos / 8; }
    std::uint64_t bitPos() const { return pos % 8; }
    // The comparison keeps the unsigned subtraction from wrapping if pos is ever past the end.
    std::uint64_t bitsLeft() const { return pos < size * 8 ? size * 8 - pos : 0; }
    // Counts whole untouched bytes only; a byte that has been partly read is used up. With size 4
    // and pos 9, bytePos is 1 and used is 2, so 2 bytes are left.
    std::uint64_t bytesLeft() const {
        const std::uint64_t used = bytePos() + (bitPos() != 0 ? 1 : 0);
        return used < size ? size - used : 0;
    }
    // Bit 9, for example, is in byte 1 and is shifted down by 6. The index is not range checked;
    // bits() does that first.
    bool bit(std::uint64_t i) const { return ((data[i / 8] >> (7 - i % 8)) & 1) != 0; }
    // Tests the width and the remaining bits before it touches anything, so a refusal leaves both
    // out and pos alone. A width of 0 succeeds and gives 0.
    bool bits(std::uint32_t n, std::uint32_t& out) {
        if (n > 32 || n > bitsLeft()) return false;
        std::uint64_t v = 0;
        for (std::uint32_t i = 0; i < n; ++i) v = (v << 1) | (bit(pos + i) ? 1 : 0);
        out = static_cast<std::uint32_t>(v);
        pos += n;
        return true;
    }
    // Byte operations move bytePos and keep bitPos, except that a cursor
    // taken onto the end has no bits left over.
    void advanceBytes(std::uint64_t n) {
        pos += 8 * n;
        // Example: size 4, pos 25. One byte forward gives 33, which is past the last bit, so pos
        // becomes 32.
        if (bytePos() >= size) pos = size * 8;
    }
    // Reads from bytePos and ignores bitPos, as the byte operations do. It has no range check, so
    // callers compare with the bytes left first, and call it before advanceBytes moves the cursor.
    std::uint64_t bigEndian(std::uint32_t n) const {
        std::uint64_t v = 0;
        for (std::uint32_t i = 0; i < n; ++i) v = (v << 8) | data[bytePos() + i];
        return v;
    }
};

// Compares everything the reader tells about its cursor with the model. It runs after every
// operation, including refused ones.
void checkCursor(const BitReader& r, const Model& m) {
    check(r.bitPosition() == m.pos);
    check(r.bytePosition() == m.bytePos());
    check(r.size() == m.size);
    check(r.data() == m.data);
    check(r.bitsLeft() == m.bitsLeft());
    check(r.bytesLeft() == m.bytesLeft());
    check(r.isByteAligned() == (m.bitPos() == 0));
    check(r.current() == m.data + m.bytePos());
}

// Past its end a script yields zeros, so an operation whose operand byte is missing runs with n =
// 0.
struct Script {
    const std::uint8_t* bytes;
    std::size_t size;
    std::size_t next = 0;
    bool done() const { return next >= size; }
    std::uint8_t take() { return next < size ? bytes[next++] : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t length) {
    if (length == 0) return 0;
    std::size_t scriptLength = input[0];
    // A script length larger than the input is cut to what is there, which leaves an empty buffer.
    // Otherwise, with 10 input bytes and a first byte of 3, the script has 3 bytes and the buffer
    // 6.
    if (scriptLength > length - 1) scriptLength = length - 1;
    Script script{input + 1, scriptLength};
    const std::size_t size = length - 1 - scriptLength;
    const std::uint8_t* source = input + 1 + scriptLength;

    // Exactly sized copies: one to read, one for the mirroring writer.
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[size]);
    std::unique_ptr<std::uint8_t[]> mirror(new std::uint8_t[size]);
    if (size != 0) {
        std::memcpy(block.get(), source, size);
        std::memcpy(mirror.get(), source, size);
    }
    const auto size32 = static_cast<std::uint32_t>(size);

    BitReader r(block.get(), size32);
    // Reader, writer and model start at bit 0 and must move in step from here on: each case that
    // moves one has to move the other two by the same amount.
    BitWriter w(mirror.get(), size32);
    Model m{block.get(), size, 0};
    std::uint64_t mirrorOffset = 0;  // bytes the writer was rebased by

    while (!script.done()) {
        const std::uint8_t op = script.take();
        const std::uint32_t n = script.take();
        // Copies of the two cursors, against which a refused operation is compared after the
        // switch.
        const BitReader before = r;
        const Model modelBefore = m;
        bool ok = false;
        // Set when an operation fails but has still moved the cursor, which exempts it from the
        // comparison after the switch.
        bool halfway = false;
        // The operand is reduced separately in each case, mostly to a range that goes a little
        // past the legal one, so that refusals are exercised as well as successes.
        switch (op % 18) {
            case 0: {
                std::uint32_t v = 0;
                std::uint32_t expected = 0;
                // Widths 33 to 39 must be refused.
                const bool modelOk = m.bits(n % 40, expected);
                ok = r.readBits(v, n % 40);
                check(ok == modelOk);
                if (ok) {
                    check(v == expected);
                    check(w.putBits(v, n % 40));
                }
                break;
            }
            case 1: {
                std::uint8_t v = 0;
                std::uint32_t expected = 0;
                const std::uint32_t width = n % 12;
                // The width is tested first so that the model does not move for widths 9 to 11,
                // which would fit its own 32-bit limit but not an 8-bit result.
                const bool modelOk = width <= 8 && m.bits(width, expected);
                ok = r.readBits(v, width);
                check(ok == modelOk);
                if (ok) {
                    check(v == expected);
                    check(w.putBits(v, width));
                }
                break;
            }
            case 2: {
                std::uint16_t v = 0;
                std::uint32_t expected = 0;
                const std::uint32_t width = n % 20;
                const bool modelOk = width <= 16 && m.bits(width, expected);
                ok = r.readBits(v, width);
                check(ok == modelOk);
                if (ok) {
                    check(v == expected);
                    check(w.putBitsMasked(v, width));
                }
                break;
            }
            case 3: {
                std::int32_t v = 0;
                std::uint32_t raw = 0;
                const std::uint32_t width = n % 34;
                const bool modelOk = m.bits(width, raw);
                ok = r.readSignedBits(v, width);
                check(ok == modelOk);
                if (ok) {
                    std::int64_t expected = raw;
                    // Two's complement by hand: width 3 and raw 5 (binary 101) have the top bit
                    // set, so the value is 5 - 8 = -3. The 64-bit type leaves room for the shift
                    // by 32, and the test for width 0 avoids a shift by -1.
                    if (width > 0 && ((raw >> (width - 1)) & 1) != 0) expected -= std::int64_t{1} << width;
                    check(v == static_cast<std::int32_t>(expected));
                    // A negative value carries ones above its width, so it goes through the masked
                    // write.
                    check(w.putBitsMasked(static_cast<std::uint32_t>(v), width));
                }
                break;
            }
            case 4: {
                bool v = false;
                std::uint32_t expected = 0;
                const bool modelOk = m.bits(1, expected);
                ok = r.readBool(v);
                check(ok == modelOk);
                if (ok) {
                    check(v == (expected != 0));
                    check(w.putBool(v));
                }
                break;
            }
            case 5: {
                std::uint8_t v = 0;
                // A single byte only needs bytePos inside the buffer, while the wider reads go by
                // bytesLeft. At pos 25 of a 4-byte buffer bytesLeft is 0, yet this read succeeds
                // and takes byte 3.
                const bool modelOk = m.bytePos() < m.size;
                ok = r.readU8(v);
                check(ok == modelOk);
                if (ok) {
                    check(v == m.bigEndian(1));
                    m.advanceBytes(1);
                    check(w.putU8(v));
                }
                break;
            }
            case 6: {
                std::uint16_t v = 0;
                const bool modelOk = m.bytesLeft() >= 2;
                ok = r.readU16(v);
                check(ok == modelOk);
                if (ok) {
                    check(v == m.bigEndian(2));
                    m.advanceBytes(2);
                    check(w.putU16(v));
                }
                break;
            }
            case 7: {
                std::uint32_t v = 0;
                const bool modelOk = m.bytesLeft() >= 4;
                ok = r.readU32(v);
                check(ok == modelOk);
                if (ok) {
                    check(v == m.bigEndian(4));
                    m.advanceBytes(4);
                    check(w.putU32(v));
                }
                break;
            }
            case 8: {
                std::uint64_t v = 0;
                // The read is done in two 32-bit halves. With 4 to 7 bytes left the first half
                // succeeds and the second fails, so the call returns false with the cursor 4 bytes
                // further on.
                const bool high = m.bytesLeft() >= 4;
                const bool both = m.bytesLeft() >= 8;
                ok = r.readU64(v);
                check(ok == both);
                if (ok) {
                    check(v == m.bigEndian(8));
                    m.advanceBytes(8);
                    check(w.putU64(v));
                } else if (high) {
                    // The high half stays consumed.
                    std::uint32_t h = static_cast<std::uint32_t>(m.bigEndian(4));
                    m.advanceBytes(4);
                    // The writer has to put the same half, or it would fall behind the reader.
                    check(w.putU32(h));
                    halfway = true;
                }
                break;
            }
            case 9: {
                std::uint32_t v = 0;
                const std::uint32_t count = n % 6;
                // Counts 0 and 5 are refused whatever is left in the buffer.
                const bool modelOk = count >= 1 && count <= 4 && m.bytesLeft() >= count;
                ok = r.readUIntBytes(v, count);
                check(ok == modelOk);
                if (ok) {
                    check(v == m.bigEndian(count));
                    m.advanceBytes(count);
                    check(w.putUIntBytes(v, count));
                }
                break;
            }
            case 10: {
                std::uint8_t copy[64];
                const std::uint32_t count = n % 64;
                const bool modelOk = m.bytesLeft() >= count;
                ok = r.readBytes(copy, count);
                check(ok == modelOk);
                // A null destination is refused even for zero bytes, and that extra call must not
                // move the cursor from where the first one left it.
                check(!r.readBytes(nullptr, 0) && r.bitPosition() == (ok ? before.bitPosition() + 8 * count : before.bitPosition()));
                if (ok) {
                    check(std::memcmp(copy, m.data + m.bytePos(), count) == 0);
                    m.advanceBytes(count);
                    check(w.putBytes(copy, count));
                }
                break;
            }
            case 11: {
                std::uint32_t v = 0;
                bool modelOk = m.bytePos() < m.size;
                std::uint32_t count = 0;
                if (modelOk) {
                    // The top bit of the first byte selects the form: set means 4 bytes, clear
                    // means 2. Both 01 00 and 80 00 01 00 give 256.
                    count = (m.data[m.bytePos()] & 0x80) != 0 ? 4 : 2;
                    modelOk = m.bytesLeft() >= count;
                }
                ok = r.readVarLength(v);
                check(ok == modelOk);
                if (ok) {
                    const std::uint64_t raw = m.bigEndian(count);
                    // Only the long form needs the mask; in the short form the top bit is already
                    // clear.
                    check(v == (count == 4 ? raw & 0x7FFFFFFF : raw));
                    // Writes the raw bytes, since v has lost the form bit. This has to come before
                    // advanceBytes, because the source address depends on bytePos.
                    check(w.putBytes(m.data + m.bytePos(), count));
                    m.advanceBytes(count);
                }
                break;
            }
            case 12: {
                std::uint32_t v = 0;
                // Unlike readU32, peeking accepts a partly read first byte: at pos 1 of a 4-byte
                // buffer the peek succeeds where readU32 is refused.
                const bool modelOk = m.bytePos() + 4 <= m.size;
                check(r.peekU32(v) == modelOk);
                if (modelOk) check(v == m.bigEndian(4));
                // Leaving ok false sends even a successful peek through the check that nothing
                // moved.
                ok = false;  // never moves
                break;
            }
            case 13: {
                const std::uint32_t count = n * 3;
                const bool modelOk = count <= m.bitsLeft();
                ok = r.skipBits(count);
                check(ok == modelOk);
                if (ok) {
                    m.pos += count;
                    check(w.skipBits(count));
                }
                break;
            }
            case 14: {
                const std::uint32_t count = n % 40;
                const bool modelOk = m.bytesLeft() >= count;
                ok = r.skipBytes(count);
                check(ok == modelOk);
                if (ok) {
                    // No snap to the end is needed here: bytesLeft leaves out a partly read byte,
                    // so a cursor with leftover bits stops short of the end. With size 4 and pos 9
                    // at most 2 bytes can be skipped, to pos 25.
                    m.pos += 8 * count;
                    check(w.skipBytes(count));
                }
                break;
            }
            case 15: {
                // The result tells whether the cursor moved, so an already aligned reader returns
                // false.
                const bool modelOk = m.bitPos() != 0;
                ok = r.alignToByte();
                check(ok == modelOk);
                if (ok) {
                    const auto rest = static_cast<std::uint32_t>(8 - m.bitPos());
                    m.pos += rest;
                    check(w.skipBits(rest));
                }
                break;
            }
            case 16: {
                // Drops the whole bytes before the cursor and keeps the bit offset. At pos 19 two
                // bytes are dropped, size shrinks by 2 and pos becomes 3.
                const std::uint32_t dropped = r.rebase();
                check(dropped == m.bytePos());
                check(w.rebase() == dropped);
                m.data += dropped;
                m.size -= dropped;
                m.pos %= 8;
                // Adds up over repeated rebases, so that the writer's start can still be checked
                // against the mirror block.
                mirrorOffset += dropped;
                ok = true;
                break;
            }
            case 17: {
                // The caller keeps bytePos within the new size.
                const std::uint64_t floor = m.bytePos() + (m.bitPos() != 0 ? 1 : 0);
                if (floor > m.size) fail();
                // Picks a size from floor up to the present size, so the buffer only shrinks and a
                // partly read byte stays inside. With size 10, pos 17 and n = 20, floor is 3 and
                // the new size is 3 + 20 % 8 = 7.
                const std::uint64_t newSize = floor + n % (m.size - floor + 1);
                r.setSize(static_cast<std::uint32_t>(newSize));
                m.size = newSize;
                // The writer takes its new size through init, so its position is saved first and
                // restored with skipBits. That skip must succeed, since the new size still covers
                // the cursor.
                const std::uint32_t at = w.bitPosition();
                w.init(w.data(), static_cast<std::uint32_t>(newSize));
                check(w.skipBits(at));
                ok = true;
                break;
            }
        }
        // A refused operation must leave position, size and data pointer as they were, in the
        // model too.
        if (!ok && !halfway) {
            check(r.bitPosition() == before.bitPosition() && r.size() == before.size() &&
                  r.data() == before.data());
            check(m.pos == modelBefore.pos);
        }
        checkCursor(r, m);
        // Catches a writer that drifts from the reader at the operation that caused it, not just
        // in the final comparison.
        check(w.bitPosition() == r.bitPosition());
        check(w.data() == mirror.get() + mirrorOffset);
    }
    // Writing back what was read changes nothing.
    if (size != 0) check(std::memcmp(mirror.get(), source, size) == 0);
    return 0;
}
