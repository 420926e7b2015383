#pragma once
// Turns one binary analytics configuration into a configured world state and
// a running rule engine. The manager keeps a copy of the last configuration
// (behind a tag header with id 254) so that it can rebuild the engine by
// itself, finds the script tag (17), unpacks a packed script, compiles it and
// wires the engine's output to the owner's sink. All configuration work in
// the process runs under the rule engines' lock.
//
// Error texts go to the caller's error buffer; the configuration passed in
// is never written.

#include <cstdint>

#include "common/share/vcd/metadata/vcd_packet.h"

class C_Event;
class C_EventSink;
class C_KIVConfigDecoder;
class C_RuleEngine;
class C_VCDWorldState;

class C_VCDRuleEngineManager {
public:
    static constexpr std::uint16_t scriptTagId = 17;
    static constexpr std::uint16_t configurationTagId = 254;
    static constexpr int engineErrorCapacity = 256;

    C_VCDRuleEngineManager();
    explicit C_VCDRuleEngineManager(std::uint64_t hookContext);
    ~C_VCDRuleEngineManager();
    C_VCDRuleEngineManager(const C_VCDRuleEngineManager&) = delete;
    C_VCDRuleEngineManager& operator=(const C_VCDRuleEngineManager&) = delete;

    // Makes the configuration decoder and sets up the rule engines' lock.
    [[nodiscard]] bool create();

    // Configures worldState from the configuration and creates the rule
    // engine of its script, which sends to eventSink. A failure's text goes
    // to errorText (NUL-terminated, cut to errorCapacity; may be null).
    [[nodiscard]] bool configure(const std::uint8_t* config, std::int32_t length, C_VCDWorldState* worldState,
                                 C_EventSink* eventSink, char* errorText = nullptr, std::uint32_t errorCapacity = 0);
    // The same over the stored copy of the last configuration.
    [[nodiscard]] bool reconfigure(char* errorText = nullptr, std::uint32_t errorCapacity = 0);

    void processEvent(C_Event* event);
    // sameFrame: nothing reached the world state since the last call in this
    // frame (see C_RuleEngine::updateStates).
    void updateStates(bool sameFrame = false);
    void updateCounters();
    void resetRules();
    void dropRuleEngine();

    C_RuleEngine* ruleEngine() const { return ruleEngine_; }
    bool scriptSeen() const { return scriptSeen_ != 0; }
    std::uint64_t hookContext() const { return hookContext_; }
    // Tag 254 with length 0, followed by the last accepted configuration.
    C_VCDTagPacket2048& configurationTag() { return configurationTag_; }
    const C_VCDTagPacket2048& configurationTag() const { return configurationTag_; }

    // The configuration's length up to and including its end tag, 0 when
    // it has none (or is shorter than 8 bytes).
    static std::uint32_t effectiveLength(const std::uint8_t* config, std::uint32_t length);

private:
    [[nodiscard]] bool configureThreadSave(const std::uint8_t* config, std::uint32_t length, char* errorText,
                                           std::uint32_t errorCapacity);
    [[nodiscard]] bool createEngine(const char* text, std::uint32_t length, char* errorText,
                                    std::uint32_t errorCapacity);
    void initConfigurationTag();

    C_KIVConfigDecoder* configDecoder_ = nullptr;
    C_RuleEngine* ruleEngine_ = nullptr;
    C_VCDWorldState* worldState_ = nullptr;
    C_EventSink* eventSink_ = nullptr;
    C_VCDTagPacket2048 configurationTag_;
    std::uint8_t scriptSeen_ = 0;
    std::uint64_t hookContext_ = 0;
};
