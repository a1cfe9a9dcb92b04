#include "game/menu/DisplayModes.h"

#include "render/manager/qwGraphicsManager.h"

namespace game {

std::vector<Resolution> OfferedResolutions()
{
    std::vector<Resolution> modes;
    // No 640 x 480: the console keeps its place and size, which reach past that screen's edges,
    // and the menus' captions do not fit its buttons.
    const int sizes[5][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1024}, {1600, 1200}};
    for (const auto& size : sizes)
        for (int bits : {16, 24, 32})
            modes.push_back({size[1], size[0], bits});
    return modes;
}

Resolution DescribeDisplayMode(const DisplayMode& mode)
{
    qwFormatDescription description;
    qwGraphicsManager::GetFormatDescription(static_cast<gfx::Format>(mode.format), description);
    return {mode.height, mode.width, static_cast<int>(description.bitsPerPixel)};
}

} // namespace game
