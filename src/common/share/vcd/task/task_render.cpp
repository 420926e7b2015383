#include "common/share/vcd/task/task_render.h"

#include <cstring>

#include "common/foundation/big_endian.h"
#include "common/foundation/trace_log.h"
#include "common/share/vcd/task/task_text_sink.h"

namespace {

constexpr std::size_t kDetectorText = 100;

bool hasReference(const KIVTaskRecord& r) { return r.reference != KIVTaskRecord::noReference; }

// The options of a flow (40) or motion (42) task as metadata items, and
// their detector parameters in `detector`. False when the detector text
// overflows.
[[nodiscard]] bool renderOptions(const KIVTaskRecord& r, TaskTextSink& text, TaskTextSink& detector) {
    if (r.optionsLength <= 4) return true;
    std::uint32_t at = 0;
    while (at + 4 <= r.optionsLength) {
        const std::uint8_t* option = r.options + at;
        const std::uint16_t id = bigEndian::load16(option) & 0x3FFF;
        const std::uint16_t length = bigEndian::load16(option + 2) & 0x0FFF;
        if (id == 0 && length == 0) break;
        if (at + 4 + length > r.optionsLength) break;
        const std::uint8_t* p = option + 4;
        if (id == taskOption::activity && length == 2) {
            text.put("2.b=(g1:1,g2:%u,g3:%u,id:%u);", p[0], p[1], r.id);
            detector.put(" Activity(%u,%u) ", p[0], p[1]);
        } else if (r.type == 40 && id == taskOption::direction && length == 4) {
            const unsigned a = bigEndian::load16(p);
            const unsigned b = bigEndian::load16(p + 2);
            text.put("2.a=(e1:1,e2:%u,e3:%u);", a, b % 360);
            detector.put(" Direction(%u,%u) ", a, b);
        } else if (r.type == 42 && id == taskOption::size && length == 4) {
            const double a = bigEndian::load16(p) / 256.0;
            const double b = bigEndian::load16(p + 2) / 256.0;
            text.put("2.b=(g2:0,g3:100,h1:1,h2:%0.2f,h3:%0.2f);", a, b);
            detector.put(" Size(%0.2f, %0.2f) ", a, b);
        } else if (traceLogEnabled()) {
            traceLogPrintf("Unsupported task option %x (will be omitted)\n", id);
        }
        if (detector.cut()) {
            if (traceLogEnabled()) traceLogPuts("buffer for options too small\n");
            return false;
        }
        at += 4u + length;
    }
    return true;
}

}  // namespace

int renderTask(const KIVTaskRecord& r, char* buffer, std::size_t capacity) {
    TaskTextSink text(buffer, capacity);
    if (r.nameLength > KIVTaskRecord::maxName || r.optionsLength > KIVTaskRecord::maxOptions) return -1;
    char name[KIVTaskRecord::maxName + 1] = {};
    std::memcpy(name, r.name, KIVTaskRecord::maxName);
    const bool commented = (r.flags & KIVTaskRecord::bodyNotCommented) == 0;

    text.put("//@Task T:%u V:0 I:%u \"%s\" {\n", r.type, r.id, name);
    if (commented) text.put("/*\n");
    switch (r.type) {
        case 1:
            if (!hasReference(r)) {
                text.put("//[1.a=;1.b=%u;3.a=i:1;]\n", r.id);
                text.put("external ObjectState #%u := true;\n", r.id);
                text.put("external Event #%u := Appeared;\n", r.id);
            } else {
                text.put("//[1.a=%u;1.b=%u;", r.reference, r.id);
                text.put("3.a=i:1;]\n");
                text.put("external ObjectState #%u := InsideField #%u;\n", r.id, r.reference);
                text.put("external Event #%u := OnSet ObjectState #%u;\n", r.id, r.id);
            }
            break;
        case 2:
            if (!hasReference(r)) {
                text.clear();
                return 0;
            }
            text.put("//[1.a=s1:%u;1.b=%u;1.c=32;1.d=31;4.a=i:1;]\n", r.reference, r.id);
            text.put("external Event #%u := {CrossedLine #%u};\n", r.id, r.reference);
            break;
        case 6:
            if (!hasReference(r)) {
                text.clear();
                return 0;
            }
            text.put("//[1.a=id:3;1.b=%u;3.a=i:1;]\n", r.id);
            text.put("external Event #%u := {FollowedRoute #%u};\n", r.id, r.reference);
            break;
        case 40:
        case 42: {
            if (hasReference(r)) {
                text.put("//[1.a=%u;1.b=%u;", r.reference, r.id);
            } else {
                text.put("//[1.a=;1.b=%u;", r.id);
            }
            char detectorText[kDetectorText];
            TaskTextSink detector(detectorText, sizeof detectorText);
            if (!renderOptions(r, text, detector)) return -1;
            const char* kind = r.type == 40 ? "Flow" : "Motion";
            text.put("]\n");
            if (hasReference(r)) {
                text.put("%sDetector #%u := {%s Field #%u};\n", kind, r.id, detectorText, r.reference);
            } else {
                text.put("%sDetector #%u := {%s};\n", kind, r.id, detectorText);
            }
            text.put("external SimpleState #%u := Detected%s #%u;\n", r.id, kind, r.id);
            break;
        }
        default:
            if (traceLogEnabled()) traceLogPrintf("Unknown rule id %u\n", r.type);
            return -1;
    }
    if ((r.type == 1 || r.type == 2 || r.type == 6) && r.optionsLength > 4 && traceLogEnabled()) {
        traceLogPuts("Options are not supported for InField Rule and will be omitted\n");
    }
    if (commented) text.put("*/\n");
    text.put("//@}\n");
    return text.result();
}
