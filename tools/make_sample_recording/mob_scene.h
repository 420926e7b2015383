#pragma once
// The synthetic man-overboard scene: people walking on the deck of a ship
// seen along its side, one of whom climbs over the rail, falls along the
// hull into the water and drifts aft. Integer and basic floating arithmetic
// only, so that every platform computes the same frames.

#include <cstdint>
#include <random>
#include <vector>

namespace mobscene {

inline constexpr int kWidth = 704;
inline constexpr int kHeight = 576;
inline constexpr int kFramesPerSecond = 25;
inline constexpr int kBlockSize = 16;
inline constexpr int kBlockColumns = kWidth / kBlockSize;
inline constexpr int kBlockRows = kHeight / kBlockSize;
inline constexpr int kRailY = 300;
inline constexpr int kWaterY = 480;

struct Point {
    int x;
    int y;
};

// One tracked person in one frame.
struct Person {
    std::uint32_t id = 0;
    bool firstFrame = false;  // the track starts here
    bool lastFrame = false;   // the track ends here
    std::vector<Point> polygon;
    int left = 0, top = 0, right = 0, bottom = 0;  // box of the polygon, inclusive
    Point center{0, 0};
    // Motion since the previous frame, in 1/16 pixel.
    int motionX = 0;
    int motionY = 0;
    double pixelsPerMetre = 40;
    std::uint8_t certainty = 50;
    std::uint8_t flags = 0;  // object flags of the record
    // Clothing colour, the bin of the histogram's peak.
    int colourBin = 0;
};

// Event-state and alarm-flag bits the analytic raises.
enum : std::uint32_t {
    EVENT_BEYOND_RAIL = 0x1,  // a person outside the rail
    EVENT_FALLING = 0x2,      // a person falling along the hull
    EVENT_IN_WATER = 0x4,     // a person in the water
    ALARM_MAN_OVERBOARD = 0x1,
    ALARM_RAIL_CROSSING = 0x2,
};

struct Frame {
    int index = 0;
    std::vector<Person> people;
    std::uint32_t eventState = 0;
    std::uint32_t alarmFlags = 0;
    // Ripples on the water, by block, row by row.
    std::vector<std::uint8_t> ripples;
};

inline constexpr std::uint32_t kVictimId = 4;

class Scene {
public:
    explicit Scene(std::uint32_t seed) : random_(seed) {}
    // The next frame; frames are made in order from 0.
    Frame next();

private:
    int jitter();
    std::mt19937 random_;
    int frame_ = 0;
    std::vector<Point> previousCentres_ = std::vector<Point>(8, Point{-1, -1});
};

}  // namespace mobscene
