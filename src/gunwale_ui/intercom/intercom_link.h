#pragma once
// One plug-in instance's hold on an exchange object: at most one reference,
// and the instance as its listener, whether it made the object or took it
// from another instance. Letting go removes the listener and drops the
// reference. While the instance posts, it does not drain its own records,
// so that they reach the other listeners.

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
    // The address text of the held object for another instance ("%p"),
    // with a reference that take() of that instance takes over. Empty
    // without an object.
    [[nodiscard]] std::string handOut();
    // The same text without a reference.
    [[nodiscard]] std::string address() const;
    // Lets go of the held object (kept when the text names it again); a
    // text longer than 7 characters is read as an address (automatic base)
    // and that object is taken when it is a live exchange object. -1 for a
    // long text that names none, else 0.
    [[nodiscard]] int take(const char* text);
    // Posts the effect and notifies the listeners; false without an object
    // or when the queue is full.
    bool signal(const Effect& effect);
    // True while signal() runs: the instance's listener leaves the records.
    bool posting() const { return posting_; }

private:
    SimpleCallback* self_;
    PluginComObject* object_ = nullptr;
    bool posting_ = false;
};
