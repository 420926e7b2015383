#pragma once
// Which help page belongs to which set-up page, per analytics family.

#include <array>
#include <cstdint>

#include "common/foundation/smart_wstring.h"

// Set-up page ids.
enum HelpPage : std::int32_t {
    HelpPageTaskBasics = 0,
    HelpPageConfiguringTasks = 1,
    HelpPageCalibration = 2,
    HelpPageGlobalSettings = 3,
    HelpPageIntroduction = 4,  // statistics in the other families
    HelpPageConfiguringMob = 5,
    HelpPageCrowdFields = 6,
    HelpPageTracking = 7,
    HelpPageStatistics = 8,
    HelpPageMasks = 9,  // sensitive area in the other families
    HelpPageIdleRemoved = 10,
    HelpPageCustom = 11,
    HelpPageVerify = 12,
    HelpPageShipArea = 13,
    HelpPageRofoZones = 14,
    HelpPageNoRofoZones = 15,
};

// The map from page id to help file name. Ids run from 0 to 15, so the
// entries live in the record itself, in id order.
class HelpPageMap {
public:
    static constexpr std::int32_t idCount = 16;

    // The file of a page, null when the page has none (or the id is unknown).
    const smart_wstring* find(std::int32_t id) const;
    // False for an id outside 0..15.
    [[nodiscard]] bool set(std::int32_t id, const smart_wstring& file);
    std::uint32_t size() const;

private:
    std::array<smart_wstring, idCount> files_{};
    std::uint16_t present_ = 0;
};

struct HelpPageTable {
    std::int32_t page = 0;  // the page id last set through setCustomPage
    HelpPageMap pages;

    // Sets the entries of the algorithm's family (the id with its low 16 bits
    // cleared), in table order; entries already there for other ids stay.
    // Families without help pages change nothing.
    void build(std::uint32_t algorithmId);
    // page = 11 and page 11's file = the name.
    void setCustomPage(const smart_wstring& file);
};
