/*
 * Evaluates the condition and number nodes and converts typed numbers between basic types. A
 * condition node pulls its operands: evaluation runs down the tree, each number node leaves its
 * result in its own value and invalid fields, and the parent reads those fields right afterwards.
 * Bounds of a within node are converted once, at construction, so evaluation only compares. Since
 * results are stored in the nodes, an operand has to be evaluated with the current events before
 * its value or flag means anything.
 */
#include "common/share/evtmgr/condition_tree.h"

#include <cfloat>
#include <cmath>
#include <limits>

#include "common/foundation/trace_log.h"

namespace {

// A float truncated toward zero and held in [low, high]; NaN gives 0.
std::int64_t truncateSaturated(double v, std::int64_t low, std::int64_t high) {
    // NaN fails both range comparisons below and would reach the integer cast, which is undefined
    // for it. The bounds are likewise tested before the cast, never after. With bounds 0 and
    // 4294967295, -2.7 gives 0 and 3e10 gives 4294967295.
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t <= static_cast<double>(low)) return low;
    if (t >= static_cast<double>(high)) return high;
    return static_cast<std::int64_t>(t);
}

constexpr std::int64_t kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kInt32Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t kUint32Max = std::numeric_limits<std::uint32_t>::max();

// The value as a double, read by its type (integers other than signed are
// unsigned).
double numericValue(const C_TypedNumber& n) {
    // A double holds every 32-bit integer and every float exactly, so nothing is lost before the
    // target type is applied.
    if (isFloatType(n.type)) return n.asFloat();
    if (n.type == kTypeSigned) return n.asSigned();
    return n.bits;
}

// Converts a value already read as a double to the target type.
[[nodiscard]] bool storeAs(C_TypedNumber& n, std::uint32_t type, double v) {
    switch (type) {
    case kTypeUnsigned:
        n.bits = static_cast<std::uint32_t>(truncateSaturated(v, 0, kUint32Max));
        break;
    case kTypeSigned:
        n.bits = static_cast<std::uint32_t>(static_cast<std::int32_t>(truncateSaturated(v, kInt32Min, kInt32Max)));
        break;
    case kTypeFloat:
    case kTypeAngle:
        n.setFloat(static_cast<float>(v));
        break;
    default:
        // Leaves the number untouched, so the caller can still report the target and retag it.
        return false;
    }
    n.type = type;
    return true;
}

[[nodiscard]] bool storeSymbol(C_TypedNumber& n, std::uint32_t type) {
    // Read before the type is overwritten below. The symbol's own bits play no part in the result.
    const bool max = n.type == kTypeSymbolicMax;
    switch (type) {
    case kTypeUnsigned:
        n.bits = max ? 0xFFFFFFFFu : 0u;
        break;
    case kTypeSigned:
        n.bits = max ? 0x7FFFFFFFu : 0x80000000u;
        break;
    case kTypeFloat:
    case kTypeAngle:
        // The lowest float is -FLT_MAX; FLT_MIN would be the smallest positive normal value.
        n.setFloat(max ? FLT_MAX : -FLT_MAX);
        break;
    default:
        return false;
    }
    n.type = type;
    return true;
}

bool isSymbol(std::uint32_t type) { return type == kTypeSymbolicMax || type == kTypeSymbolicMin; }

void unknownTarget(C_TypedNumber& n, std::uint32_t type) {
    if (traceLogEnabled()) traceLogPrintf("unknown\tbasic\ttype %d in function castNumber!\n", static_cast<int>(type));
    // The retagging happens whether or not tracing is on, and the bits keep the pattern of the old
    // type.
    n.type = type;
}

// An operand of integer arithmetic: floats truncated toward zero.
std::uint32_t integerOperand(const C_NumNode* n) {
    if (n == nullptr) return 0;
    if (!isFloatType(n->basicType)) return n->value;
    const float f = std::bit_cast<float>(n->value);
    return static_cast<std::uint32_t>(truncateSaturated(f, kInt32Min, kUint32Max));
}

// Reinterprets the bits without looking at the type, so callers check bothFloat first.
float floatOperand(const C_NumNode* n) { return n == nullptr ? 0.0f : std::bit_cast<float>(n->value); }

bool bothFloat(const C_NumNode* a, const C_NumNode* b) {
    return a != nullptr && b != nullptr && isFloatType(a->basicType) && isFloatType(b->basicType);
}

void evaluateOperands(C_NumNode* a, C_NumNode* b, C_Event* first, C_Event* second) {
    if (a != nullptr) evaluateNumber(a, first, second);
    if (b != nullptr) evaluateNumber(b, first, second);
}

// Both sides evaluated and valid: 1 equal, 0 unequal, -1 unordered.
int compareSides(C_NumNode* l, C_NumNode* r, C_Event* first, C_Event* second, bool& valid) {
    evaluateOperands(l, r, first, second);
    // Validity is judged after evaluation, which refreshes the flags. The 0 returned for an
    // invalid side looks like "unequal", so callers must test valid before the result.
    valid = l != nullptr && r != nullptr && !l->isInvalid() && !r->isInvalid();
    if (!valid) return 0;
    if (!isFloatType(l->basicType) && !isFloatType(r->basicType)) return l->value == r->value ? 1 : 0;
    // Integers above 2^24 may be rounded here: 16777217 compares equal to the float 16777216.
    const float a = isFloatType(l->basicType) ? std::bit_cast<float>(l->value) : static_cast<float>(l->value);
    const float b = isFloatType(r->basicType) ? std::bit_cast<float>(r->value) : static_cast<float>(r->value);
    if (std::isnan(a) || std::isnan(b)) return -1;
    return a == b ? 1 : 0;
}

}  // namespace

void castNumber(C_TypedNumber& number, std::uint32_t type) {
    // This shortcut reinterprets instead of saturating: signed -1 becomes unsigned 4294967295,
    // whereas scaleNumber with factor 1 turns it into 0.
    if (!isFloatType(number.type) && !isSymbol(number.type) && (type == kTypeUnsigned || type == kTypeSigned)) {
        number.type = type;  // integers keep their bits
        return;
    }
    const bool done = isSymbol(number.type) ? storeSymbol(number, type) : storeAs(number, type, numericValue(number));
    if (!done) unknownTarget(number, type);
}

void scaleNumber(C_TypedNumber& number, std::uint32_t type, float factor) {
    // A symbolic bound ignores the factor, so a maximum stays the maximum. Other products are
    // formed as doubles and saturate rather than wrap: 5000000 times 1000 becomes 4294967295 as
    // unsigned.
    const bool done = isSymbol(number.type) ? storeSymbol(number, type)
                                            : storeAs(number, type, numericValue(number) * static_cast<double>(factor));
    if (!done) unknownTarget(number, type);
}

std::uint32_t attributeBasicType(std::uint32_t attribute) {
    if (attribute == 0) return kTypeAngle;
    if (attribute == 6 || attribute == 12 || attribute > 14) return kTypeInvalid;
    return kTypeFloat;
}

int C_CondNode::evaluate(C_Event*, C_Event*) { return 1; }

int C_AndCondNode::evaluate(C_Event* first, C_Event* second) {
    // A missing side counts as false, and a false left side leaves the right subtree unevaluated,
    // with its nodes still holding earlier results.
    if (left == nullptr || left->evaluate(first, second) == 0) return 0;
    return right != nullptr && right->evaluate(first, second) != 0 ? 1 : 0;
}

int C_OrCondNode::evaluate(C_Event* first, C_Event* second) {
    if (left != nullptr && left->evaluate(first, second) != 0) return 1;
    return right != nullptr && right->evaluate(first, second) != 0 ? 1 : 0;
}

int C_NotCondNode::evaluate(C_Event* first, C_Event* second) {
    // A missing operand yields 1. Negating an equality with an invalid side also yields 1, while
    // the unequal node yields 0 for the same operands, so the two are not interchangeable.
    return operand != nullptr && operand->evaluate(first, second) != 0 ? 0 : 1;
}

int C_EqualCondNode::evaluate(C_Event* first, C_Event* second) {
    bool valid = false;
    const int c = compareSides(left, right, first, second, valid);
    return valid && c == 1 ? 1 : 0;
}

int C_UnequalCondNode::evaluate(C_Event* first, C_Event* second) {
    bool valid = false;
    const int c = compareSides(left, right, first, second, valid);
    return valid && c != 1 ? 1 : 0;
}

C_WithinNode::C_WithinNode(C_NumNode* operand, const C_TypedRange& range)
    : C_UnaryCondNode(operand), lower(range.lower), upper(range.upper) {
    const std::uint32_t type = operand != nullptr ? operand->basicType : kTypeInvalid;
    castNumber(lower, type);
    castNumber(upper, type);
    if (type == kTypeAngle) {
        // Both bounds move by the same number of full turns, which keeps the width of the
        // interval. From -10 to 10 gives turns = -1 and becomes 350 to 370.
        const float turns = std::floor(lower.asFloat() / 360.0f);
        lower.setFloat(lower.asFloat() - turns * 360.0f);
        upper.setFloat(upper.asFloat() - turns * 360.0f);
    }
}

int C_WithinNode::evaluate(C_Event* first, C_Event* second) {
    if (operand == nullptr) return 0;
    operand->evaluate(first, second);
    if (operand->isInvalid()) return 0;
    switch (operand->basicType) {
    case kTypeUnsigned:
        return lower.bits <= operand->value && operand->value <= upper.bits ? 1 : 0;
    case kTypeFloat: {
        const float v = std::bit_cast<float>(operand->value);
        return lower.asFloat() <= v && v <= upper.asFloat() ? 1 : 0;
    }
    case kTypeAngle: {
        float v = std::bit_cast<float>(operand->value);
        if ((v < 0.0f || v >= 360.0f) && traceLogEnabled()) {
            traceLogPrintf("WithinNode\t: GetAngle out\tof\trange! %f\n", static_cast<double>(v));
        }
        // Lifts an angle below the lower bound by one turn so that it can match an interval
        // reaching past 360. With 350 to 370, 5 becomes 365 and matches, while 20 becomes 380 and
        // does not.
        if (v < lower.asFloat()) v += 360.0f;
        return lower.asFloat() <= v && v <= upper.asFloat() ? 1 : 0;
    }
    default:
        if (traceLogEnabled()) traceLogPrintf("WithinNode\t: unhandled\treturn type!\n");
        return 0;
    }
}

C_EventAttributeNode::C_EventAttributeNode(std::uint32_t reference, std::uint32_t attribute)
    : attribute(attribute), reference(reference) {
    // Not a float type, so two ids are compared as whole 32-bit words, without rounding. A bad
    // reference or attribute is only traced here; read then marks the node invalid each time.
    basicType = kTypeObjectId;
    if (reference != 1 && reference != 2 && traceLogEnabled()) {
        traceLogPrintf("Error C_EventAttribute: reference is not defined\n");
    }
    if (attribute > 1 && traceLogEnabled()) traceLogPrintf("Error C_EventAttribute: attribute is not defined\n");
}


C_AddNumExprNode::C_AddNumExprNode(C_NumNode* left, C_NumNode* right)
    : C_StateExpr(nullptr), left(left), right(right) {
    // Two angles also give a plain float, so the sum is not brought back below 360: 350 plus 20
    // stays 370.
    basicType = bothFloat(left, right) ? kTypeFloat : kTypeUnsigned;
}

void C_AddNumExprNode::evaluate(C_Event* first, C_Event* second) {
    evaluateOperands(left, right, first, second);
    if (basicType == kTypeFloat && bothFloat(left, right)) {
        value = std::bit_cast<std::uint32_t>(floatOperand(left) + floatOperand(right));
    } else {
        // Unsigned arithmetic wraps modulo 2^32, which lets a negative float operand subtract:
        // -1.5 truncates to -1, held as 4294967295, and added to 10 gives 9.
        value = integerOperand(left) + integerOperand(right);
    }
    // Operand flags are not passed on; an invalid operand contributes whatever value it last held.
    invalid = 0;
}

C_SubtractNumExprNode::C_SubtractNumExprNode(C_NumNode* left, C_NumNode* right)
    : C_StateExpr(nullptr), left(left), right(right) {
    basicType = bothFloat(left, right) ? kTypeFloat : kTypeUnsigned;
}

void C_SubtractNumExprNode::evaluate(C_Event* first, C_Event* second) {
    evaluateOperands(left, right, first, second);
    if (basicType == kTypeFloat && bothFloat(left, right)) {
        // The float branch may go negative; only the integer branch stops at 0.
        value = std::bit_cast<std::uint32_t>(floatOperand(left) - floatOperand(right));
    } else {
        const std::uint32_t a = integerOperand(left);
        const std::uint32_t b = integerOperand(right);
        // Without the comparison, 3 minus 5 would wrap to 4294967294 and pass as a huge count.
        value = a > b ? a - b : 0;
    }
    invalid = 0;
}
