/*
 * Keeps one optional UTF-16 string for the whole process behind a mutex; readers get their own
 * copy, and a cleared clipboard (no value) stays distinct from one that holds an empty string.
 */
#include "platform/win32/ui/clipboard.h"

#include <mutex>
#include <utility>

namespace plat::win32 {
namespace {

struct Clipboard {
    std::mutex mutex;
    std::optional<std::u16string> text;
};

Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

}  // namespace

std::optional<std::u16string> clipboardText() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    return c.text;
}

void setClipboardText(std::u16string text) {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    c.text = std::move(text);
}

void clearClipboard() {
    Clipboard& c = clipboard();
    std::lock_guard lock(c.mutex);
    c.text.reset();
}

}  // namespace plat::win32
