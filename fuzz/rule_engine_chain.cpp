// Arbitrary packets through a live rule-engine chain configured with a field
// script: the input is a run of packets, each after a 2-byte big-endian
// length; bit 0 of the first byte switches the rules off, bit 1 resets the
// chain half-way. Every pooled packet must be back in the pool at the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/share/rule_engine/live/rule_engine_chain.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_sink.h"

namespace {

class DropSink final : public C_VCDSink {
public:
    void processVCDPacket(C_VCDPacket* packet) override { packet->dropReference(); }
};

constexpr char kScript[] =
    "Resolution := { Min(0, 0) Max(704, 576) };\n"
    "Field #1 := { Point(352, 0) Point(704, 0) Point(704, 576) Point(352, 576) };\n"
    "external Event #1 := EnteredField #1;\n"
    "external ObjectState #1 := InsideField #1;\n"
    "external Counter #1 := { ObjectsInField #1 };\n";

C_VCDRuleEngineChain* makeChain(DropSink& sink) {
    // Version, the script tag (language 1, level 16, plain), the end tag.
    static std::uint8_t config[1024];
    const std::size_t script = sizeof kScript - 1;
    std::size_t at = 0;
    const std::uint8_t version[4] = {0x08, 0x00, 0x01, 0x10};
    std::memcpy(config + at, version, 4);
    at += 4;
    const std::size_t payload = 4 + script;
    const std::uint8_t head[8] = {0, 17, static_cast<std::uint8_t>(payload >> 8), static_cast<std::uint8_t>(payload),
                                  1, 0, 16, 0};
    std::memcpy(config + at, head, 8);
    at += 8;
    std::memcpy(config + at, kScript, script);
    at += script;
    const std::uint8_t end[4] = {0, 0, 0, 0};
    std::memcpy(config + at, end, 4);
    at += 4;
    auto* chain = new C_VCDRuleEngineChain();
    (void)chain->connectSink(&sink);
    if (!chain->configure(config, static_cast<std::int32_t>(at))) std::abort();
    return chain;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static DropSink sink;
    static C_VCDRuleEngineChain* chain = makeChain(sink);
    if (size < 1) return 0;
    chain->wrapper()->reset();
    chain->enableRuleEngine((data[0] & 1) == 0);
    std::size_t at = 1;
    bool resetDone = (data[0] & 2) == 0;
    while (at + 2 <= size) {
        const std::size_t length = bigEndian::load16(data + at);
        at += 2;
        const std::size_t n = length < size - at ? length : size - at;
        chain->processKivData(data + at, static_cast<std::uint32_t>(n));
        at += n;
        if (!resetDone && at * 2 >= size) {
            chain->reset();
            resetDone = true;
        }
    }
    char text[4096];
    chain->wrapper()->dump(text, sizeof text);
    chain->wrapper()->reset();
    if (chain->wrapper()->merger()->freeCount() != C_SimpleVCDTagpacketMerger::poolSize) std::abort();
    return 0;
}
