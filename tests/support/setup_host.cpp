/*
 * Builds the command lines for the gunwale program, runs them through runProgram and reads
 * pictures back for probing. Screenshots go under the build folder, while the dump and the
 * captured output go to the scratch folder.
 */
#include "support/setup_host.h"

#include <filesystem>

namespace testsupport {

const std::string& gunwaleProgram() {
    // A function-local static, so the returned reference stays valid for later callers.
    static const std::string path = std::string(GUNWALE_BINARY_DIR) + "/tools/gunwale";
    return path;
}

const std::string& sampleCapture() {
    static const std::string path = std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene.pcap";
    return path;
}

SetupResult runSetup(const TemporaryFolder& scratch, const std::string& input, const std::string& pictures,
                     const std::vector<std::string>& options, bool dumpConfig) {
    SetupResult result;
    result.pictures = std::string(GUNWALE_BINARY_DIR) + "/drawings/" + pictures;
    // Throws when the folder cannot be made; one that already exists is fine.
    std::filesystem::create_directories(result.pictures);
    std::vector<std::string> arguments = {"host", "--setup"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    for (const std::string& a : {std::string("--input"), std::string(GUNWALE_SOURCE_DIR) + "/" + input,
                                 std::string("--screenshot"), result.pictures})
        arguments.push_back(a);
    if (dumpConfig) {
        // Set before the run, so a non-empty dump does not prove that the host wrote the file.
        result.dump = scratch / "current.bin";
        arguments.push_back("--dump-config");
        arguments.push_back(result.dump);
    }
    arguments.push_back(sampleCapture());
    result.host = runProgram(gunwaleProgram(), arguments, scratch.path());
    return result;
}

ProgramResult showConfiguration(const TemporaryFolder& scratch, const std::string& file) {
    return runProgram(gunwaleProgram(), {"config", "show", file}, scratch.path());
}

std::unique_ptr<Gdiplus::Bitmap> picture(const std::string& png) {
    // Widens each byte to one UTF-16 unit, so the path is expected to be ASCII.
    const std::u16string wide(png.begin(), png.end());
    return std::unique_ptr<Gdiplus::Bitmap>(Gdiplus::Bitmap::FromFile(reinterpret_cast<const WCHAR*>(wide.c_str())));
}

std::unique_ptr<Gdiplus::Bitmap> sampleBackground() {
    return picture(std::string(GUNWALE_SOURCE_DIR) + "/data/samples/mob-scene-background.png");
}

std::uint32_t pixel(Gdiplus::Bitmap& image, int x, int y) {
    Gdiplus::Color c;
    // A failed GetPixel gives 0, the same value as a fully transparent black pixel.
    return image.GetPixel(x, y, &c) == Gdiplus::Ok ? c.GetValue() : 0;
}

}  // namespace testsupport
