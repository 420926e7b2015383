/*
 * Hands an unpacker memory to write into and does nothing with the result. One instance is both
 * the engine and, through fillWorldState(), the fill state that engine returns, so it serves as
 * the whole target. The buffers are members handed out by pointer: they stay valid as long as the
 * stub lives, and nothing clears them between frames.
 */
#pragma once
// The least world state an unpacker fills, for the fuzz target and the
// benchmark: fixed buffers, 64 object slots by id, nothing recorded but the
// count of frames handed over.

#include <cstdint>
#include <cstring>

#include "common/share/vcd/stored/unpacker.h"

class UnpackerFillStub final : public I_VCDFillWorldState, public I_FSRuleEngineOperator {
public:
    // createAlways: an object looked up without creation is made all the same.
    explicit UnpackerFillStub(bool createAlways = false) : createAlways_(createAlways) {}

    I_VCDFillWorldState* fillWorldState() override { return this; }
    void processFrame() override { ++frames; }
    void beginFrame() override {}
    void endFrame() override {}
    VCDMotionMap* motionMapBuffer() override { return &motion_; }
    VCDPolarMap* crowdMapBuffer() override { return &polar_; }
    VCDCrowdDensity* crowdRecord() override { return &crowd_; }
    C_VCDObjectState* getOrCreateObject(std::uint32_t id, bool create) override {
        // Ids 64 apart share a slot: making object 69 wipes object 5, and a pointer handed out
        // earlier for 5 then shows 69.
        C_VCDObjectState& o = objects_[id % 64];
        if (o.id != id) {
            // A refused lookup returns before the wipe, so the object that holds the slot keeps
            // its state.
            if (!create && !createAlways_) return nullptr;
            std::memset(static_cast<void*>(&o), 0, sizeof o);
            o.id = id;
        }
        return &o;
    }
    C_VCDObjectState* newObject(std::uint32_t id) override { return getOrCreateObject(id, true); }
    C_VCDObjectState* getFace(std::uint32_t id) override { return getOrCreateObject(id, true); }
    C_VCDObjectState* newFace(std::uint32_t id) override { return getOrCreateObject(id, true); }
    std::int32_t evaluateObject(std::uint32_t) override { return 0; }
    std::uint32_t* syncWord() override { return sync_; }
    VCDDomeInfo* domeInfo() override { return &dome_; }
    // Objects and faces share one counter: after a face count is set, frameObjectCount() points at
    // that value too.
    void setFrameObjectCount(std::uint32_t count) override { count_ = count; }
    std::uint32_t* frameObjectCount() override { return &count_; }
    void setFrameFaceCount(std::uint32_t count) override { count_ = count; }
    std::uint32_t* frameFaceCount() override { return &count_; }
    std::uint32_t* currentTimeBuffer() override { return &time_; }
    void setTime(std::uint32_t time, std::uint32_t, Time64) override { time_ = time; }
    void sendKivEvent(std::uint32_t, std::uint32_t, std::uint32_t, std::uint32_t, const std::int32_t (&)[4],
                      std::uint8_t, std::uint32_t) override {}
    std::uint8_t hasDetectors() const override { return 0; }

    std::uint64_t frames = 0;

private:
    bool createAlways_;
    VCDMotionMap motion_{};
    VCDPolarMap polar_{};
    VCDCrowdDensity crowd_{};
    C_VCDObjectState objects_[64]{};
    std::uint32_t sync_[2] = {};
    VCDDomeInfo dome_{};
    std::uint32_t count_ = 0;
    std::uint32_t time_ = 0;
};
