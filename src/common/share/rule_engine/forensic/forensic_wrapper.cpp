#include "common/share/rule_engine/forensic/forensic_wrapper.h"

#include <cstdint>
#include <limits>

#include "common/foundation/dump_writer.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/evtmgr/wrapper_events.h"
#include "common/share/rule_engine/engine/rule_engine.h"
#include "common/share/rule_engine/live/rule_engine_manager.h"

namespace {

constexpr const char* kSource = "forensic_wrapper.cpp";

void trace(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

std::uint32_t reverse16(std::uint32_t value) {
    std::uint32_t out = 0;
    for (std::uint32_t i = 0; i < 16; ++i) {
        if ((value >> i) & 1u) out |= 1u << (15 - i);
    }
    return out;
}

const char* enabled(bool on) { return on ? "enabled" : "disabled"; }

}  // namespace

// C_VCDRuleEngineWrapperWS

void* C_VCDRuleEngineWrapperWS::operator new(std::size_t size) noexcept {
    return trackedAlloc(kSource, __LINE__, size, alignof(C_VCDRuleEngineWrapperWS));
}

void C_VCDRuleEngineWrapperWS::operator delete(void* block) noexcept { trackedFree(kSource, __LINE__, block); }

C_VCDRuleEngineWrapperWS* C_VCDRuleEngineWrapperWS::make(std::uint8_t objectMap, std::uint8_t faceMap) {
    auto* wrapper = new C_VCDRuleEngineWrapperWS(objectMap, faceMap);
    if (wrapper != nullptr && !wrapper->create()) {
        delete wrapper;
        return nullptr;
    }
    return wrapper;
}

C_VCDRuleEngineWrapperWS::C_VCDRuleEngineWrapperWS(std::uint8_t objectMap, std::uint8_t faceMap)
    : objectMap_(objectMap), faceMap_(faceMap) {
    ruleEventCallback_.bind(this, &C_VCDRuleEngineWrapperWS::onForensicRuleEvent);
    worldState_.bind(this, &C_VCDRuleEngineWrapperWS::queueEvent);
}

C_VCDRuleEngineWrapperWS::~C_VCDRuleEngineWrapperWS() {
    worldState_.setEventListener(nullptr);
    destroyTracked(kSource, __LINE__, manager_);
    destroyTracked(kSource, __LINE__, eventEngine_);
}

bool C_VCDRuleEngineWrapperWS::create() {
    if (!worldState_.valid()) return false;
    if (manager_ == nullptr) {
        manager_ = createTracked<C_VCDRuleEngineManager>(kSource, __LINE__);
        if (manager_ == nullptr || !manager_->create()) {
            trace("RuleEngine: RuleEngineManager could not be created!\n");
            destroyTracked(kSource, __LINE__, manager_);
            manager_ = nullptr;
            return false;
        }
    }
    if (eventEngine_ == nullptr) {
        eventEngine_ = createTracked<C_EventEngineWrapper_EE>(kSource, __LINE__, static_cast<I_VCDReadWorldState*>(
                                                                  &worldState_),
                                                              static_cast<const I_KivTypes*>(&worldState_), 0u, 0u);
        if (eventEngine_ == nullptr || !eventEngine_->init()) {
            trace("RuleEngine: eventEngine could not be created!\n");
            destroyTracked(kSource, __LINE__, eventEngine_);
            eventEngine_ = nullptr;
            return false;
        }
    }
    worldState_.setLine(0);
    if (objectMap_ != 0 || faceMap_ != 0) {
        const std::uint32_t objectBits = objectMap_ != 0 ? objectMapBits : 0;
        const std::uint32_t faceBits = faceMap_ != 0 ? faceMapBits : 0;
        if (!worldState_.initMaps(objectBits, faceBits)) return false;
    }
    worldState_.setEventListener(eventEngine_);
    return true;
}

bool C_VCDRuleEngineWrapperWS::configure(const std::uint8_t* config, std::uint32_t length, char* errorText,
                                         std::uint32_t errorCapacity) {
    if (manager_ == nullptr || length > static_cast<std::uint32_t>(std::numeric_limits<std::int32_t>::max())) {
        return false;
    }
    return manager_->configure(config, static_cast<std::int32_t>(length), &worldState_, &ruleEventCallback_,
                               errorText, errorCapacity);
}

void C_VCDRuleEngineWrapperWS::onForensicRuleEvent(C_Event* event) {
    if (event == nullptr) return;
    if (event->flags != 0 && event->isA(C_EventKIV_className) && (event->flags & 2u) != 0) {
        worldState_.countEvent(event->type);
    }
    if (eventEngine_ != nullptr) eventEngine_->processEvent(event);
}

void C_VCDRuleEngineWrapperWS::queueEvent(C_Event* event) {
    if (event != nullptr && !eventQueue_.queueEvent(*event)) {
        trace("RuleEngineWrapperWS: event queue full, event dropped\n");
    }
}

bool C_VCDRuleEngineWrapperWS::receive(I_Event_EE* event) {
    if (event != nullptr) event->accept(*this);
    return false;
}

void C_VCDRuleEngineWrapperWS::sendAlarmState(const C_VCDObjectState& object, std::uint32_t objectAlarms,
                                              std::uint32_t frameAlarms, std::uint32_t extra) {
    C_EventAlarmState event;
    event.objectId = object.id;
    event.objectAlarms = objectAlarms;
    event.frameAlarms = frameAlarms;
    event.box[0] = object.left;
    event.box[1] = object.top;
    event.box[2] = object.right;
    event.box[3] = object.bottom;
    event.extra = extra;
    eventEngine_->processEvent(&event);
}

bool C_VCDRuleEngineWrapperWS::processFrame() {
    if (eventEngine_ == nullptr) return true;
    const std::uint32_t previous = eventStateFlags_;
    eventStateFlags_ = 0;

    worldState_.checkVcdTimeJump();
    if ((worldState_.messageTime() & 1u) != 0) eventEngine_->command(I_EventEngineOperator::COUNTER_VALUES, 0);
    worldState_.clearCounterMarks();

    if (manager_ != nullptr && manager_->ruleEngine() != nullptr) {
        manager_->updateStates();
        eventQueue_.drain([this](C_Event* event) { manager_->processEvent(event); });
        if (worldState_.counterEvaluation()) {
            manager_->updateCounters();
            manager_->updateStates();
        }
        eventStateFlags_ |= worldState_.collectObjectAlarms() | worldState_.getMaskedAlarms();
        for (C_VCDObjectState* o = worldState_.firstObject(); o != nullptr; o = worldState_.nextObject(o)) {
            if (!worldState_.isObjectCurrent(o)) continue;
            const std::uint32_t alarms = worldState_.objectAlarmFlags(o);
            if (alarms != 0) sendAlarmState(*o, alarms, eventStateFlags_, worldState_.objectExtraInfo(o));
        }
    } else {
        // Nothing reads the world state's events without rules.
        eventQueue_.reset();
        for (C_VCDObjectState* o = worldState_.firstObject(); o != nullptr; o = worldState_.nextObject(o)) {
            if (!worldState_.isObjectCurrent(o)) continue;
            eventStateFlags_ = 1;
            sendAlarmState(*o, 1, 1, worldState_.objectExtraInfo(o));
        }
    }

    if (eventStateFlags_ != previous || eventStateFlags_ != 0) {
        C_EventState state(eventStateFlags_);
        eventEngine_->processEvent(&state);
    }
    eventEngine_->command(I_EventEngineOperator::SEND_QUEUED_EVENTS, 0);
    return true;
}

std::uint32_t C_VCDRuleEngineWrapperWS::alarmWord() {
    std::uint32_t w = worldState_.alarmFlags();
    if (manager_ != nullptr && manager_->ruleEngine() != nullptr) {
        w = (w & ~1u) | (eventStateFlags_ != 0 ? 1u : 0u);
    }
    return (eventStateFlags_ & 0xFFFFu) | reverse16(w) << 16;
}

void C_VCDRuleEngineWrapperWS::reset() {
    eventStateFlags_ = 0;
    eventQueue_.reset();
    // The frame's state only: the world state's reset would drop the
    // detectors of the configuration that the rules rely on.
    worldState_.clearFrameData();
    if (manager_ != nullptr) manager_->resetRules();
}

std::uint32_t C_VCDRuleEngineWrapperWS::dumpStatus(char* text, std::uint32_t capacity,
                                                   DumpWriter::Formatter formatter) const {
    DumpWriter out(text, capacity, formatter);
    out.line("    ruleEngineWrapperWS\n");
    out.line("      configuration id          : 0x%08X\n", worldState_.configProfileId());
    out.line("      configuration             : %s\n", enabled(manager_ != nullptr));
    out.line("      rule engine               : %s\n",
             enabled(manager_ != nullptr && manager_->ruleEngine() != nullptr));
    return out.used();
}

std::uint32_t C_VCDRuleEngineWrapperWS::dump(char* text, std::uint32_t capacity) {
    DumpWriter out(text, capacity);
    out.advance(worldState_.dump(out.position(), out.remaining()));
    out.advance(dumpStatus(out.position(), out.remaining(), &noTraceOutput));
    return out.used();
}

// C_FSRuleEngineWrapper

void* C_FSRuleEngineWrapper::operator new(std::size_t size) noexcept {
    return trackedAlloc(kSource, __LINE__, size, alignof(C_FSRuleEngineWrapper));
}

void C_FSRuleEngineWrapper::operator delete(void* block) noexcept { trackedFree(kSource, __LINE__, block); }

C_FSRuleEngineWrapper::C_FSRuleEngineWrapper(C_ForensicSearchCbIfc* callback, std::uint8_t objectMap,
                                             std::uint8_t faceMap)
    : callback_(callback), objectMap_(objectMap), faceMap_(faceMap) {}

C_FSRuleEngineWrapper::~C_FSRuleEngineWrapper() {
    destroyTracked(kSource, __LINE__, collector_);
    delete wrapperWS_;
}

bool C_FSRuleEngineWrapper::create() {
    if (wrapperWS_ == nullptr) {
        wrapperWS_ = C_VCDRuleEngineWrapperWS::make(objectMap_, faceMap_);
        if (wrapperWS_ == nullptr) {
            trace("error: create pVCDWorldStateOperator failed!\n");
            return false;
        }
    }
    if (collector_ == nullptr) {
        collector_ = createTracked<C_SearchVCDEventsFS>(kSource, __LINE__, callback_, wrapperWS_->eventEngine(),
                                                        static_cast<const I_VCDReadWorldState*>(wrapperWS_->reader()));
        if (collector_ == nullptr || !collector_->Create()) {
            if (traceLogEnabled()) {
                traceLogPrintf("error: create searchVCDEvents failed! %x\n",
                               static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(collector_)));
            }
            destroyTracked(kSource, __LINE__, collector_);
            collector_ = nullptr;
            return false;
        }
    }
    return true;
}

bool C_FSRuleEngineWrapper::configure(const std::uint8_t* config, std::uint32_t length, char* errorText,
                                      std::uint32_t errorCapacity) {
    if (wrapperWS_ == nullptr) return false;
    if (!wrapperWS_->configure(config, length, errorText, errorCapacity)) return false;
    if (collector_ != nullptr) {
        collector_->reportPending();
        collector_->setFrameSize(wrapperWS_->reader()->width(), wrapperWS_->reader()->height());
    }
    return true;
}

C_VCDWorldState* C_FSRuleEngineWrapper::worldState() {
    return wrapperWS_ != nullptr ? wrapperWS_->worldState() : nullptr;
}

I_VCDReadWorldState* C_FSRuleEngineWrapper::reader() { return wrapperWS_ != nullptr ? wrapperWS_->reader() : nullptr; }

const C_KivTypes* C_FSRuleEngineWrapper::types() { return wrapperWS_ != nullptr ? wrapperWS_->types() : nullptr; }

I_VCDFillWorldState* C_FSRuleEngineWrapper::fillWorldState() {
    return wrapperWS_ != nullptr ? wrapperWS_->worldState() : nullptr;
}

void C_FSRuleEngineWrapper::processFrame() {
    if (wrapperWS_ != nullptr) wrapperWS_->processFrame();
}

void C_FSRuleEngineWrapper::reset() {
    if (wrapperWS_ != nullptr) wrapperWS_->reset();
    if (collector_ != nullptr) collector_->reportPending();
}

void C_FSRuleEngineWrapper::reportStatus(std::uint8_t code, const char* text, std::uint32_t length) {
    if (collector_ != nullptr) {
        collector_->reportStatus(code, text, length);
        return;
    }
    if (callback_ == nullptr) return;
    C_FSStatusRecord record;
    fillStatusRecord(record, code, text, length);
    callback_->onStatus(record);
}
