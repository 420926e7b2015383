/*
 * Turns the text of an input script into steps and error lines. read() cuts the text into lines,
 * Words splits a line, and readStep() looks the first word up in kCommands and checks the
 * arguments for that kind. A bad line adds an error and reading goes on, so one pass reports the
 * bad lines together. Both public readers share this path; the one for answers also refuses steps
 * that are not box, menu or file.
 */
#include "support/host/input_script.h"

#include <charconv>
#include <cstdio>

#include "platform/win32/ui.h"
#include "platform/win32/win32.h"

namespace pluginhost {

namespace {

constexpr int kCoordinateLimit = 100000;

// '\r' counts as a space, so a file with CRLF line ends reads the same and its empty lines still
// count as blank. '\n' never gets here, since read() cuts the lines at it.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line; rest() gives what follows the first word, as typed.
class Words {
public:
    // Keeps views into the line and copies nothing, so the text must outlive this object. words_
    // and starts_ run in parallel: "click 10 20" gives three words with the starts 0, 6 and 9.
    explicit Words(std::string_view line) : line_(line) {
        std::size_t at = 0;
        while (true) {
            while (at < line.size() && isSpace(line[at])) ++at;
            if (at >= line.size()) break;
            const std::size_t start = at;
            while (at < line.size() && !isSpace(line[at])) ++at;
            words_.push_back(line.substr(start, at - start));
            starts_.push_back(start);
        }
    }
    std::size_t size() const { return words_.size(); }
    std::string_view operator[](std::size_t i) const { return words_[i]; }
    // After the first word and one separator; a trailing '\r' is dropped.
    std::string_view rest() const {
        // Needs at least one word; read() skips blank lines before anything asks. Counting from
        // starts_[0] takes care of an indented line.
        std::size_t at = starts_[0] + words_[0].size();
        // Just one separator goes, so further spaces belong to the text: "type", two spaces and
        // "hi" give " hi". When the line ends with the first word there is nothing to skip, and
        // the result is empty.
        if (at < line_.size()) ++at;
        std::string_view text = line_.substr(at);
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        return text;
    }

private:
    std::string_view line_;
    std::vector<std::string_view> words_;
    std::vector<std::size_t> starts_;
};

// Reads a whole decimal word within low and high, both included. out is written only on success,
// so a caller's default survives a bad word.
bool number(std::string_view word, int low, int high, int& out) {
    int value = 0;
    const char* end = word.data() + word.size();
    const auto result = std::from_chars(word.data(), end, value);
    // The test against end refuses trailing characters, as in "12px"; a value too large for int
    // fails through ec. from_chars takes a leading '-' but no '+'.
    if (result.ec != std::errc() || result.ptr != end || value < low || value > high) return false;
    out = value;
    return true;
}

struct NamedKey {
    const char* name;
    UINT code;
};

// Matched exactly, so the names work in lower case only.
constexpr NamedKey kKeys[] = {
    {"enter", VK_RETURN}, {"escape", VK_ESCAPE},  {"tab", VK_TAB},       {"space", VK_SPACE},
    {"back", VK_BACK},    {"delete", VK_DELETE},  {"insert", VK_INSERT}, {"home", VK_HOME},
    {"end", VK_END},      {"pageup", VK_PRIOR},   {"pagedown", VK_NEXT}, {"left", VK_LEFT},
    {"right", VK_RIGHT},  {"up", VK_UP},          {"down", VK_DOWN},     {"shift", VK_SHIFT},
    {"control", VK_CONTROL}, {"alt", VK_MENU},
};

// Tries a single character, then the names, then f1 to f12, then a hexadecimal code. The order
// matters for "f": as a single character it is the letter key and never reaches the function key
// test.
bool keyCode(std::string_view word, int& out) {
    if (word.size() == 1) {
        const char c = word[0];
        // The virtual-key codes of letters and digits equal their ASCII capitals and digits, so
        // "a" and "A" both give 65. The comma expression sets out and then returns true.
        if (c >= 'a' && c <= 'z') return out = c - 'a' + 'A', true;
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return out = c, true;
        return false;
    }
    for (const NamedKey& key : kKeys) {
        if (word == key.name) return out = static_cast<int>(key.code), true;
    }
    if (word.size() >= 2 && word.size() <= 3 && word[0] == 'f') {
        int n = 0;
        // "f5" gives VK_F1 + 5 - 1, which is VK_F5; "f13" is out of range and refused.
        if (number(word.substr(1), 1, 12, n)) return out = static_cast<int>(VK_F1) + n - 1, true;
        return false;
    }
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        int value = 0;
        const char* end = word.data() + word.size();
        // With base 16 from_chars does not accept a "0x" prefix, so reading starts behind it:
        // "0x41" gives 65, the same key as "a".
        const auto result = std::from_chars(word.data() + 2, end, value, 16);
        if (result.ec == std::errc() && result.ptr == end && value >= 0x01 && value <= 0xFE) return out = value, true;
    }
    return false;
}

struct BoxAnswer {
    const char* name;
    int answer;
};

// Read in both directions: readStep() goes from word to button, boxAnswerName() from button to
// word.
constexpr BoxAnswer kAnswers[] = {
    {"ok", IDOK},       {"cancel", IDCANCEL}, {"abort", IDABORT}, {"retry", IDRETRY},
    {"ignore", IDIGNORE}, {"yes", IDYES},     {"no", IDNO},
};

// The name becomes part of a picture's file name. With no separator among the allowed characters,
// and "." and ".." refused, it cannot lead into another folder.
bool screenshotName(std::string_view name) {
    if (name.empty() || name.size() > 100 || name == "." || name == "..") return false;
    for (char c : name) {
        const bool good = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                          c == '-' || c == '.';
        if (!good) return false;
    }
    return true;
}

struct Command {
    const char* name;
    ScriptStep::Kind kind;
};

constexpr Command kCommands[] = {
    {"move", ScriptStep::Kind::move},
    {"click", ScriptStep::Kind::click},
    {"double", ScriptStep::Kind::doubleClick},
    {"press", ScriptStep::Kind::press},
    {"release", ScriptStep::Kind::release},
    {"wheel", ScriptStep::Kind::wheel},
    {"key", ScriptStep::Kind::key},
    {"keydown", ScriptStep::Kind::keyDown},
    {"keyup", ScriptStep::Kind::keyUp},
    {"type", ScriptStep::Kind::type},
    {"wait", ScriptStep::Kind::wait},
    {"tick", ScriptStep::Kind::tick},
    {"screenshot", ScriptStep::Kind::screenshot},
    {"box", ScriptStep::Kind::box},
    {"menu", ScriptStep::Kind::menu},
    {"file", ScriptStep::Kind::file},
};

// The kinds an answers file may hold; a new kind of answer has to be added here as well as to
// kCommands.
bool isAnswer(ScriptStep::Kind kind) {
    return kind == ScriptStep::Kind::box || kind == ScriptStep::Kind::menu || kind == ScriptStep::Kind::file;
}

// The step of one line with words; an error text when the line is bad.
std::string readStep(const Words& words, ScriptStep& step) {
    const std::string command(words[0]);
    const Command* found = nullptr;
    for (const Command& c : kCommands) {
        if (command == c.name) found = &c;
    }
    if (found == nullptr) return "unknown step \"" + command + "\"";
    step.kind = found->kind;
    const std::size_t arguments = words.size() - 1;
    // Gives an empty string when the number of arguments fits, else the error text: "move 5" gives
    // "move: too few arguments".
    auto count = [&](std::size_t low, std::size_t high) -> std::string {
        if (arguments >= low && arguments <= high) return {};
        return command + ": " + (arguments < low ? "too few" : "too many") + " arguments";
    };
    using Kind = ScriptStep::Kind;
    switch (step.kind) {
        case Kind::move:
        case Kind::doubleClick:
        case Kind::click:
        case Kind::press:
        case Kind::release: {
            // Only click, press and release take a third word for the button; move and double stop
            // at two coordinates.
            const bool button = step.kind != Kind::move && step.kind != Kind::doubleClick;
            if (std::string e = count(2, button ? 3 : 2); !e.empty()) return e;
            if (!number(words[1], -kCoordinateLimit, kCoordinateLimit, step.x) ||
                !number(words[2], -kCoordinateLimit, kCoordinateLimit, step.y)) {
                return command + ": bad coordinates \"" + std::string(words[1]) + " " + std::string(words[2]) + "\"";
            }
            if (arguments == 3) {
                if (words[3] != "right" && words[3] != "left") {
                    return command + ": bad button \"" + std::string(words[3]) + "\"";
                }
                // Without a third word, step.right keeps its default, false, which means the left
                // button.
                step.right = words[3] == "right";
            }
            return {};
        }
        case Kind::wheel:
            if (std::string e = count(1, 1); !e.empty()) return e;
            if (!number(words[1], -12000, 12000, step.value)) return "wheel: bad delta \"" + std::string(words[1]) + "\"";
            return {};
        case Kind::key:
        case Kind::keyDown:
        case Kind::keyUp:
            if (std::string e = count(1, 1); !e.empty()) return e;
            if (!keyCode(words[1], step.value)) return command + ": unknown key \"" + std::string(words[1]) + "\"";
            return {};
        case Kind::type:
            if (arguments == 0) return "type: no text";
            // Taken from the line and not joined from the words, so runs of spaces inside the text
            // survive.
            step.text = std::string(words.rest());
            return {};
        case Kind::wait:
            if (std::string e = count(1, 1); !e.empty()) return e;
            if (!number(words[1], 0, 600000, step.value)) return "wait: bad time \"" + std::string(words[1]) + "\"";
            return {};
        case Kind::tick:
            if (std::string e = count(1, 1); !e.empty()) return e;
            if (!number(words[1], 1, 100000, step.value)) return "tick: bad count \"" + std::string(words[1]) + "\"";
            return {};
        case Kind::screenshot:
            if (std::string e = count(1, 1); !e.empty()) return e;
            if (!screenshotName(words[1])) return "screenshot: bad name \"" + std::string(words[1]) + "\"";
            step.text = std::string(words[1]);
            return {};
        case Kind::box:
            if (std::string e = count(1, 1); !e.empty()) return e;
            for (const BoxAnswer& a : kAnswers) {
                if (words[1] == a.name) step.value = a.answer;
            }
            // The step starts with value 0 and no button in kAnswers has that id, so 0 here means
            // that no word matched.
            if (step.value == 0) return "box: unknown answer \"" + std::string(words[1]) + "\"";
            return {};
        case Kind::menu: {
            if (arguments == 0) return "menu: no item";
            const std::string_view path = words.rest();
            // Leaves both value and text at their defaults, the form ScriptStep uses for a
            // dismissal.
            if (path == "-") return {};
            // A lone "#" is no command id and falls through to be a text path.
            if (path.size() > 1 && path[0] == '#') {
                int id = 0;
                const std::string_view digits = path.substr(1);
                // Decimal first, then hexadecimal: for "#0x8011" number() stops at the 'x' and
                // fails, and the second try gives 32785. Zero is refused in both forms because
                // value 0 means that no id was given.
                bool parsed = number(digits, 1, 0xFFFF, id);
                if (!parsed && digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
                    const char* end = digits.data() + digits.size();
                    const auto result = std::from_chars(digits.data() + 2, end, id, 16);
                    parsed = result.ec == std::errc() && result.ptr == end && id >= 1 && id <= 0xFFFF;
                }
                if (!parsed) return "menu: bad command id \"" + std::string(path) + "\"";
                step.value = id;
                return {};
            }
            step.text = std::string(path);
            return {};
        }
        case Kind::file: {
            if (arguments == 0) return "file: no path";
            const std::string_view path = words.rest();
            // An empty text stands for a cancelled chooser, so "-" sets nothing.
            if (path != "-") step.text = std::string(path);
            return {};
        }
    }
    // Each kind returns inside the switch; this is reached only if a new kind is added without a
    // case.
    return "unknown step \"" + command + "\"";
}

// With answersOnly, a well-formed step of another kind becomes an error. The errors keep the order
// of the lines.
InputScript read(std::string_view text, bool answersOnly) {
    InputScript script;
    int lineNumber = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // Steps over the '\n'. For a last line without one, at lands behind the text and the loop
        // ends.
        at = end + 1;
        // Counted before blank lines and comments are skipped, so the numbers match those of an
        // editor.
        ++lineNumber;
        const Words words(line);
        // The size test must come first, as words[0] needs a word. '#' starts a comment only at
        // the first word; after a click's coordinates it counts as another argument.
        if (words.size() == 0 || words[0][0] == '#') continue;
        ScriptStep step;
        step.line = lineNumber;
        std::string error;
        // Tested before readStep(), so no step's text can hold a NUL and be cut short where it is
        // used as a C string.
        if (line.find('\0') != std::string_view::npos) {
            error = "a NUL character";
        } else {
            error = readStep(words, step);
            if (error.empty() && answersOnly && !isAnswer(step.kind)) {
                error = "\"" + std::string(words[0]) + "\" is no answer (box, menu or file)";
            }
        }
        if (error.empty()) {
            script.steps.push_back(std::move(step));
        } else {
            script.errors.push_back("line " + std::to_string(lineNumber) + ": " + error);
        }
    }
    return script;
}

}  // namespace

InputScript readInputScript(std::string_view text) { return read(text, false); }

InputScript readAnswers(std::string_view text) { return read(text, true); }

// The view points at a literal in kAnswers and stays valid for the whole run. IDYES gives "yes";
// an id outside the table gives an empty view.
std::string_view boxAnswerName(int answer) {
    for (const BoxAnswer& a : kAnswers) {
        if (a.answer == answer) return a.name;
    }
    return {};
}

}  // namespace pluginhost
