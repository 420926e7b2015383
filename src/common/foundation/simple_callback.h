#pragma once
// A listener told that something changed (the exchange object between
// plug-ins, the graphic editor). Operation 0 carries the object
// that changed; operation 1 tells that the object lets go of the listener.
// Both do nothing unless a listener overrides them.

class SimpleCallback {
public:
    virtual ~SimpleCallback() = default;
    virtual void changed(void* source) { (void)source; }
    virtual void released(void* source) { (void)source; }
};
