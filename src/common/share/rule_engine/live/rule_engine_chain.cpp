#include "common/share/rule_engine/live/rule_engine_chain.h"

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/rule_engine/live/rule_engine_wrapper.h"
#include "common/share/vcd/geometry/homo_transform.h"
#include "common/share/vcd/world/world_state.h"

namespace {
constexpr std::uint8_t kEmptyHeader[C_RTPPacket::headerSize] = {};
}  // namespace

// A packet of the chain's own: at its release it goes back to the chain,
// or, once the chain is gone, frees itself.
class C_VCDRuleEngineChain::KeptPacket final : public C_RTPPacket {
public:
    explicit KeptPacket(C_VCDRuleEngineChain* owner) : owner_(owner) {}
    std::uint32_t objectSize() const override { return sizeof(KeptPacket); }
    void release() override {
        if (owner_ != nullptr) {
            owner_->giveBack(this);
        } else {
            destroyTracked(__FILE__, __LINE__, this);
        }
    }
    // Handed out again: one reference, as a new one. The bytes stay until
    // processKivData writes them.
    void renew() { resetReferences(); }
    void orphan() { owner_ = nullptr; }
    bool free = false;

private:
    C_VCDRuleEngineChain* owner_;
};

C_VCDRuleEngineChain::C_VCDRuleEngineChain() {
    transform_ = createTracked<HomoTransform>(__FILE__, __LINE__);
    C_VCDRuleEngineWrapper::Settings settings;
    settings.line = line_;
    settings.hookContext = hookContext_;
    settings.eventQueueing = eventQueueing_;
    settings.objectMap = objectMap_;
    settings.faceMap = faceMap_;
    settings.transform = transform_;
    wrapper_ = createTracked<C_VCDRuleEngineWrapper>(__FILE__, __LINE__, settings);
}

C_VCDRuleEngineChain::~C_VCDRuleEngineChain() {
    destroyTracked(__FILE__, __LINE__, wrapper_);
    destroyTracked(__FILE__, __LINE__, transform_);
    for (std::uint32_t i = 0; i < keptCount_; ++i) {
        if (kept_[i]->free) {
            destroyTracked(__FILE__, __LINE__, kept_[i]);
        } else {
            kept_[i]->orphan();  // still held: it frees itself
        }
    }
}

C_RTPPacket* C_VCDRuleEngineChain::takePacket() {
    if (freeCount_ != 0) {
        KeptPacket* packet = free_[--freeCount_];
        packet->free = false;
        packet->renew();
        return packet;
    }
    if (keptCount_ == keptPackets) return C_SelfDestructingRTPPacket::create();
    KeptPacket* packet = createTracked<KeptPacket>(__FILE__, __LINE__, this);
    if (packet != nullptr) kept_[keptCount_++] = packet;
    return packet;
}

void C_VCDRuleEngineChain::giveBack(KeptPacket* packet) {
    packet->free = true;
    free_[freeCount_++] = packet;  // each kept packet is free at most once
}

bool C_VCDRuleEngineChain::valid() const { return transform_ != nullptr && wrapper_ != nullptr && wrapper_->valid(); }

void C_VCDRuleEngineChain::reset() {
    if (wrapper_ != nullptr) wrapper_->resetState();
}

bool C_VCDRuleEngineChain::configure(const std::uint8_t* config, std::int32_t length) {
    return wrapper_ != nullptr && wrapper_->configure(config, length);
}

const char* C_VCDRuleEngineChain::lastError() const { return wrapper_ != nullptr ? wrapper_->lastError() : ""; }

bool C_VCDRuleEngineChain::connectSink(C_VCDSink* sink) { return wrapper_ != nullptr && wrapper_->connectSink(sink); }

void C_VCDRuleEngineChain::disconnectSink(C_VCDSink* sink) {
    if (wrapper_ != nullptr) wrapper_->disconnectSink(sink);
}

void C_VCDRuleEngineChain::enableRuleEngine(bool on) {
    if (wrapper_ != nullptr) wrapper_->enableRuleEngine(on);
}

C_VCDGeometryComponentIfc* C_VCDRuleEngineChain::geometryComponent() const {
    return wrapper_ != nullptr ? wrapper_->geometryComponent() : nullptr;
}

void C_VCDRuleEngineChain::processKivData(const std::uint8_t* data, std::uint32_t length) {
    if (wrapper_ == nullptr) return;
    C_RTPPacket* packet = takePacket();
    if (packet == nullptr) {
        // The frame and the rule events it carries are lost: the caller is told.
        if (droppedPackets_++ == 0 && traceLogEnabled()) {
            traceLogPuts("RuleEngine: no memory for a packet, the packet is dropped\n");
        }
        return;
    }
    // An empty header first, as a new packet has, where the bytes do not
    // cover it.
    const bool fits = data != nullptr && length <= C_RTPPacket::capacity;
    if (!fits || length < C_RTPPacket::headerSize) (void)packet->assign(kEmptyHeader, sizeof kEmptyHeader);
    if (fits) (void)packet->assign(data, length);  // it fits
    wrapper_->processVCDPacket(packet);
}

bool C_VCDRuleEngineChain::rulesLost() const { return wrapper_ != nullptr && wrapper_->rulesLost(); }

C_VCDRuleEngineOperator* C_VCDRuleEngineChain::ruleEngineOperator() const { return wrapper_; }

C_VCDWorldState* C_VCDRuleEngineChain::worldState() const { return wrapper_ != nullptr ? wrapper_->world() : nullptr; }
