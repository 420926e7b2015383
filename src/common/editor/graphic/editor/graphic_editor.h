#pragma once
// The graphic editor: the plane on which the operator draws and edits the
// geometry of the analytics configuration. It owns the graphic objects in
// one list, keeps the selection and a clipboard, decides per kind what may
// be drawn, selected, edited and created, turns input into gestures and
// every edit into a change of the configuration's task-script model.

#include <cstdint>
#include <functional>

#include "common/editor/graphic/detectors/counter_display.h"
#include "common/editor/graphic/detectors/detectors.h"
#include "common/editor/graphic/detectors/trajectory_detector.h"
#include "common/editor/graphic/objects/graphic_editor_i.h"
#include "common/evl/script_content.h"
#include "common/foundation/simple_callback.h"
#include "common/share/vcd/config/config_data_base.h"
#include "platform/win32/win32.h"

class CWnd;
class CMenu;

// Takes the edited configuration over (the plug-in's local configuration).
class ConfigurationCallback {
public:
    virtual ~ConfigurationCallback() = default;
    virtual void updateLocalConfiguration() = 0;
};

// The open task-script editor as the graphic editor keeps it in step.
class ScriptEditorLink {
public:
    virtual ~ScriptEditorLink() = default;
    virtual void setScriptText(const char* text, int flag) = 0;
    virtual void deleteTextRange(const ScriptSpan& span) = 0;
    virtual void show() = 0;
    virtual void scrollToLine(int line) = 0;
    // The editor is going away: forget it and close.
    virtual void detachAndClose() = 0;
};

// The set-up model that owns the editor.
class EditorOwner {
public:
    virtual ~EditorOwner() = default;
    virtual ConfigDataBase* configuration() = 0;
    // The configuration changed (the set-up window is refreshed).
    virtual void changed() = 0;
    // Tells the pages.
    virtual void editChanged() = 0;
    // 20 insert a node, 50 edit with the mouse, 200 create, 0 validate.
    virtual bool allows(int /*what*/) { return true; }
    virtual int advancedMode() const { return 0; }
    virtual bool showsPage(int /*page*/) const { return false; }
    virtual HWND setupWindow() const { return nullptr; }
    virtual int currentTaskId() const { return 0; }
    // The flag the mask page sets; 0 lets the mask plane draw under the objects.
    virtual int maskPageFlag() const { return 0; }
    // The configuration's version byte that follows the algorithm id.
    virtual int configurationVersionByte() const { return 0; }
    // Largest packed script the owner stores.
    virtual int scriptSizeLimit() const { return 0x7FFFFFFF; }
    // Opens the task-script editor for the editor; null when it did not come up.
    virtual ScriptEditorLink* createScriptEditor() { return nullptr; }
    // The editor goes away: forget it.
    virtual void editorGone() {}
};

// Kind bits of the four masks.
namespace kindBit {
inline constexpr std::uint32_t kField = 0x001;
inline constexpr std::uint32_t kLine = 0x002;
inline constexpr std::uint32_t kRoute = 0x004;
inline constexpr std::uint32_t kCrowdField = 0x008;
inline constexpr std::uint32_t kMask = 0x010;
inline constexpr std::uint32_t kCounter = 0x020;
inline constexpr std::uint32_t kShipArea = 0x040;
inline constexpr std::uint32_t kRofoZone = 0x080;
inline constexpr std::uint32_t kNoRofoZone = 0x100;
inline constexpr std::uint32_t kCalibrationLine = 0x200;
inline constexpr std::uint32_t kReferencePoint = 0x400;
// The bit of a kind, 0 for kinds outside the table.
std::uint32_t of(std::int32_t kind);
}  // namespace kindBit

// The remaining quotas.
struct EditorQuotas {
    std::int32_t pasteAllowed;
    std::int32_t fields;
    std::int32_t lines;
    std::int32_t routes;
    std::int32_t crowdFields;
    std::int32_t masks;
    std::int32_t shipArea;
    std::int32_t noRofoZones;
    std::int32_t rofoZones;
    std::int32_t calibrationLines;
};

// The orientation byte of a zone's attribute block (a count byte and 64 bytes):
// the first entry of type 1, 0 for none, 255 for an entry past the area.
std::uint8_t zoneActivity(std::uint8_t count, const std::uint8_t* items);

class GraphicEditorBase : public GraphicEditorI {
public:
    // Interaction states.
    static constexpr std::int32_t kIdle = 0;
    static constexpr std::int32_t kDrawing = 100;
    static constexpr std::int32_t kDragging = 101;
    static constexpr std::int32_t kRouteDrawing = 200;
    // Canvas display flags.
    static constexpr unsigned kMaskDisplay = 0x100;
    static constexpr unsigned kItemsDisplay = 0x200;
    static constexpr unsigned kFrameTick = 0x10000001u;
    static constexpr unsigned kSelectionMessage = 0x444;

    GraphicEditorBase();
    ~GraphicEditorBase() override;

    int draw(const Gdiplus::Rect& dirty) override;
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;
    bool modifyTask(const ScriptGeometry& geometry) override;
    bool deleteTask(int id, int kind) override;
    bool addTask(const ScriptGeometry& geometry) override;
    GraphicObject* objects() const override { return head_; }
    Canvas* canvas() const override { return canvas_; }
    void notifyChanged() override;
    virtual void showContextMenu(const Gdiplus::PointF& point) = 0;

    // ---- Set-up ---------------------------------------------------------------
    void setOwner(EditorOwner* owner) { owner_ = owner; }
    EditorOwner* owner() const { return owner_; }
    void setSelectionWindow(CWnd* window) { selectionWindow_ = window; }
    void setConfigurationCallback(ConfigurationCallback* c) { configurationCallback_ = c; }
    ConfigurationCallback* configurationCallback() const { return configurationCallback_; }
    void setAlternatePlanes(GraphicPlane* first, GraphicPlane* second) {
        alternate_[0] = first;
        alternate_[1] = second;
    }
    void setSceneGraphBuilder(SG::Builder4* builder) { builder_ = builder; }
    SG::Builder4* sceneGraphBuilder() const { return builder_; }
    void setPtzPosition(const ptzPosition& position);
    const ptzPosition& ptzPositionNow() const { return ptz_; }

    // ---- Object list -------------------------------------------------------------
    GO_DetectorBase* findObject(int id, int kind) const;
    GO_DetectorBase* findObjectByKind(int kind, int id) const { return findObject(id, kind); }
    [[nodiscard]] bool listIdsOfKind(int kind, int* ids, int& capacity) const;
    int selectedId(int kind) const;
    void deleteObjectsOfKind(int kind);
    void invalidate();
    void setHoverObject(SimpleCallback* listener) { listener_ = listener; }
    // Releases the stored listener when it is the given one or none is
    // given; another listener leaves it stored.
    void clearHoverObject(SimpleCallback* listener);
    SimpleCallback* listener() const { return listener_; }
    // Number of listed objects of the kind.
    int countOfKind(int kind) const;

    // ---- Masks ------------------------------------------------------------------
    bool isSelectable(const GraphicObject* object) const;
    bool isEditable(const GraphicObject* object) const;
    std::uint32_t editableMask() const { return editable_; }
    std::uint32_t toolMode() const { return toolMode_; }
    std::uint32_t selectableMask() const { return selectable_; }
    std::uint32_t drawnMask() const { return drawn_; }
    void setToolMode(std::uint32_t mode);
    void setViewMode(std::uint32_t mask);
    void setEditMask(std::uint32_t mask);
    void setDisplayFlag(unsigned menuId, bool on);
    static unsigned displayFlagOf(unsigned menuId);

    // ---- Selection --------------------------------------------------------------
    void clearSelection();
    void selectOnly(GraphicObject* object);
    bool selectObject(int kind, int id);
    void selectAt(const Gdiplus::PointF& point);
    virtual void selectionChanged(int index, int kind);
    GraphicObject* selected() const { return selectionCount_ > 0 ? selection_[0] : nullptr; }
    int selectionCount() const { return selectionCount_; }

    // ---- Input helpers ---------------------------------------------------------
    GraphicObject* objectAt(const Gdiplus::PointF& point, int kind) const;
    void updateHover(const Gdiplus::PointF& point);
    void insertNodeAt(const Gdiplus::PointF& point);
    void endDrag();
    std::int32_t state() const { return state_; }
    bool buttonDown() const { return button_ != 0; }
    bool rawDataView() const { return rawView_ != 0; }
    void setRawDataView(bool on) { rawView_ = on ? 1 : 0; }
    GraphicObject* hoverObject() const { return hover_; }

    // ---- Creation, clipboard, deletion ---------------------------------------
    EditorQuotas remainingQuota() const;
    GO_AreaDetector* addFieldObject(const ScriptGeometry& record);
    GO_LineDetector* addLineObject(const ScriptGeometry& record, int kind);
    GO_TrajectoryDetector* addRouteObject(ScriptGeometry& record);
    GO_CrowdLevelDetector* addCrowdFieldObject(const ScriptGeometry& record);
    GO_CounterDisplay* addCounterObject(const ScriptGeometry& record);
    GO_SensitivePolygon* addZoneObject(int kind, bool active);
    bool startPolygon(GraphicObject* object, int x, int y);
    void createFieldAt(int x, int y);
    void createCrowdFieldAt(int x, int y);
    bool createLineAt(int x, int y, int kind);
    bool createRouteAt(int x, int y);
    void createZoneAt(int x, int y, int kind, bool active);
    GO_AreaDetector* createField();
    GO_LineDetector* createDetector(int kind);
    bool createShipArea(int kind, bool active);
    GO_Point* createPoint(int kind);
    GO_Point* createPointAt(int kind, const Gdiplus::PointF& point);
    Gdiplus::Point findFreeSpot(Gdiplus::Point start) const;
    void copySelection();
    void paste();
    void addCounterDisplays();
    void deleteSelectedTask();
    GraphicObject* clipboard() const { return clipboard_; }
    static int pasteCounter();

    // ---- Configuration and task script --------------------------------------
    bool applyConfiguration();
    // Builds the objects again (applyConfiguration) when the canvas's drawing
    // size is not the one they were last built for; false, changing nothing,
    // at the same size or before they were first built. Runs when the editor
    // is installed on a canvas or the canvas gets its image.
    bool fitToCanvas();
    void rebuildTaskObjects(const ScriptContent& model, int flag);
    void writeIdsOfKind(const KIVConfigPolygonList& list, int kind);
    void updateShipArea(const ShipArea& record);
    void loadRofoZones(const RofoZones& list, int kind);
    void loadCalibrationObjects(const CalibrationLines& record);
    // The record's crowd fields (at most 3 of at most 16 nodes): block
    // positions in the task class, else image pixels.
    void loadCrowdFields(const CrowdDensityEstimatorSettings& record);
    void updateFieldObject(const ScriptGeometry& record);
    void updateLineObject(const ScriptGeometry& record);
    void updateRouteObject(const ScriptGeometry& record);
    void updateCounterObject(const ScriptGeometry& record);
    void openScriptEditor(int taskId);
    void closeScriptEditor();
    void markAlarmedById(int id, std::uint64_t time);
    void showAlarmState(const std::uint8_t* record);
    const ScriptContent& scriptCopy() const { return scriptCopy_; }
    bool updating() const { return updating_ != 0; }

    // ---- Algorithm classes ---------------------------------------------------------
    std::uint32_t algorithmId() const;
    bool singleAreaClass() const { return (algorithmId() & 0xFFFF0000u) == 0x08000000u; }
    bool taskClass() const;
    bool manOverboardClass() const { return (algorithmId() & 0xFFFF0000u) == 0x000E0000u; }

protected:
    // Listed objects.
    void link(GraphicObject* object);
    bool unlink(GraphicObject* object);
    bool isListed(const GraphicObject* object) const;
    void destroyList(GraphicObject*& head);
    // The loaders' removal: every listed object of the kind, with its removal
    // event, destroyed.
    void removeObjectsOfKind(int kind);
    void tellListener();
    void ownerChanged();
    std::uint8_t footPointFlags() const;
    // The PTZ position a record's object is drawn for: the record's own when
    // it carries one, else the current one.
    ptzPosition referencePtz(const ScriptPtz& p) const;
    // Integer position of a raw image point, clamped to the configuration's
    // image.
    void integerPosition(const Gdiplus::PointF& p, int& x, int& y) const;
    int routeStep(unsigned message, unsigned wParam, const Gdiplus::PointF& point, int x, int y);
    void mouseMove(unsigned wParam, const Gdiplus::PointF& point, int x, int y);
    void leftPress(const Gdiplus::PointF& point, int x, int y);
    void doubleClick(unsigned wParam, const Gdiplus::PointF& point, int x, int y);
    void rightPress(const Gdiplus::PointF& point, int x, int y);
    void command(unsigned id, const Gdiplus::PointF& point, int x, int y);
    void frameTick();
    // The drawing of the selected shape ends: a shape finishDrawing keeps is
    // written as it stays before the owner is told; a rejected one goes.
    void endDrawing(GO_DetectorBase* object);
    // A shape just made whose statement was refused: out of the list, its
    // place repainted, deleted.
    void dropNewObject(GraphicObject* object);
    // The single-area polygon whose drawing was given up takes the shape
    // kept in the clipboard when the drawing started.
    void restoreRedrawn(GO_DetectorBase* object);
    void snap(int& x, int& y) const;
    void finishSelected();
    void refreshTaskMask(GO_DetectorBase* object, const ScriptContent& model);
    void removeListed(GraphicObject* object, bool withEvent);
    // The object last given to addTask's caller, and its answer (-1 none).
    std::int32_t lastAddAnswer_ = -1;

    EditorOwner* owner_ = nullptr;
    CWnd* selectionWindow_ = nullptr;
    std::int32_t selectionCount_ = 0;
    std::int32_t selectionCapacity_ = 4;
    GraphicObject** selection_ = nullptr;
    GraphicObject* head_ = nullptr;
    GraphicObject* clipboard_ = nullptr;
    Gdiplus::PointF lastPointer_{0, 0};
    ConfigurationCallback* configurationCallback_ = nullptr;
    GraphicPlane* alternate_[2] = {nullptr, nullptr};
    std::uint8_t rawView_ = 0;
    // Lines of kind 20; calibration lines have their own quota of 3.
    std::uint16_t lineQuota_ = 16;
    std::uint16_t calibrationQuota_ = 3;
    std::uint32_t editable_ = 0x27;
    std::uint32_t toolMode_ = 0x87;
    std::uint32_t selectable_ = 0x27;
    std::uint32_t drawn_ = 0x3F;
    std::int32_t ticks_ = 0;
    std::uint8_t updating_ = 1;
    ptzPosition ptz_;
    ScriptContent scriptCopy_;
    GraphicObject* hover_ = nullptr;
    int lastX_ = 0;
    int lastY_ = 0;
    // The drawing size the objects were last built for (0 x 0: never).
    int builtWidth_ = 0;
    int builtHeight_ = 0;
    int pressX_ = 0;
    int pressY_ = 0;
    std::int32_t state_ = kIdle;
    ScriptEditorLink* scriptEditor_ = nullptr;
    std::uint8_t button_ = 0;
    std::uint8_t pressConsumed_ = 0;
    SimpleCallback* listener_ = nullptr;
    SG::Builder4* builder_ = nullptr;
};

class GraphicEditor : public GraphicEditorBase {
public:
    GraphicEditor();
    ~GraphicEditor() override;

    void showContextMenu(const Gdiplus::PointF& point) override;
    bool isCreatable(const GraphicObject* object) const;
    bool hasToolBit(std::uint32_t bits) const { return (toolMode_ & bits) != 0; }
    bool hasSelectableBit(std::uint32_t bits) const { return (selectable_ & bits) != 0; }
    bool isDisplayFlagSet(unsigned menuId) const;
    void markAlarmedObjects(std::uint32_t mask, std::uint64_t time);
    // Builds the context menu into menu (a created popup); false when the
    // menu could not be made.
    bool buildContextMenu(CMenu& menu, CMenu& create, CMenu& show, CMenu& advanced, const Gdiplus::PointF& point);

    std::uint32_t trajectoryMenuId = 0x8116;
};
