#pragma once
// Out-of-memory sweeps over tables of string operations. Every run builds
// its string afresh (that may be where the allocation fails: the run then
// fails before the operation), applies the operation and checks that a
// failed run left the string as it was.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/foundation/smart_string.h"
#include "common/foundation/smart_wstring.h"
#include "support/out_of_memory.h"

namespace stringsweep {

// Strings to start from, in each storage mode.
namespace starters {
inline smart_string inlineText() { return smart_string::fromText("short", 5); }
inline smart_string heapText() { return smart_string::fromText("heap text of twenty!", 20); }
// Empty when its own allocation fails.
inline smart_string heapWithRoom() {
    smart_string s;
    s.reserve(40);
    if (s.capacity() != 40) return {};
    EXPECT_TRUE(s.append("room for more", 13));
    return s;
}
inline smart_string borrowedConstant() { return smart_string::borrow("a constant text"); }
inline smart_string borrowedBuffer() {
    static char buffer[32];
    smart_string s = smart_string::borrow(buffer, sizeof buffer);
    EXPECT_TRUE(s.append("in a borrowed buffer", 20));
    return s;
}
}  // namespace starters

inline std::string textOf(const smart_string& s) { return {s.c_str(), s.length()}; }
inline std::u16string textOf(const smart_wstring& s) { return {s.c_str(), s.length()}; }

template <typename String>
using Text = decltype(textOf(std::declval<const String&>()));

// A change in place: true on success, when the string reads `after`; on
// failure it reads `before`.
template <typename String>
struct Edit {
    const char* name;
    String (*make)();
    Text<String> before;
    bool (*edit)(String&);
    Text<String> after;
};

// A new string made from the source: `result`, or empty on failure; the
// source never changes.
template <typename String>
struct Build {
    const char* name;
    String (*make)();
    Text<String> source;
    String (*build)(const String&);
    Text<String> result;
};

// Each edit runs twice: on the string alone, and with a copy made first that
// shares its block and must not see the edit.
template <typename String>
void sweepEdits(const std::vector<Edit<String>>& edits) {
    for (const Edit<String>& c : edits) {
        for (bool shared : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.name << (shared ? ", shared" : ""));
            EXPECT_TRUE(oom::sweep([&] {
                String s = c.make();
                String copy;
                if (shared) copy = s;
                if (textOf(s) != c.before || (shared && textOf(copy) != c.before)) return false;
                const bool ok = c.edit(s);
                EXPECT_EQ(textOf(s), ok ? c.after : c.before);
                EXPECT_EQ(s.c_str()[s.length()], 0);
                if (shared) {
                    EXPECT_EQ(textOf(copy), c.before);
                }
                return ok;
            }));
        }
    }
}

template <typename String>
void sweepBuilds(const std::vector<Build<String>>& builds) {
    for (const Build<String>& c : builds) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(oom::sweep([&] {
            String s = c.make();
            if (textOf(s) != c.source) return false;
            const String made = c.build(s);
            EXPECT_EQ(textOf(s), c.source);
            if (made.empty()) return false;
            EXPECT_EQ(textOf(made), c.result);
            EXPECT_EQ(made.c_str()[made.length()], 0);
            return true;
        }));
    }
}

}  // namespace stringsweep
