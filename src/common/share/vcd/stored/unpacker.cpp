/*
 * Turns packets of stored metadata into timed items and replays them, frame by frame, into a world
 * state. processPacket() decodes the tags of a packet into separate queues, heaps and tracks; the
 * packet that closes a group joins them all in merger_. run() then lets the top item of the merger
 * visit the unpacker until none is left, and each visit has to pop its item or the loop would not
 * advance. Items and their records are borrowed from pool_ and go back after use, while control
 * points stay with their tracks until the whole group is settled. Whatever cannot be kept is
 * counted in drops_.
 */
#include "common/share/vcd/stored/unpacker.h"

#include <cstring>
#include <initializer_list>

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/unzip/packed_buffer.h"
#include "common/share/vcd/metadata/object_decoder.h"
#include "common/share/vcd/stored/stored_metadata.h"

namespace {

constexpr char kSource[] = "src/common/share/vcd/unpacker";

// Items within this many ticks of the open frame belong to it.
constexpr std::int32_t kFrameWindow = 451;
// A longer gap gets one empty frame two seconds and a tick after the last.
constexpr std::uint32_t kLongGap = 180000;
constexpr std::uint32_t kGapFrameStep = 180001;
// A sync step of more than ten minutes gets an empty frame a minute on.
constexpr Time64 kSyncJump = 54000000;
constexpr std::uint32_t kSyncJumpStep = 5400000;
// At 90 ticks a millisecond this is 4010 ms, the distance of the closing frame that finish() adds.
constexpr std::uint32_t kClosingStep = 360900;
constexpr std::uint32_t kMergeEvent = 0x60000;
constexpr std::uint32_t kSplitEvent = 0x70000;
// Merge and split items carry no box, so partnerEvent() passes this one for each of them.
constexpr std::int32_t kWholeFrame[4] = {0, 0, 32768, 32768};
// A face has to be above this value to become the best one; exactly 16384 is not enough.
constexpr std::uint16_t kBestFaceQuality = 16384;

// The box area of 16-bit corners; a product beyond 32 bits wraps.
std::int32_t areaOf(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom) {
    // The product is formed in 64 bits because a signed 32-bit overflow would be undefined. A box
    // 65535 wide and high gives 4294836225, which comes back as -131071.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(static_cast<std::int64_t>(right - left) * (bottom - top)));
}

template <typename... Args>
void trace(const char* format, Args... args) {
    if (traceLogEnabled()) traceLogPrintf(format, args...);
}
// For a lone string this overload wins over the template, so the text is not taken as a format.
void trace(const char* text) {
    if (traceLogEnabled()) traceLogPuts(text);
}

// Seconds of the Time64 epoch at a clock time, from a sync pair.
std::uint32_t epochSeconds(Time64 utc, std::uint32_t time, std::uint32_t clock) {
    // Taking the difference in 32 bits and then as signed survives a wrap of the clock: time 100
    // and clock 4294967290 give 106. A time before the clock gives a negative offset, which the
    // unsigned addition below subtracts.
    const auto offset = static_cast<std::int64_t>(static_cast<std::int32_t>(time - clock));
    return static_cast<std::uint32_t>((utc + static_cast<std::uint64_t>(offset)) / kTicksPerSecond);
}

}  // namespace

// Packet queue.

C_BufferedKavrelOstream::~C_BufferedKavrelOstream() {
    // A buffer is in one of the two lists at a time, so walking both frees each of them once.
    for (Buffer* list : {queued_, free_}) {
        while (list != nullptr) {
            Buffer* next = list->next;
            trackedFree(kSource, __LINE__, list);
            list = next;
        }
    }
}

// Drops a packet silently when it is too long, when it has a length but no data, or when no buffer
// can be had. A packet of length 0 is queued like others. Buffers that nextPacket() has retired
// are used again before new ones are allocated.
void C_BufferedKavrelOstream::write(const void* data, std::uint32_t length) {
    if (length > kBufferSize || (data == nullptr && length != 0)) return;
    Buffer* buffer = free_;
    if (buffer != nullptr) {
        free_ = buffer->next;
    } else {
        buffer = static_cast<Buffer*>(trackedAlloc(kSource, __LINE__, sizeof(Buffer), alignof(Buffer)));
        if (buffer == nullptr) return;
    }
    if (length != 0) std::memcpy(buffer->data, data, length);
    buffer->length = length;
    buffer->next = nullptr;
    if (last_ != nullptr)
        last_->next = buffer;
    else
        queued_ = buffer;
    last_ = buffer;
}

// Retires the front packet and tells whether another one follows, so the front has to be read
// through packetReader() before this call.
bool C_BufferedKavrelOstream::nextPacket() {
    Buffer* oldest = queued_;
    if (oldest == nullptr) return false;
    queued_ = oldest->next;
    // Otherwise last_ would still point at the retired buffer, and write() would append to that
    // instead of starting a new queue.
    if (queued_ == nullptr) last_ = nullptr;
    oldest->next = free_;
    free_ = oldest;
    return queued_ != nullptr;
}

// The reader is set on the front buffer itself. It is of use only until nextPacket() retires that
// buffer, which write() may then fill again.
void C_BufferedKavrelOstream::packetReader(BitReader& reader) {
    if (queued_ == nullptr)
        reader.clear();
    else
        reader.init(queued_->data, queued_->length);
}

// Deleter.

void ItemVisitorDelete::visitPolarMap(ItemPolarMap& item) {
    // The record goes back first, because the pointer to it is in the item. The other visits here
    // keep the same order.
    pool_->giveBack(item.map);
    pool_->giveBack(&item);
}
void ItemVisitorDelete::visitHeadProp(ItemHeadProp& item) {
    pool_->giveBackHead(item.record);
    pool_->giveBack(&item);
}
void ItemVisitorDelete::visitMotionMap(ItemMotionMap& item) {
    pool_->giveBack(item.map);
    pool_->giveBack(&item);
}
void ItemVisitorDelete::visitCrowd(ItemCrowd& item) {
    pool_->giveBack(item.record);
    pool_->giveBack(&item);
}
void ItemVisitorDelete::visitObjProp(ItemObjProp& item) {
    pool_->giveBack(item.property);
    pool_->giveBack(&item);
}

// Reading packets.

C_VCDUnzipperBase::C_VCDUnzipperBase(C_VCDUnzipMemPool* pool, const C_KivTypes& types)
    : pool_(pool), deleter_(pool), decoder_(BitWriter(reassembly_, sizeof reassembly_)) {
    // Only tags and properties whose flags are set here are unpacked later.
    types_.copyFlags(types);
}

C_VCDUnzipperBase::~C_VCDUnzipperBase() {
    // Pending items and tracks have to return to the pool before the reference to it is dropped.
    reset();
    pool_->dropReference();
}

// Takes in one packet. After the packet that closes a group, the items wait in the merger for
// run(); the following call settles what is left of them.
void C_VCDUnzipperBase::processPacket(BitReader& packet) {
    if (groupComplete_) {
        // Settling comes before the release, since pending control point items still refer to
        // points of the tracks.
        settlePending();
        releaseTracks();
        groupComplete_ = false;
    }
    collected_ = false;
    decoder_.decodeRTPPacket(packet);
    const std::uint16_t sequence = decoder_.getSequenceNumber();
    // The 16-bit difference handles the wrap of the numbers: 0 after 65535 is a step of 1.
    const std::uint16_t step = static_cast<std::uint16_t>(sequence - lastSequenceNumber_);
    // Steps 0 and 1 pass, and so do 65526 to 65535, which are packets one to ten numbers back. Any
    // other step counts as a loss.
    if (step > 1 && step < 65526) {
        // Data was lost: what the group had gathered is dropped, and counted.
        completeGroup();
        // The merger's size covers the loose queues only because completeGroup() has just joined
        // them. After the reset the current packet is still read, as the start of a new group.
        drops_.pending += merger_.size();
        reset();
    }
    lastSequenceNumber_ = sequence;
    trace("Send packet SeqNbr: %u at time %u \n", unsigned{sequence}, decoder_.getTimestamp());
    while (decoder_.hasTag()) {
        handleTag();
        decoder_.nextTag();
    }
    decoder_.finishPacket();
    const std::uint8_t* bytes = packet.data();
    // The top bit of the second RTP header byte is the marker, which here closes the group.
    if (bytes != nullptr && packet.size() >= 2 && (bytes[1] & 0x80) != 0) {
        trace("Packets complete\n");
        completeGroup();
        groupComplete_ = true;
    }
}

// Sends the current tag to its reader if the types ask for it. Unknown tags are traced and
// skipped, so they do not stop the rest of the packet.
void C_VCDUnzipperBase::handleTag() {
    const std::uint16_t id = decoder_.getTagId();
    const bool objects = types_.presentYra();
    BitReader payload;
    decoder_.getTagReader(payload);
    switch (id) {
        case VCD_LayerInfoTag:
            break;
        case VCD_FrameInfoTag: {
            std::uint16_t skip = 0, width = 0, height = 0;
            // The size is taken over only from a complete tag; a short one leaves the earlier size
            // in place.
            if (decoder_.decodeFrameInfo(skip, width, height)) {
                frameWidth_ = width;
                frameHeight_ = height;
            }
            break;
        }
        case VCD_TrajectoryTag:
            if (objects) readTrack(false);
            break;
        case VCD_Trajectory2Tag:
            if (objects) readTrack(true);
            break;
        case VCD_FaceTrajectoryTag:
            // The face stores are made for objects and faces together.
            if (objects && types_.presentFaceData()) readFaceTrack();
            break;
        case VCD_SyncInfoTag: {
            Sync sync;
            // Just the latest pair is kept; completeGroup() turns it into one sync item for the
            // whole group.
            if (decoder_.decodeSyncInfo(sync.clockTime, sync.utcHigh, sync.utcLow)) latestSync_ = sync;
            break;
        }
        case VCD_AlarmChangesTag:
            readAlarmChanges(payload);
            break;
        case VCD_MergeListTag:
            if (objects) readPartners(payload, true);
            break;
        case VCD_SplitListTag:
            if (objects) readPartners(payload, false);
            break;
        case VCD_PropertyHistoryTag:
            if (objects) readHistory(decoder_.getTagData(), decoder_.getTagLength());
            break;
        // The same history as above, but packed.
        case 19:
            if (objects) {
                // Goes in as the room in unpacked_ and is then used as the unpacked size.
                std::uint32_t length = sizeof unpacked_;
                if (unzipBuffer(decoder_.getTagData(), decoder_.getTagLength(), unpacked_, &length) == 0) {
                    trace("Unable to unzip object properties\n");
                    break;
                }
                readHistory(unpacked_, length);
            }
            break;
        case VCD_ConfigInfoTag: {
            std::uint8_t info = 0;
            std::uint8_t digest[VCD_DIGEST_SIZE];
            (void)decoder_.decodeConfigInfo(info, digest);
            break;
        }
        case VCD_CompressedBlockTrackingMapPolarTag:
            if (types_.presentFlow()) readPolarMaps(payload);
            break;
        case VCD_CompressedMotionMapTag:
            if (types_.presentMotion()) readMotionMaps(payload);
            break;
        case VCD_FacePropTag:
            if (objects && types_.presentHeadData()) readHeads(payload);
            break;
        case VCD_CompressedCrowdDensityTag:
            if (types_.presentCrowdData()) readCrowds(payload);
            break;
        case VCD_DomePositionListTag:
            readDomePositions();
            break;
        default:
            trace("Unknown tag %u\n", unsigned{id});
            break;
    }
}

// Takes over the item in every case. A null item, from a pool that had none left, is counted as
// lost, so callers can pass on what the pool gave them without a check.
template <typename Queue, typename ItemType>
void C_VCDUnzipperBase::queue(Queue& q, ItemType* item) {
    if (item == nullptr) {
        ++drops_.entries;
        return;
    }
    if (!q.push(item)) {
        // Going through deleter_ returns the item's record as well, not just the item.
        item->accept(deleter_);
        ++drops_.entries;
    }
}

// Reads one trajectory in either of its two forms and keeps it for the group. On each failing path
// the track goes back to the pool.
void C_VCDUnzipperBase::readTrack(bool second) {
    C_VCDTrajectory* track = pool_->newTrack();
    if (track == nullptr) {
        trace("Maximum number of allocated trajectories reached\n");
        ++drops_.tracks;
        return;
    }
    // The points need their allocator before decoding starts to fill them.
    track->points.allocator = &pool_->controlPoints();
    bool ok = second ? decoder_.decodeTrajectory2(*track) : decoder_.decodeTrajectory(*track);
    // This time scale marks a deletion and no path, so nothing is kept and no loss is counted.
    if (ok && track->timeScale == kDeletedTrajectoryTimeScale) {
        if (second) trace("Error: Deleting Trajectory id: %d\n", static_cast<int>(track->objectId));
        pool_->giveBack(track);
        return;
    }
    if (ok) {
        track->rescaleTime();
        if (second) {
            ok = track->interpolate();
        } else {
            // This form is interpolated through its deltas and then gets its precision set, steps
            // the second form does without.
            ok = track->interpolateDeltas();
            if (ok) track->setPrecision(4);
        }
    }
    if (!ok) {
        // A track that failed for want of points is a loss, not bad data.
        if (pool_->controlPoints().freeCount() == 0) ++drops_.tracks;
        pool_->giveBack(track);
        return;
    }
    // From here the track belongs to the group, until releaseTracks() detaches it.
    tracks_[trackCount_++].attach(track);
}

void C_VCDUnzipperBase::readFaceTrack() {
    C_VCDFaceTrajectory* track = pool_->newFaceTrack();
    if (track == nullptr) {
        trace("Maximum number of allocated face trajectories reached\n");
        ++drops_.faceTracks;
        return;
    }
    track->points.allocator = &pool_->faceControlPoints();
    if (!decoder_.decodeFaceTrajectory(*track)) {
        if (pool_->faceControlPoints().freeCount() == 0) ++drops_.faceTracks;
        pool_->giveBack(track);
        return;
    }
    // Unlike in readTrack(), the result of the interpolation is not checked, so a decoded face
    // track is kept either way.
    track->rescaleFaceTime();
    (void)track->interpolateFace();
    faceTracks_[faceTrackCount_++].attach(track);
}

// The payload reader is not needed, because the decoder parses this tag itself.
void C_VCDUnzipperBase::readAlarmChanges(const BitReader&) {
    VCDAlarmChanges changes;
    if (!decoder_.decodeAlarmChanges(changes)) return;
    StoredAlarmWord words[VCD_MAX_LIST_ENTRIES];
    const std::uint32_t count = storedAlarmWords(changes, words);
    for (std::uint32_t i = 0; i < count; ++i) queue(alarmQueue_, pool_->newAlarmItem(words[i].time, words[i].word));
}

// Makes one item per partner, so a list with three partners leads to three events at the same time
// and for the same object.
void C_VCDUnzipperBase::readPartners(const BitReader& payload, bool merge) {
    StoredPartnerList list;
    if (!list.open(payload)) return;
    std::uint32_t partner = 0;
    while (list.next(partner)) {
        Item* item = merge ? static_cast<Item*>(pool_->newMergeItem(list.time(), list.objectId(), partner))
                           : static_cast<Item*>(pool_->newSplitItem(list.time(), list.objectId(), partner));
        if (item == nullptr) {
            trace(merge ? "C_VCDUnzipperBase: not enough merge items -> skip merge prop\n"
                        : "C_VCDUnzipperBase: not enough split items -> skip split prop\n");
            ++drops_.entries;
            // The loop goes on, so each partner that finds no item is counted separately.
            continue;
        }
        queue(merge ? mergeHeap_ : splitHeap_, item);
    }
}

// Queues the wanted records of one object's history. Both the plain and the packed tag end up
// here.
void C_VCDUnzipperBase::readHistory(const std::uint8_t* data, std::uint32_t size) {
    StoredPropertyHistory history;
    if (!history.open(data, size)) return;
    StoredPropertyRecord record;
    while (history.next(record)) {
        bool wanted = false;
        switch (record.type) {
            case kStoredClassProperty: wanted = types_.presentClassData(); break;
            case kStoredHsvProperty: wanted = types_.presentHsvHistogramm(); break;
            case kStoredGlobalPositionProperty: wanted = types_.presentGlobalPosData(); break;
            case kStoredVelocityProperty: wanted = types_.presentVelocityData(); break;
            case kStoredViewedAreaProperty: wanted = types_.presentAreaData(); break;
            // Video source has no type flag of its own; the exact length its reader demands
            // decides instead.
            case kStoredVideoSourceProperty: wanted = record.length == 2; break;
            case kStoredDetectorInfoProperty: wanted = types_.presentSubClassData(); break;
            default:
                trace("Unknown object property tag %u\n", unsigned{record.type});
                break;
        }
        // A record that is too long is passed over alone: next() has already moved behind its
        // payload, so the walk continues with the following one.
        if (!wanted || record.length > storedPropertyCapacity(record.type)) continue;
        ObjectProperty* property = pool_->newProperty(record.type, record.length, record.time, record.payload);
        if (property == nullptr) {
            switch (record.type) {
                case kStoredHsvProperty: trace("Warning: could not enqueue hsv prop item\n"); break;
                case kStoredGlobalPositionProperty: trace("Warning: could not enqueue global pos item\n"); break;
                case kStoredVideoSourceProperty: trace("Warning: could not enqueue Video source tag item\n"); break;
                default: trace("Warning: could not enqueue object class item\n"); break;
            }
            ++drops_.entries;
            continue;
        }
        ItemObjProp* item = pool_->newPropertyItem(history.objectId(), property);
        // queue() merely counts a null item and knows nothing of the property, so the property has
        // to go back here.
        if (item == nullptr) pool_->giveBack(property);
        queue(propertyHeap_, item);
    }
}

void C_VCDUnzipperBase::readPolarMaps(BitReader payload) {
    if (!polarCoder_.decodeHeader(payload)) return;
    // Zero switches off the check for older maps in visitPolarMap(), so the new maps are not
    // measured against those of an earlier group.
    lastPolarTime_ = 0;
    while (payload.bytesLeft() > 0) {
        VCDPolarMap* map = pool_->newPolarMap();
        if (map == nullptr) {
            ++drops_.entries;
            return;
        }
        // The header stands once at the start of the tag; each map gets its own copy of it.
        static_cast<VCDMapHeader&>(*map) = polarCoder_;
        std::uint32_t time = 0;
        // Where one map ends is known only by decoding it, so a failure gives up the rest of the
        // tag. Maps already queued stay.
        if (!payload.readU32(time) || !polarCoder_.decode(payload, *map)) {
            pool_->giveBack(map);
            return;
        }
        ItemPolarMap* item = pool_->newPolarMapItem(time, map);
        if (item == nullptr) pool_->giveBack(map);
        queue(polarQueue_, item);
    }
}

void C_VCDUnzipperBase::readMotionMaps(BitReader payload) {
    if (!motionCoder_.decodeHeader(payload)) return;
    while (payload.bytesLeft() > 0) {
        VCDMotionMap* map = pool_->newMotionMap();
        if (map == nullptr) {
            trace("Out of motion maps, skip motion\n");
            ++drops_.entries;
            return;
        }
        static_cast<VCDMapHeader&>(*map) = motionCoder_;
        std::uint32_t time = 0;
        const bool timed = payload.readU32(time);
        // The pool keeps a row count for each map it lends out. The decoder is given the count
        // from the map's last use, and the count is renewed below even when decoding fails,
        // because the map then goes back with cells already set.
        const bool decoded = timed && motionCoder_.decode(payload, *map, pool_->motionRowsSet(map));
        // The decoder sets cells of the map's rows only, whatever it gives.
        if (timed) pool_->setMotionRowsSet(map, map->height);
        if (!decoded) {
            pool_->giveBack(map);
            return;
        }
        ItemMotionMap* item = pool_->newMotionMapItem(time, map);
        if (item == nullptr) pool_->giveBack(map);
        queue(motionQueue_, item);
    }
}

void C_VCDUnzipperBase::readHeads(BitReader payload) {
    while (payload.bytesLeft() > 0) {
        std::uint8_t* record = pool_->newHeadRecord();
        if (record == nullptr) {
            ++drops_.entries;
            return;
        }
        std::uint32_t time = 0;
        // The pool hands out a bare byte pointer, and the reader wants an array of
        // kStoredHeadRecordSize. A pool record must therefore have room for at least 16 bytes.
        if (!readStoredHeadRecord(payload, time, *reinterpret_cast<std::uint8_t(*)[kStoredHeadRecordSize]>(record))) {
            pool_->giveBackHead(record);
            return;
        }
        ItemHeadProp* item = pool_->newHeadItem(time, record);
        if (item == nullptr) pool_->giveBackHead(record);
        queue(headQueue_, item);
    }
}

void C_VCDUnzipperBase::readCrowds(BitReader payload) {
    while (payload.bytesLeft() > 0) {
        VCDCrowdDensity* record = pool_->newCrowdRecord();
        if (record == nullptr) {
            ++drops_.entries;
            return;
        }
        std::uint32_t time = 0;
        // The reader ends each record on a byte boundary, so the loop can test for whole bytes
        // left.
        if (!readStoredCrowdRecord(payload, time, *record)) {
            pool_->giveBack(record);
            return;
        }
        ItemCrowd* item = pool_->newCrowdItem(time, record);
        if (item == nullptr) pool_->giveBack(record);
        queue(crowdQueue_, item);
    }
}

void C_VCDUnzipperBase::readDomePositions() {
    VCDDomePositions positions;
    if (!decoder_.decodeDomePositionList(positions)) return;
    for (std::uint32_t i = 0; i < positions.count; ++i) {
        const VCDDomePosition& p = positions.positions[i];
        // The objectIds entry goes where newAlarmItem() takes its time, and visitPTZ() uses the
        // item's time to choose the frame.
        queue(ptzQueue_, pool_->newPTZItem(positions.objectIds[i], ItemDomePosition{p.pan, p.tilt, p.zoom, 0}));
    }
}

// Groups.

void C_VCDUnzipperBase::completeGroup() {
    // Every collection joins the merger once per group.
    if (collected_) return;
    // Set before the work starts, so a second call in the same group, such as the one in reset(),
    // does nothing.
    collected_ = true;
    auto add = [this](IHeap<Item*>& heap) {
        const std::uint32_t n = heap.size();
        // If the merger refuses a collection, all the items in it count as lost.
        if (!merger_.add(&heap)) drops_.pending += n;
    };
    for (std::uint32_t i = 0; i < trackCount_; ++i) add(tracks_[i]);
    for (std::uint32_t i = 0; i < faceTrackCount_; ++i) add(faceTracks_[i]);
    for (IHeap<Item*>* heap : std::initializer_list<IHeap<Item*>*>{&headQueue_, &mergeHeap_, &splitHeap_, &propertyHeap_,
                                                                    &alarmQueue_, &polarQueue_, &motionQueue_,
                                                                    &crowdQueue_, &ptzQueue_}) {
        add(*heap);
    }
    // A group without items needs no sync item, and there would be no first item to take the time
    // from.
    if (merger_.size() == 0) return;
    const Item* first = merger_.top();
    // With the time of the first item and a key one lower, the sync item goes ahead of it, so the
    // clock pair is applied before the group's items are.
    ItemSyncInfo* sync =
        pool_->newSyncItem(first->time, first->key - 1, latestSync_.clockTime, latestSync_.utcHigh, latestSync_.utcLow);
    // Without a sync item the group is still replayed, on the pair applied last.
    if (sync == nullptr) return;
    if (!syncQueue_.push(sync)) {
        pool_->giveBack(sync);
        return;
    }
    add(syncQueue_);
}

// Empties the merger without touching the world state: the deleter visits the items in place of
// the unpacker.
void C_VCDUnzipperBase::deletePending() {
    while (merger_.size() > 0) {
        merger_.top()->accept(deleter_);
        merger_.pop();
    }
}

// May run only once the merger holds no more items of these tracks. Each track is detached before
// it goes back, so no collection refers to a track the pool may lend out again.
void C_VCDUnzipperBase::releaseTracks() {
    for (std::uint32_t i = 0; i < trackCount_; ++i) {
        C_VCDTrajectory* track = tracks_[i].track();
        tracks_[i].detach();
        pool_->giveBack(track);
    }
    for (std::uint32_t i = 0; i < faceTrackCount_; ++i) {
        C_VCDFaceTrajectory* track = faceTracks_[i].track();
        faceTracks_[i].detach();
        pool_->giveBack(track);
    }
    trackCount_ = 0;
    faceTrackCount_ = 0;
}

void C_VCDUnzipperBase::reset() {
    // Gathers the loose queues first; otherwise deletePending() would not reach their items.
    completeGroup();
    deletePending();
    merger_.clear();
    releaseTracks();
    // Allows completeGroup() to collect again for the packets that follow.
    collected_ = false;
    frameWidth_ = 0;
    frameHeight_ = 0;
    // With a zero clock time, flushFrame() does not fix the start time until a new sync pair has
    // been applied.
    latestSync_.clockTime = 0;
}

void C_VCDUnzipperBase::traceAllocators() {
    trace("Allocators\n=============================\n\n\tControlPoint allocator\n");
}

// Returns the summed length of both parts, which may exceed size.
int C_VCDUnzipperBase::printStatistics(char* buffer, std::size_t size) {
    int n = traceLogSprintf(buffer, size, "Allocators\n=============================\n\n\tControlPoint allocator\n");
    if (n < 0) n = 0;
    // Keeps the offset inside the buffer. Once the heading reaches size, report() gets a null
    // pointer and no room, but its length still counts.
    const std::size_t at = static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size;
    const int rest = pool_->report(at < size ? buffer + at : nullptr, size - at);
    return n + (rest > 0 ? rest : 0);
}

// Filling the world state.

C_VCDUnzipperWS::~C_VCDUnzipperWS() = default;

// Passing null detaches the world state as well; groups that arrive after that are counted as
// dropped.
void C_VCDUnzipperWS::setTarget(I_FSRuleEngineOperator* target) {
    target_ = target;
    fill_ = target != nullptr ? target->fillWorldState() : nullptr;
}

// Called by processPacket() before it releases the tracks: items the caller has not run yet are
// replayed now if there is a world state, and dropped if not.
void C_VCDUnzipperWS::settlePending() {
    if (merger_.size() == 0) return;
    if (fill_ != nullptr) {
        run();
        return;
    }
    drops_.pending += merger_.size();
    deletePending();
}

void C_VCDUnzipperWS::run() {
    // Giving the items back even without a world state keeps them from using up the pool.
    if (fill_ == nullptr) {
        drops_.pending += merger_.size();
        deletePending();
        return;
    }
    while (merger_.size() > 0) merger_.top()->accept(*this);
}

// Closes the open frame: the world state gets its time and clock pair, ends the frame, and only
// then does the target process it.
void C_VCDUnzipperWS::flushFrame() {
    fill_->setTime(frameTime_, appliedSync_.clockTime, appliedSync_.utc());
    fill_->endFrame();
    if (target_ != nullptr) target_->processFrame();
    // Fixed once, at the first frame that has both a time and a clock pair; zero means not yet
    // known.
    if (startTime_ == 0 && frameTime_ != 0 && appliedSync_.clockTime != 0) {
        startTime_ = epochSeconds(appliedSync_.utc(), frameTime_, appliedSync_.clockTime);
        trace("Starttime: %u\n", startTime_);
    }
}

// Adds a frame without items, step ticks after the last one, and flushes it at once.
void C_VCDUnzipperWS::emptyFrame(std::uint32_t step) {
    fill_->beginFrame();
    previousFrameTime_ = frameTime_;
    frameTime_ += step;
    flushFrame();
}

// Makes the frame for the given time the open one. Visits call this before they write, or their
// data would land in the frame before.
void C_VCDUnzipperWS::advanceTo(std::uint32_t time) {
    // The signed difference keeps working when the 32-bit time wraps.
    const auto difference = static_cast<std::int32_t>(time - frameTime_);
    // With the frame at 10000, an item at 10451 still belongs to it, while one at 10452 opens a
    // new frame.
    if (difference >= -kFrameWindow && difference <= kFrameWindow) return;
    flushFrame();
    // From 100000 to 400000 the gap is 300000, so an empty frame goes in at 280001. Points of the
    // new frame then count 119999 ticks from there.
    if (time - frameTime_ > kLongGap) emptyFrame(kGapFrameStep);
    fill_->beginFrame();
    previousFrameTime_ = frameTime_;
    frameTime_ = time;
    // The world state announces the objects the frame's items create with
    // its own time: that of this frame, not of the one flushed before it.
    fill_->setTime(frameTime_, appliedSync_.clockTime, appliedSync_.utc());
}

void C_VCDUnzipperWS::finish() {
    // Items still waiting must be replayed before the last frame is closed.
    run();
    if (fill_ == nullptr) return;
    flushFrame();
    frameTime_ += kClosingStep;
    fill_->beginFrame();
    previousFrameTime_ = frameTime_;
    flushFrame();
    // The closing step is already in frameTime_, so the end time lies about four seconds behind
    // the last frame with items.
    endTime_ = epochSeconds(appliedSync_.utc(), frameTime_, appliedSync_.clockTime);
    trace("Endtime: %u\n", endTime_);
}

void C_VCDUnzipperWS::visitControlPoint(ItemControlPoint& item) {
    // A skipped point opens no frame, but it is still popped below.
    if (!item.skip) {
        advanceTo(item.time);
        // A point with id 0 has moved the time on, yet it belongs to no object.
        if (item.objectId != 0) {
            trace("Put Object (%u) point at time %u\n", item.objectId, item.time);
            C_VCDObjectState* o = fill_->getOrCreateObject(item.objectId, true);
            const C_VCDTrajectoryControlPoint& p = *item.point;
            if (o == nullptr) {
                ++drops_.objects;
            } else if (o->hasPoints() && o->lastPointTime() == frameTime_) {
                // Several items can fall into the window of one frame. The first point wins, so an
                // object gets at most one point and is counted once per frame.
                trace("Object already in WS ignore second one (%u)\n", item.objectId);
            } else {
                o->pointFlags = p.flags;
                C_VCDTrajectoryPoint point{};
                // The frame's time is stored instead of the item's; the test for a second point
                // above relies on that.
                point.time = frameTime_;
                // Counted from the previous frame, even if this object had no point there.
                point.ticks = static_cast<std::int32_t>(frameTime_ - previousFrameTime_);
                point.x = p.centerX;
                point.y = p.centerY;
                point.x2 = p.baseX;
                point.y2 = p.baseY;
                if (p.hasMotion != 0) {
                    point.dx = p.motionX;
                    point.dy = p.motionY;
                    // Motion needs an earlier point to start from. This has to be asked before the
                    // push below, after which the object has a point in any case.
                    point.motionValid = o->hasPoints() ? 1 : 0;
                }
                o->pushTrajectoryPoint(point);
                o->left = p.left;
                o->top = p.top;
                o->right = p.right;
                o->bottom = p.bottom;
                o->area = areaOf(o->left, o->top, o->right, o->bottom);
                o->updateFlags |= C_VCDObjectState::EVALUATE_PENDING;
                ++*fill_->frameObjectCount();
            }
        }
    }
    // The item is popped but not given back, because it belongs to its track.
    merger_.pop();
}

// Works like visitControlPoint(), but without the test for a second point: each point of a face in
// a frame is pushed and counted.
void C_VCDUnzipperWS::visitFaceControlPoint(ItemFaceControlPoint& item) {
    if (!item.skip) {
        advanceTo(item.time);
        if (item.faceId != 0) {
            C_VCDObjectState* f = fill_->getFace(item.faceId);
            const C_VCDFaceTrajectoryControlPoint& p = *item.point;
            if (f == nullptr) {
                trace("C_VCDUnzipperWS: cannot encode face\n");
                ++drops_.objects;
            } else {
                f->classMask = C_VCDObjectState::faceClass;
                f->pointFlags = p.flags;
                C_VCDTrajectoryPoint point{};
                point.time = frameTime_;
                point.ticks = static_cast<std::int32_t>(frameTime_ - previousFrameTime_);
                point.x = p.centerX;
                point.y = p.centerY;
                f->pushTrajectoryPoint(point);
                f->left = p.left;
                f->top = p.top;
                f->right = p.right;
                f->bottom = p.bottom;
                f->area = areaOf(f->left, f->top, f->right, f->bottom);
                f->faceBox[0] = p.left;
                f->faceBox[1] = p.top;
                f->faceBox[2] = p.right;
                f->faceBox[3] = p.bottom;
                f->updateFlags |= C_VCDObjectState::EVALUATE_PENDING;
                f->faceScore = p.score;
                f->faceQuality = p.confidence;
                const std::int32_t bestArea = areaOf(f->bestBox[0], f->bestBox[1], f->bestBox[2], f->bestBox[3]);
                // All three conditions must hold. With a best score of 500 and a best area of 900,
                // a face scoring 600 with area 800 is not taken; one equal in both is, so the
                // later of two equals wins.
                if (p.score >= f->bestScore && f->area >= bestArea && p.confidence > kBestFaceQuality) {
                    f->bestFaceTime = frameTime_;
                    f->bestBox[0] = p.left;
                    f->bestBox[1] = p.top;
                    f->bestBox[2] = p.right;
                    f->bestBox[3] = p.bottom;
                    f->hasBest = 1;
                    f->bestScore = p.score;
                    f->bestOwner = f->relatedId;
                }
                // The face may have been related to nobody when its best view was taken. The owner
                // is then filled in by a later point, once relatedId is set.
                if (f->hasBest != 0 && f->bestOwner == 0) f->bestOwner = f->relatedId;
                ++*fill_->frameFaceCount();
            }
        }
    }
    merger_.pop();
}

void C_VCDUnzipperWS::visitAlarm(ItemAlarm& item) {
    advanceTo(item.time);
    // The word holds the state of all the bits after the change, so it replaces the old one
    // instead of being merged with it.
    fill_->syncWord()[0] = item.word;
    pool_->giveBack(&item);
    merger_.pop();
}

void C_VCDUnzipperWS::visitCrowd(ItemCrowd& item) {
    advanceTo(item.time);
    *fill_->crowdRecord() = *item.record;
    // Gives back the record along with the item, so this has to come after the copy.
    item.accept(deleter_);
    merger_.pop();
}

void C_VCDUnzipperWS::visitMotionMap(ItemMotionMap& item) {
    advanceTo(item.time);
    fill_->copyMotionMap(*item.map);  // decoded: its cells below its height are 0
    item.accept(deleter_);
    merger_.pop();
}

void C_VCDUnzipperWS::visitPolarMap(ItemPolarMap& item) {
    const auto difference = static_cast<std::int32_t>(item.time - lastPolarTime_);
    // Maps of equal time pass; an older one is skipped without moving the frame, but still given
    // back and popped.
    if (lastPolarTime_ != 0 && difference < 0) {
        trace("Warning: Ignore polar map from past %u -> %u (diff %d)\n", item.time, lastPolarTime_, difference);
    } else {
        lastPolarTime_ = item.time;
        advanceTo(item.time);
        // Copies the header and cells in one go, so the target buffer must have room for a whole
        // VCDPolarMap.
        std::memcpy(static_cast<void*>(fill_->crowdMapBuffer()), item.map, sizeof(VCDPolarMap));
    }
    item.accept(deleter_);
    merger_.pop();
}

void C_VCDUnzipperWS::visitPTZ(ItemPTZ& item) {
    advanceTo(item.time);
    VCDDomeInfo* dome = fill_->domeInfo();
    dome->pan = item.position.pan;
    dome->tilt = item.position.tilt;
    dome->zoom = item.position.zoom;
    pool_->giveBack(&item);
    merger_.pop();
}

void C_VCDUnzipperWS::visitHeadProp(ItemHeadProp& item) {
    advanceTo(item.time);
    const auto& record = *reinterpret_cast<const std::uint8_t(*)[kStoredHeadRecordSize]>(item.record);
    // A null here is counted as a lost object. Partner and property items pass false instead and
    // take null to mean an unknown id.
    C_VCDObjectState* o = fill_->getOrCreateObject(storedHeadObjectId(record), true);
    if (o == nullptr) {
        ++drops_.objects;
    } else {
        const std::int32_t value = storedHeadValue(record);
        o->headValue = value;
        if (o->maxHeadValue < value) o->maxHeadValue = value;
        // Bit 0 records that a head value has arrived.
        o->headState |= 1;
    }
    item.accept(deleter_);
    merger_.pop();
}

// Shared by merge and split items. It does not pop, so its callers give the item back and pop it
// even when the object is unknown.
void C_VCDUnzipperWS::partnerEvent(std::uint32_t time, std::uint32_t objectId, std::uint32_t partnerId, bool merge) {
    advanceTo(time);
    C_VCDObjectState* o = fill_->getOrCreateObject(objectId, false);
    if (o == nullptr) {
        trace(merge ? "No ObjectSate %u found\n" : "No ObjectState %u found\n", objectId);
        return;
    }
    o->updateFlags |= merge ? C_VCDObjectState::MERGE_PENDING : C_VCDObjectState::SPLIT_PENDING;
    o->relatedId = partnerId;
    // The event carries the item's own time, which can differ from the frame's by up to
    // kFrameWindow ticks.
    fill_->sendKivEvent(time, merge ? kMergeEvent : kSplitEvent, o->id, partnerId, kWholeFrame, 0, 0);
}

void C_VCDUnzipperWS::visitMerge(ItemMerge& item) {
    partnerEvent(item.time, item.objectId, item.partnerId, true);
    pool_->giveBack(&item);
    merger_.pop();
}

void C_VCDUnzipperWS::visitSplit(ItemSplit& item) {
    partnerEvent(item.time, item.objectId, item.partnerId, false);
    pool_->giveBack(&item);
    merger_.pop();
}

// Does not call advanceTo(): the property changes the object within whichever frame is open, and
// it never starts one. For an unknown object it is dropped.
void C_VCDUnzipperWS::visitObjProp(ItemObjProp& item) {
    C_VCDObjectState* o = fill_->getOrCreateObject(item.objectId, false);
    const ObjectProperty& property = *item.property;
    const std::uint8_t* data = property.data();
    const std::uint32_t length = property.length;
    if (o == nullptr) {
        trace("No object id %u found for object properties\n", item.objectId);
    } else {
        switch (property.type) {
            case kStoredClassProperty: {
                // Byte 0 is the confidence and byte 1 the class code.
                if (length < 2) break;
                std::uint32_t mask = 0;
                if (storedClassMask(data[1], mask)) {
                    o->classConfidence = data[0];
                    o->classMask = mask;
                }
                // Runs for an unusable code too, and then adds the class the object already had.
                o->classHistory |= o->classMask;
                // Mask 2 comes from class code 2, as 1 << (2 - 1). Only a strictly higher
                // confidence moves the best time.
                if (o->classMask == 2 && o->classConfidence > o->bestPersonConfidence) {
                    o->bestPersonConfidence = o->classConfidence;
                    o->bestPersonTime = item.time;
                }
                break;
            }
            case kStoredHsvProperty: {
                BitReader reader(data, length);
                // Bit 0 of colourState says that a histogram has arrived, and the bits above it
                // count them: 0 becomes 3, then 5, then 7. A failed decode leaves the state alone.
                if (decodeHSVHistogram(reader, o->colourHistogram))
                    o->colourState = static_cast<std::uint8_t>((o->colourState | 1) + 2);
                break;
            }
            case kStoredGlobalPositionProperty: {
                StoredGlobalPosition position;
                // A record that holds no position clears the present mark, whereas an unreadable
                // one keeps the earlier position and mark.
                if (readStoredGlobalPosition(data, length, position))
                    o->globalPositionPresent = storedObjectGlobalPosition(position, o->globalPosition) ? 1 : 0;
                else
                    trace("Could not decode global position\n");
                break;
            }
            case kStoredVelocityProperty:
                // Here a short record clears the mark, unlike for the global position.
                o->velocityPresent = readStoredVelocity(data, length, o->velocity) ? 1 : 0;
                break;
            case kStoredViewedAreaProperty: {
                StoredViewedArea area;
                if (readStoredViewedArea(data, length, area)) {
                    for (int i = 0; i < 3; ++i) {
                        o->viewedArea[i] = area.values[i];
                        o->viewedAreaPresent[i] = area.present[i] ? 1 : 0;
                    }
                }
                break;
            }
            case kStoredVideoSourceProperty:
                if (!readStoredVideoSource(data, length, o->videoSource, o->videoSourceFlags))
                    trace("Could not decode video source property\n");
                break;
            case kStoredDetectorInfoProperty: {
                StoredDetectorInfo info;
                // kStoredNoDetectorClass stands for no class; such a record leaves the class,
                // confidence and detector value as they were.
                if (readStoredDetectorInfo(data, length, info) && info.detectorClass != kStoredNoDetectorClass) {
                    o->classConfidence = static_cast<std::uint8_t>(info.confidence);
                    // Detector classes start at bit 8 and wrap: class 0 gives bit 8, and class 24
                    // gives bit 0.
                    o->classMask = storedDetectorClassMask(info.detectorClass);
                    o->detectorValue = info.value;
                }
                break;
            }
            default:
                trace("Unknown object property tag %u\n", property.type);
                break;
        }
    }
    item.accept(deleter_);
    merger_.pop();
}

void C_VCDUnzipperWS::visitSyncInfo(ItemSyncInfo& item) {
    const Time64 utc = Time64{item.utcHigh} << 32 | item.utcLow;
    // Without an earlier pair whose halves are both nonzero there is nothing to compare with, so
    // no jump is seen.
    if (appliedSync_.utcHigh != 0 && appliedSync_.utcLow != 0 && utc - appliedSync_.utc() > kSyncJump) {
        flushFrame();
        emptyFrame(kSyncJumpStep);
    }
    // Replaced only now, so the two frames flushed above still carry the old pair.
    appliedSync_.clockTime = item.clockTime;
    appliedSync_.utcHigh = item.utcHigh;
    appliedSync_.utcLow = item.utcLow;
    pool_->giveBack(&item);
    merger_.pop();
}

void C_VCDUnzipperWS::visitEmpty(ItemEmpty&) { merger_.pop(); }

// Builds the pool and the unpacker together. Null means that types was null or that something
// could not be allocated, in which case nothing is left behind.
C_VCDUnzipperWS* createVCDUnzipperWS(const C_KivTypes* types) {
    if (types == nullptr) return nullptr;
    C_VCDUnzipMemPool* pool = makeVCDUnzipMemPool();
    if (pool == nullptr) return nullptr;
    if (!pool->create(types)) {
        pool->dropReference();
        return nullptr;
    }
    // The unpacker takes over the pool's first reference.
    C_VCDUnzipperWS* unpacker = createTracked<C_VCDUnzipperWS>(kSource, __LINE__, pool, *types);
    if (unpacker == nullptr) {
        // No unpacker exists to take over the reference, so it is dropped here. Otherwise the base
        // destructor does that.
        pool->dropReference();
        return nullptr;
    }
    unpacker->reset();
    return unpacker;
}

// Accepts null. Items still pending are given back, not replayed, so finish() has to be called
// first if they are wanted.
void destroyVCDUnzipperWS(C_VCDUnzipperWS* unpacker) {
    if (unpacker != nullptr) destroyTracked(kSource, __LINE__, unpacker);
}
