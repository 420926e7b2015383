/*
 * Builds, converts, searches and serialises 16-bit strings. Factories start from an empty string
 * and hand back an empty one when a conversion or allocation fails, so the result alone does not
 * tell failure from empty text. Code that fills storage directly keeps one order: reserve the
 * storage, write through data(), set the length, terminate. Searching relies on two file-local
 * visitors that cut a query into terms and pass pointers into the query itself, without copying.
 */
#include "common/foundation/smart_wstring.h"

#include <cstdarg>
#include <cstring>

#include "common/foundation/smart_string.h"
#include "common/foundation/wide_format.h"
#include "platform/win32/win32.h"

namespace {

// Compares raw units, so case matters. The length test comes first and keeps memcmp within both
// texts.
bool equalUnits(const char16_t* a, std::uint32_t n, const char16_t* b, std::uint32_t m) {
    return n == m && std::memcmp(a, b, n * sizeof(char16_t)) == 0;
}

// An empty needle occurs everywhere.
bool occursIn(const char16_t* text, std::uint32_t n, const char16_t* needle, std::uint32_t m) {
    if (m > n) return false;
    // The last start tried is n - m: with n = 5 and m = 2, p runs from 0 to 3.
    for (std::uint32_t p = 0; p + m <= n; ++p) {
        if (std::memcmp(text + p, needle, m * sizeof(char16_t)) == 0) return true;
    }
    return false;
}

enum class Term { Required, Excluded, Exact };

// Looks only at the single unit in front of a term; a blank, a '+' or a quote there leaves the
// term required.
Term termKind(char16_t before) {
    if (before == u'=') return Term::Exact;
    if (before == u'-') return Term::Excluded;
    return Term::Required;
}

// Applies only where a word starts. Inside a word just a blank ends it, so "a-b" stays one
// required word.
bool isWordSeparator(char16_t c) { return c == u' ' || c == u'-' || c == u'=' || c == u'+'; }

// Words of the plain stretch [begin, end) of the query.
template <typename Visit>
void visitWords(const char16_t* query, std::uint32_t begin, std::uint32_t end, Visit& visit) {
    std::uint32_t i = begin;
    while (i < end) {
        while (i < end && isWordSeparator(query[i])) ++i;
        if (i >= end) break;
        std::uint32_t start = i;
        while (i < end && query[i] != u' ') ++i;
        // A word at the very start of the stretch has no prefix of its own: the unit before it is
        // the quote that closed the last phrase, or lies outside the query.
        visit(start > begin ? termKind(query[start - 1]) : Term::Required, query + start, i - start);
    }
}

// Splits a search expression into its terms: double-quoted phrases and the
// words of the plain stretches between them.
template <typename Visit>
void visitTerms(const char16_t* query, std::uint32_t n, Visit visit) {
    std::uint32_t pos = 0;
    while (pos < n) {
        std::uint32_t open = pos;
        while (open < n && query[open] != u'"') ++open;
        std::uint32_t close = open + 1;
        while (close < n && query[close] != u'"') ++close;
        // Without a closing quote the whole rest is read as words, and the lone quote stays part
        // of its word.
        if (open >= n || close >= n) {
            visitWords(query, pos, n, visit);
            return;
        }
        char16_t before = open > 0 ? query[open - 1] : 0;
        Term kind = termKind(before);
        // The stretch loses the separator in front of the quote, and for a
        // '=' or '-' phrase also that prefix.
        std::uint32_t cut = kind == Term::Required ? 1 : 2;
        // For foo -"bar baz" the quote is at 5 and cut is 2, so the stretch ends at 3 and holds
        // just foo. The comparison also keeps the unsigned subtraction from wrapping when the
        // phrase opens the stretch.
        std::uint32_t stretchEnd = open >= pos + cut ? open - cut : pos;
        visitWords(query, pos, stretchEnd, visit);
        // An empty phrase arrives with length 0: as a required term it is found in every text.
        visit(kind, query + open + 1, close - open - 1);
        pos = close + 1;
    }
}

}  // namespace

smart_wstring smart_wstring::borrow(const char16_t* text) {
    smart_wstring s;
    s.borrowConstant(text);
    return s;
}

smart_wstring smart_wstring::borrow(char16_t* buffer, std::uint32_t size) {
    smart_wstring s;
    s.borrowBuffer(buffer, size);
    return s;
}

smart_wstring smart_wstring::fromUtf8(const char* text) {
    if (text == nullptr) return smart_wstring();
    std::size_t bytes = std::strlen(text) + 1;
    // MultiByteToWideChar takes its byte count as an int.
    if (bytes > 0x7FFFFFFF) return smart_wstring();
    return fromUtf8(text, static_cast<std::uint32_t>(bytes));
}

smart_wstring smart_wstring::fromUtf8(const char* bytes, std::uint32_t count) {
    smart_wstring s;
    if (bytes == nullptr || count == 0 || count > 0x7FFFFFFF) return s;
    // The first call only measures. For "né" with its zero byte, count is 4, needed is 3 and n
    // becomes 2.
    int needed = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(count), nullptr, 0);
    if (needed <= 0) return s;
    // A terminating zero byte converts to the terminating unit.
    bool terminated = bytes[count - 1] == 0;
    std::uint32_t n = static_cast<std::uint32_t>(needed) - (terminated ? 1 : 0);
    if (n == 0 || !s.reserveStorage(n, nullptr)) return s;
    // The n + 1 units offered include the terminator's place, which a terminated input fills
    // during the conversion itself.
    int got = MultiByteToWideChar(CP_UTF8, 0, bytes, static_cast<int>(count), s.data(), static_cast<int>(n + 1));
    // A fresh string is returned because the storage of s may be partly written.
    if (got != needed) return smart_wstring();
    s.setLength(n);
    s.terminate();
    return s;
}

smart_wstring smart_wstring::fromText(const char16_t* text, std::uint32_t n) {
    smart_wstring s;
    s.assignText(text, n, nullptr);
    return s;
}

smart_wstring smart_wstring::fromInt(std::int32_t value) {
    // The longest value, -2147483648, takes 11 units and a terminator.
    char16_t digits[16];
    int n = formatWidePrintf(digits, 16, u"%d", value);
    return fromText(digits, n > 0 ? static_cast<std::uint32_t>(n) : 0);
}

smart_wstring smart_wstring::fromUInt(std::uint32_t value) {
    char16_t digits[16];
    int n = formatWidePrintf(digits, 16, u"%u", value);
    return fromText(digits, n > 0 ? static_cast<std::uint32_t>(n) : 0);
}

smart_wstring smart_wstring::fromFloat(float x, int decimals, char separator) {
    smart_string narrow = smart_string::fromFloat(x, decimals, separator);
    // The extra byte passes the terminator along, which fromUtf8 takes off the length again.
    return fromUtf8(narrow.c_str(), narrow.length() + 1);
}

bool smart_wstring::appendFormat(const char16_t* format, ...) {
    std::uint32_t len = length();
    // A constant text has capacity 0 but may have a length, and the subtraction below would then
    // wrap to a huge room.
    if (mode() != Inline && capacity() == 0) return false;
    std::uint32_t room = capacity() - len;
    if (room < 2) return false;
    // Must come before data() is taken: it can replace the block, and writing into a shared one
    // would change the other strings too.
    if (!unshare()) return false;
    std::va_list args;
    va_start(args, format);
    int n = formatWideLegacy(data() + len, room, format, args);
    va_end(args);
    if (n <= 0) {
        // The formatter may have overwritten the old terminator; the length was not touched, so
        // this restores the text.
        terminate();
        return false;
    }
    setLength(len + static_cast<std::uint32_t>(n));
    terminate();
    return true;
}

bool smart_wstring::toBool() const {
    if (empty()) return false;
    char16_t first = c_str()[0];
    return first == u'1' || first == u'T' || first == u't';
}

float smart_wstring::toFloat() const { return wcsToFloat(c_str()); }

float wcsToFloat(const char16_t* text) {
    if (text == nullptr) return 0.0f;
    return static_cast<float>(wcstod16(text, nullptr));
}

smart_wstring smart_wstring::substr(std::uint32_t from, std::uint32_t to) const {
    smart_wstring s;
    // Equal positions pass this test and give an empty string; from 2 to 4 of "report" is "po".
    if (empty() || from > to || to > length()) return s;
    s.assignText(c_str() + from, to - from, manager());
    return s;
}

bool smart_wstring::matches(const smart_wstring& query, int mode) const {
    const char16_t* text = c_str();
    std::uint32_t n = length();
    const char16_t* q = query.c_str();
    std::uint32_t m = query.length();
    switch (mode) {
        case 0: return equalUnits(text, n, q, m);
        case 2: return occursIn(text, n, q, m);
        case 6: break;
        default: return false;
    }
    // Required and excluded terms must all hold, while one equal exact term is enough: =red =blue
    // accepts the text "blue".
    bool anyTerm = false;
    bool failed = false;
    bool anyExact = false;
    bool exactMatch = false;
    visitTerms(q, m, [&](Term kind, const char16_t* term, std::uint32_t length) {
        anyTerm = true;
        switch (kind) {
            case Term::Required:
                if (!occursIn(text, n, term, length)) failed = true;
                break;
            case Term::Excluded:
                if (occursIn(text, n, term, length)) failed = true;
                break;
            case Term::Exact:
                anyExact = true;
                if (equalUnits(text, n, term, length)) exactMatch = true;
                break;
        }
    });
    // A query that is empty or made only of separators has no terms and is looked up literally, so
    // the empty query matches every text.
    if (!anyTerm) return occursIn(text, n, q, m);
    if (failed) return false;
    return anyExact ? exactMatch : true;
}

bool smart_wstring::writeTo(BitWriter& writer) const {
    std::uint32_t n = length();
    if (!writer.putU32(n)) return false;
    const char16_t* units = c_str();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (!writer.putU16(units[i])) return false;
    }
    return true;
}

bool smart_wstring::readFrom(BitReader& reader) {
    std::uint32_t count = 0;
    if (!reader.readU32(count)) return false;
    // The count comes from outside: it must fit both the length field and the
    // bytes that are really there.
    if (count > maxLength || count > reader.bytesLeft() / 2) return false;
    // Released only after the count has passed, which is what leaves the string intact on a
    // refusal.
    release();
    if (!reserveStorage(count, nullptr)) return false;
    char16_t* units = data();
    std::uint32_t got = 0;
    bool ok = true;
    for (; got < count; ++got) {
        std::uint16_t unit = 0;
        if (!reader.readU16(unit)) {
            ok = false;
            break;
        }
        units[got] = unit;
    }
    // Uses got rather than count, so units that were not read never become part of the text.
    setLength(got);
    terminate();
    return ok;
}

smart_wstring smart_wstring::operator+(const smart_wstring& right) const {
    smart_wstring sum;
    // A sum never lives in an arena: with one side empty, a Managed other
    // side is copied into storage of the sum's own rather than shared.
    const smart_wstring* only = empty() ? &right : right.empty() ? this : nullptr;
    if (only != nullptr && only->mode() == Managed) {
        sum.assignText(only->c_str(), only->length(), nullptr);
        return sum;
    }
    sum.assignConcatenation(*this, right, nullptr);
    return sum;
}

smart_wstring smart_wstring::operator+=(const smart_wstring& right) {
    // The sum is complete before this string changes, so right may be this same string.
    smart_wstring sum = *this + right;
    // An empty sum of operands that had units between them can only mean failure.
    if (sum.empty() && length() + right.length() != 0) return *this;
    *this = static_cast<smart_wstring&&>(sum);
    return *this;
}
