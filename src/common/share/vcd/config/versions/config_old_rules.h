#pragma once
// The rules of the oldest configurations (fields, object filters, loitering,
// idle and removed events and their combinations, as tags of part 1) turned
// into task-script text in a new rule-engine part: a copy of the scene tag 0
// and one tag 17.
//
// load reads the rule tags of part 1 and links them into at most 16 rules;
// writeScript writes the new part. Call them in that order, once per object.
// Objects live in tracked memory (createKIVConfigConverter).

#include <cstdint>

#include "common/share/vcd/config/config_scene_tags.h"

class C_KIVConfigConverter {
public:
    virtual ~C_KIVConfigConverter() = default;
    // The base answers false.
    [[nodiscard]] virtual bool load(const std::uint8_t* buffer, std::uint32_t size);
    [[nodiscard]] virtual bool writeScript(std::uint8_t* out, std::uint32_t* inOutSize);

protected:
    C_KIVConfigConverter() = default;
    C_KIVConfigConverter(const C_KIVConfigConverter&) = default;
    C_KIVConfigConverter& operator=(const C_KIVConfigConverter&) = default;
};

// One rule tag as the converter keeps it. kind is the old tag id; id the
// event id (a field's number once the fields are written, a loitering
// item's the number of its rule).
struct KIVOldRuleItem {
    static constexpr std::uint32_t maxPoints = 16;
    static constexpr std::uint32_t maxMembers = 18;

    std::uint16_t kind;
    std::uint16_t id;
    std::uint16_t low;   // tags 3..6: minimum, or the direction's centre; tag 10: radius
    std::uint16_t high;  // tags 3..6: maximum, or the direction's half-width
    std::uint32_t time;  // tags 2 and 10, 90 kHz ticks
    std::uint8_t byteB;  // tag 2: bit 0 entered, bit 1 left
    std::uint8_t pointCount;
    std::int32_t x[maxPoints];
    std::int32_t y[maxPoints];
    std::uint8_t memberCount;  // tags 0x1000 and 0x1001
    std::uint16_t members[maxMembers];
};

struct KIVOldRule {
    std::uint32_t number;  // 0: no rule, else event id + 1
    KIVOldRuleItem* field;
    KIVOldRuleItem* loitering;
    KIVOldRuleItem* size;
    KIVOldRuleItem* aspectRatio;
    KIVOldRuleItem* direction1;
    KIVOldRuleItem* direction2;
    KIVOldRuleItem* velocity;
    KIVOldRuleItem* idle;
    KIVOldRuleItem* removed;
};

class C_KIVConfigConverter_kavrel2_to_ruleengine3 final : public C_KIVConfigConverter {
public:
    static constexpr std::uint32_t workAreaBytes = 8096;
    static constexpr std::uint32_t slotBytes = 8;
    static constexpr std::uint32_t textCapacity = 8096;
    static constexpr std::uint32_t maxItems = 256;
    static constexpr std::uint32_t maxRules = 16;
    static constexpr std::uint32_t partVersion = 0x08000001;

    C_KIVConfigConverter_kavrel2_to_ruleengine3() = default;

    // Tags that do not decode, that the work area or the item table has no
    // room for, attributes given twice and member ids that no item carries
    // are logged and passed over. False only when combinations name one
    // another in a cycle.
    [[nodiscard]] bool load(const std::uint8_t* buffer, std::uint32_t size) override;
    // A container of version 0x08000001 with tag 0 (when part 1 had one) and
    // tag 17 (when there is text): plain text when it fits, else packed.
    // *inOutSize gives the capacity and receives the bytes written. False
    // when text had to be left out for want of room, or a tag does not fit.
    [[nodiscard]] bool writeScript(std::uint8_t* out, std::uint32_t* inOutSize) override;

    // The text of the latest writeScript, terminated.
    const char* text() const { return text_; }
    const KIVOldRule& rule(std::uint32_t i) const { return rules_[i]; }
    std::uint32_t itemCount() const { return itemCount_; }

private:
    KIVOldRuleItem* findItem(std::uint16_t id);
    [[nodiscard]] bool attach(KIVOldRule& rule, KIVOldRuleItem* item, std::uint32_t depth);
    [[nodiscard]] bool append(const char* format, ...) __attribute__((format(printf, 2, 3)));
    [[nodiscard]] bool appendParameters(const KIVOldRule& rule);
    [[nodiscard]] bool appendConditions(const KIVOldRule& rule);
    [[nodiscard]] bool appendTask(KIVOldRule& rule, std::uint32_t index);
    [[nodiscard]] bool writeFields();
    [[nodiscard]] bool writeTags(std::uint8_t* out, std::uint32_t* inOutSize);

    std::uint32_t usedSlots_ = 0;
    bool haveSettings_ = false;
    SettingsObjectBasedKIV settings_{};
    std::uint32_t itemCount_ = 0;
    KIVOldRuleItem items_[maxItems]{};
    KIVOldRule rules_[maxRules]{};
    // Combinations being expanded, innermost last.
    const KIVOldRuleItem* expanding_[maxItems]{};
    std::uint32_t textLength_ = 0;
    char text_[textCapacity]{};
};

// A converter in tracked memory, or null.
C_KIVConfigConverter_kavrel2_to_ruleengine3* createKIVConfigConverter();
void destroyKIVConfigConverter(C_KIVConfigConverter_kavrel2_to_ruleengine3* converter);
