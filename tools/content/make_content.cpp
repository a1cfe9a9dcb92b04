// Generates the data tree the game reads: splash images, the loading tire, the radio stations
// with their music, the menus' music, the sound effects and voice-overs, the jobsite and mission
// previews, the result page's pictures, the GUI's cursor, scroll-bar and tree pictures, the
// screens' layouts, the jobsite world's models, textures, sounds and demo maps, and the shipped
// jobsites' maps. With --bad it also writes the world readers' hostile set into a folder of its
// own, never into the game's tree.
//
//   make_content <game folder> [--seed N] [--map-size S] [--extent M] [--bad DIR]

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "services/base/SafeFile.h"
#include "tools/content/ContentCareer.h"
#include "tools/content/ContentFreePlay.h"
#include "tools/content/ContentGui.h"
#include "tools/content/ContentImages.h"
#include "tools/content/ContentJobsites.h"
#include "tools/content/ContentHud.h"
#include "tools/content/ContentMedia.h"
#include "tools/content/ContentMenus.h"
#include "tools/content/ContentSounds.h"
#include "tools/content/WorldContent.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage = "usage: make_content <game folder> [--seed N] [--map-size S] [--extent M] [--bad DIR]";

template <class T> bool ParseWhole(std::string_view text, T& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && ptr == end && !text.empty();
}

bool ParseExtent(const std::string& text, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && end == text.c_str() + text.size();
}

// A folder argument must be a folder or not exist yet.
bool UsableFolder(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    return !fs::exists(status) || fs::is_directory(status);
}

// Whether inner is the folder or lies below it, by their absolute, normalised paths.
bool IsInside(const std::string& inner, const std::string& folder)
{
    std::error_code error;
    const fs::path a = fs::weakly_canonical(fs::absolute(inner, error), error);
    const fs::path b = fs::weakly_canonical(fs::absolute(folder, error), error);
    const auto [end, rest] = std::mismatch(b.begin(), b.end(), a.begin(), a.end());
    return end == b.end() || (std::next(end) == b.end() && end->empty());
}

int Refuse(const std::string& message)
{
    std::fprintf(stderr, "make_content: %s\n", message.c_str());
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder, badFolder;
    content::WorldOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--", 0) != 0) {
            if (!folder.empty())
                return Refuse(kUsage);
            folder = arg;
            continue;
        }
        if (i + 1 >= argc)
            return Refuse(arg + " needs a value");
        const std::string value = argv[++i];
        if (arg == "--seed") {
            if (!ParseWhole(value, options.seed))
                return Refuse("the seed must be a whole number, not \"" + value + "\"");
        } else if (arg == "--map-size") {
            if (!ParseWhole(value, options.mapSize) || options.mapSize < content::kMinMapSize ||
                options.mapSize > content::kMaxMapSize)
                return Refuse("the map size must be a whole number from " + std::to_string(content::kMinMapSize) +
                              " to " + std::to_string(content::kMaxMapSize) + ", not \"" + value + "\"");
        } else if (arg == "--extent") {
            options.extent = 0.0;
            if (!ParseExtent(value, options.extent) || !content::CheckWorldOptions(options).empty())
                return Refuse("the extent must be a finite number of metres above 0, not \"" + value + "\"");
        } else if (arg == "--bad") {
            badFolder = value;
        } else {
            return Refuse("unknown option " + arg + "; " + kUsage);
        }
    }
    if (folder.empty())
        return Refuse(kUsage);
    if (!UsableFolder(folder))
        return Refuse(folder + " is not a folder");
    if (!badFolder.empty()) {
        if (!UsableFolder(badFolder))
            return Refuse(badFolder + " is not a folder");
        if (IsInside(badFolder, folder))
            return Refuse("the hostile set must go outside the game folder " + folder);
    }
    // Tests make one write of the safe file replacement fail to see that the tool fails with it.
    if (const char* failWrite = std::getenv("BF_CONTENT_FAIL_WRITE")) {
        int nth = 0;
        if (ParseWhole(std::string_view(failWrite), nth))
            qw::FailSafeFileWrite(nth);
    }

    // Every part is tried, so one failure does not hide another.
    bool ok = content::WriteSplashImages(folder);
    ok = content::WriteLoadingTire(folder) && ok;
    ok = content::WriteStations(folder) && ok;
    ok = content::WriteInterfaceMusic(folder) && ok;
    ok = content::WriteSounds(folder) && ok;
    ok = content::WriteGameSounds(folder) && ok;
    ok = content::WritePreviews(folder) && ok;
    ok = content::WriteResultPictures(folder) && ok;
    ok = content::WriteGuiAssets(folder) && ok;
    ok = content::WriteMenuLayouts(folder + "/UI") && ok;
    ok = content::WriteHudLayouts(folder + "/UI") && ok;
    ok = content::WriteCareerLayouts(folder + "/UI") && ok;
    ok = content::WriteFreePlayLayouts(folder + "/UI") && ok;
    ok = content::WriteWorldContent(folder, options) && ok;
    ok = content::WriteJobsites(folder) && ok;
    if (!badFolder.empty())
        ok = content::WriteHostileSet(badFolder) && ok;
    return ok ? 0 : 1;
}
