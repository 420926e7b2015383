#pragma once
// The process-wide text clipboard of the controls and the editing
// component; tests preset and read it.

#include <optional>
#include <string>

namespace plat::win32 {

std::optional<std::u16string> clipboardText();
void setClipboardText(std::u16string text);
void clearClipboard();

}  // namespace plat::win32
