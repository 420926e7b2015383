#include "common/share/vcd/metadata/vcd_source.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "support/out_of_memory.h"

namespace {

struct TraceCapture {
    TraceCapture() { traceLogTest::capture(); }
    ~TraceCapture() { traceLogTest::reset(); }
};

// Takes over each packet's reference and drops it, as a sink must.
struct DroppingSink : C_VCDSink {
    std::vector<C_VCDPacket*> seen;
    void processVCDPacket(C_VCDPacket* packet) override {
        seen.push_back(packet);
        packet->dropReference();
    }
};

// A pool of packets that return to their pool at their release.
struct Pool;
struct PooledPacket : C_RTPPacket {
    Pool* pool = nullptr;
    void release() override;
};
struct Pool {
    PooledPacket packets[2];
    std::vector<PooledPacket*> free;
};
void PooledPacket::release() { pool->free.push_back(this); }

using Source = C_SingleVCDSinkSource<C_VCDSource>;

TEST(SingleSinkSource, ConnectAndDisconnect) {
    struct Step {
        const char* action;  // "connect" or "disconnect"
        int sink;            // index into sinks
        bool result;         // of connect
        int connected;       // index afterwards, -1 none
        const char* trace;
    };
    const Step steps[] = {
        {"disconnect", 0, false, -1, "sink was not connected!\n"},
        {"connect", 0, true, 0, ""},
        {"connect", 1, false, 0, "previous sink not disconnected!\n"},
        {"connect", 0, false, 0, "previous sink not disconnected!\n"},
        {"disconnect", 1, false, 0, "sink was not connected!\n"},
        {"disconnect", 0, false, -1, ""},
        {"connect", 1, true, 1, ""},
    };
    DroppingSink sinks[2];
    Source source;
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.action) + " " + std::to_string(s.sink));
        TraceCapture trace;
        if (std::string(s.action) == "connect") {
            EXPECT_EQ(source.connectSink(&sinks[s.sink]), s.result);
        } else {
            source.disconnectSink(&sinks[s.sink]);
        }
        EXPECT_EQ(source.connectedSink(), s.connected < 0 ? nullptr : &sinks[s.connected]);
        EXPECT_EQ(traceLogTest::captured(), s.trace);
    }
}

TEST(SingleSinkSource, SendPassesTheReferenceOrDropsIt) {
    Source source;
    DroppingSink sink;
    // No sink: a self-destructing packet goes (the sweep checks its block
    // came back), a pooled one returns to its pool.
    EXPECT_TRUE(oom::sweep([&] {
        C_SelfDestructingRTPPacket* packet = C_SelfDestructingRTPPacket::create();
        if (packet == nullptr) return false;
        source.sendPacket(packet);
        return true;
    }));
    Pool pool;
    pool.packets[0].pool = pool.packets[1].pool = &pool;
    source.sendPacket(&pool.packets[0]);
    EXPECT_EQ(pool.free, std::vector<PooledPacket*>{&pool.packets[0]});

    // A packet with a second reference outlives the send.
    ASSERT_TRUE(source.connectSink(&sink));
    pool.packets[1].addReference();
    source.sendPacket(&pool.packets[1]);
    EXPECT_EQ(sink.seen, std::vector<C_VCDPacket*>{&pool.packets[1]});
    EXPECT_EQ(pool.packets[1].references(), 1u);
    EXPECT_EQ(pool.free.size(), 1u);
    source.sendPacket(&pool.packets[1]);
    EXPECT_EQ(pool.free.size(), 2u);
    source.sendPacket(nullptr);
    EXPECT_EQ(sink.seen.size(), 2u);
}

}  // namespace
