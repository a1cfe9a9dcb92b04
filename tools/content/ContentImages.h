#pragma once
// The pictures of the demo data tree: the three start-up splash images (each its own dominant
// colour, plain at the centre, with a title drawn in a system face) and the loading tire.

#include <string>

namespace content {

// "UI/Penmark_splash.bmp" and "UI/BFlogo.bmp" (512 x 512), "UI/splash.bmp" (512 x 256) under
// folder. False, with a line on stderr, when no title face is found or a file cannot be written.
bool WriteSplashImages(const std::string& folder);

// "UI/common/Loading_Tire.tga": a 128 x 128 tire with an alpha channel, transparent around it.
bool WriteLoadingTire(const std::string& folder);

} // namespace content
