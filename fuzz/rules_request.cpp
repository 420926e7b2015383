// Arbitrary request lines and contents on a parser loaded with a small Rules
// document: the first line of the input is the request line, the rest its
// content. Every reply is a data element with an error, empty, or XML that
// parses again, and the model stays within its limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/rulesxml/parser/xml_rules_parser.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"

namespace {

void checkAt(bool condition, int line) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define check(condition) checkAt((condition), __LINE__)

const char* document =
    "<Rules><Detectors><Field id=\"1\"/><Line id=\"2\"/><Route id=\"3\"/></Detectors>"
    "<Task id=\"1\"><Name>A</Name><Type><item selected=\"true\">ObjectInField</item></Type>"
    "<ObjectInField><FieldID>1</FieldID></ObjectInField></Task></Rules>";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = installSyntaxChecker();
    (void)installed;
    if (size > 16 * 1024) return 0;
    std::string input(reinterpret_cast<const char*>(data), size);
    if (input.find('\0') != std::string::npos) return 0;
    const std::size_t newline = input.find('\n');
    const std::string line = input.substr(0, newline);
    const std::string content = newline == std::string::npos ? "" : input.substr(newline + 1);
    kiv::DeviceRecord device;
    device.algorithmId = kiv::uncalibratedAlgorithmId;
    kiv::XmlRulesParser parser(352, 288);
    (void)parser.parse(document, device, nullptr);
    smart_string reply;
    parser.request(reply, line.c_str(), content.c_str(), size % 2 == 0);
    const char* text = reply.c_str();
    if (reply.length() > 0 && std::strncmp(text, "<data", 5) != 0) {
        pugi::xml_document again;
        const std::string wrapped = std::string("<r>") + text + "</r>";
        check(again.load_string(wrapped.c_str()));
    }
    check(parser.model().taskCount <= ScriptContent::maxTasks);
    check(parser.model().geometryCount <= ScriptContent::maxGeometries);
    smart_string out;
    (void)parser.getText(out, 2);
    return 0;
}
