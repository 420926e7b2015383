// gunwale tr: a text looked up in a translation catalogue.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "common/ui/translation/translation_catalogue.h"

void translateUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale tr CATALOGUE CONTEXT TEXT\n"
                 "\n"
                 "Prints the translation of TEXT in CONTEXT from the \".ts\" catalogue CATALOGUE,\n"
                 "or TEXT itself when the catalogue has none.\n");
}

// Takes catalogue, context and text in that order. Wrong arguments give 2, an unreadable catalogue
// 1; a text without a translation is still printed and gives 0.
int runTranslate(int argc, char** argv) {
    if (argc == 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        translateUsage(stdout);
        return 0;
    }
    if (argc != 3 || argv[0][0] == '-') {
        translateUsage(stderr);
        return 2;
    }
    // A folder opens but does not read: no catalogue, not an empty one.
    struct stat info {};
    // When stat() itself fails the code goes on, and readTranslationFile() below reports the
    // missing file. EISDIR is named directly because a successful stat() leaves no error in errno.
    if (stat(argv[0], &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "gunwale tr: cannot read %s (%s)\n", argv[0], std::strerror(EISDIR));
        return 1;
    }
    if (!readTranslationFile(argv[0])) {
        std::fprintf(stderr, "gunwale tr: cannot read %s\n", argv[0]);
        return 1;
    }
    const std::u16string source = plat::utf8ToUtf16(argv[2]);
    // The lookup works in UTF-16, so the text is converted on the way in and the result back to
    // UTF-8.
    std::printf("%s\n", plat::utf16ToUtf8(tr(argv[1], source.c_str())).c_str());
    return 0;
}
