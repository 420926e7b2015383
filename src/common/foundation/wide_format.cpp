#include "common/foundation/wide_format.h"

#include <langinfo.h>
#include <locale.h>

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "common/foundation/format_text.h"
#include "common/foundation/tracked_memory.h"
#include "platform/win32/win32.h"

namespace {

constexpr const char* kSource = "src/common/foundation/wide_format";

static_assert(sizeof(long) == 8, "size_t, ptrdiff_t and intmax_t are read as long");

// Counts every unit of the text and stores those that fit.
struct Sink {
    char16_t* out;
    std::size_t room;
    std::size_t count = 0;

    void put(char16_t unit) {
        if (count < room) out[count] = unit;
        ++count;
    }
    void repeat(char16_t unit, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) put(unit);
    }
};

// va_list cannot be passed around by reference portably; a struct can.
struct Args {
    std::va_list ap;
};

enum class Size { Default, Char, Short, Long32, Long64, Pointer, LongDouble, Wide };

struct Spec {
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    int precision = -1;
    Size size = Size::Default;
};

// Heap only for texts longer than the stack buffer.
template <typename T>
class Scratch {
public:
    ~Scratch() { trackedFree(kSource, __LINE__, heap_); }
    T* get(std::size_t n) {
        if (n <= sizeof small_ / sizeof small_[0]) return small_;
        trackedFree(kSource, __LINE__, heap_);
        heap_ = static_cast<T*>(trackedAlloc(kSource, __LINE__, n * sizeof(T), 8));
        return heap_;
    }

private:
    T small_[256];
    T* heap_ = nullptr;
};

using ScratchBytes = Scratch<char>;
using ScratchUnits = Scratch<char16_t>;

[[nodiscard]] bool readNumber(const char16_t*& p, int& out) {
    long long value = 0;
    while (*p >= u'0' && *p <= u'9') {
        value = value * 10 + (*p - u'0');
        if (value > INT_MAX) return false;
        ++p;
    }
    out = static_cast<int>(value);
    return true;
}

// Pads a run of `length` units to the field width.
template <typename Emit>
void padded(Sink& sink, const Spec& spec, std::size_t length, Emit emit) {
    std::size_t width = static_cast<std::size_t>(spec.width);
    std::size_t fill = width > length ? width - length : 0;
    if (!spec.left) sink.repeat(u' ', fill);
    emit();
    if (spec.left) sink.repeat(u' ', fill);
}

// A cut of a converted text must not separate the halves of a surrogate pair.
std::size_t cutAt(const char16_t* units, std::size_t length, int precision) {
    if (precision < 0 || static_cast<std::size_t>(precision) >= length) return length;
    std::size_t n = static_cast<std::size_t>(precision);
    if (n > 0 && units[n - 1] >= 0xD800 && units[n - 1] <= 0xDBFF && units[n] >= 0xDC00 &&
        units[n] <= 0xDFFF)
        --n;
    return n;
}

[[nodiscard]] bool emitWide(Sink& sink, const Spec& spec, const char16_t* text) {
    if (text == nullptr) text = u"(null)";
    std::size_t length = 0;
    // With a precision the array need not be terminated: read no further.
    std::size_t limit = spec.precision < 0 ? SIZE_MAX : static_cast<std::size_t>(spec.precision);
    while (length < limit && text[length] != 0) ++length;
    padded(sink, spec, length, [&] {
        for (std::size_t i = 0; i < length; ++i) sink.put(text[i]);
    });
    return true;
}

// The bytes of a narrow text that give at least `units` units (or all of
// it), read sequence by sequence so that a shorter, unterminated array is
// never read past. Every sequence counts as at most the units it converts
// to, so the conversion of these bytes is never short.
std::size_t narrowBytesFor(const char* text, int units) {
    std::size_t pos = 0;
    int counted = 0;
    while (counted < units && text[pos] != 0) {
        auto lead = static_cast<unsigned char>(text[pos]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        int taken = 1;
        while (taken < length && (static_cast<unsigned char>(text[pos + taken]) & 0xC0) == 0x80) ++taken;
        pos += static_cast<std::size_t>(taken);
        counted += length == 4 && taken == 4 ? 2 : 1;
    }
    return pos;
}

[[nodiscard]] bool emitNarrow(Sink& sink, const Spec& spec, const char* text) {
    if (text == nullptr) return emitWide(sink, spec, nullptr);
    std::size_t bytes = spec.precision < 0 ? std::strlen(text) : narrowBytesFor(text, spec.precision);
    if (bytes > static_cast<std::size_t>(INT_MAX)) return false;
    std::size_t length = 0;
    ScratchUnits scratch;
    const char16_t* units = u"";
    if (bytes > 0) {
        int needed = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes), nullptr, 0);
        if (needed <= 0) return false;
        char16_t* converted = scratch.get(static_cast<std::size_t>(needed));
        if (converted == nullptr) return false;
        int got = MultiByteToWideChar(CP_UTF8, 0, text, static_cast<int>(bytes), converted, needed);
        if (got <= 0) return false;
        units = converted;
        length = cutAt(converted, static_cast<std::size_t>(got), spec.precision);
    }
    padded(sink, spec, length, [&] {
        for (std::size_t i = 0; i < length; ++i) sink.put(units[i]);
    });
    return true;
}

char16_t narrowCharToUnit(int value) {
    unsigned char byte = static_cast<unsigned char>(value);
    return byte < 0x80 ? byte : u'\xFFFD';
}

// Builds "%[flags][width][.precision]<length><conversion>" for the narrow printf.
void buildNarrowSpec(char* out, const Spec& spec, const char* length, char conversion) {
    char* p = out;
    *p++ = '%';
    if (spec.left) *p++ = '-';
    if (spec.plus) *p++ = '+';
    if (spec.space) *p++ = ' ';
    if (spec.alt) *p++ = '#';
    if (spec.zero) *p++ = '0';
    if (spec.width > 0) p += std::sprintf(p, "%d", spec.width);
    if (spec.precision >= 0) p += std::sprintf(p, ".%d", spec.precision);
    while (*length != 0) *p++ = *length++;
    *p++ = conversion;
    *p = '\0';
}

// Formats one numeric value with the C library and copies it out as units;
// `radix`, when not 0, replaces the locale's decimal point.
template <typename T>
[[nodiscard]] bool emitNumber(Sink& sink, const Spec& spec, const char* length, char conversion, T value, char radix) {
    char narrowSpec[64];
    buildNarrowSpec(narrowSpec, spec, length, conversion);
    std::string_view localeRadix;
    if (radix != 0) localeRadix = nl_langinfo(RADIXCHAR);
    return formatTextArgs<128>(
        [&](const char* text, std::size_t n) {
            std::string_view printed(text, n);
            for (std::size_t i = 0; i < printed.size(); ++i) {
                if (!localeRadix.empty() && printed.substr(i, localeRadix.size()) == localeRadix) {
                    sink.put(static_cast<unsigned char>(radix));
                    i += localeRadix.size() - 1;
                    continue;
                }
                // The C library prints ASCII here, except in a locale's radix or
                // grouping characters, which are passed on byte by byte.
                sink.put(static_cast<unsigned char>(printed[i]));
            }
        },
        narrowSpec, value);
}

[[nodiscard]] bool emitSigned(Sink& sink, const Spec& spec, char conversion, Args& args) {
    long long value = 0;
    switch (spec.size) {
        case Size::Default:
        case Size::Long32: value = va_arg(args.ap, int); break;
        case Size::Char: value = static_cast<signed char>(va_arg(args.ap, int)); break;
        case Size::Short: value = static_cast<short>(va_arg(args.ap, int)); break;
        case Size::Long64:
        case Size::LongDouble: value = va_arg(args.ap, long long); break;
        case Size::Pointer: value = va_arg(args.ap, long); break;
        case Size::Wide: return false;
    }
    return emitNumber(sink, spec, "ll", conversion, value, 0);
}

[[nodiscard]] bool emitUnsigned(Sink& sink, const Spec& spec, char conversion, Args& args) {
    unsigned long long value = 0;
    switch (spec.size) {
        case Size::Default:
        case Size::Long32: value = va_arg(args.ap, unsigned); break;
        case Size::Char: value = static_cast<unsigned char>(va_arg(args.ap, int)); break;
        case Size::Short: value = static_cast<unsigned short>(va_arg(args.ap, int)); break;
        case Size::Long64:
        case Size::LongDouble: value = va_arg(args.ap, unsigned long long); break;
        case Size::Pointer: value = va_arg(args.ap, unsigned long); break;
        case Size::Wide: return false;
    }
    return emitNumber(sink, spec, "ll", conversion, value, 0);
}

[[nodiscard]] bool emitFloating(Sink& sink, const Spec& spec, char conversion, Args& args, char radix) {
    switch (spec.size) {
        case Size::Default:
        case Size::Long32: return emitNumber(sink, spec, "", conversion, va_arg(args.ap, double), radix);
        case Size::LongDouble:
            return emitNumber(sink, spec, "L", conversion, va_arg(args.ap, long double), radix);
        default: return false;
    }
}

[[nodiscard]] bool emitPointer(Sink& sink, Spec spec, Args& args) {
    if (spec.size != Size::Default) return false;
    auto value = reinterpret_cast<std::uintptr_t>(va_arg(args.ap, void*));
    if (spec.precision < 0) spec.precision = 16;
    spec.alt = false;
    return emitNumber(sink, spec, "ll", 'X', static_cast<unsigned long long>(value), 0);
}

// Parses the flags, width, precision and size after '%'.
[[nodiscard]] bool parseSpec(const char16_t*& p, Spec& spec, Args& args) {
    for (;; ++p) {
        if (*p == u'-') spec.left = true;
        else if (*p == u'+') spec.plus = true;
        else if (*p == u' ') spec.space = true;
        else if (*p == u'#') spec.alt = true;
        else if (*p == u'0') spec.zero = true;
        else break;
    }
    if (*p == u'*') {
        ++p;
        int width = va_arg(args.ap, int);
        if (width < 0) {
            if (width == INT_MIN) return false;
            spec.left = true;
            width = -width;
        }
        spec.width = width;
    } else if (!readNumber(p, spec.width)) {
        return false;
    }
    if (*p == u'.') {
        ++p;
        if (*p == u'*') {
            ++p;
            int precision = va_arg(args.ap, int);
            spec.precision = precision < 0 ? -1 : precision;
        } else if (!readNumber(p, spec.precision)) {
            return false;
        }
    }
    switch (*p) {
        case u'h':
            ++p;
            spec.size = Size::Short;
            if (*p == u'h') {
                ++p;
                spec.size = Size::Char;
            }
            break;
        case u'l':
            ++p;
            spec.size = Size::Long32;
            if (*p == u'l') {
                ++p;
                spec.size = Size::Long64;
            }
            break;
        case u'L': ++p; spec.size = Size::LongDouble; break;
        case u'w': ++p; spec.size = Size::Wide; break;
        case u'z':
        case u't':
        case u'j': ++p; spec.size = Size::Pointer; break;
        case u'I':
            ++p;
            if (p[0] == u'6' && p[1] == u'4') {
                p += 2;
                spec.size = Size::Long64;
            } else if (p[0] == u'3' && p[1] == u'2') {
                p += 2;
                spec.size = Size::Long32;
            } else {
                spec.size = Size::Pointer;
            }
            break;
        default: break;
    }
    return true;
}

// 'true' for the 16-bit form of %s/%c, 'false' for the narrow form; the
// unmodified upper-case letters are the narrow ones.
[[nodiscard]] bool wideForm(const Spec& spec, bool upperCase, bool& ok) {
    ok = true;
    switch (spec.size) {
        case Size::Default: return !upperCase;
        case Size::Short: return false;
        case Size::Long32:
        case Size::Wide: return true;
        default: ok = false; return false;
    }
}

// The whole engine: the units of the text go to the sink; false on a format
// error.
[[nodiscard]] bool formatTo(Sink& sink, const char16_t* format, Args& args, char radix) {
    if (format == nullptr) return false;
    for (const char16_t* p = format; *p != 0; ++p) {
        if (*p != u'%') {
            sink.put(*p);
            continue;
        }
        ++p;
        Spec spec;
        if (!parseSpec(p, spec, args)) return false;
        char16_t conversion = *p;
        bool ok = true;
        switch (conversion) {
            case u'%': sink.put(u'%'); break;
            case u'd':
            case u'i': ok = emitSigned(sink, spec, static_cast<char>(conversion), args); break;
            case u'u':
            case u'o':
            case u'x':
            case u'X': ok = emitUnsigned(sink, spec, static_cast<char>(conversion), args); break;
            case u'e':
            case u'E':
            case u'f':
            case u'F':
            case u'g':
            case u'G':
            case u'a':
            case u'A': ok = emitFloating(sink, spec, static_cast<char>(conversion), args, radix); break;
            case u'p': ok = emitPointer(sink, spec, args); break;
            case u's':
            case u'S': {
                bool wide = wideForm(spec, conversion == u'S', ok);
                if (!ok) break;
                if (wide) ok = emitWide(sink, spec, va_arg(args.ap, const char16_t*));
                else ok = emitNarrow(sink, spec, va_arg(args.ap, const char*));
                break;
            }
            case u'c':
            case u'C': {
                bool wide = wideForm(spec, conversion == u'C', ok);
                if (!ok) break;
                int value = va_arg(args.ap, int);
                char16_t unit = wide ? static_cast<char16_t>(value) : narrowCharToUnit(value);
                padded(sink, spec, 1, [&] { sink.put(unit); });
                break;
            }
            default: return false;  // %n, an unknown letter or the end of the format
        }
        if (!ok) return false;
    }
    return true;
}

int run(Sink& sink, const char16_t* format, std::va_list args, char radix) {
    Args copy;
    va_copy(copy.ap, args);
    bool ok = formatTo(sink, format, copy, radix);
    va_end(copy.ap);
    if (!ok || sink.count > static_cast<std::size_t>(INT_MAX)) return -1;
    return static_cast<int>(sink.count);
}

}  // namespace

int formatWide(char16_t* buffer, std::size_t units, const char16_t* format, std::va_list args) {
    if (buffer == nullptr) units = 0;
    Sink sink{buffer, units > 0 ? units - 1 : 0};
    int n = run(sink, format, args, 0);
    if (units > 0) buffer[sink.count < sink.room ? sink.count : sink.room] = 0;
    return n;
}

int formatWidePrintf(char16_t* buffer, std::size_t units, const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = formatWide(buffer, units, format, args);
    va_end(args);
    return n;
}

int formatWideLegacy(char16_t* buffer, std::size_t units, const char16_t* format, std::va_list args) {
    if (buffer == nullptr) units = 0;
    Sink sink{buffer, units};
    int n = run(sink, format, args, 0);
    if (n < 0 || sink.count > units) return -1;
    if (sink.count < units) buffer[sink.count] = 0;
    return n;
}

int swprintfUserLocale(char16_t* buffer, std::size_t size, const char16_t* format, ...) {
    std::va_list args;
    va_start(args, format);
    int n = vswprintfUserLocale(buffer, size, format, args);
    va_end(args);
    return n;
}

int vswprintfUserLocale(char16_t* buffer, std::size_t size, const char16_t* format, std::va_list args) {
    if (buffer == nullptr || size == 0) return -1;
    // Only this thread's locale changes, and only for the call.
    _locale_t user = plat::win32::createNumericLocale("");
    locale_t previous = nullptr;
    char radix = 0;
    if (user != nullptr) {
        previous = uselocale(user);
        radix = plat::win32::decimalPointOf(user);
    }
    Sink sink{buffer, size - 1};
    int n = run(sink, format, args, radix);
    if (user != nullptr) {
        uselocale(previous);
        plat::win32::freeNumericLocale(user);
    }
    buffer[sink.count < sink.room ? sink.count : sink.room] = 0;
    if (n < 0 || sink.count > sink.room) return -1;
    return n;
}

double wcstod16(const char16_t* text, const char16_t** end) {
    if (end != nullptr) *end = text;
    if (text == nullptr) return 0.0;
    // strtod sees only characters that can belong to a number (leading blanks,
    // sign, digits, radix, exponent, hexadecimal, inf/nan forms); the copy is
    // one byte per unit, so the end maps back one to one.
    std::size_t n = 0;
    while (text[n] != 0 && text[n] < 0x80 && std::isspace(static_cast<unsigned char>(text[n]))) ++n;
    while (text[n] != 0 && text[n] < 0x80 &&
           (std::isalnum(static_cast<unsigned char>(text[n])) ||
            std::strchr("+-.,_()", static_cast<char>(text[n])) != nullptr))
        ++n;
    ScratchBytes scratch;
    char* narrow = scratch.get(n + 1);
    if (narrow == nullptr) return 0.0;
    for (std::size_t i = 0; i < n; ++i) narrow[i] = static_cast<char>(text[i]);
    narrow[n] = '\0';
    char* stop = nullptr;
    double value = std::strtod(narrow, &stop);
    if (end != nullptr) *end = text + (stop - narrow);
    return value;
}
