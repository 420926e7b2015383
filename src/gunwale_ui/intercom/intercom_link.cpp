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
    (void)object_->handOut();
    return address();
}

std::string IntercomLink::address() const {
    if (object_ == nullptr) return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%p", static_cast<void*>(object_));
    return text;
}

int IntercomLink::take(const char* text) {
    const bool address = text != nullptr && std::strlen(text) > 7;
    const std::uintptr_t value = address ? static_cast<std::uintptr_t>(std::strtoumax(text, nullptr, 0)) : 0;
    if (object_ != nullptr && value == reinterpret_cast<std::uintptr_t>(object_)) return 0;
    drop();
    if (!address) return 0;
    // Only an address of a live exchange object is taken.
    object_ = PluginComObject::fromAddress(value);
    if (object_ == nullptr) return -1;
    object_->addListener(self_);
    return 0;
}

bool IntercomLink::signal(const Effect& effect) {
    if (object_ == nullptr) return false;
    posting_ = true;
    const bool posted = object_->postEffect(&effect);
    object_->notifyListeners();
    posting_ = false;
    return posted;
}
