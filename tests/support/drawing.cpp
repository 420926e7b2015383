/*
 * Compares chosen pixels with what a test expects and saves pictures under the build tree. The
 * overloads for images and surfaces share one probe loop and differ in the pixel reader they pass
 * to it. Saving makes the group's folder first and reports a failure as an empty path.
 */
#include "support/drawing.h"

#include "platform/gdi/surface/surface.h"
#include "platform/gdiplus/image/image_testing.h"

#include <cstdio>
#include <filesystem>

namespace testsupport {

namespace {

// Takes the pixel reader as a callable from x and y to ARGB, so one set of rules and messages
// serves both picture types.
template <typename Read>
std::vector<std::string> probeWith(Read read, const std::vector<Probe>& probes) {
    std::vector<std::string> failures;
    for (const Probe& p : probes) {
        std::uint32_t got = read(p.x, p.y);
        // The top byte is the alpha: 0x80FF0000 counts as covered, 0x7FFF0000 as clear.
        bool ok = p.kind == Probe::Exact ? got == p.argb : p.kind == Probe::Covered ? (got >> 24) >= 0x80 : (got >> 24) < 0x80;
        if (ok) continue;
        char text[96];
        // A null text marks an exact probe, whose message shows the expected value instead of a
        // word.
        const char* want = p.kind == Probe::Covered ? "covered" : p.kind == Probe::Clear ? "clear" : nullptr;
        if (want != nullptr) {
            std::snprintf(text, sizeof text, "(%d, %d): 0x%08X, expected %s", p.x, p.y, got, want);
        } else {
            std::snprintf(text, sizeof text, "(%d, %d): 0x%08X, expected 0x%08X", p.x, p.y, got, p.argb);
        }
        failures.emplace_back(text);
    }
    return failures;
}

std::filesystem::path drawingPath(std::string_view group, std::string_view name) {
    std::filesystem::path dir = std::filesystem::path(GUNWALE_BINARY_DIR) / "drawings" / group;
    std::error_code ec;
    // With an error code this does not throw for a folder that cannot be made; the write that
    // follows then fails and the caller returns an empty path.
    std::filesystem::create_directories(dir, ec);
    return dir / (std::string(name) + ".png");
}

}  // namespace

std::vector<std::string> failedProbes(const Gdiplus::Image& image, const std::vector<Probe>& probes) {
    return probeWith([&](int x, int y) { return plat::gdi::testing::pixelAt(image, x, y); }, probes);
}

std::vector<std::string> failedProbes(cairo_surface_t* surface, const std::vector<Probe>& probes) {
    return probeWith([&](int x, int y) { return plat::gdi::readPixel(surface, x, y); }, probes);
}

std::string keepDrawing(cairo_surface_t* surface, std::string_view group, std::string_view name) {
    const std::string path = drawingPath(group, name).string();
    return plat::gdi::writePng(surface, path) ? path : std::string();
}

std::string keepDrawing(const Gdiplus::Image& image, std::string_view group, std::string_view name) {
    std::filesystem::path dir = std::filesystem::path(GUNWALE_BINARY_DIR) / "drawings" / group;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string path = (dir / (std::string(name) + ".png")).string();
    return plat::gdi::testing::writePng(image, path) ? path : std::string();
}

}  // namespace testsupport
