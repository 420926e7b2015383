// gunwale host --script-editor: the task-script editor over a configuration
// of this program's own, opened through the link the graphic editor uses and
// driven by an input script.
#include <cstdio>
#include <memory>
#include <string>

#include "host_driver.h"
#include "input_file.h"
#include "common/evl/editor/rule_editor_link.h"
#include "common/ui/style/style.h"
#include "gunwale_ui/global_objects.h"
#include "platform/win32/ui/window_testing.h"

namespace {

// The configuration being edited and what becomes of the editor's results.
class HostSetUp final : public RuleEditorContext, public RuleEditorOwnerEditor, public RuleEngineHook {
public:
    // The same 704 x 576 frame is handed to link.open() below; change both together.
    HostSetUp() {
        config.format.width = 704;
        config.format.height = 576;
    }
    ConfigDataBase& configuration() override { return config; }
    const kiv::DeviceRecord& deviceRecord() override { return device; }
    std::uint32_t maxScriptSize() override { return 2000; }
    void apply() override { std::printf("applied\n"); }
    void accept() override {}
    // Keeps just the two counts of the model it is given; the run prints them after the editor has
    // closed.
    void rebuildTaskObjects(const ScriptContent& model, int) override {
        tasks = model.taskCount;
        geometries = model.geometryCount;
    }
    // The editor's own wish to close goes back through the link that opened it, as the driver's
    // close at the end does.
    void closeScriptEditor() override { link.close(); }
    RuleEngineHook* ruleEngineHook() override { return this; }
    bool takeConfiguration() override { return true; }

    ConfigData config;
    kiv::DeviceRecord device;
    RuleEditorLink link;
    int tasks = 0;
    int geometries = 0;
};

}  // namespace

// Returns 1 when the task file, the global objects, the editor or the driving fails, else 0. An
// empty taskFile starts the editor with an empty script.
int runScriptEditorDriven(const HostDriverArguments& a, const std::string& taskFile) {
    std::string text;
    if (!taskFile.empty()) {
        std::string error;
        if (!readScriptFile(taskFile.c_str(), text, error)) {
            std::fprintf(stderr, "gunwale host: %s: %s\n", taskFile.c_str(), error.c_str());
            return 1;
        }
    }
    // A failed build is torn down too, so whatever was built before the failure is released.
    if (!buildGlobalObjects()) {
        std::fprintf(stderr, "gunwale host: cannot build the program's global objects\n");
        destroyGlobalObjects();
        return 1;
    }
    plat::sci::registerModule();
    Style::setBackgroundColor(0xFFFFFF);
    Style::updateResources();
    int code = 0;
    {
        // The inner block ends the set-up, with its link and configuration, before
        // destroyGlobalObjects() runs below.
        auto setUp = std::make_unique<HostSetUp>();
        (void)setUp->config.script.parse(text.c_str(), false);
        if (!setUp->link.open(setUp.get(), setUp.get(), nullptr, 704, 576, 0)) {
            std::fprintf(stderr, "gunwale host: the task-script editor did not open\n");
            code = 1;
        } else {
            // Lets the messages of the opening run out, so that the input script starts on a
            // settled window.
            plat::win32::testing::pumpUntilIdle();
            pluginhost::Driver::Windows windows;
            windows.view = setUp->link.dialog()->m_hWnd;
            std::string error;
            if (!pluginhost::driveFromFiles(a.files, windows, stdout, &error)) {
                std::fprintf(stderr, "gunwale host: %s\n", error.c_str());
                code = 1;
            }
            // Closed and pumped before the counts are printed, so messages left by the close are
            // handled first. This happens after a failed drive as well.
            setUp->link.close();
            plat::win32::testing::pumpUntilIdle();
            std::printf("tasks %d, geometries %d\n", setUp->tasks, setUp->geometries);
        }
    }
    destroyGlobalObjects();
    return code;
}
