/*
 * Draws a dashed measuring rule over the video and lets the mouse move its base point. attach()
 * connects the plane to a model: it takes the graphic editor from plane 0, loads the set-up into
 * the bridge and scales the rule to the canvas. Mouse input reaches placeRule(), which has the
 * bridge compute a line of `length_` metres standing on `base_`; the listener is then told and can
 * read the bridge's results. A base of (0, 0) means that the rule has not been placed yet.
 * `layerMask_`, changed from the context menu, controls what the graphic editor shows.
 */
#include "common/wizard/dialog/verify_editor/verify_editor.h"

#include <algorithm>
#include <cmath>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "common/ui/cursor/window_cursor.h"
#include "common/ui/translation/translation_catalogue.h"
#include "common/wizard/dialog/mob/main_menu_mob.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/ui.h"

using Gdiplus::PointF;

namespace {

LPCWSTR menuText(const char16_t* source) { return tr("VerifyEditor", source); }

}  // namespace

// ---- The rule ---------------------------------------------------------------------------

VerticalRule::VerticalRule(Canvas* canvas) : GO_Polygon(kOutline, false) {
    setCanvas(canvas);
    setFillColor(kFill);
    setSecondColor(kFill);
    setDashed(true);
    setDashCount(kInitialPeriods);
}

void VerticalRule::setImagePoints(const PointF* points, int count) {
    const int n = std::clamp(count, 0, kMaxPoints);
    for (int i = 0; i < n; ++i) image_[i] = limited(points[i]);
    imageCount_ = storedCount_ = n;
    // The first point is repeated behind the last to close the polygon, so `image_` needs room for
    // kMaxPoints + 1 entries. A count of zero leaves an empty point there.
    image_[n] = n > 0 ? image_[0] : PointF();
    if (canvas_ != nullptr) storePoints();
    rebuildPath();
}

// Ten periods per metre for a line of 11 points, and proportionally fewer for a shorter one: 1.8 m
// gives 18 with 11 points, but for a single point 18 * 1 / 11 = 1.6, cut to 1.
std::int32_t rulePeriods(float length, int points) {
    // In float, as the length is kept: 1.8 m gives 18 periods, not 17.
    const float periods = length * 10.0f * static_cast<float>(points) / 11.0f;
    return static_cast<std::int32_t>(std::trunc(periods));
}

// ---- The editor -------------------------------------------------------------------------

VerifyEditor::VerifyEditor() = default;

VerifyEditor::~VerifyEditor() {
    // The verify page may outlive the plug-in that owns this editor.
    if (SimpleCallback* listener = listener_) {
        // Cleared before the call, so that the editor no longer refers to the listener while that
        // one reacts.
        listener_ = nullptr;
        listener->released(this);
    }
    // Both point into `rule_` without owning it, so they are cleared before the rule is destroyed.
    grabbed_ = hovered_ = nullptr;
    rule_.reset();
    bridge_.reset();
}

// May run repeatedly, once per activation of the page: the rule and its base point are kept, while
// canvas, bridge and scale are taken anew from the model.
void VerifyEditor::attach(MainMenuMOB& model) {
    model_ = &model;
    outline_ = VerticalRule::kOutline;
    if (!rule_) {
        rule_ = std::make_unique<VerticalRule>(model.canvas);
        grabbed_ = hovered_ = nullptr;
    } else {
        rule_->setCanvas(model.canvas);
    }
    editor_ = dynamic_cast<GraphicEditorBase*>(model.planes[0]);
    if (editor_ != nullptr && model.canvas != nullptr) {
        // Drawn by this plane, the graphic editor is not installed while the
        // page shows: its objects take the drawing size here.
        if (editor_->canvas() != model.canvas) editor_->attachCanvas(model.canvas);
        (void)editor_->fitToCanvas();
    }
    // The record the pages edit (the model's own unless it edits another).
    (void)bridge_.init(model.configuration != nullptr ? *model.configuration : model.record());
    if (Canvas* canvas = model.canvas; canvas != nullptr) {
        const double area = static_cast<double>(canvas->width()) * static_cast<double>(canvas->height());
        // The square root turns the area ratio into a linear factor: 704 x 576 is 405504 pixels,
        // 16 times 25344, which gives a scale of 4.
        scale_ = static_cast<float>(std::sqrt(area / 25344.0));
        rule_->setSizeUnit(scale_);
        rule_->setLineWidth(canvas->widthF() / kWidthDivisor);
    }
    // The graphic editor fetched above may not have this plane's layer mask yet.
    applyMask();
    // The set-up may have changed since the rule was placed.
    if (base_.X != 0 || base_.Y != 0) (void)placeRule(base_);
}

bool VerifyEditor::setLength(float metres) {
    // Written as a negation so that NaN is refused as well as zero and negative lengths.
    if (!(metres > 0)) return false;
    length_ = metres;
    if (rule_) rule_->setDashCount(static_cast<std::int32_t>(std::trunc(metres * 10.0f)));
    (void)placeRule(base_);
    return true;
}

// Returns false while the base is still (0, 0) or when the bridge hands out no line. The new base
// is kept even then, so a later attach() or setLength() tries again from it.
bool VerifyEditor::placeRule(const PointF& point) {
    if (point.X != base_.X || point.Y != base_.Y) base_ = point;
    if (base_.X == 0 && base_.Y == 0) return false;
    PointF points[kLinePoints];
    int n = 1;
    points[0] = base_;
    // If no line can be computed for this point, the rule shrinks to the base point alone, and `n`
    // stays 1.
    if (bridge_.computeHeightLine(base_.X, base_.Y, length_)) {
        std::int32_t count = kLinePoints;
        const QXUT::QXVec2* line = bridge_.getLine(count);
        if (line == nullptr) return false;
        n = std::min(count, kLinePoints);
        // The bridge's points are taken in reverse: its last one becomes the first of the rule.
        for (int i = 0; i < n; ++i) points[i] = PointF(line[n - 1 - i].x, line[n - 1 - i].y);
    }
    if (!rule_) return true;
    // Invalidated before and after the move, because both the area the rule leaves and the one it
    // enters need repainting.
    rule_->invalidate();
    rule_->setDashCount(rulePeriods(length_, n));
    rule_->setImagePoints(points, n);
    rule_->invalidate();
    return true;
}

void VerifyEditor::setLayerVisible(int layer, bool on) {
    if (layer < 0 || layer >= kVerifyLayerCount) return;
    const std::uint32_t bits = kVerifyLayers[layer].bits;
    layerMask_ = on ? layerMask_ | bits : layerMask_ & ~bits;
    applyMask();
}

bool VerifyEditor::isLayerVisible(int layer) const {
    if (layer < 0 || layer >= kVerifyLayerCount) return false;
    // One set bit of the layer is enough to count as visible.
    return (layerMask_ & kVerifyLayers[layer].bits) != 0;
}

void VerifyEditor::applyMask() {
    if (editor_ != nullptr) editor_->setEditMask(layerMask_);
}

int VerifyEditor::draw(const Gdiplus::Rect& dirty) {
    if (canvas_ == nullptr) return 0;
    SG::Builder4* builder = canvas_->proxy();
    if (editor_ != nullptr) {
        // The graphic editor is no plane of the canvas while this one is.
        if (editor_->canvas() != canvas_ || editor_->graphics() != graphics_) editor_->attachCanvas(canvas_);
        editor_->draw(dirty);
    }
    if (rule_) {
        rule_->setSizeUnit(scale_);
        // The rule goes to one output: with a builder the GDI+ graphics stays null, otherwise it
        // is drawn with GDI+ and blended over the picture.
        Gdiplus::Graphics* g = builder == nullptr ? graphics_ : nullptr;
        if (g != nullptr) g->SetCompositingMode(Gdiplus::CompositingModeSourceOver);
        rule_->draw(g, builder, nullptr);
    }
    return 0;
}

int VerifyEditor::onMessage(unsigned message, unsigned wParam, int /*lParam*/, const PointF& point) {
    switch (message) {
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) == 0) {
            hoverAt(point);
        } else if (grabbed_ != nullptr) {
            (void)placeRule(point);
            if (dragging_) notifyListener();
        }
        break;
    case WM_LBUTTONDOWN:
        // A press anywhere grabs the rule, without a hit test, since the click itself moves the
        // base point there. `grabbed_` stays set after the button is released, so the rule remains
        // selected.
        if (rule_ && grabbed_ != rule_.get()) {
            grabbed_ = rule_.get();
            rule_->setState(GraphicObject::kSelected);
            rule_->invalidate();
        }
        dragging_ = true;
        if (grabbed_ != nullptr) {
            (void)placeRule(point);
            notifyListener();
        }
        break;
    case WM_LBUTTONUP:
        dragging_ = false;
        break;
    case WM_RBUTTONUP:
        showContextMenu();
        break;
    case WM_COMMAND:
        // The low word of `wParam` holds the command id; the high word of WM_COMMAND is a
        // notification code.
        command(wParam & 0xFFFFu);
        break;
    default:
        break;
    }
    return 0;
}

void VerifyEditor::hoverAt(const PointF& point) {
    GraphicObject* hit = nullptr;
    if (rule_) {
        int inside = 0;
        const PointF whole(std::round(point.X), std::round(point.Y));
        if (rule_->hitTest(whole, inside) < kHoverDistance) hit = rule_.get();
    }
    // State and repaint change just when the pointer enters or leaves the rule, not with each
    // mouse move.
    if (hit != hovered_) {
        if (hovered_ != nullptr) {
            // A grabbed rule has to stay selected, so instead of going back to normal it gets a
            // hover point far outside the picture.
            if (hovered_ == grabbed_)
                hovered_->hover(PointF(-1000, -1000));
            else
                hovered_->setState(GraphicObject::kNormal);
            hovered_->setLineColor(outline_);
            hovered_->invalidate();
        }
        if (hit != nullptr) {
            if (hit != grabbed_) hit->setState(GraphicObject::kHover);
            hit->setLineColor(outline_);
            hit->invalidate();
        }
        hovered_ = hit;
    }
    if (hovered_ != nullptr)
        hovered_->hover(point);
    else
        windowCursor().set(-1);
    windowCursor().set(0);
}

void VerifyEditor::command(unsigned id) {
    // The id is used directly as a layer index, while the menu sends `kVerifyLayers[i].command`;
    // the two must therefore be equal for each row.
    if (id < static_cast<unsigned>(kVerifyLayerCount)) {
        const int layer = static_cast<int>(id);
        const std::uint32_t bits = kVerifyLayers[layer].bits;
        layerMask_ = isLayerVisible(layer) ? layerMask_ & ~bits : layerMask_ | bits;
    } else if (id == kShowAll) {
        layerMask_ = kAllLayers;
    } else if (id == kShowNone) {
        layerMask_ = 0;
    } else {
        return;
    }
    applyMask();
    // The layers belong to the graphic editor, whose objects may lie anywhere, so the whole canvas
    // is repainted and not just the rule.
    if (canvas_ != nullptr) canvas_->invalidateAll();
}

void VerifyEditor::showContextMenu() {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    constexpr UINT kGreyed = MF_GRAYED | MF_DISABLED;
    // An entry that would change nothing is greyed: "Show all" with the full mask, "Show none"
    // with an empty one.
    menu.AppendMenuW(layerMask_ == kAllLayers ? kGreyed : 0, kShowAll, menuText(u"Show all"));
    menu.AppendMenuW(layerMask_ == 0 ? kGreyed : 0, kShowNone, menuText(u"Show none"));
    menu.AppendMenuW(MF_SEPARATOR, 0, nullptr);
    for (int i = 0; i < kVerifyLayerCount; ++i)
        menu.AppendMenuW(isLayerVisible(i) ? MF_CHECKED : 0, kVerifyLayers[i].command, menuText(kVerifyLayers[i].text));
    // The chosen command comes back as WM_COMMAND; false means this plane
    // went away while the menu was open.
    (void)showMenu(menu);
}

void VerifyEditor::notifyListener() {
    // The verify page compares this untyped pointer with its own VerifyEditor pointer, so it must
    // be passed as this class; a base-class pointer could have another address.
    if (listener_ != nullptr) listener_->changed(this);
}
