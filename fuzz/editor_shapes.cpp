// Feeds arbitrary shapes, geometry records, camera positions and edits into
// the graphic editor's detector objects on a 176 x 144 canvas, and checks
// that point counts, the repeated first point and the corridor stay sound.
// Input: operations, each an op byte and its arguments (see below).

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "common/editor/graphic/detectors/counter_display.h"
#include "common/editor/graphic/detectors/detectors.h"
#include "common/editor/graphic/detectors/trajectory_detector.h"
#include "common/overlay/canvas/canvas.h"
#include "fuzz_check.h"

namespace {

// The canvas, the editor and six detector objects are made once per input, so each operation meets
// the state left by those before it. The objects are linked into the list the editor hands out. In
// the loop one byte picks an object and the next an operation, after which the shape checks and
// three queries run. Input gives zeros once its data is used up, so an operation cut short still
// gets all its arguments.
class Editor final : public GraphicEditorI {
public:
    bool modifyTask(const ScriptGeometry& r) override {
        check(r.type == geometryField || r.type == geometryLine || r.type == geometryRoute ||
              r.type == geometryCrowdField || r.type == geometryCounterPosition);
        return true;
    }
    GraphicObject* objects() const override { return head; }
    Canvas* canvas() const override { return GraphicPlane::canvas(); }
    // Start of the linked list; it owns nothing, as the objects belong to the vector in the entry
    // point.
    GraphicObject* head = nullptr;
};

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool more() const { return at_ < size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::int16_t i16() { return static_cast<std::int16_t>(byte() | (byte() << 8)); }
    void bytes(void* out, std::size_t n) {
        auto* p = static_cast<std::uint8_t*>(out);
        for (std::size_t i = 0; i < n; ++i) p[i] = byte();
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

void checkShape(const GO_Polygon& p) {
    check(p.imageCount() >= 0 && p.imageCount() <= GO_Polygon::kMaxPoints);
    check(p.storedCount() >= 0 && p.storedCount() <= GO_Polygon::kMaxPoints);
    // The first point is repeated after the last while the lists agree (a
    // node placed outside the image by dragTo may run ahead of them).
    if (p.imageCount() > 0 && p.imageCount() == p.storedCount()) {
        const Gdiplus::PointF& first = p.imagePoint(0);
        // The index equals the count, one past the last point, so with kMaxPoints points the slot
        // kMaxPoints is read.
        const Gdiplus::PointF& after = p.imagePoint(p.imageCount());
        // A NaN never equals itself, so a first point with a NaN coordinate passes without a
        // comparison.
        check((after.X == first.X && after.Y == first.Y) || first.X != first.X || first.Y != first.Y);
        check(p.storedPoint(p.storedCount()).X == p.storedPoint(0).X);
    }
    check(p.boundingBox().Width >= 0 && p.boundingBox().Height >= 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input in(data, size);
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(176, 144);
    Editor editor;
    canvas.setPlane(1, &editor);
    std::vector<std::unique_ptr<GO_DetectorBase>> objects;
    objects.push_back(std::make_unique<GO_AreaDetector>(&editor));
    objects.push_back(std::make_unique<GO_LineDetector>(&editor));
    objects.push_back(std::make_unique<GO_CrowdLevelDetector>(&editor));
    objects.push_back(std::make_unique<GO_SensitivePolygon>(&editor, 89, true));
    objects.push_back(std::make_unique<GO_TrajectoryDetector>(&editor));
    objects.push_back(std::make_unique<GO_CounterDisplay>(&canvas, 10, 10, 0, "Count"));
    for (auto& o : objects) {
        // Each object goes in front of the last, so the list runs backwards through the vector and
        // starts at objects[5].
        o->setNext(editor.head);
        editor.head = o.get();
    }
    // The cast relies on the trajectory detector being the fifth object pushed; a change of that
    // order must change this index.
    auto* route = static_cast<GO_TrajectoryDetector*>(objects[4].get());
    while (in.more()) {
        GO_DetectorBase& o = *objects[in.byte() % objects.size()];
        switch (in.byte() % 12) {
        case 0: {  // points: a count and (x, y) pairs of 16 bits
            // At most 69, so the arrays of 70 hold every pair.
            const int n = in.byte() % 70;
            std::int32_t xs[70], ys[70];
            for (int i = 0; i < n; ++i) xs[i] = in.i16(), ys[i] = in.i16();
            (void)o.setPointsXY(xs, ys, n);
            break;
        }
        case 1: {  // a whole route record
            ScriptGeometry r;
            in.bytes(&r, sizeof r);
            route->restoreFromRecord(r);
            break;
        }
        case 2: {
            const int event = 1 << (in.byte() % 6);
            const float x = in.i16(), y = in.i16();
            (void)o.edit(event, x, y);
            break;
        }
        case 3: o.drag(in.i16(), in.i16()); break;
        case 4: o.hover(Gdiplus::PointF(in.i16(), in.i16())); break;
        case 5: {
            ptzPosition p;
            in.bytes(&p, sizeof p);
            o.setPtzReference(p);
            break;
        }
        case 6: {
            ptzPosition p;
            in.bytes(&p, sizeof p);
            o.draw(nullptr, nullptr, &p);
            break;
        }
        case 7: o.dragTo(in.i16(), in.i16()); break;
        case 8: (void)o.duplicateLastNode(); break;
        case 9: (void)o.finishDrawing(); break;
        case 10: (void)o.deleteNode(static_cast<std::int8_t>(in.byte())); break;
        case 11: {
            o.setState(in.byte() % 3);
            // Adding 1 keeps the divisor above zero for an empty shape. The remainder keeps the
            // sign of the byte: with 4 points, byte 0xF9 is -7 and gives node -2, so negative
            // nodes are tried too.
            o.setCurrentNode(static_cast<std::int8_t>(in.byte()) % (o.imageCount() + 1));
            route->setHalfWidth(in.byte() % 8, static_cast<std::uint16_t>(in.i16()));
            break;
        }
        }
        checkShape(o);
        // Checked whichever object was picked, because operations 1 and 11 change the route in any
        // case.
        if (route->corridor() != nullptr) checkShape(*route->corridor());
        int inside = 0;
        (void)o.hitTest(Gdiplus::PointF(88, 72), inside);
        (void)o.editCapabilities(88, 72);
        (void)o.isSimple();
    }
    // The editor is destroyed before the canvas, which was declared first, so the plane must let
    // go of it here.
    canvas.setPlane(1, nullptr);
    for (auto& o : objects) o->attach(nullptr);
    return 0;
}
