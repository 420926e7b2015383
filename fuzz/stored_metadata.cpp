// Arbitrary packets of the stored form through the unpacker: the input is a
// run of packets, each after a 2-byte big-endian length; the first byte
// picks the presence flags of the unpacker (one of two made once).
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "common/share/vcd/unpacker.h"

namespace {

class Fill final : public I_VCDFillWorldState, public I_FSRuleEngineOperator {
public:
    I_VCDFillWorldState* fillWorldState() override { return this; }
    void processFrame() override {}
    void beginFrame() override {}
    void endFrame() override {}
    VCDMotionMap* motionMapBuffer() override { return &motion_; }
    VCDPolarMap* crowdMapBuffer() override { return &polar_; }
    VCDCrowdDensity* crowdRecord() override { return &crowd_; }
    C_VCDObjectState* getOrCreateObject(std::uint32_t id, bool create) override {
        C_VCDObjectState& o = objects_[id % 64];
        if (o.id != id) {
            if (!create) return nullptr;
            std::memset(static_cast<void*>(&o), 0, sizeof o);
            o.id = id;
        }
        return &o;
    }
    C_VCDObjectState* newObject(std::uint32_t id) override { return getOrCreateObject(id, true); }
    C_VCDObjectState* getFace(std::uint32_t id) override { return getOrCreateObject(id, true); }
    C_VCDObjectState* newFace(std::uint32_t id) override { return getOrCreateObject(id, true); }
    std::int32_t evaluateObject(std::uint32_t) override { return 0; }
    std::uint32_t* syncWord() override { return sync_; }
    VCDDomeInfo* domeInfo() override { return &dome_; }
    void setFrameObjectCount(std::uint32_t count) override { count_ = count; }
    std::uint32_t* frameObjectCount() override { return &count_; }
    void setFrameFaceCount(std::uint32_t count) override { count_ = count; }
    std::uint32_t* frameFaceCount() override { return &count_; }
    std::uint32_t* currentTimeBuffer() override { return &time_; }
    void setTime(std::uint32_t time, std::uint32_t, Time64) override { time_ = time; }
    void sendKivEvent(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::int32_t (&)[4],
                      std::uint8_t, std::uint32_t) override {}
    std::uint8_t hasDetectors() const override { return 0; }

private:
    VCDMotionMap motion_{};
    VCDPolarMap polar_{};
    VCDCrowdDensity crowd_{};
    C_VCDObjectState objects_[64]{};
    std::uint32_t sync_[2] = {};
    VCDDomeInfo dome_{};
    std::uint32_t count_ = 0;
    std::uint32_t time_ = 0;
};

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
    static Fill* fill = new Fill;
    static C_VCDUnzipperWS* unpackers[2] = {make(false), make(true)};
    if (size < 1) return 0;
    C_VCDUnzipperWS* u = unpackers[data[0] & 1];
    if (u == nullptr) return 0;
    u->setTarget(fill);
    std::size_t at = 1;
    while (at + 2 <= size) {
        const std::size_t length = std::size_t{data[at]} << 8 | data[at + 1];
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
