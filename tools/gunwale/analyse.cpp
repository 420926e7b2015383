// gunwale analyse: every metadata packet of a capture through the layer
// decoder into a world state (configured from a file when asked), and the
// events it raises as text, timed by the stream's sync information.
#include "analyse.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "input_file.h"
#include "common/capture/capture_file.h"
#include "common/foundation/time64.h"
#include "common/share/vcd/vcd_packet.h"
#include "common/share/vcd/world_state.h"

namespace {

using World = C_SingleCBEventSource<C_VCDWorldState>;

int badArguments(const char* message) {
    std::fprintf(stderr, "gunwale analyse: %s\n", message);
    analyseUsage(stderr);
    return 2;
}

int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale analyse: %s\n", message.c_str());
    return 1;
}

// The packet handed to the world state; it lives on the caller's stack.
class ReusedPacket final : public C_RTPPacket {
public:
    void release() override {}
};

struct EventName {
    std::uint32_t type;  // the event id's upper half
    const char* name;
    bool detector;       // the lower half is a detector id
};

constexpr EventName kNames[] = {
    {0x40000, "object-idle", false},
    {0x50000, "object-removed", false},
    {0x60000, "object-merged", false},
    {0x70000, "object-split", false},
    {0x80000, "line-crossing", true},
    {0x90000, "object-created", false},
    {0xA0000, "object-deleted", false},
    {0xB0000, "best-face", false},
    {0xC0000, "face-created", false},
    {0xE0000, "group-increased", true},
    {0x100000, "area-enter", true},
    {0x110000, "area-leave", true},
    {0x120000, "removed-track-start", false},
    {0x130000, "idle-split-off", false},
    {0x140000, "idle-not-split-off", false},
    {0x150000, "removed-split-off", false},
    {0x200000, "route-completed", true},
};

// Keeps the events until the stream's clock is known, then prints them.
class Printer final : public C_EventSink {
public:
    explicit Printer(const C_VCDWorldState& ws) : ws_(ws) {}

    void processEvent(C_Event* event) override {
        if (!event->isA(C_EventKIV_className)) return;
        pending_.push_back(*static_cast<C_EventKIV*>(event));
        ++events_;
        if (event->type == C_VCDWorldState::EVENT_OBJECT_CREATED) objects_.insert(pending_.back().objectId);
    }

    // Prints what is kept once a sync has given the clock (or when forced).
    void flush(bool force) {
        if (!force && ws_.syncAbsoluteTime() == 0) return;
        for (const C_EventKIV& e : pending_) print(e);
        pending_.clear();
    }

    std::uint32_t events() const { return events_; }
    std::size_t objects() const { return objects_.size(); }

private:
    void print(const C_EventKIV& e) const {
        const auto since = static_cast<std::int32_t>(e.time - ws_.syncStreamTime());
        const Time64 at = static_cast<Time64>(static_cast<std::int64_t>(ws_.syncAbsoluteTime()) + since);
        char clock[32];
        formatTime64With(at, clock, sizeof clock, "%04d-%02d-%02d %02d:%02d:%02d.%03d");
        std::printf("%s world ", clock);
        const std::uint32_t type = e.type;
        const std::uint32_t low = type & 0xFFFF;
        if (type >= C_VCDWorldState::EVENT_ALARM_FLAG && type < C_VCDWorldState::EVENT_ALARM_FLAG + 16) {
            std::printf("alarm-flag bit %u %s\n", type - C_VCDWorldState::EVENT_ALARM_FLAG, e.value != 0 ? "on" : "off");
            return;
        }
        if ((type & 0xFFFF0000u) == C_VCDWorldState::EVENT_DEBOUNCED_STATE) {
            std::printf("state %u %s\n", low, ws_.debouncedState(low) ? "on" : "off");
            return;
        }
        if ((type & 0xFFFF0000u) == C_VCDWorldState::EVENT_OBJECT_STATE) {
            std::printf("object-state %u object %u value %u", low, e.objectId, e.value);
        } else {
            const EventName* name = nullptr;
            for (const EventName& n : kNames) {
                if (n.type == (type & 0xFFFF0000u) && (n.detector || low == 0)) name = &n;
            }
            if (name == nullptr) {
                std::printf("event 0x%06x object %u value %u", type, e.objectId, e.value);
            } else if (name->detector) {
                std::printf("%s detector %u object %u value %u", name->name, low, e.objectId, e.value);
            } else if (type == C_VCDWorldState::EVENT_OBJECT_MERGED || type == C_VCDWorldState::EVENT_OBJECT_SPLIT) {
                std::printf("%s object %u partner %u", name->name, e.objectId, e.value);
            } else if (type == C_VCDWorldState::EVENT_BEST_FACE) {
                std::printf("%s face %u owner %u", name->name, e.objectId, e.value);
            } else {
                std::printf("%s object %u", name->name, e.objectId);
            }
        }
        std::printf(" box %d,%d-%d,%d\n", e.box[0], e.box[1], e.box[2], e.box[3]);
    }

    const C_VCDWorldState& ws_;
    std::vector<C_EventKIV> pending_;
    std::uint32_t events_ = 0;
    std::set<std::uint32_t> objects_;
};

}  // namespace

void analyseUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale analyse [--config FILE] CAPTURE\n"
                 "  Runs the metadata packets of a pcap or pcapng capture through the\n"
                 "  world state and prints one line per event it raises: the stream time\n"
                 "  in UTC, \"world\", the event, the object or detector and its values;\n"
                 "  then one summary line (frames, objects seen, events).\n"
                 "  --config FILE  configure the world state (detectors, counters) from\n"
                 "                 a binary analytics configuration first\n");
}

int runAnalyse(int argc, char** argv) {
    const char* configPath = nullptr;
    const char* capturePath = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            analyseUsage(stdout);
            return 0;
        }
        if (std::strcmp(arg, "--config") == 0) {
            if (i + 1 >= argc) return badArguments("--config takes a file");
            if (configPath != nullptr) return badArguments("--config given twice");
            configPath = argv[++i];
            continue;
        }
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("unknown option");
        if (capturePath != nullptr) return badArguments("expected one CAPTURE");
        capturePath = arg;
    }
    if (capturePath == nullptr) return badArguments("expected CAPTURE");

    std::unique_ptr<World> ws(new World());
    if (ws == nullptr || !ws->valid() || !ws->initMaps(C_VCDWorldState::objectBits, C_VCDWorldState::faceBits)) {
        return fail("out of memory");
    }
    Printer printer(*ws);
    ws->subscribe(&printer);
    if (configPath != nullptr) {
        std::vector<std::uint8_t> config;
        std::string error;
        if (!readWholeFile(configPath, config, error)) return fail(std::string(configPath) + ": " + error);
        if (!ws->configure(config.data(), static_cast<std::uint32_t>(config.size()))) {
            return fail(std::string(configPath) + ": the world state refuses this configuration");
        }
    }

    capture::CaptureReader reader;
    if (!reader.open(capturePath, {})) return fail(reader.error());
    capture::RtpPacket packet;
    ReusedPacket rtp;
    std::uint64_t packets = 0;
    std::uint32_t frames = 0;
    while (reader.next(packet)) {
        ++packets;
        const auto length = static_cast<std::uint32_t>(packet.bytes.size());
        if (rtp.assign(packet.bytes.data(), length)) {
            rtp.addReference();
            ws->processVCDPacket(&rtp);
        } else {
            ws->processRTPPacket(packet.bytes.data(), length);
        }
        if (length >= 2 && (packet.bytes[1] & 0x80) != 0) ++frames;
        printer.flush(false);
    }
    printer.flush(true);
    if (!reader.error().empty()) return fail(std::string(capturePath) + ": " + reader.error());
    if (packets == 0) return fail(std::string(capturePath) + ": no metadata packets");
    std::printf("frames %u, objects %zu, events %u\n", frames, printer.objects(), printer.events());
    return 0;
}
