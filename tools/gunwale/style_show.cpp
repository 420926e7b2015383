// gunwale style show: the style's colour table and font slots.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands.h"
#include "common/ui/style/style.h"

void styleUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale style show [--dark] [STYLEPATH]\n"
                 "\n"
                 "Prints the style's 122 colours (index and ARGB) and 11 font slots (size,\n"
                 "cell height at 96 dpi, weight, min, max, family) for the light variant, or\n"
                 "the dark one with --dark, with the style file STYLEPATH applied on top.\n");
}

// Expects "show" as argv[0]. Wrong arguments give 2 with the usage on standard error, a style file
// that does not load gives 1, and help gives 0.
int runStyle(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        styleUsage(stdout);
        return 0;
    }
    if (argc < 1 || std::strcmp(argv[0], "show") != 0) {
        styleUsage(stderr);
        return 2;
    }
    bool dark = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            styleUsage(stdout);
            return 0;
        }
        // A second --dark fails this test and, since it starts with a dash, the next one too, so
        // it ends in the usage; a second path does the same.
        if (std::strcmp(argv[i], "--dark") == 0 && !dark) {
            dark = true;
        } else if (argv[i][0] != '-' && path == nullptr) {
            path = argv[i];
        } else {
            styleUsage(stderr);
            return 2;
        }
    }
    // The background selects the variant and must come before loadXml(), because the file is
    // applied on top of that variant.
    Style::setBackgroundColor(dark ? 0x000000 : 0xFFFFFF);
    if (path != nullptr && !Style::loadXml(path)) {
        std::fprintf(stderr, "gunwale style: %s is missing or not a well-formed style file\n", path);
        return 1;
    }
    // Asks the style rather than the dark flag, so the line reports the state after the file was
    // loaded.
    std::printf("variant %s\n", Style::isDark() ? "dark" : "light");
    for (int i = 0; i < kStyleColorCount; ++i) std::printf("color %3d %08X\n", i, Style::color(i));
    for (int slot = 0; slot < kStyleFontCount; ++slot) {
        // Prints the slot's specification next to the height that fontHeight() computes for it.
        const StyleFontSpec& f = Style::fontSlot(slot).spec;
        std::printf("font %2d size %g height %d weight %d min %g max %g family \"%s\"\n", slot, f.size,
                    Style::fontHeight(slot), f.weight, f.min, f.max, f.family.c_str());
    }
    return 0;
}
