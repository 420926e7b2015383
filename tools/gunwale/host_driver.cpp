#include "host_driver.h"

#include <cstring>

#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "support/host/plugin_host.h"

namespace {

// The view shows the 176 x 144 host image at twice its size.
constexpr int kViewWidth = 352;
constexpr int kViewHeight = 288;

}  // namespace

int takeHostDriverOption(int argc, char** argv, int& i, HostDriverArguments& a) {
    const char* arg = argv[i];
    std::string* value = nullptr;
    bool* given = nullptr;
    bool inputGiven = !a.files.input.empty();
    if (std::strcmp(arg, "--input") == 0) {
        value = &a.files.input;
        given = &inputGiven;
    } else if (std::strcmp(arg, "--screenshot") == 0) {
        value = &a.files.screenshotFolder;
        given = &a.screenshotGiven;
    } else if (std::strcmp(arg, "--answers") == 0) {
        value = &a.files.answers;
        given = &a.answersGiven;
    } else {
        return 0;
    }
    if (*given || i + 1 >= argc || argv[i + 1][0] == '\0') return -1;
    *value = argv[++i];
    *given = true;
    return 1;
}

void hostDriverUsage(std::FILE* out) {
    std::fprintf(out,
                 "  --input SCRIPT   drives an instance in a host view with the steps of SCRIPT (the entry\n"
                 "                   points linked into gunwale, not LIBRARY); one step a line:\n"
                 "                     move|double X Y, click|press|release X Y [right], wheel DELTA,\n"
                 "                     key|keydown|keyup KEY, type TEXT, wait MS, tick N, screenshot NAME,\n"
                 "                     box ok|cancel|yes|no|abort|retry|ignore, menu PATH|#ID|-, file PATH|-\n"
                 "                   (X Y in view client pixels; '#' starts a comment line); each answer\n"
                 "                   given is printed\n"
                 "  --screenshot DIR after each step writes line-N-screen.png, -view.png, -popup.png (when\n"
                 "                   one is open) and -image.png into DIR, and NAME-... for screenshot NAME\n"
                 "  --answers FILE   box, menu and file lines answered before those of SCRIPT\n");
}

int runPluginDriven(const HostDriverArguments& a, const std::string& installFolder) {
    if (!buildGlobalObjects()) {
        std::fprintf(stderr, "gunwale host: cannot build the program's global objects\n");
        destroyGlobalObjects();
        return 1;
    }
    applicationObject().build();
    int code = 0;
    {
        const std::unique_ptr<pluginhost::PluginLibrary> library = pluginhost::PluginLibrary::linked();
        pluginhost::HostView view(kViewWidth, kViewHeight);
        pluginhost::PluginHost::Options options;
        options.installFolder = installFolder;
        pluginhost::PluginHost host(*library, options);
        if (host.plugin() == nullptr || view.window() == nullptr) {
            std::fprintf(stderr, "gunwale host: made no plug-in instance\n");
            code = 1;
        } else {
            host.show(view);
            host.recordAlarms();
            pluginhost::Driver::Windows windows;
            windows.view = view.window();
            windows.image = &view.image();
            std::string error;
            if (!pluginhost::driveFromFiles(a.files, windows, stdout, &error)) {
                std::fprintf(stderr, "gunwale host: %s\n", error.c_str());
                code = 1;
            }
            host.destroy();
            pluginhost::HostView::pumpUntilIdle();
        }
    }
    applicationObject().destroy();
    destroyGlobalObjects();
    return code;
}
