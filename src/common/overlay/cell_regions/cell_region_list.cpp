/*
 * Turns an occupancy map into outlined regions in one scan from the top row down. build() cuts
 * each row into runs of non-zero cells and passes them to addRun, which starts a region, grows the
 * one touching from above, or joins several that the run connects. Only the runs of a region's
 * last two rows are kept for that test, so runs must arrive in row order. Outlines are spliced at
 * edges that lie exactly on a run's top line.
 */
#include "common/overlay/cell_regions/cell_region_list.h"

#include <algorithm>
#include <cstring>

namespace {

OutlinePoint point(float x, float y) {
    OutlinePoint p;
    p.x = x;
    p.y = y;
    return p;
}

// An edge on the line y that shares more than a point with [x0, x1].
bool overlapsOnLine(const OutlinePoint& a, const OutlinePoint& b, float y, float x0, float x1) {
    // Exact float comparison works because build() computes a row's bottom and the next row's top
    // by the same formula, oy + n * ch.
    if (a.y != y || b.y != y) return false;
    return std::max(a.x, b.x) > x0 && std::min(a.x, b.x) < x1;
}

// Both ends are inclusive and corner contact does not count: runs 0..2 and 3..4 fail on 2 >= 3.
bool columnsOverlap(const CellRun& a, const CellRun& b) { return a.last >= b.first && b.last >= a.first; }

}  // namespace

void CellRegionList::clear() {
    regions_.clear();
    box_ = Box();
    run_ = CellRun();
}

void CellRegionList::build(const VCDMotionMap& record) {
    clear();
    std::memcpy(&record_, &record, sizeof record_);
    const int columns = static_cast<int>(std::min<std::uint32_t>(record.width, VCD_MAP_MAX_SIDE));
    const int rows = static_cast<int>(std::min<std::uint32_t>(record.height, VCD_MAP_MAX_SIDE));
    const float cw = static_cast<float>(record.extent1);
    const float ch = static_cast<float>(record.extent2);
    // The offsets go through int32 so that a bit pattern such as 0xFFFFFFF8 counts as -8.
    const float ox = static_cast<float>(static_cast<std::int32_t>(record.extent3));
    const float oy = static_cast<float>(static_cast<std::int32_t>(record.extent4));
    bool any = false;
    for (int r = 0; r < rows; ++r) {
        // A region that ended two or more rows up can gain no more cells.
        for (CellRegion& region : regions_)
            if (region.lastRow < r - 1) region.closed = 1;
        for (int c = 0; c < columns;) {
            if (record.cells[r][c] == 0) {
                ++c;
                continue;
            }
            std::uint8_t alarm = 0;
            int last = c;
            while (last < columns && record.cells[r][last] != 0) alarm |= record.cells[r][last++] & 0x80;
            run_.row = r;
            run_.first = c;
            run_.last = last - 1;
            run_.x0 = c * cw + ox;
            run_.y0 = oy + r * ch;
            run_.x1 = ox + last * cw;
            run_.y1 = oy + (r + 1) * ch;
            // The first run sets the box outright; a minimum taken with the empty box {0, 0, -1,
            // -1} would pull it to the origin.
            if (!any) {
                box_ = {run_.x0, run_.y0, run_.x1, run_.y1};
                any = true;
            } else {
                box_.x0 = std::min(box_.x0, run_.x0);
                box_.y0 = std::min(box_.y0, run_.y0);
                box_.x1 = std::max(box_.x1, run_.x1);
                box_.y1 = std::max(box_.y1, run_.y1);
            }
            addRun(run_, alarm);
            c = last;
        }
    }
}

void CellRegionList::addRun(const CellRun& run, std::uint8_t alarm) {
    CellRegion* first = nullptr;
    for (std::size_t i = 0; i < regions_.size();) {
        CellRegion& region = regions_[i];
        // A region already extended in this row has moved the row above into previousRuns, so that
        // list is tested instead. This lets two runs of one row join the same region.
        const std::vector<CellRun>* above = region.closed != 0              ? nullptr
                                            : region.lastRow == run.row - 1 ? &region.lastRuns
                                            : region.lastRow == run.row     ? &region.previousRuns
                                                                            : nullptr;
        const bool touches = above != nullptr && std::any_of(above->begin(), above->end(), [&](const CellRun& a) {
                                 return a.row == run.row - 1 && columnsOverlap(a, run);
                             });
        if (!touches) {
            ++i;
            continue;
        }
        if (first == nullptr) {
            first = &region;
            extend(region, run);
            region.alarm |= alarm;
            ++i;
            continue;
        }
        // The run also touches this later region, so it is folded into the first. i stays put
        // because the erase moves the next region into its place.
        merge(*first, region, run);
        const std::ptrdiff_t firstIndex = first - regions_.data();
        regions_.erase(regions_.begin() + static_cast<std::ptrdiff_t>(i));
        first = regions_.data() + firstIndex;
    }
    if (first != nullptr) return;
    CellRegion region;
    region.alarm = alarm;
    // Clockwise on screen, with the start repeated at the end. extend and merge rely on bottom
    // edges running right to left and top edges left to right.
    region.outline = {point(run.x0, run.y0), point(run.x1, run.y0), point(run.x1, run.y1), point(run.x0, run.y1),
                      point(run.x0, run.y0)};
    region.lastRow = run.row;
    region.lastRuns = {run};
    regions_.push_back(std::move(region));
}

// Replaces part of a bottom edge by a detour round the run. For the edge (20,10) to (0,10) and a
// run spanning x 10 to 30 and y 10 to 20, it inserts (30,10), (30,20), (10,20), (10,10). Corners
// that equal an end of the edge are left out.
void CellRegionList::extend(CellRegion& region, const CellRun& run) {
    std::vector<OutlinePoint>& o = region.outline;
    for (std::size_t k = 0; k + 1 < o.size(); ++k) {
        if (!overlapsOnLine(o[k], o[k + 1], run.y0, run.x0, run.x1)) continue;
        std::vector<OutlinePoint> detour;
        if (o[k].x != run.x1) detour.push_back(point(run.x1, run.y0));
        detour.push_back(point(run.x1, run.y1));
        detour.push_back(point(run.x0, run.y1));
        if (o[k + 1].x != run.x0) detour.push_back(point(run.x0, run.y0));
        o.insert(o.begin() + static_cast<std::ptrdiff_t>(k + 1), detour.begin(), detour.end());
        break;
    }
    if (region.lastRow != run.row) {
        region.previousRuns = std::move(region.lastRuns);
        region.lastRuns.clear();
        region.lastRow = run.row;
    }
    region.lastRuns.push_back(run);
}

// Expects into to have been extended by run already, so that its outline holds the run's top edge.
void CellRegionList::merge(CellRegion& into, CellRegion& from, const CellRun& run) {
    into.alarm |= from.alarm;
    std::vector<OutlinePoint>& a = into.outline;
    std::vector<OutlinePoint>& b = from.outline;
    if (a.empty()) {
        a = b;
    } else {
        // b's edge on the run's top line, and the edge of a over it.
        std::size_t q = b.size();
        for (std::size_t k = 0; k + 1 < b.size(); ++k)
            if (b[k].x >= run.x0 && overlapsOnLine(b[k], b[k + 1], run.y0, run.x0, run.x1)) {
                q = k;
                break;
            }
        std::size_t p = a.size();
        if (q < b.size())
            for (std::size_t k = 0; k + 1 < a.size(); ++k)
                if (overlapsOnLine(a[k], a[k + 1], run.y0, std::min(b[q].x, b[q + 1].x),
                                   std::max(b[q].x, b[q + 1].x))) {
                    p = k;
                    break;
                }
        if (q < b.size() && p < a.size()) {
            // b as a ring (its closing point dropped), from q + 1 round to q.
            const bool closed = b.size() > 1 && b.front().x == b.back().x && b.front().y == b.back().y;
            const std::size_t n = closed ? b.size() - 1 : b.size();
            std::vector<OutlinePoint> ring;
            ring.reserve(n);
            // Starting at the left end of b's bottom edge makes the ring fit a's left-to-right
            // edge. With a's edge (10,10) to (30,10) and b's (30,10) to (20,10), the path goes
            // (10,10), (20,10), round b, (30,10).
            for (std::size_t k = 1; k <= n; ++k) ring.push_back(b[(q + k) % n]);
            a.insert(a.begin() + static_cast<std::ptrdiff_t>(p + 1), ring.begin(), ring.end());
        } else {
            // No shared edge (cannot happen for touching runs): keep b's
            // points apart from a's.
            if (!a.empty()) a.back().breakMark = 1;
            a.insert(a.end(), b.begin(), b.end());
        }
    }
    // Its runs join the region's, row by row.
    auto join = [&](const std::vector<CellRun>& runs) {
        for (const CellRun& r : runs) {
            // into.lastRow is the run's row by now, so runs from two or more rows up match neither
            // case and are dropped.
            if (r.row == into.lastRow) {
                into.lastRuns.push_back(r);
            } else if (r.row == into.lastRow - 1) {
                into.previousRuns.push_back(r);
            }
        }
    };
    join(from.lastRuns);
    join(from.previousRuns);
}
