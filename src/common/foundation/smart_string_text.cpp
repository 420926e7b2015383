// The text operations of smart_string: conversions, formatting, search,
// pattern matching, substrings, replacement, case and XML escaping.

#include "common/foundation/smart_string.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/foundation/format_text.h"
#include "platform/win32/win32.h"

namespace {

// Built from the stored length, so a zero byte inside the text does not cut the view short.
std::string_view view(const smart_string& s) {
    return {s.c_str(), s.length()};
}

std::string_view view(const char* s) {
    // A null pointer counts as an empty text. The searches and cuts below rely on this and do not
    // test for null themselves.
    return s != nullptr ? std::string_view(s) : std::string_view();
}

std::uint32_t found(std::size_t position, std::uint32_t length) {
    // Translates the string_view "not found" value into this class's convention, where the length
    // means "none".
    return position == std::string_view::npos ? length : static_cast<std::uint32_t>(position);
}

// strtoul on a 32-bit unsigned long: an out-of-range magnitude gives
// 0xFFFFFFFF; a minus sign negates in 32 bits.
std::uint32_t parseULong32(const char* text, int base) {
    const char* p = text;
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    // Blanks and the sign were consumed above, and strtoull would accept a second round of both.
    // This test refuses such input, so "--5" and "- 5" give 0.
    if (!std::isalnum(static_cast<unsigned char>(*p))) return 0;
    unsigned long long value = std::strtoull(p, nullptr, base);
    // Tested before the sign is applied: a magnitude that is too large gives 0xFFFFFFFF with or
    // without a minus, while "-1" reaches the same value by negation.
    if (value > 0xFFFFFFFFull) return 0xFFFFFFFFu;
    auto v = static_cast<std::uint32_t>(value);
    return negative ? 0u - v : v;
}

std::uint32_t utf8Size(char16_t unit) {
    // These ranges must match the encoding branches in appendUtf16, which reserves exactly the
    // bytes counted here before it writes.
    return unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
}

// The entities xmlUnescape reads and the text each stands for.
struct Entity {
    std::string_view name;
    std::string_view text;
};
// No name is the beginning of another, so the order of the entries does not affect the result.
// "&sect;" is read here although escapeOf does not produce it.
constexpr Entity kEntities[] = {
    {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&sect;", "\xC2\xA7"}, {"&quot;", "\""}, {"&apos;", "'"},
};

// What xmlEscape writes for a byte: an entity, nothing (a control XML does
// not allow) or the byte itself (empty view, keep = true).
std::string_view escapeOf(unsigned char c, bool& keep) {
    keep = false;
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        case '\'': return "&apos;";
        case '\t':
        case '\n':
        case '\r': break;
        default:
            // keep stays false with an empty view, which tells xmlEscape to drop the byte. Bytes
            // from 0x80 up pass through, so UTF-8 sequences survive.
            if (c < 0x20) return {};
    }
    keep = true;
    return {};
}

// Retry sends matchPattern on to the next start position; Fail ends the whole search.
enum class Step { Matched, Retry, Fail };

// One attempt of the pattern at position s; k counts the characters matched.
Step matchAt(const unsigned char* t, std::uint32_t s, std::uint32_t limit, const char* p, std::uint32_t& k) {
    k = 0;
    // A start equal to the limit is still tried, so a pattern that can match nothing may succeed
    // at the very end.
    if (s > limit) return Step::Fail;
    // Every read of the text is guarded by this test, which keeps the match inside the limit even
    // when more text follows.
    auto at = [&](std::uint32_t i) { return s + i < limit; };
    while (*p != 0) {
        std::uint32_t cur = s + k;
        if (cur > limit) return Step::Fail;
        char c = *p;
        if (c == '\\') {
            // There is nothing left to escape, so whatever matched so far is the result.
            if (p[1] == 0) return Step::Matched;
            c = p[1];
            // Skips both characters and continues with the literal code below, so an escaped
            // character can be repeated too: "\.+" matches a run of dots.
            p += 2;
        } else if (c == '.') {
            ++p;
            if (*p == '*' || *p == '+') {
                if (*p++ == '+' && !at(k)) return Step::Retry;
                // Takes everything up to the limit at once. A pattern such as ".*b" therefore
                // cannot match, because nothing is left for the 'b'.
                k = limit - s;
            } else if (at(k)) {
                ++k;
            } else {
                return Step::Retry;
            }
            continue;
        } else if (c == '$' && p[1] == 0) {
            // Fail instead of Retry means later starts are not tried. For "b$" on "abab" the 'b'
            // at 1 matches, the end is not at 4, and the search stops there.
            return cur == limit ? Step::Matched : Step::Fail;
        } else if (c == '[') {
            const char* set = p + 1;
            bool negated = *set == '^';
            if (negated) ++set;
            // The first ']' closes the set, so a ']' cannot be a member. An unclosed set ends the
            // search.
            const char* close = std::strchr(set, ']');
            if (close == nullptr) return Step::Fail;
            std::size_t setLength = static_cast<std::size_t>(close - set);
            p = close + 1;
            if (setLength == 0 && !negated) {
                // An empty set consumes nothing, repeated or not.
                if (*p == '*' || *p == '+') ++p;
                continue;
            }
            auto member = [&](std::uint32_t i) {
                // Members are compared one by one and '-' has no special role: "[a-c]" accepts
                // 'a', '-' and 'c'. For "[^]" the length is 0, memchr finds nothing, and so any
                // character is accepted.
                return (std::memchr(set, t[s + i], setLength) != nullptr) != negated;
            };
            char repeat = *p;
            if (repeat == '*' || repeat == '+') ++p;
            // Covers both '+' and a set without repeat, as each needs at least one member. A '?'
            // after a set is not a repeat and is read as the next literal.
            if (repeat != '*' && !(at(k) && member(k))) return Step::Retry;
            if (repeat == '*' || repeat == '+') {
                while (at(k) && member(k)) ++k;
            } else {
                ++k;
            }
            continue;
        } else {
            ++p;
        }
        // A literal character, possibly repeated.
        auto same = [&](std::uint32_t i) { return at(i) && t[s + i] == static_cast<unsigned char>(c); };
        char repeat = *p;
        if (repeat == '?') {
            ++p;
            // The optional character is taken whenever it is present and is not given back if a
            // later element then fails.
            if (same(k)) ++k;
        } else if (repeat == '*' || repeat == '+') {
            ++p;
            if (repeat == '+' && !same(k)) return Step::Retry;
            while (same(k)) ++k;
        } else if (same(k)) {
            ++k;
        } else {
            return Step::Retry;
        }
    }
    return Step::Matched;
}

}  // namespace

// ---- Conversions from text ------------------------------------------------

bool smart_string::toBool() const {
    // An empty text yields its terminator here and so gives false. Just the first character
    // counts: "10" and "true" are true, "yes" is false.
    char c = c_str()[0];
    return c == '1' || c == 'T' || c == 't';
}

std::int32_t smart_string::toInt() const {
    // Parsing stops at the first character that does not fit, so "12abc" gives 12 and a text
    // without leading digits gives 0. strtoll limits huge values to the 64-bit range, and the
    // tests below narrow that to 32 bits.
    long long v = std::strtoll(c_str(), nullptr, 10);
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

std::uint32_t smart_string::toULong() const {
    // Base 0 lets the prefix choose the base: "0x1F" gives 31, "010" gives 8 and "10" gives 10.
    return parseULong32(c_str(), 0);
}

std::uint32_t smart_string::toULong(int base) const {
    return parseULong32(c_str(), base);
}

std::uint64_t smart_string::toUInt64() const {
    // Unlike toULong this keeps the plain strtoull rules in 64 bits: too large gives the maximum,
    // and a minus sign negates.
    return std::strtoull(c_str(), nullptr, 0);
}

double smart_string::toDouble(_locale_t locale) const {
    // Without a locale argument, strtod takes the decimal separator from the current C locale.
    return locale != nullptr ? _strtod_l(c_str(), nullptr, locale) : std::strtod(c_str(), nullptr);
}

float smart_string::toFloat(_locale_t locale) const {
    return static_cast<float>(toDouble(locale));
}

bool smart_string::isDigits() const {
    if (empty()) return false;
    for (char c : view(*this)) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

bool smart_string::isNumber() const {
    if (empty()) return false;
    for (char c : view(*this)) {
        // Checks characters, not form: "1.2,3" and even "." pass, while "-5" and "1e3" do not
        // because of the sign and the exponent letter.
        if ((c < '0' || c > '9') && c != ',' && c != '.') return false;
    }
    return true;
}

// ---- Conversions to text ---------------------------------------------------

smart_string smart_string::formattedV(const char* format, std::va_list args) {
    smart_string s;
    if (format == nullptr) return s;
    // Empty when the text cannot be formatted.
    (void)formatText([&](const char* text, std::size_t n) {
        // A result longer than 65535 characters is not cut; the returned string stays empty.
        if (n <= maxLength) s = fromText(text, static_cast<std::uint32_t>(n));
    }, format, args);
    return s;
}

smart_string smart_string::formatted(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    smart_string s = formattedV(format, args);
    va_end(args);
    return s;
}

void smart_string::dropLeadingBlanks() {
    std::uint32_t n = length();
    std::uint32_t blanks = 0;
    while (blanks < n && c_str()[blanks] == ' ') ++blanks;
    if (blanks == 0) return;
    // Source and target overlap, so memmove is required. The write goes straight into data()
    // without unsharing, so the string must own its storage alone, as the freshly formatted
    // strings passed by the callers here do.
    std::memmove(data(), c_str() + blanks, n - blanks);
    setLength(n - blanks);
    terminate();
}

void smart_string::replaceChars(const char* from, char to) {
    char* p = data();
    for (std::uint32_t i = 0; i < length(); ++i) {
        // strchr also finds the terminator of `from`, so without the second test a zero byte in
        // the text would be replaced.
        if (std::strchr(from, p[i]) != nullptr && p[i] != 0) p[i] = to;
    }
}

smart_string smart_string::fromInt(std::int32_t value) {
    return formatted("%d", value);
}

smart_string smart_string::fromHex(std::uint32_t value, std::uint32_t bytes) {
    static constexpr char digits[] = "0123456789ABCDEF";
    // Four bytes give eight digits, which is exactly the size of the buffer below.
    if (bytes > 4) bytes = 4;
    char text[8];
    std::uint32_t n = bytes * 2;
    // Runs from the highest digit wanted to the lowest and ignores higher digits: 0xAB with 2
    // bytes gives "00AB", 0x1234 with 1 byte gives "34".
    for (std::uint32_t i = 0; i < n; ++i) text[i] = digits[(value >> (4 * (n - 1 - i))) & 0xF];
    return fromText(text, n);
}

smart_string smart_string::fromFloat(float x, int decimals, char separator) {
    char format[16];
    // Builds the format for the real conversion, "%.2f" for 2 decimals. The longest int has 10
    // digits, so at most 14 bytes are used, terminator included.
    std::snprintf(format, sizeof format, "%%.%df", decimals < 0 ? 0 : decimals);
    return fromFloatFormat(x, format, separator);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
smart_string smart_string::fromFloatFormat(float x, const char* format, char separator) {
    smart_string s = formatted(format, static_cast<double>(x));
    // Both characters are replaced because the locale decides which one printf writes. Grouping
    // characters of either kind in the output would turn into the separator as well.
    s.replaceChars(",.", separator);
    // A format with a field width, such as "%8.2f", pads on the left; the padding is removed here.
    s.dropLeadingBlanks();
    return s;
}

smart_string smart_string::fromDouble(double x, const char* format) {
    smart_string s = formatted(format, x);
    // Replaces the comma alone, so the result has a point whichever of the two the locale uses.
    s.replaceChars(",", '.');
    s.dropLeadingBlanks();
    return s;
}
#pragma GCC diagnostic pop

// ---- Appending -----------------------------------------------------------------

bool smart_string::appendFormat(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    bool ok = appendFormatV(format, args);
    va_end(args);
    return ok;
}

bool smart_string::appendFormatV(const char* format, std::va_list args) {
    if (format == nullptr) return false;
    // Formatting writes into the spare room: it must be ours alone.
    if (sharedBlock() && !grow(0)) return false;
    std::uint32_t len = length();
    // The room counts the terminator. Inline stops at 12 so that formatting stays clear of the
    // mode byte. A borrowed constant has capacity 0, which gives a negative room, raised to 0
    // below so that its text is never written.
    long room = mode() == Inline ? 12L - len : static_cast<long>(capacity()) - len - 1;
    if (room < 0) room = 0;
    std::va_list again;
    // Formatting uses up an argument list, so the first pass works on a copy and the original
    // remains for the second.
    va_copy(again, args);
    int needed = std::vsnprintf(room > 0 ? data() + len : nullptr, static_cast<std::size_t>(room), format, again);
    va_end(again);
    bool ok = needed >= 0;
    // vsnprintf reports the full length without the terminator, so a result equal to the room has
    // already been cut. An inline text of 5 has room 7: 6 characters fit, 7 do not.
    if (ok && needed >= room) {
        std::uint32_t total = len + static_cast<std::uint32_t>(needed);
        // The two additional units ensure that an inline text leaves the record here: length 5
        // plus 7 characters asks for 14, one above the inline 13. The second pass then writes into
        // a block, not over the mode byte.
        std::uint32_t extra = static_cast<std::uint32_t>(needed) + 2;
        // Near the maximum the surplus is given up, so a total of exactly 65535 still succeeds.
        if (len + extra > maxLength) extra = maxLength - len;
        ok = total <= maxLength && grow(extra);
        // data() must be read again because grow may have moved the text. The length is still the
        // old one, so grow has carried over just the text from before the first pass.
        if (ok) std::vsnprintf(data() + len, static_cast<std::size_t>(needed) + 1, format, args);
    }
    if (!ok) {
        // The first pass may have written over the terminator.
        if (room > 0) terminate();
        return false;
    }
    setLength(len + static_cast<std::uint32_t>(needed));
    terminate();
    return true;
}

bool smart_string::appendUtf16(const char16_t* text) {
    return appendUtf16(text, 0);
}

bool smart_string::appendUtf16(const char16_t* text, std::uint32_t count) {
    if (text == nullptr) return false;
    // A count of 0 means no limit from the caller: reading then runs to the terminator or to 65535
    // units.
    std::uint32_t limit = count == 0 || count > maxLength ? maxLength : count;
    std::uint32_t units = 0;
    std::uint32_t bytes = 0;
    while (units < limit && text[units] != 0) bytes += utf8Size(text[units++]);
    if (bytes == 0) return true;
    // The size is measured in full beforehand, so there is a single growth and a failure leaves
    // the string unchanged.
    if (!grow(bytes)) return false;
    // Must follow grow, which may have moved the text to other storage. The euro sign, 0x20AC,
    // takes the last branch and becomes E2 82 AC.
    auto* out = reinterpret_cast<unsigned char*>(data() + length());
    for (std::uint32_t i = 0; i < units; ++i) {
        char16_t u = text[i];
        if (u < 0x80) {
            *out++ = static_cast<unsigned char>(u);
        } else if (u < 0x800) {
            *out++ = static_cast<unsigned char>(0xC0 | (u >> 6));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        } else {
            *out++ = static_cast<unsigned char>(0xE0 | (u >> 12));
            *out++ = static_cast<unsigned char>(0x80 | ((u >> 6) & 0x3F));
            *out++ = static_cast<unsigned char>(0x80 | (u & 0x3F));
        }
    }
    setLength(length() + bytes);
    terminate();
    return true;
}

// ---- Search and comparison -------------------------------------------------

std::uint32_t smart_string::find(const char* needle, std::uint32_t from) const {
    // An empty or null needle is found at `from` as long as from does not exceed the length.
    return found(view(*this).find(view(needle), from), length());
}

std::uint32_t smart_string::rfind(char c, std::uint32_t from) const {
    // Searching backwards, `from` is the highest position at which a match may begin, not the
    // lowest. The other rfind overloads treat it the same way.
    return found(view(*this).rfind(c, from), length());
}

std::uint32_t smart_string::rfind(const smart_string& needle, std::uint32_t from) const {
    return found(view(*this).rfind(view(needle), from), length());
}

std::uint32_t smart_string::rfind(const char* needle, std::uint32_t from) const {
    return found(view(*this).rfind(view(needle), from), length());
}

std::uint32_t smart_string::findFirstOf(const char* set, std::uint32_t from) const {
    return found(view(*this).find_first_of(view(set), from), length());
}

std::uint32_t smart_string::findFirstNotOf(const char* set, std::uint32_t from) const {
    // A null or empty set excludes nothing, so the first position from `from` on is returned, or
    // the length when there is none.
    return found(view(*this).find_first_not_of(view(set), from), length());
}

std::uint32_t smart_string::count(char c, std::uint32_t from, std::uint32_t to) const {
    std::uint32_t len = length();
    if (from >= len) return 0;
    const char* t = c_str();
    std::uint32_t n = 0;
    // `to` may lie beyond the text because the terminator ends the loop. A zero byte inside the
    // text ends it as well.
    for (std::uint32_t p = from; p < to && t[p] != 0; ++p) {
        if (t[p] == c) ++n;
    }
    return n;
}

bool smart_string::endsWith(const smart_string& suffix) const {
    return view(*this).ends_with(view(suffix));
}

bool smart_string::endsWith(const char* suffix) const {
    // An empty or null suffix matches every string.
    return view(*this).ends_with(view(suffix));
}

// The pattern language, matched greedily without giving characters back:
//   ^       at the start: anchored at `start`
//   \c      the character c itself; a '\' ending the pattern ends the match
//   .       any character ('.*' and '.+' run to the limit)
//   $       as the last character: the match must end at the limit (else the
//           whole search fails); elsewhere a literal
//   [set] [^set]  one character in (not in) the set, '*' zero or more, '+'
//           one or more; "[]" consumes nothing
//   c? c* c+      an optional, repeated or required run of a literal
//   '*' or '+' with nothing before it are literals.
// Unanchored, a failing element restarts the pattern one position later.
bool smart_string::matchPattern(const char* pattern, std::uint32_t& start, std::uint32_t& end) const {
    std::uint32_t len = length();
    if (pattern == nullptr || pattern[0] == 0 || start > len) return false;
    // An incoming end of 0 stands for the whole text, and a value beyond the length is cut back to
    // it.
    std::uint32_t limit = end != 0 && end < len ? end : len;
    bool anchored = pattern[0] == '^';
    const char* body = anchored ? pattern + 1 : pattern;
    auto* t = reinterpret_cast<const unsigned char*>(c_str());
    // The loop ends because matchAt returns Fail once s has passed the limit. For "a.*" on "xxab"
    // the starts 0 and 1 are retried, and 2 matches with start 2 and end 4.
    for (std::uint32_t s = start;; ++s) {
        std::uint32_t k;
        Step step = matchAt(t, s, limit, body, k);
        if (step == Step::Matched) {
            start = s;
            // An empty match is reported as end 0 rather than end == start. Before calling again
            // with the same variables, note that an end of 0 lifts the limit.
            end = k != 0 ? s + k : 0;
            return true;
        }
        if (step == Step::Fail || anchored) return false;
    }
}

bool smart_string::copyTo(char* buffer, std::uint32_t size) const {
    // A text of 5 characters needs a buffer of at least 6. When it does not fit, nothing is
    // written.
    if (buffer == nullptr || length() >= size) return false;
    std::memcpy(buffer, c_str(), length() + 1);
    return true;
}

// ---- Substrings and edits --------------------------------------------------

smart_string smart_string::substr(std::uint32_t from, std::uint32_t to) const {
    std::uint32_t len = length();
    // `to` is the position after the last character wanted: (2, 4) on "abcdef" gives "cd". Values
    // beyond the end are cut back, and a from beyond the cut `to` gives an empty string.
    if (to > len) to = len;
    if (len == 0 || from > to) return {};
    // Passing on this string's manager lets a long part of a Managed string live with the same
    // manager.
    return fromText(c_str() + from, to - from, manager());
}

smart_string smart_string::substrFrom(std::uint32_t from) const {
    std::uint32_t len = length();
    if (from >= len) return {};
    return fromText(c_str() + from, len - from, manager());
}

smart_string smart_string::afterLast(const smart_string& needle) const {
    // Goes through the zero-terminated form, so a needle holding a zero byte is cut at that byte.
    return afterLast(needle.c_str());
}

smart_string smart_string::afterLast(const char* needle) const {
    std::uint32_t len = length();
    std::string_view n = view(needle);
    std::size_t at = view(*this).rfind(n);
    // Nothing found, an empty needle and a needle standing at the very end all give an empty
    // string. For "a/b/c" and "/" the match is at 3 and the result is "c".
    if (len == 0 || n.empty() || at == std::string_view::npos || at + n.size() >= len) return {};
    std::uint32_t from = static_cast<std::uint32_t>(at + n.size());
    return fromText(c_str() + from, len - from, manager());
}

smart_string smart_string::before(const smart_string& needle) const {
    std::size_t at = view(*this).find(view(needle));
    // Without the needle the whole string is returned: "key=value" cut at "=" gives "key", while
    // "key" alone stays "key". An empty needle is found at 0.
    if (at == std::string_view::npos) return *this;
    return fromText(c_str(), static_cast<std::uint32_t>(at), manager());
}

smart_string smart_string::before(const char* needle) const {
    std::size_t at = view(*this).find(view(needle));
    if (at == std::string_view::npos) return *this;
    return fromText(c_str(), static_cast<std::uint32_t>(at), manager());
}

bool smart_string::replace(std::uint32_t from, std::uint32_t to, const smart_string& replacement) {
    std::uint32_t len = length();
    // Positions are checked, not cut back as in substr. With from == to nothing is removed and the
    // replacement is inserted.
    if (from > len || to > len || to < from) return false;
    std::uint32_t more = replacement.length();
    std::uint32_t total = len - (to - from) + more;
    if (total > maxLength) return false;
    smart_string result;
    // The new text is built in separate storage, so the replacement may be this very string, and a
    // failure leaves the old text in place.
    if (!result.reserveStorage(total, manager())) return false;
    char* out = result.data();
    // Head, replacement and tail in turn. Replacing 2 to 4 of "abcdef" by "XYZ" gives 6 - 2 + 3 =
    // 7 characters, "abXYZef".
    std::memcpy(out, c_str(), from);
    std::memcpy(out + from, replacement.c_str(), more);
    std::memcpy(out + from + more, c_str() + to, len - to);
    result.setLength(total);
    result.terminate();
    *this = static_cast<smart_string&&>(result);
    return true;
}

// Occurrences are located from the end backwards, each search ending before
// the previous occurrence: none overlaps another or the text put in for it.
smart_string smart_string::replaceAll(const smart_string& what, const smart_string& with) const {
    std::string_view text = view(*this);
    std::string_view old = view(what);
    std::string_view rep = view(with);
    if (old.empty() || old.size() > text.size()) return *this;
    // The length test inside prevents limit - old.size() from wrapping, which would make rfind
    // search the whole text again and the loops below never end.
    auto previous = [&](std::size_t limit) {
        // Last occurrence lying wholly before `limit`.
        return limit < old.size() ? std::string_view::npos : text.rfind(old, limit - old.size());
    };
    std::size_t occurrences = 0;
    // Counting backwards settles which of several overlapping occurrences is taken: in "aaa" the
    // text "aa" is found at 1 and not at 0, so replacing it by "b" gives "ab".
    for (std::size_t at = previous(text.size()); at != std::string_view::npos; at = previous(at)) ++occurrences;
    if (occurrences == 0) return *this;
    // Added before subtracting so that the unsigned value does not dip below zero.
    std::size_t total = text.size() + occurrences * rep.size() - occurrences * old.size();
    // A result beyond 65535 characters gives an empty string, not the original text.
    if (total > maxLength) return {};
    smart_string result;
    if (!result.reserveStorage(static_cast<std::uint32_t>(total), manager())) return result;
    // Filled from the end, in the order the occurrences are found.
    char* out = result.data();
    std::size_t write = total;
    std::size_t tail = text.size();
    // Must visit the same positions as the counting loop, since total was computed from them. Each
    // round first copies the text behind the occurrence and then the replacement in front of it.
    for (std::size_t at = previous(text.size()); at != std::string_view::npos; at = previous(at)) {
        std::size_t keep = tail - (at + old.size());
        write -= keep;
        std::memcpy(out + write, text.data() + at + old.size(), keep);
        write -= rep.size();
        std::memcpy(out + write, rep.data(), rep.size());
        tail = at;
    }
    // What remains before the first occurrence fills exactly the free space at the front, as
    // `write` has come down to `tail`.
    std::memcpy(out, text.data(), tail);
    result.setLength(static_cast<std::uint32_t>(total));
    result.terminate();
    return result;
}

smart_string smart_string::toLower() const {
    // Builds a separate text instead of copying *this, because a copy could share the block and
    // the loop would then change the original too.
    smart_string s = fromText(c_str(), length());
    char* p = s.data();
    // The conversion to unsigned char is required, since tolower is undefined for negative values
    // other than EOF. It works byte by byte in the current C locale.
    for (std::uint32_t i = 0; i < s.length(); ++i) p[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(p[i])));
    return s;
}

smart_string smart_string::toUpper() const {
    smart_string s = fromText(c_str(), length());
    char* p = s.data();
    for (std::uint32_t i = 0; i < s.length(); ++i) p[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(p[i])));
    return s;
}

smart_string smart_string::xmlEscape() const {
    std::string_view text = view(*this);
    std::size_t total = 0;
    bool changed = false;
    for (char c : text) {
        bool keep;
        std::string_view e = escapeOf(static_cast<unsigned char>(c), keep);
        // Measures the result first so that storage is obtained once: "a<b" needs 1 + 4 + 1 = 6.
        // The second loop must take the same decisions, or it would not fill exactly this room.
        total += keep ? 1 : e.size();
        changed = changed || !keep;
    }
    // Nothing to escape or drop, so an ordinary copy is returned, which can share the block.
    if (!changed) return *this;
    if (total > maxLength) return {};
    smart_string s;
    // A total of 0 arises when the text consists entirely of dropped control characters.
    if (total == 0 || !s.reserveStorage(static_cast<std::uint32_t>(total), nullptr)) return s;
    char* out = s.data();
    for (char c : text) {
        bool keep;
        std::string_view e = escapeOf(static_cast<unsigned char>(c), keep);
        if (keep) {
            *out++ = c;
        } else if (!e.empty()) {
            std::memcpy(out, e.data(), e.size());
            out += e.size();
        }
    }
    s.setLength(static_cast<std::uint32_t>(total));
    s.terminate();
    return s;
}

smart_string smart_string::xmlUnescape() const {
    std::string_view text = view(*this);
    smart_string s;
    // Entities only ever shrink the text.
    if (text.empty() || !s.reserveStorage(length(), nullptr)) return s;
    char* out = s.data();
    std::size_t i = 0;
    while (i < text.size()) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const Entity& e : kEntities) {
                // substr cuts at the end of the text, so an incomplete "&am" simply compares
                // unequal.
                if (text.substr(i, e.name.size()) == e.name) {
                    std::memcpy(out, e.text.data(), e.text.size());
                    out += e.text.size();
                    // Continues behind the entity without reading the replacement again, so
                    // "&amp;lt;" becomes "&lt;" and not "<".
                    i += e.name.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An '&' that starts no known entity is copied as it is, so "&copy;" stays unchanged.
        if (!replaced) *out++ = text[i++];
    }
    s.setLength(static_cast<std::uint32_t>(out - s.data()));
    s.terminate();
    return s;
}

// ---- UTF-8 to UTF-16 ---------------------------------------------------------

std::size_t utf8Characters(const char* text, std::size_t length) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < length; ++i) {
        // Continuation bytes have the form 10xxxxxx and are skipped, so each character counts once
        // through its first byte: C3 A9 gives 1.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    }
    return characters;
}

std::uint32_t utf8ToUtf16(const char* text, char16_t* out, std::uint32_t capacity) {
    // With no room even for the terminator nothing is written; otherwise the output always ends in
    // a zero unit.
    if (out == nullptr || capacity == 0) return 0;
    std::uint32_t stored = 0;
    auto* p = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    // capacity counts units including the terminator, so at most capacity - 1 are stored and the
    // rest of the text is dropped.
    while (stored + 1 < capacity && *p != 0) {
        unsigned char lead = *p++;
        if (lead < 0x80) {
            out[stored++] = lead;
            continue;
        }
        // A stray continuation byte, and leads of five bytes or more, give
        // nothing.
        if (lead < 0xC0 || lead >= 0xF8) continue;
        int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
        // Keeps the payload bits of the lead: five, four or three of them for one, two or three
        // further bytes. E2 82 AC starts with 2, then gives 0x82 and finally 0x20AC.
        std::uint32_t value = lead & (0x3Fu >> more);
        for (int k = 0; k < more; ++k) {
            // The text ends inside a sequence: the unfinished character is dropped, and stopping
            // here keeps the pointer from running past the terminator.
            if (*p == 0) {
                out[stored] = 0;
                return stored;
            }
            value = (value << 6) | (*p++ & 0x3Fu);
        }
        out[stored++] = static_cast<char16_t>(value & 0xFFFF);
    }
    out[stored] = 0;
    return stored;
}
