#pragma once
// The plane of the verify page: the set-up's objects, drawn by the graphic
// editor and filtered by a mask of object groups the context menu chooses,
// and over them a vertical measuring rule. The operator places the rule's
// base point by clicking or dragging on the image; the verify bridge gives
// the image points of a vertical line of the rule's length standing there
// and the base point's position in the scene, and the listener (the verify
// page) hears of every move while dragging. User-interface thread only.

#include <cstdint>
#include <memory>

#include "common/SceneDescription/verify/scene_verify_adapter.h"
#include "common/editor/graphic/objects/graphic_object.h"
#include "common/foundation/simple_callback.h"
#include "common/overlay/canvas/graphic_plane.h"
#include "platform/gdiplus/gdiplus.h"

class GraphicEditorBase;
class MainMenuMOB;

// The measuring rule: an open, dashed polyline whose points are given in
// image pixels. Black dashes over a solid line of the fill colour, so that
// a dash and its gap together are one period of the rule.
class VerticalRule final : public GO_Polygon {
public:
    static constexpr std::uint32_t kOutline = 0xFF000000u;
    static constexpr std::uint32_t kFill = 0xFFFAEC22u;
    static constexpr std::int32_t kInitialPeriods = 18;

    explicit VerticalRule(Canvas* canvas);
    // The points (at most kMaxPoints are taken) replace the rule's; the
    // stored points and the path follow.
    void setImagePoints(const Gdiplus::PointF* points, int count);
};

// One group of set-up objects the context menu shows or hides: its menu
// command id, its bits of the graphic editor's edit mask and its menu text.
struct VerifyLayer {
    unsigned command;
    std::uint32_t bits;
    const char16_t* text;
};
inline constexpr VerifyLayer kVerifyLayers[] = {
    {0, 16, u"Show Kiv masks"},     {1, 64, u"Show ship area"},         {2, 128, u"Show ROFO zones"},
    {3, 256, u"Show no-ROFO zones"}, {4, 512 | 1024, u"Show calibration"},
};
inline constexpr int kVerifyLayerCount = static_cast<int>(sizeof kVerifyLayers / sizeof kVerifyLayers[0]);

// The rule's periods for a length in metres drawn with `points` of the
// bridge's 11: one period per 10 cm of the part of the rule in the image,
// trunc(length x 10 x points / 11).
std::int32_t rulePeriods(float length, int points);

class VerifyEditor : public GraphicPlane {
public:
    // The set-up model's plane table holds the verify editor here.
    static constexpr int kPlane = 4;
    static constexpr float kDefaultLength = 1.8f;
    static constexpr std::uint32_t kAllLayers = 2000;  // 16 + 64 + 128 + 256 + 512 + 1024
    static constexpr unsigned kShowAll = 255;
    static constexpr unsigned kShowNone = 256;
    static constexpr int kLinePoints = 11;
    // The rule's width is the canvas width over this.
    static constexpr float kWidthDivisor = 251.43f;
    // A pointer this many whole pixels or more from the rule does not hover it.
    static constexpr int kHoverDistance = 10;

    VerifyEditor();
    ~VerifyEditor() override;

    // The graphic editor's objects of the shown groups, then the rule.
    int draw(const Gdiplus::Rect& dirty) override;
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;

    // Each time the verify page is shown: takes the model's canvas, graphic
    // editor (plane 0, its objects built for the canvas's drawing size) and
    // configuration, sets the bridge up on it, creates the rule the first
    // time and shows the chosen groups. A rule already
    // placed is placed again on the new set-up.
    void attach(MainMenuMOB& model);

    float length() const { return length_; }
    // False, changing nothing, unless metres > 0; else the rule at the base
    // point takes the length.
    [[nodiscard]] bool setLength(float metres);
    // Moves the base point there (unless it is there already) and computes
    // the rule; false without a base point ((0, 0) stands for none) or when
    // the bridge gives no line. When the bridge cannot compute the line the
    // rule is the base point alone.
    [[nodiscard]] bool placeRule(const Gdiplus::PointF& point);

    // Layer 0..4 of kVerifyLayers; the mask goes to the graphic editor.
    void setLayerVisible(int layer, bool on);
    bool isLayerVisible(int layer) const;
    std::uint32_t layerMask() const { return layerMask_; }

    // Told (sender: this editor) after the base point moved while dragging,
    // and that the editor lets go of it when the editor goes.
    void setListener(SimpleCallback* listener) { listener_ = listener; }
    SimpleCallback* listener() const { return listener_; }

    MainMenuMOB* model() const { return model_; }
    const QXSD::SceneVerifyAdapter& bridge() const { return bridge_; }
    const VerticalRule* rule() const { return rule_.get(); }
    const Gdiplus::PointF& basePoint() const { return base_; }
    float scale() const { return scale_; }
    bool dragging() const { return dragging_; }
    bool grabbed() const { return grabbed_ != nullptr; }
    bool hovered() const { return hovered_ != nullptr; }

private:
    void hoverAt(const Gdiplus::PointF& point);
    void command(unsigned id);
    void showContextMenu();
    void applyMask();
    void notifyListener();

    MainMenuMOB* model_ = nullptr;
    SimpleCallback* listener_ = nullptr;
    bool dragging_ = false;
    std::unique_ptr<VerticalRule> rule_;
    GraphicObject* grabbed_ = nullptr;
    GraphicObject* hovered_ = nullptr;
    float length_ = kDefaultLength;
    std::uint32_t layerMask_ = kAllLayers;
    float scale_ = 1.0f;
    std::uint32_t outline_ = VerticalRule::kOutline;
    Gdiplus::PointF base_{0, 0};
    GraphicEditorBase* editor_ = nullptr;
    QXSD::SceneVerifyAdapter bridge_;
};
