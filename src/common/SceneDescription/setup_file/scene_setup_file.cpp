/*
 * Turns set-up text into a parameter record plus a patch mask, and can fill that mask from a PGM
 * image instead. readSceneSetupFile parses line by line through two strict word parsers, collects
 * the rectangles and ends by calling buildSceneMask. readSceneMaskPgm has to run after it, since
 * it compares the image with the width and height already parsed. Both mask routes finish by
 * aiming the record's mask view at the mask vector.
 */
#include "common/SceneDescription/setup_file/scene_setup_file.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace QXSD {

namespace {

// The whole word must be one finite number: "1.5x" fails because strtod stops at the x, and "nan"
// and "inf" fail on isfinite. The 3.4e38 limit keeps the narrowing to float in range. On failure
// out keeps its old value.
bool number(const std::string& word, float& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(word.c_str(), &end);
    if (*end != '\0' || errno != 0 || !std::isfinite(v) || std::fabs(v) > 3.4e38) return false;
    out = float(v);
    return true;
}

// Both limits are inclusive, and base 10 is fixed, so "010" reads as ten. errno catches values too
// large for long; out is written only on success.
bool integer(const std::string& word, long lo, long hi, long& out) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(word.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

bool readSceneSetupFile(const std::string& text, SceneSetupFile& out, std::string& error) {
    // Starting from defaults keeps flags and rectangles of an earlier read out of the result.
    // After a failure, out holds what the lines before the bad one had set.
    out = SceneSetupFile{};
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    bool haveImage = false;
    std::uint32_t patches = 0;
    auto bad = [&](const std::string& why) {
        error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        const std::string& key = w[0];
        // The count must match exactly, so a surplus word is an error just like a missing one.
        auto floats = [&](std::size_t n, float* v) {
            if (w.size() != n + 1) return false;
            for (std::size_t i = 0; i < n; ++i)
                if (!number(w[i + 1], v[i])) return false;
            return true;
        };
        CMobBase::parameters& p = out.params;
        float v[4];
        if (key == "image") {
            long a, b;
            if (w.size() != 3 || !integer(w[1], 10, 32767, a) || !integer(w[2], 10, 32767, b))
                return bad("image needs a width and a height of 10 to 32767");
            out.width = std::int32_t(a);
            out.height = std::int32_t(b);
            haveImage = true;
        } else if (key == "vanishing-point") {
            if (!floats(2, v)) return bad("vanishing-point needs two numbers");
            p.calElVanishingPntNormalized_v2f = {v[0], v[1]};
            p.calElVanishingPntNormalizedIsValid_b = true;
        } else if (key == "camera-height") {
            if (!floats(1, v) || v[0] <= 0) return bad("camera-height needs a number above 0");
            p.calParCamHeightAboveWaterPlane_f32 = v[0];
            p.calParCamHeightAboveWaterPlaneIsValid_b = true;
        } else if (key == "camera-distance") {
            if (!floats(1, v)) return bad("camera-distance needs a number");
            p.calParCamDistanceFromLocalShipBorderPlane_f32 = v[0];
            p.calParCamDistanceFromLocalShipBorderPlaneIsValid_b = true;
        } else if (key == "opening-ratios") {
            if (!floats(2, v) || !(v[0] > 0) || !(v[1] > 0)) return bad("opening-ratios needs two numbers above 0");
            p.calParOpeningRatios_v2f = {v[0], v[1]};
            p.calParOpeningRatiosAreValid_b = true;
        } else if (key == "rectification") {
            if (!floats(2, v)) return bad("rectification needs two numbers");
            p.calParRectificationCoeffK1_f32 = v[0];
            p.calParRectificationCoeffK2_f32 = v[1];
            p.calParRectificationCoeffsAreValid_b = true;
        } else if (key == "max-distance") {
            if (!floats(1, v)) return bad("max-distance needs a number");
            p.detDistMax_f32 = v[0];
            p.detDistMaxIsValid_b = true;
        } else if (key == "patch") {
            long i;
            if (w.size() != 4 || !integer(w[1], 0, 7, i) || (w[2] != "horizontal" && w[2] != "vertical") ||
                !number(w[3], v[0]))
                return bad("patch needs a number 0 to 7, horizontal or vertical, and an offset");
            p.patchOrientation[i] = w[2] == "horizontal" ? 1 : 2;
            p.patchOffset_f32[i] = v[0];
            patches |= 1u << i;
        } else if (key == "rect") {
            long i;
            if (w.size() != 6 || !integer(w[1], 0, 7, i)) return bad("rect needs a patch number 0 to 7 and four fractions");
            SceneSetupFile::Rect r;
            r.patch = int(i);
            float* c[4] = {&r.x0, &r.y0, &r.x1, &r.y1};
            for (int k = 0; k < 4; ++k)
                if (!number(w[2 + k], *c[k]) || *c[k] < 0 || *c[k] > 1) return bad("rect fractions lie in 0 to 1");
            out.rects.push_back(r);
        } else {
            return bad("unknown key \"" + key + "\"");
        }
    }
    if (!haveImage) {
        lineNo = 0;
        error = "no image line";
        return false;
    }
    // The patch count is one above the highest patch named.
    std::uint32_t count = 0;
    // Patches 0 and 3 give the bits 1001 and a count of 4, so unnamed numbers in between are
    // counted too and keep their defaults.
    for (std::uint32_t i = 0; i < 8; ++i)
        if (patches & (1u << i)) count = i + 1;
    out.params.patchCnt_ui32 = count;
    // Built only after the last line, because rect lines may come before the image line that gives
    // the size.
    buildSceneMask(out);
    return true;
}

void buildSceneMask(SceneSetupFile& file) {
    file.mask.assign(std::size_t(file.width) * std::size_t(file.height), 0);
    for (const auto& r : file.rects) {
        // Start edges are included and end edges left out, so rectangles sharing a fraction meet
        // without overlap or gap. With width 10, x0 = 0.25 gives 2.5, rounded to 3, and x1 = 0.5
        // gives 5: columns 3 and 4 are filled.
        int x0 = int(std::lround(r.x0 * file.width)), x1 = int(std::lround(r.x1 * file.width));
        int y0 = int(std::lround(r.y0 * file.height)), y1 = int(std::lround(r.y1 * file.height));
        for (int y = y0; y < y1 && y < file.height; ++y)
            for (int x = x0; x < x1 && x < file.width; ++x) file.mask[std::size_t(y) * file.width + x] |= std::uint8_t(1u << r.patch);
    }
    // The view borrows the vector's memory, so it must be set again whenever the mask is resized
    // or replaced. Rows are packed, hence stride equals width.
    QXImageView& view = file.params.patchMaskParImgRes_imgViewUi8;
    view.data = file.mask.data();
    view.width = view.stride = file.width;
    view.height = file.height;
}

// Header and size are checked before the mask is touched, so a failure leaves the old mask and
// view in place. Pixel bytes are taken as patch bits without scaling by maxval, and bytes after
// the last pixel are ignored.
bool readSceneMaskPgm(const std::vector<std::uint8_t>& bytes, SceneSetupFile& file, std::string& error) {
    std::size_t pos = 0;
    auto skip = [&]() {
        while (pos < bytes.size()) {
            if (bytes[pos] == '#') {
                while (pos < bytes.size() && bytes[pos] != '\n') ++pos;
            } else if (std::isspace(bytes[pos])) {
                ++pos;
            } else {
                break;
            }
        }
    };
    auto value = [&](long& out) {
        skip();
        long v = 0;
        std::size_t start = pos;
        while (pos < bytes.size() && std::isdigit(bytes[pos]) && pos - start < 6) v = v * 10 + (bytes[pos++] - '0');
        // A digit still waiting after six means the number was cut off by the limit that keeps v
        // small; that is rejected rather than read as two numbers.
        if (pos == start || (pos < bytes.size() && std::isdigit(bytes[pos]))) return false;
        out = v;
        return true;
    };
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '5') {
        error = "not a binary PGM file";
        return false;
    }
    pos = 2;
    long w, h, maxval;
    if (!value(w) || !value(h) || !value(maxval) || maxval < 1 || maxval > 255 || pos >= bytes.size() ||
        !std::isspace(bytes[pos])) {
        error = "damaged PGM header";
        return false;
    }
    // Exactly one white-space byte ends the header. Calling skip here would eat leading pixels
    // whose values equal a space, a newline or '#'.
    ++pos;
    if (w != file.width || h != file.height) {
        error = "the mask is " + std::to_string(w) + "x" + std::to_string(h) + ", the parameters say " +
                std::to_string(file.width) + "x" + std::to_string(file.height);
        return false;
    }
    std::size_t need = std::size_t(w) * std::size_t(h);
    // The header check required a byte at pos before the step above, so pos is at most the size
    // and the subtraction can't wrap.
    if (bytes.size() - pos < need) {
        error = "the PGM pixels are cut short";
        return false;
    }
    file.mask.assign(bytes.begin() + std::ptrdiff_t(pos), bytes.begin() + std::ptrdiff_t(pos + need));
    QXImageView& view = file.params.patchMaskParImgRes_imgViewUi8;
    view.data = file.mask.data();
    view.width = view.stride = file.width;
    view.height = file.height;
    return true;
}

}  // namespace QXSD
