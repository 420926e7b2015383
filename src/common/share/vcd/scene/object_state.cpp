#include "common/share/vcd/scene/object_state.h"

#include <algorithm>

void C_VCDObjectState::pushTrajectoryPoint(const C_VCDTrajectoryPoint& point) {
    trajectoryCount = std::min(trajectoryCount + 1, maxPoints);
    trajectoryHead = static_cast<std::int32_t>((static_cast<std::uint32_t>(trajectoryHead) + 1) % ringSize);
    trajectory[trajectoryHead] = point;

    // The sums are kept in locals: stores to the members could alias the
    // points and would be made on every step.
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint32_t ticks = 0;
    // Once the threshold has fallen below 0 the unsigned compare never
    // stops the walk, which then takes every remaining point.
    std::int32_t threshold = 11058;
    for (std::int32_t k = 0; k < trajectoryCount; ++k) {
        const C_VCDTrajectoryPoint& p =
            trajectory[(static_cast<std::uint32_t>(trajectoryHead) + ringSize - static_cast<std::uint32_t>(k)) %
                       ringSize];
        if (p.motionValid == 0) continue;
        threshold -= 1843;
        dx += p.dx;
        dy += p.dy;
        ticks += static_cast<std::uint32_t>(p.ticks);
        const std::uint64_t squared = static_cast<std::uint64_t>(std::int64_t{dx} * dx) +
                                      static_cast<std::uint64_t>(std::int64_t{dy} * dy);
        if (squared > static_cast<std::uint32_t>(threshold)) break;
    }
    sumDx = dx;
    sumDy = dy;
    sumTicks = static_cast<std::int32_t>(ticks);
    velocityValid = sumTicks != 0 ? 1 : 0;
}
