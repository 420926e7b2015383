#pragma once
// Start-up and shut-down of GDI+: nothing needs starting here, so both
// succeed and do nothing; a host may still call them.

#include "platform/gdiplus/types/types.h"

namespace Gdiplus {

struct GdiplusStartupInput {
    UINT GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};
struct GdiplusStartupOutput {
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

inline Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output) {
    if (token == nullptr || input == nullptr) return InvalidParameter;
    if (input->GdiplusVersion != 1) return UnsupportedGdiplusVersion;
    *token = 1;
    if (output != nullptr) *output = GdiplusStartupOutput{};
    return Ok;
}
inline void GdiplusShutdown(ULONG_PTR) {}

}  // namespace Gdiplus
