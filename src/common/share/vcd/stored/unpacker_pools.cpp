/*
 * Sizes and makes the fixed stores of a pool from presence flags, then hands out their slots and
 * takes them back. create has to run first, since a new pool has nothing to take. Records and
 * items are constructed in place in a slot, and giving one back returns the slot to its own store,
 * which for a property is found through the record's type. Beside the stores, the pool keeps one
 * row count per motion map slot, and that count outlives the loan of the map. store numbers the
 * stores, and report walks those numbers to print the labelled ones.
 */
#include "common/share/vcd/stored/unpacker_pools.h"

#include "common/foundation/trace_log.h"
#include "common/foundation/tracked_memory.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr char kSource[] = "src/common/share/vcd/unpacker_pools";
// take asserts alignof(T) <= 16 and constructs straight into the slot, so this value and that
// assertion have to change together.
constexpr std::uint32_t kAlignment = 16;

std::uint32_t flag(bool set) { return set ? 1u : 0u; }

// 0 to 3: how many of the class, area and velocity groups are present. Each one adds
// kWideProperties both to the small records and to the property items.
std::uint32_t wideGroups(const C_KivTypes& f) {
    return flag(f.presentClassData()) + flag(f.presentAreaData()) + flag(f.presentVelocityData());
}

}  // namespace

// The count starts at 1 for the creator, so after one addReference it takes two drops to destroy
// the object. The object may be gone on return, and the caller must not use the pointer again
// unless it holds another reference.
void managed_object::dropReference() {
    if (references_ > 0) --references_;
    if (references_ == 0) destroyTracked(kSource, __LINE__, this);
}

// Pairs with destroyTracked in dropReference: the pool has to be released by dropping its
// reference, not by delete.
C_VCDUnzipMemPool* makeVCDUnzipMemPool() { return createTracked<C_VCDUnzipMemPool>(kSource, __LINE__); }

// With class and velocity data but no area data: 4000 + 10112 * 2 = 24224.
std::uint32_t C_VCDUnzipMemPool::smallPropertyCount(const C_KivTypes& flags) {
    return 4000 + kWideProperties * wideGroups(flags);
}

// The same sum that create builds up in p, and the two must be kept in step. With no flag set it
// is 4000 + 2 * 10112 = 24224; with the histogram and all three groups it is 5000 + 4000 + 20224 +
// 30336 = 59560. presentYra is not consulted here, whereas create leaves its total at 0 without
// that flag.
std::uint32_t C_VCDUnzipMemPool::propertyItemCount(const C_KivTypes& flags) {
    return kHsvProperties * flag(flags.presentHsvHistogramm()) + 4000 + 2 * kWideProperties +
           kWideProperties * wideGroups(flags);
}

// message is used as a printf format with count as its one argument, so it must hold exactly one
// %u.
bool C_VCDUnzipMemPool::makeStore(C_VCDStaticListAllocator2& store, std::size_t size, std::uint32_t count,
                                  const char* message) {
    if (store.init(static_cast<std::uint32_t>(size), count, kAlignment)) return true;
    if (traceLogEnabled()) traceLogPrintf(message, count);
    return false;
}

// A failure returns at once and leaves the stores made so far in place; they are not undone here.
// propertyItemTotal_ is then not set either if the failure came before the end of the presentYra
// block.
bool C_VCDUnzipMemPool::create(const C_KivTypes* flags) {
    if (flags == nullptr) return false;
    const C_KivTypes& f = *flags;
    std::uint32_t p = 0;
    // For the two control point stores, which are of another allocator type than makeStore
    // accepts.
    auto fail = [](const char* message, std::uint32_t count) {
        if (traceLogEnabled()) traceLogPrintf(message, count);
        return false;
    };
    if (f.presentYra()) {
        // init releases the old block before it allocates, which would leave points already handed
        // out dangling, so a store that is already made is kept.
        if (!controlPoints_.made() && !controlPoints_.init(kControlPoints))
            return fail("Cannot create C_VCDUnzipMemPool (not enough memory for %u control points)\n", kControlPoints);
        if (f.presentHsvHistogramm()) {
            if (!makeStore(hsvProperties_, sizeof(ObjectPropertyN<84>), kHsvProperties,
                           "Cannot create C_VCDUnzipMemPool (not enough memory for %u HSV Hists)\n"))
                return false;
            p += kHsvProperties;
        }
        if (!makeStore(globalPositionProperties_, sizeof(ObjectPropertyN<33>), kWideProperties,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u global position props)\n"))
            return false;
        if (f.presentSubClassData() &&
            !makeStore(detectorInfoProperties_, sizeof(ObjectPropertyN<9>), kWideProperties,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u subclass props)\n"))
            return false;
        // Added whether or not the optional store above was made, as is the next kWideProperties;
        // propertyItemCount has the matching 2 * kWideProperties.
        p += kWideProperties;
        if (f.presentAreaData() &&
            !makeStore(viewedAreaProperties_, sizeof(ObjectPropertyN<12>), kWideProperties,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u viewed area props)\n"))
            return false;
        p += kWideProperties;
        const std::uint32_t s = smallPropertyCount(f);
        if (!makeStore(smallProperties_, sizeof(ObjectPropertyN<4>), s,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u small object props)\n"))
            return false;
        p += s;
        // Records and items get equal counts, so that each head record in use can have an item of
        // its own.
        if (f.presentHeadData()) {
            if (!makeStore(headRecords_, kStoredHeadRecordSize, kHeads,
                           "Cannot create C_VCDUnzipMemPool (not enough memory for %u heads)\n") ||
                !makeStore(headItems_, sizeof(ItemHeadProp), kHeads,
                           "Cannot create C_VCDUnzipMemPool (not enough memory for %u heads items)\n"))
                return false;
        }
        if (!makeStore(splitItems_, sizeof(ItemSplit), kPartnerItems,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u split items)\n") ||
            !makeStore(mergeItems_, sizeof(ItemMerge), kPartnerItems,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u merges items\n"))
            return false;
        // Must come after the last addition to p, which is the size of this store: one kind of
        // item carries properties of every type.
        if (!makeStore(propertyItems_, sizeof(ItemObjProp), p,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u object prop items\n"))
            return false;
        if (!makeStore(tracks_, sizeof(C_VCDTrajectory), kTracks,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u trajectories\n"))
            return false;
        if (f.presentFaceData()) {
            if (!makeStore(faceTracks_, sizeof(C_VCDFaceTrajectory), kTracks,
                           "Cannot create C_VCDUnzipMemPool (not enough memory for %u face tajectories)\n"))
                return false;
            if (!faceControlPoints_.made() && !faceControlPoints_.init(kControlPoints))
                return fail("Cannot create C_VCDUnzipMemPool (not enough memory for %u face control points)\n",
                            kControlPoints);
        }
    }
    propertyItemTotal_ = p;
    if (f.presentFlow()) {
        if (!makeStore(polarMaps_, sizeof(VCDPolarMap), kMaps,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u polar maps)\n") ||
            !makeStore(polarMapItems_, sizeof(ItemPolarMap), kMaps,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u polar map items)\n"))
            return false;
    }
    if (f.presentMotion()) {
        // The cells of a new store have unknown content, so each slot starts as if all its rows
        // were set. The braces also make the compiler reject a side that does not fit in a byte.
        std::fill(std::begin(motionRowsSet_), std::end(motionRowsSet_), std::uint8_t{VCD_MAP_MAX_SIDE});
        if (!makeStore(motionMaps_, sizeof(VCDMotionMap), kMaps,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u motion maps)\n") ||
            !makeStore(motionMapItems_, sizeof(ItemMotionMap), kMaps,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u motion map items)\n"))
            return false;
    }
    // Made whatever the flags say, unlike the stores above.
    if (!makeStore(alarmItems_, sizeof(ItemAlarm), kListItems,
                   "Cannot create C_VCDUnzipMemPool (not enough memory for %u alarm items)\n") ||
        !makeStore(ptzItems_, sizeof(ItemPTZ), kListItems,
                   "Cannot create C_VCDUnzipMemPool (not enough memory for %u ptz items)\n") ||
        !makeStore(syncItems_, sizeof(ItemSyncInfo), kListItems,
                   "Cannot create C_VCDUnzipMemPool (not enough memory for %u sync items)\n") ||
        !makeStore(emptyItems_, sizeof(ItemEmpty), 0, "Cannot create C_VCDUnzipMemPool (%u empty items)\n"))
        return false;
    if (f.presentCrowdData()) {
        if (!makeStore(crowdRecords_, sizeof(VCDCrowdDensity), kMaps,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u crowds)\n") ||
            !makeStore(crowdItems_, sizeof(ItemCrowd), kMaps,
                       "Cannot create C_VCDUnzipMemPool (not enough memory for %u crowd items)\n"))
            return false;
    }
    return true;
}

// Tracks are constructed on taking and destroyed on giving back, so nothing of an earlier track
// may be expected in a reused slot.
C_VCDTrajectory* C_VCDUnzipMemPool::newTrack() { return take<C_VCDTrajectory>(tracks_); }
C_VCDFaceTrajectory* C_VCDUnzipMemPool::newFaceTrack() { return take<C_VCDFaceTrajectory>(faceTracks_); }

VCDCrowdDensity* C_VCDUnzipMemPool::newCrowdRecord() { return take<VCDCrowdDensity>(crowdRecords_); }

// The wrapper lets take zero the bytes, also in a reused slot. bytes is its first member, so the
// pointer returned is the start of the slot, which giveBackHead needs to free it.
std::uint8_t* C_VCDUnzipMemPool::newHeadRecord() {
    struct Head {
        std::uint8_t bytes[kStoredHeadRecordSize] = {};
    };
    Head* head = take<Head>(headRecords_);
    return head == nullptr ? nullptr : head->bytes;
}

// Set on every take, so a reused slot does not carry over the widths or value of its previous map.
VCDPolarMap* C_VCDUnzipMemPool::newPolarMap() {
    VCDPolarMap* map = take<VCDPolarMap>(polarMaps_);
    if (map != nullptr) {
        map->magnitudeBits = 2;
        map->angleBits = 5;
        map->polarValue = 10;
    }
    return map;
}

VCDMotionMap* C_VCDUnzipMemPool::newMotionMap() {
    // Its 16 KB of cells are left as they are: the coder clears them before
    // it decodes into them.
    if (motionMaps_.freeCount() == 0) return nullptr;
    void* memory = motionMaps_.allocateUnchecked();
    if (memory == nullptr) return nullptr;
    // No parentheses after the type: with them the whole map could be zeroed, cells included. That
    // is why the header and longTerm are set by hand below.
    auto* map = ::new (memory) VCDMotionMap;
    static_cast<VCDMapHeader&>(*map) = VCDMapHeader{};
    map->longTerm = 0;
    return map;
}

// The slot number is the byte offset divided by the item size: a map 3 * itemSize() bytes into the
// block reads entry 3. The array has kMaps entries, the count the store is made with, so an owned
// map stays in range. For a map from elsewhere nothing is known, and the answer is all rows.
std::uint32_t C_VCDUnzipMemPool::motionRowsSet(const VCDMotionMap* map) const {
    if (!motionMaps_.owns(map)) return VCD_MAP_MAX_SIDE;
    const auto offset = reinterpret_cast<const std::uint8_t*>(map) - motionMaps_.block();
    return motionRowsSet_[static_cast<std::size_t>(offset) / motionMaps_.itemSize()];
}

// The count belongs to the slot and is not reset when the map is given back, so it still describes
// the leftover cells when newMotionMap hands the slot out again. It must therefore be updated
// whenever cells are written.
void C_VCDUnzipMemPool::setMotionRowsSet(const VCDMotionMap* map, std::uint32_t rows) {
    if (!motionMaps_.owns(map)) return;
    const auto offset = reinterpret_cast<const std::uint8_t*>(map) - motionMaps_.block();
    // Clamped before the cast: 300 would otherwise be stored as 300 - 256 = 44 and hide rows that
    // are set.
    motionRowsSet_[static_cast<std::size_t>(offset) / motionMaps_.itemSize()] =
        static_cast<std::uint8_t>(std::min(rows, VCD_MAP_MAX_SIDE));
}

ObjectProperty* C_VCDUnzipMemPool::newProperty(std::uint8_t type, std::uint32_t length, std::uint32_t time,
                                               const std::uint8_t* payload) {
    // The record's constructor cuts the copy at its capacity but keeps the length it was given, so
    // a longer payload has to be refused here or readers of length would run past the bytes.
    if (length > storedPropertyCapacity(type)) return nullptr;
    switch (type) {
        case kStoredHsvProperty:
            return take<ObjectPropertyN<84>>(hsvProperties_, type, length, time, payload);
        case kStoredGlobalPositionProperty:
            return take<ObjectPropertyN<33>>(globalPositionProperties_, type, length, time, payload);
        case kStoredDetectorInfoProperty:
            return take<ObjectPropertyN<9>>(detectorInfoProperties_, type, length, time, payload);
        case kStoredViewedAreaProperty:
            return take<ObjectPropertyN<12>>(viewedAreaProperties_, type, length, time, payload);
        case kStoredClassProperty:
        case kStoredVelocityProperty:
        case kStoredVideoSourceProperty:
            return take<ObjectPropertyN<4>>(smallProperties_, type, length, time, payload);
        default:
            return nullptr;
    }
}

// type picks both the store and the class to destroy, so it must not be changed while the record
// is in use.
void C_VCDUnzipMemPool::giveBack(ObjectProperty* property) {
    if (property == nullptr) return;
    switch (property->type) {
        case kStoredHsvProperty:
            drop(hsvProperties_, static_cast<ObjectPropertyN<84>*>(property));
            break;
        case kStoredGlobalPositionProperty:
            drop(globalPositionProperties_, static_cast<ObjectPropertyN<33>*>(property));
            break;
        case kStoredDetectorInfoProperty:
            drop(detectorInfoProperties_, static_cast<ObjectPropertyN<9>*>(property));
            break;
        case kStoredViewedAreaProperty:
            drop(viewedAreaProperties_, static_cast<ObjectPropertyN<12>*>(property));
            break;
        // The class, velocity and video source types, which share the 4-byte records; newProperty
        // makes no others.
        default:
            drop(smallProperties_, static_cast<ObjectPropertyN<4>*>(property));
            break;
    }
}

// The numbers must run without a gap, because report stops at the first false. A store added in
// between also shifts the ones after it, and report treats 0 and 2 specially.
bool C_VCDUnzipMemPool::store(std::uint32_t index, StoreView& view) const {
    auto list = [&view](const char* label, const C_VCDStaticListAllocator2& s) {
        view = StoreView{label, s.capacity(), s.capacity() - s.freeCount(), s.maxUsed(), s.itemSize()};
    };
    // The point stores have no itemSize(), so the size is passed in.
    auto points = [&view](const char* label, const auto& s, std::uint32_t size) {
        view = StoreView{label, s.capacity(), s.capacity() - s.freeCount(), s.maxUsed(), size};
    };
    switch (index) {
        case 0: points("Controlpoints    ", controlPoints_, sizeof(ControlPointStore::Item)); return true;
        case 1: list("Trajectory       ", tracks_); return true;
        case 2: points("FaceControlpoints", faceControlPoints_, sizeof(FaceControlPointStore::Item)); return true;
        case 3: list("FaceTrajectory   ", faceTracks_); return true;
        case 4: list("ObjPropHSV       ", hsvProperties_); return true;
        case 5: list("ObjPropGlobalPos ", globalPositionProperties_); return true;
        case 6: list("ObjPropSubClass ", detectorInfoProperties_); return true;
        // Despite the label, this row also counts velocity and video source records.
        case 7: list("ObjPropClass     ", smallProperties_); return true;
        case 8: list("Heads Props      ", headRecords_); return true;
        case 9: list("Polar Maps       ", polarMaps_); return true;
        case 10: list("Motion Maps      ", motionMaps_); return true;
        case 11: list("PolarMapItems    ", polarMapItems_); return true;
        case 12: list("HeadPropItems    ", headItems_); return true;
        case 13: list("MotionMapItems   ", motionMapItems_); return true;
        case 14: list("CrowdItems       ", crowdItems_); return true;
        case 15: list("AlarmItems       ", alarmItems_); return true;
        case 16: list("PTZItems       ", ptzItems_); return true;
        case 17: list("SplitItems       ", splitItems_); return true;
        case 18: list("MergeItems       ", mergeItems_); return true;
        case 19: list("ObjPropItems     ", propertyItems_); return true;
        case 20: list("EmptyItems       ", emptyItems_); return true;
        case 21: list(nullptr, crowdRecords_); return true;
        case 22: list(nullptr, viewedAreaProperties_); return true;
        case 23: list(nullptr, syncItems_); return true;
        default: return false;
    }
}

int C_VCDUnzipMemPool::report(char* buffer, std::size_t size) const {
    std::size_t at = 0;
    // Each piece at the position the previous results add up to.
    auto room = [&]() { return at < size ? size - at : 0; };
    auto place = [&]() { return at < size ? buffer + at : nullptr; };
    auto add = [&](int n) {
        if (n > 0) at += static_cast<std::size_t>(n);
    };
    add(traceLogSprintf(place(), room(), "Default Allocator\n"));
    add(traceLogSprintf(place(), room(), "Description:         N:     curr:    max:   ItemSize\n"));
    StoreView view{};
    for (std::uint32_t i = 0; store(i, view); ++i) {
        // Leaves out stores that were not made for these flags, and the empty items, whose count
        // is 0.
        if (view.label == nullptr || view.items == 0) continue;
        // The two control point stores: their row shows the peak but not the current use.
        if (i == 0 || i == 2) {
            add(traceLogSprintf(place(), room(), "%s\t\tN: %u\tmax: %u; ItemSize: %u\n", view.label, view.items,
                                view.maxUsed, view.itemSize));
        } else {
            add(traceLogSprintf(place(), room(), "%s Number    Used      Max    Size\n %6u  %6u   %6u  %6u\n",
                                view.label, view.items, view.used, view.maxUsed, view.itemSize));
        }
    }
    // The results may add up to more than the buffer holds: with size 100 and a sum of 130, 99 is
    // returned. With size 0 the plain sum is returned.
    if (at > size && size > 0) at = size - 1;
    return static_cast<int>(at);
}
