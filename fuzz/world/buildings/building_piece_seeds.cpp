// Seeds of building_piece: the generated building pieces (walls, a single brick, the support post)
// and the hostile pieces of the content generator's bad set (thousands of face normals, none).

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

#include "tests/support/SeedWriter.h"
#include "tools/content/ModelBuilder.h"
#include "tools/content/WorldContent.h"

namespace {

std::string Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

int main(int argc, char** argv)
{
    bftest::SeedWriter out(argc, argv);
    for (const auto& [across, rows] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{4, 3}}) {
        content::ModelBuilder wall;
        content::BrickWall(wall, across, rows);
        out.Add(wall.Bytes());
    }
    content::ModelBuilder post;
    content::SupportPost(post);
    out.Add(post.Bytes());

    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("building_seeds_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    content::WriteHostileSet(folder.string());
    for (const std::string& name : content::HostileManifest())
        if (name.rfind("piece_", 0) == 0)
            out.Add(Read(folder / name));
    std::filesystem::remove_all(folder);
    return out.Finish();
}
