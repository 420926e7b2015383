/*
 * Runs small templates through the template renderer and watches what it asks of its host. The
 * renderer parses the text and calls the host for each literal, variable, element, assignment and
 * choice, then hands over the finished text through setResult. Host answers from simple arrays and
 * counts, so a test can see both the text and the side effects. Branches that are not taken are
 * still parsed, and the suppress calls around them tell the host to answer with nothing.
 */
#include "common/rulesxml/template/template_language.h"

#include <gtest/gtest.h>

#include <string>

#include "common/share/rule_engine/compiler/parser_alloc_evl.h"

namespace {

// A host with the suppression rule of the task templates: variables a to z,
// one element "2.a" whose text is "E" and whose setting "k" is "K", and a
// count of element renders.
class Host final : public kiv::TaskTemplateI {
public:
    // Called with the finished text. The start value "<unset>" therefore survives when a render
    // stops before it has a result, which differs from an empty result.
    void setResult(const smart_string& v) override { result = v.c_str(); }
    smart_string concat(const smart_string& a, const smart_string& b) override { return depth ? smart_string() : a + b; }
    // Returns nothing, so an assignment adds no text at its place: (x = 'abc') renders "", and a
    // following x gives "abc". Names outside a to z are dropped before the array is indexed.
    smart_string assignVariable(const smart_string& name, const smart_string& value) override {
        if (!name.empty() && name.c_str()[0] >= 'a' && name.c_str()[0] <= 'z') vars[name.c_str()[0] - 'a'] = value.c_str();
        return {};
    }
    // A condition counts as true when its text is not empty, so '0' is true and '' is false. Both
    // branch texts arrive here, the one not taken already empty.
    smart_string choose(const smart_string& c, const smart_string& a, const smart_string& b) override {
        return depth ? smart_string() : (c.empty() ? b : a);
    }
    smart_string copy(const smart_string& a) override { return a; }
    // The letter comes before the number, the reverse of the template's 2.a. The count goes up
    // after the depth check, so renders shows elements evaluated in branches that were taken.
    smart_string elementValue(const smart_string& letter, const smart_string& number, const smart_string& key) override {
        if (depth) return {};
        if (std::string(number.c_str()) != "2" || std::string(letter.c_str()) != "a") return {};
        ++renders;
        // An empty key means the element itself, as in 2.a, and an unknown key gives empty text,
        // not an error.
        return smart_string::borrow(key.empty() ? "E" : std::string(key.c_str()) == "k" ? "K" : "");
    }
    smart_string variable(const smart_string& name) override {
        if (depth || name.empty() || name.c_str()[0] < 'a' || name.c_str()[0] > 'z') return {};
        const std::string& v = vars[name.c_str()[0] - 'a'];
        return smart_string::fromText(v.c_str(), static_cast<std::uint32_t>(v.size()));
    }
    smart_string literal(const char* text) override { return depth ? smart_string() : smart_string::borrow(text); }
    // A counter and not a flag, because choices nest: leaving an inner suppressed branch must not
    // switch output back on while an outer one is still suppressed. It does not go below zero.
    void suppress(bool push) override {
        if (push) ++depth;
        else if (depth > 0) --depth;
    }

    std::string result = "<unset>";
    std::string vars[26];
    int depth = 0;
    int renders = 0;
};

// A null result means that the text is not compared, as in the rows that expect a syntax error.
struct Case {
    const char* text;
    kiv::TemplateStatus status;
    const char* result;
};

TEST(TemplateLanguage, EdgeTable) {
    using S = kiv::TemplateStatus;
    // Rows worth tracing: '\101' is octal for 65, the letter A, while '\777' is 511, does not fit
    // a byte and gives nothing. The word face reads four variables in turn, F, A, C and "!".
    // Unknown characters such as ";" or X are skipped, and an unfinished string or comment at the
    // end is dropped without an error. A missing else part or an unclosed bracket is an error.
    const Case cases[] = {
        {"", S::ok, ""},
        {"(x = 'abc')", S::ok, ""},
        {"(x = 'abc')x", S::ok, "abc"},
        {"x", S::ok, ""},
        {"('' ? 'a' : 'b')", S::ok, "b"},
        {"('0' ? 'a' : 'b')", S::ok, "a"},
        {"(c ? 'a' : 'b')", S::ok, "b"},
        {"('' ? (y = 'set') : 'b')y", S::ok, "b"},
        {"('1' ? 'a' : (y = 'set'))y", S::ok, "a"},
        {"(c ? 'a')", S::syntaxError, nullptr},
        {"(c ? 'a' : )", S::syntaxError, nullptr},
        {"()", S::syntaxError, nullptr},
        {"3.", S::syntaxError, nullptr},
        {"2.a['k'", S::syntaxError, nullptr},
        {"(f = 'F')(a = 'A')(c = 'C')(e = '!')face", S::ok, "FAC!"},
        {"'it\\'s'", S::ok, "it's"},
        {"'a\\x'", S::ok, "ax"},
        {"'\\101'", S::ok, "A"},
        {"'\\777'", S::ok, ""},
        {"'\\n\\t'", S::ok, "\n\t"},
        {"'a\\\n'", S::ok, "a\\"},
        {"'abc\"", S::ok, "abc"},
        {"'a\nb'", S::ok, "ab"},
        {"'a';", S::ok, "a"},
        {"X'a'", S::ok, "a"},
        {"/* note */'a'", S::ok, "a"},
        {"'a'/* open", S::ok, "a"},
        {"'a' 'unfinished", S::ok, "a"},
        {"3.b", S::ok, ""},
        {"3.b['i']", S::ok, ""},
        {"2.a 2.a['k'] 2.a['z']", S::ok, "EK"},
        {"('' ? 2.a : 'n')", S::ok, "n"},
        {"(('' ? 'a' : '') ? 'x' : ('1' ? 'y' : 'z'))", S::ok, "y"},
    };
    for (const Case& c : cases) {
        Host host;
        host.vars['c' - 'a'] = "";
        const kiv::TemplateResult r = kiv::renderTemplate(c.text, host);
        EXPECT_EQ(r.status, c.status) << c.text;
        if (c.result != nullptr) {
            EXPECT_EQ(host.result, c.result) << c.text;
        }
        // After a good render the suppress calls must balance. A render that failed may have
        // stopped inside a branch, so its depth is not checked.
        if (r.ok()) {
            EXPECT_EQ(host.depth, 0) << c.text;
        }
    }
}

TEST(TemplateLanguage, AssignmentsAndBranchesNotTakenHaveNoEffect) {
    Host host;
    // The output is empty, yet the variable keeps its value in the host after the render.
    ASSERT_TRUE(kiv::renderTemplate("(x = 'abc')", host).ok());
    EXPECT_EQ(host.vars['x' - 'a'], "abc");
    Host other;
    // Had the first branch run, y would hold "E" and the element would have been rendered. Neither
    // it nor the branch behind the empty q may count, which leaves "b" and zero renders.
    ASSERT_TRUE(kiv::renderTemplate("('' ? (y = 2.a) 2.a : 'b')(q ? 2.a : '')", other).ok());
    EXPECT_EQ(other.vars['y' - 'a'], "");
    EXPECT_EQ(other.renders, 0);
    EXPECT_EQ(other.result, "b");
}

TEST(TemplateLanguage, SyntaxErrorsNameTheirPlace) {
    Host host;
    const kiv::TemplateResult r = kiv::renderTemplate("'a'\n  (c ? 'a')", host);
    EXPECT_EQ(r.status, kiv::TemplateStatus::syntaxError);
    // Lines and columns count from 1, and the column starts again on each line: two spaces, then
    // (c ? 'a' fill columns 1 to 10, and the bracket that comes too early is column 11.
    EXPECT_EQ(r.line, 2u);
    EXPECT_EQ(r.column, 11u);
    EXPECT_STREQ(kiv::templateStatusText(r.status), "syntax error");
}

TEST(TemplateLanguage, Limits) {
    // Strings keep 2047 characters.
    Host host;
    const std::string longString = "'" + std::string(3000, 'q') + "'";
    ASSERT_TRUE(kiv::renderTemplate(longString.c_str(), host).ok());
    // A longer string is cut without an error, so the status alone does not show the loss.
    EXPECT_EQ(host.result.size(), 2047u);

    // Texts up to 16383 characters.
    std::string text = "'a'" + std::string(kiv::templateMaxLength - 3, ' ');
    // The quoted letter takes 3 characters and the spaces fill the rest, so this text has exactly
    // the permitted length. One more space, although it adds nothing to the result, makes it too
    // long.
    EXPECT_TRUE(kiv::renderTemplate(text.c_str(), host).ok());
    text += ' ';
    EXPECT_EQ(kiv::renderTemplate(text.c_str(), host).status, kiv::TemplateStatus::tooLong);

    // A fixed stack of 200 entries: shallow nesting passes, deep nesting fails.
    auto nested = [](int n) { return std::string(static_cast<std::size_t>(n), '(') + "'a'" + std::string(static_cast<std::size_t>(n), ')'); };
    Host shallow;
    // Brackets around a value pass it on unchanged, so 60 levels still give "a". With 250 open
    // brackets there are more pending entries than the stack has room for.
    EXPECT_TRUE(kiv::renderTemplate(nested(60).c_str(), shallow).ok());
    EXPECT_EQ(shallow.result, "a");
    Host deep;
    EXPECT_EQ(kiv::renderTemplate(nested(250).c_str(), deep).status, kiv::TemplateStatus::tooDeep);
    // A long flat sequence needs no depth.
    std::string flat;
    for (int i = 0; i < 1000; ++i) flat += "'x'";
    Host seq;
    // A sequence is joined as it is read, so 1000 strings leave nothing waiting on the stack. The
    // text is 3000 characters, well below the length limit.
    EXPECT_TRUE(kiv::renderTemplate(flat.c_str(), seq).ok());
    EXPECT_EQ(seq.result.size(), 1000u);
}

TEST(TemplateLanguage, ScannerMemoryComesFromTheParserHeapAndGoesBack) {
    // No heap: the render makes it rather than failing or reusing a result.
    C_ParserAllocEvl::s_DeleteOwnMalloc();
    Host host;
    ASSERT_TRUE(kiv::renderTemplate("'a'", host).ok());
    EXPECT_EQ(host.result, "a");
    // Taken after the render: the heap now exists, and zero used blocks of both sizes show that
    // the scanner returned its memory.
    C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
    EXPECT_TRUE(s.created);
    EXPECT_EQ(s.bigUsed, 0u);
    EXPECT_EQ(s.smallUsed, 0u);
    (void)kiv::renderTemplate("(c ? 'a')", host);
    s = C_ParserAllocEvl::s_Statistics();
    // The path through a syntax error has to release its blocks as well, or repeated bad templates
    // would use up the heap.
    EXPECT_EQ(s.bigUsed, 0u);

    // Every big block taken: the render cannot start.
    void* blocks[64];
    int taken = 0;
    while (taken < 64 && (blocks[taken] = C_ParserAllocEvl::s_Malloc(16000)) != nullptr) ++taken;
    Host starved;
    EXPECT_EQ(kiv::renderTemplate("'a'", starved).status, kiv::TemplateStatus::noScanner);
    // The result is untouched because the scanner's memory is requested before anything is parsed.
    EXPECT_EQ(starved.result, "<unset>");
    // The heap is shared by static functions, so blocks kept here would make later renders fail
    // too.
    for (int i = 0; i < taken; ++i) C_ParserAllocEvl::s_Free(blocks[i]);
}

TEST(TemplateLanguage, BaseHostLiteralBorrows) {
    // An empty subclass compiles and runs, so the base class has a default for each call and a
    // host overrides only what it needs.
    struct Base final : kiv::TaskTemplateI {};
    Base base;
    const char* text = "abc";
    const smart_string s = base.literal(text);
    EXPECT_EQ(s.mode(), smart_string::Borrowed);
    // The same address, not just equal text: a borrowed string points at the caller's characters,
    // which must live as long as the string is used.
    EXPECT_EQ(s.c_str(), text);
    EXPECT_TRUE(base.concat(s, s).empty());
    EXPECT_TRUE(kiv::renderTemplate("'a' (b = 'c') 1.a", base).ok());
}

}  // namespace
