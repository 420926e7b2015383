/*
 * Keeps one optional string behind a mutex; each accessor holds the lock while it copies, replaces
 * or resets the text.
 */
#include "platform/win32/clipboard/clipboard.h"

#include <mutex>

namespace plat::win32 {
namespace {

struct Clipboard {
    std::mutex lock;
    // An empty string that was set is still a value, distinct from none.
    std::optional<std::u16string> text;
};

// Created on the first call; the language lets only one thread initialise it.
Clipboard& clipboard() {
    static Clipboard c;
    return c;
}

}  // namespace

std::optional<std::u16string> clipboardText() {
    std::lock_guard guard(clipboard().lock);
    return clipboard().text;
}

void setClipboardText(std::u16string text) {
    std::lock_guard guard(clipboard().lock);
    clipboard().text = std::move(text);
}

void clearClipboard() {
    std::lock_guard guard(clipboard().lock);
    clipboard().text.reset();
}

}  // namespace plat::win32
