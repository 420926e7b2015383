// The task-script editor's check of a whole script, as it runs after each
// keystroke: the Rules XML parser's load, the model copy, both sizes of the
// script, the indicators and the output pane rewritten.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_setup.h"
#include "common/evl/editor/rule_editor_dialog.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "common/ui/style/style.h"
#include "platform/win32/ui/window_testing.h"

namespace {

// Writes the 16 fields first, so that each task's event names a field already defined. The size
// test comes before a task is appended, so it allows a text that ends past 15000; here all 16
// tasks fit, at about 14 KB.
std::string script() {
    std::string s = "Resolution := { Min(0, 0) Max(704, 576) };\n";
    for (int t = 1; t <= 16; ++t) {
        const std::string id = std::to_string(t);
        s += "Field #" + id + " := { Point(0, 0) Point(100, 0) Point(100, 100) Point(0, 100) };\n";
    }
    for (int t = 1; t <= 16 && s.size() < 15000; ++t) {
        const std::string id = std::to_string(t);
        s += "//@Task T:1 V:0 I:" + id + " \"task " + id + "\" {\n";
        s += "external Event #" + id + " := { EnteredField #" + id + " where HasClass(Person) };\n";
        // The comment of dashes makes up most of a task's roughly 810 bytes.
        s += "/* " + std::string(700, '-') + " */\n//@}\n";
    }
    return s;
}

// Holds the configuration and the device record that the dialog works on; apply and accept do
// nothing. The dialog gets a bare pointer to it, so the context has to outlive the dialog.
class Context final : public RuleEditorContext {
public:
    ConfigDataBase& configuration() override { return config; }
    const kiv::DeviceRecord& deviceRecord() override { return device; }
    std::uint32_t maxScriptSize() override { return 2000; }
    void apply() override {}
    void accept() override {}
    ConfigData config;
    kiv::DeviceRecord device;
};

void BM_EditorCheck(benchmark::State& state) {
    require(installSyntaxChecker());
    plat::sci::registerModule();
    Style::setBackgroundColor(0xFFFFFF);
    Style::updateResources();
    auto context = std::make_unique<Context>();
    context->config.format.width = 704;
    context->config.format.height = 576;
    auto* dialog = new CRuleEditorDialog(context.get(), nullptr);
    require(dialog->loaded);
    const std::string text = script();
    // Switched off before the text goes in, so that the loop below makes the checks itself.
    dialog->autoCheck = false;
    dialog->editorCall(dialog->editorHandle, sci::SCI_SETTEXT, 0, reinterpret_cast<sci::sptr_t>(text.c_str()));
    for (auto _ : state) benchmark::DoNotOptimize(dialog->checkScript(false));
    // The figures taken from the dialog are those of the last check, read while it still exists.
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["errors"] = dialog->errorCount;
    state.counters["geometries"] = dialog->model.geometryCount;
    state.counters["tasks"] = dialog->model.taskCount;
    dialog->DestroyWindow();
    // Lets pending window messages run while context is still alive.
    plat::win32::testing::pumpUntilIdle();
    (void)uninstallSyntaxChecker();
}
BENCHMARK(BM_EditorCheck)->Unit(benchmark::kMillisecond);

}  // namespace
