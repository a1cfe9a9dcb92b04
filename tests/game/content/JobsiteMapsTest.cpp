// The shipped jobsites' maps as the generated game folder holds them: their sizes and depths, the
// strip ahead of the start point flat and empty, the places the jobs use flat, and the dig map
// lower than the ground exactly where digging is meant to go.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "render/images/qwBmpImage.h"
#include "tools/content/ContentJobsites.h"

namespace {

using content::JobsiteMaps;
using content::kJobsiteFlatLevel;
using content::kJobsiteMapSize;

// Column c lies at c * kStep metres, which puts column 0 at 0 m and the last column at 256 m.
constexpr double kStep = 256.0 / (kJobsiteMapSize - 1);

struct Map
{
    qwBmpImage image;
    // One byte per pixel, for the 8-bit maps only.
    int At(int column, int row) const { return image.GetPixels()[std::size_t(row) * kJobsiteMapSize + column]; }
    bool Marked(int column, int row) const
    {
        // Three bytes per pixel, for the 24-bit maps; any nonzero channel counts as marked.
        const std::uint8_t* p = image.GetPixels() + (std::size_t(row) * kJobsiteMapSize + column) * 3;
        return p[0] || p[1] || p[2];
    }
};

// A failed ASSERT only leaves this helper, which is why every caller wraps it in
// ASSERT_NO_FATAL_FAILURE.
void Read(const JobsiteMaps& site, const char* file, Map& map, std::uint32_t side, std::uint32_t bits)
{
    const std::filesystem::path path =
        std::filesystem::path(std::getenv("BF_GAME_DIR")) / "Resources/Levels" / site.folder / file;
    ASSERT_TRUE(map.image.ReadFile(path.string())) << path;
    ASSERT_EQ(map.image.GetWidth(), side) << file;
    ASSERT_EQ(map.image.GetHeight(), side) << file;
    ASSERT_EQ(map.image.GetBitsPerPixel(), bits) << file;
}

bool InRect(const content::SiteRect& r, double x, double z)
{
    // Both bounds are inclusive, so a sample lying exactly on a rectangle's border counts as
    // inside.
    return x >= r.x0 && x <= r.x1 && z >= r.z0 && z <= r.z1;
}

class JobsiteMapsTest : public ::testing::TestWithParam<int>
{
protected:
    // The parameter indexes the shipped list; Range(0, 4) covers its four sites.
    const JobsiteMaps& Site() const { return content::ShippedJobsites()[std::size_t(GetParam())]; }
};

TEST_P(JobsiteMapsTest, TheStripIsFlatAndEmptyAndDiggingOnlyWhereMeant)
{
    const JobsiteMaps& site = Site();
    Map height, dig, lod, colour, props, trees;
    ASSERT_NO_FATAL_FAILURE(Read(site, "height.bmp", height, kJobsiteMapSize, 8));
    ASSERT_NO_FATAL_FAILURE(Read(site, "dig.bmp", dig, kJobsiteMapSize, 8));
    ASSERT_NO_FATAL_FAILURE(Read(site, "forcelod.bmp", lod, kJobsiteMapSize, 8));
    // The colour map is checked only for its 512 square size and 24 bits, and is never sampled.
    ASSERT_NO_FATAL_FAILURE(Read(site, "colour.bmp", colour, 512, 24));
    ASSERT_NO_FATAL_FAILURE(Read(site, "props.bmp", props, kJobsiteMapSize, 24));
    ASSERT_NO_FATAL_FAILURE(Read(site, "trees.bmp", trees, kJobsiteMapSize, 24));
    int strip = 0, dug = 0, placed = 0, rolling = 0;
    for (int row = 0; row < kJobsiteMapSize; ++row)
        for (int column = 0; column < kJobsiteMapSize; ++column) {
            const double x = column * kStep, z = row * kStep;
            const int ground = height.At(column, row);
            // Any cell off the flat level counts; at least one must exist.
            rolling += ground != kJobsiteFlatLevel;
            // Inside the strip, the ground must be flat and carry neither a prop nor a tree.
            if (InRect(content::kJobsiteStrip, x, z)) {
                ++strip;
                EXPECT_EQ(ground, kJobsiteFlatLevel) << x << ", " << z;
                EXPECT_FALSE(props.Marked(column, row)) << "a prop in the strip at " << x << ", " << z;
                EXPECT_FALSE(trees.Marked(column, row)) << "a tree in the strip at " << x << ", " << z;
            }
            bool digArea = false;
            for (const content::SiteRect& r : site.digs)
                digArea = digArea || InRect(r, x, z);
            dug += digArea;
            // The dig map must lie exactly kDigDepthLevels under the height map inside a dig area,
            // and match it everywhere else.
            EXPECT_EQ(dig.At(column, row), digArea ? ground - content::kDigDepthLevels : ground) << x << ", " << z;
            // Each marked pixel is one prop or tree, so the sum must equal the listed count.
            placed += props.Marked(column, row) + trees.Marked(column, row);
        }
    // The strip covers a fixed 1122 samples on every site.
    EXPECT_EQ(strip, 17 * 66);
    // Digging appears only when the site lists dig rectangles.
    EXPECT_EQ(dug > 0, !site.digs.empty());
    // Every prop and tree has a pixel of its own, and the ground rolls somewhere.
    EXPECT_EQ(placed, int(site.props.size() + site.trees.size()));
    EXPECT_GT(rolling, 0);
}

// Cases are named by site folder.
INSTANTIATE_TEST_SUITE_P(Shipped, JobsiteMapsTest, ::testing::Range(0, 4),
                         [](const auto& info) { return content::ShippedJobsites()[std::size_t(info.param)].folder; });

// The places the jobs build on lie flat at the start height.
TEST(JobsiteMaps, TheJobsPlacesAreFlat)
{
    const struct
    {
        int site;
        double x, z;
    } places[] = {{1, 60, 90},   {1, 90, 120}, {1, 166, 90}, {1, 196, 120}, {1, 181, 150},
                  {2, 70, 120},  {2, 64, 114}, {2, 76, 126}, {2, 190, 120}, {2, 184, 114},
                  {2, 196, 126}, {3, 80, 100}, {3, 76, 96},  {3, 84, 104},  {0, 128, 48}};
    for (const auto& place : places) {
        const JobsiteMaps& site = content::ShippedJobsites()[std::size_t(place.site)];
        SCOPED_TRACE(std::string(site.folder) + " " + std::to_string(place.x) + ", " + std::to_string(place.z));
        Map height;
        ASSERT_NO_FATAL_FAILURE(Read(site, "height.bmp", height, kJobsiteMapSize, 8));
        // A 3 by 3 grid of samples 4 m apart; adding 0.5 before truncating rounds each sample to
        // the nearest column and row.
        for (const double dx : {-4.0, 0.0, 4.0})
            for (const double dz : {-4.0, 0.0, 4.0})
                EXPECT_EQ(height.At(int((place.x + dx) / kStep + 0.5), int((place.z + dz) / kStep + 0.5)),
                          kJobsiteFlatLevel);
    }
}

} // namespace
