/*
 * Holds the state of one analysed scene: objects, faces, maps, clock, rules and counter names,
 * with the queries that rules and viewers ask of it. Rules are copied into the queue primitives_,
 * and each takes a slice of the state block that every object or face owns; the slice's offset is
 * the sum of the state sizes queued before it, so queue order and sizes must stay fixed while
 * records exist. A frame sets the time, creates or finds records, runs evaluateObject on them and
 * may end in storeSnapshot. Readers take the result through getSnapshot, which works on a separate
 * buffer. reset drops the rules but keeps the records, while clearFrameData drops the records but
 * keeps the rules. Detector, counter and state numbers mostly count from 1, with 0 meaning none.
 */
#include "common/share/vcd/world/world_state.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <type_traits>
#include <new>

#include "common/foundation/lock.h"
#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/scene/hsv_colour.h"
#include "common/share/vcd/metadata/layer_decoder_rtp.h"
#include "common/share/vcd/metadata/object_decoder.h"

namespace {

constexpr const char* kSource = "src/common/share/vcd/world_state.cpp";
constexpr const char* kStorage = "rule_engine/VCDWorldState";

// 180 / 3.1415 (not 180 / pi): the degrees of the direction query, kept as
// the analytics has always reported them (0.003 % off).
constexpr double kDegreesPerRadian = 57.29746936176985;
// 90000 / (16 x 65536): 1/16-pixel motion times a 16.16 ground size per
// pixel, per tick, in ground units per second.
constexpr double kSpeedFactor = 0.08583069;
constexpr double kRelativeSpeedFactor = 935.5;

// A snapshot as C_VCDSnapshot{} makes it, on fresh zeroed pages that stay
// untouched until a frame fills them.
C_VCDSnapshot* createSnapshot() {
    void* block = trackedAllocZeroed(kSource, __LINE__, sizeof(C_VCDSnapshot), alignof(C_VCDSnapshot));
    // Plain new without parentheses or braces leaves members that have no initialiser unwritten,
    // so the zeroed pages are not touched here. Value initialisation could write the whole block.
    return block == nullptr ? nullptr : ::new (block) C_VCDSnapshot;
}

// An object's record for a snapshot: its shape up to its count of points,
// which is all of the shape that is the object's.
void copyObjectRecord(C_VCDObjectState& to, const C_VCDObjectState& from) {
    static_assert(std::is_standard_layout_v<C_VCDObjectState> && std::is_trivially_copyable_v<C_VCDObjectState>);
    constexpr std::size_t shapeAt = offsetof(C_VCDObjectState, shape);
    constexpr std::size_t countAt = offsetof(C_VCDObjectState, shapeCount);
    // The clamp keeps the copy inside the shape array when the count is larger than the array.
    // Points of the target past this count keep their old content, so a reader must go by
    // shapeCount.
    const std::size_t points = std::min(from.shapeCount, C_VCDObjectState::maxShapePoints);
    auto* target = reinterpret_cast<unsigned char*>(&to);
    const auto* source = reinterpret_cast<const unsigned char*>(&from);
    std::memcpy(target, source, shapeAt + points * sizeof from.shape[0]);
    // The second part starts at shapeCount itself and runs to the end of the record, so a field
    // added after shapeCount is copied without a change here. One placed between shape and
    // shapeCount would be missed.
    std::memcpy(target + countAt, source + countAt, sizeof(C_VCDObjectState) - countAt);
}

bool allZero(const std::int32_t (&box)[4]) { return box[0] == 0 && box[1] == 0 && box[2] == 0 && box[3] == 0; }

// Copies just the parts in use. Records past the counts, and the motion map when motionMapPresent
// is 0, keep what the target held before, so the counts and the flag decide what may be read.
void copySnapshot(C_VCDSnapshot& to, const C_VCDSnapshot& from) {
    to.width = from.width;
    to.height = from.height;
    to.time = from.time;
    // The count is limited before the copy uses it, so the copy can't run past the record array.
    to.objectCount = std::min(from.objectCount, C_VCDSnapshot::maxRecords);
    std::copy(from.objects, from.objects + to.objectCount, to.objects);
    to.faceCount = std::min(from.faceCount, C_VCDSnapshot::maxRecords);
    std::copy(from.faces, from.faces + to.faceCount, to.faces);
    to.motionMapPresent = from.motionMapPresent;
    if (from.motionMapPresent != 0) to.motionMap = from.motionMap;
    // Without memory for an overflow block a list stays empty.
    (void)SmallIdList::assign(to.flames, from.flames);
    (void)SmallIdList::assign(to.smokes, from.smokes);
}

}  // namespace

// Being noexcept, this may return null; a new expression then yields null without running the
// constructor, so the creator has to test the pointer.
void* C_VCDWorldState::operator new(std::size_t size) noexcept {
    return trackedAlloc(kStorage, __LINE__, size, alignof(std::max_align_t));
}

void C_VCDWorldState::operator delete(void* block) noexcept { trackedFree(kStorage, __LINE__, block); }

// Every allocation is attempted even after one fails, and valid_ gathers the outcome at the end.
// No failure is thrown, so valid_ is what tells whether the object is usable.
C_VCDWorldState::C_VCDWorldState() {
    storedTagWriter_.init(storedTags_, storedTagsSize);
    // All ones marks valueA as not set; read through counterValueASigned it is -1. reset restores
    // the same value.
    for (C_VCDCounterName& name : counterNames_) name.valueA = 0xFFFFFFFFu;
    const bool queue = primitives_.allocate(primitiveBufferSize);
    layerDecoder_ = createVCDLayerDecoder_RTP(layerBuffer_, layerBufferSize);
    configDecoder_ = createTracked<C_KIVConfigDecoder>(kSource, __LINE__);
    objectDecoder_ = createVCDObjectDecoder();
    extensionDecoder_ = createVCDObjectExtensionDecoder();
    faceDecoder_ = createTracked<C_VCDFaceObjectDecoder>(kSource, __LINE__);
    colourConversion_ = createTracked<C_VCDHSVHistogramConversion>(kSource, __LINE__);
    snapshotWrite_ = createSnapshot();
    snapshotRead_ = createSnapshot();
    snapshotSpare_ = createSnapshot();
    valid_ = queue && layerDecoder_ != nullptr && configDecoder_ != nullptr && objectDecoder_ != nullptr &&
             extensionDecoder_ != nullptr && faceDecoder_ != nullptr && colourConversion_ != nullptr &&
             snapshotWrite_ != nullptr && snapshotRead_ != nullptr && snapshotSpare_ != nullptr;
}

// Gives back what the constructor created; both object decoders go through the same destroy
// function. The transform and the event listener are not released here and stay with whoever
// supplied them.
C_VCDWorldState::~C_VCDWorldState() {
    primitives_.clear();
    destroyVCDLayerDecoder_RTP(layerDecoder_);
    destroyTracked(kSource, __LINE__, configDecoder_);
    destroyTracked(kSource, __LINE__, colourConversion_);
    destroyTracked(kSource, __LINE__, faceDecoder_);
    destroyVCDObjectDecoder(objectDecoder_);
    destroyVCDObjectDecoder(extensionDecoder_);
    destroyTracked(kSource, __LINE__, snapshotWrite_);
    destroyTracked(kSource, __LINE__, snapshotRead_);
    destroyTracked(kSource, __LINE__, snapshotSpare_);
}

// Both maps are built as locals and swapped in when both have succeeded, so a failure leaves the
// current maps as they were. After success the old maps go with the locals, and record pointers
// taken earlier are no longer valid.
bool C_VCDWorldState::initMaps(std::uint32_t objectBitCount, std::uint32_t faceBitCount) {
    if (objectBitCount > objectBits || faceBitCount > faceBits) return false;
    C_VCDMapDynamic<C_VCDObjectState> objects;
    C_VCDMapDynamic<C_VCDObjectState> faces;
    if (!objects.init(objectBitCount) || !faces.init(faceBitCount)) return false;
    objects_.swap(objects);
    ++objectsStamp_;
    faces_.swap(faces);
    return true;
}

// The table entries point at detectors stored in primitives_, so they must be emptied whenever
// that queue is cleared. Otherwise a query would follow a pointer to a detector that is gone.
void C_VCDWorldState::clearTables() {
    std::fill(std::begin(areas_), std::end(areas_), Slot<C_VCDAreaDetectorIfc>{});
    std::fill(std::begin(loitering_), std::end(loitering_), Slot<C_VCDLoiteringDetectorIfc>{});
    std::fill(std::begin(groups_), std::end(groups_), Slot<C_VCDGroupDetectorIfc>{});
    std::fill(std::begin(colours_), std::end(colours_), Slot<C_VCDHSVDetector>{});
    std::fill(std::begin(flows_), std::end(flows_), Slot<C_VCDFlowDetectorIfc>{});
    std::fill(std::begin(motions_), std::end(motions_), Slot<C_VCDMotionDetectorIfc>{});
    std::fill(std::begin(crowds_), std::end(crowds_), Slot<C_VCDCrowdDetectorIfc>{});
    std::fill(std::begin(bestFaces_), std::end(bestFaces_), Slot<C_VCDBestFaceDetectorIfc>{});
}

// Returns the rule side to its starting point for a new configuration. Objects and faces stay in
// their maps, but their alarm words and debounce times are wiped, since these came from the rules
// being dropped.
void C_VCDWorldState::reset() {
    ++objectsStamp_;
    primitives_.clear();
    // With the queue empty the next detector begins at offset 0 again. This must change together
    // with primitives_, or offsets summed from the queue would no longer match those handed out.
    stateBytes_ = 0;
    objectAlarmEnable_ = -1;
    debouncedStates_ = 0;
    debouncedEnable_ = 0xFFFFFFFFu;
    debouncedRequest_ = 0;
    clearTables();
    counters_ = C_VCDCounterBlock{};
    countersChanged_ = 0;
    for (C_VCDMapDynamic<C_VCDObjectState>* map : {&objects_, &faces_}) {
        for (C_VCDObjectState* o = map->first(); o != nullptr; o = map->next(o)) {
            o->alarmWord = 0;
            std::fill(std::begin(o->debounceStart), std::end(o->debounceStart), 0u);
        }
    }
    for (C_VCDCounterName& name : counterNames_) {
        std::memset(name.text, 0, sizeof name.text);
        name.valueA = 0xFFFFFFFFu;
    }
    storedTagWriter_.init(storedTags_, storedTagsSize);
    hasDetectors_ = 0;
    configurationId_ = 0;
    profileId_ = 255;
    C_KivTypes::reset();
}

// Detectors.

C_VCDGeometricPrimitive* C_VCDWorldState::pushPrimitive(const C_VCDGeometricPrimitive& primitive, std::uint32_t key,
                                                        std::uint32_t& offset) {
    // The sum is made in 64 bits so that it can't wrap. If the block had 100 bytes with 90 in use,
    // a state of 10 would still fit and one of 11 would be refused, before anything is queued.
    if (std::uint64_t{stateBytes_} + primitive.objectStateSize() > stateBlockSize) return nullptr;
    C_VCDGeometricPrimitive* copy = primitives_.push(primitive, key);
    if (copy == nullptr) return nullptr;
    offset = stateBytes_;
    stateBytes_ += copy->objectStateSize();
    // Records that already exist were set up before this detector came, so its slice in their
    // blocks has to be initialised now. Later records get theirs in createSlot.
    initialiseSlice(copy, offset);
    return copy;
}

void C_VCDWorldState::initialiseSlice(C_VCDGeometricPrimitive* primitive, std::uint32_t offset) {
    // A detector without object state shares its offset with the next one, so resetting through it
    // could disturb a slice that isn't its own.
    if (primitive->objectStateSize() == 0) return;
    for (const C_VCDMapDynamic<C_VCDObjectState>* map : {&objects_, &faces_}) {
        for (C_VCDObjectState* o = map->first(); o != nullptr; o = map->next(o)) {
            primitive->resetObjectState(stateBlock(o) + offset);
        }
    }
}

// Adds a detector, or replaces the queued one of the same id and class. With a table, id must lie
// in 1 to limit; line and track detectors pass no table and have no such range. Null means a bad
// id, a changed state size or a failed allocation.
template <typename D>
D* C_VCDWorldState::addDetector(const D& detector, std::uint32_t id, std::uint32_t limit, Slot<D>* table) {
    if (table != nullptr && (id == 0 || id > limit)) return nullptr;
    // Summing the sizes on the way gives the slice of the detector found. With queued sizes 8, 16
    // and 4 the slices begin at 0, 8 and 24.
    std::uint32_t offset = 0;
    for (C_RingQueueNode* n = primitives_.firstNode(); n != nullptr; n = n->next) {
        C_VCDGeometricPrimitive* queued = C_RingQueue<C_VCDGeometricPrimitive>::itemOf(n);
        if (n->key == id && queued->className() == detector.className()) {
            // A replacement must need exactly as much state as before. If the 16 above became 20,
            // the third detector would look for its state at 28 while existing records hold it at
            // 24.
            if (queued->objectStateSize() != detector.objectStateSize()) return nullptr;
            auto* copy = static_cast<D*>(primitives_.replace(n, detector, id));
            if (copy == nullptr) return nullptr;
            // The old detector's state means nothing to its replacement, so the slice is started
            // afresh in every existing object and face.
            initialiseSlice(copy, offset);
            // The table entry is renewed because the replacement is a new copy and the old pointer
            // must not be kept.
            if (table != nullptr) table[id] = {copy, offset};
            return copy;
        }
        offset += queued->objectStateSize();
    }
    // pushPrimitive sets offset itself; at this point it equals the sum just made, as the loop ran
    // through the whole queue.
    auto* copy = static_cast<D*>(pushPrimitive(detector, id, offset));
    if (copy != nullptr && table != nullptr) table[id] = {copy, offset};
    return copy;
}

C_VCDAreaDetectorIfc* C_VCDWorldState::addArea(const C_VCDAreaDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxAreas, areas_);
}
C_VCDLineDetectorIfc* C_VCDWorldState::addLine(const C_VCDLineDetectorIfc& d) {
    return addDetector<C_VCDLineDetectorIfc>(d, d.detectorId(), 0, nullptr);
}
C_VCDTrackDetectorIfc* C_VCDWorldState::addTrack(const C_VCDTrackDetectorIfc& d) {
    return addDetector<C_VCDTrackDetectorIfc>(d, d.detectorId(), 0, nullptr);
}
C_VCDGroupDetectorIfc* C_VCDWorldState::addGroup(const C_VCDGroupDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxGroups, groups_);
}
C_VCDLoiteringDetectorIfc* C_VCDWorldState::addLoitering(const C_VCDLoiteringDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxLoitering, loitering_);
}
C_VCDBestFaceDetectorIfc* C_VCDWorldState::addBestFace(const C_VCDBestFaceDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxBestFaces, bestFaces_);
}
C_VCDHSVDetector* C_VCDWorldState::addColour(const C_VCDHSVDetector& d) {
    C_VCDHSVDetector* copy = addDetector(d, d.id(), maxColours, colours_);
    // The work area is set on the queued copy and not on the caller's detector, and again after
    // each replacement. All colour detectors added here share the one emd_, so their use of it
    // must not overlap.
    if (copy != nullptr) copy->setWorkArea(&emd_);
    return copy;
}
C_VCDMotionDetectorIfc* C_VCDWorldState::addMotion(const C_VCDMotionDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxMotions, motions_);
}
C_VCDFlowDetectorIfc* C_VCDWorldState::addFlow(const C_VCDFlowDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxFlows, flows_);
}
C_VCDCrowdDetectorIfc* C_VCDWorldState::addCrowd(const C_VCDCrowdDetectorIfc& d) {
    return addDetector(d, d.detectorId(), maxCrowds, crowds_);
}

// Zeroes one state block and notes that in a bit set, 64 blocks to a word. Block 130, for example,
// is bit 2 of word 2.
std::uint8_t* C_VCDWorldState::clearBlock(std::uint32_t index) const {
    auto* block = const_cast<std::uint8_t*>(extendedState_[index]);
    std::memset(block, 0, stateBlockSize);
    clearedBlocks_[index / 64] |= std::uint64_t{1} << (index % 64);
    return block;
}

std::uint8_t* C_VCDWorldState::faceStateBlock(const C_VCDObjectState* record) const {
    const std::int32_t face = faces_.indexIfHeld(record);
    // Face blocks lie behind all the object blocks, so face index 3 uses block maxObjects + 3.
    // createSlot and releaseSlot get the same base as blockBase, and the three must agree.
    if (face >= 0) return extendedBlock(maxObjects + static_cast<std::uint32_t>(face));
    return nullptr;
}

// Objects and faces.

C_VCDObjectState* C_VCDWorldState::createSlot(C_VCDMapDynamic<C_VCDObjectState>& map, std::uint32_t id,
                                              std::uint32_t classWord, std::uint32_t blockBase) {
    ++objectsStamp_;
    const std::int32_t index = map.allocate(id);
    if (index < 0) return nullptr;
    C_VCDObjectState* o = map.at(index);
    // A slot may have served an earlier object, so the record is wiped first. The id and class
    // word must therefore be written after this.
    std::memset(static_cast<void*>(o), 0, sizeof *o);
    std::uint8_t* block = extendedBlock(blockBase + static_cast<std::uint32_t>(index));
    std::uint32_t offset = 0;
    // The queue is walked with the same running offset as in addDetector, so each primitive resets
    // exactly its own slice.
    for (C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) {
        p->resetObjectState(block + offset);
        offset += p->objectStateSize();
    }
    o->id = id;
    o->classMask = classWord;
    return o;
}

// Ends the record of id, whether object or face; false means that there was none. After this the
// record's pointer must not be used.
bool C_VCDWorldState::releaseSlot(C_VCDMapDynamic<C_VCDObjectState>& map, std::uint32_t id, std::uint32_t blockBase) {
    ++objectsStamp_;
    const std::int32_t index = map.find(id);
    if (index < 0) return false;
    std::uint8_t* block = extendedBlock(blockBase + static_cast<std::uint32_t>(index));
    std::uint32_t offset = 0;
    for (C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) {
        // The primitives are told while their state is still intact, before the slot is returned
        // to the map. Despite its name, faceRemoved is called for objects too.
        p->faceRemoved(block + offset);
        offset += p->objectStateSize();
    }
    return map.remove(id);
}

bool C_VCDWorldState::releaseObject(std::uint32_t id) { return releaseSlot(objects_, id, 0); }
bool C_VCDWorldState::releaseFace(std::uint32_t id) { return releaseSlot(faces_, id, maxObjects); }

// An existing record of id, or a new one announced by its event. A map
// without capacity is reported once.
C_VCDObjectState* C_VCDWorldState::getOrCreate(C_VCDMapDynamic<C_VCDObjectState>& map, std::uint32_t id, bool create,
                                               bool face) {
    // The caller may write the record.
    ++objectsStamp_;
    C_VCDObjectState* o = map.get(id);
    // A map without capacity returns null here, before createSlot is tried, and so no creation
    // event is sent.
    if (o != nullptr || !create || map.capacity() == 0) return o;
    o = face ? createSlot(map, id, C_VCDObjectState::faceClass, maxObjects) : createSlot(map, id, 0, 0);
    // The event goes out after the record is complete, so a receiver that looks the id up finds
    // it.
    if (o != nullptr)
        sendKivEvent(currentTime_, face ? EVENT_FACE_CREATED : EVENT_OBJECT_CREATED, id, 0, wholeFrame, 0, 0);
    return o;
}

C_VCDObjectState* C_VCDWorldState::getOrCreateObject(std::uint32_t id, bool create) {
    return getOrCreate(objects_, id, create, false);
}
C_VCDObjectState* C_VCDWorldState::newObject(std::uint32_t id) { return getOrCreate(objects_, id, true, false); }
// Both face calls create a missing face and announce it. To look without creating, use findFace.
C_VCDObjectState* C_VCDWorldState::getFace(std::uint32_t id) { return getOrCreate(faces_, id, true, true); }
C_VCDObjectState* C_VCDWorldState::newFace(std::uint32_t id) { return getOrCreate(faces_, id, true, true); }

// Runs the primitives that handle objects over one record, in queue order, and returns how many
// ran; -1 means that the id is unknown, which differs from 0 for no matching primitive.
std::int32_t C_VCDWorldState::evaluateObject(std::uint32_t id) {
    C_VCDObjectState* o = objects_.get(id);
    if (o == nullptr) return -1;
    std::uint8_t* block = stateBlock(o);
    std::int32_t ran = 0;
    std::uint32_t offset = 0;
    for (C_VCDGeometricPrimitive* p = primitives_.first(); p != nullptr; p = primitives_.next(p)) {
        if (p->handlesObjects()) {
            p->updateObject(*o, block + offset, static_cast<C_EventForwarder*>(this));
            ++ran;
        }
        // The offset moves on for skipped primitives as well, since they own a slice too. With
        // sizes 8, 16 and 4 and the second skipped, the third still gets offset 24.
        offset += p->objectStateSize();
    }
    return ran;
}

C_VCDObjectState* C_VCDWorldState::findFace(std::uint32_t id) const { return faces_.get(id); }

// The frame's records.

VCDMotionMap* C_VCDWorldState::motionMapBuffer() {
    motionMapPresent_ = 1;
    motionRowsWritten_ = VCD_MAP_MAX_SIDE;  // the caller may write any cell
    return &motionMap_;
}

// Only the map's rows are copied, and the rows an earlier map of the frame
// left below them cleared.
void C_VCDWorldState::copyMotionMap(const VCDMotionMap& map) {
    const std::uint32_t rows = std::min<std::uint32_t>(map.height, VCD_MAP_MAX_SIDE);
    // If an earlier map filled 20 rows and this one has 15, rows 15 to 19 are zeroed here. When
    // the buffer was handed out by motionMapBuffer, all rows below the new map are cleared.
    if (motionRowsWritten_ > rows) {
        std::memset(motionMap_.cells[rows], 0, std::size_t{motionRowsWritten_ - rows} * VCD_MAP_MAX_SIDE);
    }
    // Assigns just the header part of the map; the cells follow separately, so that unused rows
    // are not copied.
    static_cast<VCDMapHeader&>(motionMap_) = map;
    motionMap_.longTerm = map.longTerm;
    std::memcpy(motionMap_.cells, map.cells, std::size_t{rows} * VCD_MAP_MAX_SIDE);
    motionRowsWritten_ = rows;
    motionMapPresent_ = 1;
}

VCDPolarMap* C_VCDWorldState::crowdMapBuffer() {
    crowdMapPresent_ = 1;
    crowdRowsWritten_ = VCD_POLAR_MAP_ROWS;  // the caller may write any cell
    return &crowdMap_;
}

// Hands out the record for writing and counts it as seen from then on, whether or not the caller
// writes to it.
std::uint32_t* C_VCDWorldState::syncWord() {
    syncInfoSeen_ = 1;
    return syncRecord_;
}

// The parameter hides the member of the same name that setRequiredTypes fills. The value is both
// stored in it and returned.
std::uint32_t C_VCDWorldState::fireAlarmFlags(std::uint32_t& flags) const {
    flags = syncRecord_[1];
    return flags;
}

void C_VCDWorldState::notifyListener(std::uint32_t code) {
    if (eventListener_ != nullptr) eventListener_->worldStateCommand(code);
}

void C_VCDWorldState::setTime(std::uint32_t time, std::uint32_t syncStreamTime, Time64 syncTime) {
    // Several calls with the same time leave previousTime_ alone, so it stays the time of the
    // frame before and does not become equal to the current one.
    if (time != currentTime_) {
        previousTime_ = currentTime_;
        currentTime_ = time;
        ++objectsStamp_;
    }
    syncStreamTime_ = syncStreamTime;
    syncAbsoluteTime_ = syncTime;
    // The listener is told last, when all the clock fields agree, and on every call, even if the
    // time did not change.
    notifyListener(C_VCDWorldStateListener::TIME_SYNCHRONISED);
}

void C_VCDWorldState::sendKivEvent(std::uint32_t time, std::uint32_t eventId, std::uint32_t objectId,
                                   std::uint32_t value, const std::int32_t (&box)[4], std::uint8_t videoSource,
                                   std::uint32_t classWord) {
    C_EventKIV event;
    event.type = eventId;
    event.time = time;
    event.startTime = time;
    event.objectId = objectId;
    event.value = value;
    std::copy(std::begin(box), std::end(box), event.box);
    // An all-zero box stands for no box given. It is then filled from the object's record, if
    // objects_ holds that id; object id 0 means that the event belongs to no object.
    if (objectId != 0 && allZero(box)) {
        if (const C_VCDObjectState* o = objects_.get(objectId)) {
            event.box[0] = o->left;
            event.box[1] = o->top;
            event.box[2] = o->right;
            event.box[3] = o->bottom;
        }
    }
    event.objectFlags = videoSource;
    event.classMask = classWord;
    // The event lives on this stack frame, so a receiver that needs it after the call has to copy
    // it.
    C_EventForwarder::processEvent(&event);
}

// Just the pointer is kept, so the transform must outlive its use here. Setting one asks for
// reconfiguration; taking it away with null does not.
void C_VCDWorldState::setTransform(PTZ_TransformIfc* transform) {
    transform_ = transform;
    if (transform != nullptr) forceReconfigure_ = 1;
}

void C_VCDWorldState::setResolution(std::uint16_t width, std::uint16_t height) {
    width_ = width;
    height_ = height;
    // The principal point is the middle of the frame, so 1920 x 1080 gives 960, 540. The float
    // divisor keeps the half of an odd size: 719 gives 359.5.
    calibration_.setPrincipalPoint(width / 2.0f, height / 2.0f);
    resolutionSet_ = 1;
}

// Drops the records, alarm states and maps but leaves detectors and their offsets in place. The
// maps are emptied directly, so the primitives get no faceRemoved calls as they do in releaseSlot.
void C_VCDWorldState::clearFrameData() {
    eventStateTagLength_ = 0;
    alarmFlagsTagLength_ = 0;
    alarmFlags_ = 0;
    debouncedStates_ = 0;
    debouncedRequest_ = 0;
    std::fill(std::begin(requestTimes_), std::end(requestTimes_), 0u);
    std::fill(std::begin(debouncedFrameCounts_), std::end(debouncedFrameCounts_), std::uint8_t{0});
    motionMapPresent_ = 0;
    std::memset(static_cast<void*>(&motionMap_), 0, sizeof motionMap_);
    // The whole map has just been zeroed, so no row is left for copyMotionMap to clear.
    motionRowsWritten_ = 0;
    crowdMapPresent_ = 0;
    std::memset(static_cast<void*>(&crowdMap_), 0, sizeof crowdMap_);
    crowdRowsWritten_ = 0;
    crowdRecord_ = VCDCrowdDensity{};
    objects_.clear();
    faces_.clear();
    ++objectsStamp_;
    if (layerDecoder_ != nullptr) layerDecoder_->reset();
}

// Snapshots.

void C_VCDWorldState::fillSnapshot(C_VCDSnapshot& s) {
    s.width = width_;
    s.height = height_;
    s.time = currentTime_;
    s.objectCount = 0;
    for (const C_VCDObjectState* o = objects_.first(); o != nullptr && s.objectCount < C_VCDSnapshot::maxRecords;
         o = objects_.next(o)) {
        if (isObjectCurrent(o)) copyObjectRecord(s.objects[s.objectCount++], *o);
    }
    s.faceCount = 0;
    for (const C_VCDObjectState* f = faces_.first(); f != nullptr && s.faceCount < C_VCDSnapshot::maxRecords;
         f = faces_.next(f)) {
        if (isObjectCurrent(f)) copyObjectRecord(s.faces[s.faceCount++], *f);
    }
    s.motionMapPresent = motionMapPresent_;
    if (motionMapPresent_ != 0) s.motionMap = motionMap_;
    // Without memory for an overflow block a list stays empty.
    (void)SmallIdList::assign(s.flames, flames_);
    (void)SmallIdList::assign(s.smokes, smokes_);
}

// Publishes the frame with three buffers: one being filled, one finished and one being read. With
// A to write, B to read and C spare, a store makes A the spare and C the next to write. A second
// store before any read swaps them back, so the reader gets the newer frame and the older one is
// dropped.
void C_VCDWorldState::storeSnapshot() {
    if (snapshotWrite_ == nullptr) return;
    // The slow filling happens before noLockEnter; just the pointer swap and the flags lie between
    // the enter and leave calls. A call must not overlap another storeSnapshot, as both would fill
    // the same buffer.
    fillSnapshot(*snapshotWrite_);
    noLockEnter(nullptr);
    std::swap(snapshotWrite_, snapshotSpare_);
    snapshotStored_ = 1;
    snapshotReady_ = 1;
    noLockLeave(nullptr);
}

// Copies the latest stored snapshot to target. Before the first store it returns true and leaves
// target untouched, so true alone does not mean that there is data.
bool C_VCDWorldState::getSnapshot(C_VCDSnapshot* target) {
    if (target == nullptr) return false;
    if (snapshotStored_ == 0) return true;
    noLockEnter(nullptr);
    // Without a newer frame the buffer from the last read is kept and copied again. Swapping
    // regardless would bring back an older frame.
    if (snapshotReady_ != 0) {
        std::swap(snapshotRead_, snapshotSpare_);
        snapshotReady_ = 0;
    }
    noLockLeave(nullptr);
    // The copy runs after noLockLeave, since the writer never touches snapshotRead_. Another
    // getSnapshot could swap it, though, so calls to this method must not overlap.
    copySnapshot(*target, *snapshotRead_);
    return true;
}

// Reading.

Time64 C_VCDWorldState::absoluteTime() const {
    // The difference is taken unsigned and read as signed, so it survives a wrap of the 32-bit
    // clock and may be negative. Time 5 against a sync time of 0xFFFFFFFB gives 10.
    const auto since = static_cast<std::int32_t>(currentTime_ - syncStreamTime_);
    return static_cast<Time64>(static_cast<std::int64_t>(syncAbsoluteTime_) + since);
}

const C_VCDCounterName* C_VCDWorldState::counterRecord(std::uint32_t i) const { return nameRecord(i); }

std::uint32_t C_VCDWorldState::counterValueA(std::uint32_t i) const {
    const C_VCDCounterName* r = nameRecord(i);
    // A number without a record gives 0, while a record whose value was never set gives
    // 0xFFFFFFFF.
    return r != nullptr ? r->valueA : 0;
}

void C_VCDWorldState::traceObjectAhead(const C_VCDObjectState& object, std::int32_t diff) const {
    if (traceLogEnabled()) {
        traceLogPrintf("WARNING: diff is negative: %d current time: %u object time %u object id: %u\n", diff,
                       currentTime_, object.lastPointTime(), object.id);
    }
}

// Finds the object whose last point is closest to x, y, both given on a scale where 32768 is the
// full width or height. If nothing is found, id is left as it was.
bool C_VCDWorldState::nearestObject(std::int32_t x, std::int32_t y, std::uint32_t& id) const {
    if (width_ == 0 || height_ == 0) return false;
    bool found = false;
    std::uint64_t best = 0;
    for (const C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        if (!o->hasPoints()) continue;
        // Pixels are brought to the query's scale: 320 in a frame 640 wide becomes 16384.
        // Distances are thus compared as shares of the frame and not in pixels.
        const std::int64_t px = std::int64_t{o->lastPoint().x} * 32768 / width_;
        const std::int64_t py = std::int64_t{o->lastPoint().y} * 32768 / height_;
        const std::int64_t dx = px - x, dy = py - y;
        const auto d = static_cast<std::uint64_t>(dx * dx) + static_cast<std::uint64_t>(dy * dy);
        // Squared distances order the same way as real ones, so no root is needed. On a tie the
        // object that comes first in the map stays.
        if (!found || d < best) {
            found = true;
            best = d;
            id = o->id;
        }
    }
    return found;
}

bool C_VCDWorldState::objectAt(std::int32_t x, std::int32_t y, std::uint32_t& id) const {
    // Goes the other way from nearestObject, from the 32768 scale to pixels; 16384 is half the
    // divisor and rounds. In a frame 640 wide, 16384 gives 320.
    const std::int64_t px = (std::int64_t{width_} * x + 16384) / 32768;
    const std::int64_t py = (std::int64_t{height_} * y + 16384) / 32768;
    for (const C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        // The box edges count as inside. Where boxes overlap, the first object in map order is
        // returned, not the nearest or smallest.
        if (px >= o->left && px <= o->right && py >= o->top && py <= o->bottom) {
            id = o->id;
            return true;
        }
    }
    return false;
}

// Detector queries.

namespace {

// Steps through the detector numbers in use: start with 0, pass each result back in, and stop when
// 0 returns. Slot 0 can serve as the end mark because addDetector refuses id 0 for tables.
template <typename Slot, std::size_t N>
std::uint32_t nextUsed(const Slot (&table)[N], std::uint32_t i) {
    for (std::uint32_t j = i + 1; j < N; ++j) {
        if (table[j].detector != nullptr) return j;
    }
    return 0;
}

}  // namespace

std::uint32_t C_VCDWorldState::nextArea(std::uint32_t i) const { return nextUsed(areas_, i); }
std::uint32_t C_VCDWorldState::nextColour(std::uint32_t i) const { return nextUsed(colours_, i); }
std::uint32_t C_VCDWorldState::nextMotion(std::uint32_t i) const { return nextUsed(motions_, i); }
std::uint32_t C_VCDWorldState::nextFlow(std::uint32_t i) const { return nextUsed(flows_, i); }
std::uint32_t C_VCDWorldState::nextCrowd(std::uint32_t i) const { return nextUsed(crowds_, i); }

bool C_VCDWorldState::isInsideArea(std::uint32_t i, std::int32_t x, std::int32_t y) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    if (a == nullptr) return false;
    const C_VCDPolygonGeometry& g = a->geometry();
    // The test uses the polygon's current points, with their count limited to the size of the
    // arrays.
    return pointInPolygon(g.currentX, g.currentY, std::min(g.currentCount, C_VCDPolygonGeometry::maxCurrent), x, y);
}

bool C_VCDWorldState::isBoxInsideArea(std::uint32_t i, const std::int32_t (&box)[4]) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    return a != nullptr && a->boxInside(box, false);
}

bool C_VCDWorldState::isBoxInsideAreaTopLeft(std::uint32_t i, const std::int32_t (&box)[4]) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    return a != nullptr && a->boxInside(box, true);
}

// The result tells a missing area from a setting word that happens to be 0. The area queries after
// this one return 0 in both cases.
bool C_VCDWorldState::areaSettingWord(std::uint32_t i, std::uint32_t& word) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    if (a == nullptr) return false;
    word = a->settingWord();
    return true;
}

std::uint32_t C_VCDWorldState::areaFlagWord(std::uint32_t i) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    return a != nullptr ? a->flagWord() : 0;
}

std::uint32_t C_VCDWorldState::areaSizeWord(std::uint32_t i) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    return a != nullptr ? a->sizeWord() : 0;
}

std::uint32_t C_VCDWorldState::areaDebounce(std::uint32_t i) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    return a != nullptr ? a->debounce() : 0;
}

std::uint32_t C_VCDWorldState::objectsInArea(std::uint32_t i) const {
    const C_VCDAreaDetectorIfc* a = area(i);
    return a != nullptr ? a->insideCount() : 0;
}

std::uint32_t C_VCDWorldState::motionLevel(std::uint32_t i) const {
    const C_VCDMotionDetectorIfc* m = motion(i);
    return m != nullptr ? m->level() : 0;
}

std::uint32_t C_VCDWorldState::flowLevel(std::uint32_t i) const {
    const C_VCDFlowDetectorIfc* f = flow(i);
    return f != nullptr ? f->level() : 0;
}

bool C_VCDWorldState::flowDirections(std::uint32_t i, std::uint32_t* out, std::uint32_t count) const {
    const C_VCDFlowDetectorIfc* f = flow(i);
    // The caller's count must match exactly, as all the words are written at once. On false, out
    // is untouched.
    if (f == nullptr || out == nullptr || count != C_VCDFlowDetectorIfc::directionWordCount) return false;
    std::uint32_t words[C_VCDFlowDetectorIfc::directionWordCount] = {};
    f->directionWords(words);
    std::copy(std::begin(words), std::end(words), out);
    return true;
}

std::uint32_t C_VCDWorldState::crowdAlarm(std::uint32_t i) const {
    const C_VCDCrowdDetectorIfc* c = crowd(i);
    return c != nullptr ? c->alarm() : 0;
}

std::uint32_t C_VCDWorldState::crowdLevel(std::uint32_t i) const {
    const C_VCDCrowdDetectorIfc* c = crowd(i);
    return c != nullptr ? c->crowdLevel() : 0;
}

bool C_VCDWorldState::objectInArea(std::uint32_t i, const C_VCDObjectState* object) const {
    return reportedInside(i, object);
}

bool C_VCDWorldState::isLoitering(std::uint32_t i, const C_VCDObjectState* object) const {
    if (i < 1 || i > maxLoitering) return false;
    const std::uint8_t* s = slice(loitering_[i], object);
    if (s == nullptr) return false;
    const std::uint32_t start = loitering_[i].detector->loiteringStartTime(s);
    const std::uint32_t now = object->lastPointTime();
    // True from the moment the object's last point reaches the stored start time: with start 1000,
    // a last point at 1000 counts and one at 999 doesn't. The signed difference keeps this right
    // across a clock wrap.
    const bool result = static_cast<std::int32_t>(now - start) >= 0;
    if (traceLogEnabled()) {
        std::int32_t box[4] = {};
        loitering_[i].detector->loiteringBox(s, box);
        traceLogPrintf("%u Loitering start %u: time: %u pos: [%d,%d - %d,%d] %d,%d -> %s\n", object->id, i, start,
                       box[0], box[1], box[2], box[3], baseX(object), baseY(object), result ? "true" : "false");
    }
    return result;
}

bool C_VCDWorldState::isInGroup(std::uint32_t i, const C_VCDObjectState* object) const {
    if (i < 1 || i > maxGroups) return false;
    const std::uint8_t* s = slice(groups_[i], object);
    if (s == nullptr) return false;
    const std::uint32_t start = groups_[i].detector->groupStartTime(s);
    const auto duration = static_cast<std::int32_t>(object->lastPointTime() - start);
    if (traceLogEnabled()) {
        traceLogPrintf("%u Group start %u: time: %u pos: %d,%d -> duration %d\n", object->id, i, start, baseX(object),
                       baseY(object), duration);
    }
    // Unlike isLoitering, equality is not enough here: a last point exactly at the start time
    // gives duration 0 and false.
    return duration > 0;
}

// Reads the result the detector left in the object's state slice, so it reflects the last
// evaluation. isSimilarToColour compares the histogram afresh instead.
bool C_VCDWorldState::colourFlag(std::uint32_t i, const C_VCDObjectState* object) const {
    if (i < 1 || i > maxColours) return false;
    const std::uint8_t* s = slice(colours_[i], object);
    return s != nullptr && C_VCDHSVDetector::isSimilar(s);
}

bool C_VCDWorldState::isSimilarToColour(std::uint32_t index, const C_VCDObjectState* object) const {
    // This index counts from 0, unlike the other detector queries, so index 0 asks for colour 1.
    const C_VCDHSVDetector* d = index < maxColours ? colour(index + 1) : nullptr;
    if (d == nullptr || object == nullptr || !object->hasColourHistogram()) return false;
    return d->distance(object->colourHistogram) <= d->threshold();
}

bool C_VCDWorldState::hsvToBin(std::int32_t hue, std::int32_t saturation, std::int32_t value, std::uint8_t& bin) const {
    return colourConversion_ != nullptr && colourConversion_->hsvToBin(hue, saturation, value, bin);
}

bool C_VCDWorldState::binToHsv(std::uint32_t bin, std::int32_t& hue, std::int32_t& saturation,
                               std::int32_t& value) const {
    return colourConversion_ != nullptr && colourConversion_->binToHsv(bin, hue, saturation, value);
}

// Object states and properties.

bool C_VCDWorldState::objectDebouncedState(const C_VCDObjectState* object, std::uint32_t i) const {
    if (i < 1 || i > C_VCDObjectState::debouncedStates) return false;
    // State numbers start at 1 and bits at 0, so state 3 is bit 2. The range check above also
    // keeps the shift within the word.
    return ((object->alarmWord >> (i - 1)) & 1) != 0;
}

bool C_VCDWorldState::previousObjectDebouncedState(const C_VCDObjectState* object, std::uint32_t i) const {
    if (i < 1 || i > C_VCDObjectState::debouncedStates) return false;
    // With fewer than two trajectory points there is no earlier state, so the present word stands
    // in and a new object shows no change of state.
    const std::uint32_t word = object->trajectoryCount < 2 ? object->alarmWord : object->previousAlarmWord;
    return ((word >> (i - 1)) & 1) != 0;
}

std::uint32_t C_VCDWorldState::debouncedFrameCount(std::uint32_t i) const {
    return i >= 1 && i <= C_VCDObjectState::debouncedStates ? debouncedFrameCounts_[i - 1] : 0;
}

std::uint32_t C_VCDWorldState::objectsInState(std::uint32_t i) const { return debouncedFrameCount(i); }

bool C_VCDWorldState::debouncedState(std::uint32_t i) const {
    return i >= 1 && i <= 16 && ((debouncedStates_ >> (i - 1)) & 1) != 0;
}

std::int32_t C_VCDWorldState::baseX(const C_VCDObjectState* object) const {
    return object->hasPoints() ? object->lastPoint().x2 : 0;
}

std::int32_t C_VCDWorldState::baseY(const C_VCDObjectState* object) const {
    return object->hasPoints() ? object->lastPoint().y2 : 0;
}

std::int32_t C_VCDWorldState::secondPointX(const C_VCDObjectState* object) const { return baseX(object); }
std::int32_t C_VCDWorldState::secondPointY(const C_VCDObjectState* object) const { return baseY(object); }

float C_VCDWorldState::direction(const C_VCDObjectState* object) const {
    // The x sum is negated, so 0 degrees is motion towards falling x and 90 towards growing y.
    // Motion towards rising x gives about 180, and so does an object without motion, because atan2
    // of 0 and minus zero is pi.
    double d = std::atan2(static_cast<double>(object->sumDy), -static_cast<double>(object->sumDx)) * kDegreesPerRadian;
    if (d < 0) d += 360;
    return static_cast<float>(d);
}

float C_VCDWorldState::speed(const C_VCDObjectState* object) const {
    // A velocity delivered with the object wins over one worked out from its track. It is held in
    // 1/64 units, so 96 reads as 1.5.
    if (object->velocityPresent != 0) return static_cast<float>(object->velocity / 64.0);
    if (object->sumTicks == 0) return 0;
    const double displacement = std::hypot(static_cast<double>(object->sumDx), static_cast<double>(object->sumDy));
    // The ground scale is taken at the object's base point, as the size of a pixel on the ground
    // depends on where in the picture it lies.
    const double scale = calibration_.perspectiveScale(baseX(object), baseY(object));
    return static_cast<float>(displacement * scale * kSpeedFactor / object->sumTicks);
}

float C_VCDWorldState::aspectRatio(const C_VCDObjectState* object) const {
    // Both edges belong to the box, hence the + 1: left 10 and right 19 make a width of 10.
    // Converting before subtracting avoids integer overflow. The ratio is height over width, so 20
    // high and 10 wide gives 2.
    const double w = static_cast<double>(object->right) - object->left + 1;
    if (w == 0) return 0;
    return static_cast<float>((static_cast<double>(object->bottom) - object->top + 1) / w);
}

float C_VCDWorldState::objectHeight(const C_VCDObjectState* object) const {
    // A delivered height is in hundredths, so 175 reads as 1.75, and is preferred to the estimate
    // from the box.
    if (object->viewedAreaPresent[2] != 0) return static_cast<float>(object->viewedArea[2] / 100.0);
    const double h = static_cast<double>(object->bottom) - object->top;
    const double p = calibration_.perspectiveScale(baseX(object), baseY(object));
    const double v = calibration_.verticalScale(baseX(object), baseY(object));
    // Both scales carry 16 fraction bits, and 2^-32 removes the two together. With both at 65536,
    // a height of 100 stays 100. The height is the plain edge difference, without the + 1 that
    // aspectRatio and boxArea use.
    return static_cast<float>(h * p * v * 0x1p-32);
}

float C_VCDWorldState::relativeArea(const C_VCDObjectState* object) const {
    const double frame = static_cast<double>(width_) * height_;
    // A resolution not yet set gives a frame of 0, and this returns before the division.
    if (frame < 1) return 0;
    return static_cast<float>(object->area / frame);
}

float C_VCDWorldState::viewedAreaFirst(const C_VCDObjectState* object) const {
    return object->viewedAreaPresent[0] != 0 ? static_cast<float>(object->viewedArea[0] / 100.0) : 0.0f;
}

float C_VCDWorldState::viewedAreaSecond(const C_VCDObjectState* object) const {
    return object->viewedAreaPresent[1] != 0 ? static_cast<float>(object->viewedArea[1] / 100.0) : 0.0f;
}

float C_VCDWorldState::relativeHeight(const C_VCDObjectState* object) const {
    if (height_ == 0) return 0;
    return static_cast<float>((static_cast<double>(object->bottom) - object->top) / height_);
}

float C_VCDWorldState::relativeWidth(const C_VCDObjectState* object) const {
    if (width_ == 0) return 0;
    return static_cast<float>((static_cast<double>(object->right) - object->left) / width_);
}

float C_VCDWorldState::relativeSpeed(const C_VCDObjectState* object) const {
    // The divisor is 0 when there are no ticks or no width, and both cases end in 0 below. The
    // width makes the result relative to the frame, with no calibration involved.
    const double divisor = static_cast<double>(object->sumTicks) * width_;
    if (object->velocityValid == 0 || divisor == 0) return 0;
    const double displacement = std::hypot(static_cast<double>(object->sumDx), static_cast<double>(object->sumDy));
    return static_cast<float>(displacement * kRelativeSpeedFactor / divisor);
}

float C_VCDWorldState::boxArea(const C_VCDObjectState* object) const {
    return static_cast<float>((static_cast<double>(object->right) - object->left + 1) *
                              (static_cast<double>(object->bottom) - object->top + 1));
}

float C_VCDWorldState::classConfidence(const C_VCDObjectState* object) const {
    // Scales the stored 0 to 255 to percent, so 128 gives about 50.2.
    return static_cast<float>(object->classConfidence * 100.0 / 255.0);
}

float C_VCDWorldState::headValue(const C_VCDObjectState* object) const { return static_cast<float>(object->headValue); }
float C_VCDWorldState::classValue(const C_VCDObjectState* object) const {
    return static_cast<float>(object->classValue);
}

float C_VCDWorldState::globalPositionX(const C_VCDObjectState* object) const {
    return object->globalPositionPresent != 0 ? static_cast<float>(object->globalPosition.x) : 0.0f;
}

float C_VCDWorldState::globalPositionY(const C_VCDObjectState* object) const {
    return object->globalPositionPresent != 0 ? static_cast<float>(object->globalPosition.y) : 0.0f;
}

bool C_VCDWorldState::hasClassWithScore(const C_VCDObjectState* object, std::uint32_t value, std::uint32_t low,
                                        std::uint32_t high) const {
    // The limits are compared with the stored confidence of 0 to 255, not with the percentage that
    // classConfidence returns. Both limits are included.
    return object->classValue == value && object->classConfidence >= low && object->classConfidence <= high;
}

bool C_VCDWorldState::hasSubclassInRange(const C_VCDObjectState* object, std::uint32_t value, std::uint32_t lowest,
                                         std::uint32_t highest) const {
    return object->classValue == value && object->subclassValue >= lowest && object->subclassValue <= highest;
}

bool C_VCDWorldState::hasClass(const C_VCDObjectState* object, std::uint32_t mask) const {
    // Any shared bit is a match. A mask of 0 asks for objects without a class, so it matches class
    // mask 0 and no other.
    return (object->classMask == 0 && mask == 0) || (object->classMask & mask) != 0;
}

bool C_VCDWorldState::hadClass(const C_VCDObjectState* object, std::uint32_t mask) const {
    return (object->classHistory == 0 && mask == 0) || (object->classHistory & mask) != 0;
}

std::uint32_t C_VCDWorldState::objectsOnScreen() const {
    std::uint32_t n = 0;
    for (const C_VCDObjectState* o = objects_.first(); o != nullptr; o = objects_.next(o)) {
        // The map can also hold objects that are not current, so its size would not do as the
        // count.
        if (isObjectCurrent(o)) ++n;
    }
    return n;
}

bool C_VCDWorldState::alarmFlag(std::uint32_t i) const {
    // 255 is a combined query, true if flag 10 or flag 11 is set, since 0x600 is bits 9 and 10.
    // Other numbers test the single bit i - 1.
    if (i == 255) return (alarmFlags_ & 0x600) != 0;
    return i >= 1 && i <= 32 && ((alarmFlags_ >> (i - 1)) & 1) != 0;
}

// Counter and task name records.

std::uint32_t C_VCDWorldState::counterNameValid(std::uint32_t i) const {
    const C_VCDCounterName* r = nameRecord(i);
    // Returns the number itself, not 1, when the record has a name, so the result can be used
    // directly as a record number.
    return r != nullptr && r->text[0] != 0 ? i : 0;
}

// Used like the detector queries: begin with 0 and stop at 0. The numbers count from 1 while the
// array counts from 0, hence the j - 1.
std::uint32_t C_VCDWorldState::nextCounterName(std::uint32_t i) const {
    for (std::uint32_t j = i + 1; j <= counterNames; ++j) {
        if (counterNames_[j - 1].text[0] != 0) return j;
    }
    return 0;
}

bool C_VCDWorldState::setCounterNameText(std::uint32_t i, const char* text, std::uint32_t length) {
    C_VCDCounterName* r = nameRecord(i);
    if (r == nullptr) return false;
    // 63 characters and the terminator.
    std::uint32_t n = 0;
    while (text != nullptr && n < length && n < C_VCDCounterName::textSize - 1 && text[n] != 0) ++n;
    // The whole field is cleared first, so that the text stays terminated and a shorter name
    // leaves nothing of a longer one behind.
    std::memset(r->text, 0, sizeof r->text);
    if (n != 0) std::memcpy(r->text, text, n);
    return true;
}

bool C_VCDWorldState::setCounterName(std::uint32_t i, const char* text) {
    return setCounterNameText(i, text, C_VCDCounterName::textSize);
}

const char* C_VCDWorldState::counterName(std::uint32_t i) const {
    const C_VCDCounterName* r = nameRecord(i);
    // The pointer leads into the record itself, so a later setCounterNameText or reset changes the
    // text that it shows.
    return r != nullptr ? r->text : nullptr;
}

C_VCDCounterName* C_VCDWorldState::counterNameRecord(std::uint32_t i) { return nameRecord(i); }

bool C_VCDWorldState::setCounterValueA(std::uint32_t i, std::uint32_t value) {
    C_VCDCounterName* r = nameRecord(i);
    if (r == nullptr) return false;
    r->valueA = value;
    return true;
}

bool C_VCDWorldState::setCounterValueASigned(std::uint32_t i, std::int32_t value) {
    return setCounterValueA(i, static_cast<std::uint32_t>(value));
}

std::int32_t C_VCDWorldState::counterValueASigned(std::uint32_t i) const {
    return static_cast<std::int32_t>(counterValueA(i));
}

bool C_VCDWorldState::setCounterValueB(std::uint32_t i, std::uint32_t value) {
    C_VCDCounterName* r = nameRecord(i);
    if (r == nullptr) return false;
    r->valueB = value;
    return true;
}

bool C_VCDWorldState::setCounterValueBSigned(std::uint32_t i, std::int32_t value) {
    return setCounterValueB(i, static_cast<std::uint32_t>(value));
}

std::uint32_t C_VCDWorldState::counterValueB(std::uint32_t i) const {
    const C_VCDCounterName* r = nameRecord(i);
    return r != nullptr ? r->valueB : 0;
}

std::int32_t C_VCDWorldState::counterValueBSigned(std::uint32_t i) const {
    return static_cast<std::int32_t>(counterValueB(i));
}

bool C_VCDWorldState::registerTask(std::uint32_t id, std::uint32_t type, std::uint32_t version) {
    // Tasks use the counter records: type goes to valueA and version to valueB. Both calls look up
    // the same id, so a bad id fails at the first and nothing is written.
    return setCounterValueA(id, type) && setCounterValueB(id, version);
}

void C_VCDWorldState::markExternal(std::uint32_t id, std::uint32_t value) {
    if (id < 1 || id > 16) return;
    // Id 1 is bit 0 and id 16 is bit 15, which fills the 16-bit word. The casts are needed because
    // the shift and the or are done in int.
    const auto bit = static_cast<std::uint16_t>(1u << (id - 1));
    // Bits are just added, so marking an id with 1 and later with 2 leaves it in both words. Other
    // values change nothing.
    if (value == 1) externalObjectStates_ = static_cast<std::uint16_t>(externalObjectStates_ | bit);
    if (value == 2) externalSimpleStates_ = static_cast<std::uint16_t>(externalSimpleStates_ | bit);
}

bool C_VCDWorldState::setScript(const char* text, std::uint32_t length) {
    // The old script goes first in every case, so after a refused text the script is empty and not
    // the former one. For the same reason text must not point into script_. The zeros also follow
    // whatever is copied in below.
    std::memset(script_, 0, sizeof script_);
    if (text == nullptr) return true;
    // A length equal to maxScript is already too long. A null text, handled above, counts as
    // success and just clears the script.
    if (length >= maxScript) {
        if (traceLogEnabled()) traceLogPrintf("Script too large %u\n", length);
        return false;
    }
    std::memcpy(script_, text, length);
    return true;
}

// Each flag is overwritten and not merged, so the needs of several rule sets must be combined in
// types before the call.
void C_VCDWorldState::setRequiredTypes(const I_KivTypes& types) {
    flags.hsvHistogramm = types.presentHsvHistogramm();
    flags.flow = types.presentFlow();
    flags.yra = types.presentYra();
    flags.motion = types.presentMotion();
    flags.crowdData = types.presentCrowdData();
    flags.headData = types.presentHeadData();
    flags.faceData = types.presentFaceData();
    flags.classData = types.presentClassData();
    flags.subClassData = types.presentSubClassData();
    flags.areaData = types.presentAreaData();
    flags.velocityData = types.presentVelocityData();
    flags.globalPosData = types.presentGlobalPosData();
}
