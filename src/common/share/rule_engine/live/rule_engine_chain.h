#pragma once
// What the plug-in holds to put the rule engine on the live stream: the
// live wrapper and the pan/tilt/zoom transform it hands to the world state.
// Every metadata packet goes in through processKivData; whole frames come
// out at the connected sink.

#include <cstdint>

class C_VCDGeometryComponentIfc;
class C_VCDRuleEngineOperator;
class C_RTPPacket;
class C_VCDRuleEngineWrapper;
class C_VCDSink;
class C_VCDWorldState;
class HomoTransform;

class C_VCDRuleEngineChain {
public:
    // Makes the transform and the wrapper and initialises the wrapper;
    // failures are traced and the chain stays usable (valid() tells).
    C_VCDRuleEngineChain();
    ~C_VCDRuleEngineChain();
    C_VCDRuleEngineChain(const C_VCDRuleEngineChain&) = delete;
    C_VCDRuleEngineChain& operator=(const C_VCDRuleEngineChain&) = delete;

    // The transform, the wrapper, its world state, manager and event engine
    // all exist.
    bool valid() const;

    // Frame state, queued events, the rules' state and queued output go.
    void reset();
    // The wrapper's configuration; the caller's bytes are never written.
    [[nodiscard]] bool configure(const std::uint8_t* config, std::int32_t length);
    // The text of the last configuration failure ("" when none).
    const char* lastError() const;
    [[nodiscard]] bool connectSink(C_VCDSink* sink);
    void disconnectSink(C_VCDSink* sink);
    void enableRuleEngine(bool on);
    // The world state's query interface; null without a world state.
    C_VCDGeometryComponentIfc* geometryComponent() const;
    // One RTP packet, header included; more than 1500 bytes reach the
    // wrapper as a packet without payload. A packet for which no memory can
    // be had is dropped, traced and counted. The packets are the chain's
    // own, taken again once their last reference is dropped; one still held
    // when the chain goes frees itself at its release.
    void processKivData(const std::uint8_t* data, std::uint32_t length);
    std::uint64_t droppedPackets() const { return droppedPackets_; }
    // The wrapper lost the rules of its configuration (see
    // C_VCDRuleEngineWrapper::rulesLost).
    bool rulesLost() const;

    C_VCDRuleEngineWrapper* wrapper() const { return wrapper_; }
    C_VCDRuleEngineOperator* ruleEngineOperator() const;
    C_VCDWorldState* worldState() const;
    std::uint32_t line() const { return line_; }

    // The packets the chain keeps for reuse.
    static constexpr std::uint32_t keptPackets = 8;

private:
    class KeptPacket;
    // A kept packet that is free (its bytes as they were left), else a new
    // one (kept while there is room); null when no memory can be had.
    C_RTPPacket* takePacket();
    void giveBack(KeptPacket* packet);

    std::uint32_t line_ = 0;
    std::uint64_t hookContext_ = 0;
    std::uint8_t eventQueueing_ = 1;
    std::uint8_t objectMap_ = 1;
    std::uint8_t faceMap_ = 1;
    HomoTransform* transform_ = nullptr;
    C_VCDRuleEngineWrapper* wrapper_ = nullptr;
    std::uint64_t droppedPackets_ = 0;
    KeptPacket* kept_[keptPackets] = {};
    std::uint32_t keptCount_ = 0;
    KeptPacket* free_[keptPackets] = {};
    std::uint32_t freeCount_ = 0;
};
