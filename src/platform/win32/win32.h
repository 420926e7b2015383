#pragma once
// The Windows base layer in one include: types and helpers, the last-error
// code and thread ids, UTF-8/UTF-16 conversion, numeric locales, the message
// box, file version resources, the registry, debugger output and the
// run-time modules. Further
// services of the layer add their headers here.

#include "platform/win32/base/debug_output.h"
#include "platform/win32/base/last_error.h"
#include "platform/win32/base/locale.h"
#include "platform/win32/base/message_box.h"
#include "platform/win32/base/modules.h"
#include "platform/win32/base/registry.h"
#include "platform/win32/base/text_conversion.h"
#include "platform/win32/base/types.h"
#include "platform/win32/base/version_info.h"
