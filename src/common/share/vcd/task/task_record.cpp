/*
 * Parses the header of a task block into a KIVTaskRecord and writes such a record in binary form.
 * parseTaskHeader() cuts the text after the first "//@}" and passes it to parse(), which reads the
 * T:, V: and I: numbers, the quoted name and the metadata line, whose layout depends on the type.
 * Options are stored in the record already encoded, so encodeTaskRecord() just copies them. Both
 * work on a local copy first: a failed parse gives a zeroed record, and a failed encode leaves the
 * caller's writer unassigned.
 */
#include "common/share/vcd/task/task_record.h"

#include <cstring>
#include <string_view>

#include "common/foundation/trace_log.h"

namespace {

constexpr std::size_t npos = std::string_view::npos;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The script text with its length; every look stays inside it.
struct ScriptText {
    std::string_view s;

    bool startsAt(std::size_t pos, std::string_view prefix) const {
        // The size test comes first because substr() throws when pos lies behind the end.
        return pos <= s.size() && s.substr(pos).starts_with(prefix);
    }
    // Past the end this gives '\0', which is neither blank nor digit, so the scanning loops stop
    // there without a bounds test of their own.
    char at(std::size_t pos) const { return pos < s.size() ? s[pos] : '\0'; }
    std::size_t find(std::string_view what, std::size_t from) const { return from > s.size() ? npos : s.find(what, from); }
    std::size_t find(char c, std::size_t from) const { return from > s.size() ? npos : s.find(c, from); }
    // `what` from `from` on, when it begins before `limit`.
    std::size_t findBefore(std::string_view what, std::size_t from, std::size_t limit) const {
        // Only the start of the match must lie before the limit; its end may reach past it.
        const std::size_t at = find(what, from);
        return at != npos && at < limit ? at : npos;
    }
    // After one line break ("\n", "\r" or "\r\n") at pos, when there is one.
    std::size_t pastLineBreak(std::size_t pos) const {
        if (at(pos) == '\r') ++pos;
        if (at(pos) == '\n') ++pos;
        return pos;
    }

    // The leading decimal number at pos (blanks and a sign first), as the C
    // library's conversion reads it, saturated to 64 bits.
    std::int64_t number(std::size_t pos) const {
        while (isBlank(at(pos))) ++pos;
        bool negative = false;
        // The index steps over the sign in the same expression that reads it. Without any digit
        // after it the result is 0.
        if (at(pos) == '+' || at(pos) == '-') negative = at(pos++) == '-';
        std::int64_t v = 0;
        for (; isDigit(at(pos)); ++pos) {
            // The bound keeps v * 10 + 9 inside 64 bits. Once it is reached, further digits are
            // passed over and v stays huge, so the 16-bit range checks still refuse or clamp it.
            if (v < (INT64_MAX - 9) / 10) v = v * 10 + (at(pos) - '0');
        }
        return negative ? -v : v;
    }
    // A decimal number with an optional fraction ("1.50"), read in the C
    // locale whatever the thread's locale is.
    double decimal(std::size_t pos) const {
        while (isBlank(at(pos))) ++pos;
        bool negative = false;
        if (at(pos) == '+' || at(pos) == '-') negative = at(pos++) == '-';
        double whole = 0;
        for (; isDigit(at(pos)); ++pos) whole = whole * 10 + (at(pos) - '0');
        std::uint64_t fraction = 0;
        double scale = 1;
        if (at(pos) == '.') {
            for (++pos; isDigit(at(pos)); ++pos) {
                // Stops taking digits at 18 at the latest, so the fraction cannot overflow; the
                // rest are skipped. For "1.50" the fraction is 50 and the scale 100, which gives
                // 1.5.
                if (fraction < 100000000000000000ull) {
                    fraction = fraction * 10 + static_cast<std::uint64_t>(at(pos) - '0');
                    scale *= 10;
                }
            }
        }
        const double v = whole + static_cast<double>(fraction) / scale;
        return negative ? -v : v;
    }
};

// Refuses a value outside 0 to 65535 and leaves out untouched. The header's numbers go through
// here, while option values are clamped to the nearest bound instead.
[[nodiscard]] bool toU16(std::int64_t v, std::uint16_t& out) {
    if (v < 0 || v > 0xFFFF) return false;
    out = static_cast<std::uint16_t>(v);
    return true;
}

std::uint16_t clampU16(double v) {
    // Written as a negated test so that NaN also ends up as 0. Converting an out-of-range double
    // to an integer would be undefined, hence the bounds before the cast.
    if (!(v > 0)) return 0;
    return v >= 65535.0 ? 0xFFFF : static_cast<std::uint16_t>(v);
}

std::uint8_t clampU8(std::int64_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 0xFF ? 0xFF : v); }

std::uint16_t clampU16(std::int64_t v) { return static_cast<std::uint16_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// One option behind those the record holds; false when it does not fit.
[[nodiscard]] bool addOption(KIVTaskRecord& r, std::uint16_t id, std::initializer_list<std::uint16_t> words,
                             bool bytes) {
    // The writer starts behind the options already stored. An option is a 16-bit id, a 16-bit
    // payload length and the payload, as bytes or as 16-bit words.
    BitWriter w(r.options + r.optionsLength, KIVTaskRecord::maxOptions - r.optionsLength);
    const auto length = static_cast<std::uint16_t>(words.size() * (bytes ? 1 : 2));
    if (!w.putU16(id) || !w.putU16(length)) return false;
    for (std::uint16_t v : words) {
        if (!(bytes ? w.putU8(static_cast<std::uint8_t>(v)) : w.putU16(v))) return false;
    }
    // Moved only after everything has fitted, so a partly written option is never counted.
    r.optionsLength = static_cast<std::uint16_t>(r.optionsLength + w.byteLength());
    return true;
}

// The option groups ("2.a", "2.b") among the items of the metadata line
// from `item` up to the line end s. Room for each option is checked before
// it is added.
void parseOptions(const ScriptText& t, std::size_t item, std::size_t s, KIVTaskRecord& r) {
    for (;;) {
        if (t.at(item) == ']') return;
        const std::size_t semicolon = t.find(';', item);
        // An item counts only if a ';' closes it on this line; a last item without one is ignored.
        if (semicolon == npos || semicolon > s) return;
        if (t.startsAt(item, "2.")) {
            const char letter = t.at(item + 2);
            if (letter == 'a') {
                // Both marks are searched up to the line end, not just up to this item's ';', so
                // the values may stand behind further semicolons. If either is missing, the whole
                // scan ends here.
                const std::size_t e2 = t.findBefore("e2:", item, s);
                const std::size_t e3 = t.findBefore("e3:", item, s);
                if (e2 == npos || e3 == npos) return;
                const std::int64_t from = t.number(e2 + 3);
                std::int64_t to = t.number(e3 + 3);
                // Keeps the end of the range at or above its start: 350 to 10 is stored as 350 to
                // 370. The shift is made once, before clamping.
                if (to < from) to += 360;
                // Four bytes of id and length plus two 16-bit words make 8; the activity option
                // below has two single bytes and needs 6.
                if (r.optionsLength <= KIVTaskRecord::maxOptions - 8) {
                    (void)addOption(r, taskOption::direction, {clampU16(from), clampU16(to)}, false);
                }
            } else if (letter == 'b') {
                const std::size_t g2 = t.findBefore("g2:", item, s);
                const std::size_t g3 = t.findBefore("g3:", item, s);
                if (g2 != npos && g3 != npos && r.optionsLength <= KIVTaskRecord::maxOptions - 6) {
                    (void)addOption(r, taskOption::activity, {clampU8(t.number(g2 + 3)), clampU8(t.number(g3 + 3))},
                                    true);
                }
                // Looked for whether or not the activity pair was found, so one "2.b" group can
                // give two options. Sizes are stored in 1/256 units: 1.50 becomes 384.
                const std::size_t h2 = t.findBefore("h2:", item, s);
                const std::size_t h3 = t.findBefore("h3:", item, s);
                if (h2 != npos && h3 != npos && r.optionsLength <= KIVTaskRecord::maxOptions - 8) {
                    (void)addOption(r, taskOption::size,
                                    {clampU16(t.decimal(h2 + 3) * 256), clampU16(t.decimal(h3 + 3) * 256)}, false);
                }
            } else if (traceLogEnabled()) {
                traceLogPrintf("Unknown option found %u", static_cast<unsigned>(static_cast<unsigned char>(letter)));
            }
        }
        item = semicolon + 1;
    }
}

// Items "1.a=" with a number or nothing, or "1.b=": the geometry reference.
[[nodiscard]] bool parseFieldReference(const ScriptText& t, std::size_t r, std::uint16_t& reference) {
    if (t.startsAt(r, "//[1.a=")) {
        // "1.a=;" is valid and means no reference. It must be caught here, since number() would
        // read the missing digits as 0, an ordinary reference.
        if (t.at(r + 7) == ';') {
            reference = KIVTaskRecord::noReference;
            return true;
        }
        return toU16(t.number(r + 7), reference);
    }
    if (t.startsAt(r, "//[1.b=")) {
        reference = KIVTaskRecord::noReference;
        return true;
    }
    return false;
}

[[nodiscard]] bool parse(KIVTaskRecord& r, const ScriptText& t) {
    // Relies on the caller's cut: the text must end with "//@}", which also makes it at least four
    // characters long.
    const std::size_t end = t.s.size() - 4;  // the text ends with the first "//@}"
    const std::size_t limit = end + 3;        // its '}'

    if (!t.startsAt(0, "//@Task ") || !t.startsAt(8, "T:")) return false;
    if (!toU16(t.number(10), r.type)) return false;
    // The T: number starts at column 10, so "V:" follows at 12 after one digit and a blank, or at
    // 13 after two. With three digits the test for "V:" hits a digit and the header is refused.
    std::size_t pos = r.type > 9 ? 13 : 12;
    if (!t.startsAt(pos, "V:")) return false;
    // The V: number is not stored; its value only tells whether one or two digits have to be
    // skipped.
    pos += t.number(pos + 2) >= 10 ? 5 : 4;
    if (!t.startsAt(pos, "I:")) return false;
    if (!toU16(t.number(pos + 2), r.id)) return false;
    if (r.id > 99) {
        // Past all of its digits and the blank, so that the name is not lost.
        pos += 2;
        while (isDigit(t.at(pos))) ++pos;
        pos += 1;
    } else {
        // "I:", the digits and a blank: 4 characters for an id of 5, 5 characters for 42.
        pos += r.id > 9 ? 5 : 4;
    }

    if (t.at(pos) == '"') {
        const std::size_t close = t.find('"', pos + 1);
        if (close == npos || close >= limit) return false;
        // Counts the closing '\0' but not the quotes: "Door" gives 5, of which 4 are copied. An
        // empty pair of quotes gives 1, and a header without quotes leaves nameLength at 0.
        const std::size_t length = close - pos;
        if (length > KIVTaskRecord::maxName) return false;
        std::memcpy(r.name, t.s.data() + pos + 1, length - 1);
        r.name[length - 1] = '\0';
        r.nameLength = static_cast<std::uint16_t>(length);
        pos = close + 1;
    }

    const std::size_t brace = t.find('{', pos);
    if (brace == npos) return false;
    std::size_t line = t.pastLineBreak(brace + 1);
    if (t.startsAt(line, "/*")) {
        r.flags = 0;
        line = t.pastLineBreak(line + 2);
    } else {
        r.flags = KIVTaskRecord::bodyNotCommented;
    }
    const std::size_t s = t.find('\n', line);
    if (s == npos || s > limit) return false;

    // The type decides what the metadata line must look like. An unknown type does not fail: it is
    // traced and gets no reference.
    switch (r.type) {
        case 1:
            if (!parseFieldReference(t, line, r.reference)) return false;
            break;
        case 2:
            if (!t.startsAt(line, "//[1.a=s1:") || !toU16(t.number(line + 10), r.reference)) return false;
            break;
        case 6:
            if (!t.startsAt(line, "//[1.a=id:") || !toU16(t.number(line + 10), r.reference)) return false;
            break;
        case 40:
        case 42:
            if (!parseFieldReference(t, line, r.reference)) return false;
            // Three characters on, past "//[", to the first item; that one is the reference and is
            // passed over because it does not start with "2.".
            parseOptions(t, line + 3, s, r);
            break;
        default:
            r.reference = KIVTaskRecord::noReference;
            if (traceLogEnabled()) traceLogPrintf("Unknown rule type %u\n", r.type);
            break;
    }

    if (r.flags == 0) {
        const std::size_t close = t.find("*/", line);
        if (close == npos || close > limit) return false;
    }
    // The 8 bytes are type, reference, a zero word and name length; the id and the flags-and-size
    // word in front are not counted. A name length of 5 and one 8-byte option give 21, so 25 bytes
    // are written.
    r.size = std::uint32_t{r.optionsLength} + r.nameLength + 8;
    return true;
}

}  // namespace

const char* findTaskBlock(const char* text) { return text == nullptr ? nullptr : std::strstr(text, "//@Task"); }

std::uint32_t parseTaskHeader(KIVTaskRecord& record, const char* text) {
    KIVTaskRecord parsed{};
    // Nothing behind the block's first "//@}" can make a header parse, so
    // the text is looked at up to there.
    const char* end = text == nullptr ? nullptr : std::strstr(text, "//@}");
    // The 4 takes in the "//@}" itself, which parse() counts on.
    const bool ok = end != nullptr && parse(parsed, ScriptText{std::string_view(text, end - text + 4)});
    record = ok ? parsed : KIVTaskRecord{};
    return ok ? 0 : kTaskHeaderFailed;
}

bool encodeTaskRecord(BitWriter& writer, const KIVTaskRecord& r) {
    // The size must agree with the two lengths, because it is written as given and the space check
    // below depends on it.
    if (r.nameLength > KIVTaskRecord::maxName || r.optionsLength > KIVTaskRecord::maxOptions || r.flags > 0xF ||
        r.size != std::uint32_t{r.optionsLength} + r.nameLength + 8) {
        return false;
    }
    // Fields go through a copy, and writer is assigned only when all of them have been put.
    BitWriter w = writer;
    if (!w.isByteAligned() || w.bytesLeft() < 4 + r.size) return false;
    if (!w.putU16(r.id) || !w.putBits(r.flags, 4) || !w.putBits(r.size, 12) || !w.putU16(r.type) ||
        !w.putU16(r.reference) || !w.putU16(0) || !w.putU16(r.nameLength) || !w.putBytes(r.name, r.nameLength) ||
        !w.putBytes(r.options, r.optionsLength)) {
        return false;
    }
    writer = w;
    return true;
}
