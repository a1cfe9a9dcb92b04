// Seeds of placement_bitmap: the hostile placement maps of the content generator's bad set, and a
// few good maps of the map's size, larger and smaller, in 24 and 32 bits.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "tests/support/SeedWriter.h"
#include "tools/content/WorldContent.h"
#include "tools/content/WorldFixtures.h"

namespace {

// Opens in binary mode so the bytes reach the seed unchanged, with no newline translation, and
// returns the file's whole content as one string.
std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    // The folder is named by process id so seed runs going at once do not share files; it is
    // removed at the end.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("placement_seeds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    content::WriteHostileSet(folder.string());
    // Only the hostile files whose names contain "props" or "colour" become seeds.
    for (const std::string& name : content::HostileManifest())
        if (name.find("props") != std::string::npos || name.find("colour") != std::string::npos)
            out.Add(Read(folder / name));

    using content::PlacementBits;
    const content::Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255};
    struct Good
    {
        int width, height;
        PlacementBits bits;
    };
    // The sizes are 17 by 17 (the height map's size in placement_bitmap), 24 by 20 (larger) and 9
    // by 12 (smaller), each in 24 or 32 bits.
    for (const Good& good : {Good{17, 17, PlacementBits::Bgr24}, Good{24, 20, PlacementBits::Bgr24},
                             Good{9, 12, PlacementBits::Bgra32}, Good{17, 17, PlacementBits::Bgra32}}) {
        // One path serves every pass: each map is written, then read into a seed before the next
        // overwrites it.
        const std::filesystem::path path = folder / "good.bmp";
        // The marked pixels are both corners and two inner points, all inside even the 9 by 12
        // map.
        content::PlacementMap(path.string(), good.width, good.height,
                              {{0, 0, red}, {3, 4, green}, {good.width - 1, good.height - 1, blue}, {5, 2, red}},
                              good.bits);
        out.Add(Read(path));
    }
    std::filesystem::remove_all(folder);
    return out.Finish();
}
