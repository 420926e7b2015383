/*
 * Collects one frame's packets in a queue and writes extra tags behind the bytes of the last one,
 * whether the caller appended it or it came from the pool. A tag that does not fit is split over
 * fresh pool packets, which join the queue through append. The queue holds one reference to each
 * packet; flush passes it on to the output in queue order, while clear drops it without sending.
 * Packets released to the pool are used again before new ones are built.
 */
#include "common/share/rule_engine/live/tag_packet_merger.h"

#include <algorithm>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"
#include "common/share/rule_engine/live/rtp_tags.h"
#include "common/share/vcd/metadata/vcd_tags.h"

void C_SimpleVCDTagpacketMerger::C_ManagedRTPPacket::release() {
    if (owner_ != nullptr) owner_->giveBack(this);
}

C_SimpleVCDTagpacketMerger::C_SimpleVCDTagpacketMerger(C_MergedPacketOutput* output) : output_(output) {}

C_SimpleVCDTagpacketMerger::~C_SimpleVCDTagpacketMerger() {
    // The queue gives up its references while the packets still exist. Those built so far are then
    // destroyed in place inside the merger's own storage, so nobody may still hold one.
    clear();
    for (std::uint32_t i = 0; i < built_; ++i) {
        C_ManagedRTPPacket* p = pooled(i);
        p->owner_ = nullptr;
        p->~C_ManagedRTPPacket();
    }
}

C_SimpleVCDTagpacketMerger::C_ManagedRTPPacket* C_SimpleVCDTagpacketMerger::takePacket() {
    if (freeCount_ != 0) return free_[--freeCount_];
    if (built_ == poolSize) return nullptr;
    auto* p = ::new (poolStorage_ + built_ * sizeof(C_ManagedRTPPacket)) C_ManagedRTPPacket();
    ++built_;
    p->owner_ = this;
    // Set once when the packet is built; startPacket renews only length, timestamp and references
    // on reuse.
    p->setHeader(payloadType, ssrc);
    return p;
}

void C_SimpleVCDTagpacketMerger::giveBack(C_ManagedRTPPacket* packet) {
    if (freeCount_ < poolSize) free_[freeCount_++] = packet;
}

void C_SimpleVCDTagpacketMerger::append(C_RTPPacket* packet) {
    if (packet == nullptr) return;
    if (queueCount_ == queueCapacity) {
        if (traceLogEnabled()) traceLogPuts("QUEUE OVERFLOW!!!! MUST NEVER HAPPEN!!!\n");
        // Sending the queue makes room, but also puts the marker on its last packet although more
        // of the frame follows.
        flush();
    }
    packet->addReference();
    queue_[queueCount_++] = packet;
}

bool C_SimpleVCDTagpacketMerger::merge(const std::uint8_t* tag, std::uint32_t length, std::uint32_t timestamp) {
    if (length < C_VCDTagPacket::tagHeaderSize) {
        if (traceLogEnabled()) traceLogPuts("ERROR in coding of tagPacket!\n");
        return false;
    }
    const std::uint32_t header = bigEndian::load32(tag);
    const std::uint8_t* payload = tag + C_VCDTagPacket::tagHeaderSize;
    std::uint32_t remaining = length - C_VCDTagPacket::tagHeaderSize;
    bool first = true;
    do {
        C_RTPPacket* target = queueCount_ != 0 ? queue_[queueCount_ - 1] : nullptr;
        std::int32_t room = target != nullptr ? maxPacketBytes - static_cast<std::int32_t>(target->length()) : 0;
        // A tag of up to 28 payload bytes stays whole; a longer one is split only where at least
        // 28 fit. With 100 bytes and room for 40, 36 go here and 64 into a new packet. Room is
        // signed because an appended packet may exceed the limit.
        const std::int32_t needed = static_cast<std::int32_t>(std::min<std::uint32_t>(32, remaining + 4));
        if (target == nullptr || room < needed) {
            target = startPacket(timestamp, remaining);
            if (target == nullptr) return false;
            room = maxPacketBytes - static_cast<std::int32_t>(target->length());
        }
        const std::uint32_t chunk = std::min<std::uint32_t>(static_cast<std::uint32_t>(room - 4), remaining);
        remaining -= chunk;
        // The chunk's length replaces the tag's own in the low 16 bits; a tag without payload
        // still gets its four header bytes.
        std::uint32_t fragment = chunk | (header & 0xFFFF0000u);
        if (!first) fragment |= VCD_TAG_CONTINUATION;
        if (remaining != 0) fragment |= VCD_TAG_MORE;
        std::uint8_t* out = target->data() + target->length();
        bigEndian::store32(out, fragment);
        if (chunk != 0) std::memcpy(out + 4, payload, chunk);
        (void)target->setLength(target->length() + 4 + chunk);  // within the room
        payload += chunk;
        first = false;
    } while (remaining != 0);
    return true;
}

C_RTPPacket* C_SimpleVCDTagpacketMerger::startPacket(std::uint32_t timestamp, std::uint32_t remaining) {
    C_ManagedRTPPacket* fresh = takePacket();
    if (fresh == nullptr) {
        if (traceLogEnabled()) {
            traceLogPrintf("C_SimpleVCDTagpacketMerger ERROR: not enough packets available! %d\n",
                           static_cast<int>(remaining));
        }
        return nullptr;
    }
    fresh->resetReferences();
    (void)fresh->setLength(C_RTPPacket::headerSize);
    fresh->setTimestamp(timestamp);
    // Must come before dropReference, otherwise the count would reach zero while the packet is
    // being queued.
    append(fresh);
    fresh->dropReference();  // the queue holds the one reference
    return fresh;
}

void C_SimpleVCDTagpacketMerger::flush() {
    const std::uint32_t n = queueCount_;
    queueCount_ = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        C_RTPPacket* p = queue_[i];
        queue_[i] = nullptr;
        // Rewritten for every packet: an appended one that arrived with the marker loses it when
        // merged tags opened another packet behind it.
        p->setMarker(i + 1 == n);
        if (output_ != nullptr) {
            // The queue's reference goes along with the packet, so the output has to drop it;
            // without an output it is dropped below.
            output_->emitPacket(p);
        } else {
            p->dropReference();
        }
    }
}

void C_SimpleVCDTagpacketMerger::clear() {
    const std::uint32_t n = queueCount_;
    queueCount_ = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        queue_[i]->dropReference();
        queue_[i] = nullptr;
    }
}
