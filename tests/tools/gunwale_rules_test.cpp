// gunwale rules template and parse from the outside: texts, the list, errors and exit codes.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::ProgramResult;
using testsupport::TemporaryFolder;
using testsupport::runProgram;

// Runs the rules verbs of the built program as child processes and compares exit codes, both
// output streams and the files written. Template output is checked from a table, parse with small
// documents and scripts, and the xml and script verbs by chaining them so that each reads what the
// other wrote. Across the tests 0 means done, 1 a refused input or request, and 2 arguments that
// do not fit the verb. Each test writes its inputs into its own temporary folder, so the tests
// share no files.
const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";

TEST(GunwaleRules, Template) {
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        // An empty out or err means that the text is not compared, not that the stream must be
        // empty; the rows with exit code 1 have their standard output checked separately.
        std::string out;
        std::string err;
    };
    TemporaryFolder scratch;
    const std::string changed = scratch.write("Tampering.tpl", "'SimpleState #' 1.b ' := ' 1.a ';'\n");
    // The expected error position 2:13 counts from 1: in the second line, with its two leading
    // blanks, column 13 is the closing parenthesis, reached where the parser still wanted
    // something else.
    const std::string broken = scratch.write("Loitering.tpl", "'a'\n  (1.a ? 'x')\n");
    const std::string unknown = scratch.write("Nothing.tpl", "'a'");
    // The first output line repeats the element values in use, defaults included. For
    // LineCounting, 1.a.s1=2 shows there as 1.a=s1:2 and in the body as CrossedLine#2, while the
    // 32 of 1.c, which was not set, appears again as Event#32. Without --index the number is 1;
    // with --index 3 both 1.b and the state's number become 3. A --help directly after --index
    // counts as its missing value, hence exit code 2.
    const Case cases[] = {
        {{"template", "ObjectInField"}, 0, "//[1.b=1;]\nexternal ObjectState #1 := true;\nexternal Event #1 := OnSet ObjectState #1;\n", ""},
        {{"template", "7", "--index", "3", "--set", "1.a.v=5"}, 0,
         "//[1.a=v:5;1.b=3;]\nexternal SimpleState #3 := GlobalChange or SignalTooBright;\n", ""},
        {{"template", "LineCounting", "--set", "1.a.s1=2", "--set", "name=Gate"}, 0,
         "//[1.a=s1:2;1.b=1;1.c=32;1.g=TopLeft(0,0);7.a=m:1000000000;]\n"
         "Event#32:={CrossedLine#2};\n"
         "external Counter#1 := { Event#32 Text(\"Gate:\") TopLeft(0,0) Mode(Wraparound) within(0,1000000000) };\n\n",
         ""},
        {{"template", changed, "--set", "1.a.v=1"}, 0, "//[1.a=v:1;1.b=1;]\nSimpleState #1 := GlobalChange;\n", ""},
        {{"template", broken}, 1, "", "gunwale rules: " + broken + ":2:13: syntax error\n"},
        {{"template", unknown}, 1, "", ""},
        {{"template", "Nonesuch"}, 1, "", ""},
        {{"template", "Tampering", "--set", "9.z=1"}, 1, "", "gunwale rules: Tampering has no element 9.z\n"},
        {{"template", "Loitering", "--set", "2.a.r=15) Time (1"}, 1, "", ""},
        {{"template", "Loitering", "--set", "name=say \"x\""}, 1, "", ""},
        {{"template", "Loitering", "--set", "2a=1"}, 1, "", ""},
        {{"template"}, 2, "", ""},
        {{"template", "Loitering", "--set"}, 2, "", ""},
        {{"template", "Loitering", "--set", "=1"}, 2, "", ""},
        {{"template", "Loitering", "--index", "33"}, 2, "", ""},
        {{"template", "Loitering", "--bogus"}, 2, "", ""},
        {{"template", "--list", "x"}, 2, "", ""},
        {{"template", "Loitering", "--index", "--help"}, 2, "", ""},
        {{"frobnicate"}, 2, "", ""},
        {{}, 2, "", ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"rules"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramResult r = runProgram(tool, args, scratch.path());
        // The label for failure messages is the argument after the verb; rows with fewer
        // arguments, such as the empty one, have none to index.
        const std::string what = args.size() > 2 ? args[2] : "";
        EXPECT_EQ(r.exitCode, c.exitCode) << what;
        if (!c.out.empty()) {
            EXPECT_EQ(r.standardOutput, c.out) << what;
        }
        if (!c.err.empty()) {
            EXPECT_EQ(r.standardError, c.err) << what;
        }
        if (c.exitCode == 1) {
            EXPECT_EQ(r.standardOutput, "") << what;
            // One line on stderr.
            EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << what;
        }
    }
}

// Help is asked for after arguments that would otherwise be carried out. The files named here are
// not created in the scratch folder, so exit code 0 also shows that help is answered without
// needing them. Every verb answers with the same usage text, which starts with template.
TEST(GunwaleRules, AnswersHelpAfterTheVerbsArguments) {
    TemporaryFolder scratch;
    // The first element spells out its type because the element type of the braced list is deduced
    // from it; the nested braces alone would give nothing to deduce from.
    for (const std::vector<std::string>& asked :
         {std::vector<std::string>{"--help"}, {"template", "--help"}, {"template", "Loitering", "--set", "1.a=2", "--help"},
          {"parse", "x.evl", "-h"}, {"xml", "x.evl", "--help"}, {"script", "x.xml", "y.evl", "--help"},
          {"request", "GET", "/Rules", "--help"}}) {
        std::vector<std::string> args = {"rules"};
        args.insert(args.end(), asked.begin(), asked.end());
        const ProgramResult r = runProgram(tool, args, scratch.path());
        EXPECT_EQ(r.exitCode, 0) << asked[0];
        EXPECT_EQ(r.standardOutput.rfind("usage: gunwale rules template", 0), 0u) << asked[0];
    }
}

TEST(GunwaleRules, Parse) {
    TemporaryFolder scratch;
    // The triangle uses document coordinates from -1 to 1, which parse prints on a scale from 0 to
    // 32768: -1 becomes 0, 0 becomes 16384 and 1 becomes 32768. So (0, 1) is expected below as
    // (16384,32768).
    const std::string document = scratch.write(
        "rules.xml",
        "<?xml version=\"1.0\"?>\n<Rules>\n<Detectors><Field id=\"4\">"
        "<Position id=\"1\"><X>-1</X><Y>-1</Y></Position><Position id=\"2\"><X>1</X><Y>-1</Y></Position>"
        "<Position id=\"3\"><X>0</X><Y>1</Y></Position></Field></Detectors>\n"
        "<Task id=\"2\"><Name>Gate</Name><Type><item selected=\"true\">ObjectInField</item></Type>"
        "<ObjectInField><FieldID>4</FieldID></ObjectInField></Task>\n</Rules>\n");
    const std::string refused = scratch.write("refused.xml", "<Rules>\n<Detectors>\n<Route id=\"1\"><MaxGap>101</MaxGap>"
                                                             "</Route></Detectors></Rules>");
    const std::string broken = scratch.write("broken.xml", "<Rules>\n<Detectors>\n</Rules>");
    // A script that mentions the tag in a comment is compiled as a script.
    const std::string script = scratch.write("gate.evl", "// <Rules>\nResolution := { Min(-1, -1) Max(1, 1) };\n"
                                                         "Field #1 := { Point(-1, -1) Point(1, -1) Point(0, 1) };\n");
    const std::string bad = scratch.write("bad.evl", "Resolution := { Min(-1, -1) Max(1, 1) };\nField #1 := { Point(-1) };\n");

    const ProgramResult ok = runProgram(tool, {"rules", "parse", document}, scratch.path());
    EXPECT_EQ(ok.exitCode, 0) << ok.standardError;
    EXPECT_EQ(ok.standardOutput.rfind("format: Rules XML\n", 0), 0u) << ok.standardOutput;
    EXPECT_NE(ok.standardOutput.find("geometries: 1\n  Field 4: debounce 0 ms"), std::string::npos) << ok.standardOutput;
    EXPECT_NE(ok.standardOutput.find("points (0,0) (32768,0) (16384,32768)\n"), std::string::npos) << ok.standardOutput;
    EXPECT_NE(ok.standardOutput.find("  Task 2: type 1 (ObjectInField), \"Gate\", enabled\n"), std::string::npos)
        << ok.standardOutput;
    // The task's FieldID 4 ends up as s1 of template element 1.a, the same notation the template
    // verb prints for --set 1.a.s1.
    EXPECT_NE(ok.standardOutput.find("1.a=s1:4;"), std::string::npos) << ok.standardOutput;

    const ProgramResult s = runProgram(tool, {"rules", "parse", script}, scratch.path());
    EXPECT_EQ(s.exitCode, 0) << s.standardError;
    EXPECT_EQ(s.standardOutput.rfind("format: task script\ncompiled: yes\n", 0), 0u) << s.standardOutput;
    EXPECT_NE(s.standardOutput.find("geometries: 1\n"), std::string::npos);

    struct Failure {
        std::string file;
        std::string err;
    } failures[] = {
        {refused, "gunwale rules: " + refused + ":3: Setting Route MaxGap out of range [0-100]. (error 3)\n"},
        {broken, "gunwale rules: " + broken + ":3: XML: Start-end tags mismatch (error 3)\n"},
        {bad, ""},
        {scratch.path() + "/missing.xml", ""},
    };
    for (const Failure& f : failures) {
        const ProgramResult r = runProgram(tool, {"rules", "parse", f.file}, scratch.path());
        EXPECT_EQ(r.exitCode, 1) << f.file;
        EXPECT_EQ(r.standardOutput, "") << f.file;
        EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << r.standardError;
        if (!f.err.empty()) {
            EXPECT_EQ(r.standardError, f.err);
        }
    }
    // A prefix check, so the column and the wording of the compile error may change without
    // breaking the test.
    EXPECT_EQ(runProgram(tool, {"rules", "parse", bad}, scratch.path()).standardError.rfind("gunwale rules: " + bad + ":2:", 0), 0u);
    // parse takes exactly one file: none or two is a usage error and gives 2, unlike the
    // unreadable or refused files above, which give 1.
    EXPECT_EQ(runProgram(tool, {"rules", "parse"}, scratch.path()).exitCode, 2);
    EXPECT_EQ(runProgram(tool, {"rules", "parse", document, document}, scratch.path()).exitCode, 2);
    const ProgramResult help = runProgram(tool, {"rules", "parse", "--help"}, scratch.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.standardOutput.find("gunwale rules parse FILE"), std::string::npos);
}

// Reads in binary mode so that comparisons are byte for byte. A file that can't be opened gives an
// empty string, the same as an empty file, so callers first assert that the run which wrote it
// succeeded.
std::string readFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return "";
    std::string text;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    std::fclose(f);
    return text;
}

// A script converted to a document and back compiles to the same rules, and
// a document written by us is well-formed and loads back to the same script.
TEST(GunwaleRules, ConversionsKeepTheRules) {
    TemporaryFolder scratch;
    // The ids run from 1 to 5 across fields, lines and the route, and the tasks below refer to
    // them. Only Field 1 has positions; the other detectors are empty elements.
    const std::string detectors =
        "<Detectors><Field id=\"1\"><Position id=\"1\"><X>-0.5</X><Y>-0.5</Y></Position><Position id=\"2\"><X>0.5</X>"
        "<Y>-0.5</Y></Position><Position id=\"3\"><X>0</X><Y>0.5</Y></Position></Field><Field id=\"2\"/>"
        "<Line id=\"3\"/><Line id=\"4\"/><Route id=\"5\"/></Detectors>";
    // Pairs of a task type and the content of its element. The order matters: ids are given by
    // position, and later checks rely on Loitering being task 3 and Counter being task 9.
    const char* tasks[][2] = {
        {"ObjectInField", "<FieldID>1</FieldID><ObjectProperty><Class><item selected=\"true\">Person</item></Class>"
                          "<Speed><Min>1</Min><Max>9</Max></Speed></ObjectProperty>"},
        {"CrossingLine", "<LineID id=\"1\">3</LineID><LineID id=\"2\">4</LineID><Ordered>true</Ordered>"},
        {"Loitering", "<FieldID>2</FieldID><Radius>12</Radius><Time>30</Time>"},
        {"FollowingRoute", "<RouteID>5</RouteID>"},
        {"EnteringField", "<FieldID>1</FieldID>"},
        {"LeavingField", "<FieldID>2</FieldID>"},
        {"IdleObject", "<FieldID>1</FieldID>"},
        {"RemovedObject", "<FieldID>2</FieldID>"},
        {"Counter", "<LineID>3</LineID><MaxValue>100</MaxValue>"},
        {"Occupancy", "<FieldID>1</FieldID><AlarmThreshold>5</AlarmThreshold>"},
        {"Flow", "<FieldID>1</FieldID>"},
        {"Motion", "<FieldID>2</FieldID><MinObjectSize>5</MinObjectSize>"},
    };
    std::string document = "<Rules>" + detectors;
    int id = 1;
    for (const auto& t : tasks) {
        // The type name serves twice, as the selected item and as the tag around the parameters,
        // and the two must agree.
        document += "<Task id=\"" + std::to_string(id++) + "\"><Type><item selected=\"true\">" + t[0] + "</item></Type><" +
                    t[0] + ">" + t[1] + "</" + t[0] + "></Task>";
    }
    document += "</Rules>";
    const std::string in = scratch.write("in.xml", document);
    const std::string a = scratch.path() + "/a.evl";
    const std::string b = scratch.path() + "/b.xml";
    const std::string c = scratch.path() + "/c.evl";
    const std::string d = scratch.path() + "/d.xml";
    // The chain is in.xml to a.evl to b.xml to c.evl to d.xml. Each step reads the file written by
    // the one before, so the order is fixed and a failing step ends the test.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"rules", "script", in, a}, {"rules", "xml", a, b}, {"rules", "script", b, c}, {"rules", "xml", c, d}}) {
        const ProgramResult r = runProgram(tool, args, scratch.path());
        ASSERT_EQ(r.exitCode, 0) << args[1] << " " << args[2] << ": " << r.standardError;
        // Everything in this document can be expressed as tasks and detectors, so no step may
        // warn.
        EXPECT_EQ(r.standardError, "") << args[2];
    }
    const std::string script = readFile(a);
    // Only files written by the program are compared: c with a, and d with b. The handwritten
    // in.xml is left out, as its formatting need not survive the conversion.
    EXPECT_EQ(readFile(c), script);
    EXPECT_EQ(readFile(d), readFile(b));
    // I:9 is the id of the ninth task, Counter, which shows that ids are carried into the script's
    // task header.
    EXPECT_NE(script.find("//@Task T:17 V:0 I:9"), std::string::npos) << script;
    const ProgramResult first = runProgram(tool, {"script", "compile", a}, scratch.path());
    const ProgramResult second = runProgram(tool, {"script", "compile", c}, scratch.path());
    EXPECT_EQ(first.exitCode, 0) << first.standardOutput << first.standardError;
    EXPECT_EQ(second.standardOutput, first.standardOutput);
    pugi::xml_document written;
    EXPECT_TRUE(written.load_file(b.c_str()));
    // True when the root Rules has at least one Task child. With pugixml a missing Rules gives an
    // empty node and so an empty range, which fails here without a crash.
    EXPECT_EQ(written.child("Rules").children("Task").begin() != written.child("Rules").children("Task").end(), true);

    // The committed script has statements outside task blocks: converted
    // with a warning.
    const std::string committed = std::string(GUNWALE_SOURCE_DIR) + "/data/scripts/man-overboard.evl";
    const ProgramResult warned = runProgram(tool, {"rules", "xml", committed, scratch.path() + "/m.xml"}, scratch.path());
    EXPECT_EQ(warned.exitCode, 0);
    EXPECT_NE(warned.standardError.find("warning:"), std::string::npos);

    // These runs come after the chain because they reuse its files. The tasks are numbered 1 to
    // 12, so Task/99 doesn't exist and gives 1, as does the method PATCH; a path without its
    // leading slash or a missing file argument gives 2.
    struct Failure {
        std::vector<std::string> args;
        int exitCode;
    } failures[] = {
        {{"rules", "xml", in, d}, 1},          // a document is no script
        {{"rules", "script", a, d}, 1},        // a script is no document
        {{"rules", "xml", a, a}, 1},           // never over its input
        {{"rules", "xml", a}, 2},
        {{"rules", "script", in, c, d}, 2},
        {{"rules", "request", "GET", "/Rules/Task/99", in}, 1},
        {{"rules", "request", "PATCH", "/Rules", in}, 1},
        {{"rules", "request", "GET", "Rules", in}, 2},
        {{"rules", "request", "GET", "/Rules"}, 2},
    };
    for (const Failure& f : failures) {
        const ProgramResult r = runProgram(tool, f.args, scratch.path());
        EXPECT_EQ(r.exitCode, f.exitCode) << f.args[1] << " " << f.args[2];
        if (f.exitCode == 1) {
            EXPECT_EQ(r.standardError.find('\n'), r.standardError.size() - 1) << r.standardError;
        }
    }
    // The script must still hold its old text after the refused runs, one of which named it as
    // both input and output.
    EXPECT_EQ(readFile(a), script);

    const ProgramResult name = runProgram(tool, {"rules", "request", "GET", "/Rules/Task/3/Name", in}, scratch.path());
    EXPECT_EQ(name.exitCode, 0) << name.standardError;
    // Task 3 has no Name element in the document; the answer is a default made of the type name
    // and the id.
    EXPECT_EQ(name.standardOutput, "<Name type=\"text\" label=\"Task name\" maxLength=\"30\">Loitering 3</Name>\n");
    const ProgramResult posted = runProgram(tool, {"rules", "request", "POST", "/Rules/Detectors/Field", in}, scratch.path());
    EXPECT_EQ(posted.exitCode, 0) << posted.standardError;
    // Fields 1 and 2 exist, so the new one gets id 3, although a Line already has that id: new ids
    // are chosen among the fields only.
    EXPECT_EQ(posted.standardOutput.rfind("<Field label=\"Field 3\" id=\"3\" removable=\"true\">", 0), 0u)
        << posted.standardOutput;
}

// The sample's man-overboard rule written as a task: after the conversion
// to a document and back it raises the same events over the sample.
TEST(GunwaleRules, AConvertedScriptRaisesTheSameEvents) {
    TemporaryFolder scratch;
    const ProgramResult body = runProgram(tool, {"rules", "template", "ObjectInField", "--set", "1.a.s1=1", "--set", "7.a.c=1|"},
                                          scratch.path());
    ASSERT_EQ(body.exitCode, 0) << body.standardError;
    // The field is the strip from y 480 to 576 over the whole width of 704, in the coordinates
    // that Resolution declares. The template's output is placed unchanged between the task header
    // and the closing mark, so its s1 of 1 refers to Field #1.
    const std::string script = scratch.write(
        "water.evl", "Resolution := { Min(0, 0) Max(704, 576) };\n"
                     "Field #1 := { Point(0, 480) Point(704, 480) Point(704, 576) Point(0, 576) ObjectSet(FootPoint) };\n"
                     "//@Task T:1 V:0 I:1 \"Water\" {\n" + body.standardOutput + "//@}\n");
    const std::string xml = scratch.path() + "/water.xml";
    const std::string back = scratch.path() + "/back.evl";
    ASSERT_EQ(runProgram(tool, {"rules", "xml", script, xml}, scratch.path()).exitCode, 0);
    ASSERT_EQ(runProgram(tool, {"rules", "script", xml, back}, scratch.path()).exitCode, 0);
    const std::string capture = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
    const ProgramResult original = runProgram(tool, {"analyse", "--script", script, capture}, scratch.path());
    const ProgramResult converted = runProgram(tool, {"analyse", "--script", back, capture}, scratch.path());
    ASSERT_EQ(original.exitCode, 0) << original.standardError;
    // Without at least one rule event the comparison below could pass on two outputs that both
    // raised nothing.
    EXPECT_NE(original.standardOutput.find(" rule "), std::string::npos) << original.standardOutput;
    EXPECT_EQ(converted.standardOutput, original.standardOutput);
    // The compiled forms are compared as well, which also catches differences that this capture
    // does not trigger.
    EXPECT_EQ(runProgram(tool, {"script", "compile", back}, scratch.path()).standardOutput,
              runProgram(tool, {"script", "compile", script}, scratch.path()).standardOutput);
}

TEST(GunwaleRules, ListAndHelp) {
    TemporaryFolder scratch;
    const ProgramResult list = runProgram(tool, {"rules", "template", "--list"}, scratch.path());
    EXPECT_EQ(list.exitCode, 0);
    // The name is padded to 23 characters; with "type 1" and the newline that makes 30, so the
    // comparison covers the whole first line.
    EXPECT_EQ(list.standardOutput.substr(0, 30), "ObjectInField          type 1\n");
    EXPECT_NE(list.standardOutput.find("MotionRegionDetector   type 43\n"), std::string::npos);
    int lines = 0;
    for (char ch : list.standardOutput) lines += ch == '\n';
    // One line per listed template: adding or removing one changes this count.
    EXPECT_EQ(lines, 20);
    for (const std::vector<std::string>& help : {std::vector<std::string>{"rules", "--help"}, {"rules", "template", "--help"}}) {
        const ProgramResult r = runProgram(tool, help, scratch.path());
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.standardOutput.rfind("usage: gunwale rules template", 0), 0u);
    }
}

}  // namespace
