#pragma once
// The time-stamped items into which the unpacker of stored metadata turns
// every track point and list entry, and the visitor that applies them. Items
// are plain records taken from the unpacker's pools; they own nothing.

#include <cstdint>

#include "common/share/vcd/metadata/layer_tag_records.h"
#include "common/share/vcd/stored/stored_metadata.h"
#include "common/share/vcd/metadata/trajectory.h"

class ItemPolarMap;
class ItemHeadProp;
class ItemMotionMap;
class ItemCrowd;
class ItemAlarm;
class ItemPTZ;
class ItemSplit;
class ItemMerge;
class ItemObjProp;
class ItemControlPoint;
class ItemFaceControlPoint;
class ItemSyncInfo;
class ItemEmpty;

class ItemVisitor {
public:
    virtual void visitPolarMap(ItemPolarMap& item) = 0;
    virtual void visitHeadProp(ItemHeadProp& item) = 0;
    virtual void visitMotionMap(ItemMotionMap& item) = 0;
    virtual void visitCrowd(ItemCrowd& item) = 0;
    virtual void visitAlarm(ItemAlarm& item) = 0;
    virtual void visitPTZ(ItemPTZ& item) = 0;
    virtual void visitSplit(ItemSplit& item) = 0;
    virtual void visitMerge(ItemMerge& item) = 0;
    virtual void visitObjProp(ItemObjProp& item) = 0;
    virtual void visitControlPoint(ItemControlPoint& item) = 0;
    virtual void visitFaceControlPoint(ItemFaceControlPoint& item) = 0;
    virtual void visitSyncInfo(ItemSyncInfo& item) = 0;
    virtual void visitEmpty(ItemEmpty& item) = 0;

protected:
    ~ItemVisitor() = default;
};

// key orders the items: a before b when a.key - b.key, as signed, is
// negative. The clock may wrap.
class Item {
public:
    Item(std::uint32_t itemTime, std::uint32_t itemKey) : time(itemTime), key(itemKey) {}
    virtual ~Item() = default;
    virtual void accept(ItemVisitor& visitor) = 0;

    std::uint32_t time;
    std::uint32_t key;
};

struct ItemCompare {
    bool operator()(const Item* a, const Item* b) const { return static_cast<std::int32_t>(a->key - b->key) < 0; }
};

// A property record of a history: type, payload length, time, and the
// payload in the bytes that the derived record holds.
class ObjectProperty {
public:
    ObjectProperty(std::uint32_t propertyType, std::uint32_t propertyLength, std::uint32_t propertyTime)
        : type(propertyType), length(propertyLength), time(propertyTime) {}
    virtual ~ObjectProperty() = default;
    virtual const std::uint8_t* data() const = 0;

    std::uint32_t type;
    std::uint32_t length;
    std::uint32_t time;
};

template <std::uint32_t N>
class ObjectPropertyN final : public ObjectProperty {
public:
    static constexpr std::uint32_t capacity = N;
    // length is at most N.
    ObjectPropertyN(std::uint32_t propertyType, std::uint32_t propertyLength, std::uint32_t propertyTime,
                    const std::uint8_t* payload)
        : ObjectProperty(propertyType, propertyLength, propertyTime) {
        for (std::uint32_t i = 0; i < propertyLength && i < N; ++i) bytes[i] = payload[i];
    }
    const std::uint8_t* data() const override { return bytes; }

    std::uint8_t bytes[N] = {};
};

// The dome position of an item: pan, tilt, zoom and a word without value.
struct ItemDomePosition {
    std::uint16_t pan;
    std::uint16_t tilt;
    std::uint16_t zoom;
    std::uint16_t spare;
};
static_assert(sizeof(ItemDomePosition) == 8);

#define GUNWALE_ITEM_ACCEPT(visit) \
    void accept(ItemVisitor& visitor) override { visitor.visit(*this); }

class ItemPolarMap final : public Item {
public:
    ItemPolarMap(std::uint32_t t, VCDPolarMap* m) : Item(t, t), map(m) {}
    GUNWALE_ITEM_ACCEPT(visitPolarMap)
    VCDPolarMap* map;
};

class ItemHeadProp final : public Item {
public:
    ItemHeadProp(std::uint32_t t, std::uint8_t* r) : Item(t, t), record(r) {}
    GUNWALE_ITEM_ACCEPT(visitHeadProp)
    std::uint8_t* record;  // kStoredHeadRecordSize bytes
};

class ItemMotionMap final : public Item {
public:
    ItemMotionMap(std::uint32_t t, VCDMotionMap* m) : Item(t, t), map(m) {}
    GUNWALE_ITEM_ACCEPT(visitMotionMap)
    VCDMotionMap* map;
};

class ItemCrowd final : public Item {
public:
    ItemCrowd(std::uint32_t t, VCDCrowdDensity* r) : Item(t, t), record(r) {}
    GUNWALE_ITEM_ACCEPT(visitCrowd)
    VCDCrowdDensity* record;
};

class ItemAlarm final : public Item {
public:
    ItemAlarm(std::uint32_t t, std::uint32_t w) : Item(t, t), word(w) {}
    GUNWALE_ITEM_ACCEPT(visitAlarm)
    std::uint32_t word;
};

class ItemPTZ final : public Item {
public:
    ItemPTZ(std::uint32_t t, const ItemDomePosition& p) : Item(t, t), position(p) {}
    GUNWALE_ITEM_ACCEPT(visitPTZ)
    ItemDomePosition position;
};

class ItemSplit final : public Item {
public:
    ItemSplit(std::uint32_t t, std::uint32_t object, std::uint32_t partner)
        : Item(t, t), objectId(object), partnerId(partner) {}
    GUNWALE_ITEM_ACCEPT(visitSplit)
    std::uint32_t objectId;
    std::uint32_t partnerId;
};

class ItemMerge final : public Item {
public:
    ItemMerge(std::uint32_t t, std::uint32_t object, std::uint32_t partner)
        : Item(t, t), objectId(object), partnerId(partner) {}
    GUNWALE_ITEM_ACCEPT(visitMerge)
    std::uint32_t objectId;
    std::uint32_t partnerId;
};

class ItemObjProp final : public Item {
public:
    ItemObjProp(std::uint32_t object, ObjectProperty* p) : Item(p->time, p->time), objectId(object), property(p) {}
    GUNWALE_ITEM_ACCEPT(visitObjProp)
    std::uint32_t objectId;
    ObjectProperty* property;
};

// Track points sort this many ticks ahead of their time, so that a point
// is put into its frame before the other items of the same time.
inline constexpr std::uint32_t kControlPointLead = 500;

class ItemControlPoint final : public Item {
public:
    ItemControlPoint() : Item(0, 0) {}
    GUNWALE_ITEM_ACCEPT(visitControlPoint)
    const C_VCDTrajectoryControlPoint* point = nullptr;
    std::uint32_t objectId = 0;
    bool skip = false;
};

class ItemFaceControlPoint final : public Item {
public:
    ItemFaceControlPoint() : Item(0, 0) {}
    GUNWALE_ITEM_ACCEPT(visitFaceControlPoint)
    const C_VCDFaceTrajectoryControlPoint* point = nullptr;
    std::uint32_t faceId = 0;
    bool skip = false;
};

class ItemSyncInfo final : public Item {
public:
    ItemSyncInfo(std::uint32_t t, std::uint32_t k, std::uint32_t clock, std::uint32_t high, std::uint32_t low)
        : Item(t, k), clockTime(clock), utcHigh(high), utcLow(low) {}
    GUNWALE_ITEM_ACCEPT(visitSyncInfo)
    std::uint32_t clockTime;
    std::uint32_t utcHigh;
    std::uint32_t utcLow;
};

// Keyed two seconds late; never made by the unpacker.
class ItemEmpty final : public Item {
public:
    explicit ItemEmpty(std::uint32_t t) : Item(t, t + 180000) {}
    GUNWALE_ITEM_ACCEPT(visitEmpty)
};

#undef GUNWALE_ITEM_ACCEPT
