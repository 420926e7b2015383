// The test host's input-script reader over arbitrary bytes: every line is a
// step or an error naming its line, and what it kept stays within bounds.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "support/host/input_script.h"

// Runs the text through both readers, readInputScript and readAnswers, and holds each result to a
// line count taken here from the newlines alone. Steps from the answers reader have one more rule:
// they may be of the box, menu or file kind only.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t lines = 0;
    for (char c : text) lines += c == '\n';
    // Counts a last line without a newline: "a", newline, "b" holds one newline but two lines.
    if (!text.empty() && text.back() != '\n') ++lines;
    for (bool answersOnly : {false, true}) {
        const pluginhost::InputScript script = answersOnly ? pluginhost::readAnswers(text)
                                                           : pluginhost::readInputScript(text);
        check(script.steps.size() + script.errors.size() <= lines);
        for (const std::string& error : script.errors) check(error.rfind("line ", 0) == 0);
        int previous = 0;
        for (const pluginhost::ScriptStep& step : script.steps) {
            // Line numbers start at 1 and must rise strictly, so one line gives at most one step.
            check(step.line > previous && static_cast<std::size_t>(step.line) <= lines);
            previous = step.line;
            check(step.x >= -100000 && step.x <= 100000 && step.y >= -100000 && step.y <= 100000);
            if (step.kind == pluginhost::ScriptStep::Kind::screenshot) {
                check(!step.text.empty() && step.text.find('/') == std::string::npos && step.text != "..");
            }
            if (answersOnly) {
                check(step.kind == pluginhost::ScriptStep::Kind::box || step.kind == pluginhost::ScriptStep::Kind::menu ||
                      step.kind == pluginhost::ScriptStep::Kind::file);
            }
        }
    }
    return 0;
}
