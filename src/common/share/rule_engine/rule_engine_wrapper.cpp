/*
 * Keeps the line, maps, hook context and transform from its settings and acts as an endpoint for
 * packets. Packets handed to processVCDPacket or emitPacket give up one reference here and go no
 * further. Configuration and state queries answer false, zero or null, and the event entry points
 * leave their argument untouched.
 */
#include "common/share/rule_engine/rule_engine_wrapper.h"

C_VCDRuleEngineWrapper::C_VCDRuleEngineWrapper(const Settings& settings)
    : line_(settings.line),
      eventQueueing_(settings.eventQueueing),
      objectMap_(settings.objectMap),
      faceMap_(settings.faceMap),
      hookContext_(settings.hookContext),
      transform_(settings.transform) {}

C_VCDRuleEngineWrapper::~C_VCDRuleEngineWrapper() = default;

bool C_VCDRuleEngineWrapper::init() { return false; }
bool C_VCDRuleEngineWrapper::valid() const { return false; }

void C_VCDRuleEngineWrapper::processVCDPacket(C_VCDPacket* packet) {
    // The caller's reference is consumed here, so the caller must not touch the packet afterwards
    // unless it holds another one.
    if (packet != nullptr) packet->dropReference();
}

bool C_VCDRuleEngineWrapper::configure(const std::uint8_t*, std::int32_t) { return false; }
void C_VCDRuleEngineWrapper::processEvent(C_Event*) {}
void C_VCDRuleEngineWrapper::reset() {}
void C_VCDRuleEngineWrapper::resetState() {}
void C_VCDRuleEngineWrapper::dropRuleEngine() {}
void C_VCDRuleEngineWrapper::flush() {}
std::uint32_t C_VCDRuleEngineWrapper::alarmWord() const { return 0; }
bool C_VCDRuleEngineWrapper::readConfigProperties(std::uint8_t*, std::uint32_t&) { return false; }
std::uint32_t C_VCDRuleEngineWrapper::dump(char* text, std::uint32_t capacity) {
    // A caller that prints the buffer despite the zero count finds a terminated string; a null
    // buffer or a capacity of 0 is not written to.
    if (text != nullptr && capacity != 0) text[0] = '\0';
    return 0;
}
I_VCDReadWorldState* C_VCDRuleEngineWrapper::worldState() { return nullptr; }
bool C_VCDRuleEngineWrapper::getSnapshot(C_VCDSnapshot*) { return false; }
void C_VCDRuleEngineWrapper::setHomoTransform(PTZ_TransformIfc*) {}
bool C_VCDRuleEngineWrapper::rulesActive() const { return false; }
C_VCDWorldState* C_VCDRuleEngineWrapper::world() const { return nullptr; }
C_VCDGeometryComponentIfc* C_VCDRuleEngineWrapper::geometryComponent() const { return nullptr; }
void C_VCDRuleEngineWrapper::queueEvent(C_Event*) {}
void C_VCDRuleEngineWrapper::onRuleEvent(C_Event*) {}
void C_VCDRuleEngineWrapper::emitPacket(C_RTPPacket* packet) {
    // A flushed packet arrives with one reference to hand on. Were it not dropped here, a pooled
    // packet would never get back to its free list.
    if (packet != nullptr) packet->dropReference();
}
