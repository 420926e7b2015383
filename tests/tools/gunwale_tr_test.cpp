// gunwale tr from the outside: translations, untranslated texts and exit codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace {

const std::string tool = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
const std::string german = std::string(GUNWALE_SOURCE_DIR) + "/data/translations/gunwale_ui_de.ts";

TEST(GunwaleTr, LooksUpTextsAndRefusesBadArguments) {
    // Both outputs are compared whole, so an empty string means that the stream must stay silent.
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        std::string out;
        std::string err;
    };
    testsupport::TemporaryFolder scratch;
    // A text or context that the catalogue lacks is no error: the source text comes back with exit
    // 0. In the first row the literal is split after \xBC because the b of "ber" is a hex digit
    // and would otherwise be read into the escape; C3 BC is the UTF-8 form of the u with two dots.
    const Case cases[] = {
        {{"tr", german, "MainMenu", "Man overboard"}, 0, "Mann \xC3\xBC" "ber Bord\n", ""},
        {{"tr", german, "ConfigTabs", "Ship Area"}, 0, "Schiffsbereich\n", ""},
        {{"tr", german, "MainMenu", "Not in the catalogue"}, 0, "Not in the catalogue\n", ""},
        {{"tr", german, "NoSuchContext", "Error"}, 0, "Error\n", ""},
        {{"tr", scratch / "missing.ts", "MainMenu", "Error"}, 1, "",
         "gunwale tr: cannot read " + (scratch / "missing.ts") + "\n"},
        {{"tr", scratch.path(), "MainMenu", "Error"}, 1, "",
         "gunwale tr: cannot read " + scratch.path() + " (Is a directory)\n"},
    };
    for (const Case& c : cases) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, c.args, scratch.path());
        // The label is the text looked up, so every row needs at least four words.
        EXPECT_EQ(r.exitCode, c.exitCode) << c.args[3];
        EXPECT_EQ(r.standardOutput, c.out) << c.args[3];
        EXPECT_EQ(r.standardError, c.err) << c.args[3];
    }
    const testsupport::ProgramResult help = testsupport::runProgram(tool, {"tr", "--help"}, scratch.path());
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_EQ(help.standardOutput.rfind("usage: gunwale tr", 0), 0u);
    // The last list has as many words as a valid call, so only the unknown option can get it
    // refused. Bad arguments give 2, while an unreadable catalogue gives 1 above.
    for (const std::vector<std::string>& bad :
         {std::vector<std::string>{"tr"}, {"tr", german, "MainMenu"}, {"tr", "--x", "a", "b"}}) {
        const testsupport::ProgramResult r = testsupport::runProgram(tool, bad, scratch.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.standardError.rfind("usage: gunwale tr", 0), 0u);
    }
}

}  // namespace
