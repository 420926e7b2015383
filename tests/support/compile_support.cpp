/*
 * Turns compiler results into plain strings that tests can compare: a configuration with one tag
 * becomes its id and payload in hex, and an operator tree becomes indented text. The framing of
 * the container is checked before the payload goes to the hex routine, and the tree is walked
 * recursively, parents before children. Nothing is kept between calls.
 */
#include "compile_support.h"

#include <cstdio>

#include "common/foundation/big_endian.h"
#include "common/share/rule_engine/rules/operator_tree.h"

namespace compile_test {

std::string hex(const std::uint8_t* p, std::size_t n) {
    std::string out;
    // Two digits and the terminator that snprintf adds; the byte 0x0A becomes "0a".
    char b[3];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        out += b;
    }
    return out;
}

std::string oneTag(const std::vector<std::uint8_t>& c) {
    // Twelve bytes is a container with an empty payload: version 4, id 2, length 2, end tag 4.
    if (c.size() < 12 || c[0] != 0 || c[1] != 0 || c[2] != 0 || c[3] != 123) return "bad";
    const unsigned id = bigEndian::load16(c.data() + 4);
    const std::size_t length = bigEndian::load16(c.data() + 6);
    // A length with the top bit set is not the short form and is refused. The size must match
    // exactly, which rules out a second tag: a 3-byte payload needs 8 + 3 + 4 = 15 bytes.
    if (length >= 0x8000 || 8 + length + 4 != c.size()) return "bad";
    for (std::size_t i = 8 + length; i < c.size(); ++i) {
        if (c[i] != 0) return "bad";
    }
    return std::to_string(id) + ":" + hex(c.data() + 8, length);
}

std::string describe(const C_Node* node, int depth) {
    std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    char line[160];
    if (node == nullptr) return pad + "null\n";
    // The casts are tried in turn and a node that matches none of them is printed as a plain
    // Event, so a new node class needs its own branch here.
    if (auto* s = dynamic_cast<const C_StateNode*>(node)) {
        std::snprintf(line, sizeof line, "State %#x watches %s\n", node->id, s->prebuilt != nullptr ? "yes" : "no");
        return pad + line + describe(s->child, depth + 1);
    }
    if (auto* r = dynamic_cast<const C_RootNode*>(node)) {
        std::snprintf(line, sizeof line, "Root %#x flags %u %u\n", node->id, r->firstFlag, r->secondFlag);
        return pad + line + describe(r->child, depth + 1);
    }
    if (auto* o = dynamic_cast<const C_OrNode*>(node)) {
        std::snprintf(line, sizeof line, "Or %#x\n", node->id);
        return pad + line + describe(o->left, depth + 1) + describe(o->right, depth + 1);
    }
    if (auto* w = dynamic_cast<const C_WhereNode*>(node)) {
        std::snprintf(line, sizeof line, "Where %#x condition %s\n", node->id, w->condition != nullptr ? "yes" : "no");
        return pad + line + describe(w->child, depth + 1);
    }
    if (auto* c = dynamic_cast<const C_ChangingState*>(node)) {
        std::snprintf(line, sizeof line, "Change %#x transition %u of %#x kind %u\n", node->id, c->transition,
                      c->stateEventId, c->stateKind);
        return pad + line;
    }
    if (auto* b = dynamic_cast<const C_BeforeNode*>(node)) {
        std::snprintf(line, sizeof line, "Before %#x negated %u window %u %u where %s\n", node->id, b->negation,
                      b->minimum, b->maximum, b->where != nullptr ? "yes" : "no");
        return pad + line + describe(b->earlier, depth + 1) + describe(b->later, depth + 1);
    }
    std::snprintf(line, sizeof line, "Event %#x\n", node->id);
    return pad + line;
}

}  // namespace compile_test
