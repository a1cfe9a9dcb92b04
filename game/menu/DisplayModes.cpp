/*
 * Lists the display modes the options offer and describes a device mode in the same form so the
 * two can be compared.
 */
#include "game/menu/DisplayModes.h"

#include "render/manager/qwGraphicsManager.h"

namespace game {

std::vector<Resolution> OfferedResolutions()
{
    std::vector<Resolution> modes;
    const int sizes[6][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {1600, 1024}, {1600, 1200}};
    for (const auto& size : sizes)
        for (int bits : {16, 24, 32})
            modes.push_back({size[1], size[0], bits});
    return modes;
}

Resolution DescribeDisplayMode(const DisplayMode& mode)
{
    qwFormatDescription description;
    // Only the format's bits per pixel are taken from the description.
    qwGraphicsManager::GetFormatDescription(static_cast<gfx::Format>(mode.format), description);
    return {mode.height, mode.width, static_cast<int>(description.bitsPerPixel)};
}

} // namespace game
