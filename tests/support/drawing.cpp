#include "support/drawing.h"

#include "platform/gdiplus/image/image_testing.h"

#include <cstdio>
#include <filesystem>

namespace testsupport {

std::vector<std::string> failedProbes(const Gdiplus::Image& image, const std::vector<Probe>& probes) {
    std::vector<std::string> failures;
    for (const Probe& p : probes) {
        std::uint32_t got = plat::gdi::testing::pixelAt(image, p.x, p.y);
        bool ok = p.kind == Probe::Exact ? got == p.argb : p.kind == Probe::Covered ? (got >> 24) >= 0x80 : (got >> 24) < 0x80;
        if (ok) continue;
        char text[96];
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

std::string keepDrawing(const Gdiplus::Image& image, std::string_view group, std::string_view name) {
    std::filesystem::path dir = std::filesystem::path(GUNWALE_BINARY_DIR) / "drawings" / group;
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::string path = (dir / (std::string(name) + ".png")).string();
    return plat::gdi::testing::writePng(image, path) ? path : std::string();
}

}  // namespace testsupport
