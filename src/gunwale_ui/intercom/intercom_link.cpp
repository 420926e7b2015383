#include "gunwale_ui/intercom/intercom_link.h"

#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void IntercomLink::drop() {
    if (object_ == nullptr) return;
    object_->removeListener(self_);
    object_->release();
    object_ = nullptr;
}

PluginComObject* IntercomLink::ensure() {
    if (object_ != nullptr) return object_;
    object_ = createPluginComObject();
    if (object_ != nullptr) object_->addListener(self_);
    return object_;
}

std::string IntercomLink::handOut() {
    if (object_ == nullptr) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(object_->addRef()));
    return text;
}

bool IntercomLink::take(const char* text) {
    drop();
    if (text == nullptr || std::strlen(text) <= 7) return false;
    // Only an address of a live exchange object is taken; any other text
    // leaves the instance without one.
    const std::uintmax_t address = std::strtoumax(text, nullptr, 0);
    object_ = PluginComObject::fromAddress(static_cast<std::uintptr_t>(address));
    return object_ != nullptr;
}

bool IntercomLink::signal(const Effect& effect) {
    if (object_ == nullptr) return false;
    const bool posted = object_->postEffect(&effect);
    object_->notifyListeners();
    return posted;
}
