#include "scene_picture.h"

#include <cstdio>
#include <string>

#include "mob_scene.h"
#include "platform/gdiplus/gdiplus.h"

namespace mobscene {

namespace {

// The ship runs along the whole picture; its deck from the far side (seen
// as a top edge) to the rail, where the walkers go.
constexpr int kShipX = 0;
constexpr int kDeckTop = 200;
constexpr int kRailPostStep = 40;

void fill(Gdiplus::Graphics& g, std::uint32_t argb, int x, int y, int w, int h) {
    Gdiplus::SolidBrush brush{Gdiplus::Color(argb)};
    (void)g.FillRectangle(&brush, x, y, w, h);
}

}  // namespace

bool writeScenePicture(const char* path) {
    Gdiplus::Bitmap picture(kWidth, kHeight, Gdiplus::PixelFormat32bppARGB);
    {
        Gdiplus::Graphics g(&picture);
        // Sky beyond the ship, the water along the hull.
        fill(g, 0xFFB4C3D2, 0, 0, kWidth, kDeckTop);
        fill(g, 0xFF1E3C5A, 0, kWaterY, kWidth, kHeight - kWaterY);
        // The deck above the rail, the hull below it.
        fill(g, 0xFF96785A, kShipX, kDeckTop, kWidth - kShipX, kRailY - kDeckTop);
        fill(g, 0xFF46464F, kShipX, kRailY, kWidth - kShipX, kWaterY - kRailY);
        // The rail: a top bar with posts down to the deck's edge.
        fill(g, 0xFFE6E6E6, kShipX, kRailY - 18, kWidth - kShipX, 3);
        for (int x = kShipX; x < kWidth; x += kRailPostStep) fill(g, 0xFFE6E6E6, x, kRailY - 18, 3, 18);
        fill(g, 0xFFE6E6E6, kShipX, kRailY - 2, kWidth - kShipX, 2);
    }
    const std::string temporary = std::string(path) + ".part";
    const std::u16string wide(temporary.begin(), temporary.end());
    if (picture.Save(reinterpret_cast<const WCHAR*>(wide.c_str()), &plat::gdi::pngEncoderClsid()) != Gdiplus::Ok) {
        std::remove(temporary.c_str());
        return false;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace mobscene
