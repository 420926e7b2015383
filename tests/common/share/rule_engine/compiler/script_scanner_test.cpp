/*
 * Runs ScriptScanner over short texts and compares the tokens, their values and their locations
 * with expected ones, mostly as readable strings. scanAll() opens a scanner and collects tokens
 * until next() returns 0, and scan() turns that list into one line of text. Names and texts in the
 * tokens come from the RecordingActions object, so it has to outlive the tokens. The scanner takes
 * its memory from the static parser heap, which the fixture makes before each test and checks for
 * unreturned blocks afterwards. The later tests limit that heap or make allocations fail to see
 * how open() and next() end.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "common/foundation/trace_log_testing.h"
#include "common/foundation/tracked_memory_testing.h"
#include "common/share/rule_engine/compiler/parser_alloc_evl.h"
#include "common/share/rule_engine/compiler/script_scanner.h"
#include "recording_actions.h"
#include "support/out_of_memory.h"

namespace {

// Built once, on first use. A token without an entry is still printed, as "token" and its number,
// so a missing name shows up as a mismatch and not as a crash.
const std::map<int, const char*>& tokenNames() {
    static const std::map<int, const char*> names = {
        {TOK_OR, "OR"},
        {TOK_AND, "AND"},
        {TOK_NOT, "NOT"},
        {TOK_ASSIGN, "ASSIGN"},
        {TOK_WORD, "WORD"},
        {TOK_LINE, "LINE"},
        {TOK_FIELD, "FIELD"},
        {TOK_NUMBER, "NUMBER"},
        {TOK_STRING, "STRING"},
        {TOK_ID_REF, "ID_REF"},
        {TOK_GROUPINCREASED, "GROUPINCREASED"},
        {TOK_SELECT, "SELECT"},
        {TOK_CLASS_NAME, "CLASS_NAME"},
        {TOK_TASK_BEGIN, "TASK_BEGIN"},
        {TOK_TASK_END, "TASK_END"},
        {TOK_EQ, "EQ"},
        {TOK_NE, "NE"},
        {TOK_IDENTIFIER, "IDENTIFIER"},
        {TOK_FIRST, "FIRST"},
        {TOK_SECOND, "SECOND"},
    };
    return names;
}

// The tokens that carry a code in their value.
bool carriesCode(int token) {
    // These are the coded tokens that LexingCases prints. Other keywords have codes too, such as
    // TOK_EVENT with 2, and KeywordsAndTheirCodes reads those from the value directly.
    return token == TOK_OR || token == TOK_ID_REF || token == TOK_CLASS_NAME || token == TOK_GROUPINCREASED ||
           token == TOK_FIRST || token == TOK_SECOND;
}

// Reads only the member of the value that belongs to the token code, so members the scanner did
// not set for this token are left alone.
std::string describeToken(int token, const EVL_STYPE& value) {
    // Codes below 256 are single bytes of the text. Visible ASCII is printed in quotes and the
    // rest as a number, so 0xE9 becomes "byte233" and 0x7F becomes "byte127".
    if (token > 0 && token < 256) {
        if (token >= 0x21 && token < 0x7F) return std::string("'") + static_cast<char>(token) + "'";
        return "byte" + std::to_string(token);
    }
    const auto name = tokenNames().find(token);
    std::string out = name != tokenNames().end() ? name->second : "token" + std::to_string(token);
    if (token == TOK_NUMBER) out += ":" + describeNumber(value.number);
    if (token == TOK_IDENTIFIER) out += ":" + std::string(value.symbol);
    if (token == TOK_STRING) out += ":" + describeText(value.text);
    if (token == TOK_TASK_BEGIN) {
        // Fields the marker leaves out print as 0 or null: "//@Task I:7 T:4 {" gives "4,0,7,null",
        // in this fixed order and not in that of the text.
        out += ":" + std::to_string(value.task.type) + "," + std::to_string(value.task.version) + "," +
               std::to_string(value.task.id) + "," + describeText(value.task.name);
    }
    if (carriesCode(token)) out += ":" + std::to_string(value.code);
    return out;
}

// A copy of what next() delivered. The pointers inside the value are copied as pointers, not the
// texts behind them.
struct Token {
    int code;
    EVL_STYPE value;
    ScriptSpan location;
};

// Every token of text up to the end; empty when the scanner cannot open.
std::vector<Token> scanAll(RecordingActions& actions, const std::string& text) {
    std::vector<Token> tokens;
    ScriptScanner scanner;
    // A failed open() looks the same as a text without tokens, so tests that care about the
    // difference call open() themselves.
    if (!scanner.open(actions, text.data(), text.size())) return tokens;
    for (;;) {
        // Cleared for each token, so a value the scanner does not set reads as zero and not as
        // that of the token before.
        Token t{};
        t.code = scanner.next(t.value, t.location);
        // The end is not stored, so the list holds real tokens only. Nothing calls close() here:
        // the scanner gives its blocks back when it goes out of scope, which TearDown verifies.
        if (t.code == 0) break;
        tokens.push_back(t);
    }
    return tokens;
}

// The recorder is declared before the loop because describeToken() reads names and texts that
// belong to it.
std::string scan(const std::string& text) {
    RecordingActions actions;
    std::string out;
    for (const Token& t : scanAll(actions, text)) {
        if (!out.empty()) out += " ";
        out += describeToken(t.code, t.value);
    }
    return out;
}

class ScriptScannerTest : public ::testing::Test {
protected:
    // Capturing starts before the heap is made, so messages do not mix with those of an earlier
    // test, and a failed creation stops the test before its body.
    void SetUp() override {
        traceLogTest::reset();
        traceLogTest::capture();
        trackedAllocHook::reset();
        ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
    }
    void TearDown() override {
        // Every scan gives back all of its buffers.
        const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
        // Read while the heap still exists, since deleting it would take the counts away.
        EXPECT_EQ(s.bigUsed, 0u);
        EXPECT_EQ(s.smallUsed, 0u);
        C_ParserAllocEvl::s_DeleteOwnMalloc();
        traceLogTest::reset();
        trackedAllocHook::reset();
    }
};

// Numbers print with a prefix for their kind: u for unsigned, n for negative and r for real. "-5"
// is therefore one token, NUMBER:n-5, while "- 5" is a minus sign and NUMBER:u5.
TEST_F(ScriptScannerTest, LexingCases) {
    struct Case {
        std::string text;
        std::string tokens;
    };
    // The longest match decides, so "0x12345", with a digit too many for a hex number, is a WORD
    // as a whole. A point belongs to a number only with digits on both sides. A lone line end
    // right after an opening quote gives no STRING, and the next quote opens a new one. In a task
    // marker the last value of a kind wins, so "T:1 T:9" gives 9, and "V:" without digits is
    // passed over. "#4294967297" is 2^32 + 1: cut to 32 bits it would be 1, so 2147483647 proves
    // that it saturates.
    const Case cases[] = {
        {"Person2 Bike Bikes Bicycle", "WORD CLASS_NAME:16 WORD CLASS_NAME:16"},
        {"Pickup Sedan Van Hatchback", "CLASS_NAME:8706 CLASS_NAME:8706 CLASS_NAME:8707 CLASS_NAME:8707"},
        {"0xFFFF 0x1F 0x12345 0x00fF", "NUMBER:u65535 WORD WORD NUMBER:u255"},
        {"-5", "NUMBER:n-5"},
        {"- 5", "'-' NUMBER:u5"},
        {"1.", "NUMBER:u1 '.'"},
        {".5", "'.' NUMBER:u5"},
        {"a-1", "IDENTIFIER:a NUMBER:n-1"},
        {"2+3", "NUMBER:u2 NUMBER:u3"},
        {"+5 +5.25 -0.5 -x + 1", "NUMBER:u5 NUMBER:r5.25 NUMBER:r-0.5 '-' IDENTIFIER:x '+' NUMBER:u1"},
        {"#12abc # 12", "ID_REF:12 IDENTIFIER:abc '#' NUMBER:u12"},
        {"1e3 1.5x 12ab", "WORD NUMBER:r1.5 IDENTIFIER:x WORD"},
        {"!= ! == = :=", "NE NOT EQ '=' ASSIGN"},
        {"|| && or and not", "OR:65 AND OR:65 AND NOT"},
        {"first.oid second", "FIRST:1 '.' IDENTIFIER:oid SECOND:2"},
        {"Abc _x person", "WORD WORD IDENTIFIER:person"},
        {"GroupIncreased select", "GROUPINCREASED:14 SELECT"},
        {"(){},.;=*", "'(' ')' '{' '}' ',' '.' ';' '=' '*'"},
        {"<>[]@$&|", "'<' '>' '[' ']' '@' '$' '&' '|'"},
        {"\xE9\x80 \x7F", "byte233 byte128 byte127"},
        // Strings: the quotes are tokens of their own.
        {"\"abc\"", "'\"' STRING:\"abc\" '\"'"},
        {"\"", "'\"'"},
        {"\"open to the end", "'\"' STRING:\"open to the end\""},
        {"\"\n\"abc\"", "'\"' '\"' STRING:\"abc\" '\"'"},
        {"\"\r\"x", "'\"' '\"' STRING:\"x\""},
        {"\"\r\n\"", "'\"' STRING:\"\\r\\n\" '\"'"},
        {"\"a // b /* c\"", "'\"' STRING:\"a // b /* c\" '\"'"},
        // Comments and task markers; markers count only right after "//".
        {"Line // Field\nField", "LINE FIELD"},
        {"Line /* Field \n * / **/ Field", "LINE FIELD"},
        {"/* never closed Line", ""},
        {"//@Task T:1 V:2 I:3 \"n\" { Line\nLine", "TASK_BEGIN:1,2,3,\"\\\"n\\\"\" LINE"},
        {"//@Task I:7 T:4 {", "TASK_BEGIN:4,0,7,null"},
        {"//@Task T:1 T:9 V: V:5 \"a\" \"b\" {", "TASK_BEGIN:9,5,0,\"\\\"b\\\"\""},
        {"// x @Task T:1 V:2 I:3 \"n\" { rest", ""},
        {"// @Task T:1 {", ""},
        {"//@task T:1 {", ""},
        {"//@Task T:1 V:2 I:3\nLine {", "LINE '{'"},
        {"//@Task T:1\r{", "'{'"},
        {"//@}x Line\nLine", "TASK_END LINE"},
        {"// ends //@} here\nLine", "LINE"},
        {"//[1.a=2]\nLine", "LINE"},
        // Numbers that do not fit saturate.
        {"#4294967297 #0007", "ID_REF:2147483647 ID_REF:7"},
        {"99999999999 -99999999999", "NUMBER:u2147483647 NUMBER:n-2147483648"},
        {"//@Task T:99999999999 {", "TASK_BEGIN:2147483647,0,0,null"},
        {"1000000000000000000000000000000000000000000000.0", "NUMBER:r3.40282e+38"},
        {"-1000000000000000000000000000000000000000000000.0", "NUMBER:r-3.40282e+38"},
        {"0.000000000000000000000000000000000000000000000000001", "NUMBER:r0"},
    };
    // describeText() escapes control characters, which keeps a failure message about a text with
    // line feeds on one line.
    for (const Case& c : cases) EXPECT_EQ(scan(c.text), c.tokens) << describeText(c.text.c_str());
}

// Checks each keyword alone and then with a "2" added, which must make it a different word.
TEST_F(ScriptScannerTest, KeywordsAndTheirCodes) {
    // Zero is a real code, for OnChange and Direction among others, so a missing code needs the
    // -1.
    struct Case {
        const char* word;
        int token;
        int code;  // -1: the token carries none
    };
    // Several words may share a token and differ only in the code: Idled, Placed and Stopped are
    // all TOK_OBJECT_IDLE with 4, 19 and 20. True synonyms share both, as Bike and Bicycle do with
    // 16. The parser sees the token, so a changed code alters what a script means without any
    // syntax error.
    const Case cases[] = {
        {"or", TOK_OR, 65}, {"||", TOK_OR, 65}, {"and", TOK_AND, -1}, {"&&", TOK_AND, -1},
        {"not", TOK_NOT, -1}, {"!", TOK_NOT, -1}, {"Line", TOK_LINE, -1}, {"Field", TOK_FIELD, -1},
        {"Route", TOK_ROUTE, -1}, {"Point", TOK_POINT, -1}, {"FlowDetector", TOK_FLOWDETECTOR, -1},
        {"Distance", TOK_DISTANCE, -1}, {"MaxGap", TOK_MAXGAP, -1}, {"MinPercentage", TOK_MINPERCENTAGE, -1},
        {"DebounceTime", TOK_DEBOUNCETIME, -1}, {"CounterFlow", TOK_COUNTERFLOW, -1},
        {"Activity", TOK_ACTIVITY, -1}, {"CrowdDensityField", TOK_CROWDDENSITYFIELD, -1},
        {"CrowdDensityEstimator", TOK_CROWDDENSITYESTIMATOR, -1}, {"SmoothingTime", TOK_SMOOTHINGTIME, -1},
        {"Min", TOK_MIN, -1}, {"Max", TOK_MAX, -1}, {"Resolution", TOK_RESOLUTION, -1}, {"PTZ", TOK_PTZ, -1},
        {"MotionDetector", TOK_MOTIONDETECTOR, -1}, {"BestFaceDetector", TOK_BESTFACEDETECTOR, -1},
        {"MinConfidence", TOK_MINCONFIDENCE, -1}, {"MinScore", TOK_MINSCORE, -1}, {"Size", TOK_SIZE, -1},
        {"where", TOK_WHERE, -1}, {"IsLoitering", TOK_ISLOITERING, -1}, {"Loitering", TOK_LOITERING, -1},
        {"InsideField", TOK_INSIDEFIELD, -1}, {"SimilarToColor", TOK_SIMILARTOCOLOR, -1},
        {"DetectedFlow", TOK_DETECTEDFLOW, -1}, {"DetectedMotion", TOK_DETECTEDMOTION, -1},
        {"GroupDetector", TOK_GROUPDETECTOR, -1}, {"DetectedGroup", TOK_DETECTEDGROUP, -1}, {"HSV", TOK_HSV, -1},
        {"ColorHistogram", TOK_COLORHISTOGRAM, -1}, {"select", TOK_SELECT, -1}, {"within", TOK_WITHIN, -1},
        {"HasClass", TOK_HASCLASS, -1}, {"HasSubclass", TOK_HASSUBCLASS, -1}, {"HadClass", TOK_HADCLASS, -1},
        {"Mode", TOK_MODE, -1}, {"Radius", TOK_RADIUS, -1}, {"Time", TOK_TIME, -1}, {"true", TOK_TRUE, -1},
        {"false", TOK_FALSE, -1}, {"EstimatedCrowdDensity", TOK_ESTIMATEDCROWDDENSITY, -1},
        {"Text", TOK_TEXT, -1}, {"TopLeft", TOK_TOPLEFT, -1}, {"RGB", TOK_RGB, -1},
        {"TimeInterval", TOK_TIMEINTERVAL, -1}, {"with", TOK_WITH, -1},
        {"AggregationTime", TOK_AGGREGATIONTIME, -1}, {"SetRelation", TOK_SETRELATION, -1},
        {"ObjectSet", TOK_POINT_SET, -1}, {"TriggerPoint", TOK_POINT_SET, -1},
        {"Event", TOK_EVENT, 2}, {"external", TOK_EXTERNAL, 1}, {"Counter", TOK_COUNTER, 135},
        {"ObjectState", TOK_OBJECTSTATE, 128}, {"SimpleState", TOK_SIMPLESTATE, 129},
        {"CrossedLine", TOK_CROSSEDLINE, 8}, {"EnteredField", TOK_ENTEREDFIELD, 16},
        {"LeftField", TOK_LEFTFIELD, 17}, {"FollowedRoute", TOK_FOLLOWEDROUTE, 32},
        {"GroupIncreased", TOK_GROUPINCREASED, 14}, {"Idled", TOK_OBJECT_IDLE, 4}, {"Placed", TOK_OBJECT_IDLE, 19},
        {"Stopped", TOK_OBJECT_IDLE, 20}, {"BestFace", TOK_BESTFACE, 11}, {"Removed", TOK_OBJECT_GONE, 5},
        {"Started", TOK_OBJECT_GONE, 18}, {"Taken", TOK_OBJECT_GONE, 21}, {"Merged", TOK_MERGED, 6},
        {"Split", TOK_SPLIT, 7}, {"Appeared", TOK_APPEARED, 9}, {"Disappeared", TOK_DISAPPEARED, 10},
        {"before", TOK_BEFORE, 64}, {"Similarity", TOK_SIMILARITY, 321}, {"Outlier", TOK_OUTLIER, 322},
        {"OnChange", TOK_CHANGE_KIND, 0}, {"OnSet", TOK_CHANGE_KIND, 1}, {"OnClear", TOK_CHANGE_KIND, 2},
        {"ObjectsInField", TOK_OBJECTSINFIELD, 132}, {"ObjectsInState", TOK_OBJECTSINSTATE, 136},
        {"ObjectsOnScreen", TOK_OBJECTSONSCREEN, 133}, {"KeepMax", TOK_WRAP_MODE, 0},
        {"Wraparound", TOK_WRAP_MODE, 1}, {"UseCurrent", TOK_HISTORY_MODE, 0}, {"UseHistory", TOK_HISTORY_MODE, 1},
        {"Intersection", TOK_RELATION_KIND, 0}, {"Covering", TOK_RELATION_KIND, 1},
        {"BaryCenter", TOK_POINT_KIND, 0}, {"BoundingBox", TOK_POINT_KIND, 2}, {"FootPoint", TOK_POINT_KIND, 4},
        {"DefaultMotion", TOK_TAMPER_EVENT, 1}, {"GlobalChange", TOK_TAMPER_EVENT, 2},
        {"SignalTooBright", TOK_TAMPER_EVENT, 3}, {"SignalTooDark", TOK_TAMPER_EVENT, 4},
        {"SignalTooNoisy", TOK_TAMPER_EVENT, 5}, {"ImageTooBlurry", TOK_TAMPER_EVENT, 6},
        {"SignalLoss", TOK_TAMPER_EVENT, 7}, {"RefImageCheckFailed", TOK_TAMPER_EVENT, 8},
        {"FireDetected", TOK_TAMPER_EVENT, 255}, {"FlameDetected", TOK_TAMPER_EVENT, 10},
        {"SmokeDetected", TOK_TAMPER_EVENT, 11}, {"CameraMoved", TOK_TAMPER_EVENT, 12},
        {"Direction", TOK_DIRECTION, 0}, {"Velocity", TOK_VELOCITY, 1}, {"AspectRatio", TOK_ASPECTRATIO, 2},
        {"ObjectSize", TOK_OBJECTSIZE, 3}, {"ObjectWidth", TOK_OBJECTWIDTH, 4},
        {"ObjectHeight", TOK_OBJECTHEIGHT, 5}, {"ObjectResolution", TOK_OBJECTRESOLUTION, 9},
        {"Certainty", TOK_CERTAINTY, 10}, {"FaceWidth", TOK_FACEWIDTH, 7}, {"MaxFaceWidth", TOK_MAXFACEWIDTH, 8},
        {"RelativeVelocity", TOK_RELATIVEVELOCITY, 12}, {"RelativeObjectSize", TOK_RELATIVEOBJECTSIZE, 11},
        {"RelativeObjectWidth", TOK_RELATIVEOBJECTWIDTH, 14}, {"RelativeObjectHeight", TOK_RELATIVEOBJECTHEIGHT, 13},
        {"HasDirection", TOK_HAS_PROPERTY, 0}, {"HasVelocity", TOK_HAS_PROPERTY, 1},
        {"HasAspectRatio", TOK_HAS_PROPERTY, 2}, {"HasObjectSize", TOK_HAS_PROPERTY, 3},
        {"HasColor", TOK_HAS_PROPERTY, 6}, {"HasFace", TOK_HAS_PROPERTY, 7}, {"HadFace", TOK_HAS_PROPERTY, 8},
        {"NoClass", TOK_CLASS_NAME, 0}, {"Person", TOK_CLASS_NAME, 1}, {"Head", TOK_CLASS_NAME, 2},
        {"Car", TOK_CLASS_NAME, 4}, {"GroupOfPersons", TOK_CLASS_NAME, 8}, {"Bicycle", TOK_CLASS_NAME, 16},
        {"Bike", TOK_CLASS_NAME, 16}, {"Truck", TOK_CLASS_NAME, 32}, {"SmallObject", TOK_CLASS_NAME, 64},
        {"Face", TOK_CLASS_NAME, 128}, {"CT", TOK_CLASS_NAME, 256}, {"SOD", TOK_CLASS_NAME, 256},
        {"DET", TOK_CLASS_NAME, 512}, {"TD", TOK_CLASS_NAME, 512}, {"CNN", TOK_CLASS_NAME, 1024},
        {"Vehicle", TOK_CLASS_NAME, 0x2000}, {"TwoWheeler", TOK_CLASS_NAME, 0x2100},
        {"Motorcycle", TOK_CLASS_NAME, 0x2102}, {"Coupe", TOK_CLASS_NAME, 0x2201},
        {"Sedan", TOK_CLASS_NAME, 0x2202}, {"Pickup", TOK_CLASS_NAME, 0x2202},
        {"Hatchback", TOK_CLASS_NAME, 0x2203}, {"Van", TOK_CLASS_NAME, 0x2203}, {"SUV", TOK_CLASS_NAME, 0x2301},
        {"BoxTruck", TOK_CLASS_NAME, 0x2304}, {"Bus", TOK_CLASS_NAME, 0x2305},
        {"SemiTrailer", TOK_CLASS_NAME, 0x2306}, {"first", TOK_FIRST, 1}, {"second", TOK_SECOND, 2},
    };
    for (const Case& c : cases) {
        RecordingActions actions;
        const std::vector<Token> tokens = scanAll(actions, c.word);
        // Fatal, because the checks below read tokens[0].
        ASSERT_EQ(tokens.size(), 1u) << c.word;
        EXPECT_EQ(tokens[0].code, c.token) << c.word;
        // For a token without a code the value is left unchecked, since nothing is promised about
        // it.
        if (c.code >= 0) {
            EXPECT_EQ(tokens[0].value.code, c.code) << c.word;
        }
        // Keywords are whole words and case-sensitive; lower-case ones are
        // never looked up as identifiers.
        EXPECT_TRUE(actions.calls.empty()) << c.word;
        // "Line2" starts with a capital and becomes a WORD, found at position 0. "or2" becomes an
        // identifier and "||2" an operator with a number, so neither contains WORD. scan() uses a
        // recorder of its own, so these lookups do not reach the one checked above.
        EXPECT_EQ(scan(std::string(c.word) + "2").find("WORD"), c.word[0] >= 'A' && c.word[0] <= 'Z' ? 0u : std::string::npos)
            << c.word;
    }
}

// Spans read line:column-line:column@byte-byte, counting lines and columns from 1 and bytes from
// 0, with the end exclusive.
TEST_F(ScriptScannerTest, Locations) {
    struct Case {
        std::string text;
        // Also fixes the number of tokens, because the whole lists are compared.
        std::vector<std::string> spans;  // one per token
    };
    const Case cases[] = {
        // A token runs from the end of the skipped text before it.
        {"Line(", {"1:1-1:5@0-4", "1:1-1:6@0-5"}},
        {"  Line #1", {"1:3-1:7@2-6", "1:8-1:10@7-9"}},
        {"a\n  b", {"1:1-1:2@0-1", "2:3-2:4@4-5"}},
        {"/* x\n y */ Field", {"2:7-2:12@11-16"}},
        {"/* a\n\n**/\n\nField", {"5:1-5:6@11-16"}},
        // Quotes leave an empty span behind them; line feeds inside a
        // string count lines.
        {"\"a\nb\" X", {"1:2-1:2@1-1", "1:2-2:2@1-4", "2:3-2:3@5-5", "2:4-2:5@6-7"}},
        // Task markers start at their "//".
        {"x\n//@Task T:1 V:2 I:3 \"n\" { Line\nLine", {"1:1-1:2@0-1", "2:1-2:26@2-27", "3:1-3:5@33-37"}},
        {"  //@} Line\nLine", {"1:3-1:7@2-6", "2:1-2:5@12-16"}},
    };
    for (const Case& c : cases) {
        RecordingActions actions;
        std::vector<std::string> spans;
        for (const Token& t : scanAll(actions, c.text)) spans.push_back(describeSpan(t.location));
        EXPECT_EQ(spans, c.spans) << describeText(c.text.c_str());
    }
}

TEST_F(ScriptScannerTest, HandsWordsNamesAndTextsToTheActions) {
    RecordingActions actions;
    // The recorder answers null for this word, and the scanner then has to deliver a WORD in place
    // of an IDENTIFIER.
    actions.refused = {"refused"};
    const std::vector<Token> tokens =
        scanAll(actions, "abc Abc abc refused\n//@Task T:1 \"My task\" {\nText(\"shown\")");
    std::vector<int> codes;
    for (const Token& t : tokens) codes.push_back(t.code);
    // "Abc" is a WORD without being looked up, while "refused" becomes one only after its lookup
    // failed. Both give the same token, and the trace below tells them apart.
    EXPECT_EQ(codes, (std::vector<int>{TOK_IDENTIFIER, TOK_WORD, TOK_IDENTIFIER, TOK_WORD, TOK_TASK_BEGIN, TOK_TEXT,
                                       '(', '"', TOK_STRING, '"', ')'}));
    // Equal words give the action's one symbol.
    EXPECT_EQ(tokens[0].value.symbol, tokens[2].value.symbol);
    // "abc" is looked up each time it occurs, so the scanner keeps no table of names of its own.
    // The calls stand in text order, which shows they are made while scanning.
    EXPECT_EQ(actions.trace(),
              "LookupIdentifier(\"abc\") -> \"abc\"\n"
              "LookupIdentifier(\"abc\") -> \"abc\"\n"
              "LookupIdentifier(\"refused\") -> null\n"
              "SetTaskName(\"\\\"My task\\\"\") -> \"\\\"My task\\\"\"\n"
              "SetCounterText(\"shown\") -> \"shown\"\n");
    // A task name keeps its quotes because the marker is one token. The counter text has none,
    // since its quotes are tokens 7 and 9 around it.
    EXPECT_STREQ(tokens[4].value.task.name, "\"My task\"");
    EXPECT_STREQ(tokens[8].value.text, "shown");
}

// An action object whose SetCounterText gives nothing back.
class NoTextActions : public RecordingActions {
public:
    const char* SetCounterText(const char*) override { return nullptr; }
};

TEST_F(ScriptScannerTest, StringWithoutTextFromTheActionsIsEmpty) {
    NoTextActions actions;
    const std::vector<Token> tokens = scanAll(actions, "\"abc\"");
    // Fatal checks on count and kind come first: tokens[1] must exist and be a string before its
    // text is read.
    ASSERT_EQ(tokens.size(), 3u);
    ASSERT_EQ(tokens[1].code, TOK_STRING);
    // A null from the action is replaced by an empty text, so whoever takes a STRING token gets a
    // readable pointer in this case too.
    EXPECT_STREQ(tokens[1].value.text, "");
}

TEST_F(ScriptScannerTest, ReadsOnlyWithinTheLength) {
    RecordingActions actions;
    const char text[] = "Line Field Route";
    ScriptScanner scanner;
    // Ten characters cover "Line Field" exactly. There is no NUL at that point and " Route"
    // follows in memory, so only the length can stop the scan.
    ASSERT_TRUE(scanner.open(actions, text, 10));
    EVL_STYPE value{};
    ScriptSpan location{};
    EXPECT_EQ(scanner.next(value, location), TOK_LINE);
    EXPECT_EQ(scanner.next(value, location), TOK_FIELD);
    EXPECT_EQ(scanner.next(value, location), 0);
    // Reaching the end leaves the location at the last token: bytes 5 to 10, where 10 is the
    // length given.
    EXPECT_EQ(describeSpan(location), "1:6-1:11@5-10");
    // The end stays the end.
    EXPECT_EQ(scanner.next(value, location), 0);
    // The same object is opened again below, so close() has to leave it ready for another text.
    scanner.close();

    // A NUL byte ends the text early; an empty or missing text is fine.
    EXPECT_EQ(scan(std::string("Line\0Field", 10)), "LINE");
    EXPECT_EQ(scan(""), "");
    // A null text is refused whatever the length says, and the refusal does not spoil the scanner
    // for the open() that follows.
    EXPECT_FALSE(scanner.open(actions, nullptr, 5));
    // With length 0 the text is not looked at, though it starts with "Line", and the first next()
    // is already the end.
    EXPECT_TRUE(scanner.open(actions, text, 0));
    EXPECT_EQ(scanner.next(value, location), 0);
}

TEST_F(ScriptScannerTest, NumbersIgnoreTheLocale) {
    // The build makes a decimal-comma locale of its own; LOCPATH points there.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because the next setlocale() may overwrite the string that the pointer
    // refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    // Must be set before the locale is asked for, since the search path is read when the locale is
    // loaded.
    ASSERT_EQ(::setenv("LOCPATH", GUNWALE_BINARY_DIR "/locale", 1), 0);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    // Makes sure the comma is really in force. With a decimal point the check below would pass
    // without proving anything.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    // A conversion that followed the locale would stop at the point and read "1.5" as 1.
    EXPECT_EQ(scan("1.5 -0.25"), "NUMBER:r1.5 NUMBER:r-0.25");
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ::unsetenv("LOCPATH");
}

// A token has to fit into one buffer, which cannot grow beyond a big heap block. One that does not
// fit ends the scan: tokens before it are delivered, and the "Field" after it never appears.
TEST_F(ScriptScannerTest, TokenLargerThanTheHeapBlocksEndsTheScan) {
    struct Case {
        std::string text;
        std::string tokens;
        // Whether the overflow message is expected. The tokens alone would not tell an overflow
        // from a text that simply ended.
        bool overflow;
    };
    // 20000 characters exceed the 16392 bytes of a big block, while the 16000 in the first case
    // stay below it.
    const std::string big(20000, 'a');
    // The opening quote is a token of its own, so it is still delivered before the string behind
    // it overflows. A block comment is matched in one piece and overflows like a word, although it
    // gives no token.
    const Case cases[] = {
        // Just within one buffer.
        {"Line " + std::string(16000, 'A') + " Field", "LINE WORD FIELD", false},
        {"Line " + big + " Field", "LINE", true},
        {"Line /*" + big + "*/ Field", "LINE", true},
        {"Line \"" + big + "\" Field", "LINE '\"'", true},
        // Line comments are skipped a byte at a time and never grow a token.
        {"Line //" + big + "\nField", "LINE FIELD", false},
    };
    for (const Case& c : cases) {
        // Each case must start with an empty log, as the cases that fit expect no message at all.
        traceLogTest::reset();
        traceLogTest::capture();
        // Only the first 12 characters go into a failure message, enough to tell the cases apart
        // without printing thousands of letters.
        EXPECT_EQ(scan(c.text), c.tokens) << c.text.substr(0, 12);
        EXPECT_EQ(traceLogTest::captured(), c.overflow ? " fatal error - scanner input buffer overflow\n" : "")
            << c.text.substr(0, 12);
        const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
        // Checked per case, so that an overflow which keeps its buffer is found at the case that
        // caused it.
        EXPECT_EQ(s.bigUsed + s.smallUsed, 0u);
    }
}

// Uses up the two pools down to a chosen rest and then opens a scanner. Two big and two small
// blocks are the least that lets it open.
TEST_F(ScriptScannerTest, OpenFailsWhenTheHeapIsShort) {
    // A scan holds the scanner and its buffer in big blocks and the buffer
    // record and buffer stack in small ones.
    // Only the buffer stack's growth is the generated scanner's own fatal
    // error; the scanner and the buffer fail with the pool's message alone.
    static constexpr const char* kBigOut = "ERROR: Allocator<16392> is running out of items 0/8\n";
    // The rests are counts of free blocks, out of 8 big and 20 small ones.
    struct Case {
        std::uint32_t bigLeft;
        std::uint32_t smallLeft;
        bool opens;
        const char* trace;
    };
    // The messages show the order of the small requests. With none left, the buffer stack fails
    // first and adds its own fatal error. With one left, the stack gets it and the buffer record
    // fails, which leaves only the pool's message. The big pool gives the same text for 0 and for
    // 1, whether the scanner or its buffer went without.
    const Case cases[] = {
        {0, 20, false, kBigOut},
        {1, 20, false, kBigOut},
        {2, 20, true, ""},
        {8, 0, false, "ERROR: Allocator<104> is running out of items 0/20\n"
                      " out of dynamic memory in yyensure_buffer_stack()\n"},
        {8, 1, false, "ERROR: Allocator<104> is running out of items 0/20\n"},
        {8, 2, true, ""},
    };
    for (const Case& c : cases) {
        traceLogTest::reset();
        traceLogTest::capture();
        std::vector<void*> taken;
        // 16000 bytes are served from the big pool and 8 bytes from the small one. For a rest of 2
        // the first loop takes 6 blocks. This relies on both pools being completely free when a
        // case begins.
        for (std::uint32_t i = c.bigLeft; i < 8; ++i) taken.push_back(C_ParserAllocEvl::s_Malloc(16000));
        for (std::uint32_t i = c.smallLeft; i < 20; ++i) taken.push_back(C_ParserAllocEvl::s_Malloc(8));
        RecordingActions actions;
        ScriptScanner scanner;
        EXPECT_EQ(scanner.open(actions, "Line", 4), c.opens) << c.bigLeft << " " << c.smallLeft;
        EXPECT_EQ(traceLogTest::captured(), c.trace) << c.bigLeft << " " << c.smallLeft;
        if (c.opens) {
            EVL_STYPE value{};
            ScriptSpan location{};
            EXPECT_EQ(scanner.next(value, location), TOK_LINE);
        }
        // Called after a failed open() too, where it must cope with a scanner that was only partly
        // set up.
        scanner.close();
        const C_ParserAllocEvl::Statistics s = C_ParserAllocEvl::s_Statistics();
        // Exactly the rest set up above must be free again, so an open() that failed halfway has
        // to return what it had already taken.
        EXPECT_EQ(s.bigFree, c.bigLeft);
        EXPECT_EQ(s.smallFree, c.smallLeft);
        // Gives the next case full pools again, which its counts depend on.
        for (void* block : taken) C_ParserAllocEvl::s_Free(block);
    }
    C_ParserAllocEvl::s_DeleteOwnMalloc();
    RecordingActions actions;
    ScriptScanner scanner;
    // Without a heap open() fails and does not make one, unlike parseScript(), which creates the
    // heap when it is missing.
    EXPECT_FALSE(scanner.open(actions, "Line", 4));
    // Puts back what SetUp made, so TearDown finds a heap to inspect and delete.
    ASSERT_TRUE(C_ParserAllocEvl::s_CreatedOwnMalloc());
}

// Either open() reports the failure or the scan is complete. A scan that opens but then ends early
// would be an undetected loss of text.
TEST_F(ScriptScannerTest, OpenSurvivesEveryAllocationFailure) {
    const std::string text = "Line #1 := { Point(1, 2) Point(3, 4) };";
    // The lambda returns false for a failed open() and true for a full scan, which is how the
    // sweep learns whether the run got through.
    EXPECT_TRUE(oom::sweep([&] {
        RecordingActions actions;
        ScriptScanner scanner;
        if (!scanner.open(actions, text.data(), text.size())) {
            return false;
        }
        EVL_STYPE value{};
        ScriptSpan location{};
        int tokens = 0;
        while (scanner.next(value, location) != 0) ++tokens;
        // Line, #1, := and { are 4 tokens, each Point(x, y) has 6, and } and ; add 2, which makes
        // 18.
        EXPECT_EQ(tokens, 18);
        return true;
    }));
}

}  // namespace
