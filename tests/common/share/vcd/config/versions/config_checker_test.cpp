#include "common/share/vcd/config/versions/config_checker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log_testing.h"
#include "config_parts.h"
#include "support/config_blob_builder.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::fillPart;
using configtest::Findings;
using configtest::TagBytes;
using configtest::tagsOf;

constexpr std::uint32_t kVersion = 0x00070001;

// Tag 12's default record: id 12, length 2, AA BB.
constexpr std::uint8_t kDefault12[] = {0x00, 0x0C, 0x00, 0x02, 0xAA, 0xBB};

// 10 may stand in part 1, 11 only with 3 bytes, 12 must (2 bytes, with a
// default), 13 only in part 2, 23 in both (kept identical), 34 in either.
constexpr CheckRule kRules[] = {
    {10, 0, RuleAllowed, nullptr},
    {11, 3, RuleAllowed | RuleSize, nullptr},
    {12, 2, RuleRequired | RuleSize, kDefault12},
    {13, 0, RulePart2, nullptr},
    {23, 0, RuleShared, nullptr},
    {34, 0, RuleAllowed | RulePart2Allowed, nullptr},
    {0, 0, 0, nullptr},
};

struct Configuration {
    C_KIVSplitConfig split;
    C_KIVConfigChameleon view{&split};

    Configuration(const Bytes& part1, const Bytes& part2 = {}) {
        fillPart(split.part1, part1);
        if (!part2.empty()) fillPart(split.part2, part2);
    }
};

struct Snapshot {
    Bytes part1;
    Bytes part2;
    Bytes part3;

    explicit Snapshot(const C_KIVSplitConfig& s)
        : part1(s.part1.buffer, s.part1.buffer + KIVConfigPartSize),
          part2(s.part2.buffer, s.part2.buffer + KIVConfigPartSize),
          part3(s.part3.buffer, s.part3.buffer + KIVConfigPartSize) {}
    bool operator==(const Snapshot&) const = default;
};

bool runCheck(C_KIVConfigChecker& checker, Configuration& configuration, Findings& findings) {
    checker.setReport(&findings);
    return checker.check(configuration.view);
}

TEST(ConfigChecker, CountsItsRulesUpToTheTerminator) {
    EXPECT_EQ(C_KIVConfigChecker(kRules, 0).ruleCount(), 6u);
    EXPECT_EQ(C_KIVConfigChecker(kRules, 2).ruleCount(), 2u);
    EXPECT_EQ(C_KIVConfigChecker(kRules, 0).ruleFor(12), &kRules[2]);
    EXPECT_EQ(C_KIVConfigChecker(kRules, 0).ruleFor(99), nullptr);
}

// Part 1 scans: what goes, what is cut, what is filled in, and the lines
// that say so.
TEST(ConfigChecker, RepairsPart1ToItsRules) {
    const TagBytes t12{12, {0x01, 0x02}};
    const TagBytes filled12{12, {0xAA, 0xBB}};
    struct Case {
        const char* name;
        std::vector<TagBytes> in;
        std::vector<TagBytes> out;
        std::string findings;
    };
    const Case cases[] = {
        {"clean", {{10, {1}}, {11, {1, 2, 3}}, t12}, {{10, {1}}, {11, {1, 2, 3}}, t12}, ""},
        {"no rule", {{99, {1}}, t12, {99, {2}}}, {t12}, "found unexpected tag 63\nfound unexpected tag 63\n"},
        {"part 2 only", {{13, {1}}, t12}, {t12}, "found unexpected tag 0d\n"},
        {"ids 0xFFxx stay", {{0xFF10, {1}}, t12, {0xFF77, {}}}, {{0xFF10, {1}}, t12, {0xFF77, {}}}, ""},
        {"one byte long is cut", {{11, {1, 2, 3, 4}}, t12}, {{11, {1, 2, 3}}, t12},
         "size of tag 0b must be 3 instead of 4\n"},
        {"one byte short is removed", {{11, {1, 2}}, t12}, {t12}, "size of tag 0b must be 3 instead of 2\n"},
        {"required and short: removed, then filled", {{12, {1}}, {10, {}}}, {{10, {}}, filled12},
         "size of tag 0c must be 2 instead of 1\nfilled in missing tag 0c\n"},
        {"required and missing", {{10, {5}}}, {{10, {5}}, filled12}, "filled in missing tag 0c\n"},
        {"ids above 255 print in full", {{0x1234, {}}, t12}, {t12}, "found unexpected tag 1234\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part1(kVersion);
        for (const TagBytes& t : c.in) part1.tag(t.id, t.payload);
        Configuration configuration(part1.end().bytes());
        C_KIVConfigChecker checker(kRules, 0);
        Findings findings;
        EXPECT_TRUE(runCheck(checker, configuration, findings));
        EXPECT_EQ(tagsOf(configuration.split.part1), c.out);
        EXPECT_EQ(findings.text, c.findings);
        EXPECT_EQ(bigEndian::load32(configuration.split.part1.buffer), kVersion);
    }
}

// Fifteen removals (or cuts) are made; a sixteenth fails the check before
// anything is changed.
TEST(ConfigChecker, AtMostFifteenRemovalsOrCutsPerPart) {
    struct Case {
        const char* name;
        std::uint16_t id;
        Bytes payload;
        int count;
        bool passes;
        const char* tooMany;
        const char* reason;
    };
    const Case cases[] = {
        {"15 unexpected", 99, {1}, 15, true, nullptr, ""},
        {"16 unexpected", 99, {1}, 16, false, "Too many tags: numRemoveTags - 16, numShortenTags - 0\n",
         "part 1 has too many tags to repair (16 to remove, 0 to cut; at most 15 each)"},
        {"15 too long", 11, {1, 2, 3, 4}, 15, true, nullptr, ""},
        {"16 too long", 11, {1, 2, 3, 4}, 16, false, "Too many tags: numRemoveTags - 0, numShortenTags - 16\n",
         "part 1 has too many tags to repair (0 to remove, 16 to cut; at most 15 each)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part1(kVersion);
        part1.tag(12, {1, 2});
        for (int i = 0; i < c.count; ++i) part1.tag(c.id, c.payload);
        Configuration configuration(part1.end().bytes());
        const Snapshot before(configuration.split);
        C_KIVConfigChecker checker(kRules, 0);
        Findings findings;
        EXPECT_EQ(runCheck(checker, configuration, findings), c.passes);
        EXPECT_STREQ(checker.failureReason(), c.reason);
        if (c.passes) {
            const std::vector<TagBytes> tags = tagsOf(configuration.split.part1);
            EXPECT_EQ(tags.size(), c.id == 99 ? 1u : 16u);
        } else {
            EXPECT_EQ(Snapshot(configuration.split), before);
            EXPECT_NE(findings.text.find(c.tooMany), std::string::npos) << findings.text;
        }
    }
}

// A required tag that cannot be filled in is tried three times.
TEST(ConfigChecker, RequiredTagThatCannotBeFilledFailsAfterThreeFills) {
    const CheckRule noDefault[] = {{9, 3, RuleRequired | RuleSize, nullptr}, {0, 0, 0, nullptr}};
    struct Case {
        const char* name;
        const CheckRule* rules;
        Bytes part1;
        const char* reason;
    };
    // A part 1 whose free room is smaller than tag 12's default record.
    ContainerBuilder full(kVersion);
    full.tag(10, Bytes(KIVConfigPartSize - 4 - 4 - 4 - 2, 0x55)).end();
    const Case cases[] = {
        {"no default", noDefault, ContainerBuilder(kVersion).end().bytes(),
         "required tag 09 is missing and has no default"},
        {"part 1 full", kRules, full.bytes(), "required tag 0c is missing and its default does not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configuration configuration(c.part1);
        const Snapshot before(configuration.split);
        C_KIVConfigChecker checker(c.rules, 0);
        Findings findings;
        EXPECT_FALSE(runCheck(checker, configuration, findings));
        const unsigned id = c.rules[0].tag == 9 ? 9 : 12;
        char line[64];
        std::snprintf(line, sizeof line, "filled in missing tag %02x\n", id);
        std::string expected = std::string(line) + line + line;
        std::snprintf(line, sizeof line, "error patching of tag failed %02x\n", id);
        expected += line;
        EXPECT_EQ(findings.text, expected);
        EXPECT_STREQ(checker.failureReason(), c.reason);
        EXPECT_EQ(Snapshot(configuration.split), before);
    }
}

TEST(ConfigChecker, Part2IsCheckedOnlyWhenItHasAVersionAndATag) {
    const Bytes part1 = ContainerBuilder(kVersion).tag(12, {1, 2}).end().bytes();
    struct Case {
        const char* name;
        Bytes part2;
        std::vector<TagBytes> out;
        std::string findings;
    };
    const Case cases[] = {
        {"version 0: not scanned", ContainerBuilder(0).tag(99, {1}).end().bytes(), {{99, {1}}}, ""},
        {"no tag", ContainerBuilder(0x08000001).end().bytes(), {}, ""},
        {"scanned", ContainerBuilder(0x08000001).tag(13, {1}).tag(10, {2}).tag(34, {3}).end().bytes(),
         {{13, {1}}, {34, {3}}}, "found unexpected tag 0a\n"},
        {"ids 0xFFxx are not passed over", ContainerBuilder(0x08000001).tag(0xFF10, {1}).tag(13, {}).end().bytes(),
         {{13, {}}}, "found unexpected tag ff10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configuration configuration(part1, c.part2);
        C_KIVConfigChecker checker(kRules, 0);
        Findings findings;
        EXPECT_TRUE(runCheck(checker, configuration, findings));
        EXPECT_EQ(bigEndian::load32(configuration.split.part2.buffer), 0x08000110u);
        EXPECT_EQ(tagsOf(configuration.split.part2), c.out);
        EXPECT_EQ(findings.text, c.findings);
    }
}

TEST(ConfigChecker, KeepsSharedTagsIdenticalInBothParts) {
    struct Case {
        const char* name;
        std::vector<TagBytes> part1;
        std::vector<TagBytes> part2;
        std::vector<TagBytes> part1After;
        std::vector<TagBytes> part2After;
        std::string findings;
    };
    const TagBytes t12{12, {1, 2}};
    const TagBytes mine{23, {1, 2, 3, 4}};
    const TagBytes theirs{23, {9, 9}};
    const Case cases[] = {
        {"only in part 1", {mine, t12}, {{13, {}}}, {mine, t12}, {{13, {}}, mine}, "copied missing shared tag 17\n"},
        {"only in part 2", {t12}, {{13, {}}, theirs}, {t12, theirs}, {{13, {}}, theirs},
         "copied missing shared tag 17\n"},
        {"the same", {mine, t12}, {mine}, {mine, t12}, {mine}, ""},
        {"different", {mine, t12}, {theirs, {13, {}}, theirs}, {mine, t12}, {{13, {}}, mine},
         "overwrote differing shared tag 17\n"},
        {"in neither", {t12}, {{13, {}}}, {t12}, {{13, {}}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part1(kVersion);
        for (const TagBytes& t : c.part1) part1.tag(t.id, t.payload);
        ContainerBuilder part2(0x08000001);
        for (const TagBytes& t : c.part2) part2.tag(t.id, t.payload);
        Configuration configuration(part1.end().bytes(), part2.end().bytes());
        C_KIVConfigChecker checker(kRules, 0);
        Findings findings;
        EXPECT_TRUE(runCheck(checker, configuration, findings));
        EXPECT_EQ(tagsOf(configuration.split.part1), c.part1After);
        EXPECT_EQ(tagsOf(configuration.split.part2), c.part2After);
        EXPECT_EQ(findings.text, c.findings);
    }
}

// A part whose walk stops at a tag that runs past its end: the bytes there
// are no tags, and stay none once a removal or cut moves the tags before
// them by fewer bytes than an end tag takes.
TEST(ConfigChecker, ADamagedTailIsNotReadAsTagsAfterARepair) {
    // As a tag: id 0x0A00 with a long length beyond the part. Shifted by
    // one to three bytes it would read as tag 10 (allowed) of 128 bytes.
    const Bytes damaged = {0x0A, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x10, 0x20};
    const TagBytes t12{12, {1, 2}};
    struct Case {
        const char* name;
        Bytes part1;
        std::vector<TagBytes> out;
    };
    const Case cases[] = {
        {"cut by one byte", ContainerBuilder(kVersion).tag(12, {1, 2}).tag(11, {1, 2, 3, 4}).raw(damaged).bytes(),
         {t12, {11, {1, 2, 3}}}},
        {"long header cut", ContainerBuilder(kVersion).tag(12, {1, 2}).longTag(11, {1, 2, 3, 4}).raw(damaged).bytes(),
         {t12, {11, {1, 2, 3}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Configuration configuration(c.part1);
        C_KIVConfigChecker checker(kRules, 0);
        Findings findings;
        EXPECT_TRUE(runCheck(checker, configuration, findings));
        EXPECT_EQ(tagsOf(configuration.split.part1), c.out);
        // Checked again, it stays as it is.
        Findings again;
        EXPECT_TRUE(runCheck(checker, configuration, again));
        EXPECT_EQ(tagsOf(configuration.split.part1), c.out);
        EXPECT_EQ(again.text, "");
    }
}

// A tag that part 1 must hold and both parts share: when only part 2 holds
// it, part 1 takes part 2's copy instead of the default (which would then
// overwrite part 2's copy too), also when there is no default.
TEST(ConfigChecker, RequiredSharedTagOnlyInPart2IsTakenFromThere) {
    constexpr std::uint8_t kDefault23[] = {0x00, 0x17, 0x00, 0x02, 0xAA, 0xBB};
    const CheckRule withDefault[] = {
        {23, 0, RuleRequired | RuleShared, kDefault23}, {13, 0, RulePart2, nullptr}, {0, 0, 0, nullptr}};
    const CheckRule noDefault[] = {
        {23, 0, RuleRequired | RuleShared, nullptr}, {13, 0, RulePart2, nullptr}, {0, 0, 0, nullptr}};
    const TagBytes theirs{23, {9, 8, 7}};
    const TagBytes filled{23, {0xAA, 0xBB}};
    const TagBytes other{13, {1}};
    struct Case {
        const char* name;
        const CheckRule* rules;
        std::vector<TagBytes> part2;
        std::vector<TagBytes> part1After;
        std::vector<TagBytes> part2After;
        std::string findings;
    };
    const Case cases[] = {
        {"only in part 2", withDefault, {theirs}, {theirs}, {theirs}, "copied missing shared tag 17\n"},
        {"only in part 2, no default", noDefault, {theirs}, {theirs}, {theirs}, "copied missing shared tag 17\n"},
        {"in neither: the default in both", withDefault, {other}, {filled}, {other, filled},
         "filled in missing tag 17\ncopied missing shared tag 17\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part2(0x08000001);
        for (const TagBytes& t : c.part2) part2.tag(t.id, t.payload);
        Configuration configuration(ContainerBuilder(kVersion).end().bytes(), part2.end().bytes());
        C_KIVConfigChecker checker(c.rules, 0);
        Findings findings;
        EXPECT_TRUE(runCheck(checker, configuration, findings));
        EXPECT_EQ(tagsOf(configuration.split.part1), c.part1After);
        EXPECT_EQ(tagsOf(configuration.split.part2), c.part2After);
        EXPECT_EQ(findings.text, c.findings);
    }
}

// A shared tag that does not fit into the other part fails the check, and
// neither part loses its copy.
TEST(ConfigChecker, SharedTagThatDoesNotFitFailsTheCheck) {
    const Bytes big(600, 0x11);
    const Bytes other(600, 0x22);
    struct Case {
        const char* name;
        std::vector<TagBytes> part2;
        const char* reason;
    };
    // Part 2 filled up so that 600 more bytes do not fit.
    const Bytes filler(KIVConfigPartSize - 4 - 4 - 4 - 300, 0x33);
    const Case cases[] = {
        {"missing in part 2", {{13, filler}}, "shared tag 17 does not fit into part 2"},
        {"different in part 2", {{23, {1}}, {13, filler}}, "shared tag 17 does not fit into part 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part2(0x08000001);
        for (const TagBytes& t : c.part2) part2.tag(t.id, t.payload);
        Configuration configuration(ContainerBuilder(kVersion).tag(12, {1, 2}).tag(23, big).end().bytes(),
                                    part2.end().bytes());
        const Snapshot before(configuration.split);
        C_KIVConfigChecker checker(kRules, 0);
        Findings findings;
        EXPECT_FALSE(runCheck(checker, configuration, findings));
        EXPECT_STREQ(checker.failureReason(), c.reason);
        EXPECT_EQ(Snapshot(configuration.split), before);
    }
}

TEST(ConfigChecker, FindingsGoToTheTraceLog) {
    traceLogTest::reset();
    traceLogTest::capture();
    Configuration configuration(ContainerBuilder(kVersion).tag(99, {}).end().bytes());
    C_KIVConfigChecker checker(kRules, 0);
    EXPECT_TRUE(checker.check(configuration.view));
    EXPECT_EQ(traceLogTest::captured(), "found unexpected tag 63\nfilled in missing tag 0c\n");
    traceLogTest::reset();
}

TEST(ConfigChecker, ViewWithoutPartsFails) {
    const CheckRule with31[] = {{31, 0, RuleAllowed, nullptr}, {0, 0, 0, nullptr}};
    struct Case {
        const char* name;
        const CheckRule* rules;
        const char* findings;
    };
    const Case cases[] = {
        {"plain table", kRules, "Split failed\n"},
        {"table with tag 31", with31, "checkDeviceCapabilities failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVConfigChameleon empty;
        C_KIVConfigChecker checker(c.rules, 0);
        Findings findings;
        checker.setReport(&findings);
        EXPECT_FALSE(checker.check(empty));
        EXPECT_EQ(findings.text, c.findings);
    }
}

// Device capabilities: flag k is bit 31 - k of word 0.
constexpr std::uint32_t flagBit(std::uint32_t k) { return 0x80000000u >> k; }

TEST(ConfigChecker, SetsDeviceCapabilitiesThroughMaskAndValues) {
    const CheckRule with31[] = {{31, 0, RuleAllowed, nullptr}, {0, 0, 0, nullptr}};
    struct Case {
        const char* name;
        const CheckRule* rules;
        std::uint32_t word;
        std::uint32_t word0;
    };
    const std::uint32_t defaults = OptionFlags::defaultWord0;
    const Case cases[] = {
        {"clear flag 1", with31, 0x00010000, defaults & ~flagBit(1)},
        {"set flag 1", with31, 0x00010001, defaults},
        {"set flag 4, clear flag 2", with31, 0x000A0008, (defaults | flagBit(4)) & ~flagBit(2)},
        {"values without mask", with31, 0x00000FFF, defaults},
        {"mask bits 12 to 15 touch nothing", with31, 0xF000F000, defaults},
        {"set flag 12", with31, 0x08000800, defaults | flagBit(12)},
        {"table without tag 31", kRules, 0x00010000, defaults},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVConfigChecker checker(c.rules, 0);
        EXPECT_TRUE(checker.setDeviceCapabilities(c.word));
        EXPECT_EQ(checker.deviceCapabilities().words[0], c.word0);
        EXPECT_EQ(checker.deviceCapabilities().words[1], 0u);
    }
}

// Tags 9 and 31 made to agree with the capabilities; rewritten tags go to
// the end of part 1.
TEST(ConfigChecker, MakesTags9And31AgreeWithTheCapabilities) {
    const CheckRule rules[] = {{9, 0, RuleAllowed, nullptr}, {31, 0, RuleAllowed, nullptr},
                               {10, 0, RuleAllowed, nullptr}, {0, 0, 0, nullptr}};
    const TagBytes t10{10, {7}};
    const TagBytes optionBit9{9, {0x21, 0x00, 0x14, 0x00}};
    const TagBytes cleared9{9, {0x01, 0x00, 0x14, 0x00}};
    const TagBytes default31{31, {0x00}};
    // Flag 1 clear: entry 1 << 1 | 0.
    const TagBytes flag1Clear31{31, {0x01, 0x02}};
    struct Case {
        const char* name;
        std::uint32_t capabilities;
        std::vector<TagBytes> in;
        std::vector<TagBytes> out;
    };
    const Case cases[] = {
        {"defaults, no tag 31", 0, {optionBit9, t10}, {optionBit9, t10}},
        {"flag 1 clear: tag 31 added", 0x00010000, {t10}, {t10, flag1Clear31}},
        {"flag 2 clear: tag 31 added", 0x00020000, {t10}, {t10, TagBytes{31, {0x01, 0x04}}}},
        {"tag 31 agrees", 0, {default31, t10}, {default31, t10}},
        {"tag 31 differs", 0x00010000, {default31, t10}, {t10, flag1Clear31}},
        {"tag 31 sets flag 1 again", 0, {flag1Clear31, t10}, {t10, default31}},
        {"option bit cleared", 0x00010000, {optionBit9, t10, flag1Clear31}, {t10, flag1Clear31, cleared9}},
        {"option bit kept with flag 1", 0, {optionBit9, t10, default31}, {optionBit9, t10, default31}},
        // The entries read before a cut count, and a cut tag never stays.
        {"cut tag 31 clears flag 2", 0, {{31, {0x02, 0x04}}, t10}, {t10, default31}},
        {"cut tag 31 that agrees", 0, {{31, {0x02, 0x05}}, t10}, {t10, default31}},
        {"empty tag 31", 0, {{31, {}}, t10}, {t10, default31}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part1(kVersion);
        for (const TagBytes& t : c.in) part1.tag(t.id, t.payload);
        Configuration configuration(part1.end().bytes());
        C_KIVConfigChecker checker(rules, 0);
        if (c.capabilities != 0) {
            EXPECT_TRUE(checker.setDeviceCapabilities(c.capabilities));
        }
        Findings findings;
        EXPECT_TRUE(runCheck(checker, configuration, findings));
        EXPECT_EQ(tagsOf(configuration.split.part1), c.out);
        EXPECT_EQ(findings.text, "");
    }
}

// Room for two patches: a third fails the check, as does a patch that does
// not fit into part 1; the configuration stays as it was.
TEST(ConfigChecker, CapabilityPatchesThatCannotBeMadeFailTheCheck) {
    const CheckRule rules[] = {{9, 0, RuleAllowed, nullptr}, {31, 0, RuleAllowed, nullptr},
                               {10, 0, RuleAllowed, nullptr}, {0, 0, 0, nullptr}};
    const TagBytes optionBit9{9, {0x21, 0x00, 0x14, 0x00}};
    struct Case {
        const char* name;
        std::vector<TagBytes> in;
        const char* reason;
    };
    const Case cases[] = {
        {"two tags 9 and a missing tag 31", {optionBit9, optionBit9}, "part 1 has more tags 9 and 31 to patch than 2"},
        {"tag 31 twice and a tag 9", {optionBit9, {31, {0}}, {31, {0}}}, "part 1 has more tags 9 and 31 to patch than 2"},
        {"no room for tag 31", {{10, Bytes(KIVConfigPartSize - 4 - 4 - 4 - 2, 0)}},
         "tag 1f made to agree with the device capabilities does not fit into part 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ContainerBuilder part1(kVersion);
        for (const TagBytes& t : c.in) part1.tag(t.id, t.payload);
        Configuration configuration(part1.end().bytes());
        const Snapshot before(configuration.split);
        C_KIVConfigChecker checker(rules, 0);
        EXPECT_TRUE(checker.setDeviceCapabilities(0x00010000));
        Findings findings;
        EXPECT_FALSE(runCheck(checker, configuration, findings));
        EXPECT_EQ(findings.text, "checkDeviceCapabilities failed\n");
        EXPECT_STREQ(checker.failureReason(), c.reason);
        EXPECT_EQ(Snapshot(configuration.split), before);
    }
}

}  // namespace
