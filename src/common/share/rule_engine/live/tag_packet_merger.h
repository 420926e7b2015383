#pragma once
// The live wrapper's output side: a fixed pool of RTP packets, the queue of
// the current frame's packets and the merging of generated tags into them.
// Nothing is allocated after construction; the merger itself is large
// (1024 packets) and belongs in tracked memory.

#include <cstdint>
#include <new>

#include "common/share/rule_engine/live/rtp_tags.h"
#include "common/share/vcd/metadata/vcd_packet.h"

inline bool isGeneratedTag(std::uint16_t id) {
    return id == 16 || id == 17 || id == 32 || id == 38 || id == 60 || id == 254;
}

// The walk of stripGeneratedTagsFrom below, whose visit(tag, generated)
// sees every tag walked, a generated one (its header as it was) after its
// relabelling. Returns where the walk stopped (the packet's length before
// any cut when it went through).
template <typename Visit>
std::uint32_t stripGeneratedTagsSeeing(C_RTPPacket& packet, std::uint32_t offset, Visit&& visit) {
    constexpr std::uint16_t ignore = 9;
    const std::uint8_t* data = packet.data();
    std::uint32_t keptEnd = 0;  // end of the last tag that stays
    bool cut = false;
    const std::uint32_t stop = forEachRtpTagFrom(packet, offset, [&](const C_RTPTagView& tag) {
        cut = isGeneratedTag(tag.id());
        if (cut) {
            tag.relabel(ignore);
        } else {
            keptEnd = static_cast<std::uint32_t>(tag.payload + tag.length - data);
        }
        visit(tag, cut);
        return true;
    });
    // Only a run of generated tags that reaches the end of the packet is cut.
    if (cut && stop == packet.length()) (void)packet.setLength(keptEnd > offset ? keptEnd : offset);  // shorter
    return stop;
}

// Relabels generated tags (ids 16, 17, 32, 38, 60 and 254) of a camera
// packet as Ignore (9), keeping their fragment bits, and cuts those at the
// end of the packet off. The walk stops when fewer than 4 bytes remain or a
// tag's length exceeds the remainder. keep(tag) sees, on the same walk,
// each tag that stays as it is.
// The same for a packet whose payload starts at offset (as its header
// says); the offset stays where it is.
template <typename Keep>
void stripGeneratedTagsFrom(C_RTPPacket& packet, std::uint32_t offset, Keep&& keep) {
    (void)stripGeneratedTagsSeeing(packet, offset, [&keep](const C_RTPTagView& tag, bool generated) {
        if (!generated) keep(tag);
    });
}

template <typename Keep>
void stripGeneratedTags(C_RTPPacket& packet, Keep&& keep) {
    std::uint32_t offset = 0;
    if (packet.payloadOffset(offset)) stripGeneratedTagsFrom(packet, offset, keep);
}

inline void stripGeneratedTags(C_RTPPacket& packet) {
    stripGeneratedTags(packet, [](const C_RTPTagView&) {});
}

// Where flushed packets go; each arrives with one reference to hand on.
class C_MergedPacketOutput {
public:
    virtual ~C_MergedPacketOutput() = default;
    virtual void emitPacket(C_RTPPacket* packet) = 0;
};

class C_SimpleVCDTagpacketMerger {
public:
    static constexpr std::uint32_t poolSize = 1024;
    static constexpr std::uint32_t queueCapacity = 1024;
    static constexpr std::int32_t maxPacketBytes = 1436;  // 12 header bytes and 1424 of tags
    static constexpr std::uint8_t payloadType = 98;
    static constexpr std::uint32_t ssrc = 0xFFFFFFFFu;

    // A pooled packet: at its last reference it goes back to the free list.
    class C_ManagedRTPPacket final : public C_RTPPacket {
    public:
        std::uint32_t objectSize() const override { return sizeof(C_ManagedRTPPacket); }
        void release() override;

    private:
        friend class C_SimpleVCDTagpacketMerger;
        C_SimpleVCDTagpacketMerger* owner_ = nullptr;
    };

    explicit C_SimpleVCDTagpacketMerger(C_MergedPacketOutput* output);
    ~C_SimpleVCDTagpacketMerger();
    C_SimpleVCDTagpacketMerger(const C_SimpleVCDTagpacketMerger&) = delete;
    C_SimpleVCDTagpacketMerger& operator=(const C_SimpleVCDTagpacketMerger&) = delete;

    // Queues a packet of the frame and adds a reference; a full queue is
    // traced and flushed first.
    void append(C_RTPPacket* packet);
    // Writes the tag into the last queued packet, fragmenting it over fresh
    // pooled packets (stamped with timestamp) as room runs out. False for a
    // tag packet shorter than its header, or when the pool ran dry (the
    // rest of the tag is lost); both are traced.
    [[nodiscard]] bool merge(const C_VCDTagPacket& tag, std::uint32_t timestamp) {
        return merge(tag.data(), tag.length(), timestamp);
    }
    // The same for the tag's bytes (header first) and their count: a caller
    // that knows the tag's class reads them without a virtual call.
    [[nodiscard]] bool merge(const std::uint8_t* tag, std::uint32_t length, std::uint32_t timestamp);
    // Hands the queued packets to the output in order, the marker set on
    // the last one only, and empties the queue.
    void flush();
    // Every queued packet loses its reference; the queue is emptied.
    void clear();

    std::uint32_t queued() const { return queueCount_; }
    std::uint32_t freeCount() const { return freeCount_ + (poolSize - built_); }
    C_RTPPacket* queuedPacket(std::uint32_t i) const { return i < queueCount_ ? queue_[i] : nullptr; }

private:
    void giveBack(C_ManagedRTPPacket* packet);
    // A fresh pooled packet queued for the rest of a tag (remaining bytes,
    // for the trace); null when the pool is dry. Out of line: most tags fit
    // the packet queued last.
    [[gnu::noinline]] C_RTPPacket* startPacket(std::uint32_t timestamp, std::uint32_t remaining);
    // A free packet: a released one, else the next of the pool not built
    // yet; null when the pool is dry.
    C_ManagedRTPPacket* takePacket();
    C_ManagedRTPPacket* pooled(std::uint32_t i) {
        return std::launder(reinterpret_cast<C_ManagedRTPPacket*>(poolStorage_ + i * sizeof(C_ManagedRTPPacket)));
    }

    C_MergedPacketOutput* output_;
    // The pool's packets are built on first use: a merger touches only the
    // memory of the packets its frames have needed.
    alignas(C_ManagedRTPPacket) unsigned char poolStorage_[poolSize * sizeof(C_ManagedRTPPacket)];
    std::uint32_t built_ = 0;
    C_ManagedRTPPacket* free_[poolSize] = {};
    std::uint32_t freeCount_ = 0;
    C_RTPPacket* queue_[queueCapacity] = {};
    std::uint32_t queueCount_ = 0;
};
