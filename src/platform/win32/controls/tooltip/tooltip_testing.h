#pragma once
// What tests see of the tooltips.

#include <optional>
#include <string>

#include "platform/win32/controls/tooltip/tooltip.h"

namespace plat::win32::testing {

struct VisibleTooltip {
    HWND owner = nullptr;
    UINT_PTR id = 0;
    std::u16string text;
    RECT rect{};  // the tip window, screen coordinates
};

// The tip shown now (after showing the due ones), or none.
std::optional<VisibleTooltip> visibleTooltip();

}  // namespace plat::win32::testing
