// gunwale script check FILE: the syntax checker's located messages and the
// model it records. gunwale script compile FILE: a rule engine made from the
// script over an empty world state, as the live path makes it.
#include "script.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input_file.h"
#include "text_place.h"
#include "common/foundation/tracked_memory.h"
#include "common/evl/script_content.h"
#include "common/share/rule_engine/compiler/parser_action_re.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/share/vcd/world/world_state.h"

namespace {

// Checks or compiles one script file and turns the messages into lines that start with the file's
// path. runScript picks the verb; check parses into a ScriptContent that reports through Printer,
// while compile has a rule engine fill a message buffer that printCompileErrors splits up. Both
// note the tracked allocator's failure count beforehand, so that a lack of memory isn't reported
// as an error in the script. The model and the engine are tracked objects that each path destroys
// by hand before it returns. Wrong arguments give 2, failures and script errors 1.
int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale script: %s\n", message);
    scriptUsage(stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale script: %s\n", message.c_str());
    return 1;
}

// Prints syntax errors as the parser reports them and counts them for check. It keeps the path
// pointer and a reference to the text, so both must outlive it.
class Printer final : public SyntaxCheckerCallback {
public:
    Printer(const char* path, const std::string& text) : path_(path), text_(text) {}
    void onSyntaxError(std::int32_t start, std::int32_t, const char* message) override {
        // Running out of memory only sets the flag: it isn't printed or counted, and check reports
        // it once after the parse.
        if (std::strcmp(message, "out of memory\n") == 0) {
            outOfMemory = true;
            return;
        }
        // The located prefix names the place; the message follows it.
        const char* body = std::strstr(message, "]: ");
        // The prefix is cut only if the message starts with '['; a "]: " further on in an
        // unlocated message stays part of the text.
        body = body != nullptr && message[0] == '[' ? body + 3 : message;
        int line = 0;
        int column = 0;
        place(text_, start, line, column);
        // A located message names its own place.
        int l = 0, c = 0;
        if (message[0] == '[' && std::sscanf(message, "[%d,%d-", &l, &c) == 2 && l > 0) line = l, column = c;
        std::string m(body);
        while (!m.empty() && m.back() == '\n') m.pop_back();
        // Inner line breaks become spaces, so each error takes exactly one output line.
        for (char& c : m) {
            if (c == '\n') c = ' ';
        }
        std::printf("%s:%d:%d: %s\n", path_, line, column, m.c_str());
        ++errors;
    }
    // Details are neither printed nor counted, so errors grows only through onSyntaxError.
    void onErrorDetail(std::int32_t, std::int32_t, const char*) override {}
    int errors = 0;
    bool outOfMemory = false;

private:
    const char* path_;
    const std::string& text_;
};

// Prints the reason itself on failure, so callers just return 1.
[[nodiscard]] bool readText(const char* path, std::string& text) {
    std::string error;
    if (!readScriptFile(path, text, error)) {
        fail(std::string(path) + ": " + error);
        return false;
    }
    return true;
}

// Whether an allocation failed since `before` (the tracked allocator's count).
bool allocationFailedSince(std::uint64_t before) { return trackedAllocFailures() != before; }

int check(const char* path) {
    std::string text;
    if (!readText(path, text)) return 1;
    installSyntaxChecker();
    // Taken before the model is created, so a failed allocation in its construction counts as well
    // as one in the parse.
    const std::uint64_t failures = trackedAllocFailures();
    Printer printer(path, text);
    // The model gets the printer's address; the printer is a local declared earlier and is still
    // alive when the model is destroyed.
    ScriptContent* model = createTracked<ScriptContent>("tools/gunwale/script.cpp", __LINE__, 176, 144, &printer);
    if (model == nullptr) return fail("out of memory");
    const int result = model->parse(text.c_str(), false);
    // An allocation failure matters only if the parse also failed; a result of 0 is accepted as it
    // is.
    if (result != 0 && (printer.outOfMemory || allocationFailedSince(failures))) {
        destroyTracked("tools/gunwale/script.cpp", __LINE__, model);
        return fail("out of memory");
    }
    if (model->scriptText.format == 2) {
        destroyTracked("tools/gunwale/script.cpp", __LINE__, model);
        return fail(std::string(path) + ": " + "a Rules XML text, which this command does not check");
    }
    // The tasks and geometries are listed even after syntax errors, so the output then shows what
    // the model had recorded in spite of them.
    for (int t = 0; t < model->taskCount; ++t) {
        const TaskContent& task = model->taskAt(t);
        std::printf("task %d \"%s\" %s\n", task.id, task.name().c_str(), task.isEnabled() ? "enabled" : "disabled");
    }
    for (int g = 0; g < model->geometryCount; ++g) {
        const ScriptGeometry& r = model->geometries[g];
        const char* kind = r.type == geometryField   ? "field"
                           : r.type == geometryLine  ? "line"
                           : r.type == geometryRoute ? "route"
                           : r.type == geometryCrowdField ? "crowd-field"
                           : r.type == geometryCounterPosition ? "counter-position"
                                                              : "other";
        std::printf("geometry %s #%d", kind, r.id);
        if (r.type == geometryCounterPosition && r.counter.text[0] != '\0') std::printf(" \"%s\"", r.counter.text);
        std::printf("\n");
    }
    // Both conditions count: a parse may return 0 after the printer has reported errors, or fail
    // without reporting one.
    const bool ok = result == 0 && printer.errors == 0;
    destroyTracked("tools/gunwale/script.cpp", __LINE__, model);
    // The parser gives up without a message when its stack is full.
    if (!ok && printer.errors == 0) return fail(std::string(path) + ": the check stopped before the end of the script");
    return ok ? 0 : 1;
}

// "FILE:LINE: message" for each line of the compiler's messages, the line
// taken from their own "in line N" (or "in lines N to M"); "FILE: message"
// for a message that names no line.
void printCompileErrors(const char* path, const char* messages) {
    std::string all = messages != nullptr ? messages : "";
    // Gives the caller at least one line of output when the engine failed without a message.
    if (all.empty()) all = "compile failed\n";
    std::size_t from = 0;
    while (from < all.size()) {
        std::size_t to = all.find('\n', from);
        // The last message may lack a line break; it then runs to the end of the text, and from
        // moves past the end and stops the loop.
        if (to == std::string::npos) to = all.size();
        const std::string message = all.substr(from, to - from);
        from = to + 1;
        if (message.empty()) continue;
        const int line = compilerMessageLine(message);
        if (line > 0) {
            std::printf("%s:%d: %s\n", path, line, message.c_str());
        } else {
            std::printf("%s: %s\n", path, message.c_str());
        }
    }
}

int compile(const char* path) {
    std::string text;
    if (!readText(path, text)) return 1;
    // The engine is given this object's address, so it must live until the engine has been
    // destroyed; each path out of here destroys the engine first.
    C_SingleCBEventSource<C_VCDWorldState> world;
    C_RuleEngine* engine = createTracked<C_RuleEngine>("tools/gunwale/script.cpp", __LINE__);
    if (engine == nullptr) return fail("out of memory");
    char errors[4096] = {};
    const std::uint64_t failures = trackedAllocFailures();
    // The lock covers only Create. There is no return between the two calls, so it is released
    // whether or not the script compiled.
    lockRuleEngines();
    const int ok = engine->Create(text.data(), static_cast<std::uint32_t>(text.size()), errors, sizeof errors, &world);
    unlockRuleEngines();
    int status = 0;
    // The compiler is tested too because the state and counter numbers are read through it.
    if (ok == 1 && engine->compiler() != nullptr) {
        std::printf("rules %u\nstates %u\ncounters %u\n", engine->ruleCount(), engine->compiler()->stateCount(),
                    engine->compiler()->counterCount());
    } else {
        // Puts a terminator in the last byte, so the search and the printing below stop inside the
        // buffer however full it is.
        errors[sizeof errors - 1] = '\0';
        // Searches the whole buffer, since this message may stand among others. Lack of memory
        // takes precedence, and the compiler's messages are then not printed.
        if (std::strstr(errors, "out of memory\n") != nullptr || allocationFailedSince(failures)) {
            destroyTracked("tools/gunwale/script.cpp", __LINE__, engine);
            return fail("out of memory");
        }
        printCompileErrors(path, errors);
        status = 1;
    }
    destroyTracked("tools/gunwale/script.cpp", __LINE__, engine);
    return status;
}

}  // namespace

void scriptUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale script check FILE\n"
                 "       gunwale script compile FILE\n"
                 "\n"
                 "check    prints each message as FILE:LINE:COLUMN: message, then the\n"
                 "         tasks and geometries the script defines; exit 1 on any error\n"
                 "compile  makes a rule engine from the script and prints the numbers of\n"
                 "         rules, states and counters, or each error as FILE:LINE: message;\n"
                 "         exit 1 on error\n");
}

int runScript(int argc, char** argv) {
    // Help is looked for in every argument before the count is checked, so "check --help" and a
    // lone "--help" both work.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            scriptUsage(stdout);
            return 0;
        }
    }
    if (argc != 2) return badArguments("expected a verb and one file");
    // A single "-" passes this test and goes to the reader as the file name; longer arguments with
    // a leading dash are refused.
    if (argv[1][0] == '-' && argv[1][1] != '\0') return badArguments("unknown option");
    if (std::strcmp(argv[0], "check") == 0) return check(argv[1]);
    if (std::strcmp(argv[0], "compile") == 0) return compile(argv[1]);
    return badArguments("unknown verb");
}

int compilerMessageLine(const std::string& message) {
    int line = 0;
    const std::size_t at = message.rfind(" in line");
    if (at == std::string::npos) return 0;
    const char* number = message.c_str() + at + std::strlen(" in line");
    if (*number == 's') ++number;
    // Returns 0 if no number follows, which printCompileErrors takes to mean that the message
    // names no line.
    return std::sscanf(number, " %d", &line) == 1 ? line : 0;
}
