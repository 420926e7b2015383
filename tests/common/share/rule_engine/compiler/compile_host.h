#pragma once
// A world state for compiler tests: it keeps every configuration the
// compiler hands it, the colour histograms the camera "configured", the
// frame, a colour conversion (hue / 2 as the bin, none above 383 or for a
// saturation or value above 255), and the external marks and tasks.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "../rules/fake_geometry.h"

class CompileHost : public FakeGeometry {
public:
    bool decodeSettings(const std::uint8_t* payload, std::uint32_t length) override {
        configurations.emplace_back(payload, payload + length);
        return accept;
    }
    std::uint32_t firstColour() const override { return colours.empty() ? 0 : *colours.begin(); }
    std::uint32_t nextColour(std::uint32_t i) const override {
        auto it = colours.upper_bound(i);
        return it == colours.end() ? 0 : *it;
    }
    bool isValidColour(std::uint32_t i) const override { return colours.count(i) != 0; }
    std::uint16_t frameWidth() const override { return width; }
    std::uint16_t frameHeight() const override { return height; }
    bool hsvToBin(std::int32_t h, std::int32_t s, std::int32_t v, std::uint8_t& bin) const override {
        if (h < 0 || h > 383 || s < 0 || s > 255 || v < 0 || v > 255) return false;
        bin = static_cast<std::uint8_t>(h / 2);
        return true;
    }
    void markExternal(std::uint32_t id, std::uint32_t value) override { externals.emplace_back(id, value); }
    bool registerTask(std::uint32_t id, std::uint32_t type, std::uint32_t version) override {
        tasks.push_back("task " + std::to_string(id) + " type " + std::to_string(type) + " version " +
                        std::to_string(version));
        return true;
    }
    bool setTaskName(std::uint32_t id, const char* name) override {
        tasks.push_back("name " + std::to_string(id) + " " + name);
        return true;
    }

    bool accept = true;
    std::uint16_t width = 176;
    std::uint16_t height = 144;
    std::set<std::uint32_t> colours;
    std::vector<std::vector<std::uint8_t>> configurations;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> externals;
    std::vector<std::string> tasks;
};
