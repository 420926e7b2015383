// The scene set-up file and the PGM patch mask: any bytes are read or refused,
// and what is read runs through the set-up computation.
#include "common/SceneDescription/base/qx_log.h"
#include "common/SceneDescription/setup_file/scene_setup_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    setQXLogOutput(nullptr, 0);
    std::string text(reinterpret_cast<const char*>(data), size);
    QXSD::SceneSetupFile file;
    std::string error;
    std::size_t split = text.find("P5");
    if (!QXSD::readSceneSetupFile(text.substr(0, split), file, error)) return 0;
    if (file.width > 512 || file.height > 512) return 0;
    if (split != std::string::npos) {
        std::vector<std::uint8_t> pgm(data + split, data + size);
        if (!QXSD::readSceneMaskPgm(pgm, file, error)) return 0;
    }
    QXSD::CMobBase scene;
    if (scene.init(file.width, file.height) == 0) scene.setParameters(&file.params, true);
    return 0;
}
