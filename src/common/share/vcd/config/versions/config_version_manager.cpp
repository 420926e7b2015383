#include "common/share/vcd/config/versions/config_version_manager.h"

#include "common/share/vcd/config/config_buffer_helpers.h"

bool C_KIVConfigVersionManager::setDeviceCapabilities(std::uint32_t) { return false; }
bool C_KIVConfigVersionManager::check(C_KIVConfigChameleon&) { return false; }
bool C_KIVConfigVersionManager::findConversionPath(std::uint32_t, std::uint32_t) { return false; }
bool C_KIVConfigVersionManager::findConversionPathTo(std::uint32_t) { return false; }
bool C_KIVConfigVersionManager::convert(C_KIVConfigChameleon&) { return false; }
std::uint32_t C_KIVConfigVersionManager::getVersionCount() const { return 0; }
std::uint32_t C_KIVConfigVersionManager::getVersions(std::uint32_t*, std::uint32_t) const { return 0; }
std::uint32_t C_KIVConfigVersionManager::getSourceVersion() const { return 0; }
std::uint32_t C_KIVConfigVersionManager::getTargetVersion() const { return 0; }

namespace {

[[nodiscard]] bool writePart1Version(C_KIVConfigChameleon& configuration, std::uint32_t version) {
    C_KIVSplitConfig* split = configuration.split();
    if (split == nullptr) return false;
    return writeVersion(split->part1.buffer, KIVConfigPartSize, version);
}

std::uint32_t listTarget(std::uint32_t target, std::uint32_t* out, std::uint32_t capacity) {
    if (capacity == 0 || out == nullptr) return 0;
    out[0] = target;
    return 1;
}

}  // namespace

bool C_KIVDefaultConfigVersionManager::findConversionPath(std::uint32_t from, std::uint32_t to) {
    return from == sourceVersion && to == targetVersion;
}

bool C_KIVDefaultConfigVersionManager::findConversionPathTo(std::uint32_t to) { return to == targetVersion; }

bool C_KIVDefaultConfigVersionManager::convert(C_KIVConfigChameleon& configuration) {
    return writePart1Version(configuration, targetVersion);
}

std::uint32_t C_KIVDefaultConfigVersionManager::getVersionCount() const { return 1; }

std::uint32_t C_KIVDefaultConfigVersionManager::getVersions(std::uint32_t* out, std::uint32_t capacity) const {
    return listTarget(targetVersion, out, capacity);
}

bool C_KIVResolutionIndependentManager::findConversionPath(std::uint32_t from, std::uint32_t to) {
    if (!kivConfigIsResolutionIndependent(from) || !kivConfigIsResolutionIndependent(to)) return false;
    if (kivConfigFamily(from) != kivConfigFamily(to)) return false;
    sourceVersion = from;
    targetVersion = to;
    return true;
}

bool C_KIVResolutionIndependentManager::findConversionPathTo(std::uint32_t to) {
    if (!kivConfigIsResolutionIndependent(to)) return false;
    targetVersion = to;
    return true;
}

bool C_KIVResolutionIndependentManager::convert(C_KIVConfigChameleon& configuration) {
    return writePart1Version(configuration, targetVersion);
}

std::uint32_t C_KIVResolutionIndependentManager::getVersionCount() const { return 1; }

std::uint32_t C_KIVResolutionIndependentManager::getVersions(std::uint32_t* out, std::uint32_t capacity) const {
    return listTarget(targetVersion, out, capacity);
}
