/*
 * Encodes and decodes symbol runs with canonical prefix codes, most significant bit first. The
 * constructor derives each word from the traits' counts per length and also enters it in a table
 * indexed by the run of leading ones and the bits after the first zero. encode needs only the
 * words and lengths, while decode looks up the table through a 64-bit look-ahead. Both return the
 * number of bits used, with 0 for a refused run. The free functions choose a code by number from
 * one shared set.
 */
#include "common/share/vcd/huffman_code.h"

#include <bit>

namespace {

// Most significant bit first look-ahead over a byte string; zero bits are
// shifted in past its end.
class LookAhead {
public:
    // Starts at the byte holding the offset and discards the bits before it: offset 13 loads from
    // byte 1 and drops 5 bits.
    LookAhead(const std::uint8_t* data, std::uint32_t size, std::uint64_t bitOffset)
        : data_(data), size_(size), next_(bitOffset / 8) {
        fill();
        drop(static_cast<int>(bitOffset % 8));
    }

    // At least 56 valid bits after every fill.
    void fill() {
        // A byte is added only while eight bits are free, so the shift below never goes negative.
        // It lands right under the valid bits: with 12 of them the shift is 44.
        while (bits_ <= 56) {
            std::uint64_t byte = next_ < size_ ? data_[next_] : 0;
            ++next_;
            window_ |= byte << (56 - bits_);
            bits_ += 8;
        }
    }
    void drop(int n) {
        // Shifting a 64-bit value by 64 is undefined, hence the separate case.
        window_ = n >= 64 ? 0 : window_ << n;
        bits_ -= n;
    }
    std::uint64_t window() const { return window_; }
    int bits() const { return bits_; }

private:
    const std::uint8_t* data_;
    std::uint64_t size_;
    std::uint64_t next_;
    std::uint64_t window_ = 0;
    int bits_ = 0;
};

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
    // Counts of 1, 1, 2 for lengths 1 to 3 give the words 0, 10, 110 and 111. Symbols are taken in
    // the order of Traits::symbol, and a length without words still doubles the next word.
    for (std::uint8_t n : Traits::counts) {
        for (int i = 0; i < n && index < Traits::symbolCount; ++i, ++index, ++word) {
            std::uint8_t symbol = Traits::symbol(index);
            words_[symbol] = word;
            lengths_[symbol] = static_cast<std::uint8_t>(length);

            // The word is moved to the top of 32 bits so that the count starts at its first bit.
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
                // A short word owns every column that begins with its remaining bits. With
                // indexBits = 3 the word 1001 has one leading one and the rest 01, so it fills
                // columns 2 and 3 of row 1.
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

// Symbols are written as they are found, so after a return of 0 the front of out may already be
// overwritten.
template <typename Traits>
std::uint32_t C_HuffmanCode<Traits>::decode(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                                            std::uint32_t count, std::uint32_t bitOffset) const {
    const std::uint64_t totalBits = std::uint64_t{sizeBytes} * 8;
    if (data == nullptr || out == nullptr || bitOffset >= totalBits) return 0;

    LookAhead in(data, sizeBytes, bitOffset);
    std::uint64_t position = bitOffset;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A lookup examines at most this many bits: the run of ones, its closing zero and the
        // column index.
        if (in.bits() < Traits::maxOnes + 1 + Traits::indexBits) in.fill();
        const std::uint64_t window = in.window();
        int ones = std::countl_one(window);
        std::uint32_t column;
        if (ones >= Traits::maxOnes) {
            // Ones beyond the limit belong to the following words, as when two all-ones words
            // stand side by side.
            ones = Traits::maxOnes;
            column = 0;  // the last row holds one entry for all columns, or none
        } else if constexpr (Traits::indexBits == 0) {
            // Without index bits the shift in the last branch would be by 64, which is undefined.
            column = 0;
        } else {
            // The left shift removes the ones and the zero after them, leaving the index bits on
            // top; this matches the columns filled by the constructor.
            column = static_cast<std::uint32_t>((window << (ones + 1)) >> (64 - Traits::indexBits));
        }
        const Entry& e = table_[ones * columns + column];
        // Length 0 marks an entry that no word claimed.
        if (e.length == 0) return 0;
        position += e.length;
        // The zeros supplied past the end can complete a word, so the true position decides
        // whether it was really there.
        if (position > totalBits) return 0;
        out[i] = e.symbol;
        in.drop(e.length);
    }
    return static_cast<std::uint32_t>(position - bitOffset);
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
        // A symbol without a word in this code refuses the whole run.
        if (length == 0) return 0;
        needed += length;
    }
    if (needed == 0 || bitOffset + needed > totalBits) return 0;

    std::uint8_t* out = buffer + bitOffset / 8;
    int used = static_cast<int>(bitOffset % 8);
    // Bits before bitOffset stay as they were.
    std::uint64_t acc = used == 0 ? 0 : std::uint64_t{static_cast<std::uint8_t>(*out >> (8 - used))};
    // The kept bits count as already pending: at bit offset 3, five new bits complete the first
    // byte.
    int accBits = used;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t s = symbols[i];
        acc = (acc << lengths_[s]) | words_[s];
        accBits += lengths_[s];
        while (accBits >= 8) {
            accBits -= 8;
            *out++ = static_cast<std::uint8_t>(acc >> accBits);
        }
        // Fewer than 8 pending bits remain, so old bits cannot pile up in acc over a long run.
        acc &= (std::uint64_t{1} << accBits) - 1;
    }
    // The unused low bits of the last byte become 0, whatever stood there, so runs sharing a byte
    // must be written in ascending order.
    if (accBits > 0) *out = static_cast<std::uint8_t>(acc << (8 - accBits));
    return static_cast<std::uint32_t>(needed);
}

// The member templates are defined in this source file, so other sources can link only to the
// codes instantiated here.
template class C_HuffmanCode<VCD_Code1_traits>;
template class C_HuffmanCode<VCD_Code2_traits>;
template class C_HuffmanCode<VCD_Code3_traits>;
template class C_HuffmanCode<VCD_Code4_traits>;

// Built on the first call, which the language makes safe across threads, and only read afterwards.
const VCDHuffmanCodes& vcdHuffmanCodes() {
    static const VCDHuffmanCodes codes;
    return codes;
}

// A number without a code gives 0, just like a refused run.
std::uint32_t huffmanDecode(std::uint32_t code, const std::uint8_t* data, std::uint32_t sizeBytes,
                            unsigned char* out, std::uint32_t count, std::uint32_t bitOffset) {
    const C_Coding<unsigned char>* c = vcdHuffmanCodes().code(code);
    return c == nullptr ? 0 : c->decode(data, sizeBytes, out, count, bitOffset);
}

std::uint32_t huffmanEncode(std::uint32_t code, std::uint8_t* buffer, std::uint32_t sizeBytes,
                            const unsigned char* symbols, std::uint32_t count, std::uint32_t bitOffset) {
    const C_Coding<unsigned char>* c = vcdHuffmanCodes().code(code);
    return c == nullptr ? 0 : c->encode(buffer, sizeBytes, symbols, count, bitOffset);
}

std::uint32_t huffmanCodeLength(std::uint32_t code, unsigned char symbol) {
    const C_Coding<unsigned char>* c = vcdHuffmanCodes().code(code);
    return c == nullptr ? 0 : c->codeLength(symbol);
}
