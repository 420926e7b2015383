// gunwale scene: the man-overboard set-up computation from a parameter file,
// and the image points of world points and the ground points of image points
// of the scene it sets up; the check of a configuration's set-up.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"
#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/mob/mob_base.h"
#include "common/SceneDescription/setup_file/scene_setup_file.h"
#include "common/SceneDescription/verify/scene_verify_adapter.h"
#include "common/share/vcd/config/config_data_base.h"
#include "config_verbs.h"
#include "input_file.h"
#include "out_of_memory.h"

// Runs the four scene verbs from the command line. runScene checks the arguments and sends verify
// to runVerify, which reads a configuration record and hands it to the set-up check. The other
// verbs read a parameter file, build one scene from it and then either report on it or convert
// points with it. The set-up log goes to a local string stream through a process-wide setter, so
// the stream has to be detached before it goes out of scope. Exit status is 2 for wrong arguments,
// 1 for a failure and 0 otherwise.
void sceneUsage(std::FILE* out) {
    std::fprintf(out,
                 "usage: gunwale scene setup [--mask MASK.pgm] --params FILE\n"
                 "       gunwale scene project --params FILE X,Y,Z ...\n"
                 "       gunwale scene ground --params FILE U,V ...\n"
                 "       gunwale scene verify CONFIG\n"
                 "\n"
                 "setup    runs the man-overboard set-up computation and prints its outcome\n"
                 "         (3D, 2D or none), the camera pose, the planes and the log lines\n"
                 "project  prints the image point of each world point (local ship system:\n"
                 "         x along the ship, y from the ship-border plane, z above the water)\n"
                 "ground   prints the water-plane point of each image point\n"
                 "verify   checks the set-up of the configuration blob CONFIG (its ship area,\n"
                 "         calibration and ROFO zones) as the set-up pages do and prints the\n"
                 "         outcome, 1 (3D), 3 (only 2D) or -1 (none), and the log lines;\n"
                 "         exits 0 whatever the outcome, 1 when CONFIG cannot be read\n"
                 "\n"
                 "FILE has one \"key values\" line each ('#' comments):\n"
                 "  image W H, vanishing-point X Y (fractions), camera-height M,\n"
                 "  camera-distance M, opening-ratios RX RY, rectification K1 K2,\n"
                 "  max-distance M, patch I horizontal|vertical OFFSET, rect I X0 Y0 X1 Y1\n"
                 "(fractions; bit I of the patch mask). Patch 0 is the ship area.\n"
                 "  --mask MASK.pgm  a binary 8-bit PGM of the image size as the patch mask\n");
}

namespace {

// Returns 1 so that a caller can report a failure and leave with its exit status in one statement.
// Wrong arguments don't come through here; they print the usage and return 2.
int fail(const std::string& message) {
    std::fprintf(stderr, "gunwale scene: %s\n", message.c_str());
    return 1;
}

// Reads exactly n comma-separated numbers into out, which must have room for n floats. On false,
// out may already hold the numbers read before the bad one.
bool parseNumbers(const char* text, int n, float* out) {
    std::string s(text);
    std::size_t pos = 0;
    for (int i = 0; i < n; ++i) {
        std::size_t comma = s.find(',', pos);
        // A comma must follow every number but the last, and none may follow the last. With n = 2,
        // "1" fails at i = 0 because no comma is found, and "1,2,3" fails at i = 1 because one is.
        if ((i + 1 < n) != (comma != std::string::npos)) return false;
        std::string word = s.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
        char* end = nullptr;
        double v = std::strtod(word.c_str(), &end);
        // The empty test is needed because strtod leaves end at the terminator of an empty word,
        // so "1," would otherwise read as 1 and 0. Trailing characters, as in "2m", and nan or inf
        // are refused too.
        if (word.empty() || *end != '\0' || !std::isfinite(v)) return false;
        out[i] = float(v);
        pos = comma + 1;
    }
    return true;
}

// The first line of the log that says why the set-up was refused, without its prefix.
std::string refusalReason(const std::string& log) {
    static const char* const reasons[] = {"image size not appropriate", "not enough ship pel", "pelCntDif too small",
                                          "No patches defined", "not in mask!", "too small:", "instance not init'd"};
    // Log order decides, not the order of the table: the earliest line that contains one of the
    // reasons wins.
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        for (const char* reason : reasons)
            if (line.find(reason) != std::string::npos) {
                // Cuts after the last ": " in the line, so a prefix that itself holds colons goes
                // as a whole. A line without ": " is returned complete.
                std::size_t colon = line.rfind(": ");
                return colon == std::string::npos ? line : line.substr(colon + 2);
            }
    // Reached when the log is empty or none of its lines contains a listed reason.
    return "basic set-up data not available";
}

// 3D needs both flags, so it is tested first; the basic flag alone means 2D. A valid calibration
// without a valid basic set-up still counts as none.
const char* outcomeName(const QXSD::CMobBase& scene) {
    if (scene.isBasicSetupValid() && scene.isCalibrationValid()) return "3D";
    if (scene.isBasicSetupValid()) return "2D";
    return "none";
}

const char* verifyName(std::int32_t outcome) {
    if (outcome == QXSD::SceneVerifyAdapter::valid3D) return "3D";
    if (outcome == QXSD::SceneVerifyAdapter::only2D) return "only 2D";
    return "none";
}

// Returns 0 for any outcome of the check, even none; 1 is kept for a configuration that can't be
// read or memory that runs out.
int runVerify(const char* path) {
    std::vector<std::uint8_t> blob;
    std::string error;
    if (!readWholeFile(path, blob, error)) return fail(std::string(path) + ": " + error);
    // Created ahead of the record, so that the record's own allocations fall within its lifetime.
    const MemoryWatch memory;
    auto record = std::make_unique<ConfigDataBase>();
    // The size test comes first and short-circuits, so a blob under four bytes never reaches the
    // record.
    if (blob.size() < 4 || !record->setSplitConfiguration(blob.data(), static_cast<std::uint32_t>(blob.size())))
        return fail(memory.reason(std::string(path) + ": not a configuration"));
    if (const std::string fault = configurationFault(blob.data(), blob.size()); !fault.empty())
        return fail(memory.reason(std::string(path) + ": " + fault));
    // A task script the record cannot take leaves the set-up parts as read.
    (void)record->load();
    // A zone that could not be read would change the outcome.
    if (memory.ranOut()) return fail("out of memory");

    std::ostringstream log;
    setQXLogOutput(&log, 0x16);
    std::int32_t outcome = 0;
    {
        // The inner scope destroys the adapter while the log stream is still attached, so the
        // stream is valid for anything its destructor logs.
        QXSD::SceneVerifyAdapter bridge;
        outcome = bridge.init(*record);
    }
    setQXLogOutput(nullptr, 0);
    // A scene that could not be made is no outcome of the set-up.
    if (memory.ranOut()) return fail("out of memory");
    std::cout << "outcome: " << outcome << " (" << verifyName(outcome) << ")\n";
    std::cout << "log:\n" << log.str();
    std::cout.flush();
    return 0;
}

}  // namespace

// argv[0] is the verb here, not the program name; the verb's own arguments start at index 1.
int runScene(int argc, char** argv) {
    if (argc >= 1 && (std::strcmp(argv[0], "--help") == 0 || std::strcmp(argv[0], "-h") == 0)) {
        sceneUsage(stdout);
        return 0;
    }
    if (argc < 1) {
        sceneUsage(stderr);
        return 2;
    }
    const std::string verb = argv[0];
    // Handled apart from the other verbs, since it takes one configuration path and neither
    // --params nor points.
    if (verb == "verify") {
        for (int i = 1; i < argc; ++i)
            if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
                sceneUsage(stdout);
                return 0;
            }
        // The count is tested first, so argv[1] is read only when it exists. A path that starts
        // with a dash is refused as an unknown option.
        if (argc != 2 || argv[1][0] == '-') {
            sceneUsage(stderr);
            return 2;
        }
        return runVerify(argv[1]);
    }
    if (verb != "setup" && verb != "project" && verb != "ground") {
        sceneUsage(stderr);
        return 2;
    }
    const char* paramsPath = nullptr;
    const char* maskPath = nullptr;
    std::vector<std::vector<float>> points;
    // project takes X,Y,Z and ground takes U,V. setup accepts no points, so the value goes unused
    // there.
    const int dims = verb == "project" ? 3 : 2;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            sceneUsage(stdout);
            return 0;
        }
        // An option given twice, or given last without its value, fails this condition and ends in
        // the usage branch.
        if (std::strcmp(arg, "--params") == 0 && i + 1 < argc && !paramsPath) {
            paramsPath = argv[++i];
        } else if (verb == "setup" && std::strcmp(arg, "--mask") == 0 && i + 1 < argc && !maskPath) {
            maskPath = argv[++i];
        } else if (verb != "setup" && (arg[0] != '-' || (arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.')) {
            // Negative coordinates get here although they start with a dash, because a digit or a
            // point follows it: "-3,1,0" and "-.5,2" are points, "-x" is not. The vector has three
            // elements for both verbs; ground leaves the third at 0 and never reads it.
            std::vector<float> p(3, 0.0f);
            if (!parseNumbers(arg, dims, p.data())) {
                sceneUsage(stderr);
                return 2;
            }
            points.push_back(p);
        } else {
            sceneUsage(stderr);
            return 2;
        }
    }
    if (!paramsPath || (verb != "setup" && points.empty())) {
        sceneUsage(stderr);
        return 2;
    }

    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!readWholeFile(paramsPath, bytes, error)) return fail(std::string(paramsPath) + ": " + error);
    QXSD::SceneSetupFile file;
    if (!QXSD::readSceneSetupFile(std::string(bytes.begin(), bytes.end()), file, error))
        return fail(std::string(paramsPath) + ": " + error);
    if (maskPath) {
        std::vector<std::uint8_t> mask;
        if (!readWholeFile(maskPath, mask, error)) return fail(std::string(maskPath) + ": " + error);
        // The mask is read into the same file object, so the parameter file must have been parsed
        // before it.
        if (!QXSD::readSceneMaskPgm(mask, file, error)) return fail(std::string(maskPath) + ": " + error);
    }

    std::ostringstream log;
    // Only setup prints the log; project and ground pass 0 as the mask.
    setQXLogOutput(&log, verb == "setup" ? 0x16 : 0);
    // Declared after the log, so it is destroyed before it.
    QXSD::CMobBase scene;
    if (scene.init(file.width, file.height) != 0) {
        // This early return must detach the log as well, or the logger would keep a pointer to a
        // destroyed stream.
        setQXLogOutput(nullptr, 0);
        return fail("the scene cannot be made at " + std::to_string(file.width) + "x" + std::to_string(file.height));
    }
    // No result is taken from this call. Whether the set-up worked is read afterwards from
    // isBasicSetupValid and isCalibrationValid.
    scene.setParameters(&file.params, true);
    // Nothing of the scene's later reset reaches the output.
    setQXLogOutput(nullptr, 0);

    if (verb == "setup") {
        std::cout << "outcome: " << outcomeName(scene) << "\n";
        std::cout << "side: "
                  << (scene.getCamPosRelativeToLocalShipBorder() == 1   ? "ship on the right"
                      : scene.getCamPosRelativeToLocalShipBorder() == 2 ? "ship on the left"
                                                                        : "unknown")
                  << "\n";
        // The pose and the planes are printed only for a 3D outcome; a 2D set-up goes straight on
        // to the detection distance and the patches.
        if (scene.isCalibrationValid()) {
            const auto& water = scene.getWaterPlanePose();
            const auto& ship = scene.getShipPlanePose();
            std::cout << "camera: focal length " << scene.getFocalLength() << " px, pan " << scene.getPanDeg()
                      << " deg, tilt " << scene.getTiltDeg() << " deg\n";
            std::cout << "water plane: camera height " << water.elevation() << " m, horizon row "
                      << water.horizonRowAtCx() << "\n";
            // For the ship-border plane, elevation() is printed as the camera's distance from the
            // ship side, where for the water plane it is the height.
            std::cout << "ship-border plane: camera distance " << ship.elevation() << " m\n";
        }
        std::cout << "max detection distance: " << scene.getMaxDetectionDistance() << " m\n";
        for (int i = 0; i < scene.getPatchCount(); ++i) {
            const QXSD::ShipBorderPatch& p = scene.getPatches()[i];
            // Orientation 1 is printed as horizontal and every other value as vertical.
            std::cout << "patch " << i << ": " << (p.orientation == 1 ? "horizontal" : "vertical") << " offset "
                      << p.offset << " m, shape " << (p.shapeValid ? "valid" : "invalid") << ", 3D "
                      << (p.calibrationValid ? "valid" : "invalid");
            if (p.calibrationValid)
                std::cout << ", x " << p.intervalMin.x << ".." << p.intervalMax.x << ", y " << p.intervalMin.y << ".."
                          << p.intervalMax.y << ", z " << p.intervalMin.z << ".." << p.intervalMax.z;
            std::cout << "\n";
        }
        std::cout << "log:\n" << log.str();
        std::cout.flush();
        // The report and the log are flushed to standard output before the refusal goes to
        // standard error. A 2D outcome isn't a refusal and exits 0.
        if (!scene.isBasicSetupValid()) return fail("set-up refused: " + refusalReason(log.str()));
        return 0;
    }
    // Both conversions need the 3D calibration, so the command stops here before it prints any
    // point.
    if (!scene.isCalibrationValid()) return fail("the scene has no 3D calibration");
    for (const auto& p : points) {
        if (verb == "project") {
            QXUT::QXVec2 img;
            std::cout << p[0] << "," << p[1] << "," << p[2] << " -> ";
            // A point that can't be converted gets a text in place of coordinates and the loop
            // goes on, so output lines match the arguments one to one and the exit status stays 0.
            if (scene.lsCsToImagePoint(QXUT::QXVec3{p[0], p[1], p[2]}, img)) std::cout << img.x << "," << img.y << "\n";
            else std::cout << "not in view\n";
        } else {
            QXUT::QXVec3 g;
            std::cout << p[0] << "," << p[1] << " -> ";
            if (scene.imagePointOnWaterToLsCs(QXUT::QXVec2{p[0], p[1]}, g)) std::cout << g.x << "," << g.y << "," << g.z << "\n";
            else std::cout << "above the horizon\n";
        }
    }
    std::cout.flush();
    return 0;
}
