#pragma once
// Drawing tests: probe points with the pixel they expect, and the folder
// under the build tree where the tests leave their drawings as PNG files.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Gdiplus {
class Image;
}
typedef struct _cairo_surface cairo_surface_t;

namespace testsupport {

// An expected pixel: exact ARGB, or only "covered" (alpha >= 0x80) or
// "clear" (alpha < 0x80) where antialiasing decides the exact value.
struct Probe {
    enum Kind { Exact, Covered, Clear };
    int x;
    int y;
    Kind kind;
    std::uint32_t argb = 0;
};
inline Probe exact(int x, int y, std::uint32_t argb) { return {x, y, Probe::Exact, argb}; }
inline Probe covered(int x, int y) { return {x, y, Probe::Covered, 0}; }
inline Probe clear(int x, int y) { return {x, y, Probe::Clear, 0}; }

// One text per probe that does not hold ("(x, y): 0x... expected 0x..."),
// empty when all hold.
std::vector<std::string> failedProbes(const Gdiplus::Image& image, const std::vector<Probe>& probes);
// The same on a surface (window surfaces, GDI bitmaps, screenshots).
std::vector<std::string> failedProbes(cairo_surface_t* surface, const std::vector<Probe>& probes);

// <build>/drawings/<group>/<name>.png, with the folders made; the image is
// written there and the path returned (empty when it could not be written).
std::string keepDrawing(const Gdiplus::Image& image, std::string_view group, std::string_view name);
std::string keepDrawing(cairo_surface_t* surface, std::string_view group, std::string_view name);

}  // namespace testsupport
