#include "common/share/vcd/scene/block_map_labelling.h"

#include <algorithm>

#include "common/foundation/trace_log.h"
#include "common/share/vcd/metadata/layer_tag_records.h"

namespace {

std::uint32_t usedWidth(const C_VCDBlockMapView& map) { return std::min(map.width, blockMapStride); }
std::uint32_t usedHeight(const C_VCDBlockMapView& map) { return std::min(map.height, blockMapStride); }

// Flood fill over the cells equal to `match`, with an explicit stack; every
// cell is pushed once, as it is relabelled.
template <typename Visit>
std::uint32_t flood(const C_VCDBlockMapView& map, std::uint32_t column, std::uint32_t row, std::uint8_t match,
                    std::uint8_t label, Visit&& visit) {
    const std::uint32_t width = usedWidth(map);
    const std::uint32_t height = usedHeight(map);
    std::uint16_t stack[blockMapCells];
    std::uint32_t depth = 0;
    std::uint32_t filled = 0;
    auto push = [&](std::uint32_t c, std::uint32_t r) {
        const std::uint32_t at = r * blockMapStride + c;
        if (map.cells[at] != match) return;
        map.cells[at] = label;
        visit(c, r);
        ++filled;
        stack[depth++] = static_cast<std::uint16_t>(at);
    };
    push(column, row);
    while (depth > 0) {
        const std::uint32_t at = stack[--depth];
        const std::uint32_t c = at % blockMapStride;
        const std::uint32_t r = at / blockMapStride;
        if (c > 0) push(c - 1, r);
        if (r > 0) push(c, r - 1);
        if (r + 1 < height) push(c, r + 1);
        if (c + 1 < width) push(c + 1, r);
    }
    return filled;
}

std::uint16_t clamp16(std::uint32_t v) { return static_cast<std::uint16_t>(std::min<std::uint32_t>(v, 0xFFFF)); }

// Labels every component; visit(column, row) sees each cell as it is
// labelled, done(label, size) follows each component.
template <typename Visit, typename Done>
std::uint16_t labelAll(const C_VCDBlockMapView& map, Visit&& visit, Done&& done) {
    const std::uint32_t width = usedWidth(map);
    const std::uint32_t height = usedHeight(map);
    std::uint32_t largest = 0;
    std::uint32_t next = blockMapFirstLabel;
    for (std::uint32_t r = 0; r < height; ++r) {
        for (std::uint32_t c = 0; c < width; ++c) {
            if (map.cells[r * blockMapStride + c] != blockMapActive) continue;
            if (next > 255) {
                if (traceLogEnabled()) traceLogPuts("label wrap detected\n");
                next = blockMapFirstLabel;
            }
            const auto label = static_cast<std::uint8_t>(next++);
            const std::uint32_t size = flood(map, c, r, blockMapActive, label, visit);
            largest = std::max(largest, size);
            done(size);
        }
    }
    return clamp16(largest);
}

}  // namespace

C_VCDBlockMapView blockMapView(VCDMotionMap& map) { return {&map.cells[0][0], map.width, map.height}; }

std::uint16_t fillComponent(const C_VCDBlockMapView& map, std::uint32_t column, std::uint32_t row, std::uint8_t label,
                            C_VCDBlockBox* box) {
    if (column >= usedWidth(map) || row >= usedHeight(map)) return 0;
    const std::uint8_t match = map.cells[row * blockMapStride + column];
    if (match == label) return 0;
    C_VCDBlockBox extent{column, row, column, row};
    const std::uint32_t filled = flood(map, column, row, match, label, [&](std::uint32_t c, std::uint32_t r) {
        extent.minColumn = std::min(extent.minColumn, c);
        extent.maxColumn = std::max(extent.maxColumn, c);
        extent.minRow = std::min(extent.minRow, r);
        extent.maxRow = std::max(extent.maxRow, r);
    });
    if (box != nullptr) *box = extent;
    return clamp16(filled);
}

std::uint16_t labelComponents(const C_VCDBlockMapView& map) {
    return labelAll(
        map, [](std::uint32_t, std::uint32_t) {}, [](std::uint32_t) {});
}

bool selectComponentsBySize(const C_VCDBlockMapView& map, std::uint32_t minimum, std::uint32_t maximum,
                            const C_VCDBlockMapView* out) {
    bool any = false;
    std::uint16_t component[blockMapCells];
    std::uint32_t count = 0;
    labelAll(
        map,
        [&](std::uint32_t c, std::uint32_t r) {
            component[count++] = static_cast<std::uint16_t>(r * blockMapStride + c);
        },
        [&](std::uint32_t size) {
            if (size >= minimum && size <= maximum) {
                any = true;
                for (std::uint32_t i = 0; out != nullptr && i < count; ++i) {
                    const std::uint32_t c = component[i] % blockMapStride;
                    const std::uint32_t r = component[i] / blockMapStride;
                    if (c < usedWidth(*out) && r < usedHeight(*out)) out->cells[component[i]] = blockMapSelected;
                }
            }
            count = 0;
        });
    return any;
}

bool selectAll(const C_VCDBlockMapView& map, const C_VCDBlockMapView* out) {
    bool any = false;
    const std::uint32_t width = usedWidth(map);
    const std::uint32_t height = usedHeight(map);
    for (std::uint32_t r = 0; r < height; ++r) {
        for (std::uint32_t c = 0; c < width; ++c) {
            std::uint8_t& cell = map.cells[r * blockMapStride + c];
            if (cell != blockMapActive) continue;
            cell = blockMapSelected;
            any = true;
            if (out != nullptr && c < usedWidth(*out) && r < usedHeight(*out)) {
                out->cells[r * blockMapStride + c] = blockMapSelected;
            }
        }
    }
    return any;
}
