#pragma once
// The four fixed prefix codes of the metadata stream. Histograms of objects
// use codes 1 and 2, the residuals of the compressed polar map codes 3 and 4.
// The code objects are built once and are read-only afterwards.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>

// Coder of a run of symbols into and out of a bit string (most significant
// bit first). Every operation gives 0 on failure.
template <typename Symbol>
class C_Coding {
public:
    virtual ~C_Coding() = default;
    // Decodes count symbols starting bitOffset bits into data; the number of
    // bits consumed.
    [[nodiscard]] virtual std::uint32_t decode(const std::uint8_t* data, std::uint32_t sizeBytes, Symbol* out,
                                               std::uint32_t count, std::uint32_t bitOffset) const = 0;
    // Writes the code words of count symbols starting bitOffset bits into
    // buffer; the bits of the first byte before bitOffset are kept and the
    // last byte is filled with 0 bits. The number of bits written.
    [[nodiscard]] virtual std::uint32_t encode(std::uint8_t* buffer, std::uint32_t sizeBytes, const Symbol* symbols,
                                               std::uint32_t count, std::uint32_t bitOffset) const = 0;
    // Bits of the symbol's code word; 0 when the symbol has none.
    virtual std::uint32_t codeLength(Symbol symbol) const = 0;
};

// A code is given by its symbols in canonical order and the number of code
// words of each length. Every code word is a run of ones, a zero and at most
// indexBits further bits, or ones only; decoding looks up the run length of
// ones (capped at maxOnes) and the indexBits bits after the zero.
// lookUpBits caps the direct look-up's window (see C_HuffmanCode::fastBits):
// 16 for the histograms' codes, whose 8-bit words come in pairs, 15 for the
// polar map's, whose first decode builds the table in half the time.
struct VCD_Code1_traits {
    static constexpr int maxOnes = 19;
    static constexpr int lookUpBits = 16;
    static constexpr int indexBits = 4;
    static constexpr std::uint8_t counts[] = {1, 0, 1, 2, 2, 2, 4, 16, 16, 16, 16, 16, 16, 16, 16,
                                              16, 16, 16, 16, 16, 16, 16, 4};
    static constexpr int symbolCount = 256;
    static constexpr std::uint8_t symbol(int i) { return static_cast<std::uint8_t>(i); }
};

struct VCD_Code2_traits {
    static constexpr int maxOnes = 19;
    static constexpr int lookUpBits = 16;
    static constexpr int indexBits = 4;
    static constexpr std::uint8_t counts[] = {0, 1, 0, 0, 8, 16, 16, 16, 16, 16, 16, 16, 16,
                                              16, 16, 16, 16, 16, 16, 16, 7};
    static constexpr int symbolCount = 256;
    static constexpr std::uint8_t symbol(int i) { return static_cast<std::uint8_t>(i); }
};

struct VCD_Code3_traits {
    static constexpr int maxOnes = 14;
    static constexpr int lookUpBits = 15;
    static constexpr int indexBits = 3;
    static constexpr std::uint8_t counts[] = {1, 0, 2, 2, 3, 1, 1, 1, 1, 0, 0, 0, 12, 8};
    static constexpr std::uint8_t order[] = {16, 15, 9,  0,  17, 23, 8,  25, 24, 7,  1,
                                             31, 30, 29, 28, 27, 26, 22, 21, 20, 19, 18,
                                             14, 13, 12, 11, 10, 6,  5,  4,  3,  2};
    static constexpr int symbolCount = 32;
    static constexpr std::uint8_t symbol(int i) { return order[i]; }
};

struct VCD_Code4_traits {
    static constexpr int maxOnes = 4;
    static constexpr int lookUpBits = 15;
    static constexpr int indexBits = 0;
    static constexpr std::uint8_t counts[] = {1, 1, 1, 2};
    static constexpr std::uint8_t order[] = {2, 1, 0, 3, 4};
    static constexpr int symbolCount = 5;
    static constexpr std::uint8_t symbol(int i) { return order[i]; }
};

template <typename Traits>
class C_HuffmanCode final : public C_Coding<unsigned char> {
public:
    C_HuffmanCode();

    [[nodiscard]] std::uint32_t decode(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                                       std::uint32_t count, std::uint32_t bitOffset) const override;
    [[nodiscard]] std::uint32_t encode(std::uint8_t* buffer, std::uint32_t sizeBytes, const unsigned char* symbols,
                                       std::uint32_t count, std::uint32_t bitOffset) const override;
    std::uint32_t codeLength(unsigned char symbol) const override { return lengths_[symbol]; }

    // The code word of a symbol, right-aligned in codeLength bits.
    std::uint32_t codeWord(unsigned char symbol) const { return words_[symbol]; }

private:
    static constexpr int rows = Traits::maxOnes + 1;
    static constexpr int columns = 1 << Traits::indexBits;
    // Bits of the direct look-up that decodes up to three short code words
    // at once: the code's lookUpBits, or three of the longest words when
    // they are shorter.
    static constexpr int longestWord = static_cast<int>(sizeof Traits::counts);
    static constexpr int fastBits = 3 * longestWord < Traits::lookUpBits ? 3 * longestWord : Traits::lookUpBits;
    static_assert(3 * fastBits <= 56, "three look-ups take their bits from one 8-byte load");

    struct Entry {
        std::uint8_t symbol;
        std::uint8_t length;  // 0: no code word here
    };
    // The entry of the run-and-index table for a window of at least
    // maxOnes + 1 + indexBits valid bits.
    const Entry& lookUp(std::uint64_t window) const;
    // The entry lookUp gives for every window whose first `known` bits are
    // those of `top` (whose other bits are 0); length 0 when there is none or
    // later bits decide it.
    Entry decided(std::uint64_t top, int known) const;
    // Decodes words done..count-1 from bit `from` on; the bits consumed
    // since bitOffset, 0 on failure.
    std::uint32_t decodeFrom(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                             std::uint32_t done, std::uint32_t count, std::uint64_t from,
                             std::uint32_t bitOffset) const;
    // The same result for a long run, decoded in lanes that start at
    // several points of the input at once.
    std::uint32_t decodeInLanes(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                                std::uint32_t count, std::uint32_t bitOffset) const;
    // A run of up to shortWords words of a code whose words follow from
    // their run of ones (see the .cpp), decoded without the look-up tables;
    // 0 when the run fails, which decodeFrom then takes as ever.
    static constexpr std::uint32_t shortWords = 32;
    std::uint32_t decodeShort(const std::uint8_t* data, std::uint32_t sizeBytes, unsigned char* out,
                              std::uint32_t count, std::uint32_t bitOffset) const;
    // Fills fast_ from table_: on the first decode, so that a process that
    // never decodes with a code does not pay for its look-up.
    void buildFast() const;
    // buildFast() once; afterwards one load.
    void ensureFast() const {
        if (!fastReady_.load(std::memory_order_acquire)) [[unlikely]] {
            std::call_once(fastBuilt_, [this] { buildFast(); });
            fastReady_.store(true, std::memory_order_release);
        }
    }

    std::uint32_t words_[256];
    std::uint8_t lengths_[256];
    Entry table_[rows * columns];
    // What the first fastBits bits of a window decide, packed: one byte per
    // word's symbol, first word lowest, then the step: bits 24-29 the bits
    // of the words decided, bits 30-31 how many (up to 3; 0 when not even
    // the first is decided). The symbols sit lowest so that they are stored
    // as they are. 256 KiB for a code of 16 look-up bits: it trades memory for
    // the histograms' decoding speed. Built once, by the first decode.
    mutable std::once_flag fastBuilt_;
    mutable std::atomic<bool> fastReady_{false};
    mutable std::uint32_t fast_[1 << fastBits];
    // The step of each fast_ entry alone (bits 0-5 the bits, 6-7 the words
    // decided; the bits sit lowest so that they shift the window as they
    // are): a
    // table a quarter of its size, mostly in the first-level cache, so that
    // the lanes find where the next look-up starts without waiting on fast_.
    mutable std::uint8_t fastSteps_[1 << fastBits];
};

extern template class C_HuffmanCode<VCD_Code1_traits>;
extern template class C_HuffmanCode<VCD_Code2_traits>;
extern template class C_HuffmanCode<VCD_Code3_traits>;
extern template class C_HuffmanCode<VCD_Code4_traits>;

// The process-wide record of the four codes, addressed by number 1 to 4.
struct VCDHuffmanCodes {
    C_HuffmanCode<VCD_Code1_traits> code1;
    C_HuffmanCode<VCD_Code2_traits> code2;
    C_HuffmanCode<VCD_Code3_traits> code3;
    C_HuffmanCode<VCD_Code4_traits> code4;
    const C_Coding<unsigned char>* byNumber[5] = {nullptr, &code1, &code2, &code3, &code4};

    // Null for a number outside 1..4.
    const C_Coding<unsigned char>* code(std::uint32_t number) const {
        return number >= 1 && number <= 4 ? byNumber[number] : nullptr;
    }
};

// Built on the first call (the library's load-time construction makes that
// call in its order); shared read-only afterwards.
const VCDHuffmanCodes& vcdHuffmanCodes();

// Dispatch by code number; any number but 1 to 4 gives 0 (a failure).
std::uint32_t huffmanDecode(std::uint32_t code, const std::uint8_t* data, std::uint32_t sizeBytes,
                            unsigned char* out, std::uint32_t count, std::uint32_t bitOffset);
std::uint32_t huffmanEncode(std::uint32_t code, std::uint8_t* buffer, std::uint32_t sizeBytes,
                            const unsigned char* symbols, std::uint32_t count, std::uint32_t bitOffset);
std::uint32_t huffmanCodeLength(std::uint32_t code, unsigned char symbol);
