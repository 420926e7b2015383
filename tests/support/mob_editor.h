#pragma once
// Owners for a graphic editor in tests, and an editor over a 704 x 576
// man-overboard picture whose owner holds the record.

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/share/vcd/config/config_data_base.h"

namespace testsupport {

// An editor's owner over a record held elsewhere; it ignores the notices.
class RecordOwner : public EditorOwner {
public:
    explicit RecordOwner(ConfigDataBase* c) : config(c) {}
    ConfigDataBase* configuration() override { return config; }
    void changed() override {}
    void editChanged() override {}
    ConfigDataBase* config;
};

// The same holding its record.
class OwnRecordOwner : public EditorOwner {
public:
    ConfigDataBase* configuration() override { return &config; }
    void changed() override {}
    void editChanged() override {}
    ConfigDataBase config;
};

// The editor on plane 1 of a canvas of the picture's size, editing its
// owner's man-overboard record.
struct MobEditor {
    MobEditor() {
        owner.config.version = ConfigDataBase::mobVersion;
        owner.config.format.width = 704;
        owner.config.format.height = 576;
        canvas.setOutputSize(704, 576);
        canvas.setPlane(1, &editor);
        editor.setOwner(&owner);
    }
    ~MobEditor() { canvas.setPlane(1, nullptr); }
    MobEditor(const MobEditor&) = delete;
    MobEditor& operator=(const MobEditor&) = delete;

    OwnRecordOwner owner;
    Canvas canvas{nullptr, nullptr};
    GraphicEditor editor;
};

}  // namespace testsupport
