/*
 * Creates and releases the converter in tracked memory; an instance from the first function must
 * go back through the second.
 */
#include "common/share/vcd/colordb/color_convert.h"

#include "common/foundation/tracked_memory.h"

namespace {
constexpr const char* kSource = "src\\common\\share\\vcd\\VCDColorConversion";
constexpr int kReleaseLine = 23;
}  // namespace

ColorConvert* createColorConvert() { return createTracked<ColorConvert>(kSource, __LINE__); }

void destroyColorConvert(ColorConvert* convert) { destroyTracked(kSource, kReleaseLine, convert); }
