// gunwale host: the plug-in library loaded as a host client loads it.
#include <sys/stat.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "commands.h"
#include "common/capture/capture_file.h"
#include "common/share/vcd/config/config_data_base.h"
#include "gunwale_ui/mob/mob_plugin.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"
#include "host_calib.h"
#include "host_driver.h"
#include "host_options.h"
#include "input_file.h"
#include "number_argument.h"
#include "output_file.h"
#include "platform/gdiplus/gdiplus.h"
#include "script.h"
#include "script_configuration.h"
#include "support/host/plugin_host.h"

namespace {

// Log files, their first line and the trace lines of every operation.
constexpr std::uint32_t kLogLevel = 0x8008;

// The window message of commands.
constexpr unsigned kCommandMessage = 0x0111;
// The algorithm the plug-in is configured for.
constexpr int kAlgorithm = 0x000E0F02;

// Filled by parse(). An empty string means that the option was not given, which holds because
// parse() refuses empty option values.
struct Arguments {
    bool list = false;
    bool create = false;
    std::string logFolder;
    // Stays at the default in the driven modes, where it serves to find the installation folder.
    std::string library = pluginhost::defaultLibraryPath();
    // Running a capture.
    std::string capture;
    // At most one of config and script is set; parse() refuses the pair in the modes that take
    // them.
    std::string config;
    std::string script;
    std::string frames;
    std::string background;
    // Stream time in milliseconds between two pictures, from 1 to 3600000 when given.
    std::uint32_t every = 200;
    bool builder = false;
    HostOptionArguments options;
    std::string dumpConfig;
    // Driven runs: injected input, screenshots and answers.
    HostDriverArguments driver;
    bool scriptEditor = false;
    std::string taskFile;
    // The set-up window over the sample: configuration mode, driven.
    bool setup = false;
};

// Works in two stages: the loop collects the options, then the checks below pick the mode and
// refuse options that do not belong to it. The mode checks run from the most special to the plain
// capture run, and each branch returns. A false result makes runHost() print the usage and return
// 2.
bool parse(int argc, char** argv, Arguments& a) {
    std::vector<std::string> positional;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        // Takes the next argument as the value and moves i past it, so the loop does not see it
        // again. Missing and empty values are refused alike.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc || argv[i + 1][0] == '\0') return false;
            out = argv[++i];
            return true;
        };
        // The helper answers 0 when the option is not one of its own, a negative number for a
        // wrong use and a positive one when it took the option. parseHostOptionArgument() below
        // follows the same convention.
        if (const int taken = takeHostDriverOption(argc, argv, i, a.driver); taken != 0) {
            if (taken < 0) return false;
        } else if (std::strcmp(arg, "--setup") == 0) {
            if (a.setup) return false;
            a.setup = true;
        } else if (std::strcmp(arg, "--script-editor") == 0) {
            if (a.scriptEditor) return false;
            a.scriptEditor = true;
        } else if (std::strcmp(arg, "--list") == 0) {
            a.list = true;
        } else if (std::strcmp(arg, "--create") == 0) {
            a.create = true;
        } else if (std::strcmp(arg, "--log") == 0) {
            if (!value(a.logFolder)) return false;
        } else if (std::strcmp(arg, "--config") == 0) {
            if (!value(a.config)) return false;
        } else if (std::strcmp(arg, "--script") == 0) {
            if (!value(a.script)) return false;
        } else if (std::strcmp(arg, "--frames") == 0) {
            if (!value(a.frames)) return false;
        } else if (std::strcmp(arg, "--background") == 0) {
            if (!value(a.background)) return false;
        } else if (std::strcmp(arg, "--every") == 0) {
            std::string text;
            if (!value(text)) return false;
            char* end = nullptr;
            const unsigned long ms = std::strtoul(text.c_str(), &end, 10);
            // strtoul accepts a minus sign and wraps the number, hence the look at the first
            // character. "200ms" fails because end stops at the 'm', and the upper limit is one
            // hour.
            if (end == text.c_str() || *end != '\0' || ms == 0 || ms > 3600000 || text[0] == '-') return false;
            a.every = static_cast<std::uint32_t>(ms);
        } else if (std::strcmp(arg, "--dump-config") == 0) {
            if (!value(a.dumpConfig)) return false;
        } else if (std::strcmp(arg, "--builder") == 0) {
            a.builder = true;
        } else if (const int taken = parseHostOptionArgument(argc, argv, i, a.options); taken != 0) {
            if (taken < 0) return false;
        } else if (arg[0] == '-') {
            // The tests above had their chance at the argument, so a leading dash here means an
            // unknown option. A lone "-" is refused as well.
            return false;
        } else {
            positional.push_back(arg);
        }
    }
    // The options that shape a capture run, gathered for the modes that refuse them together.
    // --every is not among them, as its default of 200 looks the same as a given 200;
    // --dump-config is tested apart because some driven modes take it.
    const bool captureOptions =
        !a.config.empty() || !a.script.empty() || !a.frames.empty() || !a.background.empty() || a.builder;
    if (a.scriptEditor) {
        // The positional argument is the configuration's task script.
        if (a.list || a.create || !a.logFolder.empty() || captureOptions || a.options.any() || !a.dumpConfig.empty())
            return false;
        // A driven editor needs a script of input steps, and one positional argument at most, the
        // task file.
        if (a.driver.files.input.empty() || !a.driver.complete() || positional.size() > 1) return false;
        if (positional.size() == 1) a.taskFile = positional[0];
        return true;
    }
    if (a.setup) {
        // The set-up over a capture's scene (optional); driven by --input.
        // Options are set once the set-up window is open; none are read.
        if (a.list || a.create || a.options.pair || !a.options.get.empty() || !a.frames.empty() ||
            !a.background.empty() || a.builder)
            return false;
        // The steps are required here too, while the capture is optional: without one the set-up
        // opens with no scene behind it.
        if (a.driver.files.input.empty() || !a.driver.complete() || positional.size() > 1) return false;
        if (!a.config.empty() && !a.script.empty()) return false;
        if (positional.size() == 1) a.capture = positional[0];
        return true;
    }
    if (a.driver.given()) {
        // Driven instances come from the entry points linked into this program.
        return !a.list && !a.create && positional.empty() && !(!a.config.empty() && !a.script.empty()) &&
               a.frames.empty() && a.background.empty() && !a.builder && !a.options.any() && a.driver.complete();
    }
    // With neither --list nor --create, what is left is the replay of a capture.
    const bool run = !a.list && !a.create;
    if (a.list && a.create) return false;
    if (!run) {
        // --create takes the instance options, --list does not, since it makes no instance for
        // them to act on.
        if (captureOptions || !a.dumpConfig.empty() || (a.list && a.options.any())) return false;
        if (positional.size() > 1) return false;
        if (positional.size() == 1) a.library = positional[0];
        // A log folder needs an instance that writes into it, so --log goes with --create and is
        // refused with --list.
        return a.logFolder.empty() || a.create;
    }
    if (positional.empty() || positional.size() > 2 || a.options.any()) return false;
    if (!a.config.empty() && !a.script.empty()) return false;
    if (positional.size() == 2) a.library = positional[0];
    // The capture stands last. With "LIB CAP" the library is LIB and the capture CAP; with "CAP"
    // alone the library keeps its default.
    a.capture = positional.back();
    return true;
}

// Gives bare file names, sorted by the set. A folder that cannot be opened gives an empty set,
// because the error goes into the code and is not thrown.
std::set<std::string> filesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// The registry the library reads names the log folder: a file of its own
// that GUNWALE_REGISTRY points to while the library runs.
class LogRegistry {
public:
    // Makes the file, fills it and then points the environment at it. It has to run before the
    // library is loaded, as runHost() does, so that the library finds the variable set.
    bool write(const std::string& folder, std::string* error) {
        // mkstemp writes the name it chose over the X characters, so this must be a writable array
        // and not a string literal.
        char name[] = "/tmp/gunwale-host-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) {
            *error = "cannot make a registry file";
            return false;
        }
        // Kept before the text is written, so the destructor removes the file even when the write
        // fails.
        path_ = name;
        // The folder is made absolute, so its meaning does not hang on the working directory of
        // whoever reads the registry.
        const std::string text = pluginhost::logRegistryText(std::filesystem::absolute(folder).string(), kLogLevel);
        // A short write counts as a failure too. The size is cast to the signed type because
        // write() reports an error as -1.
        const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::close(fd);
        if (!written) {
            *error = "cannot write the registry file " + path_;
            return false;
        }
        // The last argument lets this value replace one inherited from the caller's environment.
        setenv("GUNWALE_REGISTRY", path_.c_str(), 1);
        return true;
    }
    // Removes the file but leaves the variable set, so the object has to outlive the library and
    // its instances.
    ~LogRegistry() {
        if (!path_.empty()) std::remove(path_.c_str());
    }

private:
    std::string path_;
};

int list(const pluginhost::PluginLibrary& library) {
    for (std::uint32_t id : library.algorithms()) {
        std::printf("0x%08" PRIX32 " %s\n", id, library.pluginName(id).c_str());
    }
    return 0;
}

// Makes an instance, applies the requested options and destroys it again. New log files are found
// by comparing the folder's names before and after, so a log continued in a file that was there
// before is not listed.
int create(const pluginhost::PluginLibrary& library, const Arguments& a) {
    const std::set<std::string> before = a.logFolder.empty() ? std::set<std::string>() : filesIn(a.logFolder);
    pluginhost::PluginHost::Options options;
    // Made absolute first, since a bare file name such as "plugin.so" has no parent folder of its
    // own.
    options.installFolder = std::filesystem::absolute(a.library).parent_path().string();
    {
        // The inner block ends the instance before the message about its destruction is printed
        // and before the log folder is read again, so files made during the shutdown are listed
        // too.
        pluginhost::PluginHost host(library, options);
        if (host.plugin() == nullptr) {
            std::fprintf(stderr, "gunwale host: %s made no plug-in instance\n", a.library.c_str());
            return 1;
        }
        std::printf("created an instance\n");
        // Leaves the block early: the instance is still destroyed on the way out, but the closing
        // line and the log list are not printed.
        if (const int failed = runHostOptions(library, options, host, a.options); failed != 0) return failed;
    }
    std::printf("destroyed the instance\n");
    if (!a.logFolder.empty()) {
        for (const std::string& name : filesIn(a.logFolder)) {
            if (before.count(name) == 0) std::printf("log: %s\n", (std::filesystem::path(a.logFolder) / name).c_str());
        }
    }
    return 0;
}

// Cuts the time down to its tick bits before the conversion. The text reads like "2024-03-05
// 07:08:09.010", 23 characters, and a time that the calendar refuses reads "invalid".
std::string clockText(Time64 time) {
    CalendarTime c{};
    if (!time64ToCalendar(time & kTime64TickMask, c)) return "invalid";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.hour, c.minute,
                  c.second, c.milliseconds);
    return text;
}

// Widens the text byte by byte without decoding it; ASCII characters keep their values.
std::u16string wide16(const std::string& text) { return std::u16string(text.begin(), text.end()); }

// The picture the host shows: its background, then the plug-in's image (or
// the scene the builder recorded) over it.
class FrameWriter {
public:
    // The background is borrowed and may be null; it has to live as long as the writer.
    FrameWriter(const std::string& folder, Gdiplus::Bitmap* background, int width, int height)
        : folder_(folder), background_(background), width_(width), height_(height) {}

    // Builds one picture from the bottom up: the background stretched to the frame, or black, then
    // the overlay. The file appears under its final name once it is complete.
    bool write(std::uint32_t milliseconds, const Gdiplus::Image& overlay, std::string& error) {
        Gdiplus::Bitmap frame(width_, height_, Gdiplus::PixelFormat32bppARGB);
        {
            // Lives in a block of its own, so the drawing object is gone before the bitmap is
            // saved.
            Gdiplus::Graphics g(&frame);
            if (background_ != nullptr) {
                (void)g.DrawImage(background_, 0, 0, width_, height_);
            } else {
                // Opaque black, so transparent places of the overlay do not stay transparent in
                // the picture.
                Gdiplus::SolidBrush black(Gdiplus::Color(255, 0, 0, 0));
                (void)g.FillRectangle(&black, 0, 0, width_, height_);
            }
            (void)g.DrawImage(const_cast<Gdiplus::Image*>(&overlay), 0, 0, width_, height_);
        }
        char name[32];
        // Six digits keep the names in time order when sorted: 1400 ms gives frame-001400.png.
        // run() stops the pictures before a seventh digit would be needed.
        std::snprintf(name, sizeof name, "frame-%06u.png", milliseconds);
        const std::string path = (std::filesystem::path(folder_) / name).string();
        // Written beside the target, so the rename stays within one folder and replaces an older
        // picture in one step. Nobody finds a half-written PNG under the final name.
        const std::string temporary = path + ".part";
        const std::u16string wide = wide16(temporary);
        if (frame.Save(reinterpret_cast<const WCHAR*>(wide.c_str()), &plat::gdi::pngEncoderClsid()) !=
            Gdiplus::Ok) {
            // Removes what a failed save may have left behind.
            std::remove(temporary.c_str());
            error = "cannot write " + path;
            return false;
        }
        if (std::rename(temporary.c_str(), path.c_str()) != 0) {
            std::remove(temporary.c_str());
            error = "cannot write " + path;
            return false;
        }
        return true;
    }

private:
    std::string folder_;
    Gdiplus::Bitmap* background_;
    int width_;
    int height_;
};

// Prints the message and gives the exit status, so that a caller can end with one return
// statement.
int failRun(const std::string& message) {
    std::fprintf(stderr, "gunwale host: %s\n", message.c_str());
    return 1;
}

// The configuration blob the plug-in gets: the file as it is, or the task
// script wrapped into a configuration of the current version.
bool configurationOf(const Arguments& a, std::vector<std::uint8_t>& blob, std::string& error) {
    // The file wins when it is given; otherwise a.script is read, so callers make sure that one of
    // the two is set or, as setupConfiguration() does, that config is.
    if (!a.config.empty()) {
        if (!readWholeFile(a.config.c_str(), blob, error)) {
            error = a.config + ": " + error;
            return false;
        }
        // Nothing would be handed to the instance, which would run its
        // default task.
        if (blob.empty()) {
            error = a.config + ": empty, no configuration";
            return false;
        }
        return true;
    }
    std::string text;
    std::vector<std::uint8_t> part;
    if (!readScriptFile(a.script.c_str(), text, error) || !scriptConfiguration(text, part, error)) {
        error = a.script + ": " + error;
        return false;
    }
    // The script goes through a configuration record of the current version. loadPart() takes the
    // part in, and getConfiguration() then writes the whole record out as the blob.
    ConfigDataBase record;
    record.version = ConfigDataBase::mobVersion;
    if (!record.loadPart(part.data(), static_cast<std::uint32_t>(part.size()))) {
        error = a.script + ": the configuration record refuses the script";
        return false;
    }
    // The buffer gets some spare bytes beyond the announced size. The number of bytes really used
    // comes back from the call, and the resize further down cuts the rest off, so the instance
    // does not get trailing zeros.
    blob.resize(record.configurationSize() + 16);
    const std::uint32_t used = record.getConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size()));
    if (used == 0) {
        error = a.script + ": the configuration cannot be made";
        return false;
    }
    blob.resize(used);
    return true;
}

// Replays a capture through two instances of the plug-in. Everything that can be refused early,
// such as the capture, configuration, background and frame folder, is checked before the instances
// are made. Then packets, ticks and pictures follow the stream clock, and the current
// configuration is written last if asked for.
int run(const pluginhost::PluginLibrary& library, const Arguments& a) {
    std::string error;
    std::vector<capture::RtpPacket> packets;
    if (!capture::readAllRtpPackets(a.capture, {}, packets, error)) return failRun(error);  // names the capture
    std::vector<std::uint8_t> blob;
    if ((!a.config.empty() || !a.script.empty()) && !configurationOf(a, blob, error)) return failRun(error);

    std::string backgroundPath = a.background;
    if (backgroundPath.empty()) {
        // The sample's scene picture lies beside it.
        const std::filesystem::path capturePath(a.capture);
        // rfind with position 0 looks at the start of the name alone: for /data/mob-scene-2.pcap
        // the picture is /data/mob-scene-background.png. If that file does not exist, the run goes
        // on without a background.
        if (capturePath.filename().string().rfind("mob-scene", 0) == 0) {
            const std::filesystem::path beside = capturePath.parent_path() / "mob-scene-background.png";
            if (std::filesystem::exists(beside)) backgroundPath = beside.string();
        }
    }
    std::unique_ptr<Gdiplus::Bitmap> background;
    if (!backgroundPath.empty()) {
        const std::u16string wide = wide16(backgroundPath);
        background.reset(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
        // A failed load can still give a bitmap object, so a width of 0 is taken as unreadable
        // too.
        if (background == nullptr || background->GetWidth() == 0) {
            return failRun(backgroundPath + ": not a readable PNG picture");
        }
    }
    // The picture sets the size of the view and of the frames. Without one, they are 704 x 576,
    // the size of the analysis image that setupConfiguration() describes.
    const int width = background != nullptr ? static_cast<int>(background->GetWidth()) : 704;
    const int height = background != nullptr ? static_cast<int>(background->GetHeight()) : 576;

    if (!a.frames.empty()) {
        std::error_code code;
        // The folder must exist already; a wrong path ends the run here and not at the first
        // picture.
        if (!std::filesystem::is_directory(a.frames, code)) return failRun(a.frames + " is not a folder");
    }

    // Declared before the instances because the drawing one gets a pointer to it; it is therefore
    // destroyed after them.
    sgtest::RecordingHost sceneHost;
    if (a.builder) sceneHost.offerAll();
    pluginhost::PluginHost::Options options;
    options.installFolder = std::filesystem::absolute(a.library).parent_path().string();
    options.sceneGraphHost = a.builder ? &sceneHost : nullptr;
    // Two instances, as a host with a viewer and an alarm recorder has them:
    // the one that draws gets no alarm callback (an instance with one shows
    // no objects), the other reports the alarms.
    // The style a host's installation brings is set first: the drawing
    // instance takes its colours when it is made.
    pluginhost::PluginHost::Options recorderOptions = options;
    // The scene host records the drawing instance alone, so the recorder's output does not mix
    // into the scene.
    recorderOptions.sceneGraphHost = nullptr;
    pluginhost::PluginHost recorder(library, recorderOptions);
    if (recorder.plugin() == nullptr) return failRun(a.library + " made no plug-in instance");
    (void)recorder.setOption("stylepath", GUNWALE_DATA_DIR "/style/1/style.xml");
    pluginhost::PluginHost host(library, options);
    if (host.plugin() == nullptr) return failRun(a.library + " made no plug-in instance");
    // No window: the plug-in draws into the image at once (a window of this
    // program would mean nothing to a library with its own window layer).
    pluginhost::HostView view(width, height, width, height);
    host.plugin()->setDisplay(nullptr, &view.image(), &view.imageRect());
    host.plugin()->setMode(0, 0xFF);
    recorder.plugin()->setMode(0, 0xFF);
    recorder.recordAlarms();
    // The records the instance queues, when its object is this program's
    // kind.
    auto* mob = dynamic_cast<MOB::Plugin*>(recorder.plugin());
    // Both instances get the same configuration, so the alarms printed belong to the scene drawn.
    // An empty blob means that neither option was given, and the instances then keep their default
    // task.
    for (pluginhost::PluginHost* h : {&host, &recorder}) {
        if (!blob.empty() && h->plugin()->configure(kAlgorithm, blob.data(), static_cast<int>(blob.size())) != 0) {
            return failRun(std::string(!a.config.empty() ? a.config : a.script) +
                           ": the plug-in refuses the configuration");
        }
    }

    FrameWriter writer(a.frames, background.get(), width, height);
    // Index of the first alarm call not yet printed. It lasts from one report to the next, so a
    // call is printed once although the list keeps its old entries.
    std::size_t alarmsShown = 0;
    // Prints what is new since the last time: first the recorder's alarm callbacks, then the
    // records drained from its queue.
    auto report = [&] {
        const auto& alarms = recorder.alarms();
        for (; alarmsShown < alarms.size(); ++alarmsShown) {
            const pluginhost::AlarmCall& call = alarms[alarmsShown];
            std::printf("%s alarm %s\n", clockText(call.time).c_str(), call.state != 0 ? "on" : "off");
        }
        // The cast gave null when the instance is not of this program's kind; the callbacks are
        // then the whole report.
        if (mob == nullptr) return;
        for (;;) {
            AlarmInfo info;
            {
                // The lock covers the pop alone and is released before the record is formatted and
                // printed, so the plug-in does not wait for the output.
                lock::ScopedLock guard(&mob->alarmMutex());
                info = mob->alarmQueue().pop();
            }
            const C_AlarmInfo* r = info.get();
            // An empty record means that the queue is drained.
            if (r == nullptr) break;
            // The cast comes before the multiplication, so the product is computed in the wide
            // tick type.
            const Time64 start = static_cast<Time64>(r->startSeconds) * kTicksPerSecond +
                                 static_cast<Time64>(r->startMilliseconds) * kTicksPerMillisecond;
            std::string name(r->taskName.c_str(), r->taskName.length());
            std::printf("%s alarm-record event %u object %u duration-ms %u task \"%s\"\n", clockText(start).c_str(),
                        r->eventId, r->objectId, r->durationMilliseconds, name.c_str());
        }
    };
    // Gives true without drawing when no pictures were asked for; false ends the run.
    auto drawFrame = [&](std::uint32_t milliseconds, Time64 frameTime) {
        if (a.frames.empty()) return true;
        if (a.builder) {
            // The host answers the instance's repaint request: the scene is
            // built and presented.
            host.sendMessage(kCommandMessage, Canvas::kRepaintCommand, 0);
            const std::unique_ptr<Gdiplus::Bitmap> scene = sgtest::renderScene(sceneHost, frameTime, width, height);
            return scene != nullptr && writer.write(milliseconds, *scene, error);
        }
        return writer.write(milliseconds, view.image(), error);
    };

    StreamClock clock;
    std::uint64_t nextTick = 0;
    // Six digits of milliseconds name the pictures; none after that.
    constexpr std::uint64_t kLastFrame = 999999;
    // The largest value stands for "no further picture": it is not reached by the stream time, so
    // the loop below is driven by the ticks alone.
    std::uint64_t nextFrame = a.frames.empty() ? UINT64_MAX : 0;
    Time64 lastTime = 0;
    constexpr std::uint64_t kTickMilliseconds = 100;
    for (const capture::RtpPacket& p : packets) {
        std::uint64_t now = 0;
        // A packet that the clock does not accept is left out entirely: it moves no time and
        // reaches neither instance.
        if (!clock.take(p, now)) continue;
        // The host's ticks and pictures between the packets, by stream time.
        while (nextTick <= now || nextFrame <= now) {
            // The earlier event goes first, and at equal times the tick comes before the picture.
            // With pictures at 200 ms and a packet at 250 ms, the order from the start is tick 0,
            // picture 0, ticks 100 and 200, picture 200, then the packet. Picture 0 therefore
            // shows the view before the first packet.
            if (nextTick <= nextFrame) {
                host.tick();
                recorder.tick();
                nextTick += kTickMilliseconds;
            } else {
                if (!drawFrame(static_cast<std::uint32_t>(nextFrame), lastTime)) return failRun(error);
                nextFrame += a.every;
                // Past the last six-digit name the pictures stop while the ticks go on. At 200 ms
                // the last one is frame-999800.png.
                if (nextFrame > kLastFrame) nextFrame = UINT64_MAX;
            }
        }
        // The instances get the packet's capture time, while the loop above counts milliseconds
        // from the stream clock.
        lastTime = captureTime(p);
        host.feed(lastTime, p.bytes);
        recorder.feed(lastTime, p.bytes);
        report();
    }
    // The end of the replay: a packet without payload behind the last one.
    if (clock.started()) {
        const std::vector<std::uint8_t>& last = packets.back().bytes;
        // Takes the 12 bytes of the fixed RTP header. A shorter last packet gives no end packet.
        std::vector<std::uint8_t> end(last.begin(), last.begin() + std::min<std::size_t>(last.size(), 12));
        if (end.size() == 12) {
            // Keeps the version and padding bits and clears the extension bit and source count:
            // 0x92 becomes 0x80. Otherwise the header would announce bytes that the cut-off packet
            // no longer has.
            end[0] &= 0xE0;  // no sources, no extension
            // The next number in network byte order, so the packet follows the last one without a
            // gap: 0x01FF becomes 0x0200, and 0xFFFF wraps to 0 in the cast.
            const auto sequence = static_cast<std::uint16_t>((end[2] << 8 | end[3]) + 1);
            end[2] = static_cast<std::uint8_t>(sequence >> 8);
            end[3] = static_cast<std::uint8_t>(sequence);
            host.feed(lastTime, end);
            recorder.feed(lastTime, end);
        }
    }
    // Picks up alarms raised by the end packet, which come after the last report in the loop.
    report();
    if (!a.dumpConfig.empty()) {
        // The instance's configuration as the host would read it back.
        std::vector<unsigned char> current(1 << 16);
        int written = 0;
        // A result of -1 is taken as a buffer too small, with the needed size in written. The call
        // is repeated once with that size; a second -1 ends the run.
        if (host.plugin()->getCurrentConfiguration(current.data(), static_cast<int>(current.size()), &written) == -1) {
            current.resize(static_cast<std::size_t>(written));
            if (host.plugin()->getCurrentConfiguration(current.data(), static_cast<int>(current.size()), &written) ==
                -1) {
                return failRun("the current configuration does not fit");
            }
        }
        // An empty file is no configuration.
        if (written <= 0) return failRun("the instance hands out no configuration");
        current.resize(static_cast<std::size_t>(written));
        // The background is the path really used, so a picture found beside the sample counts as
        // an input too. Inputs that were not given stand here as empty paths.
        const CommandInputs inputs = {{a.capture, "capture"},
                                      {a.config, "configuration"},
                                      {a.script, "script"},
                                      {backgroundPath, "background"}};
        OutputFile out;
        // The three steps run in order and stop at the first failure, so commit() is not reached
        // with half a configuration.
        if (!out.open(a.dumpConfig.c_str(), inputs, error) || !out.write(current.data(), current.size(), error) ||
            !out.commit(error)) {
            return failRun(error);
        }
    }
    return 0;
}

// The driven instance, configured from --config or --script, its current
// configuration written to --dump-config at the end.
int runDriven(const Arguments& a) {
    std::vector<std::uint8_t> blob;
    std::string error;
    if ((!a.config.empty() || !a.script.empty()) && !configurationOf(a, blob, error)) return failRun(error);
    const CommandInputs inputs = {{a.config, "configuration"},
                                  {a.script, "script"},
                                  {a.driver.files.input, "input"},
                                  {a.driver.files.answers, "answers"}};
    OutputFile out;
    // Opened before the driven run, so an output that cannot be made is reported before the steps
    // are played.
    if (!a.dumpConfig.empty() && !out.open(a.dumpConfig.c_str(), inputs, error)) return failRun(error);
    std::vector<std::uint8_t> current;
    // A null pointer tells the driver that the configuration is not wanted at the end.
    const int code = runPluginDriven(a.driver, std::filesystem::absolute(a.library).parent_path().string(), blob,
                                     kAlgorithm, a.dumpConfig.empty() ? nullptr : &current);
    // After a failed run its own status is passed on and the output is not committed.
    if (code != 0 || a.dumpConfig.empty()) return code;
    if (!out.write(current.data(), current.size(), error) || !out.commit(error)) return failRun(error);
    return 0;
}

// A man-overboard configuration for the set-up: the file given, or a part 1
// of the algorithm for a 704 x 576 analysis image with the task script of
// --script (or the algorithm's default one) as part 2.
bool setupConfiguration(const Arguments& a, std::vector<std::uint8_t>& blob, std::string& error) {
    // A given file is used as it is. The rest of the function builds a blob for --script or for
    // the default task, so the set-up, unlike the other runs, has a configuration in every case.
    if (!a.config.empty()) return configurationOf(a, blob, error);
    const std::string scriptPath = !a.script.empty() ? a.script : GUNWALE_DATA_DIR "/defaultconfig/000e0f02.evl";
    std::string text;
    std::vector<std::uint8_t> part;
    if (!readScriptFile(scriptPath.c_str(), text, error) || !scriptConfiguration(text, part, error)) {
        error = scriptPath + ": " + error;
        return false;
    }
    // Part 1: version 0x000E0F02, the frame resolution (tag 75), the lens
    // data a camera sends (tag 76: an imager of 1200 x 980 focal-length
    // units), the end tag. Both parts joined: the first part's version, then
    // one tag 16 (part index 0) per part, then the end tag.
    const std::vector<std::uint8_t> first = {0x00, 0x0E, 0x0F, 0x02, 0x00, 0x4B, 0x00, 0x04, 0x02, 0xC0, 0x02,
                                             0x40, 0x00, 0x4C, 0x00, 0x09, 0x80, 0x00, 0x00, 0x04, 0xB0, 0x00,
                                             0x00, 0x03, 0xD4, 0x00, 0x00, 0x00, 0x00};
    // The joined blob opens with the same four version bytes as the first part.
    blob.assign(first.begin(), first.begin() + 4);
    const std::vector<std::uint8_t>* parts[] = {&first, &part};
    for (const std::vector<std::uint8_t>* p : parts) {
        // Counts the part index byte together with the part. The first part has 29 bytes, so its
        // length is 30 and its header reads 00 10 00 1E 00.
        const std::size_t length = p->size() + 1;
        // The length goes into two bytes and is held to 15 bits, so the top bit of the field stays
        // clear.
        if (length > 0x7FFF) {
            error = scriptPath + ": the task script is too long";
            return false;
        }
        blob.insert(blob.end(), {0x00, 0x10, static_cast<std::uint8_t>(length >> 8),
                                 static_cast<std::uint8_t>(length), 0x00});
        blob.insert(blob.end(), p->begin(), p->end());
    }
    // The end tag: tag 0 with length 0, two bytes each.
    blob.insert(blob.end(), {0x00, 0x00, 0x00, 0x00});
    return true;
}

// The set-up window of a driven instance in configuration mode, over the
// scene of a capture when one is given.
int runSetup(const Arguments& given) {
    const Arguments& a = given;
    std::vector<std::uint8_t> blob;
    std::string error;
    if (!setupConfiguration(a, blob, error)) return failRun(error);
    std::vector<capture::RtpPacket> packets;
    std::unique_ptr<Gdiplus::Bitmap> background;
    // Collects plain pointers to the packets, the background and the options. They belong to this
    // function or its caller and so live through runSetupDriven(); fields not set here keep the
    // defaults of the type.
    SetupScene scene;
    std::string backgroundPath;
    if (!a.capture.empty()) {
        if (!capture::readAllRtpPackets(a.capture, {}, packets, error)) return failRun(error);  // names the capture
        scene.packets = &packets;
        // The scene's picture lies beside the sample.
        const std::filesystem::path beside =
            std::filesystem::path(a.capture).parent_path() / "mob-scene-background.png";
        // As in run(), a picture is looked for only beside a sample whose name starts with
        // "mob-scene". Here no option names another one.
        if (std::filesystem::path(a.capture).filename().string().rfind("mob-scene", 0) == 0 &&
            std::filesystem::exists(beside)) {
            const std::u16string wide = wide16(beside.string());
            background.reset(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
            if (background == nullptr || background->GetWidth() == 0) {
                return failRun(beside.string() + ": not a readable PNG picture");
            }
            backgroundPath = beside.string();
            scene.background = background.get();
            // The view takes the size of the picture; without a picture the scene keeps its own
            // default size.
            scene.width = static_cast<int>(background->GetWidth());
            scene.height = static_cast<int>(background->GetHeight());
        }
    }
    const CommandInputs inputs = {{a.config, "configuration"},
                                  {a.script, "script"},
                                  {a.capture, "capture"},
                                  {a.driver.files.input, "input"},
                                  {a.driver.files.answers, "answers"},
                                  {backgroundPath, "background"}};
    OutputFile out;
    if (!a.dumpConfig.empty() && !out.open(a.dumpConfig.c_str(), inputs, error)) return failRun(error);
    std::vector<std::uint8_t> current;
    // Handed on even when the list is empty; the driver sets the options once the window is open.
    scene.options = &a.options.set;
    const int code = runSetupDriven(a.driver, std::filesystem::absolute(a.library).parent_path().string(), blob,
                                    kAlgorithm, scene, a.dumpConfig.empty() ? nullptr : &current);
    if (code != 0 || a.dumpConfig.empty()) return code;
    if (!out.write(current.data(), current.size(), error) || !out.commit(error)) return failRun(error);
    return 0;
}

}  // namespace

// The text is a format string whose one placeholder takes the help of the instance options, so a
// percent sign added to it must be doubled. The helpers at the end add the help of the driver
// options and of the calibration mode.
void hostUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale host --list [LIBRARY]\n"
                 "       gunwale host --create [--log DIR] [--pair] [--option KEY=VALUE]... [--get-option KEY]...\n"
                 "                    [LIBRARY]\n"
                 "       gunwale host [--config BLOB | --script EVL] [--frames DIR] [--every MS]\n"
                 "                    [--background PNG] [--builder] [--dump-config OUT] [LIBRARY] CAPTURE\n"
                 "       gunwale host --input SCRIPT [--screenshot DIR] [--answers FILE] [--log DIR]\n"
                 "                    [--config BLOB | --script EVL] [--dump-config OUT]\n"
                 "       gunwale host --setup --input SCRIPT [--screenshot DIR] [--answers FILE] [--log DIR]\n"
                 "                    [--config BLOB | --script EVL] [--option KEY=VALUE]... [--dump-config OUT]\n"
                 "                    [CAPTURE]\n"
                 "       gunwale host --script-editor [TASKFILE] --input SCRIPT [--screenshot DIR] [--answers FILE]\n"
                 "       gunwale host --calib --input SCRIPT [--screenshot DIR] [--answers FILE]\n"
                 "\n"
                 "Loads the plug-in library LIBRARY (default: the one the build made) with dlopen,\n"
                 "as a host client does.\n"
                 "\n"
                 "  --list        prints each algorithm id the library serves and its display name\n"
                 "  --create      creates one plug-in instance and destroys it again\n"
                 "  --log DIR     the instance writes its log file, with its trace lines, into DIR\n"
                 "%s"
                 "\n"
                 "With CAPTURE, the instance gets the configuration, then the metadata packets\n"
                 "of the capture at their stream times with the host's 100 ms ticks between them;\n"
                 "one line is printed for each alarm callback (\"... alarm on\" / \"... alarm off\")\n"
                 "and for each alarm record the plug-in queues.\n"
                 "  --config BLOB    the binary configuration the plug-in is configured with\n"
                 "  --script EVL     a task script, wrapped into a configuration of the current version\n"
                 "  --frames DIR     writes the picture the host shows as DIR/frame-NNNNNN.png,\n"
                 "                   NNNNNN the stream time in ms since the first packet\n"
                 "  --every MS       stream time between two pictures (default 200)\n"
                 "  --background PNG the picture under the overlay (default for the sample:\n"
                 "                   mob-scene-background.png beside it)\n"
                 "  --builder        draws through the recording scene-graph host instead of GDI+\n"
                 "  --dump-config OUT writes the instance's current configuration at the end into OUT\n"
                 "\n"
                 "  --setup          drives an instance in configuration mode: its set-up window opens beside\n"
                 "                   the view before the steps; with CAPTURE its packets are fed first and\n"
                 "                   the sample's picture (mob-scene-background.png beside it) is the view's\n"
                 "                   background, the view its size; without a configuration the\n"
                 "                   algorithm's default task script is taken; each --option is set, in\n"
                 "                   order, once the set-up window is open, before the steps\n"
                 "  --script-editor  drives the task-script editor opened over a configuration whose task\n"
                 "                   script is TASKFILE (none: an empty script); input coordinates are the\n"
                 "                   editor's client pixels\n",
                 kHostOptionUsage);
    hostDriverUsage(out);
    calibHostUsage(out);
}

namespace {

// Whether --help or -h stands among the arguments, not as the value of an
// option.
bool asksForHelp(int argc, char** argv) {
    // An option that takes a value needs an entry here. Without it, a value that reads "-h" would
    // bring up the help: "--log -h" names a folder called -h.
    static const char* const withValue[] = {"--log",         "--config", "--script",     "--frames",
                                            "--background",  "--every",  "--dump-config", "--option",
                                            "--get-option",  "--input",  "--screenshot",  "--answers"};
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) return true;
        for (const char* option : withValue) {
            if (std::strcmp(argv[i], option) == 0) {
                // Steps over the value, so it is not compared with the help options.
                ++i;
                break;
            }
        }
    }
    return false;
}

}  // namespace

// Runs in a fixed order: help, the calibration mode, parsing, the log registry, the driven modes,
// and last the modes that load the library. Status 2 means a wrong command line, 1 a failure at
// work.
int runHost(int argc, char** argv) {
    if (asksForHelp(argc, argv)) {
        hostUsage(stdout);
        return 0;
    }
    // Taken before parse(), which has no branch for this mode; the function gets the whole
    // argument list.
    if (wantsCalibHost(argc, argv)) return runCalibHost(argc, argv);
    Arguments a;
    if (!parse(argc, argv, a)) {
        hostUsage(stderr);
        return 2;
    }
    // Declared ahead of the library, so it is destroyed after it, and the registry file exists as
    // long as the library is loaded.
    LogRegistry registry;
    if (!a.logFolder.empty()) {
        struct stat info {};
        // The folder is not made here: it must exist, and a plain file of that name is refused.
        if (stat(a.logFolder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::fprintf(stderr, "gunwale host: %s is not a folder\n", a.logFolder.c_str());
            return 1;
        }
        std::string error;
        if (!registry.write(a.logFolder, &error)) {
            std::fprintf(stderr, "gunwale host: %s\n", error.c_str());
            return 1;
        }
    }
    // These three modes return before the library is opened, as they drive instances linked into
    // this program. They are asked in the same order as in parse(), whose checks for each mode
    // hold from here on.
    if (a.scriptEditor) return runScriptEditorDriven(a.driver, a.taskFile);
    if (a.setup) return runSetup(a);
    if (a.driver.given()) return runDriven(a);
    std::string error;
    const std::unique_ptr<pluginhost::PluginLibrary> library = pluginhost::PluginLibrary::open(a.library, &error);
    if (library == nullptr) {
        std::fprintf(stderr, "gunwale host: cannot load %s: %s\n", a.library.c_str(), error.c_str());
        return 1;
    }
    if (a.list) return list(*library);
    return a.create ? create(*library, a) : run(*library, a);
}
