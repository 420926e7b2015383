// Arbitrary packets of the stored form through the unpacker: the input is a
// run of packets, each after a 2-byte big-endian length; the first byte
// picks the presence flags of the unpacker (one of two made once).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/share/vcd/stored/unpacker.h"
#include "../tests/common/share/vcd/stored/unpacker_fill_stub.h"

namespace {

C_VCDUnzipperWS* make(bool everything) {
    C_KivTypes types;
    C_KivTypes::Flags& f = types.flags;
    f.yra = f.flow = f.motion = f.crowdData = 1;
    if (everything) {
        f.hsvHistogramm = f.faceData = f.headData = f.classData = f.subClassData = f.areaData = f.velocityData =
            f.globalPosData = 1;
    }
    return createVCDUnzipperWS(&types);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static UnpackerFillStub* fill = new UnpackerFillStub;
    static C_VCDUnzipperWS* unpackers[2] = {make(false), make(true)};
    if (size < 1) return 0;
    C_VCDUnzipperWS* u = unpackers[data[0] & 1];
    if (u == nullptr) return 0;
    u->setTarget(fill);
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t length = bigEndian::load16(data + at);
        at += 2;
        const std::size_t n = length < size - at ? length : size - at;
        BitReader reader(data + at, static_cast<std::uint32_t>(n));
        u->processPacket(reader);
        if ((data[0] & 2) == 0) u->run();
        at += n;
    }
    if ((data[0] & 4) != 0) u->finish();
    u->reset();
    return 0;
}
