// Split, joined and viewed configurations, the measure of a part's used
// bytes, and the merger.
#include "common/share/vcd/config/config_split.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_merger.h"
#include "common/share/vcd/config/used_tag_length.h"
#include "support/config_blob_builder.h"
#include "support/out_of_memory.h"

namespace {

using configtest::Bytes;
using configtest::ContainerBuilder;
using configtest::countingBytes;

Bytes padded(Bytes bytes, std::size_t size = KIVConfigPartSize) {
    bytes.resize(size, 0);
    return bytes;
}

Bytes partBytes(const C_KIVContainer& part) { return Bytes(part.buffer, part.buffer + KIVConfigPartSize); }

// An outer container with one tag 16 (part index 0) per part.
Bytes embedded(const std::vector<Bytes>& parts, std::uint32_t version = 0x000E0F02) {
    ContainerBuilder outer(version);
    for (const Bytes& part : parts) {
        Bytes payload = {0};
        payload.insert(payload.end(), part.begin(), part.end());
        if (payload.size() < 0x8000) {
            outer.tag(16, payload);
        } else {
            outer.longTag(16, payload);
        }
    }
    return outer.end().bytes();
}

const Bytes kPart1 = ContainerBuilder(0x000E0F02).tag(75, {0x01, 0x60, 0x01, 0x20}).tag(9, {0xC0, 0, 0x14}).end().bytes();
const Bytes kPart2 = ContainerBuilder(0x08000110).tag(17, {1, 0, 0, 0, 'a', 0}).end().bytes();
const Bytes kPart3 = ContainerBuilder(0x04000001).tag(50, {'o', 'n', 0}).end().bytes();
// A variable part whose walk ends at its end tag, with bytes behind it.
const Bytes kVariable = ContainerBuilder(0x02000003).tag(7, {1, 2, 3}).end().raw({9, 9}).bytes();

struct TraceCapture {
    TraceCapture() { traceLogTest::capture(); }
    ~TraceCapture() { traceLogTest::reset(); }
};

TEST(UsedTagLength, MeasuresVersionAndTagsWithoutTheEndTag) {
    struct Case {
        const char* name;
        Bytes buffer;
        std::uint32_t size;
        std::int32_t expected;
        const char* log;
    };
    const Bytes tags = ContainerBuilder(7).tag(1, {1, 2}).longTag(2, {3}).end().bytes();
    // Tags that end 2 bytes before the end of a 16-byte buffer.
    const Bytes cutHeader = ContainerBuilder(7).tag(1, countingBytes(6)).raw({0, 0}).bytes();
    const std::vector<Case> cases = {
        {"size below 4", {0, 0, 0}, 3, -1, ""},
        {"version 0", padded({0, 0, 0, 0, 0, 1, 0, 2}, 16), 16, 4, ""},
        {"short and long headers", padded(tags, 64), 64, 4 + 6 + 7, ""},
        {"tags up to the end", ContainerBuilder(7).tag(1, {1, 2}).bytes(), 10, 10, ""},
        {"payload past the end", ContainerBuilder(7).tag(1, {1, 2}).raw({0, 3, 0, 9, 1}).bytes(), 15, -1,
         "Length exceeds buffer size23\n"},
        // Too few bytes for a header end the walk behind the whole tags.
        {"header cut short", cutHeader, 16, 14, ""},
        {"long header cut short", ContainerBuilder(7).raw({0, 2, 0x80, 0}).bytes(), 8, 4, ""},
        {"long-form end tag", padded(ContainerBuilder(7).tag(1, {}).raw({0, 0, 0x80, 0, 0, 0}).bytes(), 20), 20, 8,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        EXPECT_EQ(usedTagLength(c.buffer.data(), c.size), c.expected);
        EXPECT_EQ(traceLogTest::captured(), c.log);
    }
    EXPECT_EQ(usedTagLength(nullptr, 2028), -1);
}

TEST(SplitConfig, RoutesEachPartByItsFamily) {
    struct Case {
        const char* name;
        Bytes blob;
        bool loads;
        Bytes part1, part2, part3;  // empty: all zero
        Bytes variable;             // empty: none
    };
    const Bytes full1 = padded(ContainerBuilder(0x000E0F02).tag(7, countingBytes(2016)).end().bytes());
    const Bytes full2 = padded(ContainerBuilder(0x08000110).tag(7, countingBytes(2016)).end().bytes());
    const Bytes tooLong = ContainerBuilder(0x000E0F02).tag(7, countingBytes(2017)).end().bytes();
    const Bytes oldB0 = ContainerBuilder(0xB0C20F0B).end().bytes();
    const Bytes bigVariable = ContainerBuilder(0x02000001).longTag(7, countingBytes(40000)).end().bytes();
    const std::vector<Case> cases = {
        {"2028-byte container of family 0x000E", full1, true, full1, {}, {}, {}},
        {"2028-byte container of family 0x0800", full2, true, {}, full2, {}, {}},
        {"2029-byte container", padded(full1, 2029), false, {}, {}, {}, {}},
        {"three parts", embedded({kPart1, kPart2, kPart3}), true, kPart1, kPart2, kPart3, {}},
        {"four parts in another order", embedded({kVariable, kPart3, kPart2, kPart1}), true, kPart1, kPart2, kPart3,
         kVariable},
        {"variable part beyond 2028 bytes", embedded({kPart1, bigVariable}), true, kPart1, {}, {}, bigVariable},
        {"part of 0xB0 family", embedded({oldB0}), true, oldB0, {}, {}, {}},
        {"later part of a kind wins", embedded({kPart1, oldB0}), true, oldB0, {}, {}, {}},
        {"family 0x0001 with top byte 0", embedded({ContainerBuilder(0x00010001).end().bytes()}), true,
         ContainerBuilder(0x00010001).end().bytes(), {}, {}, {}},
        {"skipped: second byte 0", embedded({ContainerBuilder(0x00000F02).end().bytes()}), true, {}, {}, {}, {}},
        {"skipped: unknown family", embedded({ContainerBuilder(0x10000001).end().bytes()}), true, {}, {}, {}, {}},
        {"skipped: too long for a part", embedded({tooLong, kPart2}), true, {}, kPart2, {}, {}},
        {"skipped: empty and 3-byte parts", embedded({{}, {0, 0x0E, 0x0F}, kPart3}), true, {}, {}, kPart3, {}},
        {"tag 16 without part index", ContainerBuilder(0x000E0F02).tag(16, {}).end().bytes(), false, {}, {}, {}, {}},
        {"parts before the failure stay",
         ContainerBuilder(0x000E0F02).tag(16, [] {
             Bytes p = {0};
             p.insert(p.end(), kPart2.begin(), kPart2.end());
             return p;
         }()).tag(16, {}).end().bytes(),
         false, {}, kPart2, {}, {}},
        {"no version word", {0, 0, 0}, false, {}, {}, {}, {}},
        {"other outer tags are passed over", ContainerBuilder(0x000E0F02).tag(9, {1}).tag(16, [] {
             Bytes p = {0};
             p.insert(p.end(), kPart1.begin(), kPart1.end());
             return p;
         }()).end().bytes(),
         true, kPart1, {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVSplitConfig split;
        split.part3.buffer[100] = 0xAA;  // load starts from empty parts
        EXPECT_EQ(split.load(c.blob.data(), static_cast<std::uint32_t>(c.blob.size())), c.loads);
        EXPECT_EQ(partBytes(split.part1), padded(c.part1));
        EXPECT_EQ(partBytes(split.part2), padded(c.part2));
        EXPECT_EQ(partBytes(split.part3), padded(c.part3));
        if (c.variable.empty()) {
            EXPECT_EQ(split.variablePart, nullptr);
        } else {
            ASSERT_NE(split.variablePart, nullptr);
            EXPECT_EQ(Bytes(split.variablePart->buffer, split.variablePart->buffer + split.variablePart->size),
                      c.variable);
        }
    }
}

TEST(SplitConfig, VersionCloneAndClear) {
    const Bytes blob = embedded({kPart2, kVariable});
    C_KIVSplitConfig split(blob.data(), static_cast<std::uint32_t>(blob.size()));
    EXPECT_TRUE(split.loaded());
    EXPECT_EQ(split.getVersion(), 0x08000110u);
    std::memcpy(split.part1.buffer, kPart1.data(), kPart1.size());
    EXPECT_EQ(split.getVersion(), 0x000E0F02u);

    C_KIVSplitConfig* copy = split.clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(partBytes(copy->part1), partBytes(split.part1));
    EXPECT_EQ(partBytes(copy->part2), partBytes(split.part2));
    ASSERT_NE(copy->variablePart, nullptr);
    EXPECT_NE(copy->variablePart->buffer, split.variablePart->buffer);
    EXPECT_EQ(copy->variablePart->getVersion(), 0x02000003u);
    destroyKIVConfiguration(copy);

    split.clear();
    EXPECT_EQ(split.variablePart, nullptr);
    EXPECT_EQ(split.getVersion(), 0u);
    EXPECT_EQ(partBytes(split.part1), padded({}));
}

struct JoinCase {
    const char* name;
    Bytes part1, part2, part3;  // empty: absent (null)
    const Bytes* variable;      // null: none
    Bytes blob;
    std::uint32_t capacity;
};

C_KIVContainer containerOf(const Bytes& bytes) {
    C_KIVContainer part;
    if (!bytes.empty()) {
        std::memcpy(part.buffer, bytes.data(), bytes.size() < KIVConfigPartSize ? bytes.size() : KIVConfigPartSize);
    }
    return part;
}

TEST(CompoundConfig, JoinsEveryPartPresent) {
    const Bytes longVariable = ContainerBuilder(0x02000001).longTag(7, countingBytes(0x8000 - 14)).end().bytes();
    const Bytes shortVariable = ContainerBuilder(0x02000001).tag(7, countingBytes(0x8000 - 13)).end().bytes();
    // Part 1 whose tags fill its 2028 bytes: no room for an end tag.
    const Bytes fullPart1 = ContainerBuilder(0x000E0F02).tag(7, countingBytes(2020)).bytes();
    const Bytes brokenPart1 = padded(ContainerBuilder(0x000E0F02).tag(7, {1}).raw({0, 8, 0x7F, 0xFF}).bytes());
    const Bytes variable = kVariable;
    const Bytes variableUsed(kVariable.begin(), kVariable.end() - 2);
    auto withLongTag = [](Bytes blob, const Bytes& variablePart) {
        // The outer container's last tag 16 in the 4-byte length form.
        Bytes tail = {0x00, 0x10};
        const std::uint32_t n = static_cast<std::uint32_t>(variablePart.size()) + 1;
        for (int shift = 24; shift >= 0; shift -= 8) tail.push_back(static_cast<std::uint8_t>((n | 0x80000000u) >> shift));
        tail.push_back(0);
        tail.insert(tail.end(), variablePart.begin(), variablePart.end());
        blob.insert(blob.end() - 4, tail.begin(), tail.end());
        return blob;
    };
    const std::vector<JoinCase> cases = {
        {"parts 1, 2 and 3", kPart1, kPart2, kPart3, nullptr, embedded({kPart1, kPart2, kPart3}),
         static_cast<std::uint32_t>(kPart1.size() - 4 + 17 + kPart2.size() - 4 + 9 + kPart3.size() - 4 + 9)},
        {"all four", kPart1, kPart2, kPart3, &variable, embedded({kPart1, kPart2, kPart3, variableUsed}),
         static_cast<std::uint32_t>(embedded({kPart1, kPart2, kPart3, variableUsed}).size())},
        {"part 1 alone", kPart1, {}, {}, nullptr, kPart1, KIVConfigPartSize},
        {"variable part alone", {}, {}, {}, &variable, variableUsed, static_cast<std::uint32_t>(variableUsed.size())},
        {"part 1 and the variable part", kPart1, {}, {}, &variable, embedded({kPart1, variableUsed}),
         static_cast<std::uint32_t>(embedded({kPart1, variableUsed}).size())},
        {"parts 2 and 3 without part 1", {}, kPart2, kPart3, nullptr, embedded({kPart2, kPart3}, 0x08000110),
         static_cast<std::uint32_t>(embedded({kPart2, kPart3}).size())},
        {"part 3 alone", {}, {}, kPart3, nullptr, embedded({kPart3}, 0x04000001),
         static_cast<std::uint32_t>(embedded({kPart3}).size())},
        {"first 8 bytes zero count as absent", padded({0, 0, 0, 0, 0, 0, 0, 0, 5}), {}, {}, nullptr, {}, 8},
        {"nothing", {}, {}, {}, nullptr, {}, 8},
        {"variable part of 0x7FFF used bytes takes the long form", kPart1, kPart2, {}, &shortVariable,
         withLongTag(embedded({kPart1, kPart2}), shortVariable),
         static_cast<std::uint32_t>(kPart1.size() - 4 + 17 + kPart2.size() - 4 + 9 + shortVariable.size() + 7)},
        {"variable part of 0x8000 used bytes", kPart1, kPart2, {}, &longVariable,
         withLongTag(embedded({kPart1, kPart2}), longVariable),
         static_cast<std::uint32_t>(kPart1.size() - 4 + 17 + kPart2.size() - 4 + 9 + longVariable.size() + 7)},
        {"part that fills its buffer", fullPart1, kPart2, {}, nullptr, embedded({fullPart1, kPart2}),
         static_cast<std::uint32_t>(embedded({fullPart1, kPart2}).size())},
        {"part that does not measure joins as its version word", brokenPart1, kPart2, {}, nullptr,
         embedded({ContainerBuilder(0x000E0F02).end().bytes(), kPart2}),
         static_cast<std::uint32_t>(embedded({ContainerBuilder(0x000E0F02).end().bytes(), kPart2}).size())},
    };
    ASSERT_EQ(shortVariable.size(), 0x7FFFu);
    ASSERT_EQ(longVariable.size(), 0x8000u);
    for (const JoinCase& c : cases) {
        SCOPED_TRACE(c.name);
        const C_KIVContainer p1 = containerOf(c.part1);
        const C_KIVContainer p2 = containerOf(c.part2);
        const C_KIVContainer p3 = containerOf(c.part3);
        C_KIVVContainer* v = c.variable != nullptr
                                 ? C_KIVVContainer::create(c.variable->data(), c.variable->size())
                                 : nullptr;
        C_KIVCompoundConfig joined(c.part1.empty() ? nullptr : &p1, c.part2.empty() ? nullptr : &p2,
                                   c.part3.empty() ? nullptr : &p3, v);
        ASSERT_NE(joined.data, nullptr);
        EXPECT_EQ(Bytes(joined.data, joined.data + joined.length), c.blob);
        EXPECT_EQ(joined.capacity, c.capacity);
        EXPECT_EQ(Bytes(joined.data + joined.length, joined.data + joined.capacity),
                  Bytes(joined.capacity - joined.length, 0));
        EXPECT_EQ(joined.getVersion(), 0u);
        destroyKIVConfiguration(v);
    }
}

TEST(CompoundConfig, SplitThenJoinGivesTheBlobBack) {
    const Bytes fullPart1 = ContainerBuilder(0x000E0F02).tag(7, countingBytes(2020)).bytes();
    const Bytes variableUsed(kVariable.begin(), kVariable.end() - 2);
    // A part 1 that holds a tag 16 of its own keeps its level of nesting.
    Bytes nested = {0};
    nested.insert(nested.end(), kPart3.begin(), kPart3.end());
    const Bytes part1WithTag16 = ContainerBuilder(0x000E0F02).tag(35, {1}).tag(16, nested).end().bytes();
    const std::vector<Bytes> blobs = {
        embedded({part1WithTag16}),
        embedded({part1WithTag16, kPart2}),
        embedded({kPart1, kPart2, kPart3}),
        embedded({kPart1, kPart2, kPart3, variableUsed}),
        embedded({kPart1, kPart3}),
        embedded({fullPart1, kPart2}),
        embedded({kPart2, kPart3}, 0x08000110),
        kPart1,
    };
    for (const Bytes& blob : blobs) {
        C_KIVSplitConfig split;
        ASSERT_TRUE(split.load(blob.data(), static_cast<std::uint32_t>(blob.size())));
        C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(split);
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(Bytes(joined->data, joined->data + joined->length), blob);
        C_KIVCompoundConfig* copy = joined->clone();
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(Bytes(copy->data, copy->data + copy->capacity), Bytes(joined->data, joined->data + joined->capacity));
        EXPECT_EQ(copy->length, joined->length);
        copy->clear();
        EXPECT_EQ(copy->length, 0u);
        EXPECT_EQ(Bytes(copy->data, copy->data + copy->capacity), Bytes(copy->capacity, 0));
        destroyKIVConfiguration(copy);
        destroyKIVConfiguration(joined);
    }
}

TEST(CompoundConfig, VariablePartLength) {
    struct Case {
        const char* name;
        Bytes bytes;
        std::uint64_t expected;
    };
    const std::vector<Case> cases = {
        {"up to the end tag", kVariable, kVariable.size() - 2},
        {"the first tag of length 0 ends it", ContainerBuilder(0x02000001).tag(5, {}).tag(6, {1}).bytes(), 8},
        {"no end tag", ContainerBuilder(0x02000001).tag(5, {1, 2}).bytes(), 10},
        {"payload past the end", ContainerBuilder(0x02000001).raw({0, 5, 0, 9, 1}).bytes(), 9},
        {"header cut short", ContainerBuilder(0x02000001).tag(5, {1}).raw({0, 5}).bytes(), 11},
        {"fewer than 4 bytes", {2, 0, 0}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_KIVVContainer* part = C_KIVVContainer::create(c.bytes.data(), c.bytes.size());
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(C_KIVCompoundConfig::variablePartLength(*part), c.expected);
        destroyKIVConfiguration(part);
    }
}

TEST(ConfigView, ForwardsAndClonesWhatItHolds) {
    const Bytes blob = embedded({kPart1, kPart2, kVariable});
    C_KIVSplitConfig split(blob.data(), static_cast<std::uint32_t>(blob.size()));
    C_KIVConfigChameleon view(&split);
    EXPECT_EQ(view.getVersion(), 0x000E0F02u);
    EXPECT_EQ(view.current(), &split);

    C_KIVConfigChameleon* copy = view.clone();
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy->split(), nullptr);
    EXPECT_NE(copy->split(), &split);
    EXPECT_EQ(copy->current(), copy->split());
    EXPECT_EQ(partBytes(copy->split()->part2), partBytes(split.part2));

    copy->adoptCompound(C_KIVCompoundConfig::create(*copy->split()));
    ASSERT_NE(copy->compound(), nullptr);
    EXPECT_EQ(copy->getVersion(), 0u);  // through the joined form
    C_KIVConfigChameleon* second = copy->clone();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->current(), second->compound());
    EXPECT_NE(second->split(), copy->split());
    destroyKIVConfiguration(second);
    destroyKIVConfiguration(copy);

    view.clear();
    EXPECT_EQ(split.getVersion(), 0u);
    EXPECT_EQ(split.variablePart, nullptr);
    C_KIVConfigChameleon empty;
    EXPECT_EQ(empty.getVersion(), 0u);
    empty.clear();
}

TEST(SplitConfig, AllocatingOperationsUnderFailingAllocations) {
    const Bytes blob = embedded({kPart1, kPart2, kVariable});
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVSplitConfig split;
        std::memcpy(split.part3.buffer, kPart3.data(), kPart3.size());
        if (split.load(blob.data(), static_cast<std::uint32_t>(blob.size()))) return true;
        // The parts before the variable one are filled, the variable part missing.
        EXPECT_EQ(split.variablePart, nullptr);
        EXPECT_EQ(partBytes(split.part1), padded(kPart1));
        EXPECT_EQ(partBytes(split.part3), padded({}));
        return false;
    }));
    C_KIVSplitConfig split(blob.data(), static_cast<std::uint32_t>(blob.size()));
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(split);
        if (joined == nullptr) return false;
        C_KIVCompoundConfig* copy = joined->clone();
        destroyKIVConfiguration(joined);
        if (copy == nullptr) return false;
        destroyKIVConfiguration(copy);
        return true;
    }));
    C_KIVConfigChameleon view(&split);
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVConfigChameleon* copy = view.clone();
        if (copy == nullptr) return false;
        C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(*copy->split());
        if (joined == nullptr) {
            destroyKIVConfiguration(copy);
            return false;
        }
        copy->adoptCompound(joined);
        C_KIVConfigChameleon* second = copy->clone();
        destroyKIVConfiguration(copy);
        if (second == nullptr) return false;
        const bool whole = second->compound() != nullptr && second->split() != nullptr &&
                           second->split()->variablePart != nullptr;
        destroyKIVConfiguration(second);
        return whole;
    }));
    C_KIVContainer part = containerOf(kPart1);
    EXPECT_TRUE(oom::sweep([&] {
        C_KIVContainer* copy = part.clone();
        if (copy == nullptr) return false;
        const bool same = partBytes(*copy) == partBytes(part);
        destroyKIVConfiguration(copy);
        return same;
    }));
}

// The merger: a held configuration and a donor of the same version.
class Merger : public testing::Test {
protected:
    static Bytes tagsOf(const C_KIVContainer& part) {
        const std::int32_t used = usedTagLength(part.buffer, KIVConfigPartSize);
        return Bytes(part.buffer, part.buffer + (used < 0 ? 0 : used));
    }
    void load(C_KIVSplitConfig& split, const std::vector<Bytes>& parts) {
        const Bytes blob = embedded(parts);
        ASSERT_TRUE(split.load(blob.data(), static_cast<std::uint32_t>(blob.size())));
    }

    C_KIVConfigMerger merger;
    C_KIVSplitConfig held;
    C_KIVSplitConfig donor;
};

TEST_F(Merger, ReplacesExactlyTheTagsOfTheGroupsAsked) {
    // Held part 1: tags of groups 1 (18), 2 (2), 4 (36) and none (50, 99);
    // part 2 of group 2 (17) and the shared tag 24; no part 3.
    load(held, {ContainerBuilder(0x000E0F02).tag(18, {1}).tag(50, {2}).tag(2, {3}).tag(36, {4}).tag(99, {5}).end().bytes(),
                ContainerBuilder(0x08000110).tag(17, {6}).tag(24, {7, 7}).end().bytes()});
    load(donor, {ContainerBuilder(0x000E0F02).tag(36, {14}).tag(18, {11}).tag(73, {12}).tag(2, {13}).tag(99, {15}).end().bytes(),
                 ContainerBuilder(0x08000110).tag(24, {17, 17}).tag(17, {16}).end().bytes(),
                 ContainerBuilder(0x04000001).tag(92, {18}).tag(50, {19}).end().bytes()});
    struct Case {
        std::uint32_t groups;
        Bytes part1, part2, part3;
    };
    const std::vector<Case> cases = {
        {0, tagsOf(held.part1), tagsOf(held.part2), {}},
        {1,
         ContainerBuilder(0x000E0F02).tag(50, {2}).tag(2, {3}).tag(36, {4}).tag(99, {5}).tag(18, {11}).tag(73, {12}).bytes(),
         tagsOf(held.part2), ContainerBuilder(0x04000001).bytes()},
        {2, ContainerBuilder(0x000E0F02).tag(18, {1}).tag(50, {2}).tag(36, {4}).tag(99, {5}).tag(2, {13}).bytes(),
         ContainerBuilder(0x08000110).tag(24, {17, 17}).tag(17, {16}).bytes(), ContainerBuilder(0x04000001).bytes()},
        {4, ContainerBuilder(0x000E0F02).tag(18, {1}).tag(50, {2}).tag(2, {3}).tag(99, {5}).tag(36, {14}).bytes(),
         ContainerBuilder(0x08000110).tag(17, {6}).tag(24, {17, 17}).bytes(),
         ContainerBuilder(0x04000001).tag(92, {18}).bytes()},
        {7, ContainerBuilder(0x000E0F02).tag(50, {2}).tag(99, {5}).tag(18, {11}).tag(73, {12}).tag(2, {13}).tag(36, {14}).bytes(),
         ContainerBuilder(0x08000110).tag(17, {16}).tag(24, {17, 17}).bytes(),
         ContainerBuilder(0x04000001).tag(92, {18}).bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.groups);
        C_KIVSplitConfig* target = held.clone();
        ASSERT_NE(target, nullptr);
        C_KIVConfigChameleon destination(target);
        const C_KIVConfigChameleon source(&donor);
        EXPECT_TRUE(merger.merge(destination, source, c.groups));
        EXPECT_EQ(tagsOf(target->part1), c.part1);
        EXPECT_EQ(tagsOf(target->part2), c.part2);
        EXPECT_EQ(tagsOf(target->part3), c.part3.empty() ? Bytes(4, 0) : c.part3);
        // Nothing behind the end tag.
        EXPECT_EQ(Bytes(target->part1.buffer + c.part1.size(), target->part1.buffer + KIVConfigPartSize),
                  Bytes(KIVConfigPartSize - c.part1.size(), 0));
        destroyKIVConfiguration(target);
    }
}

TEST_F(Merger, FailsWithoutChangeOnDifferentVersionsOrNoRoom) {
    load(held, {ContainerBuilder(0x000E0F02).tag(18, {1}).tag(99, countingBytes(1990)).end().bytes()});
    load(donor, {ContainerBuilder(0x000E0F02).tag(18, {2, 2}).tag(36, countingBytes(30)).end().bytes(),
                 ContainerBuilder(0x08000110).tag(17, {6}).end().bytes()});
    const Bytes before1 = partBytes(held.part1);
    C_KIVConfigChameleon destination(&held);
    const C_KIVConfigChameleon source(&donor);
    // Groups 1 and 2 fit, group 4's tag 36 does not: nothing changes.
    EXPECT_FALSE(merger.merge(destination, source, 7));
    EXPECT_EQ(partBytes(held.part1), before1);
    EXPECT_EQ(partBytes(held.part2), padded({}));
    EXPECT_FALSE(merger.mergeGroup4(destination, source));
    EXPECT_EQ(partBytes(held.part1), before1);
    EXPECT_TRUE(merger.merge(destination, source, 3));
    EXPECT_EQ(tagsOf(held.part1), ContainerBuilder(0x000E0F02).tag(99, countingBytes(1990)).tag(18, {2, 2}).bytes());
    // Part 2 of version 0 takes the donor's version word.
    EXPECT_EQ(tagsOf(held.part2), ContainerBuilder(0x08000110).tag(17, {6}).bytes());

    C_KIVSplitConfig other;
    load(other, {ContainerBuilder(0x000E0F01).tag(18, {9}).end().bytes()});
    const C_KIVConfigChameleon older(&other);
    const Bytes heldNow = partBytes(held.part1);
    EXPECT_FALSE(merger.merge(destination, older, 0));
    EXPECT_FALSE(merger.mergeGroup4(destination, older));
    EXPECT_EQ(partBytes(held.part1), heldNow);
    C_KIVConfigChameleon noSplit;
    EXPECT_FALSE(merger.mergeGroup2(noSplit, C_KIVConfigChameleon()));
}

TEST(MergeGroups, ListTheTagsInTheirOrder) {
    std::uint32_t count;
    const std::uint16_t* tags = kivConfigMergeGroupTags(KIVConfigMergeGroup1, count);
    EXPECT_EQ(std::vector<std::uint16_t>(tags, tags + count), (std::vector<std::uint16_t>{1, 18, 73, 78, 84, 49}));
    tags = kivConfigMergeGroupTags(KIVConfigMergeGroup2, count);
    EXPECT_EQ(count, 20u);
    EXPECT_EQ(tags[9], 4096);
    tags = kivConfigMergeGroupTags(KIVConfigMergeGroup4, count);
    EXPECT_EQ(count, 43u);
    EXPECT_EQ(tags[34], 0xFF10);
    EXPECT_EQ(tags[42], 272);
    EXPECT_EQ(kivConfigMergeGroupTags(8, count), nullptr);
    EXPECT_EQ(count, 0u);
}

}  // namespace
