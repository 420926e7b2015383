#include "config_verbs.h"
#include "number_argument.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/tracked_memory.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_split.h"

int badArguments(const char* verb, void (*usage)(std::FILE*), const char* message) {
    std::fprintf(stderr, "gunwale config%s%s: %s\n", verb[0] != '\0' ? " " : "", verb, message);
    usage(stderr);
    return 2;
}

int fail(const char* verb, const std::string& message) {
    // A verb that failed after memory ran out failed for that reason.
    const bool memory = trackedAllocFailures() != 0 && message.find("out of memory") == std::string::npos;
    std::fprintf(stderr, "gunwale config %s: %s%s\n", verb, message.c_str(), memory ? " (out of memory)" : "");
    return 1;
}

bool flushOutput(const char* verb) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        std::fprintf(stderr, "gunwale config %s: output: write failed\n", verb);
        return false;
    }
    return true;
}

int positionalArguments(int argc, char** argv, const char* verb, void (*usage)(std::FILE*), std::size_t wanted,
                        std::vector<std::string>& paths, const char* expected) {
    for (int i = 0; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            usage(stdout);
            return 0;
        }
        if (arg[0] == '-' && arg[1] != '\0') return badArguments(verb, usage, "unknown option");
        paths.emplace_back(arg);
    }
    return paths.size() == wanted ? -1 : badArguments(verb, usage, expected);
}

bool parseVersion(const char* text, std::uint32_t& version) {
    std::uint64_t value = 0;
    if (!parseNumberArgument(text, UINT32_MAX, value)) return false;
    version = static_cast<std::uint32_t>(value);
    return true;
}

namespace {

std::string hex8(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", value);
    return text;
}

// Why a walk that did not reach its end tag stopped, at an offset of `base`;
// empty for an end tag, and for the end of the data when that is allowed.
std::string walkFault(const C_KIVConfigDecoder& decoder, const std::uint8_t* base, bool endTagNeeded) {
    const auto at = [&] { return std::to_string(decoder.getTagStart() - base); };
    switch (decoder.getWalkEnd()) {
    case KIVConfigWalkEnd::EndTag:
    case KIVConfigWalkEnd::None:
        return "";
    case KIVConfigWalkEnd::EndOfData:
        return endTagNeeded ? "cut short: it ends at offset " + at() + " without its end tag" : "";
    case KIVConfigWalkEnd::HeaderCutShort:
        return "cut short: the tag header at offset " + at() + " is incomplete";
    case KIVConfigWalkEnd::TagTooLong:
        return "cut short: the tag at offset " + at() + " is longer than the data behind it";
    case KIVConfigWalkEnd::NoVersion:
        return "too short for a version word";
    }
    return "";
}

// The walk of one container, its offsets counted from `base`.
std::string containerFaultFrom(const std::uint8_t* bytes, std::uint32_t size, const std::uint8_t* base) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(bytes, size));
    for (; decoder.hasTag(); decoder.nextTag()) {
    }
    return walkFault(decoder, base, false);
}

}  // namespace

std::string containerFault(const std::uint8_t* bytes, std::size_t size) {
    if (size > UINT32_MAX) return "too large";
    return containerFaultFrom(bytes, static_cast<std::uint32_t>(size), bytes);
}

bool routesToPart1(std::uint32_t version) {
    const std::uint32_t top = version >> 24;
    return (top == 0x00 || top == 0xB0) && ((version >> 16) & 0xFF) != 0;
}

std::string configurationFault(const std::uint8_t* blob, std::size_t size) {
    if (size > UINT32_MAX) return "too large";
    C_KIVConfigDecoder outer;
    outer.open(BitReader(blob, static_cast<std::uint32_t>(size)));
    const std::uint32_t version = outer.getVersion();
    bool embedded = false;
    bool seen[4] = {};
    for (; outer.hasTag(); outer.nextTag()) {
        if (outer.getTagId() != KIVConfigTagId::EmbeddedConfiguration) continue;
        embedded = true;
        const std::string where = "the part in the tag 16 at offset " + std::to_string(outer.getTagStart() - blob);
        BitReader inner;
        std::uint8_t partIndex;
        if (!outer.decodeEmbeddedConfiguration(inner, partIndex) || inner.bytesLeft() < 4) {
            return where + " has no version word";
        }
        const std::uint8_t* part = inner.current();
        const std::uint32_t n = inner.bytesLeft();
        const std::string damage = containerFaultFrom(part, n, blob);
        if (!damage.empty()) return where + " is " + damage;
        const std::uint32_t partVersion = bigEndian::load32(part);
        const std::uint32_t family = partVersion >> 16;
        int kind = routesToPart1(partVersion) ? 0 : -1;
        if (family == 0x0800) kind = 1;
        if (family == 0x0400) kind = 2;
        if (family == 0x0200) kind = 3;
        if (kind < 0) return where + " has version " + hex8(partVersion) + ", which is no part's";
        if (kind != 3 && n > KIVConfigPartSize) return where + " is longer than 2028 bytes";
        if (seen[kind]) return where + " repeats a part of version family " + hex8(partVersion & 0xFFFF0000u);
        seen[kind] = true;
    }
    // A single container of a version no part has is foreign, whatever its
    // walk gives.
    const std::uint32_t top = version >> 24;
    if (!embedded && version != 0 && top != 0x00 && top != 0xB0 && (version >> 16) != 0x0800) {
        return "version " + hex8(version) + " is no configuration version";
    }
    return walkFault(outer, blob, embedded);
}
