#pragma once
// The process-wide text clipboard that the edit controls copy to and
// paste from. Tests preset and read it.

#include <optional>
#include <string>

namespace plat::win32 {

// The text on the clipboard; none when it is empty.
std::optional<std::u16string> clipboardText();
void setClipboardText(std::u16string text);
void clearClipboard();

}  // namespace plat::win32
