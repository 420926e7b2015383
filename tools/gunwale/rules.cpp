// gunwale rules template: the task-script text a task template gives for
// its settings, and the list of the committed templates. gunwale rules
// parse: the model a task script or a Rules XML document loads into.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "input_file.h"
#include "output_file.h"
#include "text_place.h"
#include "common/rulesxml/parser/xml_rules_parser.h"
#include "common/rulesxml/task/task.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

// Exit code 2 with the usage text is for a wrong command line; fail below gives 1 with a single
// line, for input that was read and refused or could not be processed.
int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale rules: %s\n", message);
    rulesUsage(stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale rules: %s\n", message.c_str());
    return 1;
}

int list() {
    for (int i = 0; i < kiv::taskTemplateCount(); ++i) {
        const kiv::TaskTemplateInfo& t = kiv::taskTemplateAt(i);
        std::printf("%-22s type %u\n", t.name, static_cast<unsigned>(t.type));
    }
    return 0;
}

bool endsWith(const std::string& s, const char* suffix) {
    const std::size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

// One --set argument split at its '='. The list keeps command-line order, so a later setting of
// the same element is applied after an earlier one.
struct Assignment {
    std::string name;
    std::string value;
};

// "G.L", "G.L.KEY" or "name".
bool applySetting(kiv::Task& task, const std::string& templateName, const Assignment& a, std::string& error) {
    // Tested first, because "name" does not have the GROUP.LETTER form that the rest of the
    // function expects.
    if (a.name == "name") {
        if (!task.setName(a.value.c_str())) {
            error = "a task name may not hold quotes, backslashes or control characters";
            return false;
        }
        // The accepted name goes to the task a second time as its variable w, read back from the
        // task and not from the argument.
        const smart_string name = smart_string::borrow(task.name());
        (void)task.assignVariable(smart_string::borrow("w"), name);
        return true;
    }
    unsigned group = 0;
    char letter = 0;
    int used = 0;
    // %n is not counted in the result, so 2 means both group and letter were read, and used is
    // then the index just after the letter. "3.b.min" gives group 3, letter b and used 3, where
    // the '.' starts the key "min". "3.b" ends there and has no key; "3.bc" is refused because a
    // 'c' follows.
    if (std::sscanf(a.name.c_str(), "%u.%c%n", &group, &letter, &used) != 2 || letter < 'a' || letter > 'z' ||
        (a.name[static_cast<std::size_t>(used)] != '\0' && a.name[static_cast<std::size_t>(used)] != '.')) {
        error = "'" + a.name + "' names no element (GROUP.LETTER or GROUP.LETTER.KEY)";
        return false;
    }
    const std::string key = a.name[static_cast<std::size_t>(used)] == '.' ? a.name.substr(static_cast<std::size_t>(used) + 1) : "";
    // "3.b." is refused here, since an empty key would otherwise be taken for the element's own
    // text.
    if (a.name[static_cast<std::size_t>(used)] == '.' && key.empty()) {
        error = "'" + a.name + "' has an empty key";
        return false;
    }
    kiv::TaskElement* e = task.findElement(group, letter);
    if (e == nullptr) {
        error = templateName + " has no element " + std::to_string(group) + "." + letter;
        return false;
    }
    // A null key addresses the element itself, any other key one of its settings.
    if (!e->parseValue(key.empty() ? nullptr : key.c_str(), a.value.c_str(), -1)) {
        error = "element " + std::to_string(group) + "." + letter + " refuses '" + a.value + "'" +
                (key.empty() ? "" : " for " + key);
        return false;
    }
    return true;
}

// Finds the template, builds a task from it, applies the settings in order and prints the rendered
// text. Once the task is created this function owns it and must destroy it on every way out.
int render(const std::string& which, const std::vector<Assignment>& settings, int index) {
    const kiv::TaskTemplateInfo* info = nullptr;
    std::string fileText;
    std::string source = which;
    if (endsWith(which, ".tpl")) {
        // A template file named after a committed one: that task's elements
        // with the file's text.
        std::size_t slash = which.find_last_of('/');
        // For "dir/zone.tpl" the last slash is at 3, so the stem starts at 4 and takes 12 - 4 - 4
        // = 4 characters, "zone". Without a slash the start is 0 and only the suffix is taken off.
        const std::string stem = which.substr(slash == std::string::npos ? 0 : slash + 1, which.size() - 4 - (slash == std::string::npos ? 0 : slash + 1));
        info = kiv::findTaskTemplate(stem.c_str());
        if (info == nullptr) return fail(which + ": names no committed template (see gunwale rules template --list)");
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!readWholeFile(which.c_str(), bytes, error)) return fail(which + ": " + error);
        fileText.assign(bytes.begin(), bytes.end());
        if (fileText.find('\0') != std::string::npos) return fail(which + ": the template holds a zero byte");
        // Drops one final newline, before the length test, so the newline an editor adds does not
        // count against the limit. A text ending in two newlines keeps one.
        if (!fileText.empty() && fileText.back() == '\n') fileText.pop_back();
        if (fileText.size() > kiv::templateMaxLength) return fail(which + ": " + kiv::templateStatusText(kiv::TemplateStatus::tooLong));
    } else {
        info = kiv::findTaskTemplate(which.c_str());
        // A name is tried before a number. The bound of 255 keeps the cast to eight bits from
        // turning 256 into type 0.
        if (info == nullptr) {
            char* end = nullptr;
            const unsigned long type = std::strtoul(which.c_str(), &end, 10);
            if (!which.empty() && *end == '\0' && type <= 255) info = kiv::findTaskTemplate(static_cast<std::uint8_t>(type));
        }
        if (info == nullptr) return fail("no template '" + which + "' (see gunwale rules template --list)");
        // Only labels error messages with a path; this function opens no such file.
        source = std::string("data/templates/") + info->name + ".tpl";
    }
    std::uint32_t usedIds[6] = {};
    // The task is called after its template and index, for example "zone 3" for --index 3, unless
    // a --set name=V replaces it below.
    const std::string name = std::string(info->name) + " " + std::to_string(index);
    // The suffix is tested again because a template file may be empty: its empty text must still
    // be used instead of the committed one.
    kiv::Task* task = fileText.empty() && !endsWith(which, ".tpl")
                          ? kiv::createTask(usedIds, static_cast<std::uint8_t>(index), info->type, name.c_str(), nullptr, nullptr)
                          : kiv::createTaskWithText(usedIds, static_cast<std::uint8_t>(index), info->type, name.c_str(),
                                                    fileText.c_str());
    if (task == nullptr) return fail("out of memory");
    for (const Assignment& a : settings) {
        std::string error;
        if (!applySetting(*task, info->name, a, error)) {
            kiv::destroyTask(task);
            return fail(error);
        }
    }
    const smart_string text = task->renderTask();
    // The result is copied before the task is destroyed, as the error's line and column are needed
    // afterwards.
    const kiv::TemplateResult r = task->lastRender();
    kiv::destroyTask(task);
    if (!r.ok()) {
        // A line above 0 gives the error a place in the template; otherwise the message has only
        // the source and the status.
        if (r.line > 0) {
            return fail(source + ":" + std::to_string(r.line) + ":" + std::to_string(r.column) + ": " +
                        kiv::templateStatusText(r.status));
        }
        return fail(source + ": " + kiv::templateStatusText(r.status));
    }
    // The render reported success, so an empty text here is put down to memory.
    if (text.empty()) return fail("out of memory");
    std::fwrite(text.c_str(), 1, text.length(), stdout);
    return 0;
}

int templateVerb(int argc, char** argv) {
    // --list counts only as the sole argument; next to others it is refused in the loop below.
    if (argc == 1 && std::strcmp(argv[0], "--list") == 0) return list();
    std::string which;
    std::vector<Assignment> settings;
    int index = 1;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--set" || arg == "--index") {
            if (i + 1 >= argc) return badArguments((arg + " needs a value").c_str());
            const std::string v = argv[++i];
            if (arg == "--index") {
                char* end = nullptr;
                const long n = std::strtol(v.c_str(), &end, 10);
                // strtol stops at the first character it cannot use, so "3x" leaves end at the 'x'
                // and is refused, as is an empty value.
                if (v.empty() || *end != '\0' || n < 0 || n > 32) return badArguments("--index takes 0 to 32");
                index = static_cast<int>(n);
                continue;
            }
            const std::size_t eq = v.find('=');
            // The first '=' splits, so "1.a=x=y" sets 1.a to "x=y". An empty value is allowed, an
            // empty name is not.
            if (eq == std::string::npos || eq == 0) return badArguments("--set takes NAME=VALUE");
            settings.push_back({v.substr(0, eq), v.substr(eq + 1)});
        } else if (arg == "--list") {
            return badArguments("--list takes no other arguments");
        } else if (!arg.empty() && arg[0] == '-') {
            return badArguments(("unknown option " + arg).c_str());
        } else if (which.empty()) {
            which = arg;
        } else {
            return badArguments("expected one template");
        }
    }
    if (which.empty()) return badArguments("expected a template");
    return render(which, settings, index);
}

// The longest Rules XML document a load reads.
constexpr std::size_t rulesDocumentLimit = 1u << 20;

// Keeps the first compile error with its place.
class FirstError final : public SyntaxCheckerCallback {
public:
    // Keeps a reference to the text, which must therefore outlive this object; load declares its
    // text first for that.
    explicit FirstError(const std::string& text) : text_(text) {}
    void onSyntaxError(std::int32_t start, std::int32_t, const char* message) override {
        // A stored message marks that the first error has been taken, and later ones change
        // nothing.
        if (!message_.empty()) return;
        // A message may carry its own place in front: "[3,7-3,9]: unknown name" is cut to "unknown
        // name". The cut is made only when the message starts with '[', so a "]: " further inside
        // other messages stays.
        const char* body = std::strstr(message, "]: ");
        body = body != nullptr && message[0] == '[' ? body + 3 : message;
        place(text_, start, line, column);
        int l = 0, c = 0;
        if (message[0] == '[' && std::sscanf(message, "[%d,%d-", &l, &c) == 2 && l > 0) line = l, column = c;
        message_ = body;
        while (!message_.empty() && message_.back() == '\n') message_.pop_back();
        // Newlines inside the message become blanks, so that the error stays on one line.
        for (char& ch : message_) {
            if (ch == '\n') ch = ' ';
        }
    }
    // Details are dropped, as the report has room for one message only.
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    const std::string& message() const { return message_; }
    // Both stay 0 until an error arrives, and mean nothing while message() is empty.
    int line = 0;
    int column = 0;

private:
    const std::string& text_;
    std::string message_;
};

const char* geometryName(std::uint32_t type) {
    switch (type) {
    case geometryField: return "Field";
    case geometryLine: return "Line";
    case geometryRoute: return "Route";
    case geometryCrowdField: return "CrowdField";
    case geometryFlow: return "Flow";
    case geometryCounterPosition: return "CounterPosition";
    default: return "Geometry";
    }
}

// The arrays run in parallel and must hold at least count entries. With width null the points
// print as "(10,20)", otherwise as "(10,20 w5)".
void printPoints(const std::int32_t* x, const std::int32_t* y, const std::uint16_t* width, int count) {
    std::printf("    points");
    for (int i = 0; i < count; ++i) {
        if (width != nullptr) std::printf(" (%d,%d w%u)", x[i], y[i], static_cast<unsigned>(width[i]));
        else std::printf(" (%d,%d)", x[i], y[i]);
    }
    std::printf("\n");
}

// Prints the loaded model in a fixed order: format, resolution, geometries, then tasks. It expects
// a parser that load has accepted.
void printModel(const kiv::XmlRulesParser& parser, bool document) {
    const ScriptContent& m = parser.model();
    std::printf("format: %s\n", document ? "Rules XML" : "task script");
    if (!document) std::printf("compiled: %s\n", parser.isScriptCompiled() ? "yes" : "no");
    std::printf("resolution: %d x %d\n", m.resolution.width, m.resolution.height);
    std::printf("geometries: %d\n", m.geometryCount);
    for (int i = 0; i < m.geometryCount; ++i) {
        const ScriptGeometry& g = m.geometries[i];
        // The line is left open here; each case of the switch adds its own fields and ends it.
        std::printf("  %s %u: debounce %u ms", geometryName(g.type), static_cast<unsigned>(g.id),
                    static_cast<unsigned>(g.debounceMs));
        switch (g.type) {
        case geometryField:
            std::printf(", object set %u\n", static_cast<unsigned>(g.field.objectSetFlags));
            // The count is cut to 16, and to 8 for a route, so that a larger pointCount in the
            // model does not lead the printing past those entries.
            printPoints(g.field.x, g.field.y, nullptr, g.field.pointCount > 16 ? 16 : g.field.pointCount);
            break;
        case geometryLine:
            std::printf(", direction %u, trigger %u\n", static_cast<unsigned>(g.line.direction),
                        static_cast<unsigned>(g.line.flags));
            printPoints(g.line.x, g.line.y, nullptr, g.line.pointCount > 16 ? 16 : g.line.pointCount);
            break;
        case geometryRoute:
            std::printf(", direction %u, trigger %u, min patch %u, max gap %u\n",
                        static_cast<unsigned>(g.route.direction), static_cast<unsigned>(g.route.flags),
                        static_cast<unsigned>(g.route.minPercentage), static_cast<unsigned>(g.route.maxGap));
            // A route passes its distances as the widths, so they appear after the 'w' of each
            // point.
            printPoints(g.route.x, g.route.y, g.route.distance, g.route.pointCount > 8 ? 8 : g.route.pointCount);
            break;
        default: std::printf("\n"); break;
        }
    }
    std::printf("tasks: %d\n", m.taskCount);
    // Stops at maxTasks even when taskCount is larger.
    for (int i = 0; i < m.taskCount && i < ScriptContent::maxTasks; ++i) {
        const TaskContent& t = m.taskAt(i);
        const kiv::TaskTypeName names = kiv::XmlRulesParser::taskTypeInfo(t.type);
        std::printf("  Task %u: type %u (%s), \"%s\", %s\n", static_cast<unsigned>(t.id), static_cast<unsigned>(t.type),
                    names.key[0] != '\0' ? names.key : "-", t.name().c_str(), t.isEnabled() ? "enabled" : "disabled");
        std::uint32_t usedIds[6] = {};
        // A short-lived task is built from the script's body just to get the element values as
        // text. When none can be built, the task keeps its heading line and the elements are left
        // out.
        kiv::Task* task = kiv::createTask(usedIds, t.id, t.type, t.name().c_str(), nullptr, t.body().c_str());
        if (task == nullptr) continue;
        const smart_string values = task->valuesLine();
        if (!values.empty()) std::printf("    elements: %s\n", values.c_str());
        kiv::destroyTask(task);
    }
}

// The device the conversions write for: an algorithm id whose documents
// are written, calibrated.
kiv::DeviceRecord conversionDevice() {
    kiv::DeviceRecord device;
    device.algorithmId = kiv::uncalibratedAlgorithmId;
    return device;
}

// Collects what pugixml prints. The printer may call write many times, so each piece is appended,
// and text put in beforehand stays in front.
class StringWriter final : public pugi::xml_writer {
public:
    void write(const void* data, std::size_t size) override { text.append(static_cast<const char*>(data), size); }
    std::string text;
};

// Loads a file (of the kind wanted: 1 a document, 0 a script, -1 either)
// into parser; false with the one-line reason in error.
bool load(const char* path, int want, kiv::XmlRulesParser& parser, std::string& error, bool* isDocument = nullptr) {
    std::vector<std::uint8_t> bytes;
    // This limit holds for both kinds of file, because the kind is known only once the text has
    // been read; scripts meet a limit of their own below.
    if (!readInputFile(path, rulesDocumentLimit, bytes, error)) {
        error = std::string(path) + ": " + error;
        return false;
    }
    std::string text(bytes.begin(), bytes.end());
    // Checked before any use of c_str(), where a zero byte would silently end the text early.
    if (text.find('\0') != std::string::npos) {
        error = std::string(path) + ": the file holds a zero byte";
        return false;
    }
    const bool document = kiv::isRulesDocument(text.c_str());
    if (isDocument != nullptr) *isDocument = document;
    // With want 1 a script is refused, with want 0 a document, and -1 skips the test.
    if (want >= 0 && document != (want == 1)) {
        error = std::string(path) + (want == 1 ? ": is no Rules XML document" : ": is a Rules XML document, not a task script");
        return false;
    }
    if (!document && text.size() > ScriptContent::editLimit - 1) {
        error = std::string(path) + ": a task script holds at most " + std::to_string(ScriptContent::editLimit - 1) + " bytes";
        return false;
    }
    // The compiler stays installed: every later edit of the model compiles.
    (void)installSyntaxChecker();
    // The parser outlives this object, so the callback is taken out again right after the parse;
    // otherwise the parser would hold a pointer to a destroyed local.
    FirstError first(text);
    const bool compiled = parser.parse(text.c_str(), conversionDevice(), &first);
    parser.setCallback(nullptr);
    if (document) {
        const kiv::RulesLoadError& e = parser.loadError();
        // A document is judged by its load error alone, where -1 stands for none; the result of
        // parse decides only for a script.
        if (e.code != -1) {
            error = std::string(path) + ":" + std::to_string(e.line) + ": " + e.message.c_str() + " (error " +
                    std::to_string(e.code) + ")";
            return false;
        }
    } else if (!compiled) {
        // The compiler may fail without having reported a message, and then there is no line or
        // column to give.
        error = first.message().empty() ? std::string(path) + ": the task script does not compile"
                                        : std::string(path) + ":" + std::to_string(first.line) + ":" +
                                              std::to_string(first.column) + ": " + first.message();
        return false;
    }
    return true;
}

// Whether the script holds statements outside its Resolution statement,
// geometries and task blocks, which a Rules XML document does not carry.
bool hasLooseStatements(const ScriptContent& m) {
    // Marks each byte that belongs to a known statement, then scans the unmarked rest for anything
    // but blanks, semicolons and comments.
    const std::uint32_t n = m.scriptText.length;
    std::vector<bool> covered(n, false);
    auto cover = [&](const ScriptSpan& span) {
        // Spans leave out their end offset. The bounds clip a span that starts below 0 or ends
        // beyond the text, so covered is not indexed outside its n entries.
        for (std::int32_t i = span.startOffset; i < span.endOffset && i < static_cast<std::int32_t>(n); ++i) {
            if (i >= 0) covered[static_cast<std::size_t>(i)] = true;
        }
    };
    cover(m.resolutionSpan);
    for (int i = 0; i < m.geometryCount; ++i) cover(m.geometries[i].span);
    for (int i = 0; i < m.taskCount && i < ScriptContent::maxTasks; ++i) cover(m.taskAt(i).span);
    const char* t = m.text();
    for (std::uint32_t i = 0; i < n; ++i) {
        // Covered bytes are passed over first, so comment signs inside a known statement are not
        // looked at.
        if (covered[i] || t[i] == ' ' || t[i] == '\t' || t[i] == '\r' || t[i] == '\n' || t[i] == ';') continue;
        if (t[i] == '/' && i + 1 < n && t[i + 1] == '/') {
            while (i < n && t[i] != '\n') ++i;
            continue;
        }
        if (t[i] == '/' && i + 1 < n && t[i + 1] == '*') {
            const char* end = std::strstr(t + i + 2, "*/");
            // A comment that never ends counts as a loose statement.
            if (end == nullptr) return true;
            i = static_cast<std::uint32_t>(end - t) + 1;
            continue;
        }
        return true;
    }
    return false;
}

int convertVerb(int argc, char** argv, bool toDocument) {
    // A leading '-' is refused for both paths, so "-" does not stand for standard input or output
    // here.
    if (argc != 2 || argv[0][0] == '-' || argv[1][0] == '-') {
        return badArguments(toDocument ? "xml takes SCRIPT OUT.xml" : "script takes IN.xml OUT.evl");
    }
    kiv::XmlRulesParser parser;
    std::string error;
    // The wanted kind follows the direction: xml accepts only a script, script only a document.
    if (!load(argv[0], toDocument ? 0 : 1, parser, error)) return fail(error);
    std::string out;
    if (toDocument) {
        (void)parser.refreshDocument();
        StringWriter writer;
        // The declaration is written by hand to name the encoding, and the print flag below keeps
        // pugixml from adding a second one.
        writer.text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        parser.document().print(writer, "\t", pugi::format_indent | pugi::format_no_declaration);
        out = writer.text;
    } else {
        out.assign(parser.model().text(), parser.model().scriptText.length);
    }
    // The input is passed along so that an OUT naming the same file, even through a link, is
    // refused before anything is written.
    if (!replaceFile(argv[1], out.data(), out.size(), {{argv[0], toDocument ? "script" : "document"}}, error)) {
        return fail(error);
    }
    // Comes after the file is in place and does not change the exit code: the document is valid
    // but leaves something of the script out.
    if (toDocument && hasLooseStatements(parser.model())) {
        std::fprintf(stderr, "gunwale rules: warning: %s: statements outside task blocks are not part of the document\n",
                     argv[0]);
    }
    return 0;
}

int requestVerb(int argc, char** argv) {
    if (argc < 3 || argc > 4) return badArguments("request takes METHOD PATH FILE [VALUE]");
    const std::string method = argv[0];
    // Method and path are joined by a blank into one request line such as "GET
    // /Rules/Task/3/Name", so neither may hold a blank of its own.
    if (method.empty() || method.find_first_of(" /?") != std::string::npos) return badArguments("METHOD is one word");
    if (argv[1][0] != '/' || std::strchr(argv[1], ' ') != nullptr) return badArguments("PATH starts with / and holds no blank");
    kiv::XmlRulesParser parser;
    std::string error;
    if (!load(argv[2], -1, parser, error)) return fail(error);
    const std::string line = method + " " + argv[1];
    smart_string reply;
    // Changes reach only the model in memory; nothing here writes them back to FILE.
    parser.request(reply, line.c_str(), argc == 4 ? argv[3] : "", true);
    const char* text = reply.c_str();
    // A reply that starts with "<data" is taken as an error. Its newlines become blanks so that it
    // fits on one line of stderr.
    if (std::strncmp(text, "<data", 5) == 0) {
        std::string oneLine(text);
        for (char& c : oneLine) {
            if (c == '\n') c = ' ';
        }
        return fail(line + ": " + oneLine);
    }
    std::fwrite(text, 1, reply.length(), stdout);
    return 0;
}

int parseVerb(int argc, char** argv) {
    if (argc != 1 || argv[0][0] == '-') return badArguments("parse takes one FILE");
    kiv::XmlRulesParser parser;
    std::string error;
    bool document = false;
    if (!load(argv[0], -1, parser, error, &document)) return fail(error);
    printModel(parser, document);
    return 0;
}

}  // namespace

void rulesUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale rules template TEMPLATE [--index N] [--set NAME=VALUE ...]\n"
                 "       gunwale rules template --list\n"
                 "       gunwale rules parse FILE\n"
                 "       gunwale rules xml SCRIPT OUT.xml\n"
                 "       gunwale rules script IN.xml OUT.evl\n"
                 "       gunwale rules request METHOD PATH FILE [VALUE]\n"
                 "\n"
                 "template  prints the task body a task template renders for its settings:\n"
                 "          the element values line, then the task-script text. TEMPLATE is\n"
                 "          a name or type from --list, or a file NAME.tpl holding a changed\n"
                 "          template text for that task. --set G.L=V sets the text of\n"
                 "          element G.L, --set G.L.KEY=V one of its settings, --set name=V\n"
                 "          the task name; --index N is the task's id (default 1). A bad\n"
                 "          template gives FILE:LINE:COLUMN: and the reason, exit 1\n"
                 "--list    names the committed templates (data/templates) and their types\n"
                 "parse     loads FILE, a task script or a Rules XML document (one that starts\n"
                 "          with a Rules element), and prints its model: the geometries with\n"
                 "          their points, the tasks with their settings. The first error gives\n"
                 "          FILE:LINE: (and :COLUMN: for a script) and the reason, exit 1\n"
                 "xml       writes the Rules XML document of a task script (UTF-8, with the\n"
                 "          labels and ranges an editor shows)\n"
                 "script    writes the task script a Rules XML document loads into\n"
                 "request   loads FILE (script or document) and answers a request on a /Rules\n"
                 "          path as the option interface does: GET /Rules/Task/3/Name prints\n"
                 "          the element; PUT, POST and DELETE apply VALUE (XML) to the model\n"
                 "          and print what POST made. An error reply goes to stderr, exit 1\n");
}

namespace {

bool isHelp(const char* arg) { return std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0; }

// Whether --help or -h stands among a verb's arguments, not as the value of
// --set or --index, nor as the VALUE of a request.
bool asksForHelp(int argc, char** argv, bool request) {
    // For a request only METHOD, PATH and FILE are looked at; index 3 is the VALUE, which may
    // itself be "--help".
    for (int i = 0; i < argc && !(request && i >= 3); ++i) {
        if (isHelp(argv[i])) return true;
        // Steps over the option's value, so "--set --help" does not ask for help.
        if (std::strcmp(argv[i], "--set") == 0 || std::strcmp(argv[i], "--index") == 0) ++i;
    }
    return false;
}

}  // namespace

// Handles help and unknown verbs before a verb sees its arguments. The verb is checked first, so
// an unknown verb followed by --help still gives exit code 2.
int runRules(int argc, char** argv) {
    if (argc >= 1 && isHelp(argv[0])) {
        rulesUsage(stdout);
        return 0;
    }
    if (argc < 1) return badArguments("expected a verb");
    const bool request = std::strcmp(argv[0], "request") == 0;
    const bool known = request || std::strcmp(argv[0], "template") == 0 || std::strcmp(argv[0], "parse") == 0 ||
                       std::strcmp(argv[0], "xml") == 0 || std::strcmp(argv[0], "script") == 0;
    if (!known) return badArguments("unknown verb");
    if (asksForHelp(argc - 1, argv + 1, request)) {
        rulesUsage(stdout);
        return 0;
    }
    if (std::strcmp(argv[0], "template") == 0) return templateVerb(argc - 1, argv + 1);
    if (std::strcmp(argv[0], "parse") == 0) return parseVerb(argc - 1, argv + 1);
    if (request) return requestVerb(argc - 1, argv + 1);
    // Only "xml" and "script" are left at this point, so the first letter is enough to tell the
    // direction.
    return convertVerb(argc - 1, argv + 1, argv[0][0] == 'x');
}
