#pragma once
// The event engine: publishes what the rule machinery produces to up to 20
// receivers, either at once in records the engine owns and reuses ("not
// queuing", mode 1) or in records from two fixed pools that a receiver keeps
// and hands back ("queuing", mode 2). A rule-engine wrapper owns one through
// C_EventEngineWrapper_EE, feeds it events, and ends each frame with
// command 1.
//
// Nothing allocates after init: direct delivery copies each event once into
// the engine's own record; queued delivery draws from the pools, and a
// record handed back returns to its pool at once.

#include <cstdint>

#include "common/share/event_engine/event_engine_records.h"
#include "common/share/vcd/metadata/static_list_allocator.h"
#include "common/share/vcd/scene/world_state_ifc.h"

class C_EventEngine_EE;

// Returns handed-back records to the pool they came from.
class C_EventVisitor_EE final : public I_EventVisitor_EE {
public:
    explicit C_EventVisitor_EE(C_EventEngine_EE& owner) : owner_(owner) {}
    void visit(E_kivEvent_EE& event) override;
    void visit(E_processedAllEvents_EE& event) override;
    void visit(E_objectPresent_EE& event) override;

private:
    C_EventEngine_EE& owner_;
};

class C_EventEngine_EE final : public I_Subscription_EE, public I_ReturnEvent_EE {
public:
    static constexpr std::uint32_t maxSubscribers = 20;
    static constexpr std::uint32_t kivPoolSize = 64;
    static constexpr std::uint32_t framePoolSize = 128;
    enum : std::uint32_t { NOT_QUEUING = 1, QUEUING = 2 };

    struct Place {
        std::uint32_t mode = 0;
        I_Receiver_EE* receiver = nullptr;
        std::uint32_t processedAll = 0;
        std::uint32_t kivMask = 0;
        std::uint32_t objectPresentMask = 0;
        std::uint32_t fourthMask = 0;
    };

    C_EventEngine_EE(I_VCDReadWorldState* world, std::uint32_t line);
    C_EventEngine_EE(const C_EventEngine_EE&) = delete;
    C_EventEngine_EE& operator=(const C_EventEngine_EE&) = delete;
    ~C_EventEngine_EE() override = default;

    // Sets up both pools; false (traced) when a pool cannot be had.
    [[nodiscard]] bool initQueues();

    // I_Subscription_EE
    [[nodiscard]] std::uint32_t subscribeToEventEngine(I_Receiver_EE* receiver, std::uint32_t mode) override;
    bool unsubscribeFromEventEngine(std::uint32_t id) override;
    [[nodiscard]] bool subscribeToEvents(std::uint32_t id, const std::uint8_t* items, std::uint32_t size) override;
    [[nodiscard]] bool unsubscribeFromEvents(std::uint32_t id, const std::uint8_t* types, std::uint32_t size) override;

    // I_ReturnEvent_EE: back to its pool.
    void returnEvent(I_Event_EE* event) override;

    void processEvent(C_Event* event);
    void sendQueuedEvents();
    void counterValues();
    void newConfiguration();
    void takeCurrentTime();
    void timeStamp();
    std::uint32_t dump(char* buffer, std::uint32_t size) const;

    // Read-outs.
    const Place& place(std::uint32_t id) const { return places_[id - 1]; }
    std::uint32_t subscriberCount() const { return subscriberCount_; }
    std::uint32_t highestPlace() const { return highestPlace_; }
    std::uint8_t profileId() const { return profileId_; }
    bool ruleEngineSet() const { return ruleEngineSet_ != 0; }
    [[nodiscard]] bool filterProcessedAll() const { return filterProcessedAll_ != 0; }
    [[nodiscard]] bool filterKiv() const { return filterKiv_ != 0; }
    [[nodiscard]] bool filterObjectPresent() const { return filterObjectPresent_ != 0; }
    [[nodiscard]] bool filterFourth() const { return filterFourth_ != 0; }
    std::uint32_t sentCount() const { return sentCount_; }
    std::uint32_t returnedCount() const { return returnedCount_; }
    std::uint32_t kivPoolFree() const { return pools_[0].freeCount(); }
    std::uint32_t framePoolFree() const { return pools_[1].freeCount(); }
    const E_counterValues_EE& counterRecord() const { return counterValues_; }
    std::uint64_t utcTime() const { return utcTime_; }

private:
    friend class C_EventVisitor_EE;

    bool placeInUse(std::uint32_t id) const {
        return id >= 1 && id <= maxSubscribers && places_[id - 1].receiver != nullptr;
    }
    void updatePlaces();
    void updateGeneralFilter();
    bool profileMatches(std::uint32_t mask) const;
    void deliverDirect(I_Event_EE* record);
    void sendEventQueued(const C_Event& event);
    [[nodiscard]] bool sendPresentObjects();
    void sendProcessedAll();
    void* takeRecord(std::uint32_t pool);
    void giveBack(std::uint32_t pool, I_Event_EE* record);

    std::uint32_t line_;
    std::uint32_t queueEvents_ = 0;
    Place places_[maxSubscribers];
    std::uint32_t subscriberCount_ = 0;
    std::uint32_t highestPlace_ = 0;
    std::uint8_t hasDirect_ = 0;
    std::uint8_t hasQueued_ = 0;
    E_kivEvent_EE kiv_;
    E_systemEvent_EE system_;
    E_alarmState_EE alarmState_;
    E_eventState_EE eventState_;
    E_utcTimeStamp_EE timeStamp_;
    E_processedAllEvents_EE processedAll_;
    E_counterValues_EE counterValues_;
    E_configEvent_EE config_;
    C_VCDStaticListAllocator2 pools_[2];
    C_EventVisitor_EE visitor_;
    I_VCDReadWorldState* world_;
    std::uint32_t sentCount_ = 0;
    std::uint64_t utcTime_ = 0;
    std::uint32_t currentTime_ = 0;
    std::uint32_t startTime_ = 0;
    std::uint64_t timeBase_ = 0;
    std::uint32_t lowestFree_[2] = {kivPoolSize, framePoolSize};
    std::uint32_t returnedCount_ = 0;
    std::uint8_t profileId_ = 0;
    std::uint8_t ruleEngineSet_ = 0;
    std::uint8_t filterProcessedAll_ = 0;
    std::uint8_t filterKiv_ = 0;
    std::uint8_t filterObjectPresent_ = 0;
    std::uint8_t filterFourth_ = 0;
};

// The operator that a rule-engine wrapper owns. It is also the world
// state's listener: the world state's control notifications arrive as
// commands, its configuration events through processEvent.
class C_EventEngineWrapper_EE final : public I_EventEngineOperator, public C_VCDWorldStateListener {
public:
    // line is shown by dump; queueMode sets up the pools at init.
    C_EventEngineWrapper_EE(I_VCDReadWorldState* world, const I_KivTypes* types, std::uint32_t line,
                            std::uint32_t queueMode);
    ~C_EventEngineWrapper_EE() override;

    // False without a world, or (traced) when a pool cannot be had.
    [[nodiscard]] bool init();

    void processEvent(C_Event* event) override;
    I_Subscription_EE* subscription() override { return &engine_; }
    void command(std::uint32_t type, std::uint32_t argument) override;
    std::uint32_t dump(char* buffer, std::uint32_t size) override { return engine_.dump(buffer, size); }
    void worldStateCommand(std::uint32_t code) override { command(code, 0); }

    C_EventEngine_EE& engine() { return engine_; }
    const I_KivTypes* types() const { return types_; }

private:
    C_EventEngine_EE engine_;
    I_VCDReadWorldState* world_;
    const I_KivTypes* types_;
    std::uint32_t queueMode_;
};
