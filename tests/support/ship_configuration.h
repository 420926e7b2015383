#pragma once
// Man-overboard configurations for the tests of the scene check and its
// page: a 704 x 576 image with the ship on the right as the ship area, and
// the camera's calibration over the sample's water.

#include <functional>
#include <string>

#include "common/share/vcd/config/config_data_base.h"

namespace testsupport {

// A point given in fractions of the frame, in its 1/32768 units.
KIVConfigPoint unitPoint(float x, float y);

// The ship area (0.45, 0) to (1, 0.833): the ship on the right down to the
// water line (the tag's presence is not set).
void placeShip(ShipArea& ship);

// The configuration with the ship area (0.45, 0) to (1, 0.833) and, with
// imager, the camera's lens data (an imager of 1200 x 980 focal-length
// units) and, with frameSize, the frame size 704 x 576, changed by edit, as
// the blob the record stores.
std::string shipConfiguration(const std::function<void(ConfigDataBase&)>& edit, bool imager = true,
                              bool frameSize = true);

// The calibration values of the camera 14 m above the water and 3 m from
// the ship-border plane (the tag's presence is not set).
void calibrate(ConfigDataBase& record);

}  // namespace testsupport
