#include "common/share/vcd/metadata/huffman/huffman_code.h"

#include "common/foundation/big_endian.h"
#include "common/foundation/vector_paths/vector_paths.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <new>
#include <type_traits>

namespace {

// Most significant bit first look-ahead over a byte string; zero bits are
// shifted in past its end.
class LookAhead {
public:
    LookAhead(const std::uint8_t* data, std::uint32_t size, std::uint64_t bitOffset)
        : data_(data), size_(size), next_(bitOffset / 8) {
        fill();
        drop(static_cast<int>(bitOffset % 8));
    }

    // At least 56 valid bits after every fill. Away from the end one load
    // brings in the whole bytes that fit; the bits it sets past bits_ are the
    // stream's own, so later fills set them again to the same values.
    void fill() {
        if (bits_ <= 56 && next_ + 8 <= size_) {
            window_ |= bigEndian::load64(data_ + next_) >> bits_;
            const int bytes = (63 - bits_) >> 3;
            next_ += bytes;
            bits_ += 8 * bytes;
            return;
        }
        while (bits_ <= 56) {
            std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
            ++next_;
            window_ |= byte << (56 - bits_);
            bits_ += 8;
        }
    }
    // n < 64: a code word or the bits before the first one.
    void drop(int n) {
        window_ <<= n;
        bits_ -= n;
    }
    // At least 56 valid bits, with no branch on how many there were, for a
    // caller that knows 8 more bytes lie in the input.
    void refillAhead() {
        window_ |= bigEndian::load64(data_ + next_) >> bits_;
        next_ += (63 - bits_) >> 3;
        bits_ |= 56;
    }
    std::uint64_t window() const { return window_; }
    int bits() const { return bits_; }
    // Bits taken from the input so far, bitOffset included.
    std::uint64_t consumed() const { return 8 * next_ - static_cast<std::uint64_t>(bits_); }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t next_;
    std::uint64_t window_ = 0;
    int bits_ = 0;
};

// The 64 bits from bit pos on, zero bits past the end of the input.
inline std::uint64_t windowAt(const std::uint8_t* data, std::uint64_t size, std::uint64_t pos) {
    const std::uint64_t byte = pos >> 3;
    std::uint64_t w = 0;
    if (byte + 8 <= size) [[likely]] {
        w = bigEndian::load64(data + byte);
    } else {
        for (std::uint64_t i = byte; i < byte + 8; ++i) w = (w << 8) | (i < size ? data[i] : 0u);
    }
    return w << (pos & 7);
}

// Runs of kLaneMinWords to kLaneMaxWords words in at least kLaneMinBits
// bits are decoded in kLanes lanes of up to kLaneRounds rounds each.
constexpr int kLanes = 3;
constexpr std::uint32_t kLaneRounds = 64;
constexpr std::uint32_t kLaneMinWords = 48;
constexpr std::uint32_t kLaneMaxWords = 384;
constexpr std::uint64_t kLaneMinBits = 256;
// Single words bridge at most this many bits to the next lane; a larger gap
// is decoded as a run.
constexpr std::uint32_t kLaneMaxGap = 128;
// Zero bytes put after the copy of a run at first; lanes that would load
// past them wait until more are put.
constexpr std::uint32_t kLanePad = 64;
// The part of the span each lane but the last starts into, in percent: a
// run is mostly followed by other fields in its input, which the last lane
// spans too, so it is given a little more.
constexpr std::uint32_t kLaneShare = 32;
static_assert(kLaneShare * kLanes <= 100 && kLaneShare * kLanes > 90);

}  // namespace

template <typename Traits>
C_HuffmanCode<Traits>::C_HuffmanCode() {
    for (auto& w : words_) w = 0;
    for (auto& l : lengths_) l = 0;
    for (auto& e : table_) e = Entry{0, 0};

    // Canonical assignment: consecutive words within a length, doubled when
    // moving on to the next length.
    std::uint32_t word = 0;
    int index = 0;
    int length = 1;
    for (std::uint8_t n : Traits::counts) {
        for (int i = 0; i < n && index < Traits::symbolCount; ++i, ++index, ++word) {
            std::uint8_t symbol = Traits::symbol(index);
            words_[symbol] = word;
            lengths_[symbol] = static_cast<std::uint8_t>(length);

            int ones = std::countl_one(static_cast<std::uint32_t>(word << (32 - length)));
            if (ones > length) ones = length;
            int row;
            std::uint32_t firstColumn = 0;
            std::uint32_t columnCount = columns;
            if (ones >= length || ones >= Traits::maxOnes) {
                row = Traits::maxOnes;  // all ones: every column of the last row
            } else {
                row = ones;
                int rest = length - ones - 1;  // bits after the first zero
                if (rest > Traits::indexBits) continue;  // not decodable by the table; no such word exists
                std::uint32_t restBits = word & ((1u << rest) - 1);
                firstColumn = restBits << (Traits::indexBits - rest);
                columnCount = 1u << (Traits::indexBits - rest);
            }
            for (std::uint32_t c = 0; c < columnCount; ++c) {
                table_[row * columns + firstColumn + c] = Entry{symbol, static_cast<std::uint8_t>(length)};
            }
        }
        word <<= 1;
        ++length;
    }
}

template <typename Traits>
void C_HuffmanCode<Traits>::buildFast() const {
    // The words each prefix decides, one after the other.
    for (std::uint32_t prefix = 0; prefix < (1u << fastBits); ++prefix) {
        const std::uint64_t top = std::uint64_t{prefix} << (64 - fastBits);
        std::uint32_t symbols = 0;
        std::uint32_t step = 0;
        std::uint32_t length = 0;
        for (std::uint32_t words = 0; words < 3 && length < fastBits; ++words) {
            const Entry e = decided(top << length, fastBits - static_cast<int>(length));
            if (e.length == 0) break;
            length += e.length;
            step = length | (words + 1) << 6;
            symbols |= std::uint32_t{e.symbol} << (8 * words);
        }
        fast_[prefix] = symbols | step << 24;
        fastSteps_[prefix] = static_cast<std::uint8_t>(step);
    }
}

namespace {

// The three symbol bytes of a look-up, first word first (a fast_ entry as
// it is).
inline void put(unsigned char* out, std::uint32_t symbols) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &symbols, 4);  // the fourth byte is overwritten or not kept
    } else {
        out[0] = static_cast<unsigned char>(symbols);
        out[1] = static_cast<unsigned char>(symbols >> 8);
        out[2] = static_cast<unsigned char>(symbols >> 16);
    }
}

}  // namespace

// Decided when the run of ones ends within the known bits (or reaches
// maxOnes) and the index columns they leave open all hold the same entry.
template <typename Traits>
typename C_HuffmanCode<Traits>::Entry C_HuffmanCode<Traits>::decided(std::uint64_t top, int known) const {
    const int ones = std::countl_one(top);
    if (ones >= known && ones < Traits::maxOnes) return Entry{0, 0};
    std::uint32_t open = 1;
    if (ones < Traits::maxOnes && Traits::indexBits > 0) {
        const int after = known - ones - 1;
        if (after < Traits::indexBits) open = 1u << (Traits::indexBits - after);
    }
    const Entry& e = lookUp(top);
    for (std::uint32_t c = 1; c < open; ++c) {
        const Entry& other = (&e)[c];
        if (other.length != e.length || other.symbol != e.symbol) return Entry{0, 0};
    }
    return e;
}

template <typename Traits>
const typename C_HuffmanCode<Traits>::Entry& C_HuffmanCode<Traits>::lookUp(std::uint64_t window) const {
    int ones = std::countl_one(window);
    std::uint32_t column;
    if (ones >= Traits::maxOnes) {
        ones = Traits::maxOnes;
        column = 0;  // the last row holds one entry for all columns, or none
    } else if constexpr (Traits::indexBits == 0) {
        column = 0;
    } else {
        column = static_cast<std::uint32_t>((window << (ones + 1)) >> (64 - Traits::indexBits));
    }
    return table_[ones * columns + column];
}

namespace {

// Whether every word of the code follows from its run of ones: the first row
// holds the word 00 and the words 01 followed by indexBits - 1 bits, every
// later row r the words of r ones, a zero and indexBits bits (the last row
// may be partial), and the symbols are in canonical order. A word's length
// and symbol then follow from its run of ones and the bits after its first
// zero alone.
template <typename Traits>
constexpr bool wordsByRun() {
    constexpr int b = Traits::indexBits;
    constexpr int n = static_cast<int>(sizeof Traits::counts);
    if constexpr (b < 2) {
        return false;
    } else {
        if (n < b + 2 || n - 1 - b >= Traits::maxOnes) return false;
        if (Traits::counts[0] != 0 || Traits::counts[1] != 1) return false;
        for (int length = 3; length <= b; ++length)
            if (Traits::counts[length - 1] != 0) return false;
        if (Traits::counts[b] != 1 << (b - 1)) return false;
        for (int length = b + 2; length < n; ++length)
            if (Traits::counts[length - 1] != 1 << b) return false;
        if (Traits::counts[n - 1] == 0 || Traits::counts[n - 1] > 1 << b) return false;
        int symbols = 0;
        for (int length = 1; length <= n; ++length) symbols += Traits::counts[length - 1];
        if (symbols != Traits::symbolCount) return false;
        for (int i = 0; i < Traits::symbolCount; ++i)
            if (Traits::symbol(i) != i) return false;
        return true;
    }
}

// value >= bound ? atLeast : below, with no branch: the two are equally
// likely where it is used, and compilers branch on it otherwise.
inline int selectAtLeast(std::uint64_t value, std::uint64_t bound, int atLeast, int below) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    asm("cmpq %[bound], %[value]\n\tcmovael %[atLeast], %[below]"
        : [below] "+r"(below)
        : [value] "r"(value), [bound] "r"(bound), [atLeast] "r"(atLeast)
        : "cc");
    return below;
#else
    return value >= bound ? atLeast : below;
#endif
}

// The 8 bytes from byte `at` on, inverted. Near the end the input's last 8
// bytes are loaded and moved to where they belong; the bits this places at
// or past the end are not the input's, and a word that takes any of them
// runs past the end and fails, whatever they are.
inline std::uint64_t invertedAt(const std::uint8_t* data, std::uint64_t lastLoad, std::uint64_t at) {
    const std::uint64_t from = std::min(at, lastLoad);
    return ~(bigEndian::load64(data + from) << ((8 * (at - from)) & 63));
}

// A run decoded from its runs of ones (see wordsByRun): b index bits, words
// up to row lastRow. The window is kept inverted, so that a word's run of
// ones is its count of leading zeros, with at least 36 valid bits before
// every word: each pair of words loads 8 bytes where its first word starts
// and merges them after it, so that the load does not wait on the words.
template <int b, int lastRow, int symbolCount>
struct RunWindow {
    static constexpr int columns = 1 << b;
    // With the run of ones shifted out, the window's top b + 1 bits are the
    // word's zero and its index, inverted: 2 * columns - 1 - index. A word's
    // symbol by its run of ones (up to 64, an empty window) and those bits:
    // columns * ones + index - (columns / 2 - 1), which comes out at 0 or
    // below for 00 in the first row, whose symbol is 0. Bit 8 set and no
    // symbol where no word is: past the last row or past its last word.
    static constexpr std::array<std::uint16_t, 65 * 2 * columns> symbols = [] {
        std::array<std::uint16_t, 65 * 2 * columns> t{};
        for (int ones = 0; ones <= 64; ++ones) {
            for (int top = 0; top < 2 * columns; ++top) {
                const int symbol = columns * ones + (2 * columns - 1 - top) - (columns / 2 - 1);
                t[static_cast<std::size_t>(ones * 2 * columns + top)] =
                    ones > lastRow || symbol >= symbolCount ? 0x100 : static_cast<std::uint16_t>(std::max(symbol, 0));
            }
        }
        return t;
    }();

    const std::uint8_t* data;
    std::uint64_t lastLoad;  // the last byte an 8-byte load may start at
    std::uint64_t next;      // the byte after the window's valid bits
    std::uint64_t w = 0;
    int valid = 0;
    unsigned rows = 0;  // bit 8 set once a bit string no word begins has been met

    RunWindow(const std::uint8_t* bytes, std::uint32_t size, std::uint32_t bitOffset)
        : data(bytes), lastLoad(size - 8), next(bitOffset / 8) {
        w = load() << (bitOffset & 7);
        valid = 64 - static_cast<int>(bitOffset & 7);
        next += 8;
    }
    std::uint64_t load() const { return invertedAt(data, lastLoad, next); }
    // The word at the top of the inverted window `bits` into *to, shifted
    // out; its length. `seen` takes the symbol's bit 8.
    [[gnu::always_inline]] static int take(std::uint64_t& bits, unsigned char* to, unsigned& seen) {
        const int ones = std::countl_zero(bits);
        const std::uint64_t rest = bits << (ones & 63);
        const std::uint16_t symbol = symbols[static_cast<std::size_t>(ones) << (b + 1) | rest >> (63 - b)];
        *to = static_cast<unsigned char>(symbol);
        seen |= symbol;
        // The zero and the index, or the 0 of 00 (inverted 11).
        const int tail = selectAtLeast(bits, std::uint64_t{3} << 62, 2, 1 + b);
        bits = rest << tail;
        return ones + tail;
    }
    // Once rows has bit 8 set, the window and its count are no longer kept.
    void word(unsigned char* to) { valid -= take(w, to, rows); }
    // The bytes load() gave before the last word.
    void merge(std::uint64_t more) {
        w |= more >> (valid & 63);
        const int bytes = (64 - valid) >> 3;
        next += static_cast<std::uint64_t>(bytes);
        valid += 8 * bytes;
    }
    std::uint64_t consumed() const { return 8 * next - static_cast<std::uint64_t>(valid); }
};

// decodeByRuns for an input of at most 16 bytes from the run's first byte
// on: they are loaded at once into the window and a second register, whose
// bits fill the window again after every third word.
template <int b, int lastRow, int symbolCount, std::uint32_t maxWords>
[[gnu::always_inline]] inline std::uint32_t decodeHeldByRuns(const std::uint8_t* data, std::uint32_t sizeBytes,
                                                             unsigned char* out, std::uint32_t count,
                                                             std::uint32_t bitOffset) {
    using Window = RunWindow<b, lastRow, symbolCount>;
    const std::uint64_t lastLoad = sizeBytes - 8;
    const std::uint64_t first = bitOffset / 8;
    const unsigned shift = bitOffset & 7;
    const std::uint64_t high = invertedAt(data, lastLoad, first);
    std::uint64_t low = invertedAt(data, lastLoad, first + 8);
    std::uint64_t w = high << shift | (low >> 1) >> (63 - shift);
    low <<= shift;
    std::uint64_t consumed = bitOffset;
    unsigned used = 0;  // bits of the window taken since it was last full
    unsigned rows = 0;
    unsigned char buffer[maxWords];
    auto word = [&](unsigned char* to) __attribute__((always_inline)) {
        used += static_cast<unsigned>(Window::take(w, to, rows));
    };
    std::uint32_t i = 0;
    for (; i + 3 <= count; i += 3) {
        word(buffer + i);
        word(buffer + i + 1);
        word(buffer + i + 2);
        // Once rows has bit 8 set, used and the window are no longer kept.
        w |= low >> ((64 - used) & 63);
        low <<= used & 63;
        consumed += used;
        used = 0;
    }
    for (; i < count; ++i) word(buffer + i);
    consumed += used;
    if ((rows & 0x100) != 0 || consumed > std::uint64_t{sizeBytes} * 8) return 0;
    std::memcpy(out, buffer, count);
    return static_cast<std::uint32_t>(consumed - bitOffset);
}

// The bits consumed, or 0 when the run meets a bit string no word begins or
// runs past the end of the input.
template <int b, int lastRow, int symbolCount, std::uint32_t maxWords>
[[gnu::always_inline]] inline std::uint32_t decodeByRuns(const std::uint8_t* data, std::uint32_t sizeBytes,
                                                         unsigned char* out, std::uint32_t count,
                                                         std::uint32_t bitOffset) {
    if (sizeBytes - bitOffset / 8 <= 16) {
        return decodeHeldByRuns<b, lastRow, symbolCount, maxWords>(data, sizeBytes, out, count, bitOffset);
    }
    RunWindow<b, lastRow, symbolCount> in(data, sizeBytes, bitOffset);
    unsigned char buffer[maxWords];
    std::uint32_t i = 0;
    for (; i + 2 <= count; i += 2) {
        const std::uint64_t more = in.load();
        in.word(buffer + i);
        in.merge(more);
        in.word(buffer + i + 1);
    }
    if (i < count) in.word(buffer + i);
    const std::uint64_t consumed = in.consumed();
    if ((in.rows & 0x100) != 0 || consumed > std::uint64_t{sizeBytes} * 8) return 0;
    std::memcpy(out, buffer, count);
    return static_cast<std::uint32_t>(consumed - bitOffset);
}

#if GUNWALE_VECTOR_PATHS
// The same with one instruction a count of leading zeros and a shift.
template <int b, int lastRow, int symbolCount, std::uint32_t maxWords>
GUNWALE_BIT_SCANS std::uint32_t decodeByRunsBitScans(const std::uint8_t* data, std::uint32_t sizeBytes,
                                                       unsigned char* out, std::uint32_t count,
                                                       std::uint32_t bitOffset) {
    return decodeByRuns<b, lastRow, symbolCount, maxWords>(data, sizeBytes, out, count, bitOffset);
}
#endif

}  // namespace

template <typename Traits>
std::uint32_t C_HuffmanCode<Traits>::decodeShort(const std::uint8_t* data, std::uint32_t sizeBytes,
                                                 unsigned char* out, std::uint32_t count,
                                                 std::uint32_t bitOffset) const {
    if constexpr (!wordsByRun<Traits>()) {
        (void)data, (void)sizeBytes, (void)out, (void)count, (void)bitOffset;
        return 0;
    } else {
        constexpr int b = Traits::indexBits;
#if GUNWALE_VECTOR_PATHS
        if (vcdVectorPaths::bitScans()) {
            return decodeByRunsBitScans<b, longestWord - 1 - b, Traits::symbolCount, shortWords>(data, sizeBytes, out,
                                                                                                 count, bitOffset);
        }
#endif
        return decodeByRuns<b, longestWord - 1 - b, Traits::symbolCount, shortWords>(data, sizeBytes, out, count,
                                                                                     bitOffset);
    }
}

template <typename Traits>
std::uint32_t C_HuffmanCode<Traits>::decode(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                                            std::uint32_t count, std::uint32_t bitOffset) const {
    const std::uint64_t totalBits = std::uint64_t{sizeBytes} * 8;
    if (data == nullptr || out == nullptr || bitOffset >= totalBits) return 0;
    if constexpr (wordsByRun<Traits>()) {
        if (count <= shortWords && sizeBytes >= 8) {
            const std::uint32_t bits = decodeShort(data, sizeBytes, out, count, bitOffset);
            if (bits != 0) return bits;
        }
    }
    ensureFast();
    if (count >= kLaneMinWords && count <= kLaneMaxWords && totalBits - bitOffset >= kLaneMinBits) {
        return decodeInLanes(data, sizeBytes, out, count, bitOffset);
    }
    return decodeFrom(data, sizeBytes, out, 0, count, bitOffset, bitOffset);
}

template <typename Traits>
std::uint32_t C_HuffmanCode<Traits>::decodeFrom(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                                                std::uint32_t done, std::uint32_t count, std::uint64_t from,
                                                std::uint32_t bitOffset) const {
    const std::uint64_t totalBits = std::uint64_t{sizeBytes} * 8;
    LookAhead in(data, sizeBytes, from);
    // Valid bits both look-ups need.
    constexpr int needed = std::max(Traits::maxOnes + 1 + Traits::indexBits, fastBits);
    // Runs of direct look-ups go through a buffer of our own first, so that
    // a failure leaves `out` past the words decoded as it was.
    constexpr std::uint32_t chunk = 256;
    unsigned char buffer[chunk + 9];
    std::uint32_t i = done;
    for (;;) {
        // A step takes up to three words and fastBits bits. Away from the
        // end of the input (128 bits: the refill's 8 bytes and three steps
        // lie in it) one refill serves three steps; near it, steps go one at
        // a time. Either way they stay within count and the input.
        const std::uint32_t room = count - i >= 9 ? std::min(chunk, count - i - 8) : 0;
        std::uint32_t k = 0;
        bool direct = true;
        while (k < room && in.consumed() + 128 <= totalBits) {
            in.refillAhead();
            // A long word's entry is 0: it takes no bits and no words, so
            // the steps after it repeat it, and the last step tells.
            std::uint32_t f = 0;
            for (int step = 0; step < 3; ++step) {
                f = fast_[in.window() >> (64 - fastBits)];
                put(buffer + k, f);
                k += f >> 30;
                in.drop(static_cast<int>((f >> 24) & 63));
            }
            if ((f >> 30) == 0) {
                direct = false;
                break;
            }
        }
        const std::uint32_t tailRoom = count - i >= 3 ? std::min(chunk, count - i - 2) : 0;
        while (direct && k < tailRoom && totalBits - in.consumed() >= fastBits) {
            if (in.bits() < needed) in.fill();
            const std::uint32_t f = fast_[in.window() >> (64 - fastBits)];
            direct = (f >> 30) != 0;
            put(buffer + k, f);
            k += f >> 30;
            in.drop(static_cast<int>((f >> 24) & 63));
        }
        std::memcpy(out + i, buffer, k);
        i += k;
        if (i == count) break;

        // One word through the run-and-index table.
        if (in.bits() < needed) in.fill();
        const Entry& e = lookUp(in.window());
        if (e.length == 0) return 0;
        if (in.consumed() + e.length > totalBits) return 0;
        out[i++] = e.symbol;
        in.drop(e.length);
        if (i == count) break;
    }
    return static_cast<std::uint32_t>(in.consumed() - bitOffset);
}

// A prefix code finds its word boundaries again a few words after a start
// in the middle of a word. Lanes started at several points of the run decode
// side by side, so that their look-ups overlap instead of waiting on one
// another, and record where each round ended. The run is then put together
// from the start: the last lane's end is a word boundary; once the next lane
// has one at the same place, its words from there on are the run's own, and
// until then single words are decoded. The lanes read a zero-padded copy of
// the run's bytes, so that their loads need no bounds test; their words are
// taken only where they end within the copy, and after a word they could not
// decode none are. What the lanes do not cover is decoded as a run alone
// would be, so the words, the bits consumed and the failures are those of
// decodeFrom.
template <typename Traits>
std::uint32_t C_HuffmanCode<Traits>::decodeInLanes(const std::uint8_t* data, std::uint32_t sizeBytes,
                                                   unsigned char* out, std::uint32_t count,
                                                   std::uint32_t bitOffset) const {
    // The most bytes count words can take from a bit offset within a byte.
    constexpr std::uint32_t copyMax = (7 + kLaneMaxWords * longestWord + 7) / 8;
    // A round moves a lane at most three look-ups on, or two and one long
    // word; its loads start no further than two look-ups on.
    constexpr std::uint32_t roundBits = std::max(3 * fastBits, 2 * fastBits + longestWord);
    // Room for every lane to run all its rounds past the copy.
    constexpr std::uint32_t bufferBytes = copyMax + kLaneRounds * roundBits / 8 + 16;
    static_assert(8 * bufferBytes < (1u << 16), "a record holds a lane's bit position in 16 bits");
    const std::uint64_t totalBits = std::uint64_t{sizeBytes} * 8;
    // Bit positions below are counted from the first byte of the run.
    const std::uint32_t first = bitOffset / 8;
    const std::uint32_t start = bitOffset % 8;
    const std::uint64_t runBits = std::uint64_t{count} * longestWord;
    const std::uint32_t copied =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(sizeBytes - first, (start + runBits + 7) / 8));
    // Words ending at or before limit are decided by bits of the input.
    const std::uint32_t limit = 8 * copied;
    // bytes[copied, zeroed) are zero; the rounds load no further.
    alignas(16) std::uint8_t bytes[bufferBytes];
    std::memcpy(bytes, data + first, copied);
    std::memset(bytes + copied, 0, kLanePad);
    std::uint32_t zeroed = copied + kLanePad;

    // Per lane: after round r, laneAt[r + 1] is the bit position and laneEnds[r + 1]
    // the low 16 bits of the address after its words (index 0: the start).
    std::uint16_t laneAt[kLanes][kLaneRounds + 1];
    std::uint16_t laneEnds[kLanes][kLaneRounds + 1];
    unsigned char words[kLanes][10 * kLaneRounds + 4];
    unsigned char* o[kLanes];
    std::uint32_t pos[kLanes], starts[kLanes];
    bool stuck[kLanes];
    const std::uint32_t span = static_cast<std::uint32_t>(std::min<std::uint64_t>(limit - start, runBits));
    for (int c = 0; c < kLanes; ++c) {
        starts[c] = pos[c] = start + span * static_cast<std::uint32_t>(c) * kLaneShare / 100;
        o[c] = words[c];
        stuck[c] = false;
        laneAt[c][0] = static_cast<std::uint16_t>(pos[c]);
        laneEnds[c][0] = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(o[c]));
    }

    // A round is three look-ups from one load. fastSteps_ gives where the
    // next look-up starts and how many words this one decided, summed in
    // acc (bits low, words from bit 6 up: the bits stay below 64); the
    // symbols come from fast_ beside it. A word too long for the direct
    // look-up is taken through the run-and-index table; a lane that meets a
    // bit string no word begins with stays where it is.
    std::uint32_t rounds = 0;
    bool covered = false;
    // The first round reads the input itself where every lane's window lies
    // in it: the copy's stores may not have reached the cache yet.
    const std::uint8_t* source = (starts[kLanes - 1] >> 3) + 8 <= sizeBytes - first ? data + first : bytes;
    for (;;) {
        // The rounds whose loads all lie within the zero bytes.
        std::uint32_t furthest = 0;
        for (int c = 0; c < kLanes; ++c) furthest = std::max(furthest, pos[c]);
        const std::uint32_t room = 8 * (zeroed - 8);
        const std::uint32_t bound =
            std::min(kLaneRounds, room > furthest ? rounds + (room - furthest) / roundBits : rounds);
        while (!covered && rounds < bound) {
#pragma GCC unroll 8
            for (int c = 0; c < kLanes; ++c) {
                const std::uint32_t p = pos[c];
                const std::uint64_t w = bigEndian::load64(source + (p >> 3)) << (p & 7);
                std::uint32_t acc = 0;
                std::uint32_t step = 0;
#pragma GCC unroll 3
                for (int s = 0; s < 3; ++s) {
                    const std::uint32_t index = static_cast<std::uint32_t>((w << (acc & 63)) >> (64 - fastBits));
                    step = fastSteps_[index];
                    put(o[c] + (acc >> 6), fast_[index]);
                    acc += step;
                }
                pos[c] = p + (acc & 63);
                o[c] += acc >> 6;
                if (step == 0) [[unlikely]] {
                    const std::uint32_t from = pos[c];
                    const Entry& e = lookUp(bigEndian::load64(bytes + (from >> 3)) << (from & 7));
                    if (e.length != 0) {
                        *o[c]++ = e.symbol;
                        pos[c] = from + e.length;
                    } else {
                        stuck[c] = true;
                    }
                }
                laneAt[c][rounds + 1] = static_cast<std::uint16_t>(pos[c]);
                laneEnds[c][rounds + 1] = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(o[c]));
            }
            ++rounds;
            source = bytes;
            // Done once each lane has reached the start of the next: from
            // there on, single words find the next one's boundaries.
            covered = true;
            for (int c = 0; c + 1 < kLanes; ++c) covered &= pos[c] >= starts[c + 1];
        }
        if (covered || rounds == kLaneRounds) break;
        const std::uint32_t more = std::min<std::uint32_t>(bufferBytes - zeroed, 128);
        std::memset(bytes + zeroed, 0, more);
        zeroed += more;
    }

    std::uint32_t q = start;
    std::uint32_t i = 0;
    auto rest = [&] {
        return decodeFrom(data, sizeBytes, out, i, count, std::uint64_t{first} * 8 + q, bitOffset);
    };
    for (int c = 0; c < kLanes; ++c) {
        const unsigned char* laneWords = words[c];
        const std::uint16_t base = static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(laneWords));
        const std::uint32_t taken = static_cast<std::uint32_t>(o[c] - laneWords);
        auto at = [&](std::uint32_t r) -> std::uint32_t { return laneAt[c][r]; };
        auto before = [&](std::uint32_t r) -> std::uint32_t {
            return static_cast<std::uint16_t>(laneEnds[c][r] - base);
        };
        // The lane's boundary at q: from its last record at or before q,
        // word by word. Until it has one there, single words.
        const std::uint32_t gapFrom = q;
        std::uint32_t r = 0, p = 0, x = 0;
        bool met = false;
        for (;;) {
            if (pos[c] < q) break;  // the lane ends before q: the lanes before went past it
            r = 0;
            while (r < rounds && at(r + 1) <= q) ++r;
            p = at(r);
            x = before(r);
            while (p < q) p += lengths_[laneWords[x++]];
            if (p == q) {
                met = true;
                break;
            }
            if (q - gapFrom > kLaneMaxGap) return rest();
            if (i == count) return q - start;
            const std::uint64_t from = std::uint64_t{first} * 8 + q;
            const Entry& e = lookUp(windowAt(data, sizeBytes, from));
            if (e.length == 0 || from + e.length > totalBits) return 0;
            out[i++] = e.symbol;
            q += e.length;
        }
        if (!met) continue;
        const std::uint32_t need = count - i;
        if (taken - x >= need) {
            // The run ends in this lane: its end from the last record before it.
            const std::uint32_t last = x + need;
            std::uint32_t g = rounds;
            while (g > r && before(g) > last) --g;
            std::uint32_t end = p, y = x;
            if (before(g) > x) {
                end = at(g);
                y = before(g);
            }
            while (y < last) end += lengths_[laneWords[y++]];
            if (end > limit) return rest();
            std::memcpy(out + i, laneWords + x, need);
            return end - start;
        }
        if (stuck[c] || pos[c] > limit) return rest();
        std::memcpy(out + i, laneWords + x, taken - x);
        i += taken - x;
        q = pos[c];
    }
    return rest();
}

template <typename Traits>
std::uint32_t C_HuffmanCode<Traits>::encode(std::uint8_t* buffer, std::uint32_t sizeBytes,
                                            const unsigned char* symbols, std::uint32_t count,
                                            std::uint32_t bitOffset) const {
    const std::uint64_t totalBits = std::uint64_t{sizeBytes} * 8;
    if (buffer == nullptr || symbols == nullptr || bitOffset >= totalBits) return 0;

    // Check every symbol and the room first, so a refused run writes nothing.
    std::uint64_t needed = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t length = lengths_[symbols[i]];
        if (length == 0) return 0;
        needed += length;
    }
    if (needed == 0 || bitOffset + needed > totalBits) return 0;

    std::uint8_t* out = buffer + bitOffset / 8;
    int used = static_cast<int>(bitOffset % 8);
    // Bits before bitOffset stay as they were.
    std::uint64_t acc = used == 0 ? 0 : std::uint64_t{static_cast<std::uint8_t>(*out >> (8 - used))};
    int accBits = used;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t s = symbols[i];
        acc = (acc << lengths_[s]) | words_[s];
        accBits += lengths_[s];
        while (accBits >= 8) {
            accBits -= 8;
            *out++ = static_cast<std::uint8_t>(acc >> accBits);
        }
        acc &= (std::uint64_t{1} << accBits) - 1;
    }
    if (accBits > 0) *out = static_cast<std::uint8_t>(acc << (8 - accBits));
    return static_cast<std::uint32_t>(needed);
}

template class C_HuffmanCode<VCD_Code1_traits>;
template class C_HuffmanCode<VCD_Code2_traits>;
template class C_HuffmanCode<VCD_Code3_traits>;
template class C_HuffmanCode<VCD_Code4_traits>;

namespace {

// The codes have a place of their own and are built there on first use: a
// decode takes their address as a constant, and only the check that they
// are built (a predicted branch) waits on memory.
union CodesStorage {
    constexpr CodesStorage() : unused{} {}
    ~CodesStorage() {}  // the codes own nothing outside themselves: they stay until the process ends
    char unused;
    VCDHuffmanCodes codes;
};
constinit CodesStorage storage;
std::atomic<bool> codesReady{false};

// Builds the codes on the first call, out of the callers' way.
[[gnu::noinline]] void buildCodes() {
    static const bool built = (new (&storage.codes) VCDHuffmanCodes, true);
    (void)built;
    codesReady.store(true, std::memory_order_release);
}

inline const VCDHuffmanCodes* builtCodes() {
    if (!codesReady.load(std::memory_order_acquire)) [[unlikely]] buildCodes();
    return &storage.codes;
}

}  // namespace

const VCDHuffmanCodes& vcdHuffmanCodes() { return *builtCodes(); }

std::uint32_t huffmanDecode(std::uint32_t code, const std::uint8_t* data, std::uint32_t sizeBytes,
                            unsigned char* out, std::uint32_t count, std::uint32_t bitOffset) {
    const VCDHuffmanCodes* codes = builtCodes();
    // The histograms' two codes called as what they are, without the
    // table and the virtual call.
    if (code == 1) return codes->code1.decode(data, sizeBytes, out, count, bitOffset);
    if (code == 2) return codes->code2.decode(data, sizeBytes, out, count, bitOffset);
    const C_Coding<unsigned char>* c = codes->code(code);
    return c == nullptr ? 0 : c->decode(data, sizeBytes, out, count, bitOffset);
}

std::uint32_t huffmanEncode(std::uint32_t code, std::uint8_t* buffer, std::uint32_t sizeBytes,
                            const unsigned char* symbols, std::uint32_t count, std::uint32_t bitOffset) {
    const C_Coding<unsigned char>* c = builtCodes()->code(code);
    return c == nullptr ? 0 : c->encode(buffer, sizeBytes, symbols, count, bitOffset);
}

namespace {

// The code word lengths as the constructor assigns them, made at compile
// time: the map coders ask for lengths in their cost searches, a thousand
// times a map, and need neither the code objects nor a virtual call.
template <typename Traits>
constexpr std::array<std::uint8_t, 256> canonicalLengths() {
    std::array<std::uint8_t, 256> lengths{};
    int index = 0;
    int length = 1;
    for (std::uint8_t n : Traits::counts) {
        for (int i = 0; i < n && index < Traits::symbolCount; ++i, ++index) {
            lengths[Traits::symbol(index)] = static_cast<std::uint8_t>(length);
        }
        ++length;
    }
    return lengths;
}

// Row 0 for any number but 1 to 4.
constexpr std::array<std::array<std::uint8_t, 256>, 5> kLengths = {
    std::array<std::uint8_t, 256>{},        canonicalLengths<VCD_Code1_traits>(), canonicalLengths<VCD_Code2_traits>(),
    canonicalLengths<VCD_Code3_traits>(), canonicalLengths<VCD_Code4_traits>()};

}  // namespace

std::uint32_t huffmanCodeLength(std::uint32_t code, unsigned char symbol) {
    return kLengths[code < kLengths.size() ? code : 0][symbol];
}
