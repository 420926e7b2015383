// Feeds arbitrary packet sequences to the stream dump, whose text goes to a
// sink that drops it. Input: one flags byte (bit 0: the current, not the
// legacy, analysis format), then packets, each a big-endian u16 length and
// its bytes (the last one takes what is left). Every packet lives in an
// exactly sized heap block, so any access outside it is caught.
//
// One dump serves every run: each run starts its account over, so runs stay
// independent without setting up the dump's records and tables again. The
// sink refuses text past a few blocks, which ends the account there: an
// input whose trajectories restore tens of thousands of points has shown
// what it can long before its last line, and runs stay short.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/metadata/dump/stream_dump.h"

namespace {

class CappedSink final : public VCDTextSink {
public:
    static constexpr std::size_t kCap = 64 * 1024;
    bool write(const char*, std::size_t length) override {
        taken += length;
        return taken <= kCap;
    }
    std::size_t taken = 0;
};

CappedSink sink;

C_VCDStreamDump& sharedDump() {
    static C_VCDStreamDump* dump = [] {
        auto* made = new C_VCDStreamDump;  // kept for the whole process
        made->openLog(sink);
        return made;
    }();
    return *dump;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    C_VCDStreamDump& dump = sharedDump();
    dump.restart();
    sink.taken = 0;
    if ((data[0] & 1) != 0) dump.setFormatId(0x70003);
    std::size_t at = 1;
    VCDDumpResult result = VCDDumpResult::Dumped;
    while (at < size && result == VCDDumpResult::Dumped) {
        std::size_t length = size - at;
        if (length >= 2) {
            const std::size_t announced = bigEndian::load16(data + at);
            at += 2;
            length = announced < size - at ? announced : size - at;
        }
        auto packet = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
        if (length != 0) std::memcpy(packet.get(), data + at, length);
        result = dump.dumpPacket(packet.get(), static_cast<std::uint32_t>(length));
        at += length;
    }
    if (result == VCDDumpResult::Dumped) (void)dump.flush();
    // Memory does not run out here; only the sink's cap stops an account.
    if (result == VCDDumpResult::OutOfMemory || result == VCDDumpResult::NoLog) std::abort();
    return 0;
}
