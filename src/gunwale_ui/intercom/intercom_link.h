#pragma once
// One plug-in instance's hold on an exchange object: at most one reference,
// and the instance as listener when it made the object itself. Letting go
// removes the listener and drops the reference.

#include <cstdint>
#include <string>

#include "gunwale_ui/intercom/plugin_com_object.h"

class IntercomLink {
public:
    explicit IntercomLink(SimpleCallback* self) : self_(self) {}
    ~IntercomLink() { drop(); }
    IntercomLink(const IntercomLink&) = delete;
    IntercomLink& operator=(const IntercomLink&) = delete;

    PluginComObject* object() const { return object_; }

    // Removes the listener and releases the held object, if any.
    void drop();
    // The held object, made (with the instance as its listener) when there
    // is none; null when memory runs out.
    PluginComObject* ensure();
    // The address text of the held object for another instance, which then
    // owns one more reference: "%p". Empty without an object.
    [[nodiscard]] std::string handOut();
    // Lets go of the held object; a text longer than 7 characters is read
    // as an address (automatic base) and that object is taken with one more
    // reference. True when an object is held afterwards.
    bool take(const char* text);
    // Posts the effect and notifies the listeners; false without an object
    // or when the queue is full.
    bool signal(const Effect& effect);

private:
    SimpleCallback* self_;
    PluginComObject* object_ = nullptr;
};
