#pragma once
// Test seam: which cursor is shown, and every cursor SetCursor showed.

#include <string>
#include <vector>

#include "platform/win32/base/types.h"

namespace plat::win32::testing {

struct CursorInfo {
    HCURSOR handle = nullptr;
    int systemId = 0;    // IDC_* value of a system cursor, else 0
    int resourceId = 0;  // id of a module cursor resource, else 0
    std::u16string name;  // what the cursor shows, for screenshots
};

// The cursor shown now (all fields empty when none is).
CursorInfo currentCursor();
// What a handle stands for (all fields empty for an unknown one).
CursorInfo describeCursor(HCURSOR cursor);
// Every cursor passed to SetCursor since the last clear, in order.
std::vector<CursorInfo> cursorHistory();
void clearCursorHistory();

}  // namespace plat::win32::testing
