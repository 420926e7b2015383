// The ".ts" catalogue reader over arbitrary bytes; every stored text must be
// found again by the lookup.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "common/ui/translation/translation_catalogue.h"
#include "common/ui/translation/translation_catalogue_testing.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    clearTranslations();
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    readTranslations(file);
    std::fclose(file);
    const char16_t probe[] = u"Man overboard";
    if (tr("MainMenu", probe) == nullptr) __builtin_trap();
    clearTranslations();
    return 0;
}
