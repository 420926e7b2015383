#pragma once
// Test seam of the device contexts: the screen's size and resolution.

namespace plat::gdi::testing {

// Puts a screen of that resolution and size in place for the life of the
// object (by default 96 dpi, 1920 x 1080).
class ScopedScreen {
public:
    ScopedScreen(int dpi, int width, int height);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    int dpi_;
    int width_;
    int height_;
};

}  // namespace plat::gdi::testing
