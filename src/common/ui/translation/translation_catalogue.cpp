/*
 * Holds one map per context from English source text to translation, filled by a small line-based
 * tag scanner. loadTranslations settles the language, drops what another language left and opens
 * the file; readTranslations then gathers names, sources and translations and stores a pair at
 * each translation. The scanner works on raw UTF-8 bytes, and storePair decodes entities and
 * converts to UTF-16 only afterwards. tr searches by context and then by text, and falls back to
 * the caller's pointer.
 */
#include "common/ui/translation/translation_catalogue.h"
#include "common/ui/translation/translation_catalogue_testing.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>

namespace {

// A context's texts, ordered by unsigned 16-bit units (std::u16string's
// order).
using ContextTexts = std::map<std::u16string, std::u16string>;

// The language code sits beside the texts because loadTranslations compares against it to skip a
// repeated load. The transparent std::less<> lets tr search with a string_view instead of building
// a std::string for each lookup.
struct Catalogue {
    char languageCode[kLanguageCodeMax + 1] = {};
    // Ordered by unsigned bytes.
    std::map<std::string, ContextTexts, std::less<>> contexts;
};

// The local static is built on first use, so a call made while other global objects are being
// constructed still finds a ready catalogue.
Catalogue& catalogue() {
    static Catalogue instance;
    return instance;
}

// A multi-line text grows over further lines only while it is at most this
// long.
constexpr std::size_t kContinuationLimit = 768;

// The code becomes part of a file name, so separators, dots and blanks are refused, as is an empty
// code.
bool isPlainLanguageCode(std::string_view code) {
    if (code.empty() || code.size() > 16) return false;
    for (char c : code) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

// Appends one code point as one to four bytes; zero, surrogates and values above 0x10FFFF become
// U+FFFD. For example 0xE9 takes the two-byte branch: 0xC0 | 3 gives 0xC3 and 0x80 | 0x29 gives
// 0xA9.
void appendUtf8(std::string& out, unsigned long cp) {
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes the predefined entities and numeric character references in one
// pass; anything else after '&' stays as written.
std::string unescape(std::string_view text) {
    // Each name includes its semicolon, so an "&lt" without one does not match and is copied as it
    // stands.
    static constexpr struct {
        std::string_view name;
        char c;
    } entities[] = {{"lt;", '<'}, {"gt;", '>'}, {"amp;", '&'}, {"quot;", '"'}, {"apos;", '\''}};
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '&') {
            out += text[i++];
            continue;
        }
        const std::string_view rest = text.substr(i + 1);
        bool done = false;
        for (const auto& e : entities) {
            if (rest.substr(0, e.name.size()) == e.name) {
                out += e.c;
                // Stepping over the whole entity keeps its result from being decoded again:
                // "&amp;lt;" becomes "&lt;", not "<".
                i += 1 + e.name.size();
                done = true;
                break;
            }
        }
        if (!done && !rest.empty() && rest[0] == '#') {
            const bool hex = rest.size() > 1 && (rest[1] == 'x' || rest[1] == 'X');
            std::size_t j = hex ? 2 : 1;
            unsigned long cp = 0;
            std::size_t digits = 0;
            // Eight digits at most keep cp within 32 bits, even for hexadecimal. With a ninth
            // digit the character at j is not ';', so the reference stays as written.
            while (j < rest.size() && digits < 8) {
                const char c = rest[j];
                int v = -1;
                if (c >= '0' && c <= '9') v = c - '0';
                else if (hex && c >= 'a' && c <= 'f') v = c - 'a' + 10;
                else if (hex && c >= 'A' && c <= 'F') v = c - 'A' + 10;
                if (v < 0) break;
                cp = cp * (hex ? 16 : 10) + static_cast<unsigned long>(v);
                ++j;
                ++digits;
            }
            if (digits > 0 && j < rest.size() && rest[j] == ';') {
                appendUtf8(out, cp);
                // Skips '&', the j characters of '#', optional 'x' and digits, and the ';'. For
                // "&#65;" j is 3, so i moves on by 5.
                i += 1 + j + 1;
                done = true;
            }
        }
        if (!done) out += text[i++];
    }
    return out;
}

// Reads whole lines; a "\r" before the line end is dropped.
class LineReader {
public:
    explicit LineReader(std::FILE* file) : file_(file) {}

    // A last line without a line end is still delivered; false means that nothing more could be
    // read. The '\n' stays in the line, so a text running over several lines keeps its breaks.
    bool next(std::string& line) {
        line.clear();
        // An int keeps the byte 0xFF distinct from EOF.
        int c;
        while ((c = std::fgetc(file_)) != EOF) {
            line += static_cast<char>(c);
            if (c == '\n') break;
        }
        if (line.empty()) return false;
        if (line.size() >= 2 && line[line.size() - 2] == '\r' && line.back() == '\n') line.erase(line.size() - 2, 1);
        return true;
    }

private:
    std::FILE* file_;
};

enum class Tag { kName, kSource, kTranslation, kOther };

// A keyword counts only as the whole tag name, with attributes or the end of
// the tag after it ("translatorcomment" is not "translation").
Tag tagOf(std::string_view line, std::size_t nameStart) {
    const std::string_view rest = line.substr(nameStart);
    auto is = [&](std::string_view word) {
        if (rest.substr(0, word.size()) != word) return false;
        if (rest.size() == word.size()) return false;
        const char after = rest[word.size()];
        return after == '>' || after == ' ' || after == '\t' || after == '\n' || after == '\r';
    };
    // A closing tag starts with '/', matches none of the words and ends up as kOther, which the
    // scanner steps over.
    if (is("name")) return Tag::kName;
    if (is("source")) return Tag::kSource;
    if (is("translation")) return Tag::kTranslation;
    return Tag::kOther;
}

// Decoding waits until here so that a decoded '<' cannot be taken for the start of a tag. A later
// pair with the same source replaces the earlier one.
void storePair(ContextTexts& texts, const std::string& source, const std::string& translation) {
    texts[plat::utf8ToUtf16(unescape(source))] = plat::utf8ToUtf16(unescape(translation));
}

}  // namespace

bool readTranslationFile(const char* path) {
    // Binary mode hands over the bytes unchanged; LineReader deals with "\r\n" itself.
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    readTranslations(file);
    std::fclose(file);
    return true;
}

// Between tags the scan remembers the context last named, the last source text and, in pos, where
// to go on in the current line. A translation that comes before the first name has no context and
// is dropped.
void readTranslations(std::FILE* file) {
    Catalogue& cat = catalogue();
    LineReader reader(file);
    ContextTexts* current = nullptr;
    std::string source;
    std::string line;
    bool haveLine = reader.next(line);
    std::size_t pos = 0;
    while (haveLine) {
        const std::size_t open = line.find('<', pos);
        const std::size_t close = open == std::string::npos ? std::string::npos : line.find('>', open);
        if (close == std::string::npos || line[close - 1] == '/') {
            // No complete tag here, or a self-closing one: the rest of the
            // line is passed over.
            haveLine = reader.next(line);
            pos = 0;
            continue;
        }
        const Tag tag = tagOf(line, open + 1);
        if (tag == Tag::kOther) {
            pos = open + 1;
            continue;
        }
        const std::size_t textStart = close + 1;
        std::size_t end = line.find('<', textStart);
        if (tag == Tag::kName) {
            const std::string_view name =
                std::string_view(line).substr(textStart, (end == std::string::npos ? line.size() : end) - textStart);
            const std::string key = name.size() <= kContextNameMax ? std::string(name) : std::string();
            // Map entries do not move when others are added, so this pointer stays good for the
            // rest of the file. A repeated context name adds to the texts it already has.
            current = &cat.contexts[key];
            pos = end == std::string::npos ? line.size() : end;
            continue;
        }
        // A source or translation: on this line up to '<', or over further
        // lines while the text is short enough.
        const bool emptyOnFirstLine = end == textStart;
        std::string text = line.substr(textStart, (end == std::string::npos ? line.size() : end) - textStart);
        // The length is tested before each further line, so the last one may carry the text past
        // the limit: 700 bytes plus a line of 500 make 1200, which ends the loop and is then cut
        // to 1023.
        while (end == std::string::npos && text.size() <= kContinuationLimit) {
            if (!reader.next(line)) {
                haveLine = false;
                break;
            }
            end = line.find('<');
            text.append(line, 0, end == std::string::npos ? line.size() : end);
        }
        if (text.size() > kTranslationTextMax) text.resize(kTranslationTextMax);
        // An empty translation, with '<' directly behind its opening tag, is not stored, so tr
        // goes on returning the source text for it.
        if (tag == Tag::kSource) {
            source = std::move(text);
        } else if (!emptyOnFirstLine && current != nullptr) {
            storePair(*current, source, text);
        }
        if (!haveLine) break;
        // line is by now the last line read, so scanning resumes at the tag that ended the text,
        // not on the line where the text began.
        pos = end == std::string::npos ? line.size() : end;
    }
}

void clearTranslations() {
    Catalogue& cat = catalogue();
    cat.contexts.clear();
    cat.languageCode[0] = '\0';
}

void loadTranslations(const char* folder, const char* module, const char* language) {
    Catalogue& cat = catalogue();
    std::string fileLanguage;
    if (language != nullptr && language[0] != '\0') {
        // A call for the language already loaded ends here, whatever folder or module it names.
        if (std::strncmp(language, cat.languageCode, kLanguageCodeMax + 1) == 0) return;
        if (cat.languageCode[0] != '\0') clearTranslations();
        std::snprintf(cat.languageCode, sizeof(cat.languageCode), "%s", language);
        fileLanguage = language;
    } else {
        const char* lang = std::getenv("LANG");
        fileLanguage = lang != nullptr ? std::string(lang) : plat::win32::userIso639Language().substr(0, 63);
        // Cuts the encoding off a locale name: "de_DE.UTF-8" becomes "de_DE".
        fileLanguage = fileLanguage.substr(0, fileLanguage.find('.'));
        if (std::strncmp(fileLanguage.c_str(), cat.languageCode, kLanguageCodeMax + 1) == 0) return;
        if (cat.languageCode[0] != '\0') clearTranslations();
        std::snprintf(cat.languageCode, sizeof(cat.languageCode), "%s", fileLanguage.c_str());
    }
    fileLanguage = fileLanguage.substr(0, fileLanguage.find('.'));
    // The language code is already recorded at this point, so translationLanguageCode reports it
    // even when no file gets read.
    if (!isPlainLanguageCode(fileLanguage)) return;
    const std::string path = std::string(folder != nullptr && folder[0] != '\0' ? folder : ".") + "/" +
                             (module != nullptr ? module : "") + "_" + fileLanguage + ".ts";
    // A path the fixed buffer could not hold would name another file.
    if (path.size() > 1023) return;
    (void)readTranslationFile(path.c_str());  // a missing file leaves the catalogue empty
}

// A miss in either lookup returns the source, so the interface shows English instead of a gap. A
// hit points into the stored string, so a caller that keeps the text beyond a language change has
// to copy it.
LPCWSTR tr(const char* context, LPCWSTR source) {
    if (context == nullptr || source == nullptr) return source;
    const Catalogue& cat = catalogue();
    const auto c = cat.contexts.find(std::string_view(context));
    if (c == cat.contexts.end()) return source;
    const auto t = c->second.find(std::u16string(source));
    return t == c->second.end() ? source : t->second.c_str();
}

const char* translationLanguageCode() { return catalogue().languageCode; }
