#pragma once
// The fixed stores from which the unpacker of stored metadata takes every
// record and item: made once for the presence flags that the rules need
// (stores of data no rule needs are not made), never grown. An empty store
// yields null and the unpacker drops the entry.

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "common/share/evtmgr/kiv_types.h"
#include "common/share/vcd/metadata/list_allocator.h"
#include "common/share/vcd/metadata/static_list_allocator.h"
#include "common/share/vcd/metadata/trajectory.h"
#include "common/share/vcd/stored/unpacker_items.h"

// A shared object: dropping the last reference deletes it.
class managed_object {
public:
    managed_object() = default;
    managed_object(const managed_object&) = delete;
    managed_object& operator=(const managed_object&) = delete;
    virtual ~managed_object() = default;

    void addReference() { ++references_; }
    // Deletes the object (tracked memory) when the count reaches 0.
    void dropReference();
    std::uint32_t references() const { return references_; }

private:
    std::uint32_t references_ = 1;
};

// The point items of a track: one block, chained so that the last item is
// handed out first. The link is the item's own next pointer.
template <typename T>
class C_VCDStaticListAllocator final : public C_VCDAllocator<T> {
public:
    using Item = typename C_VCDAllocator<T>::Item;

    C_VCDStaticListAllocator() = default;
    C_VCDStaticListAllocator(const C_VCDStaticListAllocator&) = delete;
    C_VCDStaticListAllocator& operator=(const C_VCDStaticListAllocator&) = delete;
    ~C_VCDStaticListAllocator() override { release(); }

    [[nodiscard]] bool init(std::uint32_t count) {
        release();
        void* block = trackedAlloc("src/common/share/vcd/unpacker_pools", __LINE__, sizeof(Item) * count, alignof(Item));
        if (block == nullptr && count != 0) return false;
        block_ = static_cast<Item*>(block);
        count_ = count;
        for (std::uint32_t i = 0; i < count; ++i) {
            Item* item = ::new (static_cast<void*>(block_ + i)) Item{};
            item->next = freeHead_;
            freeHead_ = item;
        }
        freeCount_ = count;
        return true;
    }
    bool made() const { return block_ != nullptr; }

    Item* allocateItem() override {
        Item* item = freeHead_;
        if (item == nullptr) return nullptr;
        freeHead_ = item->next;
        item->next = nullptr;
        --freeCount_;
        if (count_ - freeCount_ > maxUsed_) maxUsed_ = count_ - freeCount_;
        return item;
    }
    void freeItem(Item* item) override {
        if (item == nullptr || !ownsItem(item)) return;
        item->next = freeHead_;
        freeHead_ = item;
        ++freeCount_;
    }
    bool ownsItem(const Item* item) const override {
        return block_ != nullptr && item >= block_ && item < block_ + count_;
    }

    std::uint32_t capacity() const { return count_; }
    std::uint32_t freeCount() const { return freeCount_; }
    std::uint32_t maxUsed() const { return maxUsed_; }
    const Item* block() const { return block_; }

private:
    void release() {
        if (block_ != nullptr) trackedFree("src/common/share/vcd/unpacker_pools", __LINE__, block_);
        block_ = nullptr;
        freeHead_ = nullptr;
        count_ = freeCount_ = maxUsed_ = 0;
    }

    Item* block_ = nullptr;
    Item* freeHead_ = nullptr;
    std::uint32_t count_ = 0;
    std::uint32_t freeCount_ = 0;
    std::uint32_t maxUsed_ = 0;
};

class C_VCDUnzipMemPool final : public managed_object {
public:
    static constexpr std::uint32_t kControlPoints = 10112;
    static constexpr std::uint32_t kTracks = 2000;
    static constexpr std::uint32_t kMaps = 316;
    static constexpr std::uint32_t kListItems = 316;
    static constexpr std::uint32_t kHsvProperties = 5000;
    static constexpr std::uint32_t kWideProperties = 10112;
    static constexpr std::uint32_t kHeads = 2000;
    static constexpr std::uint32_t kPartnerItems = 1000;

    using ControlPointStore = C_VCDStaticListAllocator<C_VCDTrajectoryControlPoint>;
    using FaceControlPointStore = C_VCDStaticListAllocator<C_VCDFaceTrajectoryControlPoint>;

    // The small-property count and the property-item count for the flags.
    static std::uint32_t smallPropertyCount(const C_KivTypes& flags);
    static std::uint32_t propertyItemCount(const C_KivTypes& flags);

    // Makes every store the flags ask for, in a fixed order; the first that
    // cannot be made is reported ("Cannot create C_VCDUnzipMemPool ...") and
    // ends the creation with false. Null flags: false.
    [[nodiscard]] bool create(const C_KivTypes* flags);

    // Taking: null, without touching the store, when it has no free item.
    C_VCDTrajectory* newTrack();
    C_VCDFaceTrajectory* newFaceTrack();
    VCDCrowdDensity* newCrowdRecord();
    std::uint8_t* newHeadRecord();
    VCDPolarMap* newPolarMap();
    // A motion map with its header cleared and its cells not: for a decoder
    // that clears them.
    VCDMotionMap* newMotionMap();
    // The rows of a motion map from the top that may hold a cell other than
    // 0 (all of them until told otherwise), and what a decoder left.
    std::uint32_t motionRowsSet(const VCDMotionMap* map) const;
    void setMotionRowsSet(const VCDMotionMap* map, std::uint32_t rows);
    // The store of the record's type; null as well for a payload longer
    // than that store's records hold, or a type without a store.
    ObjectProperty* newProperty(std::uint8_t type, std::uint32_t length, std::uint32_t time,
                                const std::uint8_t* payload);
    ItemAlarm* newAlarmItem(std::uint32_t time, std::uint32_t word) { return take<ItemAlarm>(alarmItems_, time, word); }
    ItemCrowd* newCrowdItem(std::uint32_t time, VCDCrowdDensity* record) {
        return take<ItemCrowd>(crowdItems_, time, record);
    }
    ItemHeadProp* newHeadItem(std::uint32_t time, std::uint8_t* record) {
        return take<ItemHeadProp>(headItems_, time, record);
    }
    ItemMotionMap* newMotionMapItem(std::uint32_t time, VCDMotionMap* map) {
        return take<ItemMotionMap>(motionMapItems_, time, map);
    }
    ItemPolarMap* newPolarMapItem(std::uint32_t time, VCDPolarMap* map) {
        return take<ItemPolarMap>(polarMapItems_, time, map);
    }
    ItemPTZ* newPTZItem(std::uint32_t time, const ItemDomePosition& position) {
        return take<ItemPTZ>(ptzItems_, time, position);
    }
    ItemMerge* newMergeItem(std::uint32_t time, std::uint32_t object, std::uint32_t partner) {
        return take<ItemMerge>(mergeItems_, time, object, partner);
    }
    ItemSplit* newSplitItem(std::uint32_t time, std::uint32_t object, std::uint32_t partner) {
        return take<ItemSplit>(splitItems_, time, object, partner);
    }
    ItemObjProp* newPropertyItem(std::uint32_t object, ObjectProperty* property) {
        return take<ItemObjProp>(propertyItems_, object, property);
    }
    ItemSyncInfo* newSyncItem(std::uint32_t time, std::uint32_t key, std::uint32_t clock, std::uint32_t high,
                              std::uint32_t low) {
        return take<ItemSyncInfo>(syncItems_, time, key, clock, high, low);
    }

    // Giving back, each to the store it came from; null is ignored.
    void giveBack(C_VCDTrajectory* track) { drop(tracks_, track); }
    void giveBack(C_VCDFaceTrajectory* track) { drop(faceTracks_, track); }
    void giveBack(VCDCrowdDensity* record) { dropRecord(crowdRecords_, record); }
    void giveBackHead(std::uint8_t* record) { dropRecord(headRecords_, record); }
    void giveBack(VCDPolarMap* map) { dropRecord(polarMaps_, map); }
    void giveBack(VCDMotionMap* map) { dropRecord(motionMaps_, map); }
    void giveBack(ObjectProperty* property);
    void giveBack(ItemAlarm* item) { drop(alarmItems_, item); }
    void giveBack(ItemCrowd* item) { drop(crowdItems_, item); }
    void giveBack(ItemHeadProp* item) { drop(headItems_, item); }
    void giveBack(ItemMotionMap* item) { drop(motionMapItems_, item); }
    void giveBack(ItemPolarMap* item) { drop(polarMapItems_, item); }
    void giveBack(ItemPTZ* item) { drop(ptzItems_, item); }
    void giveBack(ItemMerge* item) { drop(mergeItems_, item); }
    void giveBack(ItemSplit* item) { drop(splitItems_, item); }
    void giveBack(ItemObjProp* item) { drop(propertyItems_, item); }
    void giveBack(ItemSyncInfo* item) { drop(syncItems_, item); }

    ControlPointStore& controlPoints() { return controlPoints_; }
    FaceControlPointStore& faceControlPoints() { return faceControlPoints_; }

    // The store table (labels, counts): written with traceLogSprintf at
    // buffer; the sum of its results.
    int report(char* buffer, std::size_t size) const;

    // For tests and statistics.
    std::uint32_t propertyItemCapacity() const { return propertyItemTotal_; }
    struct StoreView {
        const char* label;  // null: not in the report
        std::uint32_t items;
        std::uint32_t used;
        std::uint32_t maxUsed;
        std::uint32_t itemSize;
    };
    // Stores in report order, including those without a label; false past
    // the last.
    [[nodiscard]] bool store(std::uint32_t index, StoreView& view) const;

private:
    template <typename T, typename... Args>
    static T* take(C_VCDStaticListAllocator2& store, Args&&... args) {
        static_assert(alignof(T) <= 16);
        if (store.freeCount() == 0) return nullptr;
        void* memory = store.allocateUnchecked();
        if (memory == nullptr) return nullptr;
        return ::new (memory) T(std::forward<Args>(args)...);
    }
    template <typename T>
    static void drop(C_VCDStaticListAllocator2& store, T* object) {
        if (object == nullptr) return;
        object->~T();
        store.free(object);
    }
    template <typename T>
    static void dropRecord(C_VCDStaticListAllocator2& store, T* record) {
        if (record != nullptr) store.free(record);
    }
    [[nodiscard]] static bool makeStore(C_VCDStaticListAllocator2& store, std::size_t size, std::uint32_t count,
                                        const char* message);

    ControlPointStore controlPoints_;
    C_VCDStaticListAllocator2 tracks_;
    FaceControlPointStore faceControlPoints_;
    C_VCDStaticListAllocator2 faceTracks_;
    C_VCDStaticListAllocator2 crowdRecords_;
    C_VCDStaticListAllocator2 hsvProperties_;
    C_VCDStaticListAllocator2 smallProperties_;
    C_VCDStaticListAllocator2 globalPositionProperties_;
    C_VCDStaticListAllocator2 detectorInfoProperties_;
    C_VCDStaticListAllocator2 viewedAreaProperties_;
    C_VCDStaticListAllocator2 headRecords_;
    C_VCDStaticListAllocator2 polarMaps_;
    C_VCDStaticListAllocator2 motionMaps_;
    std::uint8_t motionRowsSet_[kMaps];
    C_VCDStaticListAllocator2 polarMapItems_;
    C_VCDStaticListAllocator2 headItems_;
    C_VCDStaticListAllocator2 motionMapItems_;
    C_VCDStaticListAllocator2 crowdItems_;
    C_VCDStaticListAllocator2 alarmItems_;
    C_VCDStaticListAllocator2 ptzItems_;
    C_VCDStaticListAllocator2 splitItems_;
    C_VCDStaticListAllocator2 mergeItems_;
    C_VCDStaticListAllocator2 propertyItems_;
    C_VCDStaticListAllocator2 emptyItems_;
    C_VCDStaticListAllocator2 syncItems_;
    std::uint32_t propertyItemTotal_ = 0;
};

// A pool in tracked memory holding one reference; null when out of memory.
C_VCDUnzipMemPool* makeVCDUnzipMemPool();
