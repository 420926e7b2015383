#pragma once
// The exchange object between plug-in instances of one host process: a
// reference-counted object with up to 16 listeners and a 2048-byte queue of
// serialised effect records that a writer fills and listeners drain. The
// host passes only its address between instances, as option text.
//
// Reference count, listener table and claim flag are guarded by the
// object's mutex. The queue and notifyListeners take no lock: posting and
// taking happen on the host's user-interface thread.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "common/foundation/lock.h"
#include "common/overlay/effects/effect.h"
#include "common/foundation/simple_callback.h"

class PluginComObject;

class PluginComObjectIfc {
public:
    using SharedMap = std::map<std::uint32_t, std::vector<std::uint8_t>>;

    virtual ~PluginComObjectIfc() = default;
    virtual void addListener(SimpleCallback* listener) { (void)listener; }
    virtual void removeListener(SimpleCallback* listener) { (void)listener; }
    virtual void release() {}
    virtual PluginComObject* addRef() = 0;
    [[nodiscard]] virtual bool claim() = 0;
    virtual void unclaim() {}
    virtual SharedMap* map() = 0;
    [[nodiscard]] virtual bool postEffect(const Effect* effect) = 0;
    [[nodiscard]] virtual std::unique_ptr<Effect> takeEffect() = 0;
    virtual void notifyListeners() {}
};

class PluginComObject final : public PluginComObjectIfc {
public:
    static constexpr int kMaxListeners = 16;
    static constexpr std::uint32_t kBufferSize = 2048;

    // Stores the listener in the first free entry; nothing when all are taken.
    void addListener(SimpleCallback* listener) override;
    // Clears the first entry equal to the listener.
    void removeListener(SimpleCallback* listener) override;
    // Drops one reference; the last one destroys the object.
    void release() override;
    PluginComObject* addRef() override;
    // True for the first caller until unclaim.
    [[nodiscard]] bool claim() override;
    void unclaim() override;
    // Offered to other plug-ins; this library neither fills nor reads it.
    SharedMap* map() override { return &shared_; }
    // Appends the effect's record; false for null or when it does not fit
    // (the caller keeps the effect).
    [[nodiscard]] bool postEffect(const Effect* effect) override;
    // The next record decoded, or null when the queue is empty or the
    // record's type is unknown (the rest then stays queued). Taking the last
    // record empties the buffer for reuse.
    [[nodiscard]] std::unique_ptr<Effect> takeEffect() override;
    // Operation 0 of every listener, in table order, with this object.
    void notifyListeners() override;

    // One more reference for another instance, which takes it over with
    // fromAddress.
    PluginComObject* handOut();
    // The live object at that address, or null when no exchange object lives
    // there. The caller then holds a reference: one handed out and not yet
    // taken over, else a new one.
    [[nodiscard]] static PluginComObject* fromAddress(std::uintptr_t address);

    int refCount() const { return refCount_; }
    std::uint32_t readPos() const { return readPos_; }
    std::uint32_t writePos() const { return writePos_; }
    bool hasListener(const SimpleCallback* listener) const;
    int listenerCount() const;

private:
    friend PluginComObject* createPluginComObject();
    PluginComObject() = default;
    ~PluginComObject() override = default;

    mutable lock::Mutex mutex_;
    int refCount_ = 1;
    SimpleCallback* listeners_[kMaxListeners] = {};
    SharedMap shared_;
    std::uint32_t readPos_ = 0;
    std::uint32_t writePos_ = 0;
    std::uint8_t buffer_[kBufferSize] = {};
    bool claimed_ = false;
    // References handed out and not taken over yet.
    int handedOut_ = 0;
};

// A new object holding one reference, which the caller owns; null when
// memory runs out.
[[nodiscard]] PluginComObject* createPluginComObject();
