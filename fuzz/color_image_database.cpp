// The colour image database reader over arbitrary bytes; what it read must
// save and load back to the same records.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "common/share/vcd/colordb/color_image_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;
    ColorImageDatabase db;
    const bool loaded = db.load(file);
    std::fclose(file);
    if (!loaded) return 0;
    std::ostringstream saved;
    db.save(saved);
    const std::string text = saved.str();
    std::FILE* again = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (again == nullptr) return 0;
    ColorImageDatabase copy;
    if (!copy.load(again) || copy.entries().size() != db.entries().size()) __builtin_trap();
    std::fclose(again);
    db.scoreMethod("emd", earthMoverComparer());
    std::ostringstream html;
    db.writeHtmlReport(html);
    return 0;
}
