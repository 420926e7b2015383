#pragma once
// Debugger output. Each call is one record, handed unchanged (16-bit text
// as UTF-8) to the sink: by default discarded, or written to standard error
// when GUNWALE_DEBUG_OUTPUT=1.

#include <functional>
#include <string_view>

#include "platform/win32/base/types.h"

void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);

namespace plat::win32 {
using DebugOutputSink = std::function<void(std::string_view)>;
// An empty sink restores the default.
void setDebugOutputSink(DebugOutputSink sink);
DebugOutputSink debugOutputSink();
}  // namespace plat::win32
