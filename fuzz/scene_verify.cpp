// The verify bridge on outside input: a configuration blob loaded into the
// record (first byte even), or arbitrary bytes laid over the record's
// set-up parts as memory may hold them (odd: every point code, attribute
// block and calibration value). Whatever it reads, the outcome is 1, 3 or
// -1, the mask holds only the bits of the polygons taken, and a height line
// stays within its room.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/verify/scene_verify_adapter.h"
#include "common/share/vcd/config/config_data_base.h"
#include "fuzz_check.h"

namespace {

void probe(QXSD::SceneVerifyAdapter& bridge, std::int32_t outcome) {
    check(outcome == 1 || outcome == 3 || outcome == -1);
    check(bridge.state() == outcome);
    if (outcome == -1 || bridge.verifier() == nullptr) return;
    const QXSD::CMobBase::parameters& p = bridge.verifier()->ownParameters();
    check(p.patchCnt_ui32 >= 1 && p.patchCnt_ui32 <= 8);
    const std::uint8_t used = std::uint8_t((1u << p.patchCnt_ui32) - 1);
    const QXImageView& m = p.patchMaskParImgRes_imgViewUi8;
    for (std::int32_t i = 0; i < m.width * m.height; ++i) check((m.data[i] & ~used) == 0);
    for (float y : {0.0f, 0.5f, 0.9f}) {
        const bool drawn = bridge.computeHeightLine(float(m.width) / 2, float(m.height) * y, 1.8f);
        std::int32_t capacity = QXSD::SceneVerifyAdapter::lineCapacity;
        const QXUT::QXVec2* line = bridge.getLine(capacity);
        check(capacity >= 0 && capacity <= QXSD::SceneVerifyAdapter::lineCapacity);
        if (drawn) check(line != nullptr && capacity >= 1);
    }
}

template <class T>
void take(const std::uint8_t*& data, std::size_t& size, T& out) {
    const std::size_t n = std::min(size, sizeof(T));
    std::memcpy(static_cast<void*>(&out), data, n);
    data += n;
    size -= n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setQXLogOutput(nullptr, 0);
    if (size < 1 || size > 0x10000) return 0;
    const bool raw = (data[0] & 1) != 0;
    ++data, --size;
    if (!raw) {
        auto record = std::make_unique<ConfigDataBase>();
        if (!record->setSplitConfiguration(data, std::uint32_t(size))) return 0;
        (void)record->load();
        // Large images take long to rasterise, not to read.
        if (record->frameResolution.width > 400 || record->frameResolution.height > 400) return 0;
        QXSD::SceneVerifyAdapter bridge;
        probe(bridge, bridge.init(*record));
        return 0;
    }
    KIVConfig_FrameResolutionTag imageSize{};
    KIVConfigTag76 lens{};
    CalibrationLines calibration{};
    auto ship = std::make_unique<ShipArea>();
    RofoZones zones{};
    std::uint8_t sizes[2] = {};
    take(data, size, sizes);
    imageSize.width = std::uint16_t(sizes[0] * 2);
    imageSize.height = std::uint16_t(sizes[1] * 2);
    take(data, size, lens.value0);
    take(data, size, lens.value1);
    lens.flag3 = (lens.value0 & 1) != 0;
    take(data, size, calibration);
    std::uint8_t shipBytes[4 + sizeof ship->points] = {};
    take(data, size, shipBytes);
    ship->flag0 = (shipBytes[0] & 1) != 0;
    ship->pointCountMinus3 = shipBytes[2];
    std::memcpy(ship->points, shipBytes + 4, sizeof ship->points);
    std::vector<std::unique_ptr<KIVConfigAttributedPolygon>> records;
    take(data, size, zones.count);
    for (std::uint32_t i = 0; i < RofoZones::maxEntries; ++i) {
        zones.entries[i] = nullptr;
        if (size == 0) continue;
        records.push_back(std::make_unique<KIVConfigAttributedPolygon>());
        take(data, size, *records.back());
        records.back()->itemCount &= 15;
        zones.entries[i] = records.back().get();
    }
    QXSD::SceneVerifyAdapter bridge;
    probe(bridge, bridge.init(&imageSize, &lens, &calibration, ship.get(), &zones));
    probe(bridge, bridge.update(false));
    return 0;
}
