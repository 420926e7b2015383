/*
 * Puts a text into a control and checks whether it fits the client area in the control's own font,
 * on one line or wrapped. Negative result codes mean it does not fit, the others that it does. The
 * text is set either way; a misfit only changes the return value and, if logging is on, writes a
 * warning line. One shared checker holds the language, which decides where lines may break, and
 * the log settings.
 */
#include "common/ui/text_fit/text_fit.h"

#include <algorithm>

#include "common/ui/translation/translation_catalogue.h"
#include "platform/gdi/gdi.h"

namespace {

std::string utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // Joins a surrogate pair into one code point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 =
        // 0x1F600, written as F0 9F 98 80. The length test keeps a high surrogate at the end from
        // reading past the text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Text extents in the control's font on a DC of the control.
class Measurer {
public:
    explicit Measurer(HWND control) : control_(control), dc_(GetDC(control)) {
        // A control that uses the system font answers with null; the DC then keeps the font it
        // came with.
        if (auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(control, WM_GETFONT, 0, 0)))
            old_ = SelectObject(dc_, font);
    }
    ~Measurer() {
        // The previous font goes back in before the DC is released, so the control's font is no
        // longer selected there.
        if (old_ != nullptr) SelectObject(dc_, old_);
        ReleaseDC(control_, dc_);
    }
    // A copy would release the same DC a second time.
    Measurer(const Measurer&) = delete;
    Measurer& operator=(const Measurer&) = delete;

    SIZE extent(const std::u16string& text) const {
        SIZE size{0, 0};
        GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size);
        return size;
    }

private:
    HWND control_;
    HDC dc_;
    HGDIOBJ old_ = nullptr;
};

}  // namespace

GlobalObject<TextFitChecker>& textFitCheckerObject() {
    static GlobalObject<TextFitChecker> object;
    return object;
}

TextFitChecker& textFitChecker() { return textFitCheckerObject().get(); }

void TextFitChecker::configure(const TextFitLogSettings& settings) {
    logFlags_ = settings.logFlags;
    logStream_ = settings.logStream;
}

void TextFitChecker::setLanguage(const std::u16string& language) { language_ = language; }

const char* TextFitChecker::warningWord(int code) {
    switch (code) {
        case kExceedSingleLine: return "EXCEED_SINGLELINE";
        case kExceedSingleLineHeight: return "EXCEED_SINGLELINE_HEIGHT";
        case kExceedWordSize: return "EXCEED_WORD_SIZE";
        case kExceedMultiLine: return "EXCEED_MULTILINE";
        default: return "";
    }
}

// Returns the next piece and advances p; an empty result means the end. The break character stays
// with its piece, so "ab cd" gives "ab " and "cd", and joining the pieces restores the text. For
// the languages below, each UTF-16 unit is its own piece.
std::u16string TextFitChecker::nextWord(const std::u16string& text, std::size_t& p) const {
    if (p >= text.size()) return {};
    const bool perCharacter = language_ == u"ja" || language_ == u"zh" || language_ == u"zh-tw";
    const std::size_t start = p;
    if (perCharacter) {
        ++p;
    } else {
        while (p < text.size()) {
            const char16_t c = text[p++];
            if (c == u' ' || c == u'\u0E32' || c == u'\u0E07') break;
        }
    }
    return text.substr(start, p - start);
}

int TextFitChecker::measure(HWND control, const std::u16string& text, SIZE* measured) const {
    Measurer m(control);
    const SIZE whole = m.extent(text);
    RECT client{};
    GetClientRect(control, &client);
    const int W = client.right - client.left, H = client.bottom - client.top;
    auto result = [&](int code, int width, int height) {
        if (measured != nullptr) *measured = {width, height};
        return code;
    };
    // Both comparisons are strict, so a text exactly as wide as the control goes on to the later
    // tests.
    if (whole.cx < W && whole.cy < H) return result(kFitsOneLine, whole.cx, whole.cy);
    // A zero text height ends here, as the division below could not take it.
    if (whole.cy == 0) return result(kFitsOneLine, whole.cx, whole.cy);
    const int lines = H / whole.cy;
    if (lines == 0) return result(kExceedSingleLineHeight, whole.cx, whole.cy);
    if (lines == 1 && whole.cx > W) return result(kExceedSingleLine, whole.cx, whole.cy);

    // Fills lines greedily. With a width of 100, a height of 40, a line height of 16 and words 60,
    // 50 and 30 wide, 60 + 50 is too much, so a second line starts and takes 50 + 30. That makes
    // two lines, 80 at the widest and 32 high, which fits.
    int n = 0, widest = 0, code = kFitsWrapped;
    std::u16string current;
    std::size_t p = 0;
    for (;;) {
        const int w = current.empty() ? 0 : static_cast<int>(m.extent(current).cx);
        // Measured at the top of the loop so that the last line is counted too, before the empty
        // word ends it.
        widest = std::max(widest, w);
        if (w > W) code = kExceedWordSize;
        const std::u16string word = nextWord(text, p);
        if (word.empty()) break;
        if (m.extent(current + word).cx > W) {
            ++n;
            current = word;
        } else {
            current += word;
        }
    }
    const int count = n + (current.empty() ? 0 : 1);
    const int height = count * whole.cy;
    // Too many lines outranks a word that is too wide when both occur.
    return result(height > H ? kExceedMultiLine : code, widest, height);
}

bool TextFitChecker::setTextChecked(HWND control, const std::u16string& text, const char* id, const char* file,
                                    int line) {
    SetWindowTextW(control, text.c_str());
    SIZE size{0, 0};
    const int code = measure(control, text, &size);
    // Looked up once and then kept, unless setLanguage has already supplied a language.
    if (language_.empty()) {
        const std::string code8 = translationLanguageCode();
        language_.assign(code8.begin(), code8.end());
    }
    if (code >= 0) return true;
    // All the bits of the mask must be set; a partial match logs nothing.
    if ((logFlags_ & kTextFitLogBits) == kTextFitLogBits && logStream_ != nullptr) {
        *logStream_ << (file != nullptr ? file : "") << ':' << line << " Warning " << warningWord(code) << ' '
                    << utf8(language_) << ": " << (id != nullptr ? id : "") << '(' << size.cx << ',' << size.cy
                    << "): " << utf8(text) << '\n';
        logStream_->flush();
    }
    return false;
}
