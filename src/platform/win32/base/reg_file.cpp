// Reader of registry export files (.reg): the "Windows Registry Editor
// Version 5.00" form in UTF-16LE or UTF-8, and the older "REGEDIT4".
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/win32/base/registry.h"
#include "platform/win32/base/text_conversion.h"

namespace plat::win32 {
namespace {

constexpr std::size_t kMaxFileBytes = 64u << 20;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool startsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != prefix[i]) return false;
    }
    return true;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to 8 hexadecimal digits and nothing else.
bool parseHex32(std::string_view s, DWORD& out) {
    if (s.empty() || s.size() > 8) return false;
    DWORD v = 0;
    for (char c : s) {
        int d = hexDigit(c);
        if (d < 0) return false;
        v = (v << 4) | static_cast<DWORD>(d);
    }
    out = v;
    return true;
}

struct RootName {
    std::string_view name;
    HKEY root;
    unsigned bit;
};

bool findRoot(std::string_view name, HKEY& root, unsigned& bit) {
    static const RootName kRoots[] = {
        {"hkey_classes_root", HKEY_CLASSES_ROOT, kClassesRootBit},
        {"hkcr", HKEY_CLASSES_ROOT, kClassesRootBit},
        {"hkey_current_user", HKEY_CURRENT_USER, kCurrentUserBit},
        {"hkcu", HKEY_CURRENT_USER, kCurrentUserBit},
        {"hkey_local_machine", HKEY_LOCAL_MACHINE, kLocalMachineBit},
        {"hklm", HKEY_LOCAL_MACHINE, kLocalMachineBit},
    };
    for (const RootName& r : kRoots) {
        if (name.size() == r.name.size() && startsWithNoCase(name, r.name)) {
            root = r.root;
            bit = r.bit;
            return true;
        }
    }
    return false;
}

// A quoted text at the start of s with the escapes \\ and \"; any other
// backslash stays as written. rest is what follows the closing quote.
bool parseQuoted(std::string_view s, std::string& out, std::string_view& rest) {
    if (s.empty() || s.front() != '"') return false;
    out.clear();
    for (std::size_t i = 1; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') {
            rest = s.substr(i + 1);
            return true;
        }
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"')) {
            out.push_back(s[++i]);
        } else {
            out.push_back(c);
        }
    }
    return false;
}

// "bb,bb,..." with blanks around the items; a trailing comma is allowed.
bool parseHexBytes(std::string_view s, std::string& out) {
    out.clear();
    s = trim(s);
    if (s.empty()) return true;
    std::size_t i = 0;
    while (true) {
        std::size_t comma = s.find(',', i);
        std::string_view item = trim(s.substr(i, comma == std::string_view::npos ? std::string_view::npos : comma - i));
        bool last = comma == std::string_view::npos;
        if (item.empty()) return last && !out.empty();
        if (item.size() > 2) return false;
        int value = 0;
        for (char c : item) {
            int d = hexDigit(c);
            if (d < 0) return false;
            value = value * 16 + d;
        }
        out.push_back(static_cast<char>(value));
        if (last) return true;
        i = comma + 1;
        if (i == s.size()) return true;  // trailing comma
    }
}

// The UTF-16LE units of bytes; an odd last byte is left out.
std::u16string littleEndianUnits(std::string_view bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i)
        units[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                         (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
    return units;
}

// UTF-16LE bytes of a text value, converted to the UTF-8 the A calls give.
bool utf16BytesToUtf8(const std::string& bytes, DWORD type, std::string& out) {
    if (bytes.size() % 2 != 0) return false;
    std::u16string units = littleEndianUnits(bytes);
    if (type != REG_MULTI_SZ) {
        std::size_t zero = units.find(u'\0');
        if (zero != std::u16string::npos) units.resize(zero);
    }
    out = plat::utf16ToUtf8(units);
    return true;
}

class RegParser {
public:
    RegParser(RegistryStore& store, unsigned roots, RegFileReport& report)
        : store_(store), roots_(roots), report_(report) {}

    // False stops the reading: the report then says why.
    bool line(std::string_view text, int number) {
        std::string_view s = trim(text);
        if (s.empty()) return true;
        if (!sawHeader_) {
            if (s == "Windows Registry Editor Version 5.00" || s == "REGEDIT4") {
                sawHeader_ = true;
                return true;
            }
            return fail(number, "the first line is not \"Windows Registry Editor Version 5.00\"");
        }
        if (s.front() == ';') return true;
        if (s.front() == '[') return key(s, number);
        if (s.front() == '"' || s.front() == '@') return value(s, number);
        return fail(number, "not a key, a value or a comment");
    }

private:
    enum class Current { None, Active, Ignored };

    bool fail(int number, std::string problem) {
        report_.complete = false;
        report_.line = number;
        report_.problem = std::move(problem);
        return false;
    }

    bool key(std::string_view s, int number) {
        if (s.back() != ']') return fail(number, "a key line must end with ']'");
        std::string_view inner = s.substr(1, s.size() - 2);
        bool remove = !inner.empty() && inner.front() == '-';
        if (remove) inner.remove_prefix(1);
        std::size_t slash = inner.find('\\');
        std::string_view rootName = inner.substr(0, slash);
        std::string_view path = slash == std::string_view::npos ? std::string_view() : inner.substr(slash + 1);
        HKEY root = nullptr;
        unsigned bit = 0;
        if (!findRoot(rootName, root, bit)) return fail(number, "unknown root key \"" + std::string(rootName) + "\"");
        if ((roots_ & bit) == 0) {
            if (report_.skippedKeyLine == 0) {
                report_.skippedKeyLine = number;
                report_.skippedKeyName = std::string(inner);
            }
            current_ = Current::Ignored;
            return true;
        }
        if (remove) {
            store_.removeKey(root, path);
            current_ = Current::Ignored;  // values after a removed key are not stored
            return true;
        }
        store_.createKey(root, path);
        root_ = root;
        path_ = std::string(path);
        current_ = Current::Active;
        return true;
    }

    bool value(std::string_view s, int number) {
        if (current_ == Current::None) return fail(number, "a value before the first key");
        std::string name;
        std::string_view rest;
        if (s.front() == '@') {
            rest = s.substr(1);
        } else if (!parseQuoted(s, name, rest)) {
            return fail(number, "the value name has no closing quote");
        }
        rest = trim(rest);
        if (rest.empty() || rest.front() != '=') return fail(number, "'=' expected after the value name");
        rest = trim(rest.substr(1));

        DWORD type = REG_NONE;
        std::string data;
        bool removeValue = false;
        if (rest == "-") {
            removeValue = true;
        } else if (!rest.empty() && rest.front() == '"') {
            std::string_view after;
            if (!parseQuoted(rest, data, after)) return fail(number, "the text has no closing quote");
            if (!trim(after).empty()) return fail(number, "text after the closing quote");
            type = REG_SZ;
        } else if (startsWithNoCase(rest, "dword:")) {
            DWORD v = 0;
            if (!parseHex32(trim(rest.substr(6)), v)) return fail(number, "dword: needs 1 to 8 hexadecimal digits");
            type = REG_DWORD;
            const char bytes[4] = {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF),
                                   static_cast<char>((v >> 16) & 0xFF), static_cast<char>((v >> 24) & 0xFF)};
            data.assign(bytes, 4);
        } else if (startsWithNoCase(rest, "hex")) {
            std::string_view form = rest.substr(3);
            type = REG_BINARY;
            if (!form.empty() && form.front() == '(') {
                std::size_t close = form.find(')');
                if (close == std::string_view::npos || !parseHex32(form.substr(1, close - 1), type))
                    return fail(number, "hex(n): needs a hexadecimal type number");
                form = form.substr(close + 1);
            }
            if (form.empty() || form.front() != ':') return fail(number, "':' expected after hex");
            std::string bytes;
            if (!parseHexBytes(form.substr(1), bytes)) return fail(number, "hex data must be bytes like 0a,ff,...");
            if (type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ) {
                if (!utf16BytesToUtf8(bytes, type, data)) return fail(number, "UTF-16 text data with an odd byte count");
            } else {
                data = std::move(bytes);
            }
        } else {
            return fail(number, "unknown value data");
        }

        if (current_ == Current::Ignored) return true;
        if (removeValue) {
            store_.remove(root_, path_, name);
        } else {
            store_.setValue(root_, path_, name, type, data);
        }
        return true;
    }

    RegistryStore& store_;
    unsigned roots_;
    RegFileReport& report_;
    bool sawHeader_ = false;
    Current current_ = Current::None;
    HKEY root_ = nullptr;
    std::string path_;
};

// The file's bytes as UTF-8 text; false (with the report filled) for an
// encoding that is not read at all.
bool decodeText(std::string_view bytes, std::string& text, bool& halfUnit, RegFileReport& report) {
    halfUnit = false;
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE) {
        bytes.remove_prefix(2);
        halfUnit = bytes.size() % 2 != 0;
        text = plat::utf16ToUtf8(littleEndianUnits(bytes));
        return true;
    }
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF) {
        report.complete = false;
        report.line = 1;
        report.problem = "UTF-16 big-endian text is not read; save it as UTF-16LE or UTF-8";
        return false;
    }
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    text.assign(bytes);
    return true;
}

}  // namespace

RegFileReport RegistryStore::loadText(std::string_view bytes, unsigned roots) {
    RegFileReport report;
    std::string text;
    bool halfUnit = false;
    if (!decodeText(bytes, text, halfUnit, report)) return report;

    std::lock_guard<std::recursive_mutex> guard(mutex_);
    RegParser parser(*this, roots, report);
    std::string logical;
    int logicalLine = 0;
    int number = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string_view physical(text.data() + at, end - at);
        at = end + 1;
        ++number;
        if (logical.empty()) {
            logicalLine = number;
        } else {
            physical = trim(physical);  // the indent of a continued line
        }
        logical.append(physical);
        while (!logical.empty() && isBlank(logical.back())) logical.pop_back();
        if (!logical.empty() && logical.back() == '\\') {
            logical.pop_back();
            if (at < text.size()) continue;
        }
        if (!parser.line(logical, logicalLine)) return report;
        logical.clear();
    }
    if (halfUnit) {
        report.complete = false;
        report.line = number;
        report.problem = "the UTF-16 text ends in half a character";
    }
    return report;
}

RegFileReport RegistryStore::loadFile(const std::string& path, unsigned roots) {
    RegFileReport report;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR) return report;  // no file, no settings
        report.complete = false;
        report.problem = std::string("cannot be read: ") + std::strerror(errno);
    } else {
        std::string bytes;
        char chunk[16384];
        std::size_t n = 0;
        while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            if (bytes.size() + n > kMaxFileBytes) break;
            bytes.append(chunk, n);
        }
        bool readError = std::ferror(file) != 0;
        bool tooLarge = n > 0;
        std::fclose(file);
        if (readError) {
            report.complete = false;
            report.problem = "cannot be read";
        } else if (tooLarge) {
            report.complete = false;
            report.problem = "is larger than 64 MiB and is not read";
        } else {
            report = loadText(bytes, roots);
        }
    }
    if (!report.complete) {
        if (report.line > 0) {
            std::fprintf(stderr, "gunwale: registry file %s, line %d: %s; the rest of the file is not read\n",
                         path.c_str(), report.line, report.problem.c_str());
        } else {
            std::fprintf(stderr, "gunwale: registry file %s %s\n", path.c_str(), report.problem.c_str());
        }
    }
    if (report.skippedKeyLine > 0) {
        std::fprintf(stderr, "gunwale: registry file %s, line %d: [%s] is skipped: this file holds only %s\n",
                     path.c_str(), report.skippedKeyLine, report.skippedKeyName.c_str(),
                     (roots & kCurrentUserBit) != 0 ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE and HKEY_CLASSES_ROOT");
    }
    return report;
}

}  // namespace plat::win32
