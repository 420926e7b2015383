/*
 * Writes field, line and route records as script statements of the form "Line #7 := { ... };" into
 * a caller's buffer. Each render function checks the point count, puts the points, then the
 * attributes that are set, and ends through close(). The results of the single put() calls are not
 * looked at; the sink's result() at the end stands for the whole statement.
 */
#include "common/share/vcd/task/geo_render.h"

#include "common/foundation/trace_log.h"
#include "common/share/vcd/task/task_text_sink.h"

namespace {

// Width and height of the script's coordinate range, not factors ready for use: putPoint() still
// divides by 32768.
struct Scale {
    float x;
    float y;
};

Scale scaleOf(float xMin, float yMin, float xMax, float yMax) { return {xMax - xMin, yMax - yMin}; }

// With a range 2 wide, x = 16384 becomes 16384 * 2 / 32768 and prints as 1.00. The casts to double
// are what "%.2f" takes.
void putPoint(TaskTextSink& text, Scale s, std::int32_t x, std::int32_t y) {
    const float px = static_cast<float>(x) * s.x / 32768.0f;
    const float py = static_cast<float>(y) * s.y / 32768.0f;
    text.put("Point(%.2f, %.2f) ", static_cast<double>(px), static_cast<double>(py));
}

// A time of 384 prints as DebounceTime(1.50); zero leaves the attribute out.
void putDebounce(TaskTextSink& text, std::uint32_t debounce) {
    if (debounce != 0) text.put("DebounceTime(%.2f) ", debounce / 256.0);
}

int close(TaskTextSink& text) {
    text.put("};\n");
    return text.result();
}

}  // namespace

int renderField(const KIVGeoField& r, char* buffer, std::size_t capacity, float xMin, float yMin, float xMax,
                float yMax) {
    TaskTextSink text(buffer, capacity);
    // Checked before the loop, because count can be up to 255 while the arrays end at maxPoints.
    if (r.count > KIVGeoField::maxPoints) return -1;
    const Scale s = scaleOf(xMin, yMin, xMax, yMax);
    text.put("Field #%u := { ", r.id);
    for (std::uint32_t i = 0; i < r.count; ++i) putPoint(text, s, r.x[i], r.y[i]);
    putDebounce(text, r.debounce);
    // Covering is written only together with the bounding box: flags 3 give both texts, flags 1
    // give neither. The foot point bit is independent, so flags 6 write two ObjectSet entries.
    if ((r.flags & 0x2) != 0) {
        text.put("ObjectSet(BoundingBox) ");
        if ((r.flags & 0x1) != 0) text.put("SetRelation(Covering) ");
    }
    if ((r.flags & 0x4) != 0) text.put("ObjectSet(Footpoint) ");
    // The mode has no text of its own; a non-zero value is only traced and the statement is
    // completed without it.
    if (r.areaMode != 0 && traceLogEnabled()) {
        traceLogPrintf("area mode set (%u), do not know what to do?!?", r.areaMode);
    }
    return close(text);
}

int renderLine(const KIVGeoLine& r, char* buffer, std::size_t capacity, float xMin, float yMin, float xMax,
               float yMax) {
    TaskTextSink text(buffer, capacity);
    if (r.count > KIVGeoLine::maxPoints) return -1;
    const Scale s = scaleOf(xMin, yMin, xMax, yMax);
    text.put("Line #%u := { ", r.id);
    for (std::uint32_t i = 0; i < r.count; ++i) putPoint(text, s, r.x[i], r.y[i]);
    if (r.direction != 0) text.put("Direction(%u) ", r.direction);
    putDebounce(text, r.debounce);
    if ((r.flags & 0x4) != 0) text.put("TriggerPoint(Footpoint) ");
    return close(text);
}

int renderRoute(const KIVGeoRoute& r, char* buffer, std::size_t capacity, float xMin, float yMin, float xMax,
                float yMax) {
    TaskTextSink text(buffer, capacity);
    if (r.count > KIVGeoRoute::maxPoints) return -1;
    const Scale s = scaleOf(xMin, yMin, xMax, yMax);
    text.put("Route #%u := { ", r.id);
    // Each point is followed directly by its own distance, so the two stay paired in the text.
    for (std::uint32_t i = 0; i < r.count; ++i) {
        putPoint(text, s, r.x[i], r.y[i]);
        // Scaled like an x length and then less xMin: the form these texts
        // have always had.
        const float d = static_cast<float>(r.distance[i]) * s.x / 32768.0f - xMin;
        text.put("Distance(%.2f) ", static_cast<double>(d));
    }
    // Here and below, zero means the attribute is not set, and nothing is written for it.
    if (r.direction != 0) text.put("Direction(%u) ", r.direction);
    if (r.minPercentage != 0) text.put("MinPercentage(%u) ", r.minPercentage);
    if (r.maxGap != 0) text.put("MaxGap(%u) ", r.maxGap);
    putDebounce(text, r.debounce);
    if ((r.flags & 0x4) != 0) text.put("TriggerPoint(Footpoint) ");
    return close(text);
}
