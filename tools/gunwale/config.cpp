// gunwale config: operations on binary analytics configurations, one verb
// each.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "commands.h"
#include "config_show.h"
#include "config_convert.h"
#include "config_verbs.h"
#include "config_versions.h"
#include "input_file.h"
#include "output_file.h"
#include "common/foundation/big_endian.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_split.h"
#include "common/share/vcd/config/config_tag_codecs.h"
#include "common/share/vcd/config/used_tag_length.h"

namespace {

// Dispatches the config verbs and implements three of them: tags lists what a blob holds, split
// writes its parts as files, and join builds a blob from such files. runConfig looks the first
// argument up in kVerbs and passes the rest to that verb's run function. The three verbs share
// kPartFiles, whose index also selects the part in fixedPart and in the arrays kept beside it.
// Split and join check what they read before they change a file.
struct Verb {
    const char* name;
    const char* summary;
    int (*run)(int argc, char** argv);
    void (*usage)(std::FILE* out);
};

void tagsUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config tags FILE\n"
                 "  Splits the configuration blob in FILE into its parts and walks each\n"
                 "  part found under a line \"part 1|2|3|variable version 0x...\"; a blob\n"
                 "  without embedded parts is walked as one container under its version\n"
                 "  word. Each walk prints one line per tag (id, payload length, header\n"
                 "  bytes, the extra word of ids 0x8000 to 0x8FFF, and \"refused\" when a\n"
                 "  reader of this system refuses the payload), and where (an offset in\n"
                 "  the part) and why it stopped. When the container around the parts is\n"
                 "  cut short, a line \"blob stop at OFFSET: why\" follows.\n"
                 "  Exits 0 when every walk ends at the end tag and no tag was refused,\n"
                 "  else 1 with one line on standard error.\n");
}

void splitUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config split FILE DIR\n"
                 "  Splits the configuration blob in FILE and writes each part found into\n"
                 "  DIR (made when missing): part1.bin, part2.bin and part3.bin hold a\n"
                 "  part's used bytes and end tag, part-variable.bin the variable part.\n"
                 "  Part files of DIR that the blob has no part for are removed. The files\n"
                 "  are written beside themselves and replace the old ones only once all of\n"
                 "  them are complete.\n"
                 "  Exits 1 when FILE does not split or is damaged or foreign.\n");
}

void joinUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config join DIR OUT\n"
                 "  Joins the part files of DIR (part1.bin, part2.bin, part3.bin,\n"
                 "  part-variable.bin; missing ones are absent) into one configuration\n"
                 "  blob in OUT, which is replaced only once the blob is complete. A part\n"
                 "  1 that holds a tag 16 of its own is joined inside a tag 16.\n"
                 "  Exits 1 when DIR holds no part file, or a part file is empty, cut\n"
                 "  short, larger than 2028 bytes (not the variable part), of a version\n"
                 "  that is not of its part (part 1: 0x00...... or 0xB0......, with a\n"
                 "  second byte that is not 0 when other parts or a tag 16 go with it;\n"
                 "  part 2: 0x0800....; part 3: 0x0400....; variable: 0x0200....).\n");
}

// There is no default case, so a compiler can warn when an enumerator is added without a text.
// None, and a value outside the enumeration, end at "unknown".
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

// What the walks of a blob found amiss.
struct WalkTrouble {
    // Both flags only go from false to true, so one WalkTrouble can gather the results of several
    // walks.
    bool stoppedEarly = false;
    bool refused = false;
};

// Prints one walk of a container and notes whether it stopped before the end
// tag or a tag was refused.
void walkContainer(const std::uint8_t* bytes, std::uint32_t size, const char* heading, WalkTrouble& trouble) {
    C_KIVConfigDecoder decoder;
    decoder.open(BitReader(bytes, size));
    // With a heading the version is printed even if the data held none, so the part is still
    // named. Without one, the line is left out when there is no version word.
    if (heading != nullptr) {
        std::printf("%s version 0x%08X\n", heading, decoder.getVersion());
    } else if (decoder.getWalkEnd() != KIVConfigWalkEnd::NoVersion) {
        std::printf("version 0x%08X\n", decoder.getVersion());
    }
    bool refused = false;
    while (decoder.hasTag()) {
        const std::uint32_t length = decoder.getTagPayloadLength();
        std::printf("tag 0x%04X length %u header %u", decoder.getTagId(), length, decoder.getTagHeaderSize());
        if (kivConfigTagHasExtraWord(decoder.getTagId(), length)) std::printf(" extra 0x%08X", decoder.getTagExtra());
        // A refused tag does not end the walk. It is marked on its line and the tags after it are
        // still listed; the refusal shows again only in the exit status.
        if (checkKIVConfigTag(decoder) == KIVConfigTagCheck::Refused) {
            std::printf(" refused");
            refused = true;
        }
        std::printf("\n");
        // This must come after the reads above, which ask for the current tag. It is also what
        // brings the loop to its end.
        decoder.nextTag();
    }
    const KIVConfigWalkEnd end = decoder.getWalkEnd();
    // The tag start is a pointer into the walked bytes, so the difference is an offset in this
    // container and not in the whole blob: a part that stops 20 bytes into its own buffer prints
    // 20, wherever it lay in the file. Without a version word the offset is given as 0 and no tag
    // start is asked for.
    const std::uint32_t stop =
        end == KIVConfigWalkEnd::NoVersion ? 0 : static_cast<std::uint32_t>(decoder.getTagStart() - bytes);
    std::printf("stop at %u: %s\n", stop, walkEndText(end));
    // Only the end tag counts as complete. Data that runs out right after a whole tag ends as
    // EndOfData and is also noted as stopped early.
    trouble.stoppedEarly = trouble.stoppedEarly || end != KIVConfigWalkEnd::EndTag;
    trouble.refused = trouble.refused || refused;
}

// The parts of a split blob, in the order they are listed.
struct PartFile {
    // Begins the part's line in the tags listing, and names the part in join's message about a
    // wrong version.
    const char* heading;
    // The file's name inside the folder that split writes and join reads.
    const char* name;
};
// Indexes 0 to 2 are the parts of fixed size and 3 is the variable one. Loops over the fixed parts
// stop at 3 and the variable part is handled after them, so a changed order here would pair parts
// with wrong names.
constexpr PartFile kPartFiles[] = {
    {"part 1", "part1.bin"},
    {"part 2", "part2.bin"},
    {"part 3", "part3.bin"},
    {"part variable", "part-variable.bin"},
};

// Meant for i from 0 to 2; another value gives part 3, so callers bound their loops. The pointer
// refers into split and is valid only while split lives.
const C_KIVContainer* fixedPart(const C_KIVSplitConfig& split, int i) {
    return i == 0 ? &split.part1 : i == 1 ? &split.part2 : &split.part3;
}

// Walks the embedded parts under their headings, or the whole blob as one container when none was
// walked. Trouble is gathered on the way and turned into an exit status only after the full
// listing, so a damaged blob still shows what could be read.
int runTags(int argc, char** argv) {
    std::vector<std::string> paths;
    const int status = positionalArguments(argc, argv, "tags", tagsUsage, 1, paths, "expected one FILE");
    // A status of 0 or more means the call is already settled and is the exit status. A negative
    // one lets the verb go on with the paths.
    if (status >= 0) return status;
    const char* path = paths[0].c_str();

    std::vector<std::uint8_t> blob;
    std::string error;
    if (!readWholeFile(path, blob, error)) {
        std::fprintf(stderr, "gunwale config tags: %s: %s\n", path, error.c_str());
        return 1;
    }
    const auto size = static_cast<std::uint32_t>(blob.size());
    C_KIVSplitConfig split;
    WalkTrouble trouble;
    int walked = 0;
    // A blob that does not split is no failure here, unlike in split: walked stays 0 and the bytes
    // are walked as one container below.
    if (split.load(blob.data(), size) && split.hadEmbeddedParts()) {
        for (int i = 0; i < 3; ++i) {
            const C_KIVContainer* part = fixedPart(split, i);
            // Version 0 marks a part that the blob did not hold. If all three are skipped and
            // there is no variable part, the whole blob is walked instead.
            if (part->getVersion() == 0) continue;
            // The whole fixed buffer is passed, not the used length; the walk finds the end by
            // itself at the end tag.
            walkContainer(part->buffer, KIVConfigPartSize, kPartFiles[i].heading, trouble);
            ++walked;
        }
        if (const C_KIVVContainer* variable = split.variablePart) {
            walkContainer(variable->buffer, static_cast<std::uint32_t>(variable->size), kPartFiles[3].heading, trouble);
            ++walked;
        }
    }
    if (walked == 0) {
        walkContainer(blob.data(), size, nullptr, trouble);
    } else {
        // The container around the parts: only a cut is worth a line.
        C_KIVConfigDecoder outer;
        outer.open(BitReader(blob.data(), size));
        // The body is empty because stepping over the tags is enough to learn where and why the
        // outer walk ends.
        for (; outer.hasTag(); outer.nextTag()) {
        }
        if (outer.getWalkEnd() != KIVConfigWalkEnd::EndTag) {
            std::printf("blob stop at %u: %s\n", static_cast<std::uint32_t>(outer.getTagStart() - blob.data()),
                        walkEndText(outer.getWalkEnd()));
            trouble.stoppedEarly = true;
        }
    }
    if (!flushOutput("tags")) return 1;
    // An early stop is reported ahead of a refused tag, so a blob with both troubles gets one line
    // on standard error.
    if (trouble.stoppedEarly) return fail("tags", std::string(path) + ": the walk stopped before the end tag");
    if (trouble.refused) return fail("tags", std::string(path) + ": a reader of this system refused a tag");
    return 0;
}

// Runs in phases: read and check the blob, rule out the input as a target, make the folder, write
// the new files beside the old ones, look for folders in the way, commit, and last remove stale
// files. Removing comes after the commits so that a failed write costs no old part file.
int runSplit(int argc, char** argv) {
    std::vector<std::string> paths;
    const int status = positionalArguments(argc, argv, "split", splitUsage, 2, paths, "expected FILE DIR");
    if (status >= 0) return status;
    const std::string path = paths[0];
    const std::string folder = paths[1];
    std::vector<std::uint8_t> blob;
    std::string error;
    if (!readWholeFile(path.c_str(), blob, error)) return fail("split", path + ": " + error);
    C_KIVSplitConfig split;
    if (!split.load(blob.data(), static_cast<std::uint32_t>(blob.size()))) {
        return fail("split", path + ": not a configuration that splits");
    }
    // An empty text means that no fault was found; otherwise it is the reason to print.
    if (const std::string fault = configurationFault(blob.data(), blob.size()); !fault.empty()) {
        return fail("split", path + ": " + fault);
    }
    // Every part file is written or removed: none may be the input.
    const CommandInputs inputs = {{path, "input"}};
    for (const PartFile& part : kPartFiles) {
        if (!outputIsNoInput((folder + "/" + part.name).c_str(), inputs, error)) return fail("split", error);
    }
    // An existing DIR is used again. EEXIST also comes back when the name is a plain file, and
    // then a later step that uses a path inside it fails. Only the last folder of the path is
    // made, so a missing parent is an error.
    if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) {
        return fail("split", withReason(folder + ": cannot be made", errno));
    }
    // Every part file is written beside itself first; they take their
    // places only once all of them are complete.
    OutputFile outputs[4];
    bool written[4] = {};
    const auto write = [&](int i, const void* bytes, std::size_t length) {
        const std::string file = folder + "/" + kPartFiles[i].name;
        // Set even if the open below fails. The caller returns at once in that case, so the loops
        // over stale files do not see a part that was marked but not written.
        written[i] = true;
        return outputs[i].open(file.c_str(), inputs, error) && outputs[i].write(bytes, length, error);
    };
    for (int i = 0; i < 3; ++i) {
        const C_KIVContainer* part = fixedPart(split, i);
        if (C_KIVContainer::isAbsent(part)) continue;
        // A part file holds the part's used bytes and end tag (a part whose
        // tags do not measure, its version word and an end tag).
        const std::int32_t used = usedTagLength(part->buffer, KIVConfigPartSize);
        std::uint8_t stored[KIVConfigPartSize] = {};
        // The length for a part that does not measure: 4 bytes of version word and 4 of the zeros
        // that stored starts with, which serve as the end tag.
        std::uint32_t length = 8;
        if (used < 0) {
            std::memcpy(stored, part->buffer, 4);
        } else {
            // The used length leaves out the end tag, so 4 bytes are added: 100 used bytes give a
            // file of 104. The limit keeps the copy inside both buffers; 2026 used bytes give
            // 2028, not 2030.
            length = std::min<std::uint32_t>(static_cast<std::uint32_t>(used) + 4, KIVConfigPartSize);
            std::memcpy(stored, part->buffer, length);
        }
        if (!write(i, stored, length)) return fail("split", error);
    }
    if (const C_KIVVContainer* variable = split.variablePart) {
        // The variable part carries its own size and is written whole, with no measuring and no
        // limit of 2028 bytes.
        if (!write(3, variable->buffer, static_cast<std::size_t>(variable->size))) return fail("split", error);
    }
    // A stale part file that unlink cannot remove fails the split before
    // any part file changes.
    for (int i = 0; i < 4; ++i) {
        const std::string stale = folder + "/" + kPartFiles[i].name;
        struct stat status;
        // lstat looks at the name itself, so a symbolic link to a folder does not count as a
        // folder here; unlink can remove the link.
        if (!written[i] && lstat(stale.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return fail("split", withReason(stale + ": cannot be removed", EISDIR));
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (written[i] && !outputs[i].commit(error)) return fail("split", error);
    }
    for (int i = 0; i < 4; ++i) {
        const std::string stale = folder + "/" + kPartFiles[i].name;
        // ENOENT is the ordinary case of a part that had no old file, so it is no error.
        if (!written[i] && ::unlink(stale.c_str()) != 0 && errno != ENOENT) {
            return fail("split", withReason(stale + ": cannot be removed", errno));
        }
    }
    return 0;
}

// Checks each part file on its own, then the rules between the parts, and builds the blob in
// memory. OUT is replaced in the last step, so a part that is refused leaves it as it was.
int runJoin(int argc, char** argv) {
    std::vector<std::string> paths;
    const int status = positionalArguments(argc, argv, "join", joinUsage, 2, paths, "expected DIR OUT");
    if (status >= 0) return status;
    const std::string folder = paths[0];
    const std::string out = paths[1];
    struct stat folderStat;
    if (stat(folder.c_str(), &folderStat) != 0 || !S_ISDIR(folderStat.st_mode)) {
        return fail("join", folder + ": not a folder");
    }
    C_KIVContainer parts[3];
    bool present[4] = {};
    std::vector<std::uint8_t> variableBytes;
    std::string error;
    CommandInputs inputs;
    for (int i = 0; i < 4; ++i) {
        const std::string file = folder + "/" + kPartFiles[i].name;
        struct stat fileStat;
        // Only ENOENT makes a part absent. After another failure, such as a denied permission, the
        // read below is still tried and reports the error, so an unreadable part is not silently
        // left out of the blob.
        if (stat(file.c_str(), &fileStat) != 0 && errno == ENOENT) continue;
        // Each part file that is read is remembered as an input, for replaceFile to compare with
        // OUT.
        inputs.push_back({file, "input"});
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(file.c_str(), bytes, error)) return fail("join", file + ": " + error);
        if (bytes.empty()) return fail("join", file + ": empty");
        if (i < 3 && bytes.size() > KIVConfigPartSize) return fail("join", file + ": more than 2028 bytes");
        // The version word is loaded from the first 4 bytes, so a shorter file must be refused
        // before that.
        if (bytes.size() < 4) return fail("join", file + ": too short for a version word");
        const std::uint32_t version = bigEndian::load32(bytes.data());
        // For version 0x08001234, top is 0x08 and family is 0x0800. Part 1 is recognised by the
        // top byte alone, the other parts by both upper bytes.
        const std::uint32_t top = version >> 24;
        const std::uint32_t family = version >> 16;
        // Version 0 is refused for all four files. It would otherwise pass as part 1, whose top
        // byte may be 0x00, although a version of 0 stands for an absent part.
        if (version == 0 || (i == 0 && top != 0x00 && top != 0xB0) || (i == 1 && family != 0x0800) ||
            (i == 2 && family != 0x0400) || (i == 3 && family != 0x0200)) {
            char text[96];
            std::snprintf(text, sizeof text, ": version 0x%08X is not one of %s", version, kPartFiles[i].heading);
            return fail("join", file + text);
        }
        if (const std::string fault = containerFault(bytes.data(), bytes.size()); !fault.empty()) {
            return fail("join", file + ": " + fault);
        }
        if (i == 3) {
            variableBytes = std::move(bytes);
        } else {
            // The file may be shorter than the buffer; the size check above keeps it from being
            // longer.
            std::memcpy(parts[i].buffer, bytes.data(), bytes.size());
        }
        present[i] = true;
    }
    if (!present[0] && !present[1] && !present[2] && !present[3]) return fail("join", folder + ": no part files");
    // Among other parts, or holding a tag 16 of its own, part 1 is joined in
    // a tag 16, which split reads only for a version with a second byte.
    bool part1Embedded = present[1] || present[2] || present[3];
    // A part 1 that stands alone is searched for a tag 16, and the search ends at the first one.
    // With other parts present the answer is already known.
    if (present[0] && !part1Embedded) {
        C_KIVConfigDecoder decoder;
        decoder.open(BitReader(parts[0].buffer, KIVConfigPartSize));
        for (; decoder.hasTag() && !part1Embedded; decoder.nextTag()) {
            part1Embedded = decoder.getTagId() == KIVConfigTagId::EmbeddedConfiguration;
        }
    }
    // Version 0x00000012 has a second byte of 0, so it is refused here when it would have to go
    // inside a tag 16, yet accepted as a part 1 that stands alone.
    if (present[0] && part1Embedded && !routesToPart1(parts[0].getVersion())) {
        char text[112];
        std::snprintf(text, sizeof text, ": version 0x%08X, with a second byte of 0, is not one of part 1 in a joined blob",
                      parts[0].getVersion());
        return fail("join", folder + "/" + kPartFiles[0].name + text);
    }
    C_KIVVContainer* variable = nullptr;
    if (present[3]) {
        variable = C_KIVVContainer::create(variableBytes.data(), variableBytes.size());
        if (variable == nullptr) return fail("join", "out of memory");
    }
    // A null pointer stands for a part that had no file.
    C_KIVCompoundConfig* joined = C_KIVCompoundConfig::create(present[0] ? &parts[0] : nullptr,
                                                              present[1] ? &parts[1] : nullptr,
                                                              present[2] ? &parts[2] : nullptr, variable);
    // Released before joined is checked, so the failing and the normal way out share this line.
    // The joined blob is used afterwards and must not refer to these bytes.
    destroyKIVConfiguration(variable);
    if (joined == nullptr) return fail("join", "out of memory");
    // The result is kept so that joined can be destroyed before either return.
    const bool ok = replaceFile(out, joined->data, joined->length, inputs, error);
    destroyKIVConfiguration(joined);
    return ok ? 0 : fail("join", error);
}

// Further verbs (show, roundtrip, versions, check, convert) join this table.
const Verb kVerbs[] = {
    {"tags", "the parts of a configuration blob and every tag in them", runTags, tagsUsage},
    {"split", "a configuration blob's parts into files of a folder", runSplit, splitUsage},
    {"join", "the part files of a folder into one configuration blob", runJoin, joinUsage},
    {"show", "a configuration blob loaded into the configuration record, printed", runConfigShow, configShowUsage},
    {"roundtrip", "a configuration blob loaded into the record and stored again", runConfigRoundtrip,
     configRoundtripUsage},
    {"convert", "a configuration blob converted to another version", runConfigConvert, configConvertUsage},
    {"versions", "every version the conversion graph knows", runConfigVersions, configVersionsUsage},
    {"check", "a configuration checked and repaired against its version's rules", runConfigCheck,
     configCheckUsage},
};

}  // namespace

void configUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config <verb> [arguments]\n"
                 "\n"
                 "verbs:\n");
    // Names are padded to 10 characters so that the summaries line up; "roundtrip" takes 9. A verb
    // name above 10 would push its summary to the right.
    for (const Verb& verb : kVerbs) std::fprintf(out, "  %-10s %s\n", verb.name, verb.summary);
    std::fprintf(out, "\ngunwale config <verb> --help describes a verb.\n");
}

int runConfig(int argc, char** argv) {
    if (argc < 1) return badArguments("", configUsage, "expected a verb");
    if (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0) {
        configUsage(stdout);
        return 0;
    }
    for (const Verb& verb : kVerbs) {
        // The verb's name is dropped, so a verb finds its own first argument in argv[0]: for "tags
        // FILE" it gets argc 1 and FILE.
        if (std::strcmp(argv[0], verb.name) == 0) return verb.run(argc - 1, argv + 1);
    }
    std::fprintf(stderr, "gunwale config: unknown verb '%s'\n", argv[0]);
    configUsage(stderr);
    return 2;
}
