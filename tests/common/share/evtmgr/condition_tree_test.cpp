/*
 * Checks the nodes of event conditions: comparisons, arithmetic, ranges, boolean operators and
 * event attributes, plus the number casts and scaling they build on. Nodes are built on the stack
 * over pointers to their operands and then evaluated with up to two events, which are null where
 * the node does not read them. Number nodes leave raw bits in value, to be read according to
 * basicType, with a separate invalid flag; condition nodes return 0 or 1. Results are therefore
 * compared as bits, and most tests run through a table whose row name appears in a failure.
 * Messages are checked through the captured trace log, which is shared state.
 */
#include "common/share/evtmgr/condition_tree.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/foundation/trace_log_testing.h"

namespace {

C_TypedNumber u(std::uint32_t v) { return C_TypedNumber::ofUnsigned(v); }
C_TypedNumber s(std::int32_t v) { return C_TypedNumber::ofSigned(v); }
C_TypedNumber f(float v) { return C_TypedNumber::ofFloat(v); }
C_TypedNumber angle(float v) { return C_TypedNumber::ofFloat(v, kTypeAngle); }
// A symbolic number carries its meaning in the type alone. It gets a concrete value when cast: the
// symbolic maximum becomes 4294967295 as unsigned but 2147483647 as signed.
C_TypedNumber sym(std::uint32_t t) { return C_TypedNumber::symbol(t); }

// A number node whose value and validity the test sets.
struct SetNumber : C_NumNode {
    SetNumber(C_TypedNumber n, bool bad = false) {
        basicType = n.type;
        value = n.bits;
        invalid = bad ? 1 : 0;
    }
    // Leaves value and invalid as the constructor set them, so a node under test sees the chosen
    // operand however often it evaluates it.
    void evaluate(C_Event*, C_Event*) override { ++evaluations; }
    int evaluations = 0;
};

// A condition that counts its evaluations.
struct CountingCond : C_CondNode {
    explicit CountingCond(int answer) : answer(answer) {}
    int evaluate(C_Event*, C_Event*) override {
        ++calls;
        return answer;
    }
    int answer;
    int calls = 0;
};

// The trace log outlives a single test, so it is reset and captured before each one and reset
// again afterwards. Otherwise a message from one test could break the exact log comparisons of the
// next.
class ConditionTreeTest : public testing::Test {
protected:
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
    }
    void TearDown() override { traceLogTest::reset(); }
};

// Two integers compare by their bits, so signed -1 equals 4294967295. Against a float, the integer
// side is read as unsigned and converted: 0xFFFFFFFF rounds to 4294967296.0f and matches. With an
// invalid operand both nodes answer 0, so unequal is not simply the negation of equal.
TEST_F(ConditionTreeTest, Comparisons) {
    const float nan = std::nanf("");
    struct Case {
        const char* name;
        C_TypedNumber left, right;
        bool leftInvalid, rightInvalid;
        int equal, unequal;
    };
    const Case cases[] = {
        {"unsigned 3 == float 3.0", u(3), f(3.0f), false, false, 1, 0},
        {"signed -1 == unsigned max (bits)", s(-1), u(4294967295u), false, false, 1, 0},
        {"object id against unsigned", {kTypeObjectId, 7}, u(7), false, false, 1, 0},
        {"integer side read as unsigned", u(0xFFFFFFFFu), f(4294967296.0f), false, false, 1, 0},
        {"floats differ", f(1.5f), f(2.5f), false, false, 0, 1},
        {"angle and float", angle(90.0f), f(90.0f), false, false, 1, 0},
        {"NaN is unequal to itself", f(nan), f(nan), false, false, 0, 1},
        {"NaN against integer", u(0), f(nan), false, false, 0, 1},
        {"invalid left", u(3), u(3), true, false, 0, 0},
        {"invalid right", u(3), u(4), false, true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNumber l(c.left, c.leftInvalid), r(c.right, c.rightInvalid);
        C_EqualCondNode eq(&l, &r);
        C_UnequalCondNode ne(&l, &r);
        EXPECT_EQ(eq.evaluate(nullptr, nullptr), c.equal);
        EXPECT_EQ(ne.evaluate(nullptr, nullptr), c.unequal);
        // The equal and the unequal node share this operand, and each evaluates it once.
        EXPECT_EQ(l.evaluations, 2);
    }
}

// Two float or angle operands give a float result; any other pair is computed as unsigned, with a
// float operand first truncated toward zero. For example, -2.5 becomes -2, or 0xFFFFFFFE, and
// adding 5 wraps to 3. Subtraction does not wrap: 2 - 5 gives 0, while two floats may go negative.
// Angles are not brought back below 360, so 350 + 20 stays 370.
TEST_F(ConditionTreeTest, Arithmetic) {
    struct Case {
        const char* name;
        C_TypedNumber left, right;
        std::uint32_t sumType;
        C_TypedNumber sum, difference;
    };
    const Case cases[] = {
        {"unsigned", u(2), u(5), kTypeUnsigned, u(7), u(0)},
        {"unsigned, left larger", u(9), u(5), kTypeUnsigned, u(14), u(4)},
        {"floats", f(2.0f), f(5.0f), kTypeFloat, f(7.0f), f(-3.0f)},
        {"angle counts as float", angle(350.0f), f(20.0f), kTypeFloat, f(370.0f), f(330.0f)},
        {"one float truncated", u(5), f(2.9f), kTypeUnsigned, u(7), u(3)},
        {"negative float truncated toward zero", f(-2.5f), u(5), kTypeUnsigned, u(3), u(0xFFFFFFFEu - 5)},
        {"integer sum wraps", u(0xFFFFFFFFu), u(2), kTypeUnsigned, u(1), u(0xFFFFFFFDu)},
        {"signed bits", s(-1), s(1), kTypeUnsigned, u(0), u(0xFFFFFFFEu)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetNumber l(c.left), r(c.right);
        C_AddNumExprNode add(&l, &r);
        C_SubtractNumExprNode sub(&l, &r);
        // Checked before evaluate because the result type is already settled when the node is
        // built from its operands' types.
        EXPECT_EQ(add.basicType, c.sumType);
        add.evaluate(nullptr, nullptr);
        sub.evaluate(nullptr, nullptr);
        EXPECT_EQ(add.value, c.sum.bits);
        EXPECT_EQ(sub.value, c.difference.bits);
        EXPECT_FALSE(add.isInvalid());
    }
    // Operands' invalid flags do not reach the result.
    SetNumber bad(u(4), true), good(u(1));
    C_AddNumExprNode add(&bad, &good);
    add.evaluate(nullptr, nullptr);
    EXPECT_FALSE(add.isInvalid());
    EXPECT_EQ(add.value, 5u);
}

// Casting to an integer type truncates a float toward zero and saturates at the limits of the
// target, so -5.0 becomes 0 as unsigned and 1e20 becomes 4294967295. Casting between signed and
// unsigned keeps the bits. An integer cast to float is converted according to its own signedness,
// and 4294967295 rounds up to 4294967296.0f.
TEST_F(ConditionTreeTest, CastNumber) {
    struct Case {
        const char* name;
        C_TypedNumber in;
        std::uint32_t type;
        C_TypedNumber out;
    };
    const Case cases[] = {
        {"max as unsigned", sym(kTypeSymbolicMax), kTypeUnsigned, u(4294967295u)},
        {"max as signed", sym(kTypeSymbolicMax), kTypeSigned, s(2147483647)},
        {"max as float", sym(kTypeSymbolicMax), kTypeFloat, f(FLT_MAX)},
        {"min as unsigned", sym(kTypeSymbolicMin), kTypeUnsigned, u(0)},
        {"min as signed", sym(kTypeSymbolicMin), kTypeSigned, s(-2147483647 - 1)},
        {"min as angle", sym(kTypeSymbolicMin), kTypeAngle, angle(-FLT_MAX)},
        {"float truncates toward zero", f(-2.75f), kTypeSigned, s(-2)},
        {"float to unsigned", f(7.9f), kTypeUnsigned, u(7)},
        {"float saturates high", f(1e20f), kTypeUnsigned, u(4294967295u)},
        {"negative float saturates at 0", f(-5.0f), kTypeUnsigned, u(0)},
        {"float saturates signed", f(-1e20f), kTypeSigned, s(-2147483647 - 1)},
        {"unsigned to float as unsigned", u(4294967295u), kTypeFloat, f(4294967296.0f)},
        {"signed to float as signed", s(-3), kTypeFloat, f(-3.0f)},
        {"bits kept between 1 and 2", s(-1), kTypeUnsigned, u(0xFFFFFFFFu)},
        {"float and angle unchanged", f(12.5f), kTypeAngle, angle(12.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        C_TypedNumber n = c.in;
        castNumber(n, c.type);
        EXPECT_EQ(n.type, c.out.type);
        EXPECT_EQ(n.bits, c.out.bits);
    }
    // None of the casts in the table may write a message; the next cast is the one that does.
    EXPECT_EQ(traceLogTest::captured(), "");
    C_TypedNumber n = u(42);
    // A target type that the cast does not handle is reported, yet the number still takes on that
    // type and keeps its bits.
    castNumber(n, kTypeObjectId);
    EXPECT_EQ(n.type, kTypeObjectId);
    EXPECT_EQ(n.bits, 42u);
    EXPECT_EQ(traceLogTest::captured(), "unknown\tbasic\ttype 5 in function castNumber!\n");
}

// Multiplies by 90000 and casts to unsigned, so 1.5 becomes 135000. The row 47721 gives
// 4294890000, close to the 32-bit limit. Floats of that size are 256 apart and this product is not
// a multiple of 256, so a product rounded to single precision would fail here. Symbolic limits go
// straight to the limits of the target type and are not scaled.
TEST_F(ConditionTreeTest, ScaleNumberTurnsSecondsIntoTicks) {
    struct Case {
        C_TypedNumber in;
        std::uint32_t ticks;
    };
    const Case cases[] = {{u(2), 180000}, {f(1.5f), 135000}, {s(3), 270000}, {u(47721), 4294890000u},
                          {sym(kTypeSymbolicMax), 4294967295u}, {sym(kTypeSymbolicMin), 0}};
    for (const Case& c : cases) {
        C_TypedNumber n = c.in;
        scaleNumber(n, kTypeUnsigned, 90000.0f);
        EXPECT_EQ(n.type, kTypeUnsigned);
        EXPECT_EQ(n.bits, c.ticks);
    }
}

TEST_F(ConditionTreeTest, AttributeBasicTypes) {
    for (std::uint32_t id = 0; id < 20; ++id) {
        // Id 0 is an angle, ids 6, 12 and those above 14 have no type, and the others are floats.
        // The loop runs on to 19 so that ids past the last defined one are covered too.
        const std::uint32_t expected = id == 0 ? kTypeAngle : (id == 6 || id == 12 || id > 14) ? kTypeInvalid : kTypeFloat;
        EXPECT_EQ(attributeBasicType(id), expected) << id;
    }
}

// Both bounds are inclusive and are first cast to the type of the value, so for an unsigned value
// 1.9 to 2.1 means 1 to 2. Angle bounds are brought into one turn: 350 to 370 becomes 350 to 10,
// which then accepts 355 and 5 but not 180. The value itself is not brought into the turn. 365 is
// logged and compared as it is, so it misses 0 to 10, while -5 is logged but still passes as being
// below 10.
TEST_F(ConditionTreeTest, Within) {
    struct Case {
        const char* name;
        C_TypedNumber value;
        C_TypedRange range;
        int result;
        const char* log;
    };
    const Case cases[] = {
        {"unsigned inside", u(5), {u(1), u(5)}, 1, ""},
        {"unsigned below", u(0), {u(1), u(5)}, 0, ""},
        {"unsigned with open upper bound", u(4000000000u), {u(1), sym(kTypeSymbolicMax)}, 1, ""},
        {"float bounds truncated to unsigned", u(2), {f(1.9f), f(2.1f)}, 1, ""},
        {"float bounds truncated: below", u(0), {f(1.9f), f(2.1f)}, 0, ""},
        {"float inside", f(0.5f), {f(0.25f), u(1)}, 1, ""},
        {"float above", f(1.5f), {f(0.25f), u(1)}, 0, ""},
        {"angle wraps: 355", angle(355.0f), {angle(350.0f), angle(370.0f)}, 1, ""},
        {"angle wraps: 5", angle(5.0f), {angle(350.0f), angle(370.0f)}, 1, ""},
        {"angle wraps: 180", angle(180.0f), {angle(350.0f), angle(370.0f)}, 0, ""},
        {"angle bounds normalised", angle(5.0f), {angle(-10.0f), angle(10.0f)}, 1, ""},
        {"angle bounds normalised from above", angle(15.0f), {angle(730.0f), angle(740.0f)}, 1, ""},
        {"angle out of range still evaluated", angle(365.0f), {angle(0.0f), angle(10.0f)}, 0,
         "WithinNode\t: GetAngle out\tof\trange! 365.000000\n"},
        {"negative angle", angle(-5.0f), {angle(350.0f), angle(370.0f)}, 1,
         "WithinNode\t: GetAngle out\tof\trange! -5.000000\n"},
        {"signed unhandled", s(3), {s(1), s(5)}, 0, "WithinNode\t: unhandled\treturn type!\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row compares the whole captured log, so text from the previous row has to go first.
        traceLogTest::reset();
        traceLogTest::capture();
        SetNumber n(c.value);
        C_WithinNode within(&n, c.range);
        EXPECT_EQ(within.evaluate(nullptr, nullptr), c.result);
        EXPECT_EQ(traceLogTest::captured(), c.log);
    }
    // The value 3 lies inside 0 to 9, so the 0 comes from the invalid flag alone.
    SetNumber bad(u(3), true);
    C_WithinNode within(&bad, {u(0), u(9)});
    EXPECT_EQ(within.evaluate(nullptr, nullptr), 0);
}

// The call counts show the short circuit: "and" evaluates its right side only after a true left
// side, "or" only after a false one. In the row 1, 0 the "and" calls its right side once and the
// "or" does not call it at all.
TEST_F(ConditionTreeTest, BooleanNodesStopAsSoonAsTheAnswerIsKnown) {
    struct Case {
        int left, right;
        int andResult, orResult;
        int andRightCalls, orRightCalls;
    };
    const Case cases[] = {{0, 0, 0, 0, 0, 1}, {0, 1, 0, 1, 0, 1}, {1, 0, 0, 1, 1, 0}, {1, 1, 1, 1, 1, 0}};
    for (const Case& c : cases) {
        // The two operators get separate operands because the counters add up over the life of a
        // node.
        CountingCond l1(c.left), r1(c.right), l2(c.left), r2(c.right);
        C_AndCondNode a(&l1, &r1);
        C_OrCondNode o(&l2, &r2);
        EXPECT_EQ(a.evaluate(nullptr, nullptr), c.andResult);
        EXPECT_EQ(o.evaluate(nullptr, nullptr), c.orResult);
        EXPECT_EQ(r1.calls, c.andRightCalls);
        EXPECT_EQ(r2.calls, c.orRightCalls);
        C_NotCondNode n(&l1);
        EXPECT_EQ(n.evaluate(nullptr, nullptr), c.left == 0 ? 1 : 0);
    }
    // A nonzero constant is reduced to 1, so the node's answer can be compared with 1 directly.
    EXPECT_EQ(C_BoolCondNode(7).evaluate(nullptr, nullptr), 1);
    EXPECT_EQ(C_BoolCondNode(0).evaluate(nullptr, nullptr), 0);
    EXPECT_EQ(C_ConstantExpr(1).evaluate(nullptr, nullptr), 1);
    EXPECT_EQ(C_ConstantExpr(0).evaluate(nullptr, nullptr), 0);
    // The base condition node answers true when nothing overrides evaluate.
    EXPECT_EQ(C_CondNode().evaluate(nullptr, nullptr), 1);
}

// Reference 1 selects the first event and 2 the second; attribute 0 reads objectId and 1 reads
// value. A null event, or one that is not a C_EventKIV, makes the node invalid without a message,
// as the empty log after the loop confirms. An undefined reference or attribute is reported when
// the node is built.
TEST_F(ConditionTreeTest, EventAttributes) {
    C_EventKIV first;
    first.objectId = 11;
    first.value = 12;
    C_EventKIV second;
    second.objectId = 21;
    second.value = 22;
    struct PlainEvent : C_Event {
        C_Event* copyTo(void* m) const override { return ::new (m) PlainEvent(*this); }
    } plain;
    struct Case {
        std::uint32_t reference, attribute;
        C_Event* first;
        C_Event* second;
        bool invalid;
        std::uint32_t value;
    };
    const Case cases[] = {
        {1, 0, &first, &second, false, 11}, {1, 1, &first, &second, false, 12}, {2, 0, &first, &second, false, 21},
        {2, 1, &first, &second, false, 22}, {2, 0, &first, nullptr, true, 0},   {1, 0, &plain, nullptr, true, 0},
    };
    for (const Case& c : cases) {
        C_EventAttributeNode n(c.reference, c.attribute);
        EXPECT_EQ(n.basicType, kTypeObjectId);
        n.evaluate(c.first, c.second);
        EXPECT_EQ(n.isInvalid(), c.invalid);
        // The value of an invalid node is not checked, since it has no meaning to rely on.
        if (!c.invalid) {
            EXPECT_EQ(n.value, c.value);
        }
    }
    EXPECT_EQ(traceLogTest::captured(), "");
    C_EventAttributeNode badReference(3, 0);
    EXPECT_EQ(traceLogTest::captured(), "Error C_EventAttribute: reference is not defined\n");
    // The node stays invalid even though both events are present and of the right class.
    badReference.evaluate(&first, &second);
    EXPECT_TRUE(badReference.isInvalid());
    traceLogTest::reset();
    traceLogTest::capture();
    C_EventAttributeNode badAttribute(1, 2);
    EXPECT_EQ(traceLogTest::captured(), "Error C_EventAttribute: attribute is not defined\n");
    badAttribute.evaluate(&first, &second);
    EXPECT_TRUE(badAttribute.isInvalid());
}

}  // namespace
