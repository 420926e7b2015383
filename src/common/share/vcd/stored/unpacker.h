#pragma once
// The unpacker of stored metadata: reads recorded RTP packets in the compact
// stored form one at a time, makes a time-stamped item of every track point
// and list entry (from the fixed stores of its pool), and when the packet
// with the marker bit completes a group merges the group's items into one
// stream in time order. Running that stream puts the items frame by frame
// into a world state through its fill interface and lets the target
// evaluate every finished frame.

#include <cstddef>
#include <cstdint>

#include "common/foundation/bit_reader.h"
#include "common/foundation/time64.h"
#include "common/share/evtmgr/kiv_types.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/map_coder.h"
#include "common/share/vcd/stored/unpacker_heaps.h"
#include "common/share/vcd/stored/unpacker_items.h"
#include "common/share/vcd/stored/unpacker_pools.h"
#include "common/share/vcd/scene/world_state_ifc.h"

// What the unpacker asks of the one it unpacks for: the world state to fill
// and the evaluation of each frame it has flushed.
class I_FSRuleEngineOperator {
public:
    virtual I_VCDFillWorldState* fillWorldState() = 0;
    virtual void processFrame() = 0;

protected:
    ~I_FSRuleEngineOperator() = default;
};

class C_KavrelOstream {
public:
    virtual ~C_KavrelOstream() = default;
    virtual void write(const void* data, std::uint32_t length) = 0;
};

class C_RTPSource {
public:
    virtual bool hasPacket() = 0;
    virtual bool nextPacket() = 0;
    virtual void packetReader(BitReader& reader) = 0;

protected:
    ~C_RTPSource() = default;
};

// A queue of packets in buffers of 1,436 bytes, kept for reuse.
class C_BufferedKavrelOstream final : public C_KavrelOstream, public C_RTPSource {
public:
    static constexpr std::uint32_t kBufferSize = 1436;

    C_BufferedKavrelOstream() = default;
    C_BufferedKavrelOstream(const C_BufferedKavrelOstream&) = delete;
    C_BufferedKavrelOstream& operator=(const C_BufferedKavrelOstream&) = delete;
    ~C_BufferedKavrelOstream() override;

    // Longer packets, and packets for which no buffer can be had, are
    // dropped.
    void write(const void* data, std::uint32_t length) override;
    bool hasPacket() override { return queued_ != nullptr; }
    // Drops the oldest packet; true when another is queued.
    bool nextPacket() override;
    // Over the oldest packet; an empty reader when none is queued.
    void packetReader(BitReader& reader) override;

private:
    struct Buffer {
        std::uint8_t data[kBufferSize];
        std::uint32_t length;
        Buffer* next;
    };
    Buffer* queued_ = nullptr;
    Buffer* last_ = nullptr;
    Buffer* free_ = nullptr;
};

// What the unpacker could not keep because a store or the world state ran
// out: searches over such a group miss results, so the caller is told.
struct C_VCDUnzipperDrops {
    std::uint32_t tracks = 0;      // whole tracks (no track record)
    std::uint32_t faceTracks = 0;
    std::uint32_t points = 0;      // track points that no point item could hold
    std::uint32_t entries = 0;     // list entries and properties without an item or record
    std::uint32_t objects = 0;     // items whose object the world state could not supply
    std::uint32_t pending = 0;     // items of a group that was dropped unrun

    std::uint32_t total() const { return tracks + faceTracks + points + entries + objects + pending; }
};

class C_VCDUnzipperIfc : public C_KavrelOstream, public C_RTPSource {
public:
    ~C_VCDUnzipperIfc() override = default;
    virtual void setFormatId(std::uint32_t formatId) = 0;
    virtual void processPacket(BitReader& packet) = 0;
    virtual void idle() = 0;
    virtual void setTarget(I_FSRuleEngineOperator* target) = 0;
    virtual I_FSRuleEngineOperator* target() const = 0;
    virtual void finish() = 0;
    virtual void run() = 0;
    virtual void reset() = 0;
    virtual void traceAllocators() = 0;
    virtual int printStatistics(char* buffer, std::size_t size) = 0;
    virtual std::uint16_t lastSequenceNumber() const = 0;
    virtual std::uint16_t frameWidth() const = 0;
    virtual std::uint16_t frameHeight() const = 0;
};

// Gives items back to their stores without applying them.
class ItemVisitorDelete final : public ItemVisitor {
public:
    explicit ItemVisitorDelete(C_VCDUnzipMemPool* pool) : pool_(pool) { pool_->addReference(); }
    ItemVisitorDelete(const ItemVisitorDelete&) = delete;
    ItemVisitorDelete& operator=(const ItemVisitorDelete&) = delete;
    ~ItemVisitorDelete() { pool_->dropReference(); }

    void visitPolarMap(ItemPolarMap& item) override;
    void visitHeadProp(ItemHeadProp& item) override;
    void visitMotionMap(ItemMotionMap& item) override;
    void visitCrowd(ItemCrowd& item) override;
    void visitAlarm(ItemAlarm& item) override { pool_->giveBack(&item); }
    void visitPTZ(ItemPTZ& item) override { pool_->giveBack(&item); }
    void visitSplit(ItemSplit& item) override { pool_->giveBack(&item); }
    void visitMerge(ItemMerge& item) override { pool_->giveBack(&item); }
    void visitObjProp(ItemObjProp& item) override;
    // Their tracks give the points back.
    void visitControlPoint(ItemControlPoint&) override {}
    void visitFaceControlPoint(ItemFaceControlPoint&) override {}
    void visitSyncInfo(ItemSyncInfo& item) override { pool_->giveBack(&item); }
    void visitEmpty(ItemEmpty&) override {}

private:
    C_VCDUnzipMemPool* pool_;
};

class C_VCDUnzipperBase : public C_VCDUnzipperIfc, public ItemVisitor {
public:
    ~C_VCDUnzipperBase() override;

    void write(const void* data, std::uint32_t length) override { packetQueue_.write(data, length); }
    bool hasPacket() override { return false; }
    bool nextPacket() override { return packetQueue_.nextPacket(); }
    void packetReader(BitReader& reader) override { packetQueue_.packetReader(reader); }
    void setFormatId(std::uint32_t formatId) override { decoder_.setFormatId(formatId); }
    void processPacket(BitReader& packet) override;
    void reset() override;
    void traceAllocators() override;
    int printStatistics(char* buffer, std::size_t size) override;
    std::uint16_t lastSequenceNumber() const override { return lastSequenceNumber_; }
    std::uint16_t frameWidth() const override { return frameWidth_; }
    std::uint16_t frameHeight() const override { return frameHeight_; }

    // Everything dropped since the unpacker was made.
    const C_VCDUnzipperDrops& drops() const { return drops_; }
    std::uint32_t startTime() const { return startTime_; }
    std::uint32_t endTime() const { return endTime_; }
    std::uint32_t frameTime() const { return frameTime_; }
    // Items waiting in the merger.
    std::uint32_t pendingItems() const { return merger_.size(); }
    const C_KivTypes& types() const { return types_; }

protected:
    C_VCDUnzipperBase(C_VCDUnzipMemPool* pool, const C_KivTypes& types);

    // Items of the completed group still in the merger (the caller did not
    // run them): run when there is a world state to run them into, else
    // given back and counted.
    virtual void settlePending() = 0;
    void deletePending();

    C_KivTypes types_;
    C_VCDUnzipMemPool* pool_;
    ItemVisitorDelete deleter_;
    C_BufferedKavrelOstream packetQueue_;
    HeapMerger<300> merger_;
    C_VCDUnzipperDrops drops_;

    std::uint32_t startTime_ = 0;
    std::uint32_t endTime_ = 0;
    std::uint32_t lastPolarTime_ = 0;
    std::uint32_t frameTime_ = 0;
    std::uint32_t previousFrameTime_ = 0;
    struct Sync {
        std::uint32_t clockTime = 0;
        std::uint32_t utcHigh = 0;
        std::uint32_t utcLow = 0;
        Time64 utc() const { return Time64{utcHigh} << 32 | utcLow; }
    };
    Sync latestSync_;
    Sync appliedSync_;

private:
    void handleTag();
    void readTrack(bool second);
    void readFaceTrack();
    void readAlarmChanges(const BitReader& payload);
    void readPartners(const BitReader& payload, bool merge);
    void readHistory(const std::uint8_t* data, std::uint32_t size);
    void readPolarMaps(BitReader payload);
    void readMotionMaps(BitReader payload);
    void readHeads(BitReader payload);
    void readCrowds(BitReader payload);
    void readDomePositions();
    void completeGroup();
    void releaseTracks();
    template <typename Queue, typename ItemType>
    void queue(Queue& q, ItemType* item);

    std::uint8_t reassembly_[VCD_READER_BUFFER_SIZE];
    C_VCDLayerDecoder_RTP decoder_;
    std::uint16_t lastSequenceNumber_ = 0;
    bool groupComplete_ = false;
    // The group's collections are in the merger.
    bool collected_ = false;
    std::uint16_t frameWidth_ = 0;
    std::uint16_t frameHeight_ = 0;

    ListHeap<Item*, 316> alarmQueue_;
    ListHeap<Item*, 316> ptzQueue_;
    ListHeap<Item*, 316> polarQueue_;
    ListHeap<Item*, 316> motionQueue_;
    ListHeap<Item*, 316> headQueue_;
    ListHeap<Item*, 316> syncQueue_;
    ListHeap<Item*, 316> crowdQueue_;
    StandardHeap<Item*, ItemCompare, 1000> mergeHeap_;
    StandardHeap<Item*, ItemCompare, 1000> splitHeap_;
    StandardHeap<Item*, ItemCompare, 316> propertyHeap_;
    // One entry per decoded track of the group: never more than the track
    // stores hold.
    TrajectoryHeap tracks_[C_VCDUnzipMemPool::kTracks];
    std::uint32_t trackCount_ = 0;
    FaceTrajectoryHeap faceTracks_[C_VCDUnzipMemPool::kTracks];
    std::uint32_t faceTrackCount_ = 0;

    C_VCDBlockTrackingMapPolarCoder polarCoder_;
    C_VCDMotionMapCoder motionCoder_;
    std::uint8_t unpacked_[1024];
};

class C_VCDUnzipperWS final : public C_VCDUnzipperBase {
public:
    C_VCDUnzipperWS(C_VCDUnzipMemPool* pool, const C_KivTypes& types) : C_VCDUnzipperBase(pool, types) {}
    ~C_VCDUnzipperWS() override;

    void idle() override {}
    void setTarget(I_FSRuleEngineOperator* target) override;
    I_FSRuleEngineOperator* target() const override { return target_; }
    void finish() override;
    void run() override;

    void visitPolarMap(ItemPolarMap& item) override;
    void visitHeadProp(ItemHeadProp& item) override;
    void visitMotionMap(ItemMotionMap& item) override;
    void visitCrowd(ItemCrowd& item) override;
    void visitAlarm(ItemAlarm& item) override;
    void visitPTZ(ItemPTZ& item) override;
    void visitSplit(ItemSplit& item) override;
    void visitMerge(ItemMerge& item) override;
    void visitObjProp(ItemObjProp& item) override;
    void visitControlPoint(ItemControlPoint& item) override;
    void visitFaceControlPoint(ItemFaceControlPoint& item) override;
    void visitSyncInfo(ItemSyncInfo& item) override;
    void visitEmpty(ItemEmpty& item) override;

protected:
    void settlePending() override;

private:
    void advanceTo(std::uint32_t time);
    void flushFrame();
    // beginFrame, the clock moved on by step, and that frame flushed.
    void emptyFrame(std::uint32_t step);
    void partnerEvent(std::uint32_t time, std::uint32_t objectId, std::uint32_t partnerId, bool merge);

    I_FSRuleEngineOperator* target_ = nullptr;
    I_VCDFillWorldState* fill_ = nullptr;
};

// A tracked unpacker with its pool made for the flags; null for null flags,
// when a store cannot be made (reported) or when memory runs out. Released
// by destroyVCDUnzipperWS.
C_VCDUnzipperWS* createVCDUnzipperWS(const C_KivTypes* types);
void destroyVCDUnzipperWS(C_VCDUnzipperWS* unpacker);
