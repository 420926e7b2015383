// gunwale config show: the configuration record of a blob as a person reads
// it. gunwale config roundtrip: the blob loaded into the record and stored
// again.
#include "config_show.h"
#include "config_verbs.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "input_file.h"
#include "output_file.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/config/config_decoder.h"
#include "common/share/vcd/config/config_scene_tags.h"
#include "common/share/vcd/config/config_tag_ids.h"

namespace {

// Implements show, which prints a blob's configuration record, and roundtrip, which stores the
// record again as a new blob. Both begin with loadRecord, which reads the file, splits it into the
// record's raw parts, checks for damage and then loads the tags. Whether the task script was read
// is reported apart from the load itself: show prints the rest and then exits with 1, while
// roundtrip stops before it stores anything. The printers take the loaded record as const and
// write to standard output section by section.
[[nodiscard]] bool readBlob(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error) {
    if (readWholeFile(path.c_str(), bytes, error)) return true;
    error = path + ": cannot be read (" + error + ")";
    return false;
}

// The blob of `path` in a fresh record, loaded. False with the reason when
// the file does not read or is no configuration; `scriptRead` tells whether
// the task script was taken into the model.
[[nodiscard]] bool loadRecord(const std::string& path, ConfigDataBase& record, bool& scriptRead, std::string& error) {
    std::vector<std::uint8_t> blob;
    if (!readBlob(path, blob, error)) return false;
    // The size is tested first, so a blob too short for a version word does not reach the record.
    if (blob.size() < 4 || !record.setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size()))) {
        error = path + ": not a configuration";
        return false;
    }
    if (const std::string fault = configurationFault(blob.data(), blob.size()); !fault.empty()) {
        error = path + ": " + fault;
        return false;
    }
    // A blob can split and still have nothing in it: the version is 0 and there is no variable
    // part. Without this test show would print an empty record and succeed.
    if (record.raw.getVersion() == 0 && record.raw.variablePart == nullptr) {
        error = path + ": holds no configuration";
        return false;
    }
    // A script that does not read is no failure of the load; the function still returns true and
    // the flag carries the news. On the earlier returns the flag is left as the caller set it.
    scriptRead = record.load();
    return true;
}

// ---- Printing ------------------------------------------------------------------

void printPoints(const KIVConfigPoint* points, std::uint32_t n) {
    // The caller must have limited n to the size of the array. With n 0 this only ends the line
    // that the caller began.
    for (std::uint32_t i = 0; i < n; ++i) std::printf(" (%u, %u)", points[i].x, points[i].y);
    std::printf("\n");
}

// The same for the detector settings, which hold signed coordinates in two separate arrays.
void printPoints(const std::int32_t* x, const std::int32_t* y, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) std::printf(" (%d, %d)", x[i], y[i]);
    std::printf("\n");
}

void printPolygons(const char* indent, const char* what, const KIVConfigPolygonList& list) {
    // A count above the array's capacity is cut to it. Null entries are skipped without
    // renumbering: if the second of three is null, polygons 1 and 3 are printed.
    for (std::uint32_t i = 0; i < list.count && i < KIVConfigPolygonList::maxEntries; ++i) {
        const KIVConfigPolygonEntry* entry = list.entries[i];
        if (entry == nullptr) continue;
        // The limited count is both printed and used for the list, so the number in the heading
        // matches the points after it.
        const std::uint32_t n = entry->pointCount() < KIVConfigPolygonEntry::maxPoints ? entry->pointCount()
                                                                                        : KIVConfigPolygonEntry::maxPoints;
        std::printf("%s%s %u, %u points:", indent, what, i + 1, n);
        printPoints(entry->points, n);
    }
}

// Prints one line per row of blocks. A mask without rows gives the heading alone, and the
// reference size is named when either of its sides is not 0.
void printMask(const char* indent, const KIVConfigBlockMask& mask) {
    std::printf("%sblock mask %u x %u", indent, mask.columns, mask.rows);
    if (mask.refWidth != 0 || mask.refHeight != 0) std::printf(", reference %u x %u", mask.refWidth, mask.refHeight);
    std::printf(" ('#' selected):\n");
    for (std::uint32_t row = 0; row < mask.rows; ++row) {
        std::printf("%s  ", indent);
        for (std::uint32_t column = 0; column < mask.columns; ++column) {
            // Bits are numbered row after row with no padding between rows: with 22 columns,
            // column 3 of row 1 is bit 25.
            std::putchar(mask.bit(row * mask.columns + column) ? '#' : '.');
        }
        std::printf("\n");
    }
}

void printPart(const char* name, const C_KIVContainer& part) {
    if (C_KIVContainer::isAbsent(&part)) {
        std::printf("%s: absent\n", name);
        return;
    }
    const std::int32_t used = ConfigDataBase::usedTagLength(part.buffer, KIVConfigPartSize);
    // A negative length means that the tags do not measure, so the version is printed without a
    // size.
    if (used < 0) {
        std::printf("%s: version 0x%08X, malformed\n", name, part.getVersion());
    } else {
        // The used length leaves out the 4 bytes of the end tag: 96 used bytes print as 100, the
        // length that split would write.
        std::printf("%s: version 0x%08X, %d bytes\n", name, part.getVersion(), used + 4);
    }
}

void printVersion(const ConfigDataBase& r) {
    const std::uint32_t v = r.version;
    // The variant is the third byte of the version word: for 0x08001234, shifting right by 8 and
    // masking gives 0x12.
    std::printf("version 0x%08X: family 0x%04X, variant 0x%02X, step %u%s\n", v, configVersion::family(v),
                (v >> 8) & 0xFF, configVersion::step(v),
                configVersion::isResolutionIndependent(v) ? ", resolution independent" : "");
    printPart("part 1", r.raw.part1);
    printPart("part 2", r.raw.part2);
    printPart("part 3", r.raw.part3);
    const C_KIVVContainer* variable = r.raw.variablePart;
    // A variable part can exist as an object and have no buffer; both cases print as absent.
    if (variable == nullptr || variable->buffer == nullptr) {
        std::printf("variable part: absent\n");
    } else {
        // The cast makes the argument fit %llu whatever integer type size has.
        std::printf("variable part: version 0x%08X, %llu bytes\n", variable->getVersion(),
                    static_cast<unsigned long long>(variable->size));
    }
    // This is the record's own field. The version in part 2's raw bytes was printed further up, so
    // a difference between the two can be seen.
    std::printf("part 2 version 0x%08X\n", r.part2Version);
}

void printFormat(const ConfigDataBase& r) {
    const KavrelFormat& f = r.format;
    // In a resolution independent format, positions do not count pixels: 16384 of 32768 is the
    // middle of the frame.
    std::printf("analysis format: %d x %d%s, blocks %u x %u of %u x %u from (%u, %u)\n", f.width, f.height,
                f.resolutionIndependent ? ", positions in 1/32768 of the frame" : "", f.blockColumns, f.blockRows,
                f.blockWidth, f.blockHeight, f.gridOffsetX, f.gridOffsetY);
    std::printf("frame resolution: %u x %u\n", r.frameResolution.width, r.frameResolution.height);
}

void printOptions(const ConfigDataBase& r) {
    std::printf("tags present:");
    // The ids below presenceIds are tried one after the other and print in decimal; the three
    // named options are asked for separately and print in hexadecimal.
    for (std::uint16_t id = 0; id < ConfigDataBase::presenceIds; ++id) {
        if (r.getOption(id)) std::printf(" %u", id);
    }
    for (std::uint16_t id : {ConfigDataBase::namedValuesOption, ConfigDataBase::stateOption,
                             ConfigDataBase::valueListOption}) {
        if (r.getOption(id)) std::printf(" 0x%04X", id);
    }
    std::printf("\n");
    std::printf("option flags (tag 31) set:");
    // Flags are listed from 1 up; flag 0 is not printed even when it is set.
    for (std::uint32_t k = 1; k < OptionFlags::flagCount; ++k) {
        if (r.optionFlags.flag(k)) std::printf(" %u", k);
    }
    std::printf("\n");
    std::printf("switches: tracking %u, motion map %u, motion map in part 2 %u, tag 14 %u, flag 6 %u, motion %u\n",
                r.trackingSwitch, r.sendMotionMap, r.sendMotionMapPart2, r.sendTag14, r.flag6Switch,
                r.motionSwitch() ? 1u : 0u);
    // The lists from here on appear only when they have entries, so a missing line means an empty
    // list and not a failed read.
    if (r.metadataTagList.n > 0) {
        std::printf("metadata tags asked for (tag 43): first %u, list", r.metadataTagList.first);
        for (std::uint32_t i = 0; i < r.metadataTagList.n && i < KIVConfigTag43::maxBytes; ++i) {
            std::printf(" %u", r.metadataTagList.bytes[i]);
        }
        std::printf("\n");
    }
    // The state is kept in the field tag90, although the tag that brings it is 0x0110.
    if (r.getOption(KIVConfigTagId::Tag0110)) std::printf("state (tag 0x0110): %u\n", r.tag90.state);
    if (r.valueList.count > 0) {
        std::printf("value list (tag 0x0111):");
        for (std::uint32_t i = 0; i < r.valueList.count && i < KIVConfigValueList::maxValues; ++i) {
            std::printf(" %u", r.valueList.values[i]);
        }
        std::printf("\n");
    }
    for (std::int32_t i = 0; i < r.namedValueCount; ++i) {
        const ConfigNamedValues& entry = r.namedValues[i];
        std::printf("named values (tag 0x0101) \"%s\":", entry.name);
        // At most maxValues values are printed, even if the entry's count says more.
        for (std::uint32_t k = 0; k < entry.count && k < KIVConfigNamedValues::maxValues; ++k) {
            std::printf(" %u", entry.values[k]);
        }
        std::printf("\n");
    }
    if (r.getOption(KIVConfigTagId::ViewAngles)) {
        // The angles and the zoom are held in hundredths: 1205 prints as 12.05. The width of 2
        // keeps the zero, without which it would read 12.5.
        std::printf("view (tag 87): pan %u.%02u, tilt %u.%02u, zoom %u.%02u\n", r.viewAngles.pan / 100,
                    r.viewAngles.pan % 100, r.viewAngles.tilt / 100, r.viewAngles.tilt % 100, r.viewAngles.zoom / 100,
                    r.viewAngles.zoom % 100);
    }
}

void printAreas(const ConfigDataBase& r) {
    // One of these options is enough to print the sensitive area, whichever tag brought it. With
    // none of them set the section is left out, so an area that was not configured is not shown as
    // an empty mask.
    const bool sensitive = r.getOption(KIVConfigTagId::MaskingAreas) || r.getOption(KIVConfigTagId::Tag67) ||
                           r.getOption(KIVConfigTagId::Tag68) || r.getOption(0) || r.getOption(36) ||
                           r.getOption(KIVConfigTagId::SettingsCrowdAnalysis);
    if (sensitive) {
        std::printf("sensitive area:\n");
        // The area is held as polygons or as a block mask, and the flag tells which of the two
        // applies; the other is not printed.
        if (r.sensitiveArea.usePolygons) {
            printPolygons("  ", "polygon", r.sensitiveArea.polygons);
        } else {
            printMask("  ", r.sensitiveArea.blockMask);
        }
    }
    if (r.getOption(KIVConfigTagId::SettingsBlockBasedVMD)) {
        std::printf("motion detection (tag 8): %u x %u, coverage %d\n", r.blockMotionSettings.width,
                    r.blockMotionSettings.height, r.maskCoverage);
        printMask("  ", r.blockMotionSettings.blockMask);
    }
    if (r.getOption(KIVConfigTagId::ShipArea)) {
        const std::uint32_t n =
            r.tag89.pointCount() < ShipArea::maxPoints ? r.tag89.pointCount() : ShipArea::maxPoints;
        std::printf("ship area (tag 89), %u points:", n);
        printPoints(r.tag89.points, n);
        printPolygons("  ", "no-rofo zone", r.tag89.polygons);
    }
    // For mobVersion the heading is printed even with no zones, so that an empty list can be seen.
    // For other versions the section appears only when there is at least one zone.
    if (r.version == ConfigDataBase::mobVersion || r.tagFF11.count > 0) {
        std::printf("rofo zones (tag 0xFF11): %u\n", r.tagFF11.count);
        for (std::uint32_t i = 0; i < r.tagFF11.count && i < KIVConfigAttributedPolygonList::maxEntries; ++i) {
            const KIVConfigAttributedPolygon* zone = r.tagFF11.entries[i];
            // As with the polygons, a null entry is skipped and the numbers of the later zones
            // stay as they are.
            if (zone == nullptr) continue;
            const std::uint32_t n = zone->pointCount() < KIVConfigAttributedPolygon::maxPoints
                                        ? zone->pointCount()
                                        : KIVConfigAttributedPolygon::maxPoints;
            std::printf("  zone %u, kind %u, %u items, %u points:", i + 1, zone->kind, zone->itemCount, n);
            printPoints(zone->points, n);
        }
    }
    // The same rule as for the zones: mobVersion prints the line even when it counts 0 lines.
    if (r.version == ConfigDataBase::mobVersion || r.tagFF10.segmentCount > 0) {
        const CalibrationLines& lines = r.tagFF10;
        std::printf("calibration lines (tag 0xFF10): presence 0x%02X, lines %u\n", lines.presence, lines.segmentCount);
        // The values the presence bits guard: lengths in 16.16 metres, the
        // focal length in micrometres, the point in 1/32768 of the frame.
        if ((lines.presence & 0x80) != 0) std::printf("  elevation %d\n", static_cast<std::int32_t>(lines.p7));
        // Each value is printed only if its presence bit is set: 0x48 shows this distance and the
        // vanishing point. The numbers are raw, so a distance of 98304 means 1.5 metres, since
        // 65536 is one metre.
        if ((lines.presence & 0x40) != 0) std::printf("  distance to the ship border %d\n", lines.p6);
        if ((lines.presence & 0x20) != 0) std::printf("  focal length %u\n", lines.p5);
        if ((lines.presence & 0x10) != 0) std::printf("  distortion %d %d\n", lines.p4a, lines.p4b);
        if ((lines.presence & 0x08) != 0) std::printf("  vanishing point (%d, %d)\n", lines.p3a, lines.p3b);
        for (std::uint32_t i = 0; i < lines.segmentCount && i < CalibrationLines::maxSegments; ++i) {
            std::printf("  line %u: (%u, %u) (%u, %u)\n", i + 1, lines.starts[i].x, lines.starts[i].y, lines.ends[i].x,
                        lines.ends[i].y);
        }
    }
    // The name is printed with its stored length as the limit, so it needs no terminating zero; a
    // zero byte inside it ends it earlier.
    if (r.getOption(KIVConfigTagId::Tag78)) {
        std::printf("masked areas (tag 78) \"%.*s\":\n", r.tag78.header.nameLength,
                    reinterpret_cast<const char*>(r.tag78.header.name));
        if (r.tag78.areas.usePolygons) {
            printPolygons("  ", "area", r.tag78.areas.polygons);
        } else {
            printMask("  ", r.tag78.areas.blockMask);
        }
    }
    if (r.getOption(KIVConfigTagId::Tag73)) {
        std::printf("areas (tag 73) \"%.*s\":\n", r.tag73.header.nameLength,
                    reinterpret_cast<const char*>(r.tag73.header.name));
        printPolygons("  ", "area", r.tag73.polygons);
    }
    if (r.getOption(KIVConfigTagId::CrowdDensityEstimatorSettings) || r.getOption(KIVConfigTagId::Tag74)) {
        const CrowdDensityEstimatorSettings& c = r.crowdEstimatorSettings;
        // Both tags fill the same settings. Tag 74 is named when it is present, even if tag 34 is
        // there too.
        std::printf("crowd areas (tag %u): %u\n", r.getOption(KIVConfigTagId::Tag74) ? 74u : 34u, c.areaCount);
        for (std::uint32_t a = 0; a < c.areaCount && a < CrowdDensityEstimatorSettings::maxAreas; ++a) {
            // Each area has its own point count, limited here to the points the arrays hold for
            // one area.
            const std::uint32_t n = c.pointCount[a] < CrowdDensityEstimatorSettings::maxPoints
                                        ? c.pointCount[a]
                                        : CrowdDensityEstimatorSettings::maxPoints;
            // An area that is not included is still listed, marked as excluded, so its number
            // agrees with its place in the record.
            std::printf("  area %u (%s), %u points:", a + 1, c.included[a] != 0 ? "counted" : "excluded", n);
            for (std::uint32_t i = 0; i < n; ++i) std::printf(" (%u, %u)", c.x[a][i], c.y[a][i]);
            std::printf("\n");
        }
    }
    if (r.getOption(KIVConfigTagId::CalibrationElements)) {
        std::printf("calibration elements (tag 32): %u\n", r.calibrationElements.count);
        for (std::uint32_t i = 0; i < r.calibrationElements.count; ++i) {
            const CalibrationElement* e = r.calibrationElements.elements[i];
            // Null elements are skipped while the numbering goes on, as in the lists above.
            if (e == nullptr) continue;
            std::printf("  element %u, kind %u: (%u, %u) (%u, %u) (%u, %u) value 0x%08X\n", i + 1, e->kind, e->p0.x,
                        e->p0.y, e->p1.x, e->p1.y, e->p2.x, e->p2.y, e->value);
        }
    }
}

// The detector settings among the tags the record keeps raw.
void printRawTags(const char* name, const KivTagBuffer& buffer) {
    std::uint32_t n = 0;
    // The call sets n to the number of bytes. With none, the function returns before the heading,
    // so a part without kept tags leaves no trace in the output.
    const std::uint8_t* bytes = buffer.data(n);
    if (n == 0) return;
    std::printf("tags kept as they are (%s):\n", name);
    C_KIVConfigDecoder d;
    // These bytes begin directly with a tag. Opened as an ordinary container, their first 4 bytes
    // would be taken for a version word and the walk would start in the wrong place.
    d.openWithoutVersion(BitReader(bytes, n));
    for (; d.hasTag(); d.nextTag()) {
        const std::uint16_t id = d.getTagId();
        std::printf("  tag 0x%04X, %u bytes", id, d.getTagPayloadLength());
        // The results are declared ahead of the chain because the decoding happens inside its
        // conditions and the matching branch prints what was decoded.
        ImageArea area;
        LineSettings line;
        TrackSettings route;
        LoiteringSettings loitering;
        KIVConfig_CounterSettingsTag counter;
        FlowDetector flow;
        // The id is tested first, so a decoder runs only on a tag of its own kind. If the decoding
        // fails, the chain goes on to its last branch.
        if (id == KIVConfigTagId::ImageArea && d.decodeImageArea(area)) {
            std::printf(": area detector %u, %u points:", area.id, area.pointCount);
            printPoints(area.pointsX, area.pointsY, area.pointCount);
        } else if (id == KIVConfigTagId::LineSettings && d.decodeLineSettings(line)) {
            std::printf(": line detector %u, direction %u, %u points:", line.id, line.byteA, line.pointCount);
            printPoints(line.pointsX, line.pointsY, line.pointCount);
        } else if (id == KIVConfigTagId::TrackSettings && d.decodeTrackSettings(route)) {
            std::printf(": route detector %u, %u points:", route.id, route.pointCount);
            printPoints(route.pointsX, route.pointsY, route.pointCount);
        } else if (id == KIVConfigTagId::LoiteringSettings && d.decodeLoiteringSettings(loitering)) {
            std::printf(": loitering detector %u, %u ticks, value %u\n", loitering.id, loitering.time,
                        loitering.value);
        } else if (BitReader payload = d.getTagReader();
                   id == KIVConfigTagId::CounterSettings && decodeKIVConfigCounterSettings(payload, counter)) {
            std::printf(": counter %u\n", counter.id);
        } else if (id == KIVConfigTagId::FlowDetector && d.decodeFlowDetector(flow)) {
            std::printf(": flow detector %u\n", flow.id);
        } else {
            // Reached by tags of other kinds and by those whose payload did not decode; the id and
            // length printed above remain, and the line is ended here.
            std::printf("\n");
        }
    }
}

void printScript(const ConfigDataBase& r, bool scriptRead) {
    bool digest = false;
    // A digest of nothing but 0xFF counts as not set. One byte of another value is enough to have
    // it printed.
    for (std::uint8_t b : r.scriptDigest) digest = digest || b != 0xFF;
    if (digest) {
        std::printf("script digest: ");
        for (std::uint8_t b : r.scriptDigest) std::printf("%02x", b);
        std::printf("\n");
    }
    // Tested before the option, so a script that is present but does not read is not reported as
    // "none", and no text of it is printed.
    if (!scriptRead) {
        std::printf("task script: does not read\n");
        return;
    }
    if (!r.getOption(KIVConfigTagId::Script)) {
        std::printf("task script: none\n");
        return;
    }
    const ScriptText& text = r.script.scriptText;
    std::printf("task script: format %u, level 0x%04X, %u bytes\n", text.format, text.languageLevel, text.length);
    // True at the start so that the first line is indented too. It is true again after the loop if
    // the text was empty or ended with a line feed, and then no further line end is needed.
    bool lineStart = true;
    // The heading gives the length as stored, while the loop also stops at the capacity of the
    // text array.
    for (std::uint32_t i = 0; i < text.length && i < ScriptText::capacity; ++i) {
        // Where char is signed, bytes from 0x80 up would be negative and fail the test against
        // 0x20. As unsigned values they pass through unchanged, while a zero byte prints as \x00.
        const auto c = static_cast<unsigned char>(text.text[i]);
        if (lineStart) std::printf("  ");
        lineStart = c == '\n';
        if (c == '\n' || c == '\t' || c >= 0x20) {
            std::putchar(c);
        } else {
            std::printf("\\x%02X", c);
        }
    }
    if (!lineStart) std::printf("\n");
}

}  // namespace

void configShowUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config show FILE\n"
                 "  Loads the configuration blob in FILE into the configuration record and\n"
                 "  prints it: the version and its parts, the analysis format and frame\n"
                 "  resolution, the tags present, option flags and switches, the sensitive\n"
                 "  area, ship area, zones, masks and areas as point lists or block grids,\n"
                 "  the detectors among the tags kept as they are, and the task script.\n"
                 "  Exits 1 when FILE is not a configuration, is damaged (cut short) or\n"
                 "  foreign, or its task script does not read.\n");
}

int runConfigShow(int argc, char** argv) {
    std::vector<std::string> paths;
    const int status = positionalArguments(argc, argv, "show", configShowUsage, 1, paths, "expected one FILE");
    if (status >= 0) return status;
    // The unique_ptr frees the record on each of the returns below.
    const auto record = std::make_unique<ConfigDataBase>();
    bool scriptRead = true;
    std::string error;
    if (!loadRecord(paths[0], *record, scriptRead, error)) return fail("show", error);
    printVersion(*record);
    printFormat(*record);
    printOptions(*record);
    printAreas(*record);
    printRawTags("part 1", record->part1Tags);
    printRawTags("part 2", record->part2Tags);
    printScript(*record, scriptRead);
    // The listing is flushed before the verdict on the script, so it comes out ahead of the line
    // on standard error. A failed write ends with 1 even if the script was read.
    if (!flushOutput("show")) return 1;
    return scriptRead ? 0 : fail("show", paths[0] + ": the task script does not read");
}

void configRoundtripUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale config roundtrip IN OUT\n"
                 "  Loads the configuration blob in IN into the configuration record,\n"
                 "  stores the record again and writes the joined blob to OUT, which is\n"
                 "  replaced only once it is complete. A plain task script keeps its\n"
                 "  terminating zero. Exits 1 when IN is not a configuration, is damaged\n"
                 "  (cut short) or foreign, its task script does not read or the record\n"
                 "  does not store, or OUT is IN itself; OUT is then left as it was.\n");
}

// Loads, stores and writes in a fixed order: store comes before the size is asked for, and the
// size decides the buffer that getConfiguration fills. OUT is replaced last, so an earlier failure
// does not touch it.
int runConfigRoundtrip(int argc, char** argv) {
    std::vector<std::string> paths;
    const int status = positionalArguments(argc, argv, "roundtrip", configRoundtripUsage, 2, paths, "expected IN OUT");
    if (status >= 0) return status;
    const auto record = std::make_unique<ConfigDataBase>();
    bool scriptRead = true;
    std::string error;
    if (!loadRecord(paths[0], *record, scriptRead, error)) return fail("roundtrip", error);
    // Show can still print such a record, but here it would be written back, so the command ends
    // before store.
    if (!scriptRead) return fail("roundtrip", paths[0] + ": the task script does not read");
    if (!record->store()) return fail("roundtrip", paths[0] + ": the record does not store");
    const std::uint32_t size = record->configurationSize();
    std::vector<std::uint8_t> blob(size);
    // A size of 0 is tested first, so getConfiguration is not called with an empty buffer. Any
    // result other than the full size counts as a failure, which keeps a partly filled blob from
    // being written.
    if (size == 0 || record->getConfiguration(blob.data(), size) != size) {
        return fail("roundtrip", "out of memory");
    }
    // IN is named as an input so that an OUT that is the same file is refused and the source is
    // not overwritten.
    if (!replaceFile(paths[1], blob.data(), blob.size(), {{paths[0], "input"}}, error)) return fail("roundtrip", error);
    return 0;
}
