// Feeds arbitrary object and object-extension records into the overlay's
// object table over a few frames, places every label, hit-tests a click
// and updates the trajectory histories. Input: records, each a kind byte
// (bit 0: extension; bit 1: end the frame after it), a length byte and the
// record.

#include <cstdint>
#include <cstdlib>

#include "common/overlay/objects/object_table.h"
#include "common/overlay/trajectories/trajectory_history.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

constexpr ObjectColours kColours{0xFF00FF00, 0xFFFF0000, 0xFF0000FF};

void endFrame(ObjectTable& table, TrajectoryHistories& histories, Time64 time) {
    std::uint32_t sum = 0;
    for (std::uint32_t s = 0; s < ObjectTable::segmentCount; ++s) {
        check(table.count(s) <= ObjectTable::maxSegmentRecords);
        sum += table.count(s);
    }
    check(sum == table.total());
    for (std::uint32_t i = 0; i < table.total(); ++i) {
        ObjectRecord& r = *table.at(i);
        smoothLabel(r, false, 176);
        check(r.labelY >= 10);
    }
    (void)hitTest(table, 40, 40);
    std::uint32_t redraws = 0;
    histories.update(table, time, [&](std::int32_t, std::int32_t, std::int32_t w, std::int32_t h) {
        check(w >= 0 && h >= 0);
        ++redraws;
    });
    for (const auto& [id, h] : histories.histories()) {
        check(h.centrePoints.size() == h.basePoints.size());
        check(h.times.size() == h.centrePoints.size());
    }
    table.clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ObjectTable table;
    ObjectPaths paths;
    TrajectoryHistories histories;
    Time64 time = 3600;
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t kind = data[at];
        const std::size_t length = data[at + 1];
        at += 2;
        if (at + length > size) break;
        if ((kind & 1) != 0) {
            processObjectExtension(table, data + at, static_cast<std::uint32_t>(length));
        } else {
            processObjects(table, paths, data + at, static_cast<std::uint32_t>(length), 0, kind & 4, kColours, time);
        }
        at += length;
        if ((kind & 2) != 0) {
            endFrame(table, histories, time);
            time += 3600;
        }
    }
    endFrame(table, histories, time);
    for (const auto& [id, p] : paths) {
        check(p.points.size() >= 2 && p.points.size() <= VCDObjectPath::maxPoints);
        check(p.w >= 0 && p.h >= 0);
    }
    return 0;
}
