// gunwale config: operations on binary analytics configurations, one verb
// each.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "common/share/vcd/config_decoder.h"
#include "common/share/vcd/config_tag_codecs.h"

namespace {

struct Verb {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
    void (*usage)(std::FILE* out);
};

void tagsUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config tags FILE\n"
                 "  Walks the configuration blob in FILE and prints its version word, one\n"
                 "  line per tag (id, payload length, header bytes, the extra word of ids\n"
                 "  0x8000 to 0x8FFF, and \"refused\" when a reader of this system refuses\n"
                 "  the payload), and where and why the walk stopped.\n"
                 "  Exits 0 when the walk ends at the end tag and no tag was refused,\n"
                 "  1 otherwise.\n");
}

int badArguments(const char* verb, void (*usage)(std::FILE*), const char* message) {
    std::fprintf(stderr, "gunwale config%s%s: %s\n", verb[0] != '\0' ? " " : "", verb, message);
    usage(stderr);
    return 2;
}

// The whole file; false with errno's text in `error` when it cannot be read.
bool readWholeFile(const char* path, std::vector<std::uint8_t>& bytes, std::string& error) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        error = std::strerror(errno);
        return false;
    }
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, file);
        bytes.insert(bytes.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            if (std::ferror(file) != 0) {
                error = std::strerror(errno);
                ok = false;
            }
            break;
        }
        if (bytes.size() > UINT32_MAX) {
            error = "larger than 4 GiB";
            ok = false;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

const char* walkEndText(KIVConfigWalkEnd end) {
    switch (end) {
    case KIVConfigWalkEnd::EndTag:
        return "end tag";
    case KIVConfigWalkEnd::EndOfData:
        return "end of data";
    case KIVConfigWalkEnd::HeaderCutShort:
        return "header cut short";
    case KIVConfigWalkEnd::TagTooLong:
        return "tag longer than the data";
    case KIVConfigWalkEnd::NoVersion:
        return "no version word";
    case KIVConfigWalkEnd::None:
        break;
    }
    return "unknown";
}

int runTags(int argc, char** argv) {
    const char* path = nullptr;
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            tagsUsage(stdout);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') return badArguments("tags", tagsUsage, "unknown option");
        if (path != nullptr) return badArguments("tags", tagsUsage, "expected one FILE");
        path = arg;
    }
    if (path == nullptr) return badArguments("tags", tagsUsage, "expected one FILE");

    std::vector<std::uint8_t> blob;
    std::string error;
    if (!readWholeFile(path, blob, error)) {
        std::fprintf(stderr, "gunwale config tags: %s: %s\n", path, error.c_str());
        return 1;
    }

    const auto size = static_cast<std::uint32_t>(blob.size());
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(blob.data(), size));
    if (decoder.getWalkEnd() != KIVConfigWalkEnd::NoVersion) std::printf("version 0x%08X\n", decoder.getVersion());
    bool refused = false;
    while (decoder.hasTag()) {
        const std::uint32_t length = decoder.getTagPayloadLength();
        std::printf("tag 0x%04X length %u header %u", decoder.getTagId(), length, decoder.getTagHeaderSize());
        if (kivConfigTagHasExtraWord(decoder.getTagId(), length)) std::printf(" extra 0x%08X", decoder.getTagExtra());
        if (checkKIVConfigTag(decoder) == KIVConfigTagCheck::Refused) {
            std::printf(" refused");
            refused = true;
        }
        std::printf("\n");
        decoder.nextTag();
    }
    const KIVConfigWalkEnd end = decoder.getWalkEnd();
    const std::uint32_t stop =
        end == KIVConfigWalkEnd::NoVersion ? 0 : static_cast<std::uint32_t>(decoder.getTagStart() - blob.data());
    std::printf("stop at %u: %s\n", stop, walkEndText(end));
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "gunwale config tags: output: write failed\n");
        return 1;
    }
    return end == KIVConfigWalkEnd::EndTag && !refused ? 0 : 1;
}

// Further verbs (show, roundtrip, versions, check, convert) join this table.
const Verb kVerbs[] = {
    {"tags", "the version word and every tag of a configuration blob", runTags, tagsUsage},
};

}  // namespace

void configUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config <verb> [arguments]\n"
                 "\n"
                 "verbs:\n");
    for (const Verb& verb : kVerbs) std::fprintf(out, "  %-8s %s\n", verb.name, verb.summary);
    std::fprintf(out, "\ngunwale config <verb> --help describes a verb.\n");
}

int runConfig(int argc, char** argv) {
    if (argc < 1) return badArguments("", configUsage, "expected a verb");
    if (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0) {
        configUsage(stdout);
        return 0;
    }
    for (const Verb& verb : kVerbs) {
        if (std::strcmp(argv[0], verb.name) == 0) return verb.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "gunwale config: unknown verb '%s'\n", argv[0]);
    configUsage(stderr);
    return 2;
}
