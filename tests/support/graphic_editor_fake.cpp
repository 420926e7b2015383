/*
 * Holds graphic objects in a linked list, draws them in the order they were added, and renders the
 * same set through GDI+ and through the scene builder. Each back end gets a new editor, canvas and
 * set of objects, so nothing carries over from one picture to the other. The editor does not own
 * its objects: they are dropped from the list before their owner frees them.
 */
#include "support/graphic_editor_fake.h"

#include "common/overlay/canvas/canvas.h"
#include "common/overlay/sg_proxy/sg_builder_proxy.h"
#include "host/sg/testhost/recording_host.h"
#include "host/sg/testhost/scene_render.h"

namespace testsupport {

int FakeEditor::draw(const Gdiplus::Rect&) {
    // The list holds the newest first; the oldest is drawn first.
    std::vector<GraphicObject*> all;
    // Inserting at the front reverses the list: after holding A, B and C the list reads C, B, A
    // and the vector A, B, C.
    for (GraphicObject* o = head_; o != nullptr; o = o->next()) all.insert(all.begin(), o);
    for (GraphicObject* o : all) {
        // A Graphics takes precedence over the proxy; with neither, the object is skipped.
        if (graphics() != nullptr) {
            o->draw(graphics(), nullptr, nullptr);
        } else if (canvas() != nullptr && canvas()->proxy() != nullptr) {
            o->draw(nullptr, canvas()->proxy(), nullptr);
        }
    }
    return 0;
}

int FakeEditor::onMessage(unsigned message, unsigned, int, const Gdiplus::PointF&) {
    if (message == Canvas::kInstalled || message == Canvas::kBackgroundAttached) attachCanvas(canvas());
    return 0;
}

void FakeEditor::hold(GraphicObject* object) {
    // The list runs through the objects' own links, so an object must stay alive until it is
    // dropped and must not be held twice.
    object->setNext(head_);
    head_ = object;
}

// The previous object is tracked because the links go one way; an object that is not in the list
// leaves it unchanged.
void FakeEditor::drop(GraphicObject* object) {
    GraphicObject* previous = nullptr;
    for (GraphicObject* o = head_; o != nullptr; previous = o, o = o->next()) {
        if (o != object) continue;
        if (previous == nullptr) {
            head_ = o->next();
        } else {
            previous->setNext(o->next());
        }
        object->setNext(nullptr);
        return;
    }
}

EditorPictures drawEditorBothWays(int width, int height, const ObjectMaker& build, unsigned long long t,
                                  unsigned long long frameTime) {
    EditorPictures out;
    {
        FakeEditor editor;
        Canvas canvas(nullptr, nullptr);
        canvas.setOutputSize(width, height);
        canvas.setPlane(1, &editor);
        auto objects = build(editor);
        out.gdiplus = std::make_unique<Gdiplus::Bitmap>(4 * width, 4 * height, Gdiplus::PixelFormat32bppARGB);
        canvas.attach(nullptr, out.gdiplus.get(), nullptr);
        canvas.invalidateAll();
        canvas.redraw(true);
        // Taking the plane out would redraw the image without it.
        for (auto& o : objects) editor.drop(o.get());
    }
    {
        sgtest::RecordingHost host;
        host.offerAll();
        SGBuilderProxy proxy;
        // Without a bound proxy the result has the GDI+ picture alone: the builder picture stays
        // null and balanced stays false.
        if (!proxy.bind(&host)) return out;
        FakeEditor editor;
        Canvas canvas(nullptr, nullptr);
        canvas.setProxy(&proxy);
        canvas.setOutputSize(width, height);
        canvas.setFrameTime(frameTime);
        canvas.setPlane(1, &editor);
        auto objects = build(editor);
        canvas.invalidateAll();
        canvas.redraw(true);
        out.builder = sgtest::renderScene(host, t, 4 * width, 4 * height);
        canvas.setPlane(1, nullptr);
        for (auto& o : objects) editor.drop(o.get());
        objects.clear();
        // Read after the plane is out and the objects are destroyed, so that what they release by
        // then is taken into account.
        out.balanced = host.balanced() && host.errors().empty();
    }
    return out;
}

}  // namespace testsupport
