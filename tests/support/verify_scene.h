#pragma once
// The stage of the verify editor's and the verify page's tests: the set-up
// model over the sample scene's calibration (704 x 576, the camera 14 m
// above the water and 3 m from the ship-border plane), a graphic editor
// holding the ship area as plane 0, and the verify editor as the model's
// plane 4. The canvas draws into a picture hosted by a window that hands
// its messages to the canvas, so that injected input and menu commands
// reach the planes as they do in the host.

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/SceneDescription/base/qx_log.h"
#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "common/wizard/dialog/verify_editor/verify_editor.h"
#include "platform/gdiplus/gdiplus.h"
#include "support/mob_editor.h"
#include "support/setup_windows.h"

namespace verifytest {

inline constexpr int kWidth = 704;
inline constexpr int kHeight = 576;

// A base point on the water well inside the picture, whose rule lies
// wholly inside it.
inline const Gdiplus::PointF kOnWater{150, 450};

using EditorSide = testsupport::RecordOwner;

class Scene {
public:
    // Calibrated unless told otherwise; the verify editor is not attached.
    explicit Scene(bool calibrated = true);
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Removes the calibration's elevation flag (only 2D is left).
    void uncalibrate();
    // The canvas redrawn at once, whole.
    void redraw();
    // A message as the host window receives it, at a view point.
    void send(unsigned message, unsigned wParam, float x, float y);
    HWND window() const { return window_; }
    const Gdiplus::Bitmap& picture() const { return overlay_; }
    // The picture over the sample scene's background, as the host shows it.
    std::unique_ptr<Gdiplus::Bitmap> shown() const;

    std::vector<std::string> ownerLog;
    testsupport::LoggingOwner owner{&ownerLog};
    MainMenuMOB model{&owner, nullptr, nullptr};
    // The editor's owner outlives the editor, which tells it that it goes.
    EditorSide side{&model.record()};
    GraphicEditor editor;
    VerifyEditor verify;
    Canvas canvas;

private:
    static void onRepaint(void* user, const Gdiplus::Rect* rect);

    std::ostringstream log_;
    QXLogConfig savedLog_;
    Gdiplus::Bitmap overlay_;
    HWND window_ = nullptr;
};

// Counts the listener's calls with their senders.
class Listener : public SimpleCallback {
public:
    void changed(void* source) override { senders.push_back(source); }
    std::vector<void*> senders;
};

}  // namespace verifytest
