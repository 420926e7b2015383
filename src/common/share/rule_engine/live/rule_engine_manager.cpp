#include "common/share/rule_engine/live/rule_engine_manager.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/bit_reader.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/rule_engine/rules/rule_engine_lock.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/world/world_state.h"

namespace {

constexpr const char* kSource = "rule_engine_manager.cpp";

void writeError(char* errorText, std::uint32_t capacity, const char* text) {
    if (errorText == nullptr || capacity == 0) return;
    std::size_t n = std::strlen(text);
    if (n >= capacity) n = capacity - 1;
    std::memcpy(errorText, text, n);
    errorText[n] = '\0';
}

class Locked {
public:
    Locked() { lockRuleEngines(); }
    ~Locked() { unlockRuleEngines(); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

}  // namespace

C_VCDRuleEngineManager::C_VCDRuleEngineManager() { initConfigurationTag(); }

C_VCDRuleEngineManager::C_VCDRuleEngineManager(std::uint64_t hookContext) : hookContext_(hookContext) {
    initConfigurationTag();
}

C_VCDRuleEngineManager::~C_VCDRuleEngineManager() {
    dropRuleEngine();
    if (configDecoder_ != nullptr) destroyKIVConfigDecoder(configDecoder_);
}

void C_VCDRuleEngineManager::initConfigurationTag() {
    (void)configurationTag_.setTag(configurationTagId, nullptr, 0);  // an empty tag fits
    configurationTag_.time = 0;
}

bool C_VCDRuleEngineManager::create() {
    if (configDecoder_ == nullptr) configDecoder_ = createKIVConfigDecoder();
    if (configDecoder_ == nullptr) {
        if (traceLogEnabled()) traceLogPuts("C_VCDRuleEngineWrapper::Create()make_KIVConfigDecoder failed\n");
        return false;
    }
    ruleEngineLockObject().build();
    return true;
}

bool C_VCDRuleEngineManager::configure(const std::uint8_t* config, std::int32_t length, C_VCDWorldState* worldState,
                                       C_EventSink* eventSink, char* errorText, std::uint32_t errorCapacity) {
    if (worldState == nullptr || eventSink == nullptr || length < 0) return false;
    bool ok;
    {
        Locked lock;
        worldState_ = worldState;
        eventSink_ = eventSink;
        ok = configureThreadSave(config, static_cast<std::uint32_t>(length), errorText, errorCapacity);
    }
    if (scriptSeen_ != 0) worldState->setScriptFlag(1);
    return ok;
}

bool C_VCDRuleEngineManager::reconfigure(char* errorText, std::uint32_t errorCapacity) {
    if (worldState_ == nullptr || eventSink_ == nullptr) return false;
    Locked lock;
    return configureThreadSave(configurationTag_.data() + C_VCDTagPacket::tagHeaderSize,
                               configurationTag_.length() - C_VCDTagPacket::tagHeaderSize, errorText, errorCapacity);
}

std::uint32_t C_VCDRuleEngineManager::effectiveLength(const std::uint8_t* config, std::uint32_t length) {
    if (config == nullptr || length < 8) return 0;
    std::uint32_t offset = 8;
    while (offset <= length) {
        const std::uint32_t tagLength = bigEndian::load16(config + offset - 2);
        if (tagLength == 0) return offset;
        offset += tagLength + 4;
    }
    return 0;
}

bool C_VCDRuleEngineManager::createEngine(const char* text, std::uint32_t length, char* errorText,
                                          std::uint32_t errorCapacity) {
    ruleEngine_ = createTracked<C_RuleEngine>(kSource, __LINE__);
    if (ruleEngine_ == nullptr) {
        writeError(errorText, errorCapacity, "instantiation of rule engine failed\n");
        return false;
    }
    char engineError[engineErrorCapacity] = {};
    if (ruleEngine_->Create(text, length, engineError, engineErrorCapacity, worldState_) != 1) {
        engineError[engineErrorCapacity - 1] = '\0';
        writeError(errorText, errorCapacity, engineError);
        dropRuleEngine();
        return false;
    }
    (void)ruleEngine_->subscribe(eventSink_);  // a fresh engine has no sink yet
    return true;
}

bool C_VCDRuleEngineManager::configureThreadSave(const std::uint8_t* config, std::uint32_t length, char* errorText,
                                                 std::uint32_t errorCapacity) {
    const std::uint32_t effective = effectiveLength(config, length);
    if (effective == 0) {
        if (traceLogEnabled()) traceLogPuts("C_VCDRuleEngineManager::configureThreadSave invalid script\n");
        return false;
    }
    if (effective > configurationTag_.capacity() - C_VCDTagPacket::tagHeaderSize) {
        writeError(errorText, errorCapacity, "inconsistency between configuration tags and size\n");
        return false;
    }
    dropRuleEngine();
    scriptSeen_ = 0;

    std::uint8_t* copy = configurationTag_.data() + C_VCDTagPacket::tagHeaderSize;
    if (config != copy) {
        std::memcpy(copy, config, effective);
        (void)configurationTag_.setLength(effective + C_VCDTagPacket::tagHeaderSize);  // checked above
        configurationTag_.time = 0;
    }

    worldState_->reset();
    if (!worldState_->configure(copy, effective)) {
        writeError(errorText, errorCapacity, "error in configuration of worldState\n");
        return false;
    }
    if (configDecoder_ == nullptr && !create()) {
        writeError(errorText, errorCapacity, "instantiation of rule engine failed\n");
        return false;
    }
    configDecoder_->open(BitReader(copy, effective));

    if (effective <= 8) return createEngine("", 0, errorText, errorCapacity);

    char* unpacked = nullptr;
    const char* failure = nullptr;
    bool engineFailed = false;
    for (; configDecoder_->hasTag() && failure == nullptr && !engineFailed; configDecoder_->nextTag()) {
        if (configDecoder_->getTagId() != scriptTagId) continue;
        if (ruleEngine_ != nullptr) {
            failure = "double configuration of rule engine\n";
            break;
        }
        scriptSeen_ = 1;
        std::uint8_t language = 0, encoding = 0;
        std::uint16_t level = 0;
        BitReader text;
        if (!configDecoder_->decodeScriptHeader(language, level, encoding, text)) {
            failure = "invalid script tag\n";
            break;
        }
        if (language != 1 && language != 2) {
            failure = "wrong script language\n";
            break;
        }
        const char* script = reinterpret_cast<const char*>(text.current());
        std::uint32_t scriptLength = text.bytesLeft();
        if (encoding == 1) {
            std::uint16_t size = 0;
            if (!text.readU16(size)) {
                failure = "invalid script tag\n";
                break;
            }
            scriptLength = size;
            script = "";
            if (size != 0) {
                unpacked = static_cast<char*>(trackedAlloc(kSource, __LINE__, size, 1));
                if (unpacked == nullptr) {
                    failure = "not enough memory available for unzipping script\n";
                    break;
                }
                std::uint32_t written = size;
                if (unzipBuffer(text.current(), text.bytesLeft(), unpacked, &written) == 0) {
                    failure = "error in unzipping script\n";
                    break;
                }
                if (written != size) {
                    failure = "unzipped size differs from expected size\n";
                    break;
                }
                script = unpacked;
            }
        } else if (encoding != 0) {
            failure = "unknown encoding of script\n";
            break;
        }
        engineFailed = !createEngine(script, scriptLength, errorText, errorCapacity);
        if (unpacked != nullptr) {
            trackedFree(kSource, __LINE__, unpacked);
            unpacked = nullptr;
        }
    }
    if (unpacked != nullptr) trackedFree(kSource, __LINE__, unpacked);
    if (failure != nullptr || engineFailed) {
        if (failure != nullptr) writeError(errorText, errorCapacity, failure);
        dropRuleEngine();
        return false;
    }
    return true;
}

void C_VCDRuleEngineManager::processEvent(C_Event* event) {
    if (ruleEngine_ != nullptr) ruleEngine_->processEvent(event);
}

void C_VCDRuleEngineManager::updateStates(bool sameFrame) {
    if (ruleEngine_ != nullptr) ruleEngine_->updateStates(sameFrame);
}

void C_VCDRuleEngineManager::updateCounters() {
    if (ruleEngine_ != nullptr) ruleEngine_->updateCounters();
}

void C_VCDRuleEngineManager::resetRules() {
    if (ruleEngine_ != nullptr) ruleEngine_->resetRules();
}

void C_VCDRuleEngineManager::dropRuleEngine() {
    if (ruleEngine_ == nullptr) return;
    destroyTracked(kSource, __LINE__, ruleEngine_);
    ruleEngine_ = nullptr;
}
