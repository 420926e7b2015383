// Loads an arbitrary configuration and an arbitrary task-script text (as
// pasted into the task-script editor) into a graphic editor on a 704 x 576
// canvas, then drives it with arbitrary gestures, copies, pastes and
// deletions, and checks that the object list stays within its quotas and
// agrees with itself.
// Input: byte 0 the algorithm class, bytes 1-2 the configuration's length
// n (little endian), n configuration bytes, a 16-bit text length m and m
// text bytes, then operations of 5 bytes (op, x, y as 16-bit values).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "common/editor/graphic/editor/graphic_editor.h"
#include "common/foundation/show_message_box.h"
#include "common/overlay/canvas/canvas.h"
#include "common/share/rule_engine/compiler/syntax_checker.h"
#include "fuzz_check.h"
#include "platform/win32/base/message_box_testing.h"

namespace {

// A canvas and a graphic editor are set up around one configuration record, and the rest of the
// input is turned into editor calls. The object list is checked after loading, after the pasted
// script and after every operation. Owner holds the record and hands it to the editor through
// configuration(), so loading, script replacement and editing share the same object. The input is
// consumed front to back through a single offset, so the steps must keep their order.
class Owner final : public EditorOwner {
public:
    ConfigDataBase* configuration() override { return config.get(); }
    void changed() override {}
    void editChanged() override {}
    // A non-null handle with no window behind it; it must not be used as a real one.
    HWND setupWindow() const override { return reinterpret_cast<HWND>(std::uintptr_t{1}); }
    std::unique_ptr<ConfigDataBase> config = std::make_unique<ConfigDataBase>();
};

constexpr std::uint32_t kAlgorithms[] = {0x00080F00u, 0x000E0F02u, 0x08000001u, 0x000A0F09u, 0x00070001u};

// Low byte first: 0x34 followed by 0x12 gives 0x1234. The caller must make sure that two bytes are
// there.
std::uint16_t word(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

void checkList(const GraphicEditor& editor) {
    struct Limit {
        int kind;
        int most;
    };
    // Loaders add what the configuration holds (16 at most per list);
    // gestures stop at the quotas.
    const Limit limits[] = {{objectKind::kField, 40},     {objectKind::kLine, 40},     {objectKind::kRoute, 40},
                            {objectKind::kMask, 17},      {objectKind::kShipArea, 2},  {objectKind::kRofoZone, 17},
                            {objectKind::kNoRofoZone, 17}, {objectKind::kCalibrationLine, 3},
                            {objectKind::kReferencePoint, 1}};
    for (const Limit& l : limits) check(editor.countOfKind(l.kind) <= l.most);
    int listed = 0;
    for (GraphicObject* o = editor.objects(); o != nullptr; o = o->next()) {
        // Besides limiting the list to 999 objects, this ends the walk if the links ever form a
        // ring.
        check(++listed < 1000);
        const auto* d = dynamic_cast<const GO_DetectorBase*>(o);
        check(d != nullptr);
        check(d->index >= -1);
    }
    check(editor.selectionCount() <= 1);
    if (editor.selected() != nullptr) {
        // The selection is looked up by pointer alone, so one that is no longer in the list is
        // caught without being dereferenced.
        bool found = false;
        for (GraphicObject* o = editor.objects(); o != nullptr; o = o->next()) found = found || o == editor.selected();
        check(found);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A function-local static, so the installation runs once per process and not for every input.
    static const bool installed = installSyntaxChecker();
    (void)installed;
    if (size < 3 || size > 64 * 1024) return 0;
    std::size_t at = 0;
    const std::uint32_t algorithm = kAlgorithms[data[at++] % 5];
    const std::size_t configLength = word(data + at);
    at += 2;
    // At this point 3 bytes are consumed: with 10 bytes of input, a configuration of up to 7 is
    // accepted and a longer one ends the run.
    if (configLength > size - at) return 0;
    Owner owner;
    if (!owner.config->setSplitConfiguration(data + at, static_cast<std::uint32_t>(configLength)) ||
        !owner.config->load()) {
        // The chosen algorithm matters only here. A configuration that loads keeps its own
        // version, though the selecting byte is consumed either way.
        owner.config->version = algorithm;
    }
    at += configLength;
    // Set after loading, so that a frame format from the configuration cannot replace the canvas
    // size.
    owner.config->format.width = 704;
    owner.config->format.height = 576;
    // Answers every message box with yes while in scope, so none waits for a user.
    plat::win32::testing::ScopedMessageBoxResponder yes([](const plat::win32::MessageBoxRequest&) { return IDYES; });
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(704, 576);
    canvas.setDisplayFlags(GraphicEditorBase::kItemsDisplay | GraphicEditorBase::kMaskDisplay);
    {
        GraphicEditor editor;
        canvas.setPlane(1, &editor);
        editor.setOwner(&owner);
        (void)editor.applyConfiguration();
        checkList(editor);
        if (size - at >= 2) {
            // Unlike the configuration's length, this one is cut to what is left: with 10 bytes
            // remaining and a stated length of 500, 8 are taken.
            const std::size_t textLength = std::min<std::size_t>(word(data + at), size - at - 2);
            at += 2;
            const std::string text(reinterpret_cast<const char*>(data + at), textLength);
            at += textLength;
            ScriptContent pasted(owner.config->script);
            // parse receives a C string, which a zero byte would cut short, so such text is not
            // parsed. pasted then remains a copy of the current script, and the rebuild below
            // still runs with it.
            if (text.find('\0') == std::string::npos) (void)pasted.parse(text.c_str(), false);
            editor.rebuildTaskObjects(pasted, 0);
            owner.config->script = pasted;
            checkList(editor);
        }
        static constexpr unsigned kMessages[] = {0x0200, 0x0201, 0x0202, 0x0203, 0x0204, 0x0100, 0x0102, 0x0111};
        static constexpr unsigned kModes[] = {0x27, 0x01, 0x02, 0x04, 0x08, 0x10, 0x40, 0x80, 0x100, 0x200, 0x400};
        // At most 400 operations run, using 2000 bytes; a remainder of fewer than 5 bytes is
        // ignored.
        for (int steps = 0; size - at >= 5 && steps < 400; ++steps, at += 5) {
            const std::uint8_t op = data[at];
            // x runs from -40 to 759 and y from -40 to 659, so points also land beyond all four
            // edges of the canvas.
            const float x = static_cast<float>(word(data + at + 1) % 800) - 40;
            const float y = static_cast<float>(word(data + at + 3) % 700) - 40;
            // The top three bits choose the group, and values below 0x60 are all window messages.
            // The groups derive their details from the same byte.
            switch (op >> 5) {
            case 0:
            case 1:
            case 2:
                editor.onMessage(kMessages[op % 8], 0, 0, Gdiplus::PointF(x, y));
                break;
            case 3: {
                // Keys, control characters and menu commands.
                static constexpr unsigned kKeys[] = {0x1B, 0x2E, 0x41};
                static constexpr unsigned kChars[] = {0x03, 0x16, 0x18};
                // Of the 32 values, 0 to 2 are keys, 3 to 5 are characters, and 6 to 31 give the
                // commands 0x8100 to 0x8119.
                const unsigned pick = op & 0x1F;
                if (pick < 3) editor.onMessage(0x0100, kKeys[pick], 0, Gdiplus::PointF(x, y));
                else if (pick < 6) editor.onMessage(0x0102, kChars[pick - 3], 0, Gdiplus::PointF(x, y));
                else editor.onMessage(0x0111, 0x8100 + (pick - 6), 0, Gdiplus::PointF(x, y));
                break;
            }
            case 4:
                editor.setToolMode(kModes[op % 11]);
                break;
            case 5:
                // Bit 0x10 splits this group into two runs of 16 consecutive values, so each
                // remainder occurs with the bit set and with it clear.
                switch (op % 6) {
                case 0: (void)editor.createField(); break;
                case 1: (void)editor.createDetector(op & 0x10 ? objectKind::kCalibrationLine : objectKind::kLine); break;
                case 2: (void)editor.createShipArea(op & 0x10 ? objectKind::kRofoZone : objectKind::kNoRofoZone, true); break;
                case 3: (void)editor.createPoint(objectKind::kReferencePoint); break;
                case 4: editor.copySelection(); break;
                default: editor.paste(); break;
                }
                break;
            // Loads the configuration again over the objects already there; the check after the
            // switch shows whether they exceed the quotas.
            case 6:
                (void)editor.applyConfiguration();
                break;
            default:
                editor.onMessage(Canvas::kFrameTick, 0, 0, Gdiplus::PointF(x, y));
                break;
            }
            checkList(editor);
        }
        // The canvas outlives the editor, so the plane is detached while the editor still exists;
        // otherwise it would keep a dangling pointer.
        canvas.setPlane(1, nullptr);
    }
    return 0;
}
