/*
 * Runs the plug-in linked into the program in a host window and plays an input script into it.
 * runSetupDriven and runPluginDriven both lead to runDriven, which builds the global objects,
 * creates the view and the instance, configures it, lets the driver work through the script and
 * then tears it all down. A scene adds packets, options and configuration mode. While packets are
 * fed, StreamClock gives their time within the stream and captureTime their absolute time.
 */
#include "host_driver.h"

#include <cstring>

#include "gunwale_ui/entry/application.h"
#include "gunwale_ui/global_objects.h"
#include "support/host/plugin_host.h"

namespace {

// The view shows the 176 x 144 host image at twice its size.
constexpr int kViewWidth = 352;
constexpr int kViewHeight = 288;
constexpr int kImageWidth = 176;
constexpr int kImageHeight = 144;

}  // namespace

// Returns 0 with nothing changed when argv[i] isn't one of these options, 1 with the value stored
// and i moved onto it, and -1 for an option that is repeated or lacks a non-empty value.
int takeHostDriverOption(int argc, char** argv, int& i, HostDriverArguments& a) {
    const char* arg = argv[i];
    std::string* value = nullptr;
    bool* given = nullptr;
    // --input has no flag of its own: an empty value is refused below, so a non-empty path already
    // means it was given.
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

namespace {

// The instance's current configuration into current; false with one line.
bool readCurrent(KivUiPluginBase& plugin, std::vector<std::uint8_t>& current) {
    // The buffer offers 65536 bytes and is cut to the bytes written on success. After a failure
    // its content is no configuration and must not be used.
    current.assign(1 << 16, 0);
    int written = 0;
    if (plugin.getCurrentConfiguration(current.data(), static_cast<int>(current.size()), &written) == -1) {
        std::fprintf(stderr, "gunwale host: the current configuration does not fit\n");
        return false;
    }
    // An empty file is no configuration.
    if (written <= 0) {
        std::fprintf(stderr, "gunwale host: the instance hands out no configuration\n");
        return false;
    }
    current.resize(static_cast<std::size_t>(written));
    return true;
}

// The packets at their stream times with the host's 100 ms ticks between.
void feedPackets(pluginhost::PluginHost& host, const std::vector<capture::RtpPacket>& packets) {
    StreamClock clock;
    std::uint64_t nextTick = 0;
    for (const capture::RtpPacket& p : packets) {
        std::uint64_t now = 0;
        if (!clock.take(p, now)) continue;
        // nextTick carries over between packets, and a tick due at a packet's own time comes
        // before it. Packets at 0 and 250 ms give tick 0, packet, ticks 100 and 200, packet, with
        // 300 due next.
        for (; nextTick <= now; nextTick += 100) host.tick();
        host.feed(captureTime(p), p.bytes);
    }
}


// The instance in its host view, as runPluginDriven and runSetupDriven
// describe it; scene null: the plain view without set-up.
int runDriven(const HostDriverArguments& a, const std::string& installFolder,
              const std::vector<std::uint8_t>& configuration, int algorithm, const SetupScene* scene,
              std::vector<std::uint8_t>* current) {
    if (!buildGlobalObjects()) {
        std::fprintf(stderr, "gunwale host: cannot build the program's global objects\n");
        destroyGlobalObjects();
        return 1;
    }
    applicationObject().build();
    int code = 0;
    {
        // The enclosing block makes host, view and library go before the application object is
        // destroyed. The library is declared first because the host is created from it and has to
        // be gone before it.
        const std::unique_ptr<pluginhost::PluginLibrary> library = pluginhost::PluginLibrary::linked();
        // A set-up view is the size of its picture.
        const int width = scene != nullptr ? scene->width : kViewWidth;
        const int height = scene != nullptr ? scene->height : kViewHeight;
        // With a scene, image and view have the same size, so script coordinates are picture
        // pixels; without one, view pixel 100,60 lies over image pixel 50,30.
        pluginhost::HostView view(width, height, scene != nullptr ? width : kImageWidth,
                                  scene != nullptr ? height : kImageHeight);
        if (scene != nullptr) view.setBackground(scene->background);
        pluginhost::PluginHost::Options options;
        options.installFolder = installFolder;
        pluginhost::PluginHost host(*library, options);
        if (host.plugin() == nullptr || view.window() == nullptr) {
            std::fprintf(stderr, "gunwale host: made no plug-in instance\n");
            code = 1;
        } else {
            host.show(view);
            host.recordAlarms();
            if (!configuration.empty() &&
                host.plugin()->configure(algorithm, configuration.data(), static_cast<int>(configuration.size())) != 0) {
                std::fprintf(stderr, "gunwale host: the instance refuses the configuration\n");
                code = 1;
            }
            if (code == 0 && scene != nullptr) {
                host.plugin()->setMode(0, 0xFF);
                if (scene->packets != nullptr) feedPackets(host, *scene->packets);
                // The set-up window's top at the view's top, beside it.
                (void)host.setOption("popupPosition", "0|72|1");
                // Configuration mode, as a host enters it.
                host.plugin()->setMode(0, 0xFFFF);
                pluginhost::HostView::pumpUntilIdle();
                // Options go in their given order; the first refusal ends the loop and skips the
                // script. A null options pointer means none and is tested before size() is called.
                for (std::size_t i = 0; scene->options != nullptr && i < scene->options->size() && code == 0; ++i) {
                    const auto& [key, value] = (*scene->options)[i];
                    if (host.setOption(key.c_str(), value.c_str()) != 0) {
                        std::fprintf(stderr, "gunwale host: the instance refused the option %s=%s\n", key.c_str(),
                                     value.c_str());
                        code = 1;
                    }
                }
                pluginhost::HostView::pumpUntilIdle();
            }
            pluginhost::Driver::Windows windows;
            windows.view = view.window();
            windows.image = &view.image();
            std::string error;
            if (code == 0 && !pluginhost::driveFromFiles(a.files, windows, stdout, &error)) {
                std::fprintf(stderr, "gunwale host: %s\n", error.c_str());
                code = 1;
            }
            // Read after the script and before the mode changes back, while the instance still
            // exists. A null current means the caller doesn't want it.
            if (code == 0 && current != nullptr && !readCurrent(*host.plugin(), *current)) code = 1;
            // Viewing again closes the set-up window.
            if (scene != nullptr) host.plugin()->setMode(0, 0xFF);
            // Reached after a refused configuration or a failed script too. The instance goes
            // while the view's window still exists, and the pump then handles the messages left
            // behind.
            host.destroy();
            pluginhost::HostView::pumpUntilIdle();
        }
    }
    applicationObject().destroy();
    destroyGlobalObjects();
    return code;
}

}  // namespace

int runSetupDriven(const HostDriverArguments& a, const std::string& installFolder,
                   const std::vector<std::uint8_t>& configuration, int algorithm, const SetupScene& scene,
                   std::vector<std::uint8_t>* current) {
    return runDriven(a, installFolder, configuration, algorithm, &scene, current);
}

int runPluginDriven(const HostDriverArguments& a, const std::string& installFolder,
                    const std::vector<std::uint8_t>& configuration, int algorithm,
                    std::vector<std::uint8_t>* current) {
    return runDriven(a, installFolder, configuration, algorithm, nullptr, current);
}

// Times before the epoch give 0. A microsecond counts 9/100 of a tick, so 500,000 become 45,000;
// the division comes last and rounds down, so 11 give 0 and 12 give 1.
Time64 captureTime(const capture::RtpPacket& p) {
    const std::int64_t seconds = p.seconds - kTime64EpochUnix;
    if (seconds < 0) return 0;
    return (static_cast<Time64>(seconds) * kTicksPerSecond + static_cast<Time64>(p.microseconds) * 9 / 100) &
           kTime64TickMask;
}

// The fixed RTP header is 12 bytes, with the timestamp in bytes 4 to 7, high byte first. Shorter
// packets are refused and leave the clock alone; the first one accepted sets the zero point and
// gets 0 ms.
bool StreamClock::take(const capture::RtpPacket& p, std::uint64_t& milliseconds) {
    if (p.bytes.size() < 12) return false;
    const std::uint32_t rtp = static_cast<std::uint32_t>(p.bytes[4]) << 24 | p.bytes[5] << 16 | p.bytes[6] << 8 |
                              p.bytes[7];
    if (!started_) {
        started_ = true;
        firstRtp_ = rtp;
    }
    // The unsigned 32-bit difference stays right when the timestamp wraps: from 0xFFFFFF00 to
    // 0x00002228 is 256 + 8744 = 9000 ticks, which is 100 ms. The count starts over after 2^32
    // ticks, a little over 13 hours.
    milliseconds = static_cast<std::uint32_t>(rtp - firstRtp_) / 90u;
    return true;
}
