#pragma once
// The driver options of `gunwale host`: --input SCRIPT, --screenshot DIR and
// --answers FILE, and the run of a plug-in instance in the host view under
// them. Commands that drive a window of their own parse the same options
// and hand their window to pluginhost::driveFromFiles.

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "common/capture/capture_file.h"
#include "common/foundation/time64.h"
#include "support/host/driver.h"

namespace Gdiplus {
class Image;
}

struct HostDriverArguments {
    pluginhost::DriverFiles files;
    bool screenshotGiven = false;
    bool answersGiven = false;
    bool given() const { return !files.input.empty() || screenshotGiven || answersGiven; }
    // --screenshot and --answers need --input.
    bool complete() const { return !given() || !files.input.empty(); }
};

// Takes argv[i] and its value when it is a driver option, leaving i at the
// value: 1 taken, 0 not a driver option, -1 a driver option without value
// or given twice.
int takeHostDriverOption(int argc, char** argv, int& i, HostDriverArguments& a);
// The usage lines of the options.
void hostDriverUsage(std::FILE* out);
// A plug-in instance made through the entry points linked into this
// program (so that its boxes, menus and file choosers reach the driver's
// responders), shown in a host view and driven; the exit code, with one
// line on stderr on failure.
// A configuration given is handed to the instance (as algorithm) before
// the steps; with current given, the instance's current configuration is
// read into it after them.
int runPluginDriven(const HostDriverArguments& a, const std::string& installFolder,
                    const std::vector<std::uint8_t>& configuration = {}, int algorithm = 0,
                    std::vector<std::uint8_t>* current = nullptr);
// The task-script editor opened as the set-up opens it, over a configuration
// whose task script is read from taskFile (empty: none), and driven; the
// exit code, with one line on stderr on failure.
int runScriptEditorDriven(const HostDriverArguments& a, const std::string& taskFile);

// What `gunwale host --setup` adds to a driven run: the view is the size of
// the picture (its background), the packets of a capture are fed first, and
// the instance is in configuration mode, its set-up window open beside the
// view, before the steps run.
struct SetupScene {
    const std::vector<capture::RtpPacket>* packets = nullptr;  // may be null
    Gdiplus::Image* background = nullptr;                       // may be null
    int width = 704;
    int height = 576;
    // Options set on the instance, in order, once the set-up window is open.
    const std::vector<std::pair<std::string, std::string>>* options = nullptr;  // may be null
};
int runSetupDriven(const HostDriverArguments& a, const std::string& installFolder,
                   const std::vector<std::uint8_t>& configuration, int algorithm, const SetupScene& scene,
                   std::vector<std::uint8_t>* current);

// The time the host stamps on a captured packet: 90 kHz ticks since the
// program's epoch, 0 before it.
Time64 captureTime(const capture::RtpPacket& p);

// The stream time of packets taken in order: milliseconds since the first
// one, from their RTP timestamps.
class StreamClock {
public:
    // False for a packet too short for an RTP header, which the replay skips.
    [[nodiscard]] bool take(const capture::RtpPacket& p, std::uint64_t& milliseconds);
    // Whether a packet was taken.
    bool started() const { return started_; }

private:
    bool started_ = false;
    std::uint32_t firstRtp_ = 0;
};
