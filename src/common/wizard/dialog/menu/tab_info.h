#pragma once
// Where the set-up's "Settings" window goes: offsets added to the anchor
// point and the anchor (1 right of the host window, 2 left of it, else not
// moved).

#include <cstdint>

struct TabInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t placement = 0;
};
