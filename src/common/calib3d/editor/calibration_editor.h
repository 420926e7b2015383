#pragma once
// The 3D calibration editor: a plane of the overlay canvas that draws a
// ground grid, two reference cubes and the horizon through its camera, lets
// the operator place calibration and measuring lines and angles, and fits
// the camera (tilt, roll, distance, focal length, pixel aspect) to the
// calibration elements with the bounded Levenberg-Marquardt fitter. A host
// constructs it with the configuration record, attaches it to a canvas and
// drives it with window messages and the operations below.

#include <cstddef>
#include <cstdint>
#include <list>

#include "common/calib3d/fit/bounded_lm_fitter.h"
#include "common/calib3d/scene/view.h"
#include "common/share/vcd/config/config_data_base.h"
#include "common/share/vcd/metadata/kavrel_format.h"

class O3D_Grid;
class O3D_Horizont;
class O3D_Cube;
class O3D_CalibrationElement;
class SimpleCalibEditor;

class CalibrationEditorListener {
public:
    virtual ~CalibrationEditorListener() = default;
    virtual void changed(SimpleCalibEditor& editor) = 0;
};

class SimpleCalibEditor : public V3D, public LMEvaluate {
public:
    // Commands (wParam of WM_COMMAND, or the pending tool).
    enum Command : unsigned {
        kLeave = 400,
        kCancel = 401,
        kCut = 402,
        kCopy = 403,
        kClearAll = 404,
        kPaste = 405,
        kReset = 406,
        kCenterCubes = 407,
        kLineOnGround = 409,
        kLineCommand = 410,
        kVerticalLine = 411,
        kAngleOnGround = 413,
        kMeasuringLine = 414,
        kMeasuringVertical = 415,
        kMeasuringAngle = 417,
        kClearMeasuring = 418,
        kToBackground = 419,
        kHideOthers = 420,
        kDisplayAll = 421,
    };
    // Camera parameters of the fit, in this order.
    enum Parameter { kTilt = 0, kRoll = 1, kDistance = 2, kFocal = 3, kAspect = 4 };
    static constexpr std::uint32_t kElementLimit = 16;
    static constexpr std::size_t kBlockHeader = 4;
    static constexpr std::size_t kBlockRecord = 32;
    static constexpr std::size_t kBlockCapacity = kBlockHeader + kElementLimit * kBlockRecord;

    explicit SimpleCalibEditor(ConfigDataBase* config);
    ~SimpleCalibEditor() override;

    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;
    // The O3D mode slot shows (non-zero) or hides the horizon.
    void setMode(std::uint8_t mode) override { showHorizon(mode != 0); }
    void evaluate(const double* parameters, int m, double* residuals, std::int32_t* status, void* user) override;

    void runCommand(unsigned command, float size, const calib3d::Vec2& point);
    void showContextMenu(const calib3d::Vec2& point);
    void setTool(unsigned command, bool oneShot);
    unsigned tool() const { return tool_; }
    float toolSize() const { return toolSize_; }
    void setListener(CalibrationEditorListener* l) { listener_ = l; }

    // Camera.
    void setPrincipalPoint(int x, int y);
    void setFocalLength(double f);
    void setLensCoefficients(float a, float b) {
        lens_[0] = a;
        lens_[1] = b;
    }
    void lensCoefficients(float& a, float& b) const {
        a = lens_[0];
        b = lens_[1];
    }
    // t from the horizontal (the camera's tilt is t - 90), degrees.
    void setTilt(double t);
    void setRoll(double r);
    void setTiltRoll(double t, double r);
    void setCamera(int principalX, int principalY, double focal, double height, double t, double r, double aspect);
    struct CameraValues {
        int principalX = 0;
        int principalY = 0;
        double focal = 0;
        double tilt = 0;  // from the horizontal
        double roll = 0;
        double height = 0;
        double aspect = 0;
    };
    CameraValues camera();
    void setParameterFixed(int i, bool on, bool persistent);
    bool isParameterFixed(int i) const { return i >= 0 && i < 5 && fixedPersistent_[i] != 0; }

    void setVisibleKinds(std::uint32_t mask);
    void setActiveKinds(std::uint32_t mask);
    std::uint32_t visibleKinds() const { return visibleKinds_; }
    std::uint32_t activeKinds() const { return activeKinds_; }
    void showHorizon(bool on);
    bool horizonShown() const { return horizonShown_ != 0; }

    // The selected element's length or angle (isAngle), or the cubes' size.
    bool selectedValue(float& value, bool& isAngle) const;
    [[nodiscard]] bool setSelectedValue(float x);
    // (1, 0) for the cubes, (kind, line or angle kind) for an element; false
    // when there is neither.
    bool selectedKind(std::int32_t& kind, std::int32_t& subtype) const;

    void saveState();
    void restoreState();
    void reset();
    void centerCubes();
    void deselect();
    void validateElements();
    void rebuildGrid();
    void copySelected();
    void cutSelected();
    void paste(const calib3d::Vec2& point);

    // Elements from data (the imports): hidden and inactive while the cubes
    // are shown or a measuring kind is active. False at the element limit.
    bool addLine(std::int32_t type, const calib3d::Vec2& p0, const calib3d::Vec2& p1, float length);
    bool addAngle(std::int32_t angleKind, const calib3d::Vec2& vertex, const calib3d::Vec2& first,
                  const calib3d::Vec2& second, float angle);
    // Interactive elements at a click; measuring ones only on the visible
    // ground. A size that is not positive takes the default.
    bool addLineAt(std::int32_t type, const calib3d::Vec2& point, float length);
    bool addAngleAt(std::int32_t angleKind, const calib3d::Vec2& point, float angle);
    bool removeCalibrationElements();
    void removeMeasuringElements();

    // sqrt of the sum of the squared residuals of the calibration elements
    // under a camera.
    double residualNorm(V3D* camera);
    int collectParameters(const V3D& camera, double* start, double* lower, double* upper) const;
    void applyParameters(const double* x, V3D& camera) const;
    double fitOnce();
    bool fitWithRestarts(double& residual, double& improvement);
    double probeParameters();

    // The flat block: a count byte, 3 bytes, then 32-byte records. The
    // export gives the bytes written (0 when the buffer is too small); the
    // import refuses a block longer than its buffer.
    [[nodiscard]] std::size_t exportElementBlock(std::uint8_t* buffer, std::size_t capacity);
    [[nodiscard]] bool importElementBlock(const std::uint8_t* buffer, std::size_t size);
    [[nodiscard]] bool exportElementList(CalibrationElements& list);
    void importElementList(const CalibrationElements& list);

    // Angles of the element records: radians reduced to a turn times
    // 683565248 (a turn is about 2^32).
    static std::uint32_t binaryAngle(double degrees);
    static double degreesOfBinaryAngle(std::uint32_t value);

    bool modified() const { return modified_ != 0; }
    bool changed() const { return changed_ != 0; }
    std::uint32_t elementCount() const { return elementCount_; }
    std::uint32_t calibrationCount() const { return calibrationCount_; }
    std::uint8_t listMode() const { return listMode_; }
    O3D_Grid* grid() const { return grid_; }
    O3D_Horizont* horizon() const { return horizon_; }
    O3D_Cube* cube(int i) const { return cubes_[i & 1]; }
    O3D* clipboard() const { return clipboard_; }
    BoundedLMFitter& fitter() { return fitter_; }
    // The elements in list order.
    std::list<O3D_CalibrationElement*> elements() const;

private:
    struct SavedState {
        calib3d::Matrix4 rotation;
        float gridSpacing = 7.5f;
        calib3d::Vec3 cube0{0, 0, 0};
        float cube0Edge = 2.0f;
        // The unit scale that, with the distance, gives the saved height.
        float unitScale = 1.0f;
        calib3d::Vec3 cube1{0, 0, 0};
        float focal = 200.0f;
        float aspect = 1.0909f;
        float height = 10.0f;
        float principalX = 0.0f;
        float principalY = 0.0f;
        float distance = 0.0f;
        float lens[2] = {0.0f, 0.0f};
    };

    void tellListener();
    void repaint();
    void setRotation(double roll, double tilt);
    bool elementCreationAllowed() const { return elementCount_ < kElementLimit; }
    void added(O3D* element);
    void copyToScratch();
    // Grid search and up to 20 runs; the fitter's status.
    std::int32_t runFit(int m, int n, double* x, const double* lower, const double* upper);
    // Moves parameter i of the scratch view for a restart (clamped) or a
    // probe; false when a restart would move too little.
    bool moveParameter(int i, int direction, bool clamped);
    std::size_t removeKinds(std::int32_t a, std::int32_t b);
    KavrelFormat pictureFormat() const;
    bool listInUnits() const;
    void imageSize(double& w, double& h) const;

    std::list<O3D*> emptyList_;
    KavrelFormat format_{KavrelFormat::kDefaultFormatId};
    std::uint8_t modified_ = 0;
    std::uint8_t fixedPersistent_[5] = {0, 0, 0, 0, 0};
    std::uint8_t oneShotTool_ = 0;
    std::uint8_t listMode_ = 2;
    O3D_Grid* grid_ = nullptr;
    O3D_Horizont* horizon_ = nullptr;
    O3D_Cube* cubes_[2] = {nullptr, nullptr};
    O3D* clipboard_ = nullptr;
    std::uint32_t elementCount_ = 0;
    std::uint32_t calibrationCount_ = 0;
    ConfigDataBase* config_ = nullptr;
    std::uint8_t horizonShown_ = 1;
    SavedState saved_;
    CalibrationEditorListener* listener_ = nullptr;
    std::uint8_t changed_ = 0;
    std::uint32_t visibleKinds_ = 24;
    std::uint32_t activeKinds_ = 24;
    unsigned tool_ = 0;
    float lens_[2] = {0.0f, 0.0f};
    float toolSize_ = -1.0f;
    BoundedLMFitter fitter_;
    V3D scratch_;
};
