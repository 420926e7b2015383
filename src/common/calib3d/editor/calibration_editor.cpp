/*
 * Runs the camera calibration: it routes canvas messages and commands to the ground grid and its
 * cubes, lines and angles, fits the camera to the known lengths and angles, and converts the
 * elements to and from a byte block and a config list. Elements are children of the grid, and the
 * two element counters must follow each insertion and removal because the fit takes its number of
 * residuals from them. Fits run on the scratch camera, with the fitter calling back into evaluate,
 * and a result is copied to the editor when it is accepted.
 */
#include "common/calib3d/editor/calibration_editor.h"
#include "common/calib3d/editor/calibration_editor_testing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/calib3d/angle/calibration_angle.h"
#include "common/calib3d/cube/reference_cube.h"
#include "common/calib3d/element/calibration_element.h"
#include "common/calib3d/grid/ground_grid.h"
#include "common/calib3d/horizon/horizon.h"
#include "common/calib3d/line/calibration_line.h"
#include "common/calib3d/scene/scene_painter.h"
#include "common/foundation/tracked_memory.h"
#include "common/overlay/canvas/canvas.h"
#include "common/share/vcd/config/config_payload_blocks.h"
#include "common/ui/style/style.h"
#include "common/ui/translation/translation_catalogue.h"
#include "platform/mfc/mfc.h"
#include "platform/win32/ui.h"

using calib3d::Matrix4;
using calib3d::Vec2;
using calib3d::Vec3;

using calib3d::truncated;

namespace {

// Tilt limits are in the matrix's own angle, which is 90 degrees below the one callers see: -85 to
// 0 here is 5 to 90 in camera().
constexpr double kTiltLower = -85.0, kTiltUpper = 0.0;
constexpr double kRollLower = -20.0, kRollUpper = 20.0;
constexpr double kDistanceLower = 0.1, kDistanceUpper = 1000.0;
constexpr double kFocalLower = 1.0, kFocalUpper = 100000.0;
constexpr double kAspectUpper = 5.0;
// The float 0.2 widened to double, slightly above 0.2.
const double kAspectLower = static_cast<double>(0.2f);
// Steps per radian for binaryAngle. A full turn comes to just under 2^32, so a reduced angle fits
// 32 bits.
constexpr double kBinaryAngleFactor = 683565248.0;
constexpr double kTwoPi = 2.0 * calib3d::kPi;

}  // namespace

// Shared by all editors: the depth of fitWithRestarts.
static int restartDepth = 0;

namespace {

// Counts the nesting through its lifetime, so each return path of fitWithRestarts lowers the depth
// again. A copy would lower it twice, hence the deleted copy operations.
struct DepthGuard {
    DepthGuard() { ++restartDepth; }
    ~DepthGuard() { --restartDepth; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
};

bool fitSucceeded(std::int32_t info) { return info >= 1 && info <= 3; }
bool calibrationKind(std::int32_t k) { return k == O3D::kKindCalibrationLine || k == O3D::kKindCalibrationAngle; }
bool measuringKind(std::int32_t k) { return k == O3D::kKindMeasuringLine || k == O3D::kKindMeasuringAngle; }
bool elementKind(std::int32_t k) { return calibrationKind(k) || measuringKind(k); }

// Writes the low byte first whatever the machine's byte order: 0x12345678 becomes 78 56 34 12.
void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

std::uint32_t get32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// length x 65536, truncated, kept within the 32-bit range.
std::uint32_t fixedLength(float length) {
    // 1.5 becomes 98304. A negative length is kept as two's complement, and the importers cast
    // back to a signed value. The clamp comes before the cast because converting an out-of-range
    // double to an integer is undefined.
    const double v = std::trunc(static_cast<double>(length) * 65536.0);
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(v, -2147483648.0, 2147483647.0)));
}

std::uint16_t unit16(std::int32_t v) { return static_cast<std::uint16_t>(std::clamp(v, 0, 65535)); }

}  // namespace

SimpleCalibEditor::SimpleCalibEditor(ConfigDataBase* config) : config_(config) {
    setFocalLength(1000.0);
    setAspect(1.0909);
    fitter_.setDefaults();
    fitter_.ftol = fitter_.xtol = fitter_.gtol = 1e-14;
    fitter_.epsilon = 1e-5;
    fitter_.stepbound = 1000.0;
    fitter_.maxcall = 100;
    // The fitter gets its residuals from evaluate of this object.
    fitter_.evaluator = this;

    grid_ = new O3D_Grid(3);
    grid_->setLineWidth(0.7f);
    grid_->setColour(Style::color(calib3dColor::kCalibration));
    grid_->setFlags(grid_->flags() | kHidden);
    addChild(grid_);
    horizon_ = new O3D_Horizont(2.0f, 0);
    horizon_->setFlags(horizon_->flags() | kHidden);
    addChild(horizon_);
    for (O3D_Cube*& c : cubes_) {
        c = new O3D_Cube(2.0f);
        c->setFlags(c->flags() | kHidden);
        c->setLineWidth(0.5f);
        c->setSize(2.0f);
        // The cubes hang below the grid, not below the editor, so their positions are relative to
        // the grid and a corner drag finds its sibling cubes through it.
        grid_->addChild(c);
    }
    size_ = 1.0f;
    // Needs the grid and both cubes, which reset and centerCubes dereference without a check.
    reset();
    centerCubes();
    modified_ = 0;
    reset();
}

SimpleCalibEditor::~SimpleCalibEditor() {
    // The clipboard element is not a child of the grid, so deleting the children does not reach
    // it.
    delete clipboard_;
    clipboard_ = nullptr;
    deleteChildren();
}

void SimpleCalibEditor::tellListener() {
    if (listener_ != nullptr) listener_->changed(*this);
}

void SimpleCalibEditor::repaint() {
    if (canvas_ != nullptr) canvas_->invalidateAll();
}

// Follows the order of the grid's children, which is therefore the order of the residuals and of
// the exported records. The list is a copy; the elements still belong to the grid.
std::list<O3D_CalibrationElement*> SimpleCalibEditor::elements() const {
    std::list<O3D_CalibrationElement*> out;
    if (grid_ == nullptr) return out;
    for (O3D* c : grid_->children())
        if (elementKind(c->kind()))
            if (auto* e = dynamic_cast<O3D_CalibrationElement*>(c)) out.push_back(e);
    return out;
}

// ---- messages and commands ----

int SimpleCalibEditor::onMessage(unsigned message, unsigned wParam, int, const Gdiplus::PointF& point) {
    bool taken = false;
    if (message != Canvas::kInstalled) {
        // With a tool active just the selected element sees the message, so a click meant to place
        // a new element does not grab another one.
        if (tool_ == 0) {
            taken = O3D::handleMessage(message, wParam, point);
        } else if (O3D* selected = grid_->selectedChild()) {
            taken = selected->handleMessage(message, wParam, point);
        }
    }
    if (taken) {
        if (message == WM_MOUSEMOVE && changed_) {
            if (wParam & MK_LBUTTON) {
                const float tilt = calib3d::tiltOf(localMatrix_), roll = calib3d::elevationOf(localMatrix_);
                const float savedTilt = calib3d::tiltOf(saved_.rotation), savedRoll = calib3d::elevationOf(saved_.rotation);
                // Compared as floats because saveState stores focal length and aspect as floats;
                // comparing the doubles could report a change that is mere rounding.
                if (static_cast<float>(focalLength_) != saved_.focal || static_cast<float>(aspect_) != saved_.aspect ||
                    roll != savedRoll || tilt != savedTilt)
                    modified_ = 1;
            }
            tellListener();
            calib3d::setElementCursor(this, 0);
        } else if (message == WM_LBUTTONDOWN) {
            calib3d::setElementCursor(this, 0);
            // Marks a drag as begun; the moves that follow report to the listener until an untaken
            // move or button release clears it.
            changed_ = 1;
        }
        return 1;
    }
    switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        // The end of a change: one last report, then the flag is cleared so that plain mouse moves
        // stay silent.
        if (changed_) {
            tellListener();
            changed_ = 0;
        }
        break;
    case WM_RBUTTONDOWN:
        showContextMenu(point);
        break;
    case Canvas::kInstalled:
        // Without a principal point from the host, the picture's centre.
        if (principalX_ == 0.0f && canvas_ != nullptr)
            V3D::setPrincipalPoint(std::trunc(imageWidth() / 2.0f), std::trunc(imageHeight() / 2.0f));
        // From here on kCancel returns to the camera as it is at this moment.
        saveState();
        break;
    case WM_COMMAND:
        runCommand(wParam, -1.0f, point);
        break;
    case WM_LBUTTONDOWN:
        if (tool_ != 0) {
            // Copied first, because a one-shot tool is cleared before its command runs.
            const unsigned t = tool_;
            if (oneShotTool_) tool_ = 0;
            runCommand(t, toolSize_, point);
            changed_ = 1;
        }
        break;
    default:
        break;
    }
    return 0;
}

void SimpleCalibEditor::runCommand(unsigned command, float size, const Vec2& point) {
    calib3d::setElementCursor(this, O3D_CalibrationElement::kCursorArrow);
    // Creation commands share the limit check, and changed_ is set just when an element was really
    // added.
    auto create = [&](auto&& make) {
        if (!elementCreationAllowed()) return;
        if (make()) changed_ = 1;
    };
    switch (command) {
    case kLeave:
    case kCancel: {
        // Held in a local, so the repaint after the plane change does not depend on canvas_ still
        // being set.
        Canvas* canvas = canvas_;
        if (canvas == nullptr) return;
        if (command == kCancel) {
            restoreState();
            repaint();
        }
        canvas->setPlane(1, canvas->plane(0));
        canvas->invalidateAll();
        return;
    }
    case kCut:
        cutSelected();
        repaint();
        return;
    case kCopy:
        copySelected();
        return;
    case kClearAll:
        if (removeCalibrationElements()) {
            tellListener();
            modified_ = 1;
        }
        changed_ = 1;
        return;
    case kPaste:
        paste(point);
        repaint();
        return;
    case kReset:
        // reset comes first because centerCubes places the second cube by the edge length that
        // reset restores.
        reset();
        centerCubes();
        repaint();
        return;
    case kCenterCubes:
        centerCubes();
        repaint();
        return;
    case kLineOnGround:
        create([&] { return addLineAt(O3D_Line::kGround, point, size); });
        return;
    case kLineCommand:
        create([&] { return addLineAt(O3D_Line::kGroundCommand, point, size); });
        return;
    case kVerticalLine:
        create([&] { return addLineAt(O3D_Line::kVertical, point, size); });
        return;
    case kAngleOnGround:
        create([&] { return addAngleAt(O3D_Angle::kCalibration, point, size); });
        return;
    case kMeasuringLine:
        // -1 makes addLineAt and addAngleAt use their own starting values, 2.0 for a line and 90
        // for an angle. A measuring element has no known value to pass.
        create([&] { return addLineAt(O3D_Line::kMeasuringGround, point, -1.0f); });
        return;
    case kMeasuringVertical:
        create([&] { return addLineAt(O3D_Line::kMeasuringVertical, point, -1.0f); });
        return;
    case kMeasuringAngle:
        create([&] { return addAngleAt(O3D_Angle::kMeasuring, point, -1.0f); });
        return;
    case kClearMeasuring:
        removeMeasuringElements();
        repaint();
        return;
    case kToBackground:
        if (O3D* s = grid_->selectedChild()) s->sendToBack();
        repaint();
        return;
    case kHideOthers:
        // Adds one bit and keeps the rest of both masks, so kDisplayAll gets the former kinds back
        // by clearing that bit.
        setVisibleKinds(visibleKinds_ | kOnlySelected);
        setActiveKinds(activeKinds_ | kOnlySelected);
        return;
    case kDisplayAll:
        setVisibleKinds(visibleKinds_ & ~kOnlySelected);
        setActiveKinds(activeKinds_ & ~kOnlySelected);
        return;
    default:
        return;
    }
}

void SimpleCalibEditor::showContextMenu(const Vec2&) {
    CMenu menu;
    if (!menu.CreatePopupMenu()) return;
    auto item = [&](unsigned id, const char16_t* text, bool grey = false) {
        menu.AppendMenuW(MF_STRING | (grey ? MF_GRAYED : 0u), id, tr("Calibrator", text));
    };
    auto separator = [&] { menu.AppendMenuW(MF_SEPARATOR, 0, nullptr); };
    // At the element limit the paste and calibration creation entries are shown greyed instead of
    // being left out.
    const bool full = elementCount_ >= kElementLimit;
    O3D* selected = grid_->selectedChild();
    if (visibleKinds_ & 2u) {
        item(kReset, u"Reset");
        item(kCenterCubes, u"Center Cubes");
    }
    // Bit 0x08 stands for calibration lines and 0x10 for calibration angles; either one brings the
    // shared editing entries. The 0xE0 bits further down do the same for measuring elements.
    if (activeKinds_ & 0x18u) {
        if (selected != nullptr) {
            item(kCut, u"Cut");
            item(kCopy, u"Copy");
        }
        if (clipboard_ != nullptr) item(kPaste, u"Paste", full);
        if (elementCount_ > 0) item(kClearAll, u"Clear All");
        if (selected != nullptr) {
            separator();
            item(kToBackground, u"To Background");
            item(kHideOthers, u"Hide Other Elements");
        }
        item(kDisplayAll, u"Display All Elements");
        separator();
        if (activeKinds_ & 0x08u) {
            item(kLineOnGround, u"Create Line on Ground", full);
            item(kVerticalLine, u"Create Vertical Line", full);
        }
        if (activeKinds_ & 0x10u) item(kAngleOnGround, u"Create Angle on Ground", full);
    }
    if (activeKinds_ & 0xE0u) {
        // Deleting uses the cut command, so a deleted measuring element lands on the clipboard and
        // replaces what was there.
        if (selected != nullptr) item(kCut, u"Delete");
        item(kClearMeasuring, u"Clear All");
        separator();
        item(kMeasuringLine, u"Measuring Line on Ground");
        item(kMeasuringVertical, u"Measuring Vertical Line");
        item(kMeasuringAngle, u"Measuring Angle on Ground");
    }
    (void)showMenu(menu);
}

// Also picks the value a new element starts with: 2.0 for lines, 90 degrees for angles. -1 leaves
// the choice to the add methods.
void SimpleCalibEditor::setTool(unsigned command, bool oneShot) {
    tool_ = command;
    oneShotTool_ = oneShot ? 1 : 0;
    switch (command) {
    case kLineOnGround:
    case kVerticalLine:
        toolSize_ = 2.0f;
        break;
    case 412:
        toolSize_ = 1.7f;
        break;
    case kAngleOnGround:
        toolSize_ = 90.0f;
        break;
    default:
        toolSize_ = -1.0f;
        break;
    }
}

// ---- camera ----

void SimpleCalibEditor::setRotation(double roll, double tilt) {
    Matrix4 m = localMatrix_;
    calib3d::eulerRotationMatrix(m, static_cast<float>(roll), static_cast<float>(tilt), 0.0f);
    // Elements 11 to 15 get their identity values, so no translation survives from the old matrix.
    // The pan is passed as 0, so a heading is dropped as well.
    m.m[11] = 0.0f;
    m.m[12] = m.m[13] = m.m[14] = 0.0f;
    m.m[15] = 1.0f;
    setLocalMatrix(m);
}

void SimpleCalibEditor::setPrincipalPoint(int x, int y) { V3D::setPrincipalPoint(float(x), float(y)); }

void SimpleCalibEditor::setFocalLength(double f) { V3D::setFocalLength(f); }

void SimpleCalibEditor::setTilt(double t) {
    // The height the camera has now: drags and the scene's scale change it
    // without storing it.
    const double height = V3D::height();
    // Callers' tilt is 90 degrees above the matrix's: 45 here is stored as -45. The height depends
    // on the tilt, so it is read before the turn and set again after it.
    setRotation(calib3d::elevationOf(localMatrix_), t - 90.0);
    (void)setHeight(height);
    rebuildGrid();
}

void SimpleCalibEditor::setRoll(double r) {
    // The tilt comes straight from the matrix and goes back into it, so the 90 degree offset does
    // not apply.
    setRotation(r, calib3d::tiltOf(localMatrix_));
    rebuildGrid();
}

void SimpleCalibEditor::setTiltRoll(double t, double r) {
    const double height = V3D::height();
    setRotation(r, t - 90.0);
    (void)setHeight(height);
    rebuildGrid();
}

void SimpleCalibEditor::setCamera(int px, int py, double focal, double height, double t, double r, double aspect) {
    // A principal x of 0 counts as not yet set. In that case the state is saved before the new
    // camera overwrites it.
    if (principalX_ == 0.0f && canvas_ != nullptr) saveState();
    V3D::setPrincipalPoint(float(px), float(py));
    V3D::setFocalLength(focal);
    setAspect(aspect);
    // The rotation has to precede the height, since the same height means another distance under
    // another tilt.
    setRotation(r, t - 90.0);
    (void)setHeight(height);
    rebuildGrid();
}

SimpleCalibEditor::CameraValues SimpleCalibEditor::camera() {
    CameraValues v;
    v.principalX = truncated(principalX_);
    v.principalY = truncated(principalY_);
    v.focal = focalLength_;
    v.tilt = calib3d::tiltOf(localMatrix_) + 90.0;
    v.roll = calib3d::elevationOf(localMatrix_);
    v.aspect = aspect_;
    // Height is sin(tilt) x distance x scale: 30 degrees, distance 20 and scale 1 give 10. The
    // sine is held at 0.01 or more in magnitude with its sign kept, so a level camera does not
    // report height 0. The result is also stored in height_, which is why this getter is not
    // const.
    if (cubes_[0] != nullptr) {
        const double s = std::sin(calib3d::toRadians(v.tilt));
        const double c = std::max(std::fabs(s), 0.01);
        height_ = (s < 0 ? -c : c) * distance_ * size_;
    }
    v.height = height_;
    return v;
}

void SimpleCalibEditor::setParameterFixed(int i, bool on, bool persistent) {
    if (i < 0 || i >= 5) return;
    if (persistent) fixedPersistent_[i] = on ? 1 : 0;
    // A cube reads the flags from itself when a corner is dragged, so they must be passed on to
    // the grid and the cubes. The index order is tilt, roll, distance, focal length, aspect, as in
    // collectParameters.
    setFixedParameter(i, on);
    grid_->setFixedParameter(i, on);
    for (O3D_Cube* c : cubes_) c->setFixedParameter(i, on);
}

void SimpleCalibEditor::setVisibleKinds(std::uint32_t mask) {
    visibleKinds_ = mask;
    applyVisibleMask(mask);
    repaint();
}

void SimpleCalibEditor::setActiveKinds(std::uint32_t mask) {
    activeKinds_ = mask;
    applyActiveMask(mask);
    repaint();
}

void SimpleCalibEditor::showHorizon(bool on) {
    horizonShown_ = on ? 1 : 0;
    if (horizon_ != nullptr) horizon_->setFlags(on ? horizon_->flags() & ~kHidden : horizon_->flags() | kHidden);
    repaint();
}

bool SimpleCalibEditor::selectedValue(float& value, bool& isAngle) const {
    isAngle = false;
    // When no element kind is active, the value edited is the cubes' size, provided the cubes are
    // visible. Otherwise the first selected element answers.
    if ((activeKinds_ & 0xF8u) == 0) {
        if ((visibleKinds_ & 2u) == 0) return false;
        value = cubes_[0]->size();
        return true;
    }
    for (O3D_CalibrationElement* e : elements()) {
        if (!e->hasFlag(kSelected)) continue;
        if (auto* line = dynamic_cast<O3D_Line*>(e)) {
            value = line->length();
            return true;
        }
        if (auto* angle = dynamic_cast<O3D_Angle*>(e)) {
            value = angle->value();
            isAngle = true;
            return true;
        }
    }
    return false;
}

bool SimpleCalibEditor::setSelectedValue(float x) {
    // Kept even if nothing is selected, so the next element placed with the tool starts with this
    // value.
    toolSize_ = x;
    if ((activeKinds_ & 0xF8u) == 0 && (visibleKinds_ & 2u) != 0) {
        // A size that is not positive would make the scale meaningless.
        if (x > 0.0f && std::isfinite(x) && cubes_[0]->edge() > 0.0f) {
            for (O3D_Cube* c : cubes_) c->setSize(x);
            // The edge in model units stays and the scale follows: size 3 over edge 2 gives 1.5.
            size_ = x / cubes_[0]->edge();
        }
        // False here means that no element changed; the scale may still have.
        return false;
    }
    for (O3D_CalibrationElement* e : elements()) {
        if (!e->hasFlag(kSelected)) continue;
        if (auto* line = dynamic_cast<O3D_Line*>(e))
            line->setLength(x);
        else if (auto* angle = dynamic_cast<O3D_Angle*>(e))
            angle->setValue(x);
        invalidateModel();
        repaint();
        return true;
    }
    return false;
}

bool SimpleCalibEditor::selectedKind(std::int32_t& kind, std::int32_t& subtype) const {
    if ((activeKinds_ & 0xF8u) == 0 && (visibleKinds_ & 2u) != 0) {
        // Kind 1 with subtype 0 stands for the cubes, matching the condition in selectedValue.
        kind = 1;
        subtype = 0;
        return true;
    }
    for (O3D_CalibrationElement* e : elements()) {
        if (!e->hasFlag(kSelected)) continue;
        kind = e->kind();
        if (auto* line = dynamic_cast<O3D_Line*>(e)) subtype = line->lineKind();
        if (auto* angle = dynamic_cast<O3D_Angle*>(e)) subtype = angle->angleKind();
        return true;
    }
    return false;
}

// ---- state ----

void SimpleCalibEditor::saveState() {
    // Saves camera, grid spacing and cubes but no lines or angles, so restoreState does not bring
    // back deleted elements. One edge is enough, as both cubes share it.
    saved_.rotation = localMatrix_;
    saved_.gridSpacing = grid_->axisU().x;
    saved_.cube0 = cubes_[0]->position();
    saved_.cube0Edge = cubes_[0]->edge();
    saved_.unitScale = size_;
    saved_.cube1 = cubes_[1]->position();
    saved_.focal = static_cast<float>(focalLength_);
    saved_.aspect = static_cast<float>(aspect_);
    saved_.height = static_cast<float>(height_);
    saved_.principalX = principalX_;
    saved_.principalY = principalY_;
    saved_.distance = distance_;
    saved_.lens[0] = lens_[0];
    saved_.lens[1] = lens_[1];
}

void SimpleCalibEditor::restoreState() {
    setLocalMatrix(saved_.rotation);
    grid_->setAxes({saved_.gridSpacing, 0.0f, 0.0f}, {0.0f, saved_.gridSpacing, 0.0f});
    cubes_[0]->setPosition(saved_.cube0);
    cubes_[0]->setEdge(saved_.cube0Edge);
    cubes_[1]->setPosition(saved_.cube1);
    cubes_[1]->setEdge(saved_.cube0Edge);
    // The scale must be back before the cube sizes are computed from it.
    size_ = saved_.unitScale;
    for (O3D_Cube* c : cubes_) c->setSize(saved_.cube0Edge * size_);
    V3D::setFocalLength(saved_.focal);
    V3D::setPrincipalPoint(saved_.principalX, saved_.principalY);
    setAspect(saved_.aspect);
    setDistance(saved_.distance);
    lens_[0] = saved_.lens[0];
    lens_[1] = saved_.lens[1];
    // Written last, so the saved height holds whatever the setters above did to it.
    height_ = saved_.height;
    repaint();
}

// Takes the first source with a positive size: the canvas picture, then the config's frame, then
// the stored format. Both values can still be 0 at the end, which is why reset checks them again
// before dividing.
void SimpleCalibEditor::imageSize(double& w, double& h) const {
    w = imageWidth();
    h = imageHeight();
    if (!(w > 0 && h > 0) && config_ != nullptr) {
        w = config_->frameResolution.width;
        h = config_->frameResolution.height;
    }
    if (!(w > 0 && h > 0)) {
        w = format_.width;
        h = format_.height;
    }
}

void SimpleCalibEditor::reset() {
    for (O3D_Cube* c : cubes_) {
        c->setEdge(2.0f);
        c->setSize(2.0f);
    }
    size_ = 1.0f;
    grid_->setAxes({7.5f, 0.0f, 0.0f}, {0.0f, 7.5f, 0.0f});
    grid_->setPosition({0.0f, 0.0f, 0.0f});

    double focal = 200.0, aspect = 1.0909;
    const bool lensData = config_ != nullptr && config_->getOption(76);
    if (lensData) {
        const KIVConfigTag76& lens = config_->tag76;
        double w = 0, h = 0;
        imageSize(w, h);
        // A sensor size of 0 gives no aspect and no focal length.
        if (lens.flag3 && lens.value0 != 0 && lens.value1 != 0 && w > 0 && h > 0) {
            // Height over width of the picture times width over height of the sensor: a 640 x 480
            // picture with sensor values 4 and 3 gives 0.75 x 1.333 = 1, meaning square pixels.
            aspect = (h / w) * (static_cast<double>(lens.value0) / lens.value1);
            if (lens.flag4) {
                // Converts the focal length to pixels: value2 = 4, w = 640 and value0 = 5 give
                // 512. Multiplying in 64 bits before dividing keeps precision and avoids overflow;
                // a result of 0 or less leaves the default of 200.
                const std::int64_t f = static_cast<std::int64_t>(lens.value2) * static_cast<std::int64_t>(w) /
                                       static_cast<std::int64_t>(lens.value0);
                if (f > 0) focal = static_cast<double>(f);
            }
        }
    }
    // Fixed parameters keep their current values, the others get defaults. They must be read here,
    // before the matrix is replaced by the identity below.
    const double tilt = fixedParameter(kTilt) ? calib3d::tiltOf(localMatrix_) : -45.0;
    const double roll = fixedParameter(kRoll) ? calib3d::elevationOf(localMatrix_) : 0.0;
    const double height = fixedParameter(kDistance) ? static_cast<double>(V3D::height()) : 10.0;
    if (fixedParameter(kFocal)) focal = focalLength_;
    if (fixedParameter(kAspect)) aspect = aspect_;

    (void)setHeight(height);
    setLocalMatrix(identityMatrix());
    if (principalX_ == 0.0f && canvas_ != nullptr) saveState();
    V3D::setPrincipalPoint(std::trunc(principalX_), std::trunc(principalY_));
    V3D::setFocalLength(focal);
    setAspect(aspect);
    // The tilt changes here, so the height is set a second time right after it.
    setRotation(roll, tilt);
    (void)setHeight(height);
    rebuildGrid();

    if (lensData && config_->tag76.flag5) {
        // The lens values are 16.16 fixed point: 32768 becomes 0.5.
        lens_[0] = static_cast<float>(config_->tag76.value3 / 65536.0);
        lens_[1] = static_cast<float>(config_->tag76.value4 / 65536.0);
    } else {
        lens_[0] = lens_[1] = 0.0f;
    }
}

void SimpleCalibEditor::centerCubes() {
    const float e = cubes_[0]->edge();
    cubes_[0]->setPosition({0.5f, 0.5f, 0.0f});
    // Mirrors the first cube across the grid's origin. A position is a cube's lowest corner, so
    // with edge 2 the second cube spans -2.5 to -0.5 and the first 0.5 to 2.5.
    cubes_[1]->setPosition({-(e + 0.5f), -(e + 0.5f), 0.0f});
}

void SimpleCalibEditor::deselect() {
    if (O3D* s = grid_->selectedChild()) s->setSelected(false);
}

void SimpleCalibEditor::validateElements() {
    for (O3D_CalibrationElement* e : elements()) (void)e->validate();
}

void SimpleCalibEditor::rebuildGrid() {
    // Placing the grid depends on the view, so nothing is done until a canvas is attached.
    if (canvas_ != nullptr) grid_->placeInView();
}

// ---- elements ----

void SimpleCalibEditor::added(O3D* element) {
    // To be called once for each element put into the grid. calibrationCount_ counts just the
    // kinds that take part in the fit and sets its number of residuals.
    modified_ = 1;
    ++elementCount_;
    if (calibrationKind(element->kind())) ++calibrationCount_;
}

void SimpleCalibEditor::copySelected() {
    O3D* s = grid_->selectedChild();
    if (s == nullptr) return;
    delete clipboard_;
    // The clipboard owns a clone, so later changes to the selected element do not reach it.
    clipboard_ = s->clone();
}

void SimpleCalibEditor::cutSelected() {
    O3D* s = grid_->selectedChild();
    if (s != nullptr && grid_->removeChild(s)) {
        // The element itself moves to the clipboard and is not deleted, so ownership passes from
        // the grid to clipboard_. Its flags are cleared so that it does not return as selected,
        // and the counters change just when the grid really gave it up.
        s->setFlags(s->flags() & ~(kSelected | kHovered));
        --elementCount_;
        if (calibrationKind(s->kind()) && calibrationCount_ > 0) --calibrationCount_;
        modified_ = 1;
        delete clipboard_;
        clipboard_ = s;
    }
    changed_ = 1;
}

void SimpleCalibEditor::paste(const Vec2& point) {
    // The element limit holds for pasted elements too.
    if (clipboard_ != nullptr && elementCreationAllowed()) {
        clipboard_->invalidateModel();
        // A command without a position shifts the element by 5 pixels, so the copy does not cover
        // its source.
        if (point.X > 0 && point.Y > 0)
            (void)clipboard_->moveTo(point.X, point.Y);
        else
            (void)clipboard_->moveBy(Vec2(5.0f, 5.0f));
        // The clipboard's own element goes into the grid and a clone takes its place. The clone is
        // made after the move, so repeated pastes without a position step on by 5 pixels each.
        O3D* next = clipboard_->clone();
        O3D* pasted = clipboard_;
        pasted->setFlags(pasted->flags() & ~(kSelected | kHovered));
        grid_->addChild(pasted);
        clipboard_ = next;
        added(pasted);
    }
    changed_ = 1;
}

bool SimpleCalibEditor::addLine(std::int32_t type, const Vec2& p0, const Vec2& p1, float length) {
    if (!elementCreationAllowed()) return false;
    auto* line = new O3D_Line(grid_, type, p0, p1, length, false);
    grid_->addChild(line);
    // Elements loaded while the cubes are shown or measuring is active stay out of sight and
    // cannot be grabbed, but they still count in the fit.
    if ((visibleKinds_ & 2u) || (activeKinds_ & 0xE0u)) line->setFlags(line->flags() | kHidden | kInactive);
    added(line);
    return true;
}

// Takes the vertex first, whereas stored records hold arm end, vertex, arm end; the importers
// reorder the points.
bool SimpleCalibEditor::addAngle(std::int32_t angleKind, const Vec2& vertex, const Vec2& first, const Vec2& second,
                                 float angle) {
    if (!elementCreationAllowed()) return false;
    auto* a = new O3D_Angle(grid_, vertex, first, second, angleKind, 90.0f, false);
    grid_->addChild(a);
    // setUp runs last, once the angle is in the grid and carries its final value instead of the 90
    // it was built with.
    a->setValue(angle);
    a->setUp();
    if ((visibleKinds_ & 2u) || (activeKinds_ & 0xE0u)) a->setFlags(a->flags() | kHidden | kInactive);
    added(a);
    return true;
}

bool SimpleCalibEditor::addLineAt(std::int32_t type, const Vec2& point, float length) {
    if (!elementCreationAllowed()) return false;
    // Measuring elements are refused where the ground test does not return 0; calibration lines
    // are not tested.
    if ((type == O3D_Line::kMeasuringGround || type == O3D_Line::kMeasuringVertical) &&
        grid_->groundTest(2.0f, point) != 0)
        return false;
    auto* line = new O3D_Line(grid_, type, point, length > 0.0f ? length : 2.0f);
    grid_->addChild(line);
    // Selected at once, because with a tool active the following mouse messages go to the selected
    // element, which is how the new line gets its second end.
    line->setSelected(true);
    line->setHovered(true);
    added(line);
    return true;
}

bool SimpleCalibEditor::addAngleAt(std::int32_t angleKind, const Vec2& point, float angle) {
    if (!elementCreationAllowed()) return false;
    if (angleKind == O3D_Angle::kMeasuring && grid_->groundTest(2.0f, point) != 0) return false;
    auto* a = new O3D_Angle(grid_, point, angleKind, angle > 0.0f ? angle : 90.0f);
    grid_->addChild(a);
    a->setSelected(true);
    a->setHovered(true);
    added(a);
    return true;
}

std::size_t SimpleCalibEditor::removeKinds(std::int32_t a, std::int32_t b) {
    // Collected first, since removing a child while walking the grid's list would invalidate the
    // iterator. Only elementCount_ is lowered here; the caller looks after calibrationCount_.
    std::vector<O3D*> doomed;
    for (O3D* c : grid_->children())
        if (c->kind() == a || c->kind() == b) doomed.push_back(c);
    for (O3D* c : doomed) {
        grid_->removeChild(c);
        delete c;
        if (elementCount_ > 0) --elementCount_;
    }
    return doomed.size();
}

bool SimpleCalibEditor::removeCalibrationElements() {
    const std::size_t n = removeKinds(kKindCalibrationLine, kKindCalibrationAngle);
    // Both calibration kinds are gone, so the count is exactly 0.
    calibrationCount_ = 0;
    repaint();
    return n > 0;
}

void SimpleCalibEditor::removeMeasuringElements() {
    removeKinds(kKindMeasuringLine, kKindMeasuringAngle);
    repaint();
}

// ---- the fit ----

double SimpleCalibEditor::residualNorm(V3D* camera) {
    // The root of the summed squares, so that it can be compared with the fitter's fnorm:
    // residuals 3 and 4 give 5. Measuring elements do not contribute.
    double sum = 0.0;
    for (O3D_CalibrationElement* e : elements()) {
        if (!calibrationKind(e->kind())) continue;
        const double r = e->residual(camera);
        sum += r * r;
    }
    return std::sqrt(sum);
}

int SimpleCalibEditor::collectParameters(const V3D& camera, double* x, double* lower, double* upper) const {
    const Matrix4& m = camera.localMatrix();
    const double start[5] = {calib3d::tiltOf(m), calib3d::elevationOf(m), camera.distance(), camera.focalLength(),
                             camera.aspect()};
    const double lo[5] = {kTiltLower, kRollLower, kDistanceLower, kFocalLower, kAspectLower};
    const double hi[5] = {kTiltUpper, kRollUpper, kDistanceUpper, kFocalUpper, kAspectUpper};
    int n = 0;
    for (int i = 0; i < 5; ++i) {
        // Fixed parameters are left out and the rest move up: with roll and aspect fixed, x holds
        // tilt, distance and focal length, and n is 3. Null arrays are allowed when just the count
        // is wanted.
        if (camera.fixedParameter(i)) continue;
        if (x != nullptr) x[n] = start[i];
        if (lower != nullptr) lower[n] = lo[i];
        if (upper != nullptr) upper[n] = hi[i];
        ++n;
    }
    return n;
}

void SimpleCalibEditor::applyParameters(const double* x, V3D& camera) const {
    // Unpacks x in the order collectParameters packed it. The fixed flags must be the same in both
    // calls, or values land in the wrong parameter.
    int k = 0;
    Matrix4 m = camera.localMatrix();
    const double oldTilt = calib3d::tiltOf(m);
    double tilt = oldTilt;
    double roll = calib3d::elevationOf(m);
    // The pan is no fit parameter and is carried over unchanged, unlike in setRotation.
    const double pan = calib3d::headingOf(m);
    if (!camera.fixedParameter(kTilt)) tilt = x[k++];
    if (!camera.fixedParameter(kRoll)) roll = x[k++];
    calib3d::eulerRotationMatrix(m, static_cast<float>(roll), static_cast<float>(tilt), static_cast<float>(pan));
    double distance = camera.distance();
    if (!camera.fixedParameter(kDistance)) {
        distance = x[k++];
    } else if (!camera.fixedParameter(kTilt)) {
        // With the distance fixed it is the height that is held, so the distance follows the tilt:
        // from -45 to -60, a distance of 10 becomes 10 x 0.707 / 0.5 = 14.1. A cosine near 0 would
        // blow this up, so the distance then stays.
        const double c = std::cos(calib3d::toRadians(tilt));
        if (std::fabs(c) > 1e-9) distance = distance * std::cos(calib3d::toRadians(oldTilt)) / c;
    }
    camera.setLocalMatrix(m);
    camera.setDistance(static_cast<float>(distance));
    if (!camera.fixedParameter(kFocal)) camera.setFocalLength(static_cast<float>(x[k++]));
    if (!camera.fixedParameter(kAspect)) camera.setAspect(x[k++]);
    camera.invalidateModel();
    camera.storeHeight();
}

void SimpleCalibEditor::evaluate(const double* x, int m, double* residuals, std::int32_t* status, void* user) {
    auto* camera = static_cast<V3D*>(user);
    if (camera == nullptr) return;
    // The fitter passes the scratch camera as user, so trial values do not disturb the camera on
    // screen.
    applyParameters(x, *camera);
    int i = 0;
    for (O3D_CalibrationElement* e : elements()) {
        if (!calibrationKind(e->kind())) continue;
        // More calibration elements than residuals would write past the array, so the evaluation
        // stops and reports -2.
        if (i >= m) {
            if (status != nullptr) *status = -2;
            return;
        }
        residuals[i++] = e->residual(camera);
    }
    // Surplus residuals are set to 0 and add nothing to the norm.
    for (; i < m; ++i) residuals[i] = 0.0;
}

void SimpleCalibEditor::copyToScratch() {
    // Done before the copy, so that the scratch camera starts from the current height.
    storeHeight();
    scratch_.setSize(size_);
    scratch_.copyCamera(*this);
}

std::int32_t SimpleCalibEditor::runFit(int m, int n, double* x, const double* lower, const double* upper) {
    (void)fitter_.gridSearch(m, n, x, lower, upper, &scratch_);
    std::int32_t info = 0;
    // Each run continues from the x the last one left, after a coarse search for the start. It
    // ends early at kLMSuccessP; otherwise the info of the last run is returned, and the callers
    // accept 1 to 3.
    for (int run = 0; run < 20; ++run) {
        info = fitter_.fit(m, n, x, lower, upper, &scratch_);
        if (info == kLMSuccessP) break;
    }
    return info;
}

double SimpleCalibEditor::fitOnce() {
    copyToScratch();
    double x[5], lo[5], hi[5];
    const int n = collectParameters(scratch_, x, lo, hi);
    // Fewer elements than free parameters leave the solution undetermined: three free and two
    // elements just report the current residual and hide the horizon.
    if (n < 1 || calibrationCount_ < static_cast<std::uint32_t>(n)) {
        showHorizon(false);
        return residualNorm(this);
    }
    const std::int32_t info = runFit(static_cast<int>(calibrationCount_), n, x, lo, hi);
    if (fitSucceeded(info)) {
        // The parameters are applied once more, since the last trial evaluated need not be the
        // best one. If the fit failed, the editor's camera stays as it was.
        applyParameters(x, scratch_);
        copyCamera(scratch_);
        repaint();
    }
    showHorizon(true);
    return fitter_.fnorm;
}

bool SimpleCalibEditor::moveParameter(int i, int direction, bool clamped) {
    const Matrix4 m = scratch_.localMatrix();
    // Read before any change, so a tilt step can put the same height back afterwards.
    const double height = scratch_.height();
    auto rotate = [&](double roll, double tilt) {
        Matrix4 r = m;
        calib3d::eulerRotationMatrix(r, static_cast<float>(roll), static_cast<float>(tilt), calib3d::headingOf(m));
        scratch_.setLocalMatrix(r);
    };
    switch (i) {
    case kTilt: {
        const double old = calib3d::tiltOf(m);
        double t = old + (direction == 0 ? 5.0 : -5.0);
        if (clamped) t = std::clamp(t, kTiltLower, kTiltUpper);
        // A step that the limit cuts short is refused, as it would probe too close to the old
        // value: from -2 up by 5 is clamped to 0, a move of just 2 degrees.
        if (clamped && std::fabs(t - old) <= 3.0) return false;
        rotate(calib3d::elevationOf(m), t);
        (void)scratch_.setHeight(height);
        break;
    }
    case kRoll: {
        const double old = calib3d::elevationOf(m);
        double r = old + (direction == 0 ? 5.0 : -5.0);
        if (clamped) r = std::clamp(r, kRollLower, kRollUpper);
        if (clamped && std::fabs(r - old) <= 3.0) return false;
        rotate(r, calib3d::tiltOf(m));
        break;
    }
    case kDistance:
        (void)scratch_.setHeight(height);
        break;
    case kFocal: {
        const double old = scratch_.focalLength();
        double f = old * (direction == 0 ? 1.3 : 0.7);
        if (clamped) f = std::clamp(f, kFocalLower, kFocalUpper);
        const double q = f / old;
        // The same test as a ratio: 90000 x 1.3 is clamped to 100000, a factor of 1.11, and is
        // refused.
        if (clamped && q > 0.8 && q < 1.2) return false;
        scratch_.setFocalLength(f);
        break;
    }
    case kAspect: {
        const double old = scratch_.aspect();
        double a = old * (direction == 0 ? 1.2 : 0.75);
        if (clamped) a = std::clamp(a, kAspectLower, kAspectUpper);
        const double q = a / old;
        if (clamped && q > 0.85 && q < 1.1) return false;
        scratch_.setAspect(a);
        break;
    }
    default:
        return false;
    }
    scratch_.invalidateModel();
    scratch_.storeHeight();
    return true;
}

// Fits once, then fixes each free parameter in turn a step to either side and refits the others to
// get out of a local minimum. A clearly better result is taken over and the search starts again
// from it. improvement ends as the smallest margin found, 999 if no step was tried, or -1 or less
// if a refit failed or elements are too few.
bool SimpleCalibEditor::fitWithRestarts(double& residual, double& improvement) {
    const DepthGuard depth;
    copyToScratch();
    improvement = 999.0;
    double x[5], lo[5], hi[5];
    const int n = collectParameters(scratch_, x, lo, hi);
    if (n == 0) {
        residual = residualNorm(this);
        return false;
    }
    const int m = static_cast<int>(calibrationCount_);
    if (calibrationCount_ < static_cast<std::uint32_t>(n)) {
        residual = residualNorm(this);
        improvement = -1.0;
        return false;
    }
    if (fitSucceeded(runFit(m, n, x, lo, hi))) {
        applyParameters(x, scratch_);
        copyCamera(scratch_);
        residual = fitter_.fnorm;
        repaint();
    } else {
        residual = residualNorm(this);
    }
    for (int i = 0; i < 5; ++i) {
        if (fixedParameter(i)) continue;
        for (int j = 0; j < 2; ++j) {
            copyToScratch();
            scratch_.setFixedParameter(i, true);
            if (!moveParameter(i, j, true)) continue;
            double y[5], ylo[5], yhi[5];
            const int rest = collectParameters(scratch_, y, ylo, yhi);
            double candidate;
            if (rest == 0) {
                // Nothing is left to fit, so the shifted camera is judged as it stands.
                candidate = residualNorm(&scratch_);
            } else {
                if (!fitSucceeded(fitter_.fit(m, rest, y, ylo, yhi, &scratch_))) {
                    // The minimum taken below keeps this value from rising again.
                    improvement = -1.0;
                    continue;
                }
                candidate = fitter_.fnorm;
            }
            // A candidate must win by more than 0.001: 1.5 against 2.0 gives -0.499 and restarts,
            // 1.9995 gives 0.0005 and does not. The outermost call already counts as depth 1, so
            // at most three levels nest.
            const double d = candidate - residual + 0.001;
            if (d < 0.0 && restartDepth < 3) {
                // y was packed while parameter i was fixed, so it has to be applied before the
                // flag is released; otherwise the values after i would shift by one place.
                if (rest > 0) applyParameters(y, scratch_);
                scratch_.setFixedParameter(i, false);
                copyCamera(scratch_);
                return fitWithRestarts(residual, improvement);
            }
            improvement = std::min(improvement, d);
        }
    }
    return true;
}

// Measures how firmly the elements hold the camera: each free parameter is moved a step, the
// others are refitted, and the smallest rise of the residual is returned. A value near 0 means
// some parameter can shift almost unnoticed; -1 means it could not be determined.
double SimpleCalibEditor::probeParameters() {
    double r = residualNorm(this);
    const int free = collectParameters(*this, nullptr, nullptr, nullptr);
    // One parameter is fixed in each probe, so one element fewer than free parameters is enough:
    // five free need four.
    if (free == 0 || static_cast<int>(calibrationCount_) < free - 1) return -1.0;
    const int m = static_cast<int>(calibrationCount_);
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 5; ++i) {
        if (fixedParameter(i)) continue;
        for (int j = 0; j < 2; ++j) {
            copyToScratch();
            scratch_.setFixedParameter(i, true);
            (void)moveParameter(i, j, false);
            double y[5], ylo[5], yhi[5];
            const int rest = collectParameters(scratch_, y, ylo, yhi);
            if (rest == 0) return -1.0;
            if (!fitSucceeded(fitter_.fit(m, rest, y, ylo, yhi, &scratch_))) return -1.0;
            double d = fitter_.fnorm - r;
            // The probe found a better camera, so it is taken over and becomes the reference for
            // the probes that follow.
            if (d < 0.0) {
                applyParameters(y, scratch_);
                scratch_.setFixedParameter(i, false);
                copyCamera(scratch_);
                r = fitter_.fnorm;
                d = 0.0;
            }
            best = std::min(best, d);
        }
    }
    return std::isfinite(best) ? best : -1.0;
}

// ---- import and export ----

std::uint32_t SimpleCalibEditor::binaryAngle(double degrees) {
    const double radians = calib3d::toRadians(degrees);
    if (!std::isfinite(radians)) return 0;
    // Brings the angle into 0 to 2 pi, so -90 degrees is stored as 270. Rounding can still hit the
    // upper end, which the next line turns into 0.
    double reduced = radians - std::floor(radians / kTwoPi) * kTwoPi;
    if (reduced < 0.0 || reduced >= kTwoPi) reduced = 0.0;
    // 90 degrees gives 1073741780, which degreesOfBinaryAngle reads as just under 90.
    const double v = std::trunc(reduced * kBinaryAngleFactor);
    return static_cast<std::uint32_t>(std::clamp(v, 0.0, 4294967295.0));
}

double SimpleCalibEditor::degreesOfBinaryAngle(std::uint32_t value) { return value * 360.0 / 4294967296.0; }

KavrelFormat SimpleCalibEditor::pictureFormat() const {
    KavrelFormat f = format_;
    double w = 0, h = 0;
    imageSize(w, h);
    f.setFrameSize(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h));
    return f;
}

bool SimpleCalibEditor::listInUnits() const {
    // The config's format decides if there is one; otherwise the editor's own does. Export and
    // import both ask here, so they agree on the unit of the points.
    return config_ != nullptr ? config_->format.isResolutionIndependent() : format_.isResolutionIndependent();
}

std::size_t SimpleCalibEditor::exportElementBlock(std::uint8_t* buffer, std::size_t capacity) {
    // The count is stored in a single byte, so more than 255 elements are refused, as is a buffer
    // that is too small; 0 means nothing was written.
    const std::size_t needed = kBlockHeader + kBlockRecord * calibrationCount_;
    if (buffer == nullptr || capacity < needed || calibrationCount_ > 255) return 0;
    const KavrelFormat f = pictureFormat();
    buffer[0] = static_cast<std::uint8_t>(calibrationCount_);
    std::uint8_t* rec = buffer + kBlockHeader;
    std::size_t written = 0;
    for (O3D_CalibrationElement* e : elements()) {
        // The needed size was computed from calibrationCount_, so records stop there even if the
        // grid holds more.
        if (!calibrationKind(e->kind()) || written == calibrationCount_) continue;
        auto point = [&](int i, int offset) {
            const Vec2 p = e->point(i);
            // Adding 0.5 before truncating rounds to the nearest pixel: 10.6 becomes 11.
            put32(rec + offset, static_cast<std::uint32_t>(f.toUnitX(truncated(p.X + 0.5))));
            put32(rec + offset + 4, static_cast<std::uint32_t>(f.toUnitY(truncated(p.Y + 0.5))));
        };
        if (auto* line = dynamic_cast<O3D_Line*>(e)) {
            // A record holds the type at byte 0, points at 4, 12 and 20 and the value at 28. Lines
            // use their line kind as type and two points; angles use type 5 and all three, with
            // the vertex in the middle.
            rec[0] = static_cast<std::uint8_t>(line->lineKind());
            point(0, 4);
            point(1, 12);
            put32(rec + 28, fixedLength(line->length()));
        } else if (auto* angle = dynamic_cast<O3D_Angle*>(e)) {
            rec[0] = 5;
            point(0, 4);
            point(1, 12);
            point(2, 20);
            put32(rec + 28, binaryAngle(angle->value()));
        }
        rec += kBlockRecord;
        ++written;
    }
    return kBlockHeader + kBlockRecord * written;
}

bool SimpleCalibEditor::importElementBlock(const std::uint8_t* buffer, std::size_t size) {
    if (buffer == nullptr || size < kBlockHeader) return false;
    const std::size_t count = buffer[0];
    // Both length checks come before the removal, so a truncated block leaves the present elements
    // untouched.
    if (kBlockHeader + kBlockRecord * count > size) return false;
    removeCalibrationElements();
    const KavrelFormat f = pictureFormat();
    auto point = [&](const std::uint8_t* rec, int offset) {
        // Limited while still unsigned, so a value with the top bit set becomes 65535 and not a
        // negative coordinate.
        const std::int32_t x = static_cast<std::int32_t>(std::min<std::uint32_t>(get32(rec + offset), 65535u));
        const std::int32_t y = static_cast<std::int32_t>(std::min<std::uint32_t>(get32(rec + offset + 4), 65535u));
        return Vec2(static_cast<float>(f.fromUnitX(x)), static_cast<float>(f.fromUnitY(y)));
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* rec = buffer + kBlockHeader + kBlockRecord * i;
        const std::uint8_t type = rec[0];
        const std::uint32_t value = get32(rec + 28);
        if (type >= 1 && type <= 3)
            (void)addLine(type, point(rec, 4), point(rec, 12),
                          static_cast<float>(static_cast<std::int32_t>(value) / 65536.0));
        else if (type == 5)
            (void)addAngle(O3D_Angle::kCalibration, point(rec, 12), point(rec, 4), point(rec, 20),
                           static_cast<float>(degreesOfBinaryAngle(value)));
    }
    // Adding the elements set the flag, but freshly loaded data counts as unmodified.
    modified_ = 0;
    return true;
}

bool SimpleCalibEditor::exportElementList(CalibrationElements& list) {
    // The old contents are released first, so the list must hold either nothing or records it
    // owns.
    releaseKIVConfigCalibrationElements(list);
    list.trailing = listMode_;
    const std::uint32_t count = std::min<std::uint32_t>(calibrationCount_, 255);
    if (count == 0) return true;
    auto** array = static_cast<CalibrationElement**>(
        trackedAlloc(KIVConfigRecordSource, __LINE__, sizeof(CalibrationElement*) * count, alignof(CalibrationElement*)));
    if (array == nullptr) return false;
    // The entries are nulled and the array is attached to the list before any record exists. If a
    // later allocation fails, the list owns what was made so far, and the remaining entries are
    // null, which importElementList skips.
    std::fill(array, array + count, nullptr);
    list.elements = array;
    list.count = static_cast<std::uint8_t>(count);
    const KavrelFormat f = pictureFormat();
    const bool units = listInUnits();
    auto convert = [&](const Vec2& p) {
        KIVConfigPoint q;
        if (units) {
            q.x = unit16(f.toUnitX(truncated(p.X + 0.5)));
            q.y = unit16(f.toUnitY(truncated(p.Y + 0.5)));
        } else {
            // Without resolution-independent units the points are stored in quarter pixels: 10.3
            // becomes 41 and is read back as 10.25.
            q.x = unit16(truncated(p.X * 4.0 + 0.5));
            q.y = unit16(truncated(p.Y * 4.0 + 0.5));
        }
        return q;
    };
    std::uint32_t i = 0;
    for (O3D_CalibrationElement* e : elements()) {
        if (!calibrationKind(e->kind()) || i == count) continue;
        CalibrationElement* r = createTracked<CalibrationElement>(KIVConfigRecordSource, __LINE__);
        if (r == nullptr) return false;
        *r = CalibrationElement{};
        r->p0 = convert(e->point(0));
        r->p1 = convert(e->point(1));
        if (auto* line = dynamic_cast<O3D_Line*>(e)) {
            r->kind = static_cast<std::uint8_t>(line->lineKind());
            r->p2 = {0, 0};
            r->value = fixedLength(line->length());
        } else if (auto* angle = dynamic_cast<O3D_Angle*>(e)) {
            r->kind = 5;
            r->p2 = convert(e->point(2));
            r->value = binaryAngle(angle->value());
        }
        array[i++] = r;
    }
    return true;
}

void SimpleCalibEditor::importElementList(const CalibrationElements& list) {
    removeCalibrationElements();
    listMode_ = list.trailing;
    // One bit for each parameter, tilt in bit 0: a leading value of 5 marks tilt and distance.
    // Only the persistent flags are set here; those used by the fit change through
    // setParameterFixed.
    for (int i = 0; i < 5; ++i) fixedPersistent_[i] = (list.leading >> i) & 1u;
    const KavrelFormat f = pictureFormat();
    const bool units = listInUnits();
    auto convert = [&](const KIVConfigPoint& p) {
        if (units) return Vec2(static_cast<float>(f.fromUnitX(p.x)), static_cast<float>(f.fromUnitY(p.y)));
        return Vec2(p.x / 4.0f, p.y / 4.0f);
    };
    for (std::uint32_t i = 0; list.elements != nullptr && i < list.count; ++i) {
        const CalibrationElement* r = list.elements[i];
        if (r == nullptr) continue;
        if (r->kind >= 1 && r->kind <= 3)
            (void)addLine(r->kind, convert(r->p0), convert(r->p1),
                          static_cast<float>(static_cast<std::int32_t>(r->value) / 65536.0));
        else if (r->kind == 5)
            (void)addAngle(O3D_Angle::kCalibration, convert(r->p1), convert(r->p0), convert(r->p2),
                           static_cast<float>(degreesOfBinaryAngle(r->value)));
    }
    // Cleared after the loop, because each added element sets it.
    modified_ = 0;
}

namespace calib3d::testing {
// Lets a test check that the depth is back at 0 after a fit, however it returned.
int restartDepth() { return ::restartDepth; }
}  // namespace calib3d::testing
