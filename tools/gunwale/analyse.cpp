// gunwale analyse: every metadata packet of a capture through the layer
// decoder into a world state (configured from a file when asked), and the
// events it raises as text, timed by the stream's sync information. With a
// configuration or a task script the packets also run through the
// rule-engine chain: its rule events and alarm word join the lines, and the
// stream it hands out can be written as a capture.
#include "analyse.h"

#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "config_verbs.h"
#include "input_file.h"
#include "out_of_memory.h"
#include "output_file.h"
#include "script.h"
#include "script_configuration.h"
#include "common/capture/capture_file.h"
#include "common/foundation/big_endian.h"
#include "common/foundation/bit_writer.h"
#include "common/foundation/time64.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/live/rule_engine_chain.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "common/share/vcd/config/config_split.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/layer_tag_readers.h"
#include "common/share/vcd/metadata/rtp_header.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_tags.h"
#include "common/share/vcd/world/world_state.h"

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

std::string firstLine(const char* text) {
    std::string line = text != nullptr ? text : "";
    const std::size_t end = line.find('\n');
    if (end != std::string::npos) line.resize(end);
    return line.empty() ? std::string("refused") : line;
}

// The first line of a script's failure after "FILE:", with the line number
// a compiler message names ("... in line N") as "FILE:N:".
std::string firstMessage(const char* file, const char* text) {
    const std::string message = firstLine(text);
    const int line = compilerMessageLine(message);
    return std::string(file) + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + message;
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

// What an unconfigured world state raises from the stream alone: the
// events of its object and face records and its alarm flags, not those of
// detectors or of the states that rules set.
bool streamEvent(std::uint32_t type) {
    if (type >= C_VCDWorldState::EVENT_ALARM_FLAG && type < C_VCDWorldState::EVENT_ALARM_FLAG + 16) return true;
    switch (type) {
    case C_VCDWorldState::EVENT_OBJECT_IDLE:
    case C_VCDWorldState::EVENT_IDLE_SPLIT_OFF:
    case C_VCDWorldState::EVENT_IDLE_NOT_SPLIT_OFF:
    case C_VCDWorldState::EVENT_OBJECT_REMOVED:
    case C_VCDWorldState::EVENT_REMOVED_TRACK_START:
    case C_VCDWorldState::EVENT_REMOVED_SPLIT_OFF:
    case C_VCDWorldState::EVENT_OBJECT_MERGED:
    case C_VCDWorldState::EVENT_OBJECT_SPLIT:
    case C_VCDWorldState::EVENT_OBJECT_CREATED:
    case C_VCDWorldState::EVENT_OBJECT_DELETED:
    case C_VCDWorldState::EVENT_BEST_FACE:  // a best-face detector's event carries its id (1 on)
    case C_VCDWorldState::EVENT_FACE_CREATED:
        return true;
    default:
        return false;
    }
}

// Keeps the lines until the stream's clock is known, then prints them:
// the world state's events and the chain's rule events and alarm words.
// Reading the chain's world state, it keeps only the events an
// unconfigured one raises (streamEvent).
class Printer final : public C_EventSink {
public:
    Printer(const C_VCDWorldState& ws, bool streamEventsOnly) : ws_(&ws), streamEventsOnly_(streamEventsOnly) {}

    // From here on the lines come from ws, whole.
    void follow(const C_VCDWorldState& ws) {
        ws_ = &ws;
        streamEventsOnly_ = false;
    }

    void processEvent(C_Event* event) override {
        if (!event->isA(C_EventKIV_className)) return;
        if (streamEventsOnly_ && !streamEvent(event->type)) return;
        Pending p;
        p.event = *static_cast<C_EventKIV*>(event);
        pending_.push_back(p);
        ++events_;
        if (event->type == C_VCDWorldState::EVENT_OBJECT_CREATED) objects_.insert(p.event.objectId);
    }

    void ruleEvent(std::uint32_t frameTime, bool system, std::uint32_t start, std::uint32_t id, std::uint32_t object) {
        Pending p;
        p.kind = Pending::Rule;
        p.time = frameTime;
        p.system = system;
        p.start = start;
        p.id = id;
        p.object = object;
        pending_.push_back(p);
    }

    void alarmWord(std::uint32_t frameTime, std::uint32_t word) {
        Pending p;
        p.kind = Pending::Alarm;
        p.time = frameTime;
        p.id = word;
        pending_.push_back(p);
    }

    // Prints what is kept once a sync has given the clock (or when forced).
    // Most packets leave nothing to print: that test alone is inline.
    void flush(bool force) {
        if (!pending_.empty()) printPending(force);
    }

    std::uint32_t events() const { return events_; }
    std::size_t objects() const { return objects_.size(); }

private:
    [[gnu::noinline]] void printPending(bool force) {
        if (!force && ws_->syncAbsoluteTime() == 0) return;
        for (const Pending& p : pending_) {
            switch (p.kind) {
            case Pending::World:
                print(p.event);
                break;
            case Pending::Rule:
                std::printf("%s rule %s0x%06x object %u start %s\n", clock(p.time).c_str(), p.system ? "system " : "",
                            p.id, p.object, clock(p.start, true).c_str());
                break;
            case Pending::Alarm:
                std::printf("%s alarm 0x%08X\n", clock(p.time).c_str(), p.id);
                break;
            }
        }
        pending_.clear();
    }

    struct Pending {
        enum Kind { World, Rule, Alarm } kind = World;
        C_EventKIV event;
        std::uint32_t time = 0;  // stream time of the frame
        bool system = false;
        std::uint32_t start = 0;
        std::uint32_t id = 0;  // the rule event's id, or the alarm word
        std::uint32_t object = 0;
    };

    // A stream time in UTC through the last sync: date and time, or the
    // time of day alone.
    std::string clock(std::uint32_t streamTime, bool timeOfDay = false) const {
        const auto since = static_cast<std::int32_t>(streamTime - ws_->syncStreamTime());
        const Time64 at = static_cast<Time64>(static_cast<std::int64_t>(ws_->syncAbsoluteTime()) + since);
        char text[32];
        formatTime64With(at, text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d");
        const char* day = std::strchr(text, ' ');
        return timeOfDay && day != nullptr ? std::string(day + 1) : std::string(text);
    }

    void print(const C_EventKIV& e) const {
        std::printf("%s world ", clock(e.time).c_str());
        const std::uint32_t type = e.type;
        const std::uint32_t low = type & 0xFFFF;
        if (type >= C_VCDWorldState::EVENT_ALARM_FLAG && type < C_VCDWorldState::EVENT_ALARM_FLAG + 16) {
            std::printf("alarm-flag bit %u %s\n", type - C_VCDWorldState::EVENT_ALARM_FLAG, e.value != 0 ? "on" : "off");
            return;
        }
        if ((type & 0xFFFF0000u) == C_VCDWorldState::EVENT_DEBOUNCED_STATE) {
            std::printf("state %u %s\n", low, ws_->debouncedState(low) ? "on" : "off");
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

    const C_VCDWorldState* ws_;
    bool streamEventsOnly_;
    std::vector<Pending> pending_;
    std::uint32_t events_ = 0;
    std::set<std::uint32_t> objects_;
};

// The chain's side of a run: the packets it hands out, read for rule-event
// tags and written to the output capture as they come, and the alarm word
// after each frame.
class ChainRun final : private C_VCDSink {
public:
    ChainRun(C_VCDRuleEngineChain& chain, Printer& printer, capture::CaptureWriter* out)
        : chain_(chain), printer_(printer), out_(out), decoder_(BitWriter(buffer_, sizeof buffer_)) {}
    ~ChainRun() override {
        if (connected_) chain_.disconnectSink(this);
    }
    ChainRun(const ChainRun&) = delete;
    ChainRun& operator=(const ChainRun&) = delete;

    bool connect() { return connected_ = chain_.connectSink(this); }

    // One input packet; false when the output capture refuses a packet.
    bool process(const capture::RtpPacket& in) {
        in_ = &in;
        frameEnded_ = false;
        frameTime_ = 0;
        chain_.processKivData(in.bytes.data(), static_cast<std::uint32_t>(in.bytes.size()));
        in_ = nullptr;
        // After the world state's lines of the packet, as the chain raised them.
        for (const RuleEvent& e : ruleEvents_) printer_.ruleEvent(e.frameTime, e.system, e.start, e.id, e.object);
        ruleEvents_.clear();
        if (!written_) return false;
        if (frameEnded_ && chain_.wrapper() != nullptr) {
            const std::uint32_t word = chain_.wrapper()->alarmWord();
            if (word != alarmWord_) printer_.alarmWord(frameTime_, word);
            alarmWord_ = word;
        }
        return true;
    }

private:
    // A packet the chain hands out while it takes the input packet; after a
    // packet the capture refused, the rest are only let go.
    void processVCDPacket(C_VCDPacket* packet) override {
        if (packet == nullptr) return;
        if (written_ && in_ != nullptr && packet->isA(C_RTPPacket_className)) {
            const auto* rtp = static_cast<const C_RTPPacket*>(packet);
            if (rtp->length() >= C_RTPPacket::headerSize) take(rtp->data(), rtp->length());
        }
        packet->dropReference();
    }

    void take(const std::uint8_t* packet, std::uint32_t length) {
        if (out_ != nullptr) {
            capture::UdpEndpoints endpoints;
            endpoints.sourcePort = in_->sourcePort;
            endpoints.destinationPort = in_->destinationPort;
            if (!out_->writeUdp(in_->seconds, in_->microseconds, endpoints, std::span(packet, length))) {
                written_ = false;
                return;
            }
        }
        frameTime_ = bigEndian::load32(packet + 4);
        readRuleEvents(packet, length, frameTime_);
        if (rtpMarker(packet)) frameEnded_ = true;
    }

    void readRuleEvents(const std::uint8_t* packet, std::uint32_t length, std::uint32_t frameTime) {
        if (decoderIdle_ && plainTags(packet, length)) return;
        readTags(packet, length, frameTime);
    }

    // What readRuleEvents does for a packet that may hold rule events: kept
    // apart, the packets without them run through a short path.
    [[gnu::noinline]] void readTags(const std::uint8_t* packet, std::uint32_t length, std::uint32_t frameTime) {
        if (decoderIdle_ && readWholeTags(packet, length, frameTime)) return;
        decoder_.decodePacket(packet, length);
        for (; decoder_.hasTag(); decoder_.nextTag()) {
            const std::uint16_t id = decoder_.getTagId();
            if (id != VCD_StdEvent1Tag && id != VCD_SystemEventTag) continue;
            std::uint32_t start = 0, event = 0, object = 0;
            const bool read = id == VCD_StdEvent1Tag ? decoder_.decodeStdEvent1(start, event, object)
                                                     : decoder_.decodeSystemEvent(start, event, object);
            if (read) ruleEvents_.push_back({frameTime, id == VCD_SystemEventTag, start, event, object});
        }
        decoderIdle_ = decoder_.holdsNothing();
    }

    // A packet of which readWholeTags would read nothing, as the wrapper
    // found on the walk that patched it: whole tags to its end, no rule
    // event among them.
    bool plainTags(const std::uint8_t* packet, std::uint32_t length) const {
        const C_VCDRuleEngineWrapper* wrapper = chain_.wrapper();
        if (wrapper == nullptr || !wrapper->handingOutPlainTags()) return false;
        if (length < kRtpHeaderSize || length > decoder_.bufferCapacity() || rtpVersion(packet) != kRtpVersion) {
            return false;
        }
        const std::uint8_t type = rtpPayloadType(packet);
        return type >= C_VCDLayerDecoder_RTP::kFirstPayloadType && type <= C_VCDLayerDecoder_RTP::kLastPayloadType;
    }

    // What the decoder would read of a packet whose payload is whole,
    // unfragmented tags up to its end, when the decoder holds nothing of
    // earlier packets: the same tags in the same order, without copying the
    // payload. False, with nothing read, for any other packet (the decoder
    // takes it then); the decoder's own record of the sequence is left
    // behind, which costs nothing when it next starts on a tag boundary.
    bool readWholeTags(const std::uint8_t* packet, std::uint32_t length, std::uint32_t frameTime) {
        std::uint32_t offset = 0;
        if (length < kRtpHeaderSize || rtpVersion(packet) != kRtpVersion || !rtpPayloadOffset(packet, length, offset))
            return false;
        const std::uint8_t type = rtpPayloadType(packet);
        if (type < C_VCDLayerDecoder_RTP::kFirstPayloadType || type > C_VCDLayerDecoder_RTP::kLastPayloadType)
            return false;
        if (length - offset > decoder_.bufferCapacity()) return false;
        const std::size_t before = ruleEvents_.size();
        while (offset != length) {
            if (length - offset < VCD_TAG_HEADER_SIZE) break;
            const std::uint32_t header = bigEndian::load32(packet + offset);
            const std::uint32_t tagLength = header & VCD_TAG_MAX_LENGTH;
            if ((header & (VCD_TAG_CONTINUATION | VCD_TAG_MORE)) != 0 ||
                tagLength > length - offset - VCD_TAG_HEADER_SIZE)
                break;
            const auto id = static_cast<std::uint16_t>((header >> 16) & VCD_TAG_MAX_ID);
            const std::uint8_t* payload = packet + offset + VCD_TAG_HEADER_SIZE;
            offset += VCD_TAG_HEADER_SIZE + tagLength;
            if (id != VCD_StdEvent1Tag && id != VCD_SystemEventTag) continue;
            BitReader reader(payload, tagLength);
            std::uint32_t start = 0, event = 0, object = 0;
            const bool read = id == VCD_StdEvent1Tag ? ::decodeStdEvent1(reader, start, event, object)
                                                     : ::decodeSystemEvent(reader, start, event, object);
            if (read) ruleEvents_.push_back({frameTime, id == VCD_SystemEventTag, start, event, object});
        }
        if (offset == length) return true;
        ruleEvents_.resize(before);
        return false;
    }

    struct RuleEvent {
        std::uint32_t frameTime;
        bool system;
        std::uint32_t start, id, object;
    };

    C_VCDRuleEngineChain& chain_;
    Printer& printer_;
    capture::CaptureWriter* out_;
    const capture::RtpPacket* in_ = nullptr;  // the packet being taken
    std::vector<RuleEvent> ruleEvents_;       // read from the packets handed out for it
    bool written_ = true;
    bool frameEnded_ = false;
    std::uint32_t frameTime_ = 0;
    std::uint8_t buffer_[4000] = {};
    C_VCDLayerDecoder_RTP decoder_;
    bool decoderIdle_ = true;  // the decoder holds nothing of the packets it took
    std::uint32_t alarmWord_ = 0;
    bool connected_ = false;
};

// What the chain is configured with: a configuration of parts gives its
// rule-engine part, as the plug-in does (none: the chain runs without
// rules); a single container goes as it is.
std::vector<std::uint8_t> ruleEnginePart(const std::vector<std::uint8_t>& config) {
    C_KIVSplitConfig split;
    if (!split.load(config.data(), static_cast<std::uint32_t>(config.size())) || !split.hadEmbeddedParts()) {
        return config;
    }
    if (C_KIVContainer::isAbsent(&split.part2)) return {};
    return std::vector<std::uint8_t>(split.part2.buffer, split.part2.buffer + KIVConfigPartSize);
}

[[nodiscard]] bool makeWorld(std::unique_ptr<World>& ws) {
    ws.reset(new World());
    return ws != nullptr && ws->valid() && ws->initMaps(C_VCDWorldState::objectBits, C_VCDWorldState::faceBits);
}

// One packet into a world state of the printer's own.
void feed(World& ws, const capture::RtpPacket& packet, ReusedPacket& rtp) {
    const auto length = static_cast<std::uint32_t>(packet.bytes.size());
    if (rtp.assign(packet.bytes.data(), length)) {
        rtp.addReference();
        ws.processVCDPacket(&rtp);
    } else {
        ws.processRTPPacket(packet.bytes.data(), length);
    }
}

// The chain hands its world state every packet that a world state acts
// on, except one longer than a packet holds and one with a header alone
// (a world state takes its time and marker).
bool chainWorldTakes(const capture::RtpPacket& packet) {
    const auto length = static_cast<std::uint32_t>(packet.bytes.size());
    if (length < C_RTPPacket::headerSize) return true;  // neither acts on it
    std::uint32_t offset = 0;
    return length <= C_RTPPacket::capacity && rtpPayloadOffset(packet.bytes.data(), length, offset) && offset != length;
}

// A world state of its own that has taken the capture's first `count`
// packets, its events going nowhere; false when it cannot be had.
[[nodiscard]] bool replayedWorld(const char* capturePath, std::uint64_t count, std::unique_ptr<World>& ws) {
    if (!makeWorld(ws)) return false;
    capture::CaptureReader reader;
    if (!reader.open(capturePath, {})) return false;
    capture::RtpPacket packet;
    ReusedPacket rtp;
    for (std::uint64_t i = 0; i < count; ++i) {
        if (!reader.next(packet)) return false;
        feed(*ws, packet, rtp);
    }
    return true;
}

struct ChainDeleter {
    void operator()(C_VCDRuleEngineChain* chain) const { destroyTracked("tools/gunwale/analyse.cpp", __LINE__, chain); }
};

struct Arguments {
    const char* config = nullptr;
    const char* script = nullptr;
    const char* out = nullptr;
    const char* capture = nullptr;
};

// 0 when the arguments are complete, else the exit status.
int parseArguments(int argc, char** argv, Arguments& a, bool& help) {
    struct Option {
        const char* name;
        const char** value;
        const char* missing;
        const char* twice;
    };
    const Option options[] = {
        {"--config", &a.config, "--config takes a file", "--config given twice"},
        {"--script", &a.script, "--script takes a file", "--script given twice"},
        {"--out", &a.out, "--out takes a file", "--out given twice"},
    };
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            help = true;
            return 0;
        }
        const Option* option = nullptr;
        for (const Option& o : options) {
            if (std::strcmp(arg, o.name) == 0) option = &o;
        }
        if (option != nullptr) {
            if (i + 1 >= argc) return badArguments(option->missing);
            if (*option->value != nullptr) return badArguments(option->twice);
            *option->value = argv[++i];
            continue;
        }
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("unknown option");
        if (a.capture != nullptr) return badArguments("expected one CAPTURE");
        a.capture = arg;
    }
    if (a.capture == nullptr) return badArguments("expected CAPTURE");
    if (a.config != nullptr && a.script != nullptr) return badArguments("--config and --script exclude each other");
    if (a.out != nullptr && a.config == nullptr && a.script == nullptr) {
        return badArguments("--out needs --config or --script");
    }
    return 0;
}

// The script wrapped into a configuration; false after the one-line
// message.
[[nodiscard]] bool scriptConfigurationOf(const Arguments& a, std::vector<std::uint8_t>& config) {
    std::string error;
    std::string text;
    if (!readScriptFile(a.script, text, error)) {
        fail(std::string(a.script) + ": " + error);
        return false;
    }
    if (!scriptConfiguration(text, config, error)) {
        fail(std::string(a.script) + ": " + error);
        return false;
    }
    return true;
}

}  // namespace

void analyseUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale analyse [--config FILE] CAPTURE\n"
                 "       gunwale analyse (--config FILE | --script FILE) [--out OUT] CAPTURE\n"
                 "  Runs the metadata packets of a pcap or pcapng capture through the\n"
                 "  world state and prints one line per event it raises: the stream time\n"
                 "  in UTC, \"world\", the event, the object or detector and its values;\n"
                 "  then one summary line (frames, objects seen, events).\n"
                 "  --config FILE  configure the world state (detectors, counters) from\n"
                 "                 a binary analytics configuration first; the packets\n"
                 "                 also run through the rule-engine chain configured\n"
                 "                 with it\n"
                 "  --script FILE  run the packets through the rule-engine chain with\n"
                 "                 this task script\n"
                 "  With either, each rule event is a line \"rule\" with the event id, the\n"
                 "  object id and the event's start time, and each change of the alarm\n"
                 "  word a line \"alarm\" with the word.\n"
                 "  --out OUT      write the stream the chain hands out, with the tags it\n"
                 "                 adds, as a pcap capture\n");
}

int runAnalyse(int argc, char** argv) {
    Arguments a;
    bool help = false;
    if (const int status = parseArguments(argc, argv, a, help); status != 0) return status;
    if (help) {
        analyseUsage(stdout);
        return 0;
    }
    const MemoryWatch memory;
    CommandInputs inputs = {{a.capture, "capture"}};
    if (a.script != nullptr) inputs.push_back({a.script, "script"});
    if (a.config != nullptr) inputs.push_back({a.config, "configuration"});
    if (a.out != nullptr) {
        std::string error;
        if (!outputIsNoInput(a.out, inputs, error)) return fail(error);
    }

    // The world lines follow the whole configuration (none with a script),
    // while the chain's world state is configured with what the rule engine
    // gets (the rule-engine part of a configuration of parts; with a script,
    // the script's geometry and detectors). Without a chain, and with
    // --config, they come from a world state of their own. With a script
    // they are read from the chain's world state, keeping the events an
    // unconfigured one raises, when that world state takes every packet of
    // the capture; at the first one it does not take (chainWorldTakes),
    // and for a capture that is not a regular file, from one of their own.
    std::unique_ptr<World> ws;
    if (a.script == nullptr && !makeWorld(ws)) return fail("out of memory");
    std::vector<std::uint8_t> config;
    if (a.config != nullptr) {
        std::string error;
        if (!readWholeFile(a.config, config, error)) return fail(std::string(a.config) + ": " + error);
        // A damaged blob would run without the parts it lost.
        if (const std::string fault = configurationFault(config.data(), config.size()); !fault.empty()) {
            return fail(std::string(a.config) + ": " + fault);
        }
        if (!ws->configure(config.data(), static_cast<std::uint32_t>(config.size()))) {
            return fail(std::string(a.config) + ": " + memory.reason("the world state refuses this configuration"));
        }
    } else if (a.script != nullptr && !scriptConfigurationOf(a, config)) {
        return 1;
    }

    std::unique_ptr<C_VCDRuleEngineChain, ChainDeleter> chain;
    if (a.config != nullptr || a.script != nullptr) {
        chain.reset(createTracked<C_VCDRuleEngineChain>("tools/gunwale/analyse.cpp", __LINE__));
        if (chain == nullptr) return fail("out of memory");
        if (!chain->valid()) return fail(memory.reason("the rule-engine chain could not be made"));
        chain->wrapper()->storeSnapshots(false);  // no display reads them
        const std::vector<std::uint8_t> part = ruleEnginePart(config);
        if (!part.empty() && !chain->configure(part.data(), static_cast<std::int32_t>(part.size()))) {
            if (memory.ranOut()) return fail(std::string(a.script != nullptr ? a.script : a.config) + ": out of memory");
            if (a.script != nullptr) return fail(firstMessage(a.script, chain->lastError()));
            return fail(std::string(a.config) + ": the rule engine refuses this configuration: " +
                        firstLine(chain->lastError()));
        }
    }

    capture::CaptureReader reader;
    if (!reader.open(a.capture, {})) return fail(reader.error());
    OutputFile outFile;
    capture::CaptureWriter writer;
    if (a.out != nullptr) {
        std::string error;
        if (!outFile.open(a.out, inputs, error)) return fail(error);
        // The writer goes through the temporary file that OutputFile made.
        if (!writer.open("/proc/self/fd/" + std::to_string(outFile.descriptor()))) {
            return fail(std::string(a.out) + ": " + writer.error());
        }
    }
    struct stat info {};
    bool shared = ws == nullptr && ::stat(a.capture, &info) == 0 && S_ISREG(info.st_mode);
    if (!shared && ws == nullptr && !makeWorld(ws)) return fail("out of memory");
    Printer printer(shared ? *chain->worldState() : *ws, shared);
    // The chain outlives the printer: it lets go of it first.
    struct Observing {
        C_VCDRuleEngineWrapper* wrapper = nullptr;
        ~Observing() {
            if (wrapper != nullptr) wrapper->setWorldEventObserver(nullptr);
        }
    } observing;
    if (shared) {
        observing.wrapper = chain->wrapper();
        observing.wrapper->setWorldEventObserver(&printer);
    } else {
        (void)ws->subscribe(&printer);  // a fresh world state has no sink yet
    }
    std::unique_ptr<ChainRun> run;
    if (chain != nullptr) {
        run = std::make_unique<ChainRun>(*chain, printer, a.out != nullptr ? &writer : nullptr);
        if (!run->connect()) return fail("the rule-engine chain takes no sink");
    }

    capture::RtpPacket packet;
    ReusedPacket rtp;
    std::uint64_t packets = 0;
    std::uint32_t frames = 0;
    bool written = true;
    while (reader.next(packet)) {
        ++packets;
        const auto length = static_cast<std::uint32_t>(packet.bytes.size());
        if (shared && !chainWorldTakes(packet)) {
            // The lines go on from a world state of their own that has
            // taken the packets before this one, as the chain's has.
            if (!replayedWorld(a.capture, packets - 1, ws)) {
                return fail(memory.reason("the capture could not be read again"));
            }
            chain->wrapper()->setWorldEventObserver(nullptr);
            (void)ws->subscribe(&printer);  // a fresh world state has no sink yet
            printer.follow(*ws);
            shared = false;
        }
        if (!shared) feed(*ws, packet, rtp);
        if (run != nullptr && !run->process(packet)) {
            written = false;
            break;
        }
        if (length >= 2 && (packet.bytes[1] & 0x80) != 0) ++frames;
        printer.flush(false);
    }
    printer.flush(true);
    if (!written) return fail(std::string(a.out) + ": " + writer.error());
    // A chain that lost packets or its rules did not analyse the capture.
    if (chain != nullptr && chain->droppedPackets() != 0) {
        return fail("out of memory: the rule-engine chain dropped " + std::to_string(chain->droppedPackets()) +
                    " packets");
    }
    if (chain != nullptr && chain->rulesLost()) {
        return fail("the rule engine lost its rules at a change of the frame size: " +
                    memory.reason(firstLine(chain->lastError())));
    }
    if (!reader.error().empty()) return fail(std::string(a.capture) + ": " + reader.error());
    if (packets == 0) return fail(std::string(a.capture) + ": no metadata packets");
    if (a.out != nullptr) {
        std::string error;
        if (!writer.close()) return fail(std::string(a.out) + ": " + writer.error());
        if (!outFile.commit(error)) return fail(error);
    }
    std::printf("frames %u, objects %zu, events %u\n", frames, printer.objects(), printer.events());
    return 0;
}
