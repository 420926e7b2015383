// Arbitrary bytes loaded by the Rules XML parser object as a task script or
// a Rules XML document (malformed, deep, with huge attribute values or
// unknown elements): a load ends with a result, a refused document names an
// error code and stays within the model's limits.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool installed = installSyntaxChecker();
    (void)installed;
    if (size > 64 * 1024) return 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return 0;
    kiv::DeviceRecord device;
    device.defaultAlgorithmId = size % 2 == 0 ? 0 : kiv::uncalibratedAlgorithmId;
    kiv::XmlRulesParser parser(352, 288);
    (void)parser.parse(text.c_str(), device, nullptr);
    const kiv::RulesLoadError& e = parser.loadError();
    check(e.code == -1 || (e.code >= 0 && e.code <= 6));
    check(e.code == -1 || !e.message.empty());
    check(parser.model().geometryCount >= 0 && parser.model().geometryCount <= ScriptContent::maxGeometries);
    check(parser.model().taskCount >= 0 && parser.model().taskCount <= ScriptContent::maxTasks);
    smart_string out;
    (void)parser.getText(out, 1);
    (void)parser.getText(out, 2);
    return 0;
}
