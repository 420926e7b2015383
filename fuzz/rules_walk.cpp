// Arbitrary bytes parsed as XML and walked as a Rules document and as a
// profile document: every call sees phase 4 or 8 (with the target flags on
// the target) and a walk returns -1, 2 or 3.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_check.h"
#include "common/rulesxml/walk/xml_parser.h"

namespace {

class Checker final : public kiv::XMLParser {
public:
#define CHECK_CALL(slot, name)                                                          \
    std::int32_t name(kiv::WalkContext& c) override {                                   \
        check((c.phase & ~std::uint32_t{3}) == 4 || (c.phase & ~std::uint32_t{3}) == 8); \
        ++calls;                                                                        \
        return kiv::walkContinue;                                                       \
    }
    GUNWALE_WALK_HANDLERS(CHECK_CALL)
#undef CHECK_CALL
    long calls = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    pugi::xml_document doc;
    if (!doc.load_buffer(data, size)) return 0;
    Checker walker;
    kiv::WalkContext c;
    c.targetFlags = static_cast<std::uint8_t>(size % 3);
    c.target = doc.first_child().first_child();
    const std::int32_t r = walker.walkRules(doc.first_child(), c);
    check(r == -1 || r == 3);
    kiv::WalkContext d;
    const std::int32_t p = walker.walkDocument(doc, d);
    check(p == -1 || p == 2 || p == 3);
    return 0;
}
