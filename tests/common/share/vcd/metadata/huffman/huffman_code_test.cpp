#include "common/share/vcd/metadata/huffman/huffman_code.h"

#include "support/vector_paths_switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

namespace {

// The symbols that have a word in the code.
std::vector<unsigned char> alphabetOf(std::uint32_t code) {
    std::vector<unsigned char> alphabet;
    for (int s = 0; s < 256; ++s)
        if (huffmanCodeLength(code, static_cast<unsigned char>(s)) != 0) alphabet.push_back(static_cast<unsigned char>(s));
    return alphabet;
}

struct Word {
    std::uint32_t length;
    std::string bits;
};

struct SymbolRun {
    std::uint32_t code;
    std::uint32_t bits;
    std::vector<std::uint8_t> bytes;
    std::vector<unsigned char> symbols;
};

// The table written by data/huffman_codes.py, an independent builder of the
// canonical codes from their code-length tables.
struct Reference {
    std::map<std::uint32_t, std::map<int, Word>> words;
    std::map<std::uint32_t, std::vector<std::string>> unused;
    std::vector<SymbolRun> runs;
};

const Reference& reference() {
    static const Reference ref = [] {
        Reference r;
        std::ifstream in(std::string(GUNWALE_TEST_DATA_DIR) + "/huffman_codes.txt");
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream s(line);
            std::string kind;
            std::uint32_t code = 0;
            s >> kind >> code;
            if (kind == "code") {
                int symbol;
                Word w;
                s >> symbol >> w.length >> w.bits;
                r.words[code][symbol] = w;
            } else if (kind == "unused") {
                std::string prefix;
                s >> prefix;
                r.unused[code].push_back(prefix);
            } else if (kind == "run") {
                SymbolRun run;
                run.code = code;
                std::string hex;
                s >> run.bits >> hex;
                for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
                    run.bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
                }
                int v;
                while (s >> v) run.symbols.push_back(static_cast<unsigned char>(v));
                r.runs.push_back(run);
            }
        }
        return r;
    }();
    return ref;
}

std::string wordBits(std::uint32_t word, std::uint32_t length) {
    std::string s;
    for (std::uint32_t i = length; i-- > 0;) s += ((word >> i) & 1) ? '1' : '0';
    return s;
}

// Packs a string of '0'/'1' into bytes, most significant bit first, padded
// with `fill` bits.
std::vector<std::uint8_t> packBits(const std::string& bits, std::size_t bytes, bool fill) {
    std::vector<std::uint8_t> out(bytes, fill ? 0xFF : 0x00);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (i % 8));
        if (bits[i] == '1') out[i / 8] |= mask;
        else out[i / 8] &= static_cast<std::uint8_t>(~mask);
    }
    return out;
}

const C_HuffmanCode<VCD_Code1_traits>& code1() { return vcdHuffmanCodes().code1; }

std::uint32_t wordOf(std::uint32_t code, unsigned char s) {
    const VCDHuffmanCodes& c = vcdHuffmanCodes();
    switch (code) {
        case 1: return c.code1.codeWord(s);
        case 2: return c.code2.codeWord(s);
        case 3: return c.code3.codeWord(s);
        default: return c.code4.codeWord(s);
    }
}

TEST(HuffmanCode, EveryCodeWordMatchesTheIndependentBuilder) {
    const Reference& ref = reference();
    ASSERT_EQ(ref.words.size(), 4u);
    for (std::uint32_t code = 1; code <= 4; ++code) {
        SCOPED_TRACE(code);
        const auto& table = ref.words.at(code);
        for (int s = 0; s < 256; ++s) {
            SCOPED_TRACE(s);
            auto it = table.find(s);
            std::uint32_t length = huffmanCodeLength(code, static_cast<unsigned char>(s));
            if (it == table.end()) {
                EXPECT_EQ(length, 0u);
                continue;
            }
            ASSERT_EQ(length, it->second.length);
            EXPECT_EQ(wordBits(wordOf(code, static_cast<unsigned char>(s)), length), it->second.bits);
        }
    }
}

TEST(HuffmanCode, RunsMatchTheIndependentBuilderBothWays) {
    ASSERT_FALSE(reference().runs.empty());
    for (const SymbolRun& run : reference().runs) {
        SCOPED_TRACE(run.code);
        std::vector<std::uint8_t> buffer(run.bytes.size() + 4, 0xAA);
        std::uint32_t written = huffmanEncode(run.code, buffer.data(), static_cast<std::uint32_t>(run.bytes.size()),
                                              run.symbols.data(), static_cast<std::uint32_t>(run.symbols.size()), 0);
        EXPECT_EQ(written, run.bits);
        EXPECT_TRUE(std::equal(run.bytes.begin(), run.bytes.end(), buffer.begin()));
        EXPECT_EQ(buffer[run.bytes.size()], 0xAA) << "wrote past the last byte";

        std::vector<unsigned char> decoded(run.symbols.size());
        std::uint32_t consumed = huffmanDecode(run.code, run.bytes.data(), static_cast<std::uint32_t>(run.bytes.size()),
                                               decoded.data(), static_cast<std::uint32_t>(decoded.size()), 0);
        EXPECT_EQ(consumed, run.bits);
        EXPECT_EQ(decoded, run.symbols);
    }
}

TEST(HuffmanCode, UnusedPrefixesDecodeToFailure) {
    const Reference& ref = reference();
    // Codes 1 and 2 are incomplete; codes 3 and 4 use every bit string.
    ASSERT_FALSE(ref.unused.at(1).empty());
    ASSERT_FALSE(ref.unused.at(2).empty());
    EXPECT_EQ(ref.unused.count(3), 0u);
    EXPECT_EQ(ref.unused.count(4), 0u);
    for (const auto& [code, prefixes] : ref.unused) {
        for (const std::string& prefix : prefixes) {
            for (bool fill : {false, true}) {
                SCOPED_TRACE(prefix);
                // After a valid symbol, so the failure is found mid-run too.
                std::string bits = wordBits(wordOf(code, 7), huffmanCodeLength(code, 7)) + prefix;
                std::vector<std::uint8_t> data = packBits(bits, 8, fill);
                unsigned char out[2] = {};
                EXPECT_EQ(huffmanDecode(code, data.data(), 8, out, 2, 0), 0u);
                EXPECT_EQ(huffmanDecode(code, data.data(), 8, out, 1, 0), huffmanCodeLength(code, 7));
            }
        }
    }
}

TEST(HuffmanCode, RandomRunsRoundTripAtAnyBitOffset) {
    std::mt19937 rng(7);
    for (std::uint32_t code = 1; code <= 4; ++code) {
        const std::vector<unsigned char> alphabet = alphabetOf(code);
        for (int trial = 0; trial < 200; ++trial) {
            SCOPED_TRACE(testing::Message() << "code " << code << " trial " << trial);
            std::uint32_t count = 1 + rng() % 300;
            std::uint32_t offset = rng() % 20;
            std::vector<unsigned char> symbols(count);
            std::uint64_t bits = 0;
            for (auto& s : symbols) {
                s = alphabet[rng() % alphabet.size()];
                bits += huffmanCodeLength(code, s);
            }
            std::uint32_t size = static_cast<std::uint32_t>((offset + bits + 7) / 8);
            std::vector<std::uint8_t> buffer(size + 1, 0xFF);
            ASSERT_EQ(huffmanEncode(code, buffer.data(), size, symbols.data(), count, offset), bits);
            // The bits before the offset are kept, the pad bits are 0, the byte after is untouched.
            EXPECT_EQ(buffer[0] >> (8 - std::min<std::uint32_t>(offset, 8)) << (8 - std::min<std::uint32_t>(offset, 8)) & 0xFF,
                      offset >= 8 ? 0xFF : (0xFF << (8 - offset)) & 0xFF);
            std::uint32_t endBits = static_cast<std::uint32_t>((offset + bits) % 8);
            if (endBits != 0) {
                EXPECT_EQ(buffer[size - 1] & (0xFF >> endBits), 0);
            }
            EXPECT_EQ(buffer[size], 0xFF);

            std::vector<unsigned char> decoded(count);
            ASSERT_EQ(huffmanDecode(code, buffer.data(), size, decoded.data(), count, offset), bits);
            EXPECT_EQ(decoded, symbols);
        }
    }
}

TEST(HuffmanCode, StatedExamples) {
    // Code 1: the byte 0x00 holds eight symbols 0.
    std::uint8_t zero = 0x00;
    unsigned char out[16] = {};
    EXPECT_EQ(huffmanDecode(1, &zero, 1, out, 8, 0), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], 0);

    // Code 1: symbol 255 is 23 bits with 18 leading ones.
    std::uint8_t buf[4] = {};
    unsigned char s255 = 255;
    EXPECT_EQ(huffmanEncode(1, buf, 4, &s255, 1, 0), 23u);
    EXPECT_EQ(buf[0], 0xFF);
    EXPECT_EQ(buf[1], 0xFF);
    EXPECT_EQ(buf[2], 0xC6);  // 11 000110 (the last bit is padding)

    // Code 4: 2, 1, 0 are 0 10 110.
    std::uint8_t four = 0xFF;
    const unsigned char s4[] = {2, 1, 0};
    EXPECT_EQ(huffmanEncode(4, &four, 1, s4, 3, 0), 6u);
    EXPECT_EQ(four, 0x58);

    // Code 3: fourteen ones are symbol 2.
    const std::uint8_t ones[2] = {0xFF, 0xFC};
    EXPECT_EQ(huffmanDecode(3, ones, 2, out, 1, 0), 14u);
    EXPECT_EQ(out[0], 2);
}

TEST(HuffmanCode, FailsAtTheEndOfTheData) {
    // Code 1 symbol 1 (100) in the last 3 bits of a byte fits; one bit later it does not.
    std::uint8_t data = 0x04;  // 00000 100
    unsigned char out[8] = {};
    EXPECT_EQ(huffmanDecode(1, &data, 1, out, 6, 0), 8u);
    EXPECT_EQ(out[5], 1);
    EXPECT_EQ(huffmanDecode(1, &data, 1, out, 7, 0), 0u);
    // The zero bits shifted in past the end are never taken as data.
    EXPECT_EQ(huffmanDecode(1, &data, 1, out, 1, 7), 1u);  // the last bit alone is symbol 0
    std::uint8_t tail = 0x03;                               // "11" and then the end
    EXPECT_EQ(huffmanDecode(1, &tail, 1, out, 1, 6), 0u);
    EXPECT_EQ(huffmanDecode(1, &data, 1, out, 1, 8), 0u);  // offset at the end

    // Encoding past the end is refused and writes nothing.
    std::uint8_t buf[2] = {0x12, 0x34};
    const unsigned char big[] = {255};
    EXPECT_EQ(huffmanEncode(1, buf, 2, big, 1, 0), 0u);
    EXPECT_EQ(buf[0], 0x12);
    EXPECT_EQ(buf[1], 0x34);
    EXPECT_EQ(huffmanEncode(1, buf, 2, big, 1, 16), 0u);
}

TEST(HuffmanCode, SymbolsWithoutCodeAreRefused) {
    std::uint8_t buf[4] = {};
    const unsigned char s[] = {3, 32};
    EXPECT_EQ(huffmanEncode(3, buf, 4, s, 2, 0), 0u);
    const unsigned char m[] = {5};
    EXPECT_EQ(huffmanEncode(4, buf, 4, m, 1, 0), 0u);
}

TEST(HuffmanCode, DispatchRefusesOtherCodeNumbers) {
    std::uint8_t data[4] = {};
    unsigned char out[4] = {};
    for (std::uint32_t code : {0u, 5u, 255u}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(huffmanDecode(code, data, 4, out, 1, 0), 0u);
        EXPECT_EQ(huffmanEncode(code, data, 4, out, 1, 0), 0u);
        EXPECT_EQ(huffmanCodeLength(code, 0), 0u);
        EXPECT_EQ(vcdHuffmanCodes().code(code), nullptr);
    }
    EXPECT_EQ(vcdHuffmanCodes().code(1), &code1());
}

}  // namespace

// Word by word from the code words themselves: the symbols of a run, and
// whether it decodes (a word no code word begins, or one running past the
// end, fails) and how many bits it takes.
struct PlainDecode {
    std::vector<unsigned char> symbols;  // the words before a failure
    bool ok = false;
    std::uint32_t bits = 0;
};

PlainDecode plainDecode(std::uint32_t code, const std::vector<std::uint8_t>& data, std::uint32_t count,
                        std::uint32_t offset) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, unsigned char> byWord;
    std::uint32_t longest = 0;
    for (int s = 0; s < 256; ++s) {
        const std::uint32_t length = huffmanCodeLength(code, static_cast<unsigned char>(s));
        if (length == 0) continue;
        byWord[{length, wordOf(code, static_cast<unsigned char>(s))}] = static_cast<unsigned char>(s);
        longest = std::max(longest, length);
    }
    const std::uint64_t total = std::uint64_t{data.size()} * 8;
    auto bit = [&](std::uint64_t at) { return at < total && ((data[at / 8] >> (7 - at % 8)) & 1) != 0; };
    PlainDecode r;
    std::uint64_t q = offset;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t word = 0;
        bool found = false;
        for (std::uint32_t length = 1; length <= longest && !found; ++length) {
            word = (word << 1) | (bit(q + length - 1) ? 1u : 0u);
            auto it = byWord.find({length, word});
            if (it == byWord.end()) continue;
            if (q + length > total) return r;
            r.symbols.push_back(it->second);
            q += length;
            found = true;
        }
        if (!found) return r;
    }
    r.ok = true;
    r.bits = static_cast<std::uint32_t>(q - offset);
    return r;
}

TEST(HuffmanCode, LongRunsDecodeAsWordByWord) {
    // Runs of every length the decoder handles in one piece or in parts,
    // with short and long words mixed, other bytes after them, cut short or
    // with bits flipped; on failure the words before it are written and
    // nothing after them.
    std::mt19937 rng(11);
    for (std::uint32_t code = 1; code <= 4; ++code) {
        const std::vector<unsigned char> alphabet = alphabetOf(code);
        for (int trial = 0; trial < 600; ++trial) {
            const int kind = trial % 4;  // 0 whole, 1 followed by other bytes, 2 cut short, 3 bits flipped
            const std::uint32_t count = 16 + rng() % 420;
            const std::uint32_t offset = rng() % 24;
            // Mostly short words, as histograms have them, and now and then any.
            const std::uint32_t shortOnes = 2 + rng() % 24;
            std::vector<unsigned char> symbols(count);
            std::uint64_t bits = 0;
            for (auto& s : symbols) {
                s = rng() % 16 == 0 ? alphabet[rng() % alphabet.size()]
                                    : alphabet[rng() % std::min<std::size_t>(shortOnes, alphabet.size())];
                bits += huffmanCodeLength(code, s);
            }
            std::uint32_t size = static_cast<std::uint32_t>((offset + bits + 7) / 8);
            std::vector<std::uint8_t> buffer(size + 64);
            for (auto& b : buffer) b = static_cast<std::uint8_t>(rng());
            ASSERT_EQ(huffmanEncode(code, buffer.data(), size, symbols.data(), count, offset), bits);
            if (kind == 0) buffer.resize(size);
            if (kind == 2) buffer.resize(size - rng() % std::min<std::uint32_t>(size, 12));
            if (kind == 3) {
                buffer.resize(size + rng() % 16);
                for (int flips = 1 + rng() % 4; flips > 0; --flips) buffer[rng() % size] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
            }
            if (buffer.empty() || offset >= buffer.size() * 8) continue;
            SCOPED_TRACE(testing::Message() << "code " << code << " trial " << trial << " count " << count);

            const PlainDecode expected = plainDecode(code, buffer, count, offset);
            std::vector<unsigned char> out(count + 8, 0x5A);
            std::vector<unsigned char> wanted(out);
            std::copy(expected.symbols.begin(), expected.symbols.end(), wanted.begin());
            const std::uint32_t got = huffmanDecode(code, buffer.data(), static_cast<std::uint32_t>(buffer.size()),
                                                    out.data(), count, offset);
            EXPECT_EQ(got, expected.ok ? expected.bits : 0u);
            EXPECT_EQ(out, wanted);
            if (kind <= 1) {
                EXPECT_TRUE(expected.ok);
            }
        }
    }
}

TEST(HuffmanCode, LongRunsReadOnlyTheirOwnBytes) {
    // Runs of only the shortest, only the longest or mixed words, at every
    // bit offset within the first bytes, whole, followed by a long tail of
    // other bytes, cut short or with bits flipped: the words that end in the
    // input and the failures after them are those of a word-by-word decode,
    // however far the run's bytes lie from the end of the input.
    // Next to each other the longest words make stretches of ones that a
    // lane starting inside them takes for no word at all.
    enum class Mix { shortest, longest, longAndShort, mixed };
    enum class Tail { none, longTail, cut, flipped };
    std::mt19937 rng(23);
    for (std::uint32_t code = 1; code <= 4; ++code) {
        const std::vector<unsigned char> alphabet = alphabetOf(code);
        std::vector<unsigned char> byLength(alphabet);
        std::stable_sort(byLength.begin(), byLength.end(), [&](unsigned char a, unsigned char b) {
            return huffmanCodeLength(code, a) < huffmanCodeLength(code, b);
        });
        for (const Mix mix : {Mix::shortest, Mix::longest, Mix::longAndShort, Mix::mixed}) {
            for (const Tail tail : {Tail::none, Tail::longTail, Tail::cut, Tail::flipped}) {
                for (const std::uint32_t count : {48u, 49u, 130u, 384u}) {
                    for (std::uint32_t offset = 0; offset < 12; ++offset) {
                        std::vector<unsigned char> symbols(count);
                        std::uint64_t bits = 0;
                        for (auto& s : symbols) {
                            switch (mix) {
                                case Mix::shortest: s = byLength[rng() % 2]; break;
                                case Mix::longest: s = byLength[byLength.size() - 1 - rng() % 2]; break;
                                case Mix::longAndShort: s = rng() % 2 ? byLength.back() : byLength.front(); break;
                                case Mix::mixed: s = alphabet[rng() % alphabet.size()]; break;
                            }
                            bits += huffmanCodeLength(code, s);
                        }
                        const std::uint32_t size = static_cast<std::uint32_t>((offset + bits + 7) / 8);
                        std::vector<std::uint8_t> buffer(size + 4000);
                        for (auto& b : buffer) b = static_cast<std::uint8_t>(rng());
                        ASSERT_EQ(huffmanEncode(code, buffer.data(), size, symbols.data(), count, offset), bits);
                        switch (tail) {
                            case Tail::none: buffer.resize(size); break;
                            case Tail::longTail: break;
                            case Tail::cut: buffer.resize(size - 1 - rng() % std::min<std::uint32_t>(size, 3)); break;
                            case Tail::flipped:
                                buffer[offset / 8 + rng() % (size - offset / 8)] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                                break;
                        }
                        if (buffer.empty() || offset >= buffer.size() * 8) continue;
                        SCOPED_TRACE(testing::Message() << "code " << code << " mix " << static_cast<int>(mix) << " tail "
                                                        << static_cast<int>(tail) << " count " << count << " offset "
                                                        << offset);
                        const PlainDecode expected = plainDecode(code, buffer, count, offset);
                        std::vector<unsigned char> out(count + 8, 0xA5);
                        std::vector<unsigned char> wanted(out);
                        std::copy(expected.symbols.begin(), expected.symbols.end(), wanted.begin());
                        const std::uint32_t got = huffmanDecode(
                            code, buffer.data(), static_cast<std::uint32_t>(buffer.size()), out.data(), count, offset);
                        ASSERT_EQ(got, expected.ok ? expected.bits : 0u);
                        ASSERT_EQ(out, wanted);
                        if (tail == Tail::none || tail == Tail::longTail) {
                            EXPECT_TRUE(expected.ok);
                        }
                    }
                }
            }
        }
    }
}

// A copy of bytes that ends where an unreadable page begins, so that a
// read past its end faults.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::vector<std::uint8_t>& bytes)
        : page_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE))),
          base_(static_cast<std::uint8_t*>(
              mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0))) {
        if (base_ == MAP_FAILED || bytes.size() > page_ || mprotect(base_ + page_, page_, PROT_NONE) != 0) {
            ADD_FAILURE() << "no guarded page";
            std::abort();
        }
        data_ = base_ + page_ - bytes.size();
        std::copy(bytes.begin(), bytes.end(), data_);
    }
    ~GuardedBytes() { munmap(base_, 2 * page_); }
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;
    const std::uint8_t* data() const { return data_; }

private:
    std::size_t page_;
    std::uint8_t* base_;
    std::uint8_t* data_ = nullptr;
};

TEST(HuffmanCode, ShortRunsDecodeAsWordByWord) {
    // Every count a short run may have at every bit offset of its first
    // byte, in inputs from 1 byte on that end with the run or go on past
    // it, cut short, or with bits flipped; words of the longest rows now and
    // then; never a read past the input. On failure the words before it are
    // written and nothing after them. Through the bit-scan path too where
    // the processor has it.
    std::mt19937 rng(12);
    for (bool vector : {false, true}) {
        VectorPaths paths(vector);
        for (std::uint32_t code = 1; code <= 4; ++code) {
            const std::vector<unsigned char> alphabet = alphabetOf(code);
            for (std::uint32_t count = 1; count <= 40; ++count) {
                for (std::uint32_t offset = 0; offset < 16; ++offset) {
                    // 0 whole, 1 followed by other bytes, 2 cut short, 3 bits flipped
                    const int kind = static_cast<int>(rng() % 4);
                    const std::uint32_t shortOnes = 2 + rng() % 64;
                    std::vector<unsigned char> symbols(count);
                    std::uint64_t bits = 0;
                    for (auto& s : symbols) {
                        const std::size_t longest =
                            alphabet.size() - 1 - rng() % std::min<std::size_t>(8, alphabet.size());
                        s = rng() % 24 == 0 ? alphabet[longest]
                                            : alphabet[rng() % std::min<std::size_t>(shortOnes, alphabet.size())];
                        bits += huffmanCodeLength(code, s);
                    }
                    const std::uint32_t size = static_cast<std::uint32_t>((offset + bits + 7) / 8);
                    std::vector<std::uint8_t> buffer(size + 16);
                    for (auto& b : buffer) b = static_cast<std::uint8_t>(rng());
                    ASSERT_EQ(huffmanEncode(code, buffer.data(), size, symbols.data(), count, offset), bits);
                    if (kind == 0) buffer.resize(size);
                    if (kind == 1) buffer.resize(size + rng() % 16);
                    if (kind == 2) buffer.resize(size - 1 - rng() % std::min<std::uint32_t>(size, 4));
                    if (kind == 3) {
                        buffer.resize(size + rng() % 4);
                        buffer[rng() % size] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
                    }
                    if (buffer.empty() || offset >= buffer.size() * 8) continue;
                    SCOPED_TRACE(testing::Message() << "code " << code << " count " << count << " offset " << offset
                                                    << " kind " << kind << " size " << buffer.size() << " vector "
                                                    << vector);

                    const PlainDecode expected = plainDecode(code, buffer, count, offset);
                    std::vector<unsigned char> out(count + 8, 0x5A);
                    std::vector<unsigned char> wanted(out);
                    std::copy(expected.symbols.begin(), expected.symbols.end(), wanted.begin());
                    const GuardedBytes input(buffer);
                    const std::uint32_t got = huffmanDecode(
                        code, input.data(), static_cast<std::uint32_t>(buffer.size()), out.data(), count, offset);
                    EXPECT_EQ(got, expected.ok ? expected.bits : 0u);
                    EXPECT_EQ(out, wanted);
                    if (kind <= 1) {
                        EXPECT_TRUE(expected.ok);
                    }
                }
            }
        }
    }
}

TEST(HuffmanCode, ArbitraryBytesDecodeAsWordByWord) {
    // Bytes that are no run at all, with long runs of ones or zeros now and
    // then: the words before the first failure, and the failure, are those
    // of a word-by-word decode, wherever the lanes get stuck or meet.
    std::mt19937 rng(31);
    for (std::uint32_t code = 1; code <= 4; ++code) {
        for (int trial = 0; trial < 3000; ++trial) {
            const std::uint32_t count = 48 + rng() % 337;
            const std::uint32_t size = 32 + rng() % 1200;
            const std::uint32_t offset = rng() % 64;
            std::vector<std::uint8_t> buffer(size);
            const std::uint32_t bias = rng() % 4;  // 0: any bytes, 1: mostly ones, 2: mostly zeros, 3: stretches
            for (auto& b : buffer) {
                b = static_cast<std::uint8_t>(rng());
                if (bias == 1) b |= static_cast<std::uint8_t>(rng());
                if (bias == 2) b &= static_cast<std::uint8_t>(rng() & rng());
                if (bias == 3 && rng() % 4 == 0) b = rng() % 2 ? 0xFF : 0x00;
            }
            SCOPED_TRACE(testing::Message() << "code " << code << " trial " << trial << " count " << count << " size "
                                            << size << " offset " << offset);
            const PlainDecode expected = plainDecode(code, buffer, count, offset);
            std::vector<unsigned char> out(count + 8, 0x3C);
            std::vector<unsigned char> wanted(out);
            std::copy(expected.symbols.begin(), expected.symbols.end(), wanted.begin());
            ASSERT_EQ(huffmanDecode(code, buffer.data(), size, out.data(), count, offset), expected.ok ? expected.bits : 0u);
            ASSERT_EQ(out, wanted);
        }
    }
}
