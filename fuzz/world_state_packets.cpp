// Feeds arbitrary packet sequences through the layer decoder into a
// configured world state (areas, a line, a route, loitering, a group, a
// colour detector, counters), whose events count and set debounced states
// as rules would. Input: packets, each a big-endian u16 length and its
// bytes (a whole RTP packet). Every input starts from a cleared frame with
// the same configuration.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/world/world_state.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

using World = C_SingleCBEventSource<C_VCDWorldState>;

void put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    put16(b, v >> 16);
    put16(b, v);
}
void tag(std::vector<std::uint8_t>& b, std::uint16_t id, const std::vector<std::uint8_t>& payload) {
    put16(b, id);
    put16(b, static_cast<std::uint32_t>(payload.size()));
    b.insert(b.end(), payload.begin(), payload.end());
}

std::vector<std::uint8_t> configuration() {
    std::vector<std::uint8_t> c;
    put32(c, 200);
    tag(c, 75, {0x02, 0xC0, 0x02, 0x40});
    std::vector<std::uint8_t> area;  // id 1, a square of the frame's middle
    put16(area, 1);
    put16(area, 64);
    area.insert(area.end(), {0, 0, 4, 0});
    for (std::uint32_t v : {8192u, 8192u, 24576u, 8192u, 24576u, 24576u, 8192u, 24576u}) put32(area, v);
    tag(c, 2, area);
    std::vector<std::uint8_t> line;
    put16(line, 2);
    put16(line, 0);
    line.insert(line.end(), {0, 2, 0, 0});
    for (std::uint32_t v : {16384u, 0u, 16384u, 32768u}) put32(line, v);
    tag(c, 20, line);
    std::vector<std::uint8_t> route;
    put16(route, 3);
    put16(route, 0);
    route.insert(route.end(), {0, 10, 50, 2});
    for (std::uint32_t v : {1000u, 16384u}) put32(route, v);
    put16(route, 2000);
    for (std::uint32_t v : {30000u, 16384u}) put32(route, v);
    put16(route, 2000);
    route.push_back(0);
    tag(c, 21, route);
    std::vector<std::uint8_t> loitering;
    put16(loitering, 4);
    put32(loitering, 90000);
    put16(loitering, 100);
    tag(c, 10, loitering);
    std::vector<std::uint8_t> group;
    put16(group, 5);
    put32(group, 10);
    put16(group, 300);
    put16(group, 2);
    put16(group, 0);
    tag(c, 44, group);
    for (std::uint16_t id : {1, 2}) {
        std::vector<std::uint8_t> counter;  // counts the area's enter events
        put16(counter, id);
        for (std::uint32_t v : {0x0001u, 0u, 5u, id == 1 ? 1u : 0u, id == 1 ? 1u : 0u}) put32(counter, v);
        counter.resize(counter.size() + 64, 'c');
        tag(c, 38, counter);
    }
    put32(c, 0);
    return c;
}

// What a rule set does with the events.
struct Rules final : C_EventSink {
    C_VCDWorldState* ws = nullptr;
    void processEvent(C_Event* event) override {
        ws->countEvent(event->type);
        ws->setDebouncedState(1 + (event->type & 15), (event->type & 0x10000) != 0, 90, 45);
    }
};

struct Fixture {
    std::unique_ptr<World> ws{new World()};
    Rules rules;
    Fixture() {
        check(ws != nullptr && ws->valid() && ws->initMaps(10, 6));
        const std::vector<std::uint8_t> c = configuration();
        check(ws->configure(c.data(), static_cast<std::uint32_t>(c.size())));
        rules.ws = ws.get();
        (void)ws->subscribe(&rules);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Fixture fixture;
    C_VCDWorldState& ws = *fixture.ws;
    ws.clearFrameData();
    ws.restartCounters();
    C_RTPPacket packet;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::size_t length = bigEndian::load16(data + at);
        at += 2;
        if (length > size - at) break;
        // In an exactly sized block, so that reads past the end are seen.
        std::vector<std::uint8_t> bytes(data + at, data + at + length);
        at += length;
        if (packet.assign(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
            packet.addReference();
            ws.processVCDPacket(&packet);
            check(packet.references() == 1);
        } else {
            ws.processRTPPacket(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
        ws.checkVcdTimeJump();
        ws.messageTime();
        std::uint8_t counters[C_VCDWorldState::counterValuesSize];
        std::uint32_t counterSize = sizeof counters;
        check(ws.readCounterValues(counters, counterSize) && counterSize <= sizeof counters);
        ws.storeSnapshot();
    }
    for (const C_VCDObjectState* o = ws.firstObject(); o != nullptr; o = ws.nextObject(o)) {
        check(o->trajectoryCount >= 0 && o->trajectoryCount <= C_VCDObjectState::maxPoints);
        check(o->shapeCount <= C_VCDObjectState::maxShapePoints);
    }
    return 0;
}
