#pragma once
// An editor for the graphic objects' tests: a plane that holds objects
// (not owned), draws them in the canvas's mode and records the geometry
// records they report. Pictures draws objects both ways on a drawing space
// shown 4 times larger.

#include <functional>
#include <memory>
#include <vector>

#include "common/editor/graphic/objects/graphic_editor_i.h"
#include "common/editor/graphic/objects/graphic_object.h"
#include "common/evl/script_geometry.h"
#include "platform/gdiplus/gdiplus.h"

namespace testsupport {

class FakeEditor : public GraphicEditorI {
public:
    struct Deleted {
        int id;
        int kind;
    };

    bool modifyTask(const ScriptGeometry& record) override {
        modified.push_back(record);
        return true;
    }
    bool deleteTask(int id, int kind) override {
        deleted.push_back({id, kind});
        return true;
    }
    bool addTask(const ScriptGeometry& record) override {
        added.push_back(record);
        return true;
    }
    GraphicObject* objects() const override { return head_; }
    Canvas* canvas() const override { return GraphicPlane::canvas(); }
    void notifyChanged() override { ++changes; }
    int draw(const Gdiplus::Rect& dirty) override;
    // Takes the canvas's Graphics when installed and when an image comes.
    int onMessage(unsigned message, unsigned wParam, int lParam, const Gdiplus::PointF& point) override;

    // Puts the object at the head of the list (the caller keeps it).
    void hold(GraphicObject* object);
    void drop(GraphicObject* object);

    std::vector<ScriptGeometry> added;
    std::vector<ScriptGeometry> modified;
    std::vector<Deleted> deleted;
    int changes = 0;

private:
    GraphicObject* head_ = nullptr;
};

struct EditorPictures {
    std::unique_ptr<Gdiplus::Bitmap> gdiplus;
    std::unique_ptr<Gdiplus::Bitmap> builder;
    bool balanced = false;
};

// Makes the editor's objects with `build` (called once per back end, with
// the editor attached to a canvas of width x height) and draws them onto
// bitmaps 4 times that size; the builder's scene is rendered at time t.
using ObjectMaker = std::function<std::vector<std::unique_ptr<GraphicObject>>(FakeEditor&)>;
EditorPictures drawEditorBothWays(int width, int height, const ObjectMaker& build, unsigned long long t = 0,
                                  unsigned long long frameTime = 0);

}  // namespace testsupport
