#include "common/share/vcd/metadata/dump/packet_printer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdarg>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/format_text.h"
#include "common/foundation/time64.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_tag_readers.h"
#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/metadata/map_tag_header.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/metadata/dump/stream_dump_names.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/foundation/vector_paths/vector_paths.h"
#include "platform/win32/win32.h"

bool VCDStreamTextSink::write(const char* text, std::size_t length) {
    if (stream_->fail()) return false;
    stream_->write(text, static_cast<std::streamsize>(length));
    return !stream_->fail();
}

namespace {

constexpr const char* kSource = "src/common/share/vcd/packet_printer";
constexpr char kHexDigits[] = "0123456789abcdef";
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";
constexpr std::string_view kDashes = "------------------------------------------------------------";
static_assert(kDashes.size() == 60);
// Tag and sub-tag names stand in a field of this many characters; a longer
// name takes the room it needs.
constexpr std::size_t kNameField = 25;
// Map rows are read eight cells to a word, the first cell its lowest byte.
static_assert(std::endian::native == std::endian::little);
constexpr std::size_t kTextBlock = kVCDTextBlock;

constexpr std::uint64_t kPowersOf10[] = {
    1ULL,
    10ULL,
    100ULL,
    1000ULL,
    10000ULL,
    100000ULL,
    1000000ULL,
    10000000ULL,
    100000000ULL,
    1000000000ULL,
    10000000000ULL,
    100000000000ULL,
    1000000000000ULL,
    10000000000000ULL,
    100000000000000ULL,
    1000000000000000ULL,
    10000000000000000ULL,
    100000000000000000ULL,
    1000000000000000000ULL,
    10000000000000000000ULL,
};

// The decimal digits of v, at least one: about log10 (2^bit width), mended
// by one comparison.
int decimalDigits(std::uint64_t v) {
    const auto estimate = static_cast<int>((std::bit_width(v | 1) * 1233) >> 12);
    return estimate + (v >= kPowersOf10[estimate] ? 1 : 0);
}

// "%u" of v >= 10000: the digit count first, then the digits in pairs from
// the end back.
[[gnu::noinline]] char* putLongDecimal(char* p, std::uint64_t v) {
    const int digits = decimalDigits(v);
    char* end = p + digits;
    while (v >= 100) {
        const auto pair = static_cast<std::size_t>(v % 100) * 2;
        v /= 100;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    if (v >= 10) {
        end[-2] = kDigitPairs[v * 2];
        end[-1] = kDigitPairs[v * 2 + 1];
    } else {
        end[-1] = static_cast<char>('0' + v);
    }
    return p + digits;
}

// "%u": most numbers of an account have one to four digits.
inline char* putDecimal(char* p, std::uint64_t v) {
    if (v < 10) {
        *p = static_cast<char>('0' + v);
        return p + 1;
    }
    if (v < 100) {
        std::memcpy(p, kDigitPairs + v * 2, 2);
        return p + 2;
    }
    if (v < 10000) {
        const auto high = static_cast<std::uint32_t>(v) / 100;
        const auto low = static_cast<std::uint32_t>(v) - high * 100;
        if (high < 10) {
            p[0] = static_cast<char>('0' + high);
            std::memcpy(p + 1, kDigitPairs + low * 2, 2);
            return p + 3;
        }
        std::memcpy(p, kDigitPairs + high * 2, 2);
        std::memcpy(p + 2, kDigitPairs + low * 2, 2);
        return p + 4;
    }
    return putLongDecimal(p, v);
}

// "%d"
inline char* putSigned(char* p, std::int64_t v) {
    if (v < 0) *p++ = '-';
    return putDecimal(p, v < 0 ? 0 - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v));
}

// A string literal, its length known.
template <std::size_t N>
char* put(char* p, const char (&text)[N]) {
    std::memcpy(p, text, N - 1);
    return p + N - 1;
}

char* putHexNumber(char* p, std::uint64_t v, int minimumDigits) {
    const int digits = (std::bit_width(v | 1) + 3) / 4;
    for (int i = digits; i < minimumDigits; ++i) *p++ = ' ';
    for (int i = digits - 1; i >= 0; --i) p[i] = kHexDigits[v & 0xF], v >>= 4;
    return p + digits;
}

// v with at least `digits` digits, zero-padded ("%0*d" of a v >= 0).
char* putPadded(char* p, std::uint64_t v, int digits) {
    char text[20];
    char* end = putDecimal(text, v);
    for (auto n = static_cast<int>(end - text); n < digits; ++n) *p++ = '0';
    std::memcpy(p, text, static_cast<std::size_t>(end - text));
    return p + (end - text);
}

// formatTime64: "YYYY.MM.DDTHH:MM:SS.mmm". The date's text is made once
// for each day; the time of day is counted from the ticks.
class TimeText {
public:
    char* put(char* p, Time64 time) {
        const std::uint64_t tenths = (time & kTime64TickMask) / 9;  // of milliseconds
        const std::uint64_t seconds = tenths / 10000;
        const std::uint64_t day = seconds / 86400;
        if (day != day_) makeDate(time, day);
        std::memcpy(p, date_, sizeof date_);
        p += dateLength_;
        const auto secondOfDay = static_cast<std::uint32_t>(seconds % 86400);
        const std::uint32_t hour = secondOfDay / 3600;
        const std::uint32_t minute = secondOfDay / 60 % 60;
        const std::uint32_t second = secondOfDay % 60;
        const auto milliseconds = static_cast<std::uint32_t>(tenths % 10000 / 10);
        std::memcpy(p, kDigitPairs + hour * 2, 2);
        p[2] = ':';
        std::memcpy(p + 3, kDigitPairs + minute * 2, 2);
        p[5] = ':';
        std::memcpy(p + 6, kDigitPairs + second * 2, 2);
        p[8] = '.';
        p[9] = static_cast<char>('0' + milliseconds / 100);
        std::memcpy(p + 10, kDigitPairs + milliseconds % 100 * 2, 2);
        return p + 12;
    }

private:
    void makeDate(Time64 time, std::uint64_t day) {
        CalendarTime c{};
        (void)time64ToCalendar(time, c);  // a time out of range prints as zeros
        char* p = putPadded(date_, static_cast<std::uint64_t>(c.year), 4);
        *p++ = '.';
        p = putPadded(p, static_cast<std::uint64_t>(c.month), 2);
        *p++ = '.';
        p = putPadded(p, static_cast<std::uint64_t>(c.day), 2);
        *p++ = 'T';
        dateLength_ = static_cast<std::size_t>(p - date_);
        day_ = day;
    }

    std::uint64_t day_ = ~std::uint64_t{0};
    char date_[16] = {};  // "YYYYY.MM.DDT" at most
    std::size_t dateLength_ = 0;
};

[[nodiscard]] char* putScaledDecimal(char* out, bool negative, std::uint64_t n, int s, bool exact);

// "%g" of m / 2^s (|m| < 2^31, s <= 6) from its exact decimal value, rounded
// half to even as printf rounds: the end of its text; null, writing nothing,
// when the value takes the exponent form.
[[nodiscard]] char* putDyadic(char* out, std::int64_t m, int s) {
    constexpr int kPrecision = 6;
    static constexpr std::uint64_t kPowersOf5[] = {1, 5, 25, 125, 625, 3125, 15625};
    const auto magnitude = static_cast<std::uint64_t>(m < 0 ? -m : m);
    // Most values have no more than six digits in all: the whole part, then
    // the s digits of the fraction (its bits times 5^s) without their
    // trailing zeros.
    const std::uint64_t whole = magnitude >> s;
    if (whole == 0 || decimalDigits(whole) + s <= kPrecision) {
        char* p = out;
        if (m < 0) *p++ = '-';
        p = putDecimal(p, whole);
        auto fraction = static_cast<std::uint32_t>((magnitude & ((std::uint64_t{1} << s) - 1)) * kPowersOf5[s]);
        if (fraction == 0) return p;
        int digits = s;
        while (fraction % 10 == 0) {
            fraction /= 10;
            --digits;
        }
        // The digits kept, zero-padded to six, the last `digits` of them
        // copied eight at once.
        char text[16] = {};
        std::memcpy(text, kDigitPairs + fraction / 10000 * 2, 2);
        std::memcpy(text + 2, kDigitPairs + fraction / 100 % 100 * 2, 2);
        std::memcpy(text + 4, kDigitPairs + fraction % 100 * 2, 2);
        *p = '.';
        std::memcpy(p + 1, text + kPrecision - digits, 8);
        return p + 1 + digits;
    }
    return putScaledDecimal(out, m < 0, magnitude * kPowersOf5[s], s, true);
}

// "%g" of n / 10^s (s <= 19), rounded to six digits: the end of
// its text; null, writing nothing, when the value takes the exponent form.
// When not exact, the value stands for the double nearest a product that
// had no exact result: its rounding agrees with that double's unless it
// lies on a tie, where null is given too.
[[nodiscard]] char* putScaledDecimal(char* out, bool negative, std::uint64_t n, int s, bool exact) {
    constexpr int kPrecision = 6;
    if (n == 0) {
        *out = '0';
        return out + 1;
    }
    const int digits = decimalDigits(n);
    int exponent = digits - 1 - s;
    int fraction = s;  // digits of n after the point
    if (digits > kPrecision) {
        const int dropped = digits - kPrecision;
        const std::uint64_t unit = kPowersOf10[dropped];
        // One or two digits dropped are the common case: divisions by a
        // constant.
        const std::uint64_t kept = dropped == 1 ? n / 10 : dropped == 2 ? n / 100 : n / unit;
        const std::uint64_t rest = n - kept * unit;
        if (!exact && rest == unit / 2) return nullptr;
        n = kept;
        if (rest > unit / 2 || (rest == unit / 2 && (n & 1) != 0)) ++n;
        if (n == kPowersOf10[kPrecision]) {
            n /= 10;
            ++exponent;
            --fraction;
        }
        fraction -= dropped;
    }
    if (exponent < -4 || exponent >= kPrecision || fraction < 0) return nullptr;
    // n has at most six digits and the fraction at most six: the copies
    // below take eight characters at once and move on by the count kept.
    char text[16] = {};
    char* end = putDecimal(text, n);
    // Trailing zeros of the fraction go.
    while (fraction > 0 && end[-1] == '0') {
        --end;
        --fraction;
    }
    const auto length = static_cast<int>(end - text);
    char* p = out;
    if (negative) *p++ = '-';
    if (fraction >= length) {
        std::memcpy(p, "0.000000", 8);
        p += 2 + (fraction - length);
        std::memcpy(p, text, 8);
        p += length;
    } else {
        std::memcpy(p, text, 8);
        p += length - fraction;
        if (fraction > 0) {
            *p = '.';
            std::memcpy(p + 1, end - fraction, 8);
            p += 1 + fraction;
        }
    }
    return p;
}

class TextBuffer;

// Largest texts of the values a line puts.
constexpr std::size_t kDecimalRoom = 21;  // "%d" of -2^63, "%u" of 2^64 - 1
constexpr std::size_t kHexRoom = 16;
constexpr std::size_t kGeneralRoom = 32;
constexpr std::size_t kTimeRoom = 40;

// The "%g" text of a motion's speed in pixels a second, kept for the motion
// it was made for: motions come again from frame to frame, and the speed's
// square root and division cost more than the look-up.
struct SpeedText {
    std::int16_t dx = 0;
    std::int16_t dy = 0;
    std::uint32_t duration = 0;  // 0: no speed kept
    std::uint8_t length = 0;
    char text[kGeneralRoom] = {};
};

// A line's text written at a pointer into room made for all of it at once
// (TextBuffer::line); end() commits it. Each put takes at most its room
// above, a literal its length, a name max(its length, kNameField).
class Line {
public:
    Line(TextBuffer& out, char* at, char* limit) : out_(&out), at_(at), limit_(limit) {}

    template <std::size_t N>
    Line& s(const char (&text)[N]) {
        at_ = put(at_, text);
        return *this;
    }
    // A null view (a name the table has not) puts nothing.
    Line& s(std::string_view text) {
        if (!text.empty()) std::memcpy(at_, text.data(), text.size());
        at_ += text.size();
        return *this;
    }
    Line& c(char character) {
        *at_++ = character;
        return *this;
    }
    // "%u", "%d"
    Line& u(std::uint64_t v) {
        at_ = putDecimal(at_, v);
        return *this;
    }
    Line& d(std::int64_t v) {
        at_ = putSigned(at_, v);
        return *this;
    }
    // "%x", and "%2x" with minimumDigits 2
    Line& x(std::uint64_t v, int minimumDigits = 1) {
        at_ = putHexNumber(at_, v, minimumDigits);
        return *this;
    }
    // "%g"
    Line& g(double v) {
        at_ = putGeneral(at_, v);
        return *this;
    }
    // "%g" of m / 2^s, exact (|m| < 2^31, s <= 6)
    Line& g(std::int64_t m, int s) {
        // The line's pointer is not handed out by reference: it can stay in
        // a register.
        char* end = putDyadic(at_, m, s);
        at_ = end != nullptr ? end : putGeneral(at_, static_cast<double>(m) / static_cast<double>(1u << s));
        return *this;
    }
    // "%g" of the double `nearest`, the result of arithmetic whose exact
    // value is n / 10^s (s <= 19)
    Line& g(std::uint64_t n, int s, double nearest) {
        char* end = putScaledDecimal(at_, false, n, s, false);
        at_ = end != nullptr ? end : putGeneral(at_, nearest);
        return *this;
    }
    // A speed's text from the printer's table.
    inline Line& speed(const SpeedText& text);
    // "%g" of k / 100.0 for 0 <= k < 10^6: k has no more than six digits,
    // so the nearest double prints as k's exact hundredths.
    Line& hundredths(std::uint32_t k) {
        char* p = putDecimal(at_, k / 100);
        if (const std::uint32_t cents = k % 100; cents != 0) {
            *p++ = '.';
            *p++ = static_cast<char>('0' + cents / 10);
            if (cents % 10 != 0) *p++ = static_cast<char>('0' + cents % 10);
        }
        at_ = p;
        return *this;
    }
    // formatTime64
    inline Line& time(Time64 time);
    // "%-25s"
    Line& field(std::string_view name) {
        if (name.size() >= kNameField) return s(name);
        std::memcpy(at_, "                         ", kNameField);
        std::memcpy(at_, name.data(), name.size());
        at_ += kNameField;
        return *this;
    }
    // A line's start made ahead (LinePrefixes): kPrefixRoom characters
    // copied, its length kept.
    Line& prefix(const char* text, std::size_t length);
    // Three characters per byte.
    Line& hex(const std::uint8_t* bytes, std::uint32_t length) {
        at_ = hexDump(at_, bytes, length);
        return *this;
    }
    inline void end();
    char* at() const { return at_; }

private:
    TextBuffer* out_;
    char* at_;
    char* limit_;
};

// The printer's text until it goes to the sink, in a block the sink lends or
// in its own. Every put makes room for itself; once the sink has refused a
// block, text is dropped.
class TextBuffer {
public:
    explicit TextBuffer(VCDTextSink& sink) : sink_(&sink) { takeBlock(); }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;

    bool failed() const { return failed_; }
    bool drain() {
        const auto n = static_cast<std::size_t>(at_ - text_);
        at_ = text_;
        if (n == 0 || failed_) return !failed_;
        // A lent block goes back with its text, written or not.
        if (sink_->write(text_, n)) {
            takeBlock();
        } else {
            failed_ = true;
            text_ = at_ = own_;
        }
        return !failed_;
    }
    void clearFailure() { failed_ = false; }

    // n <= kTextBlock characters may be written at the pointer; commit the end.
    char* room(std::size_t n) {
        if (static_cast<std::size_t>(text_ + kTextBlock - at_) < n) drain();
        return at_;
    }
    void commit(char* end) { at_ = end; }
    // Room for a line of at most n <= kTextBlock characters.
    Line line(std::size_t n) {
        char* p = room(n);
        return Line(*this, p, p + n);
    }

    TextBuffer& s(const char* text, std::size_t n) {
        if (n - 1 < kTextBlock) {  // 1 to kTextBlock characters
            char* p = room(n);
            std::memcpy(p, text, n);
            commit(p + n);
            return *this;
        }
        while (n > 0) {
            const std::size_t part = n < kTextBlock ? n : kTextBlock;
            char* p = room(part);
            std::memcpy(p, text, part);
            commit(p + part);
            text += part;
            n -= part;
        }
        return *this;
    }
    TextBuffer& s(std::string_view text) { return s(text.data(), text.size()); }
    // A string literal: its length is known.
    template <std::size_t N>
    TextBuffer& s(const char (&text)[N]) {
        commit(put(room(N - 1), text));
        return *this;
    }
    TextBuffer& c(char character) {
        char* p = room(1);
        *p = character;
        commit(p + 1);
        return *this;
    }
    // The puts of Line, each a line of its own.
    TextBuffer& u(std::uint64_t v) {
        line(kDecimalRoom).u(v).end();
        return *this;
    }
    TextBuffer& d(std::int64_t v) {
        line(kDecimalRoom).d(v).end();
        return *this;
    }
    TextBuffer& x(std::uint64_t v, int minimumDigits = 1) {
        line(kHexRoom).x(v, minimumDigits).end();
        return *this;
    }
    TextBuffer& g(double v) {
        line(kGeneralRoom).g(v).end();
        return *this;
    }
    TextBuffer& g(std::int64_t m, int s) {
        line(kGeneralRoom).g(m, s).end();
        return *this;
    }
    TextBuffer& hundredths(std::uint32_t k) {
        line(kDecimalRoom + 3).hundredths(k).end();
        return *this;
    }
    TextBuffer& time(Time64 time) {
        line(kTimeRoom).time(time).end();
        return *this;
    }
    TextBuffer& field(std::string_view name) {
        if (name.size() >= kNameField) return s(name);
        line(kNameField).field(name).end();
        return *this;
    }
    TextBuffer& hex(const std::uint8_t* bytes, std::uint32_t length) {
        constexpr std::uint32_t kPart = kTextBlock / 3;
        while (length > 0) {
            const std::uint32_t part = length < kPart ? length : kPart;
            commit(hexDump(room(3 * part), bytes, part));
            bytes += part;
            length -= part;
        }
        return *this;
    }

private:
    friend class Line;

    void takeBlock() {
        char* block = sink_->lend();
        text_ = at_ = block != nullptr ? block : own_;
    }

    VCDTextSink* sink_;
    bool failed_ = false;
    char* text_ = nullptr;
    char* at_ = nullptr;
    TimeText timeText_;
    char own_[kTextBlock];
};

// The starts of the tag and sub-tag lines for each byte id, up to their
// size's value, made once: "Tag 0x<id> <name> size: " behind the layer and
// "  <name> size: ". A start longer than its room is not kept.
constexpr std::size_t kPrefixRoom = 64;
struct LinePrefixes {
    char tags[256][kPrefixRoom];
    char subTags[256][kPrefixRoom];
    std::uint8_t tagLength[256];  // 0: none kept
    std::uint8_t subTagLength[256];
};

Line& Line::prefix(const char* text, std::size_t length) {
    std::memcpy(at_, text, kPrefixRoom);
    at_ += length;
    return *this;
}

// A tag line's start behind its layer, up to its size's value:
// "Tag 0x<id> <name> size: ".
Line& putTagStart(Line& line, std::uint32_t id, std::string_view name) {
    line.s(" Tag 0x").x(id).c(' ');
    if (name.data() != nullptr) line.field(name).c(' ');
    return line.s("size: ");
}

// A sub-tag line's start, up to its size's value. An unnamed sub-tag pads
// its prefix, not the whole name.
Line& putSubTagStart(Line& line, std::uint32_t id, std::string_view name) {
    if (name.data() != nullptr) return line.s("  ").field(name).s(" size: ");
    return line.s("  ").field("  ObjectTag[0x").x(id).s("] size: ");
}

Line& Line::speed(const SpeedText& text) {
    std::memcpy(at_, text.text, kGeneralRoom);
    at_ += text.length;
    return *this;
}

Line& Line::time(Time64 time) {
    at_ = out_->timeText_.put(at_, time);
    return *this;
}

void Line::end() {
    // A line beyond its room is a fault of the printer: the block's end may
    // be overrun.
    if (at_ > limit_) std::abort();
    out_->commit(at_);
}

// One line per map row, one character per cell: '1' where a bit of `bits`
// is set in the cell. True when any cell had one.
template <typename Map>
bool putRows(TextBuffer& out, const Map& map, std::uint8_t bits) {
    // Sixteen cells at a time. The last vector's cells beyond the width
    // count for nothing; their characters are overwritten or left beyond
    // the line.
    using Cells = std::uint8_t __attribute__((vector_size(16)));
    static_assert(VCD_MAP_MAX_SIDE % 16 == 0);
    const Cells mask = Cells{} + bits;
    const Cells zeros = Cells{} + static_cast<std::uint8_t>('0');
    const Cells index = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::uint32_t width = map.width;
    Cells any{};
    for (std::uint32_t r = 0; r < map.height; ++r) {
        char* row = out.room(VCD_MAP_MAX_SIDE + 1);
        const std::uint8_t* cells = map.cells[r];
        for (std::uint32_t c = 0; c < width; c += 16) {
            Cells x;
            std::memcpy(&x, cells + c, 16);  // within the row's 128 cells
            Cells set = (x & mask) != 0;  // 0xFF where a bit is set
            const Cells text = zeros - set;
            std::memcpy(row + c, &text, 16);
            if (width - c < 16) set &= index < static_cast<std::uint8_t>(width - c);
            any |= set;
        }
        row[width] = '\n';
        out.commit(row + width + 1);
    }
    std::uint64_t halves[2];
    std::memcpy(halves, &any, 16);
    return (halves[0] | halves[1]) != 0;
}

// One scan: the first active cell gives "flow" and ends it; a row is left at
// its first cell with a direction bit, which gives "alarm". Eight cells at a
// time: the lowest byte of a word is its first cell.
void polarMapState(const VCDPolarMap& map, bool& flow, bool& alarm) {
    constexpr std::uint64_t kActive = 0x8080808080808080ULL;
    constexpr std::uint64_t kDirection = 0x6060606060606060ULL;
    const std::uint32_t width = map.width;
    for (std::uint32_t r = 0; r < map.height; ++r) {
        for (std::uint32_t c = 0; c < width; c += 8) {
            std::uint64_t x;
            std::memcpy(&x, map.cells[r] + c, 8);  // within the row's 128 cells
            x &= kActive | kDirection;
            if (width - c < 8) x &= (std::uint64_t{1} << (8 * (width - c))) - 1;
            if (x == 0) continue;
            const int first = std::countr_zero(x) / 8;
            if (((x >> (8 * first)) & 0x80) != 0) {
                flow = true;
                return;
            }
            alarm = true;
            break;
        }
    }
}

// The size of a compressed map's tag header, read apart from the coder to
// tell an oversized map (not dumped) from a damaged header.
bool oversizedMap(BitReader reader) {
    VCDMapHeader header{};
    std::uint32_t fields = 0;
    (void)readMapTagHeader(reader, VCD_MAP_PRECISION_BITS, header, &fields);  // fields tells how far it read
    return fields >= 2 && !mapSidesFit(header);
}

// The printer shows no angles of a polar map.
bool decodeMap(C_VCDBlockTrackingMapPolarCoder& coder, BitReader& reader, VCDPolarMap& map, std::uint32_t rowsSet) {
    return coder.decodeMagnitudes(reader, map, rowsSet);
}
bool decodeMap(C_VCDMotionMapCoder& coder, BitReader& reader, VCDMotionMap& map, std::uint32_t rowsSet) {
    return coder.decode(reader, map, rowsSet);
}

// A coder decodes maps of its own size only (and gives them its extents).
template <typename Map>
void takeCoderSize(const VCDMapCoderRuns& coder, Map& map) {
    map.width = coder.width;
    map.height = coder.height;
}

// Interpolation refuses a result beyond kMaxTrajectoryPoints; any other
// refusal is for want of memory.
bool interpolationFits(const C_VCDTrajectory& trajectory) {
    std::uint64_t total = 0;
    for (const auto* item = trajectory.points.head; item != nullptr; item = item->next) {
        total += 1 + (item == trajectory.points.head ? 0 : item->value.skipped);
    }
    return total <= kMaxTrajectoryPoints;
}

// The boxes reader refuses a payload too short for its count; any other
// refusal is for want of memory.
bool boxesFitPayload(const std::uint8_t* payload, std::uint32_t length) {
    return length >= 1 && length - 1 >= std::uint32_t{payload[0]} * 8;
}

// "xx  " for each byte value.
struct HexTable {
    char entries[256][4];
};
constexpr HexTable kHexTable = [] {
    HexTable table{};
    for (std::size_t b = 0; b < 256; ++b) {
        table.entries[b][0] = kHexDigits[b >> 4];
        table.entries[b][1] = kHexDigits[b & 0xF];
        table.entries[b][2] = ' ';
        table.entries[b][3] = ' ';
    }
    return table;
}();

#if defined(__x86_64__)
// Sixteen bytes a step into 48 characters: the digits of both nibbles from
// one shuffle each, paired, then spread over three vectors with the spaces
// between them. Each output vector takes its characters from the pairs of
// bytes 0-7 (a) or 8-15 (b); -128 gives 0, where a space or the other half
// goes.
struct HexSpread {
    alignas(16) std::int8_t fromA[3][16];
    alignas(16) std::int8_t fromB[3][16];
    alignas(16) std::int8_t spaces[3][16];
};
constexpr HexSpread kHexSpread = [] {
    HexSpread spread{};
    for (int p = 0; p < 48; ++p) {
        const int v = p / 16;
        const int i = p % 16;
        const int k = p / 3;
        const int r = p % 3;
        spread.fromA[v][i] = -128;
        spread.fromB[v][i] = -128;
        spread.spaces[v][i] = r == 2 ? ' ' : 0;
        if (r == 2) continue;
        if (k < 8)
            spread.fromA[v][i] = static_cast<std::int8_t>(2 * k + r);
        else
            spread.fromB[v][i] = static_cast<std::int8_t>(2 * (k - 8) + r);
    }
    return spread;
}();

__attribute__((target("ssse3"))) char* hexDumpBlocks(char* out, const std::uint8_t* bytes, std::uint32_t blocks) {
    const __m128i digits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigits));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    for (std::uint32_t b = 0; b < blocks; ++b, bytes += 16, out += 48) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
        const __m128i high = _mm_shuffle_epi8(digits, _mm_and_si128(_mm_srli_epi16(v, 4), nibble));
        const __m128i low = _mm_shuffle_epi8(digits, _mm_and_si128(v, nibble));
        const __m128i a = _mm_unpacklo_epi8(high, low);
        const __m128i c = _mm_unpackhi_epi8(high, low);
        for (int k = 0; k < 3; ++k) {
            const __m128i fromA = _mm_shuffle_epi8(a, _mm_load_si128(reinterpret_cast<const __m128i*>(kHexSpread.fromA[k])));
            const __m128i fromB = _mm_shuffle_epi8(c, _mm_load_si128(reinterpret_cast<const __m128i*>(kHexSpread.fromB[k])));
            const __m128i spaces = _mm_load_si128(reinterpret_cast<const __m128i*>(kHexSpread.spaces[k]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * k), _mm_or_si128(_mm_or_si128(fromA, fromB), spaces));
        }
    }
    return out;
}

#if GUNWALE_VECTOR_PATHS
GUNWALE_INTRINSICS_BEGIN
// Twenty-one bytes a step into 63 characters, the last step's bytes and
// characters masked: each byte spread to its three places by one
// permutation, the high nibble taken at the first, the digits by a second
// permutation, the spaces put in by a mask.
struct HexPlaces {
    alignas(64) std::uint8_t byteOf[64];  // the byte whose character stands at each place
    std::uint64_t highPlaces;
    std::uint64_t spacePlaces;
};
constexpr HexPlaces kHexPlaces = [] {
    HexPlaces places{};
    for (int p = 0; p < 64; ++p) {
        places.byteOf[p] = static_cast<std::uint8_t>(p < 63 ? p / 3 : 0);
        if (p < 63 && p % 3 == 0) places.highPlaces |= std::uint64_t{1} << p;
        if (p < 63 && p % 3 == 2) places.spacePlaces |= std::uint64_t{1} << p;
    }
    return places;
}();

GUNWALE_AVX512 char* hexDumpVector(char* out, const std::uint8_t* bytes, std::uint32_t length) {
    const __m512i byteOf = _mm512_load_si512(kHexPlaces.byteOf);
    const __m512i digits = _mm512_broadcast_i32x4(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kHexDigits)));
    const __m512i nibble = _mm512_set1_epi8(0x0F);
    const __m512i spaces = _mm512_set1_epi8(' ');
    for (std::uint32_t i = 0; i < length; i += 21, out += 63) {
        const std::uint32_t n = length - i < 21 ? length - i : 21;
        const __m512i v = _mm512_maskz_loadu_epi8(_bzhi_u64(~std::uint64_t{0}, n), bytes + i);
        const __m512i spread = _mm512_permutexvar_epi8(byteOf, v);
        const __m512i high = _mm512_srli_epi16(spread, 4);  // each byte's high nibble in its low bits
        const __m512i nibbles = _mm512_and_si512(_mm512_mask_blend_epi8(kHexPlaces.highPlaces, spread, high), nibble);
        const __m512i text = _mm512_mask_mov_epi8(_mm512_permutexvar_epi8(nibbles, digits), kHexPlaces.spacePlaces, spaces);
        _mm512_mask_storeu_epi8(out, _bzhi_u64(~std::uint64_t{0}, 3 * n), text);
        if (n < 21) return out + 3 * n;
    }
    return out;
}
GUNWALE_INTRINSICS_END
#endif
#endif

}  // namespace

char* putGeneral(char* out, double v) {
    // The six digits from v scaled by a power of 10 that is exact, when
    // the scaled value is not near a rounding boundary (the product is off
    // by far less than the margin); otherwise, and for the exponent form,
    // the library's exact conversion.
    if (v == 0) {
        if (std::signbit(v)) *out++ = '-';
        *out = '0';
        return out + 1;
    }
    const double a = v < 0 ? -v : v;
    if (a >= 1e-4 && a < 1e6) {
        // The decimal exponent, give or take one, from the binary one
        // (log10 2 is about 78913 / 2^18): the scaling below mends it.
        std::uint64_t bits;
        std::memcpy(&bits, &a, sizeof bits);
        const int binaryExponent = static_cast<int>(bits >> 52) - 1023;
        int exponent = (binaryExponent * 78913) >> 18;  // floor for negative exponents too
        static constexpr double kScales[] = {1.0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};  // exact
        double scaled = 0;
        for (int tries = 0; tries < 3; ++tries) {
            const int k = 5 - exponent;
            if (k < 0 || k > 9) break;
            scaled = a * kScales[k];
            if (scaled < 1e5) {
                --exponent;
            } else if (scaled >= 1e6) {
                ++exponent;
            } else {
                break;
            }
        }
        const double fraction = scaled - std::floor(scaled);
        if (scaled >= 1e5 && scaled < 1e6 && std::fabs(fraction - 0.5) > 1e-6) {
            auto n = static_cast<std::uint64_t>(scaled + 0.5);
            if (n == 1000000) {
                n = 100000;
                ++exponent;
            }
            if (exponent >= -4 && exponent < 6) {
                char digits[16] = {};  // six, and room for copies of eight
                const auto high = static_cast<std::uint32_t>(n / 10000);
                const auto rest = static_cast<std::uint32_t>(n % 10000);
                std::memcpy(digits, kDigitPairs + high * 2, 2);
                std::memcpy(digits + 2, kDigitPairs + rest / 100 * 2, 2);
                std::memcpy(digits + 4, kDigitPairs + rest % 100 * 2, 2);
                int used = 6;  // trailing zeros after the point go
                const int whole = exponent >= 0 ? exponent + 1 : 0;
                while (used > whole && digits[used - 1] == '0') --used;
                char* p = out;
                if (v < 0) *p++ = '-';
                // Copies of eight characters, moved on by the count kept.
                if (exponent >= 0) {
                    std::memcpy(p, digits, 8);
                    p += whole;
                    if (used > whole) {
                        *p = '.';
                        std::memcpy(p + 1, digits + whole, 8);
                        p += 1 + used - whole;
                    }
                } else {
                    std::memcpy(p, "0.000000", 8);
                    p += 1 - exponent;
                    std::memcpy(p, digits, 8);
                    p += used;
                }
                return p;
            }
        }
    }
    return std::to_chars(out, out + 32, v, std::chars_format::general, 6).ptr;
}

char* hexDump(char* out, const std::uint8_t* bytes, std::uint32_t length) {
    if (length == 0) return out;
#if GUNWALE_VECTOR_PATHS
    if (vcdVectorPaths::on()) return hexDumpVector(out, bytes, length);
#endif
    std::uint32_t i = 0;
#if defined(__x86_64__)
    // Whole blocks of 16, at least one byte left for the steps below.
    if (length > 16 && vcdVectorPaths::shuffles()) {
        const std::uint32_t blocks = (length - 1) / 16;
        out = hexDumpBlocks(out, bytes, blocks);
        i = blocks * 16;
    }
#endif
    // Four characters per byte, the fourth overwritten by the next byte's;
    // eight bytes a step.
    for (; i + 8 < length; i += 8, out += 24) {
#pragma GCC unroll 8
        for (std::uint32_t j = 0; j < 8; ++j) std::memcpy(out + 3 * j, kHexTable.entries[bytes[i + j]], 4);
    }
    for (; i + 1 < length; ++i, out += 3) std::memcpy(out, kHexTable.entries[bytes[i]], 4);
    std::memcpy(out, kHexTable.entries[bytes[length - 1]], 3);
    return out + 3;
}

struct VCDPacketPrinter::Work {
    Work(VCDTextSink& sink, std::int32_t verbosity) : out(sink), verbosity(verbosity) { makePrefixes(); }
    ~Work() { trajectory.reset(); }

    bool shows(std::uint32_t section) const {
        const auto v = static_cast<std::uint32_t>(verbosity);
        return layerVisible && (v & VCD_DUMP_MASTER) != 0 && (v & section) == section;
    }
    bool layerShown(std::uint8_t layer) const;

    // printf for the rare lines; false when memory ran out.
    bool print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void putDigest(const std::uint8_t* digest);
    void incorrect(const char* tagName);
    void printStamp(C_VCDLayerDecoder_RTP& decoder, const char* label, std::uint32_t rtp);

    void printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet, std::uint32_t length);
    void printTag(C_VCDLayerDecoder_RTP& decoder);
    void printObject(C_VCDLayerDecoder_RTP& decoder);
    void printTrajectory(const C_VCDLayerDecoder& decoder, bool second);
    void printDetectionInfo(const C_VCDLayerDecoder& decoder, std::uint16_t id, bool values);
    void printSyncInfo(const C_VCDLayerDecoder& decoder);
    void printCompressedPolarMaps(const C_VCDLayerDecoder& decoder);
    void printCompressedMotionMaps(const C_VCDLayerDecoder& decoder);
    void printPolarRows(const VCDPolarMap& map);
    // Tags 53 and 55: the coder's header, then maps each behind its u32 time;
    // printMap (time) shows the map just decoded into map.
    // rowsSet: the rows of map that may hold a cell other than 0.
    template <typename Coder, typename Map, typename PrintMap>
    void printCompressedMaps(const C_VCDLayerDecoder& decoder, Coder& coder, Map& map, std::uint32_t& rowsSet,
                             const char* failure, PrintMap printMap);
    // "\t" time, the size, two words and the time against the sync values.
    void printMapLine(std::uint32_t time, std::uint32_t width, std::uint32_t height, const char* content,
                      const char* extra);
    // The time of an RTP stamp against the sync information of the packet
    // (found ahead in the packet, or seen in it already); false without.
    bool packetSyncTime(C_VCDLayerDecoder_RTP& decoder, std::uint32_t rtp, Time64& time);
    Time64 syncTime(std::uint32_t rtp) const;
    void makePrefixes();
    // The speed of a motion of (dx, dy) / 16 pixels over duration > 0
    // ticks of 90 kHz, from the table or made into it.
    const SpeedText& speedText(std::int16_t dx, std::int16_t dy, std::uint32_t duration);

    TextBuffer out;
    const VCDStreamDumpNames& names = streamDumpNames();
    std::int32_t verbosity;
    bool layerVisible = true;
    bool outOfMemory = false;
    std::uint32_t timestamp = 0;
    std::uint32_t syncRtpTime = 0;
    Time64 syncUtc = 0;
    bool syncInPacket = false;
    std::uint32_t objectCounter = 0;
    std::uint32_t frameState = 0;  // bit 0: a frame is open

    // Working records, kept so that a packet costs no allocation.
    C_VCDDynamicListAllocator<C_VCDTrajectoryControlPoint> trajectoryPoints;
    C_VCDTrajectory trajectory{&trajectoryPoints};
    C_VCDObjectDecoder object;
    // Reset to its counts per shape. Only the box, centre, base and start
    // are printed: the shapes are read up to their codes and points, which
    // are checked to be there but not decoded.
    VCDObjectProperties shape{};
    VCDPolarMap polarMap;
    VCDMotionMap motionMap;
    std::uint32_t polarRowsSet = VCD_POLAR_MAP_ROWS;
    std::uint32_t motionRowsSet = VCD_MAP_MAX_SIDE;
    C_VCDBlockTrackingMapPolarCoder polarCoder;
    C_VCDMotionMapCoder motionCoder;
    std::uint8_t syncScratch[64];
    LinePrefixes prefixes;
    SpeedText speeds[64];
};

VCDPacketPrinter::VCDPacketPrinter(VCDTextSink& sink, std::int32_t verbosity)
    : sink_(&sink), verbosity_(verbosity), work_(createTracked<Work>(kSource, __LINE__, sink, verbosity)) {
    (void)streamDumpNames();
}

VCDPacketPrinter::~VCDPacketPrinter() { destroyTracked(kSource, __LINE__, work_); }

void VCDPacketPrinter::reset() {
    state_ = VCDPrintResult::Printed;
    if (work_ == nullptr) work_ = createTracked<Work>(kSource, __LINE__, *sink_, verbosity_);
    if (work_ == nullptr) return;
    Work& w = *work_;
    w.timestamp = 0;
    w.syncRtpTime = 0;
    w.syncUtc = 0;
    w.syncInPacket = false;
    w.objectCounter = 0;
    w.frameState = 0;
    w.outOfMemory = false;
    w.out.clearFailure();
}

std::uint32_t VCDPacketPrinter::objectCount() const { return work_ != nullptr ? work_->objectCounter : 0; }

bool VCDPacketPrinter::frameOpen() const { return work_ != nullptr && (work_->frameState & 1) != 0; }

bool VCDPacketPrinter::flush() { return work_ == nullptr || work_->out.drain(); }

VCDPrintResult VCDPacketPrinter::stop(VCDPrintResult result) {
    state_ = result;
    if (result != VCDPrintResult::OutOfMemory) return result;
    if (work_ != nullptr) {
        work_->out.s(kVCDDumpOutOfMemoryLine);
        if (!work_->out.drain()) state_ = VCDPrintResult::WriteFailed;
    } else if (!sink_->write(kVCDDumpOutOfMemoryLine, sizeof kVCDDumpOutOfMemoryLine - 1)) {
        state_ = VCDPrintResult::WriteFailed;
    }
    return state_;
}

VCDPrintResult VCDPacketPrinter::printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet,
                                             std::uint32_t length) {
    if (state_ == VCDPrintResult::Printed) {
        if (work_ == nullptr) {
            (void)stop(VCDPrintResult::OutOfMemory);
        } else {
            work_->printPacket(decoder, packet, length);
            if (work_->outOfMemory) {
                (void)stop(VCDPrintResult::OutOfMemory);
            } else if (work_->out.failed()) {
                (void)stop(VCDPrintResult::WriteFailed);
            }
        }
    }
    decoder.finishPacket();
    return state_;
}

bool VCDPacketPrinter::Work::layerShown(std::uint8_t layer) const {
    const std::uint32_t layers = static_cast<std::uint32_t>(verbosity) >> 16;
    if (layer > 15) return true;
    if (layers == 0) return layer == 0;
    return ((layers >> layer) & 1) != 0;
}

bool VCDPacketPrinter::Work::print(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const bool ok = formatText([this](const char* text, std::size_t n) { out.s(text, n); }, format, args);
    va_end(args);
    if (!ok) outOfMemory = true;
    return ok;
}

// The 16 digest bytes and the line end, when the digest is present (its
// first 8 bytes not all zero); otherwise the line stays open.
void VCDPacketPrinter::Work::putDigest(const std::uint8_t* digest) {
    bool present = false;
    for (int i = 0; i < 8; ++i) present = present || digest[i] != 0;
    if (!present) return;
    out.s(" : ").hex(digest, VCD_DIGEST_SIZE).c('\n');
}

void VCDPacketPrinter::Work::incorrect(const char* tagName) {
    if (shows(VCD_DUMP_ERRORS)) out.s("Incorrect Tag ").s(tagName).s(" \n");
}

// " <label><rtp>", then with sync information the time's ticks and, on a
// line of its own, the time.
void VCDPacketPrinter::Work::printStamp(C_VCDLayerDecoder_RTP& decoder, const char* label, std::uint32_t rtp) {
    const std::string_view text(label);
    Line line = out.line(8 + text.size() + kDecimalRoom + kHexRoom + kTimeRoom);
    line.c(' ').s(text).u(rtp);
    Time64 time;
    if (packetSyncTime(decoder, rtp, time)) {
        line.s(" 0x").x(time & kTime64TickMask).s("\n ").time(time).c('\n').end();
    } else {
        line.c('\n').end();
    }
}

void VCDPacketPrinter::Work::makePrefixes() {
    // Made by the puts the lines were made of, into a scratch line.
    char text[2 * kPrefixRoom + kDecimalRoom + kHexRoom];
    auto keep = [&](char (&slot)[kPrefixRoom], std::uint8_t& length, const Line& line) {
        const auto n = static_cast<std::size_t>(line.at() - text);
        length = n <= kPrefixRoom ? static_cast<std::uint8_t>(n) : 0;
        if (length != 0) std::memcpy(slot, text, kPrefixRoom);
    };
    for (std::uint32_t id = 0; id < 256; ++id) {
        prefixes.tagLength[id] = 0;
        prefixes.subTagLength[id] = 0;
        if (const std::string_view name = names.layerTagText(static_cast<std::uint16_t>(id)); name.size() <= kPrefixRoom) {
            std::memset(text, ' ', sizeof text);
            Line line(out, text, text + sizeof text);
            keep(prefixes.tags[id], prefixes.tagLength[id], putTagStart(line, id, name));
        }
        if (const std::string_view name = names.objectSubTagText(static_cast<std::uint8_t>(id)); name.size() <= kPrefixRoom) {
            std::memset(text, ' ', sizeof text);
            Line line(out, text, text + sizeof text);
            keep(prefixes.subTags[id], prefixes.subTagLength[id], putSubTagStart(line, id, name));
        }
    }
}

const SpeedText& VCDPacketPrinter::Work::speedText(std::int16_t dx, std::int16_t dy, std::uint32_t duration) {
    const auto key = static_cast<std::uint32_t>(static_cast<std::uint16_t>(dx)) * 0x9E3779B1u ^
                     static_cast<std::uint32_t>(static_cast<std::uint16_t>(dy)) * 0x85EBCA77u ^ duration;
    SpeedText& kept = speeds[(key ^ key >> 15) % std::size(speeds)];
    if (kept.duration == duration && kept.dx == dx && kept.dy == dy) return kept;
    const double x = dx / 16.0;
    const double y = dy / 16.0;
    kept.length = static_cast<std::uint8_t>(putGeneral(kept.text, std::sqrt(x * x + y * y) * 90000.0 / duration) - kept.text);
    kept.dx = dx;
    kept.dy = dy;
    kept.duration = duration;
    return kept;
}

Time64 VCDPacketPrinter::Work::syncTime(std::uint32_t rtp) const {
    const RtpTimeReference reference{static_cast<std::uint32_t>(syncUtc >> 32), static_cast<std::uint32_t>(syncUtc)};
    return rtpTimeToTime64(rtp, syncRtpTime, reference);
}

bool VCDPacketPrinter::Work::packetSyncTime(C_VCDLayerDecoder_RTP& decoder, std::uint32_t rtp, Time64& time) {
    BitWriter scratch(syncScratch, sizeof syncScratch);
    BitReader reader;
    std::uint32_t rtpTime, high, low;
    if (decoder.findTag(VCD_SyncInfoTag, scratch, reader) && decodeSyncInfo(reader, rtpTime, high, low)) {
        time = rtpTimeToTime64(rtp, rtpTime, RtpTimeReference{high, low});
        return true;
    }
    if (!syncInPacket) return false;
    time = syncTime(rtp);
    return true;
}

void VCDPacketPrinter::Work::printPacket(C_VCDLayerDecoder_RTP& decoder, const std::uint8_t* packet,
                                         std::uint32_t length) {
    // The header line shows the packet's own fields; a packet too short for
    // a header shows what it has.
    std::uint32_t ssrc = 0, sequence = 0, packetTime = 0;
    bool marker = false;
    if (packet != nullptr) {
        if (length >= 2) marker = (packet[1] & 0x80) != 0;
        if (length >= 4) sequence = bigEndian::load16(packet + 2);
        if (length >= 8) packetTime = bigEndian::load32(packet + 4);
        if (length >= 12) ssrc = bigEndian::load32(packet + 8);
    }
    timestamp = packetTime;
    syncInPacket = false;
    layerVisible = true;
    const auto v = static_cast<std::uint32_t>(verbosity);
    if ((v & (VCD_DUMP_PACKET_LINE | VCD_DUMP_TAGS)) == (VCD_DUMP_PACKET_LINE | VCD_DUMP_TAGS)) {
        Line line = out.line(kDashes.size() + 32 + kHexRoom + 2 * kDecimalRoom);
        line.s(kDashes).s("\nssrc 0x").x(ssrc, 2).s(", seq ").u(sequence);
        if (marker) {
            line.s(" M ts: ");
        } else {
            line.s(" ts: ");
        }
        line.u(packetTime).c('\n').end();
        if (length <= VCD_RTP_HEADER_SIZE) out.s("small packet\n");
    }
    // Once the sink refuses text, nothing more is formatted.
    for (; decoder.hasTag() && !outOfMemory && !out.failed(); decoder.nextTag()) printTag(decoder);
    layerVisible = true;
    if (outOfMemory || out.failed()) return;
    if (!decoder.hasTag() && decoder.getTagLength() != 0 && shows(VCD_DUMP_TAGS)) {
        out.s("Continued Tag: 0x").x(decoder.getTagId()).s(" size: ").x(decoder.getTagLength()).s(" Bytes\n");
    }
}

void VCDPacketPrinter::Work::printTag(C_VCDLayerDecoder_RTP& decoder) {
    const std::uint16_t id = decoder.getTagId();
    const std::uint8_t layer = decoder.getLayer();
    const std::uint32_t length = decoder.getTagLength();
    const std::string_view name = names.layerTagText(id);
    layerVisible = true;
    if (const std::uint32_t errors = decoder.getErrorFlags(); errors != 0 && shows(VCD_DUMP_ERRORS)) {
        out.s("VCD Stream Error: 0x").x(errors).c(':');
        if ((errors & BUFFER_LIMIT_REACHED) != 0) out.s(" BUFFER_LIMIT_REACHED");
        if ((errors & CONTINUATION_ERROR) != 0) out.s(" CONTINUATION_ERROR");
        if ((errors & INCOMPLETE_INPUT) != 0) out.s(" INCOMPLETE_INPUT");
        out.c('\n');
    }
    layerVisible = layerShown(layer);
    if (shows(VCD_DUMP_TAGS)) {
        // The size is in hexadecimal, like the id.
        Line line = out.line(48 + kDecimalRoom + 2 * kHexRoom + std::max(name.size(), kNameField) + kPrefixRoom);
        line.s(" Layer").u(layer);
        if (id < 256 && prefixes.tagLength[id] != 0) {
            line.prefix(prefixes.tags[id], prefixes.tagLength[id]);
        } else {
            putTagStart(line, id, name);
        }
        line.x(length).s(" Bytes\n").end();
    }
    if (shows(VCD_DUMP_DETAILS)) {
        if (std::uint64_t{length} * 3 + 2 <= kTextBlock) {
            out.line(std::size_t{length} * 3 + 2).c(' ').hex(decoder.getTagData(), length).c('\n').end();
        } else {
            out.c(' ').hex(decoder.getTagData(), length).c('\n');
        }
    }

    const bool values = shows(VCD_DUMP_TAGS);
    switch (id) {
    case VCD_LayerInfoTag: {
        std::uint16_t counter;
        VCDTimeWords start, end;
        if (!decoder.decodeLayerInfoTimes(counter, start, end)) {
            incorrect("VCD_LayerInfoTag");
            break;
        }
        if (!values) break;
        Line line = out.line(48 + kDecimalRoom + 2 * kHexRoom);
        line.s(" packetCounter: ").u(counter).s(" startTime: 0x").x(std::uint64_t{start.high} << 32 | start.low);
        line.s(" endTime: 0x").x(std::uint64_t{end.high} << 32 | end.low).c('\n').end();
        break;
    }
    case VCD_FrameInfoTag: {
        std::uint16_t skip, width, height;
        if (!decoder.decodeFrameInfo(skip, width, height)) {
            incorrect("VCD_FrameInfoTag");
            break;
        }
        if (values) out.line(16 + 3 * kDecimalRoom).c(' ').u(width).c('x').u(height).s(" skip: ").u(skip).c('\n').end();
        if (layer == 0) {
            if ((frameState & 1) != 0 && shows(VCD_DUMP_ERRORS)) out.s("Error: Frame not closed!\n");
            frameState |= 1;
            objectCounter = 0;
        }
        break;
    }
    case VCD_MotionMapTag:
    case VCD_TransparentDataTag:
        break;
    case VCD_ObjectPropTag:
        printObject(decoder);
        break;
    case VCD_EventStateTag: {
        std::uint32_t state;
        if (!decoder.decodeEventState(state)) {
            incorrect("VCD_EventStateTag");
            break;
        }
        if (state == 0 || !values) break;
        Line line = out.line(20 + 32 * 3);  // up to 32 numbers of two digits
        line.s("Alarm triggered:");
        for (int bit = 31; bit >= 0; --bit) {
            if (((state >> bit) & 1) != 0) line.c(' ').u(static_cast<std::uint32_t>(32 - bit));
        }
        line.c('\n').end();
        break;
    }
    case VCD_TrajectoryTag:
    case VCD_Trajectory2Tag:
        printTrajectory(decoder, id == VCD_Trajectory2Tag);
        break;
    case VCD_SyncInfoTag:
        printSyncInfo(decoder);
        break;
    case VCD_ObjectStateTag: {
        std::uint32_t objectId;
        std::uint16_t mask;
        if (!decoder.decodeObjectState(objectId, mask)) {
            incorrect("VCD_ObjectStateTag");
            break;
        }
        if (!values) break;
        Line line = out.line(40 + kDecimalRoom + 16 * 3);  // up to 16 numbers of two digits
        line.s(" object id: ").u(objectId).s(" triggers task(s): ");
        for (int bit = 15; bit >= 0; --bit) {
            if (((mask >> bit) & 1) != 0) line.c(' ').u(static_cast<std::uint32_t>(16 - bit));
        }
        line.c('\n').end();
        break;
    }
    case VCD_CounterTag: {
        VCDCounters counters;
        if (!decoder.decodeCounter(counters)) {
            incorrect("VCD_CounterTag");
            break;
        }
        if (!values) break;
        for (std::uint32_t i = 0; i < counters.count; ++i) {
            out.s(" Counter: ").u(counters.counterIds[i]).s(": ").u(counters.values[i]).c('\n');
        }
        break;
    }
    case VCD_ConfigInfoTag:
    case VCD_ConfigHashTag: {
        std::uint8_t configId;
        std::uint8_t digest[VCD_DIGEST_SIZE];
        const bool info = id == VCD_ConfigInfoTag;
        if (!(info ? decoder.decodeConfigInfo(configId, digest) : decoder.decodeConfigHash(configId, digest))) {
            incorrect(info ? "VCD_ConfigInfoTag" : "VCD_ConfigHashTag");
            break;
        }
        if (!values) break;
        if (info) {
            out.s("Id:").u(configId);
        } else {
            out.s(configId != 0 ? "Id: Other" : "Id: RuleEngineScript");
        }
        putDigest(digest);
        break;
    }
    case VCD_AlarmEventTag: {
        VCDAlarmEvent event;
        if (!decoder.decodeAlarmEvent(event)) {
            incorrect("VCD_AlarmEventTag");
            break;
        }
        if (!values) break;
        std::u16string name;
        for (std::uint32_t i = 0; i < VCD_ALARM_NAME_UNITS && event.name[i] != 0; ++i) {
            name.push_back(static_cast<char16_t>(event.name[i]));
        }
        const char* kind = !event.isState ? " Event" : event.stateValue ? " State True" : " State False";
        // Without zero units its UTF-8 has no zero byte: "%s" takes it whole.
        print("  timestamp:%u id: %u %s%s%s%s\n", event.timestamp, event.alarmId, plat::utf16ToUtf8(name).c_str(), kind,
              event.deleted ? " deleted" : "", event.moreInfo ? " more info available" : "");
        break;
    }
    case VCD_BlockTrackingMapPolarTag:
        polarRowsSet = VCD_POLAR_MAP_ROWS;
        if (!decoder.decodeBlockTrackingMapPolar(polarMap)) {
            incorrect("VCD_BlockTrackingMapPolarTag");
            break;
        }
        printPolarRows(polarMap);
        break;
    case VCD_CompressedBlockTrackingMapPolarTag:
        printCompressedPolarMaps(decoder);
        break;
    case VCD_CompressedMotionMapTag:
        printCompressedMotionMaps(decoder);
        break;
    case VCD_DomeInfoTag: {
        VCDDomeInfo info{};  // a tag without the position leaves it zero
        if (!decoder.decodeDomeInfo(info)) {
            incorrect("VCD_DomeInfoTag");
            break;
        }
        if (!values) break;
        out.s("Pan: ").u(info.pan).s(" Tilt: ").u(info.tilt).s(" Zoom: ").u(info.zoom).c('\n');
        break;
    }
    case VCD_DeletedObjectListTag: {
        if (!values) break;
        BitReader reader;
        decoder.getTagReader(reader);
        out.s(" Delete OIds:");
        std::uint32_t objectId;
        while (reader.bytesLeft() >= 4 && decodeDeletedObjectId(reader, objectId)) out.c(' ').u(objectId);
        out.c('\n');
        break;
    }
    case VCD_FlameDetectionInfo2Tag:
    case VCD_SmokeDetectionInfo2Tag:
        printDetectionInfo(decoder, id, values);
        break;
    case VCD_GOCStreamIdTag: {
        std::uint32_t streamId;
        if (!decoder.decodeGOCStreamId(streamId)) {
            incorrect("VCD_GOCStreamIdTag");
            break;
        }
        if (!values) break;
        out.s(" stream id: ").u(streamId).c('\n');
        break;
    }
    default:
        if (!shows(VCD_DUMP_VALUES)) break;
        if (name.data() != nullptr) {
            out.c(' ').field(name).s(" not analyzed\n");
        } else {
            out.s(" Tag 0x").x(id).s(" not analyzed\n");
        }
        break;
    }
}

void VCDPacketPrinter::Work::printDetectionInfo(const C_VCDLayerDecoder& decoder, std::uint16_t id, bool values) {
    C_VCDBoxList boxes;
    if (!decoder.decodeDetectionInfo2(boxes)) {
        if (boxesFitPayload(decoder.getTagData(), decoder.getTagLength())) {
            outOfMemory = true;
        } else {
            incorrect(id == VCD_FlameDetectionInfo2Tag ? "VCD_FlameDetectionInfo2Tag" : "VCD_SmokeDetectionInfo2Tag");
        }
        return;
    }
    if (!values) return;
    if (boxes.count() == 0) {
        out.s("\tno alarm areas");
    } else {
        out.c('\t').u(boxes.count()).s(" bounding boxes: ");
    }
    for (std::uint32_t i = 0; i < boxes.count(); ++i) {
        const VCDBox& box = boxes[i];
        out.c('(').u(box.x0).s(", ").u(box.y0).s(" - ").u(box.x1).s(", ").u(box.y1).s(") ");
    }
    out.c('\n');
}

void VCDPacketPrinter::Work::printSyncInfo(const C_VCDLayerDecoder& decoder) {
    if ((frameState & 1) == 0 && shows(VCD_DUMP_ERRORS)) out.s("Error: Frame not opened!\n");
    frameState &= ~1u;
    if (decoder.getLayer() == 0) frameState = 0;
    std::uint32_t rtpTime, high, low;
    if (!decoder.decodeSyncInfo(rtpTime, high, low)) {
        if (shows(VCD_DUMP_ERRORS)) out.s("Error: Incorrect Tag VCD_SyncInfoTag \n");
        return;
    }
    syncRtpTime = rtpTime;
    syncUtc = std::uint64_t{high} << 32 | low;
    syncInPacket = true;
    if (shows(VCD_DUMP_TAGS)) {
        Line line = out.line(32 + kDecimalRoom + kHexRoom);
        line.s(" rtpTime: ").u(rtpTime).s(" utcTime:  0x").x(syncUtc & kTime64TickMask).c('\n').end();
    }
    if (shows(VCD_DUMP_DETAILS)) {
        out.line(16 + 2 * kTimeRoom).c(' ').time(syncUtc).s("\n timestamp: ").time(syncTime(timestamp)).c('\n').end();
    }
}

void VCDPacketPrinter::Work::printTrajectory(const C_VCDLayerDecoder& decoder, bool second) {
    // The readers fail only when no point can be had.
    const bool read = second ? decoder.decodeTrajectory2(trajectory) : decoder.decodeTrajectory(trajectory);
    if (!read) {
        trajectory.reset();
        outOfMemory = true;
        return;
    }
    trajectory.rescaleTime();
    if (!trajectory.interpolateDeltas() && interpolationFits(trajectory)) {
        trajectory.reset();
        outOfMemory = true;
        return;
    }
    trajectory.setPrecision(4);
    if (shows(VCD_DUMP_TAGS)) {
        const std::uint32_t objectId = trajectory.objectId;
        out.s("  Object id: ").u(objectId).c('\n');
        // Trajectories run to thousands of points: one line at a time.
        constexpr std::size_t kPointLine = 256;
        for (const auto* item = trajectory.points.head; item != nullptr && !out.failed(); item = item->next) {
            const C_VCDTrajectoryControlPoint& t = item->value;
            char* p = out.room(kPointLine);
            p = putDecimal(put(p, "    ts: "), t.time);
            p = putSigned(put(p, " BoundingBox = ("), t.left);
            p = putSigned(put(p, ", "), t.top);
            p = putSigned(put(p, "; "), t.right);
            p = putSigned(put(p, ", "), t.bottom);
            p = putSigned(put(p, ") Center: ("), t.centerX);
            p = putSigned(put(p, ","), t.centerY);
            p = putSigned(put(p, ") Base: ("), t.baseX);
            p = putSigned(put(p, ","), t.baseY);
            p = put(p, ") ");
            if (t.hasMotion) {
                p = putSigned(put(p, "Motion: ("), t.motionX);
                p = put(putSigned(put(p, ","), t.motionY), ") ");
            }
            p = putDecimal(put(p, "Size: "), t.size);
            p = putDecimal(put(p, " Splits: "), t.skipped);
            p = putHexNumber(put(p, " Flags: 0x"), t.flags, 1);
            p = putDecimal(put(p, " oid: "), objectId);
            *p++ = '\n';
            out.commit(p);
        }
    }
    trajectory.reset();
}

void VCDPacketPrinter::Work::printPolarRows(const VCDPolarMap& map) {
    if (!shows(VCD_DUMP_DETAILS)) return;
    (void)putRows(out, map, 0x60);
}

void VCDPacketPrinter::Work::printMapLine(std::uint32_t time, std::uint32_t width, std::uint32_t height,
                                          const char* content, const char* extra) {
    const std::string_view contentText(content);
    const std::string_view extraText(extra);
    Line line = out.line(8 + kHexRoom + 2 * kDecimalRoom + contentText.size() + extraText.size() + kTimeRoom);
    line.c('\t').x(time).c(' ').u(width).c('x').u(height).c(' ').s(contentText).c(' ').s(extraText).c(' ');
    line.time(syncTime(time)).c('\n').end();
}

template <typename Coder, typename Map, typename PrintMap>
void VCDPacketPrinter::Work::printCompressedMaps(const C_VCDLayerDecoder& decoder, Coder& coder, Map& map,
                                                 std::uint32_t& rowsSet, const char* failure, PrintMap printMap) {
    BitReader reader;
    decoder.getTagReader(reader);
    if (oversizedMap(reader)) {
        (void)coder.decodeHeader(reader);  // logs the size it cannot take
        return;
    }
    if (!coder.decodeHeader(reader)) {
        if (shows(VCD_DUMP_ERRORS)) out.s(failure);
        return;
    }
    while (reader.bytesLeft() > 0) {
        std::uint32_t time;
        if (!reader.readU32(time)) {
            if (shows(VCD_DUMP_ERRORS)) out.s("\tpacket corrupt: ").u(reader.bytesLeft()).c('\n');
            return;
        }
        takeCoderSize(coder, map);
        const bool decoded = decodeMap(coder, reader, map, rowsSet);
        rowsSet = coder.height;  // a decode writes within the coder's rows only
        if (!decoded) {
            if (shows(VCD_DUMP_ERRORS)) out.s(failure);
            return;
        }
        if (shows(VCD_DUMP_DETAILS)) printMap(time);
    }
}

void VCDPacketPrinter::Work::printCompressedPolarMaps(const C_VCDLayerDecoder& decoder) {
    printCompressedMaps(decoder, polarCoder, polarMap, polarRowsSet, "error in decoding polar map\n", [this](std::uint32_t time) {
        printPolarRows(polarMap);
        bool flow = false;
        bool alarm = false;
        polarMapState(polarMap, flow, alarm);
        printMapLine(time, polarMap.width, polarMap.height, flow ? "flow" : "empty", alarm ? "alarm" : "");
    });
}

void VCDPacketPrinter::Work::printCompressedMotionMaps(const C_VCDLayerDecoder& decoder) {
    // The compressed form has no long-term maps.
    motionMap.longTerm = 0;
    printCompressedMaps(decoder, motionCoder, motionMap, motionRowsSet, "error in decoding motion map\n",
                        [this](std::uint32_t time) {
        const bool motion = putRows(out, motionMap, 0xFF);
        printMapLine(time, motionMap.width, motionMap.height, motion ? "motion" : "empty",
                     motionMap.longTerm != 0 ? "longterm" : "");
    });
}

void VCDPacketPrinter::Work::printObject(C_VCDLayerDecoder_RTP& decoder) {
    BitReader payload;
    decoder.getTagReader(payload);
    const std::uint8_t* bytes = payload.data();
    const std::uint32_t length = payload.size();
    // The header: id, flags, and the extra id when flags has 0x20.
    if (length < 5 || ((bytes[4] & VCD_OBJECT_IDLE) != 0 && length < 9)) {
        incorrect("VCD_ObjectPropTag");
        return;
    }
    // The header's length was checked above; hasSubTag() tells the rest.
    (void)object.decode(payload);
    ++objectCounter;
    const std::uint64_t milliseconds = timestamp / 90;
    if (shows(VCD_DUMP_TAGS)) {
        // The flags' words come to 88 characters.
        Line line = out.line(16 + kDecimalRoom + 20 + 88);
        line.s(" Object id: ").u(object.getObjectId()).c('\n');
        if (const std::uint8_t flags = object.getObjectFlags(); flags != 0) {
            line.s("  Object flags: ");
            if (flags & VCD_OBJECT_POST_ALARM) line.s(" Post Alarm ");
            if (flags & VCD_OBJECT_ALARM) line.s(" Alarm ");
            if (flags & VCD_OBJECT_IDLE) line.s(" Idle ");
            if (flags & VCD_OBJECT_REMOVED) line.s(" Removed ");
            if (flags & VCD_OBJECT_SPLIT_OFF) line.s(" SplitOff ");
            if (flags & VCD_OBJECT_START_TRACK) line.s(" StartTrack ");
            if (flags & VCD_OBJECT_DOME_TRACKING) line.s(" DomeTracking ");
            if (flags & VCD_OBJECT_LOST_DOME_TRACKING) line.s(" LostDomeTracking ");
            line.c('\n');
        }
        line.end();
    }
    const bool values = shows(VCD_DUMP_VALUES);
    bool haveShape = false;
    for (; object.hasSubTag(); object.nextSubTag()) {
        const std::uint8_t id = object.getSubTagId();
        BitReader sub;
        (void)object.getSubTagReader(sub);  // a sub-tag is current
        if (shows(VCD_DUMP_DETAILS)) {
            if (prefixes.subTagLength[id] != 0) {
                out.line(kPrefixRoom + kDecimalRoom + 8)
                    .prefix(prefixes.subTags[id], prefixes.subTagLength[id])
                    .u(sub.size())
                    .s(" bytes\n")
                    .end();
            } else {
                const std::string_view name = names.objectSubTagText(id);
                Line line = out.line(24 + std::max(name.size(), kNameField) + kHexRoom + kDecimalRoom);
                putSubTagStart(line, id, name).u(sub.size()).s(" bytes\n").end();
            }
        }
        switch (id) {
        case VCD_ObjectMotionTag: {
            std::int16_t dx, dy;
            std::uint32_t duration;
            if (!object.decodeObjectMotion(dx, dy, duration)) {
                incorrect("VCD_ObjectMotionTag");
                break;
            }
            if (!values) break;
            Line line = out.line(40 + 3 * kGeneralRoom + kDecimalRoom);
            line.s("   (").g(dx, 4).c(',').g(dy, 4).s(") ").u(duration).c('\n');
            // A motion without duration has no speed.
            if (duration > 0) line.s("   speed px/s ").speed(speedText(dx, dy, duration)).c('\n');
            line.end();
            break;
        }
        case VCD_ObjectStatisticsTag: {
            std::uint16_t texture, signal;
            if (!object.decodeObjectStatistics(texture, signal)) {
                incorrect("VCD_ObjectStatisticsTag");
                break;
            }
            if (!values) break;
            Line line = out.line(48 + 2 * kGeneralRoom);
            line.s("    textureDeviation: ").g(texture, 2).s(" signalDeviation: ").g(signal, 2).c('\n').end();
            break;
        }
        case VCD_ObjectCurrentShapeTag:
            initVCDObjectPropertiesCounts(shape);
            if (!object.decodeObjectCurrentShapeHeader(shape)) {
                incorrect("VCD_ObjectCurrentShapeTag");
                break;
            }
            haveShape = true;
            break;
        case VCD_ObjectFirstShapeTag: {
            initVCDObjectPropertiesCounts(shape);
            std::uint32_t first;
            if (!object.decodeObjectFirstShapeHeader(shape, first)) {
                incorrect("VCD_ObjectFirstShapeTag");
                break;
            }
            if (!values) break;
            printStamp(decoder, "firstOccurrence: ", first);
            break;
        }
        case VCD_ObjectClassTag: {
            std::uint8_t certainty, objectClass;
            if (!object.decodeObjectClass(certainty, objectClass)) {
                incorrect("VCD_ObjectClassTag");
                break;
            }
            if (!values) break;
            const std::string_view className = names.objectClassText(objectClass);
            Line line = out.line(32 + className.size() + 2 * kDecimalRoom);
            line.s("    class: ").s(className).s(" (").u(objectClass).s(") certainty: ").u(certainty).c('\n').end();
            break;
        }
        case VCD_ObjectGlobalPositionTag: {
            VCDGlobalPosition position;
            if (!object.decodeObjectGlobalPosition(position)) incorrect("VCD_ObjectGlobalPosition");
            break;
        }
        case VCD_ObjectCurrentPolygonShapeTag: {
            initVCDObjectPropertiesCounts(shape);
            if (!object.decodeObjectCurrentShapeHeader(shape)) {
                incorrect("VCD_ObjectCurrentPolygonShapeTag");
                break;
            }
            haveShape = true;
            if (!values) break;
            Line line = out.line(64 + 10 * kDecimalRoom);
            line.s("    BoundingBox=(").d(shape.box.x0).c(',').d(shape.box.y0).c(';').d(shape.box.x1).c(',');
            line.d(shape.box.y1).s(")Center: (").d(shape.center.x).c(',').d(shape.center.y).s(")Base: (");
            line.d(shape.base.x).c(',').d(shape.base.y).s(")Start: (").d(shape.start.x).c(',').d(shape.start.y);
            line.s(")\n").end();
            break;
        }
        case VCD_ObjectMetricMotionTag: {
            std::uint16_t speed;
            if (!object.decodeObjectVelocity(speed)) {
                incorrect("VCD_ObjectVelocityTag");
                break;
            }
            if (!values) break;
            Line line = out.line(32 + 2 * kGeneralRoom);
            line.s("MetricMotion: ").g(speed, 6).s(" m/s  -> ");
            // speed / 64 * 3.6 is speed * 5625 / 10^5.
            line.g(std::uint64_t{speed} * 5625, 5, speed / 64.0 * 3.6).s(" km/h\n").end();
            break;
        }
        case VCD_ObjectMetricSizeTag: {
            VCDViewedArea area;
            if (!object.decodeObjectViewedArea(area)) {
                incorrect("VCD_ObjectViewedAreaTag");
                break;
            }
            if (!values) break;
            Line line = out.line(3 * (20 + kDecimalRoom + 3));
            line.s("MetricSize: ").hundredths(area.metricSize).s(" qm\n");
            if (area.hasWidth) line.s("MetricWidth: ").hundredths(area.metricWidth).s(" m\n");
            if (area.hasHeight) line.s("MetricHeight: ").hundredths(area.metricHeight).s(" m\n");
            line.end();
            break;
        }
        case VCD_ObjectPathTag: {
            VCDObjectPath path;
            path.clear();
            if (!object.decodeObjectPath(path)) {
                incorrect("VCD_ObjectPathTag");
                break;
            }
            if (!values) break;
            printStamp(decoder, "timestampStart: ", path.timestampStart);
            for (std::uint32_t i = 0; i < path.count; ++i) out.d(path.points[i].x).c(',').d(path.points[i].y).c(' ');
            out.c('\n');
            break;
        }
        case VCD_ObjectDetectorInfoTag: {
            std::uint32_t detectorId, certainty;
            std::uint8_t type;
            if (!object.decodeObjectDetectorInfo(detectorId, type, certainty)) {
                incorrect("VCD_ObjectDetectorInfoTag");
                break;
            }
            if (!values) break;
            Line line = out.line(40 + 3 * kHexRoom);
            line.s("    id: 0x").x(detectorId).s(" type: 0x").x(type).s(" certainty: 0x").x(certainty).c('\n').end();
            break;
        }
        case VCD_ObjectSplitInfoTag:
        case VCD_ObjectMergeInfoTag:
        case VCD_ObjectHSVHistogramTag:
        case VCD_ObjectFirstPolygonShapeTag:
            break;
        default:
            if (!values) break;
            print("Object Tag 0x%X not analyzed\n", id);
            break;
        }
    }
    if (!haveShape && shows(VCD_DUMP_NO_SHAPE)) {
        out.s("Object ").u(milliseconds).s(" without current shape.\n");
    }
}
