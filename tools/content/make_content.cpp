// Generates the demo data tree the game reads: splash images, the loading tire, the radio
// stations with their music, the sound effects and the GUI's cursor, scroll-bar and tree pictures.
//
//   make_content <game folder>

#include <cstdio>
#include <string>

#include "tools/content/ContentGui.h"
#include "tools/content/ContentImages.h"
#include "tools/content/ContentSounds.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_content <game folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // Every part is tried, so one failure does not hide another.
    bool ok = content::WriteSplashImages(folder);
    ok = content::WriteLoadingTire(folder) && ok;
    ok = content::WriteStations(folder) && ok;
    ok = content::WriteSounds(folder) && ok;
    ok = content::WriteGuiAssets(folder) && ok;
    return ok ? 0 : 1;
}
