// Feeds arbitrary packet sequences to the stream dump, whose text goes to a
// stream that discards it. Input: one flags byte (bit 0: the current, not
// the legacy, analysis format), then packets, each a big-endian u16 length
// and its bytes (the last one takes what is left). Every packet lives in an
// exactly sized heap block, so any access outside it is caught.

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <streambuf>

#include "common/share/vcd/stream_dump.h"

namespace {

class NullBuffer final : public std::streambuf {
protected:
    int overflow(int c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    NullBuffer buffer;
    std::ostream out(&buffer);
    auto dump = std::make_unique<C_VCDStreamDump>();
    dump->openLog(out);
    if ((data[0] & 1) != 0) dump->setFormatId(0x70003);
    std::size_t at = 1;
    while (at < size) {
        std::size_t length = size - at;
        if (length >= 2) {
            const std::size_t announced = std::size_t{data[at]} << 8 | data[at + 1];
            at += 2;
            length = announced < size - at ? announced : size - at;
        }
        auto packet = std::make_unique<std::uint8_t[]>(length == 0 ? 1 : length);
        if (length != 0) std::memcpy(packet.get(), data + at, length);
        dump->dumpPacket(packet.get(), static_cast<std::uint32_t>(length));
        at += length;
    }
    return 0;
}
