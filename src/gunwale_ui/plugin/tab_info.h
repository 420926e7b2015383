#pragma once
// Where the set-up pages' popup window goes: offsets and the placement
// (1 right of the parent window, 2 left of it, else at the offsets).

#include <cstdint>

struct TabInfo {
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t placement = 0;
};
