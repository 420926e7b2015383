#pragma once
// Storage for one program-wide object. Owners keep a GlobalObject as a
// function-local static behind their accessor, so no namespace-scope object
// exists that a static library could leave out. The library's load function
// builds the objects in a fixed order and its unload function ends them in
// reverse; until then, or when nobody built it (tests), the first use builds
// the object. Ending it at process exit is left to the unload function: the
// storage itself destroys nothing, so no object outlives what it uses.

#include <atomic>
#include <mutex>
#include <new>
#include <utility>

template <typename T>
class GlobalObject {
public:
    constexpr GlobalObject() = default;
    GlobalObject(const GlobalObject&) = delete;
    GlobalObject& operator=(const GlobalObject&) = delete;

    // The object, built now when it does not exist.
    T& get() {
        if (!built_.load(std::memory_order_acquire)) build();
        return *std::launder(reinterpret_cast<T*>(storage_));
    }

    // Constructs the object unless it exists; true when it was constructed
    // now. The arguments are used only then.
    template <typename... Args>
    bool build(Args&&... args) {
        std::lock_guard<std::mutex> guard(mutex_);
        if (built_.load(std::memory_order_relaxed)) return false;
        ::new (static_cast<void*>(storage_)) T(std::forward<Args>(args)...);
        built_.store(true, std::memory_order_release);
        return true;
    }

    // Destroys the object if it exists (true then); a later use builds it
    // afresh.
    bool destroy() {
        std::lock_guard<std::mutex> guard(mutex_);
        if (!built_.load(std::memory_order_relaxed)) return false;
        built_.store(false, std::memory_order_release);
        std::launder(reinterpret_cast<T*>(storage_))->~T();
        return true;
    }

    bool built() const { return built_.load(std::memory_order_acquire); }

private:
    alignas(T) unsigned char storage_[sizeof(T)] = {};
    std::atomic<bool> built_{false};
    std::mutex mutex_;
};
