#pragma once
// The HSV histogram conversion of the world model's colour support with one
// colour list: the form in which the rules-XML side turns colours into
// histogram bins and back.

#include "common/share/vcd/detectors/colour_list.h"
#include "common/share/vcd/scene/hsv_colour.h"

class ColorConvert : public C_VCDHSVHistogramConversion {
public:
    // The default saturation thresholds and an empty colour list.
    ColorConvert() { colors.clear(); }
    ~ColorConvert() override = default;

    C_VCDHSVColorList colors;
};

// A heap instance in tracked memory (null when memory runs out), and its
// release.
ColorConvert* createColorConvert();
void destroyColorConvert(ColorConvert* convert);
