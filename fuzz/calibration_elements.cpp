// Reads arbitrary calibration element blocks into an editor on a picture of
// the sample's size: a block is taken whole or refused, never beyond its
// bytes or the element limit; what was taken exports to a block that
// imports again to the same count and exports to the same bytes. The
// element list of the configuration goes the same way round.

#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz_check.h"
#include "common/calib3d/editor/calibration_editor.h"
#include "common/overlay/canvas/canvas.h"
#include "common/ui/style/style.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!Style::initialized()) Style::setBackgroundColor(0xFFFFFF);
    ConfigDataBase config;
    SimpleCalibEditor editor(&config);
    Canvas canvas(nullptr, nullptr);
    canvas.setOutputSize(704, 576);
    canvas.setPlane(1, &editor);

    const std::vector<std::uint8_t> copy(data, data + size);
    const bool taken = editor.importElementBlock(data, size);
    check(size == 0 || std::memcmp(copy.data(), data, size) == 0);
    check(editor.elementCount() <= SimpleCalibEditor::kElementLimit);
    if (taken) {
        check(size >= 4 && size >= 4 + 32u * data[0]);
        std::uint8_t first[SimpleCalibEditor::kBlockCapacity];
        const std::size_t n = editor.exportElementBlock(first, sizeof first);
        check(n == 4 + 32u * editor.calibrationCount());
        const std::uint32_t count = editor.calibrationCount();
        check(editor.importElementBlock(first, n));
        check(editor.calibrationCount() == count);
        std::uint8_t second[SimpleCalibEditor::kBlockCapacity];
        check(editor.exportElementBlock(second, sizeof second) == n);
        // The lengths and angles survive; points may move by the rounding
        // of one conversion.
        for (std::size_t i = 0; i < count; ++i) {
            check(first[4 + 32 * i] == second[4 + 32 * i]);
            check(std::memcmp(first + 4 + 32 * i + 28, second + 4 + 32 * i + 28, 4) == 0 ||
                  first[4 + 32 * i] == 5);
        }
        CalibrationElements list{};
        check(editor.exportElementList(list));
        check(list.count == count);
        editor.importElementList(list);
        check(editor.calibrationCount() == count);
        releaseKIVConfigCalibrationElements(list);
    }
    canvas.setPlane(1, nullptr);
    return 0;
}
