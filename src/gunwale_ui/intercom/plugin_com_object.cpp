#include "gunwale_ui/intercom/plugin_com_object.h"

#include <mutex>
#include <new>
#include <set>

namespace {

// The objects alive in the process, so that an address handed in as text
// is taken only when it names one of them. Taken before an object's mutex.
struct Registry {
    std::mutex mutex;
    std::set<const PluginComObject*> live;
};

Registry& registry() {
    static Registry* r = new Registry;  // outlives every object
    return *r;
}

}  // namespace

PluginComObject* createPluginComObject() {
    PluginComObject* object = new (std::nothrow) PluginComObject();
    if (object == nullptr) return nullptr;
    try {
        std::lock_guard<std::mutex> guard(registry().mutex);
        registry().live.insert(object);
    } catch (const std::bad_alloc&) {
        delete object;
        return nullptr;
    }
    return object;
}

PluginComObject* PluginComObject::fromAddress(std::uintptr_t address) {
    std::lock_guard<std::mutex> guard(registry().mutex);
    const auto* key = reinterpret_cast<const PluginComObject*>(address);
    if (registry().live.count(key) == 0) return nullptr;
    auto* object = const_cast<PluginComObject*>(key);
    lock::ScopedLock held(&object->mutex_);
    if (object->handedOut_ > 0) {
        --object->handedOut_;
    } else {
        ++object->refCount_;
    }
    return object;
}

PluginComObject* PluginComObject::handOut() {
    lock::ScopedLock guard(&mutex_);
    ++refCount_;
    ++handedOut_;
    return this;
}

void PluginComObject::addListener(SimpleCallback* listener) {
    lock::ScopedLock guard(&mutex_);
    for (SimpleCallback*& entry : listeners_) {
        if (entry == nullptr) {
            entry = listener;
            return;
        }
    }
}

void PluginComObject::removeListener(SimpleCallback* listener) {
    lock::ScopedLock guard(&mutex_);
    for (SimpleCallback*& entry : listeners_) {
        if (entry == listener) {
            entry = nullptr;
            return;
        }
    }
}

PluginComObject* PluginComObject::addRef() {
    lock::ScopedLock guard(&mutex_);
    ++refCount_;
    return this;
}

void PluginComObject::release() {
    bool last = false;
    {
        std::lock_guard<std::mutex> live(registry().mutex);
        lock::ScopedLock guard(&mutex_);
        last = --refCount_ == 0;
        if (last) registry().live.erase(this);
        // A reference handed out may be the one given back.
        if (handedOut_ > refCount_) handedOut_ = refCount_;
    }
    // The mutex is a member: it must be free before the object goes.
    if (last) delete this;
}

bool PluginComObject::claim() {
    lock::ScopedLock guard(&mutex_);
    if (claimed_) return false;
    claimed_ = true;
    return true;
}

void PluginComObject::unclaim() {
    lock::ScopedLock guard(&mutex_);
    claimed_ = false;
}

bool PluginComObject::postEffect(const Effect* effect) {
    if (effect == nullptr) return false;
    const unsigned length = effect->encode(buffer_ + writePos_, kBufferSize - writePos_);
    if (length == 0) return false;
    writePos_ += length;
    return true;
}

std::unique_ptr<Effect> PluginComObject::takeEffect() {
    if (readPos_ == writePos_) return nullptr;
    int length = static_cast<int>(writePos_ - readPos_);
    std::unique_ptr<Effect> effect = decodeEffect(buffer_ + readPos_, &length);
    readPos_ += static_cast<std::uint32_t>(length);
    // A consumed length past the written end would come only from a broken
    // decoder; clamping keeps the positions inside the buffer.
    if (readPos_ >= writePos_) readPos_ = writePos_ = 0;
    return effect;
}

void PluginComObject::notifyListeners() {
    for (SimpleCallback* listener : listeners_) {
        if (listener != nullptr) listener->changed(this);
    }
}

bool PluginComObject::hasListener(const SimpleCallback* listener) const {
    lock::ScopedLock guard(&mutex_);
    for (const SimpleCallback* entry : listeners_) {
        if (entry == listener) return true;
    }
    return false;
}

int PluginComObject::listenerCount() const {
    lock::ScopedLock guard(&mutex_);
    int count = 0;
    for (const SimpleCallback* entry : listeners_) count += entry != nullptr ? 1 : 0;
    return count;
}
