#pragma once
// The checker of one configuration version: a table of rules saying which
// tags the version's part 1 and part 2 may hold, with which payload length,
// and which tags part 1 must hold. check repairs a configuration to those
// rules: it removes tags that do not belong, cuts over-long tags, drops too
// short ones, fills in missing required tags from default tag records and
// keeps the tags shared by both parts identical. It also keeps a set of
// device capabilities that tags 9 and 31 are made to agree with.
//
// Every finding is written to the trace log (and to a report, when one is
// set). The repairs are made in copies of the parts, which replace the
// parts only when the whole check succeeds: a failing check leaves the
// configuration as it was.

#include <cstdint>

#include "common/share/vcd/config/config_tag_payloads.h"
#include "common/share/vcd/config/versions/config_version_manager.h"

// Rule flags.
inline constexpr std::uint32_t RuleRequired = 0x001;      // must stand in part 1, filled in when missing
inline constexpr std::uint32_t RuleAllowed = 0x002;       // may stand in part 1
inline constexpr std::uint32_t RulePart2 = 0x010;         // may stand in part 2
inline constexpr std::uint32_t RulePart2Allowed = 0x020;  // may stand in part 2 (as RulePart2)
inline constexpr std::uint32_t RuleSize = 0x100;          // the payload length must equal size
inline constexpr std::uint32_t RuleShared = 0x200;        // may stand in both parts, kept identical
inline constexpr std::uint32_t RuleExpectedInPart1 = RuleRequired | RuleAllowed | RuleShared;
inline constexpr std::uint32_t RuleExpectedInPart2 = RuleShared | RulePart2 | RulePart2Allowed;

// A default tag record is one tag as it stands in a container: u16 id, u16
// payload length (below 32768), the payload.
struct CheckRule {
    std::uint32_t tag;
    std::uint32_t size;
    std::uint32_t flags;  // 0 ends a table
    const std::uint8_t* defaultTag;
};

// Receives every finding of a check, each a line with its line end.
class KIVConfigCheckReport {
public:
    virtual void finding(const char* text) = 0;

protected:
    ~KIVConfigCheckReport() = default;
};

class C_KIVConfigChecker : public C_KIVConfigVersionManager {
public:
    // The table is not copied. A count of 0 counts the rules up to the
    // first one whose flags are 0.
    C_KIVConfigChecker(const CheckRule* rules, std::uint32_t count);

    // The high 16 bits are a mask, the low 16 bits values: for i = 0..11
    // with mask bit i set, capability flag i + 1 takes value bit i. Only a
    // table with a rule for tag 31 keeps capabilities; true either way.
    [[nodiscard]] bool setDeviceCapabilities(std::uint32_t capabilities) override;
    // Repairs the view's split configuration to the rules; false when a
    // repair is impossible (nothing is changed then).
    [[nodiscard]] bool check(C_KIVConfigChameleon& configuration) override;
    // Makes part 1's tags 9 and 31 agree with the device capabilities.
    [[nodiscard]] bool checkDeviceCapabilities(C_KIVConfigChameleon& configuration);

    const CheckRule* rules() const { return rules_; }
    std::uint32_t ruleCount() const { return count_; }
    const OptionFlags& deviceCapabilities() const { return capabilities_; }
    // The first rule for a tag, or null.
    const CheckRule* ruleFor(std::uint32_t tag) const;

    // Not owned; null for none.
    void setReport(KIVConfigCheckReport* report) { report_ = report; }
    // Why the latest check refused the configuration, as one line without
    // its line end; empty after a check that succeeded.
    const char* failureReason() const override { return failure_; }

    // The work on two part buffers of KIVConfigPartSize bytes, in place.
    [[nodiscard]] bool checkParts(std::uint8_t* part1, std::uint8_t* part2);
    [[nodiscard]] bool checkDeviceCapabilitiesOf(std::uint8_t* part1);

private:
    [[nodiscard]] bool scanPart(std::uint8_t* part, std::uint32_t expected, bool passOverFFxx, int number);
    [[nodiscard]] bool completePart1(std::uint8_t* part1, const CheckRule& rule);
    [[nodiscard]] bool syncShared(std::uint8_t* part1, std::uint8_t* part2, const CheckRule& rule);
    void note(const char* format, ...) const __attribute__((format(printf, 2, 3)));
    // Keeps the reason of a refusal; false.
    bool refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));

    const CheckRule* rules_;
    std::uint32_t count_;
    OptionFlags capabilities_;
    bool keepsCapabilities_;
    KIVConfigCheckReport* report_ = nullptr;
    char failure_[160] = {};
};
