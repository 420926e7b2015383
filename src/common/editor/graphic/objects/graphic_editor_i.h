#pragma once
// What the graphic objects need of the editor that holds them: its canvas
// (the plane's), its object list, and the geometry records an edit reports.

#include <cstdint>

#include "common/evl/script_geometry.h"
#include "common/overlay/canvas/graphic_plane.h"

class GraphicObject;

class GraphicEditorI : public GraphicPlane {
public:
    // Head of the object list (linked through GraphicObject::next).
    virtual GraphicObject* objects() const = 0;
    virtual void addTask(const ScriptGeometry& record) = 0;
    virtual void modifyTask(const ScriptGeometry& record) = 0;
    virtual void deleteTask(int id, int kind) = 0;
    virtual void notifyChanged() = 0;
};
