#pragma once
// Tests of `gunwale host --setup` over the sample capture: the run driven by
// an input script, with its pictures under the build folder and the
// configuration it dumps; `gunwale config show` of that dump; the pictures
// read back for probing.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdiplus/gdiplus.h"
#include "support/run_program.h"
#include "support/temporary_folder.h"

namespace testsupport {

// The gunwale command of the build.
const std::string& gunwaleProgram();
// The committed capture the set-up runs over.
const std::string& sampleCapture();

struct SetupResult {
    ProgramResult host;
    std::string pictures;  // the folder of the screenshots
    std::string dump;      // the dumped configuration; empty without --dump-config
};

// gunwale host --setup over the sample, driven by the input script (relative
// to the source folder), its pictures into <build>/drawings/<pictures>, with
// the further options given and, with dumpConfig, --dump-config
// <scratch>/current.bin.
SetupResult runSetup(const TemporaryFolder& scratch, const std::string& input, const std::string& pictures,
                     const std::vector<std::string>& options = {}, bool dumpConfig = true);

// gunwale config show <file>.
ProgramResult showConfiguration(const TemporaryFolder& scratch, const std::string& file);

// A PNG read back; null when it cannot be read.
std::unique_ptr<Gdiplus::Bitmap> picture(const std::string& png);
// The sample's own picture, as the view shows it without overlays.
std::unique_ptr<Gdiplus::Bitmap> sampleBackground();
// The ARGB value at (x, y); 0 outside the image.
std::uint32_t pixel(Gdiplus::Bitmap& image, int x, int y);

}  // namespace testsupport
