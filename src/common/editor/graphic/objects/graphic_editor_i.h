#pragma once
// The editor as the graphic objects see it: a plane whose virtual
// operations after the plane's three are, in this order, the geometry
// records an edit reports, the object list, the canvas and the change
// notice. The defaults do nothing; the graphic editor implements them.

#include <cstdint>

#include "common/evl/script_geometry.h"
#include "common/overlay/canvas/graphic_plane.h"

class Canvas;
class GraphicObject;

class GraphicEditorI : public GraphicPlane {
public:
    virtual bool modifyTask(const ScriptGeometry&) { return false; }
    virtual bool deleteTask(int /*id*/, int /*kind*/) { return false; }
    virtual bool addTask(const ScriptGeometry&) { return false; }
    // Head of the object list (linked through GraphicObject::next).
    virtual GraphicObject* objects() const { return nullptr; }
    virtual Canvas* canvas() const { return nullptr; }
    virtual void notifyChanged() {}
};
