#pragma once
// The display modes the options offer, and how a device mode is described to compare with them.

#include "game/base/AppHooks.h"

#include <vector>

namespace game {

// Eighteen modes: 640 x 480, 800 x 600, 1024 x 768, 1280 x 1024, 1600 x 1024 and 1600 x 1200, each
// at 16, 24 and 32 bits per pixel, in that order.
std::vector<Resolution> OfferedResolutions();
// Size and bits per pixel of the mode's format; the refresh rate plays no part.
Resolution DescribeDisplayMode(const DisplayMode& mode);

} // namespace game
