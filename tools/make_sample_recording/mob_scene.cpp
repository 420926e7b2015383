#include "mob_scene.h"

#include <algorithm>

namespace mobscene {

namespace {

constexpr double kGravity = 9.81;
// Frames of falling before the analytic is sure of it.
constexpr int kFallDetection = 8;

// Times in frames.
constexpr int at(double seconds) { return static_cast<int>(seconds * kFramesPerSecond + 0.5); }

// A triangle wave of the given period (frames) between -amplitude and
// +amplitude.
int triangle(int frame, int period, int amplitude) {
    const int phase = frame % period;
    const int half = period / 2;
    const int up = phase < half ? phase : period - phase;
    return (4 * amplitude * up) / period - amplitude;
}

// The silhouette of a person around the foot point, relative to it, in
// thousandths of the height: head, shoulders, hips and feet.
struct Corner {
    int dx;  // thousandths of the width
    int dy;  // thousandths of the height
};
constexpr Corner kSilhouette[] = {
    {0, -1000}, {200, -900}, {500, -750}, {400, -450}, {350, 0},
    {-350, 0},  {-400, -450}, {-500, -750}, {-200, -900},
};

// Corners in pixels relative to the foot point; stride moves the feet
// apart and back while walking.
std::vector<Point> silhouette(int height, int stride) {
    const int width = height * 32 / 100;
    std::vector<Point> out;
    for (std::size_t i = 0; i < std::size(kSilhouette); ++i) {
        Point p{kSilhouette[i].dx * width / 1000, kSilhouette[i].dy * height / 1000};
        if (i == 4) p.x += stride;
        if (i == 5) p.x -= stride;
        out.push_back(p);
    }
    return out;
}

// Turns the relative corners by `turn` thousandths of a quarter turn
// (lying down as the body falls) and places them at the foot point.
std::vector<Point> place(const std::vector<Point>& corners, Point foot, int turn) {
    std::vector<Point> out;
    for (const Point& c : corners) {
        // Upright (x, y) blends into the quarter turn (-y, x).
        const int x = (c.x * (1000 - turn) + (-c.y) * turn) / 1000;
        const int y = (c.y * (1000 - turn) + c.x * turn) / 1000;
        out.push_back(Point{foot.x + x, foot.y + y});
    }
    return out;
}

void finish(Person& p, const std::vector<Point>& previous) {
    p.left = p.right = p.polygon[0].x;
    p.top = p.bottom = p.polygon[0].y;
    for (const Point& c : p.polygon) {
        p.left = std::min(p.left, c.x);
        p.right = std::max(p.right, c.x);
        p.top = std::min(p.top, c.y);
        p.bottom = std::max(p.bottom, c.y);
    }
    p.center = Point{(p.left + p.right) / 2, (p.top + p.bottom) / 2};
    const Point before = previous[p.id];
    if (before.x >= 0) {
        p.motionX = (p.center.x - before.x) * 16;
        p.motionY = (p.center.y - before.y) * 16;
    }
}

// A walker that turns at the ends of the deck.
Point walk(int frame, int startX, int y, int speedPerSecond, int minX, int maxX) {
    const int span = maxX - minX;
    const long travelled = static_cast<long>(frame) * speedPerSecond / kFramesPerSecond + (startX - minX);
    long position = travelled % (2L * span);
    if (position < 0) position += 2L * span;
    const int x = position <= span ? minX + static_cast<int>(position) : maxX - static_cast<int>(position - span);
    return Point{x, y};
}

}  // namespace

int Scene::jitter() { return static_cast<int>(random_() % 3) - 1; }

Frame Scene::next() {
    Frame f;
    f.index = frame_;
    const int n = frame_++;
    std::vector<Point> centres(previousCentres_.size(), Point{-1, -1});

    auto add = [&](Person p) {
        finish(p, previousCentres_);
        centres[p.id] = p.center;
        f.people.push_back(std::move(p));
    };

    // Two walkers on the deck for the whole recording.
    {
        Person p;
        p.id = 1;
        p.firstFrame = n == 0;
        const int height = 46;
        const Point foot = walk(n, 100, 205 + jitter(), 38, 60, 640);
        p.polygon = place(silhouette(height, triangle(n, 16, 4)), foot, 0);
        p.pixelsPerMetre = height / 1.75;
        p.colourBin = 20;
        p.certainty = static_cast<std::uint8_t>(std::min(95, 60 + n / 5));
        add(std::move(p));
    }
    {
        Person p;
        p.id = 2;
        p.firstFrame = n == 0;
        const int height = 58;
        const Point foot = walk(n + 900, 600, 248 + jitter(), 45, 60, 640);
        p.polygon = place(silhouette(height, triangle(n, 14, 5)), foot, 0);
        p.pixelsPerMetre = height / 1.75;
        p.colourBin = 75;
        p.certainty = static_cast<std::uint8_t>(std::min(92, 55 + n / 4));
        add(std::move(p));
    }
    // A third one comes in from the bow and walks out of view aft.
    if (n >= at(4) && n < at(21.4)) {
        Person p;
        p.id = 3;
        p.firstFrame = n == at(4);
        p.lastFrame = n + 1 == at(21.4);
        const int height = 64;
        const int x = 660 - (n - at(4)) * 36 / kFramesPerSecond;
        p.polygon = place(silhouette(height, triangle(n, 12, 6)), Point{x, 272 + jitter()}, 0);
        p.pixelsPerMetre = height / 1.75;
        p.colourBin = 110;
        p.certainty = static_cast<std::uint8_t>(std::min(90, 50 + (n - at(4)) / 3));
        if (p.lastFrame) p.flags |= 0x10;
        add(std::move(p));
    }

    // The victim: walks to the rail, stands, climbs over, hangs outside,
    // falls along the hull and drifts aft in the water until the track is
    // lost.
    const int railX = 430;
    const int height = 68;
    const double pixelsPerMetre = height / 1.75;
    const int fallStart = at(15.2);
    const int hullTop = 330;  // foot point hanging outside the rail
    const double fallMetres = (kWaterY - hullTop) / pixelsPerMetre;
    // Whole frames until the body reaches the water.
    int fallFrames = 0;
    while (0.5 * kGravity * (fallFrames / 25.0) * (fallFrames / 25.0) < fallMetres) ++fallFrames;
    const int waterStart = fallStart + fallFrames;
    const int trackLost = at(27);
    if (n < trackLost) {
        Person p;
        p.id = kVictimId;
        p.firstFrame = n == 0;
        p.lastFrame = n + 1 == trackLost;
        p.pixelsPerMetre = pixelsPerMetre;
        p.colourBin = 48;
        p.certainty = static_cast<std::uint8_t>(std::min(96, 62 + n / 4));
        if (n < at(8.75)) {
            const int x = 80 + n * 40 / kFramesPerSecond;
            p.polygon = place(silhouette(height, triangle(n, 15, 6)), Point{x, 285 + jitter()}, 0);
        } else if (n < at(12.5)) {
            p.polygon = place(silhouette(height, 0), Point{railX + triangle(n, 40, 2), 285}, 0);
        } else if (n < at(13.5)) {
            // Up onto the rail.
            const int k = n - at(12.5);
            p.polygon = place(silhouette(height, 8), Point{railX + k / 3, 285 - k * 20 / 25}, 120);
        } else if (n < at(14.5)) {
            // Over it, down the outside.
            const int k = n - at(13.5);
            p.polygon = place(silhouette(height, 4), Point{railX + 8, 265 + k * (hullTop - 265) / 25}, 120 - k * 4);
        } else if (n < fallStart) {
            p.polygon = place(silhouette(height, 2), Point{railX + 8, hullTop}, 0);
        } else if (n < waterStart) {
            const double t = (n - fallStart) / 25.0;
            const int drop = static_cast<int>(0.5 * kGravity * t * t * pixelsPerMetre);
            const int turn = std::min(1000, (n - fallStart) * 1000 / std::max(1, fallFrames));
            p.polygon = place(silhouette(height, 0), Point{railX + 8 - (n - fallStart) / 2, hullTop + drop}, turn);
        } else {
            // Head and arms above the water, bobbing, drifting aft.
            const int x = railX - fallFrames / 2 - (n - waterStart) * 12 / kFramesPerSecond;
            const int y = kWaterY + 12 + triangle(n, 50, 2);
            p.polygon = {{x - 14, y}, {x - 8, y - 6}, {x - 3, y - 12}, {x + 3, y - 12},
                         {x + 8, y - 6}, {x + 14, y}, {x, y + 3}};
            p.certainty = static_cast<std::uint8_t>(std::max(30, 70 - (n - waterStart) / 6));
        }
        if (n >= fallStart + kFallDetection) p.flags |= 0x40;
        if (p.lastFrame) p.flags |= 0x10;
        add(std::move(p));
    }
    // The alarms it raises; the man-overboard alarm stands until the end.
    const bool fallDetected = n >= fallStart + kFallDetection;
    if (n >= at(13.5) && n < waterStart) f.eventState |= EVENT_BEYOND_RAIL;
    if (fallDetected && n < waterStart) f.eventState |= EVENT_FALLING;
    if (n >= waterStart) f.eventState |= EVENT_IN_WATER;
    if (fallDetected) f.alarmFlags |= ALARM_MAN_OVERBOARD;
    if (n >= at(12.5) && !fallDetected) f.alarmFlags |= ALARM_RAIL_CROSSING;
    for (Person& p : f.people) {
        if (p.firstFrame) p.flags |= 0x04;
    }

    // Sparkle on the water.
    f.ripples.assign(static_cast<std::size_t>(kBlockColumns * kBlockRows), 0);
    for (int r = kWaterY / kBlockSize; r < kBlockRows; ++r) {
        for (int c = 0; c < kBlockColumns; ++c) {
            if (random_() % 100 < 3) f.ripples[static_cast<std::size_t>(r * kBlockColumns + c)] = 1;
        }
    }
    previousCentres_ = centres;
    return f;
}

}  // namespace mobscene
