#include "common/share/vcd/scene/object_state.h"

#include <algorithm>

void C_VCDObjectState::pushTrajectoryPoint(const C_VCDTrajectoryPoint& point) {
    trajectoryCount = std::min(trajectoryCount + 1, maxPoints);
    trajectoryHead = static_cast<std::int32_t>((static_cast<std::uint32_t>(trajectoryHead) + 1) % ringSize);
    trajectory[trajectoryHead] = point;

    sumDx = 0;
    sumDy = 0;
    sumTicks = 0;
    // Once the threshold has fallen below 0 the unsigned compare never
    // stops the walk, which then takes every remaining point.
    std::int32_t threshold = 11058;
    for (std::int32_t k = 0; k < trajectoryCount; ++k) {
        const C_VCDTrajectoryPoint& p =
            trajectory[(static_cast<std::uint32_t>(trajectoryHead) + ringSize - static_cast<std::uint32_t>(k)) %
                       ringSize];
        if (p.motionValid == 0) continue;
        threshold -= 1843;
        sumDx += p.dx;
        sumDy += p.dy;
        sumTicks =
            static_cast<std::int32_t>(static_cast<std::uint32_t>(sumTicks) + static_cast<std::uint32_t>(p.ticks));
        const std::uint64_t squared = static_cast<std::uint64_t>(std::int64_t{sumDx} * sumDx) +
                                      static_cast<std::uint64_t>(std::int64_t{sumDy} * sumDy);
        if (squared > static_cast<std::uint32_t>(threshold)) break;
    }
    velocityValid = sumTicks != 0 ? 1 : 0;
}
