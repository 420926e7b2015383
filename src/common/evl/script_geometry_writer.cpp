/*
 * Turns one geometry record into its statement text in a buffer supplied by the caller. The
 * record's type selects the layout, and small helpers append the points and the optional clauses,
 * leaving out those whose value is zero. All output goes through one bounded writer, whose final
 * length is the result, so a type without a layout yields 0. The numeric locale is switched for
 * the whole call.
 */
#include "common/evl/script_geometry_writer.h"

#include <clocale>
#include <cstdarg>
#include <cstdio>
#include <locale.h>

namespace {

// Appends to a bounded buffer; pieces that do not fit are cut.
class Out {
public:
    Out(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
        if (capacity_ > 0) buffer_[0] = '\0';
    }

    void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
        // Once the buffer is full, later pieces are ignored.
        if (used_ + 1 >= capacity_) return;
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(buffer_ + used_, capacity_ - used_, format, args);
        va_end(args);
        if (n < 0) return;
        used_ += static_cast<std::size_t>(n);
        // vsnprintf returns the length it would have needed, which can exceed the room left. With
        // a capacity of 1024, 1020 used and a piece of 10, used_ becomes 1030 and is set back to
        // 1023, the characters really there.
        if (used_ >= capacity_) used_ = capacity_ - 1;
    }
    int length() const { return static_cast<int>(used_); }

private:
    char* buffer_;
    std::size_t capacity_;
    std::size_t used_ = 0;
};

// The numeric locale is "C" while it lives.
class CNumbers {
public:
    // uselocale changes only the calling thread, so other threads keep their locale. If newlocale
    // fails, the locale stays as it was and the destructor has nothing to undo.
    CNumbers() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))) {
        if (c_ != static_cast<locale_t>(nullptr)) old_ = uselocale(c_);
    }
    ~CNumbers() {
        if (c_ == static_cast<locale_t>(nullptr)) return;
        // The old locale has to be back in use before this one is freed.
        uselocale(old_);
        freelocale(c_);
    }
    CNumbers(const CNumbers&) = delete;
    CNumbers& operator=(const CNumbers&) = delete;

private:
    locale_t c_;
    locale_t old_ = static_cast<locale_t>(nullptr);
};

void point(Out& out, const ScriptResolution& r, bool ranged, std::int32_t x, std::int32_t y) {
    if (ranged) {
        out.put(" Point(%.3f, %.3f)", static_cast<double>(r.xFromStored(x)), static_cast<double>(r.yFromStored(y)));
    } else {
        // The cast to int drops any fraction.
        out.put(" Point(%d, %d)", static_cast<int>(r.xFromStored(x)), static_cast<int>(r.yFromStored(y)));
    }
}

void debounce(Out& out, std::uint32_t ms) {
    // 1500 ms is written as 1.50.
    if (ms != 0) out.put(" DebounceTime(%.2f)", static_cast<double>(ms) / 1000.0);
}

void ptz(Out& out, const ScriptPtz& p) {
    if (p.zoom == 0) return;
    // Undoes the stored pan code: 9000 gives 360 - 90, written as 270.00.
    out.put(" PTZ(%.2f, %.2f, %.2f)", 360.0 - p.panCode / 100.0, p.tilt / 100.0, p.zoom / 100.0);
}

void triggerPoint(Out& out, std::uint8_t flags) {
    if (flags & 4) out.put(" TriggerPoint(FootPoint)");
    if (flags & 2) out.put(" ObjectSet(BoundingBox)");
}

}  // namespace

int writeGeometryStatement(const ScriptGeometry& g, const ScriptResolution& r, char* buffer, std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    // Must live until the last number is written: a decimal comma would be mistaken for the comma
    // between coordinates.
    CNumbers numbers;
    Out out(buffer, capacity);
    const bool ranged = r.isCustomRange() && r.isRanged();
    switch (g.type) {
    case geometryLine: {
        const ScriptLineShape& s = g.line;
        out.put("Line #%d := {", g.id);
        for (int i = 0; i < s.pointCount && i < 16; ++i) point(out, r, ranged, s.x[i], s.y[i]);
        debounce(out, g.debounceMs);
        if (s.direction != 0) out.put(" Direction(%d)", s.direction);
        triggerPoint(out, s.flags);
        ptz(out, s.ptz);
        out.put(" };");
        break;
    }
    case geometryField: {
        const ScriptFieldShape& s = g.field;
        out.put("Field #%d := {", g.id);
        for (int i = 0; i < s.pointCount && i < 16; ++i) point(out, r, ranged, s.x[i], s.y[i]);
        debounce(out, g.debounceMs);
        if (s.objectSetFlags & 2) out.put(" ObjectSet(BoundingBox)");
        if (s.objectSetFlags & 1) out.put(" SetRelation(Covering)");
        if (s.objectSetFlags & 4) out.put(" ObjectSet(FootPoint)");
        ptz(out, s.ptz);
        out.put(" };");
        break;
    }
    case geometryRoute: {
        const ScriptRouteShape& s = g.route;
        out.put("Route #%d := {", g.id);
        for (int i = 0; i < s.pointCount && i < 8; ++i) {
            // Breaks the line before the third, fifth and seventh point, so each line holds two
            // points with their distances.
            if (i > 0 && i % 2 == 0) out.put("\n\t");
            point(out, r, ranged, s.x[i], s.y[i]);
            if (ranged) {
                out.put(" Distance(%.3f)", static_cast<double>(r.lengthFromStored(s.distance[i])));
            } else {
                out.put(" Distance(%d)", static_cast<int>(r.lengthFromStored(s.distance[i])));
            }
        }
        // A route statement has no debounce time.
        if (s.direction != 0) out.put(" Direction(%d)", s.direction);
        if (s.minPercentage != 0) out.put(" MinPercentage(%d)", s.minPercentage);
        if (s.maxGap != 0) out.put(" MaxGap(%d)", s.maxGap);
        triggerPoint(out, s.flags);
        ptz(out, s.routePtz);
        out.put(" };");
        break;
    }
    case geometryCounterPosition:
        // With a valid range the stored pixel position is converted to script coordinates;
        // otherwise it is written unchanged as integers.
        if (r.isValidRange()) {
            out.put("TopLeft(%.3f,%.3f)", static_cast<double>(r.xFromPixel(g.counter.topLeftX)),
                    static_cast<double>(r.yFromPixel(g.counter.topLeftY)));
        } else {
            out.put("TopLeft(%d,%d)", g.counter.topLeftX, g.counter.topLeftY);
        }
        break;
    default:
        break;
    }
    return out.length();
}
