#pragma once
// The live rule-engine wrapper: every RTP packet of the live stream passes
// through it. It feeds the embedded world state, runs the compiled rules at
// the end of each frame, turns rule output into metadata tags, merges them
// into the frame's packets and hands the packets, renumbered and patched,
// to the connected sink once the frame is complete. Events also go to the
// event engine.
//
// Nothing is allocated per packet: output packets come from the merger's
// fixed pool, tags are built in fixed buffers and events wait in the fixed
// event queue. Everything runs on the caller's thread.

#include <cstdint>

#include "common/share/evtmgr/event_ifc.h"
#include "common/share/rule_engine/engine/event_queue.h"
#include "common/share/rule_engine/live/rtp_tags.h"
#include "common/share/rule_engine/live/rule_frame_tags.h"
#include "common/share/rule_engine/live/tag_packet_merger.h"
#include "common/share/vcd/metadata/vcd_packet.h"
#include "common/share/vcd/metadata/vcd_source.h"

class C_EventEngineWrapper_EE;
class C_VCDGeometryComponentIfc;
class C_VCDObjectState;
class C_VCDRuleEngineManager;
class C_VCDWorldState;
class I_VCDReadWorldState;
class PTZ_TransformIfc;
struct C_VCDSnapshot;

// The operations of a rule-engine stage on the live road.
class C_VCDRuleEngineOperator : public C_VCDOperator {
public:
    // False for a configuration shorter than 4 bytes or one the manager
    // refuses; the caller's bytes are never written.
    [[nodiscard]] virtual bool configure(const std::uint8_t* config, std::int32_t length) = 0;
    virtual void processEvent(C_Event* event) = 0;
    virtual void reset() = 0;
    virtual void dropRuleEngine() = 0;
    virtual void flush() = 0;
    virtual std::uint32_t lastTimestamp() const = 0;
    virtual std::uint32_t alarmWord() const = 0;
    // The request is the big-endian word at the buffer start; the answer
    // overwrites the buffer and size becomes its length.
    [[nodiscard]] virtual bool readConfigProperties(std::uint8_t* buffer, std::uint32_t& size) = 0;
    // Status lines; the characters written (a line that went to the open
    // trace log counts as one).
    virtual std::uint32_t dump(char* text, std::uint32_t capacity) = 0;
    virtual I_VCDReadWorldState* worldState() = 0;
    [[nodiscard]] virtual bool getSnapshot(C_VCDSnapshot* target) = 0;
    virtual void reserved() {}
    virtual void setHomoTransform(PTZ_TransformIfc* transform) = 0;
};

class C_VCDRuleEngineWrapper final : public C_SingleVCDSinkSource<C_VCDRuleEngineOperator>,
                                     public C_EventSink,
                                     private C_MergedPacketOutput {
public:
    using C_ManagedRTPPacket = C_SimpleVCDTagpacketMerger::C_ManagedRTPPacket;
    using WorldState = C_SingleEventCallback<C_VCDWorldState, C_VCDRuleEngineWrapper>;
    using RuleEventCallback = C_SingleEventCallback<C_EventForwarder, C_VCDRuleEngineWrapper>;

    static constexpr std::uint32_t versionWord = 0x08000110;
    static constexpr std::uint32_t errorCapacity = 256;

    // What the chain hands over.
    struct Settings {
        std::uint32_t line = 0;
        std::uint64_t hookContext = 0;
        std::uint8_t eventQueueing = 1;
        std::uint8_t objectMap = 1;  // 1024 object entries
        std::uint8_t faceMap = 1;    // 64 face entries
        PTZ_TransformIfc* transform = nullptr;
    };

    // Builds the world state, the packet pool and the tags; init makes the
    // manager and the event engine. valid() tells whether all of them could
    // be had.
    explicit C_VCDRuleEngineWrapper(const Settings& settings);
    ~C_VCDRuleEngineWrapper() override;
    C_VCDRuleEngineWrapper(const C_VCDRuleEngineWrapper&) = delete;
    C_VCDRuleEngineWrapper& operator=(const C_VCDRuleEngineWrapper&) = delete;

    // Creates the manager and the event engine where they are missing;
    // failures are traced. True when both exist afterwards.
    [[nodiscard]] bool init();
    bool valid() const;

    // C_VCDSink: one RTP packet of one frame.
    void processVCDPacket(C_VCDPacket* packet) override;

    // C_VCDRuleEngineOperator (processEvent also serves C_EventSink).
    [[nodiscard]] bool configure(const std::uint8_t* config, std::int32_t length) override;
    void processEvent(C_Event* event) override;
    // Frame state, queued events, the rules' state and queued output
    // packets go; the sequence numbers restart and the configuration tag's
    // time is cleared.
    void reset() override;
    void dropRuleEngine() override;
    void flush() override;
    std::uint32_t lastTimestamp() const override { return lastTimestamp_; }
    std::uint32_t alarmWord() const override;
    [[nodiscard]] bool readConfigProperties(std::uint8_t* buffer, std::uint32_t& size) override;
    std::uint32_t dump(char* text, std::uint32_t capacity) override;
    I_VCDReadWorldState* worldState() override;
    [[nodiscard]] bool getSnapshot(C_VCDSnapshot* target) override;
    void setHomoTransform(PTZ_TransformIfc* transform) override;

    // The chain's reset: like reset, but the sequence numbers and the
    // configuration tag's time stay.
    void resetState();
    // While the rules are off no event reaches them: none waits for their
    // return either.
    void enableRuleEngine(bool on);
    bool ruleEngineEnabled() const { return ruleEngineEnabled_ != 0; }
    // The rules run: enabled and the manager has a rule engine.
    bool rulesActive() const;

    // The text of the last configuration failure ("" after a success).
    const char* lastError() const { return lastError_; }
    // The accepted configuration could not be rebuilt at a change of the
    // frame size: the chain runs without its rules until it is configured
    // again (lastError tells why).
    bool rulesLost() const { return rulesLost_ != 0; }
    // Where the rule engine sends its output.
    C_EventSink* ruleEventSink() { return &ruleEventCallback_; }
    // Also sees each event of the world state as it is raised, before the
    // rules get it (null: none).
    void setWorldEventObserver(C_EventSink* observer) { worldEventObserver_ = observer; }
    // Whether each frame's end stores the world state's snapshot for a
    // display (on at the start); getSnapshot gives the last one stored.
    void storeSnapshots(bool on) { storeSnapshots_ = on ? 1 : 0; }
    C_VCDWorldState* world() const;
    C_VCDGeometryComponentIfc* geometryComponent() const;
    C_VCDRuleEngineManager* manager() const { return manager_; }
    C_EventEngineWrapper_EE* eventEngine() const { return eventEngine_; }
    const C_SimpleVCDTagpacketMerger* merger() const { return merger_; }
    std::uint32_t eventStateFlags() const { return eventStateFlags_; }
    std::uint32_t sequenceCounter() const { return sequenceCounter_; }
    bool frameComplete() const { return frameComplete_ != 0; }
    // While a sink takes a packet handed out with the rules running: true
    // when the patch walked it to its end over whole tags (no fragment
    // bits), none of them a rule event (SystemEvent or StdEvent1); false
    // otherwise, and outside such a hand-out.
    bool handingOutPlainTags() const { return handingOutPlain_ != 0; }
    const std::uint8_t (&configHash() const)[16] { return configHash_; }

private:
    // The world state's own events.
    void queueEvent(C_Event* event);
    // What the rule engine emits.
    void onRuleEvent(C_Event* event);
    // C_MergedPacketOutput: a flushed packet, patched while rules run.
    void emitPacket(C_RTPPacket* packet) override;

    void endFrame();
    // What a camera packet's tags say for the frame state, gathered on the
    // walk that strips the packet and applied after the world state has
    // taken it.
    struct TagScan {
        bool config = false;           // a KIVConfig tag
        bool frameStart = false;       // a FrameInfo tag of layer 0
        std::uint32_t eventState = 0;  // layer-0 EventState bits after the last such FrameInfo

        // A tag that stays.
        void take(const C_RTPTagView& tag) {
            // One look at the id: most tags are none of these.
            switch (tag.id()) {
            case VCD_KIVConfigTag:
                config = true;
                break;
            case VCD_FrameInfoTag:
                if (tag.layer() == 0) {
                    frameStart = true;
                    eventState = 0;
                }
                break;
            case VCD_EventStateTag:
                if (tag.layer() == 0) eventState |= eventStateBitsFromPayload(tag.payload, tag.length);
                break;
            default:
                break;
            }
        }
    };
    // processVCDPacket for a packet whose tags the world state reads on the
    // walk that strips it.
    void processInPlace(C_RTPPacket& packet, std::uint32_t offset);
    // processVCDPacket for any other packet (its payload at offset when
    // payload is true): stripped while the rules are enabled, then through
    // the world state's decoder. Out of line, the in-place road stays short.
    [[gnu::noinline]] void processStripped(C_RTPPacket& packet, std::uint32_t offset, bool payload);
    // A packet with nothing left for the queue: its marker still closes the
    // world state's frame (ageing, the frame's detectors), so that a frame
    // whose last packet held only generated tags ends there too.
    void dropEmptyPacket(C_RTPPacket& packet);
    void applyTagScan(const TagScan& scan);
    // The packet's payload: a FrameInfo of layer 0 first that gives another
    // frame size resizes the world state and rebuilds the rules.
    void checkFrameSize(const std::uint8_t* payload, std::uint32_t length);
    // The size a FrameInfo payload of at least 6 bytes gives, when it is
    // another: the world state resized and the rules rebuilt.
    void takeFrameSize(const std::uint8_t* frameInfo);
    // The frame size changed: the world state is resized and the rules are
    // rebuilt. Cold, as the configuration's tag below: both are rare, and
    // kept apart they leave the per-packet code short.
    [[gnu::cold]] void resizeFrame(std::uint16_t width, std::uint16_t height);
    // The configuration tag merged into the frame (once after it arrived).
    [[gnu::cold]] void appendConfiguration();
    void appendFrameTags();
    // The Counter tag of a frame whose counters changed; out of line, the
    // frames without change take the short way.
    [[gnu::noinline]] void appendCounterTag();
    // The merger traces a tag it cannot take; the frame goes on without it.
    // The tag's class is final: its bytes are read without a virtual call.
    template <std::uint32_t Capacity>
    bool merge(const C_VCDTagPacketN<Capacity>& tag) {
        return merger_->merge(tag.data(), tag.length(), lastTimestamp_);
    }
    void patchPacket(C_RTPPacket& packet);
    void patchObjectProp(std::uint8_t* payload, std::uint32_t length, bool continuation);
    void patchFlowMap(std::uint8_t* payload, std::uint32_t length);
    void applyObjectFlags(std::uint8_t& flags);
    void sendToEventEngine(C_Event* event);
    void clearFrame();

    std::uint32_t line_;
    std::uint8_t eventQueueing_;
    std::uint8_t objectMap_;
    std::uint8_t faceMap_;
    std::uint64_t hookContext_;
    PTZ_TransformIfc* transform_;
    C_VCDRuleEngineManager* manager_ = nullptr;
    C_EventEngineWrapper_EE* eventEngine_ = nullptr;
    RuleEventCallback ruleEventCallback_;
    WorldState* worldState_ = nullptr;
    C_EventSink* worldEventObserver_ = nullptr;
    std::uint8_t mapsReady_ = 0;
    C_EventQueue eventQueue_;
    std::uint8_t frameComplete_ = 1;
    std::uint8_t ruleEngineEnabled_ = 1;
    std::uint8_t storeSnapshots_ = 1;
    std::uint32_t eventStateFlags_ = 0;
    C_VCDTagPacket128 eventStateTag_;
    C_VCDTagPacket128 alarmFlagsTag_;
    std::uint32_t sequenceCounter_ = 0;
    std::uint32_t lastTimestamp_ = 0;
    // An ObjectProp id that spans fragments, with its flag byte still to
    // come: 1 + the id bytes seen (0 when none is pending), the id so far.
    std::uint32_t objectIdBytes_ = 0;
    std::uint32_t objectId_ = 0;
    C_SimpleVCDTagpacketMerger* merger_ = nullptr;
    std::uint8_t configHash_[16] = {};
    // The ConfigHash tag of configHash_, merged into every frame; built
    // again whenever the digest changes.
    C_VCDTagPacket128 hashTag_;
    std::uint8_t hashTagReady_ = 0;
    std::uint8_t configAppended_ = 0;
    std::uint8_t configured_ = 0;
    std::uint8_t rulesLost_ = 0;
    std::uint8_t handingOutPlain_ = 0;
    char lastError_[errorCapacity] = {};
};
