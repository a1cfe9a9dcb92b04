#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/SoundFile.h"
#include "render/textures/qwTexture.h"
#include "render/textures/qwTextureCache.h"
#include "render/images/qwBmpImage.h"
#include "render/images/qwTgaImage.h"
#include "services/base/FileIterator.h"
#include "services/base/qwPath.h"
#include "services/sound/StationManager.h"
#include "tests/support/TempDir.h"
#include "tests/support/render/NullGraphics.h"

namespace {

namespace fs = std::filesystem;

// Runs the generator as the build does; its exit status, or -1 when it could not be started.
int RunContentTool(const std::string& folder)
{
    const char* tool = std::getenv("BF_MAKE_CONTENT");
    if (!tool)
        return -1;
    // fontconfig keeps its caches for the life of the process.
    const std::string command = "ASAN_OPTIONS=detect_leaks=0 '" + std::string(tool) + "' '" + folder + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

using Bgr = std::array<std::uint8_t, 3>;

// The tree is generated once, twice over, as a rebuild regenerates it over the old files, and
// read from inside it, as the game reads it from its working folder.
class MakeContentTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        dir_ = std::make_unique<bftest::TempDir>();
        firstRun_ = RunContentTool(dir_->Str());
        secondRun_ = RunContentTool(dir_->Str());
        otherDir_ = std::make_unique<bftest::TempDir>();
        otherRun_ = RunContentTool(otherDir_->Str());
    }
    static void TearDownTestSuite()
    {
        dir_.reset();
        otherDir_.reset();
    }

    void SetUp() override
    {
        ASSERT_EQ(firstRun_, 0);
        ASSERT_EQ(secondRun_, 0);
        cwd_ = std::make_unique<bftest::ScopedCurrentDir>(dir_->Path());
    }
    void TearDown() override { cwd_.reset(); }

    static Bgr Pixel(const qwBmpImage& image, std::uint32_t x, std::uint32_t y)
    {
        const std::uint8_t* p = image.GetPixels() + (std::size_t{y} * image.GetWidth() + x) * 3;
        return {p[0], p[1], p[2]};
    }

    static inline std::unique_ptr<bftest::TempDir> dir_, otherDir_;
    static inline int firstRun_ = -1, secondRun_ = -1, otherRun_ = -1;
    std::unique_ptr<bftest::ScopedCurrentDir> cwd_;
};

struct SplashCase
{
    const char* requested; // as the application asks for it
    const char* onDisk;
    std::uint32_t width, height;
};

const SplashCase kSplashes[] = {
    {"UI\\Penmark_splash.bmp", "UI/Penmark_splash.bmp", 512, 512},
    {"UI\\BFlogo.bmp", "UI/BFlogo.bmp", 512, 512},
    {"UI\\splash.bmp", "UI/splash.bmp", 512, 256},
};

// Each splash has its size and a plain field of its dominant colour around the centre, so a
// scaled, filtered picture of it still shows that colour in the middle; the three colours differ
// clearly, so a screenshot tells which one was shown.
TEST_F(MakeContentTest, SplashImagesHaveTheirSizesAndDistinctPlainCentres)
{
    std::vector<Bgr> centres;
    for (const SplashCase& splash : kSplashes) {
        SCOPED_TRACE(splash.requested);
        // Written with the letter case asked for, so no loose case matching is needed.
        EXPECT_TRUE(fs::is_regular_file(splash.onDisk));
        qwBmpImage image;
        ASSERT_TRUE(image.ReadFile(splash.requested));
        ASSERT_EQ(image.GetWidth(), splash.width);
        ASSERT_EQ(image.GetHeight(), splash.height);
        ASSERT_EQ(image.GetBitsPerPixel(), 24u);
        const std::uint32_t cx = splash.width / 2, cy = splash.height / 2;
        const Bgr centre = Pixel(image, cx, cy);
        for (std::uint32_t y = cy - 48; y < cy + 48; ++y)
            for (std::uint32_t x = cx - 96; x < cx + 96; ++x)
                ASSERT_EQ(Pixel(image, x, y), centre) << x << "," << y;
        // The title: the picture is not one flat colour.
        int differing = 0;
        for (std::uint32_t y = 0; y < splash.height; ++y)
            for (std::uint32_t x = 0; x < splash.width; ++x)
                differing += Pixel(image, x, y) != centre;
        EXPECT_GT(differing, 2000);
        centres.push_back(centre);
    }
    for (std::size_t a = 0; a < centres.size(); ++a)
        for (std::size_t b = a + 1; b < centres.size(); ++b) {
            int distance = 0;
            for (int c = 0; c < 3; ++c)
                distance = std::max(distance, std::abs(centres[a][c] - centres[b][c]));
            EXPECT_GT(distance, 60) << kSplashes[a].requested << " and " << kSplashes[b].requested;
        }
}

// The main menu's title: letters on the frame's own blue, which its edges keep so the picture does
// not show as a box; the tick box's ticked picture differs from the empty one by its tick.
TEST_F(MakeContentTest, TheMenuTitleSitsOnTheFramesBlueAndTheTickShows)
{
    qwBmpImage title;
    ASSERT_TRUE(title.ReadFile("UI/common/title.bmp"));
    ASSERT_EQ(title.GetWidth(), 420u);
    ASSERT_EQ(title.GetHeight(), 100u);
    const Bgr blue{128, 64, 32};
    int letters = 0;
    for (std::uint32_t y = 0; y < 100; ++y)
        for (std::uint32_t x = 0; x < 420; ++x) {
            if (x == 0 || y == 0 || x == 419 || y == 99) {
                ASSERT_EQ(Pixel(title, x, y), blue) << x << "," << y;
            }
            letters += Pixel(title, x, y) != blue;
        }
    EXPECT_GT(letters, 3000);

    qwBmpImage empty, ticked;
    ASSERT_TRUE(empty.ReadFile("UI/UI_CheckBox_N.bmp"));
    ASSERT_TRUE(ticked.ReadFile("UI/UI_CheckBox_C.bmp"));
    int tick = 0;
    for (std::uint32_t y = 0; y < 20; ++y)
        for (std::uint32_t x = 0; x < 20; ++x)
            tick += Pixel(empty, x, y) != Pixel(ticked, x, y);
    EXPECT_GT(tick, 30);
}

TEST_F(MakeContentTest, LoadingTireIsAnImageWithAlphaAroundIt)
{
    EXPECT_TRUE(fs::is_regular_file("UI/common/Loading_Tire.tga"));
    qwTgaImage tire;
    ASSERT_TRUE(tire.ReadFile("UI/common/Loading_Tire.tga"));
    ASSERT_EQ(tire.GetWidth(), 128u);
    ASSERT_EQ(tire.GetHeight(), 128u);
    ASSERT_EQ(tire.GetBitsPerPixel(), 32u);
    EXPECT_EQ(tire.GetAlphaBits(), 8u);
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return tire.GetPixels()[(y * 128 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(127, 127), 0);
    EXPECT_EQ(alpha(64, 64), 255);
    EXPECT_EQ(alpha(64, 10), 255); // the rubber
}

// The OGG tracks of a music folder, found the way the sound manager builds its playlist; each must
// decode whole and last a few seconds.
int PlayableTracks(const std::string& folder)
{
    int tracks = 0;
    for (FileIterator it(folder + "\\*.ogg"); !it.AtEnd(); ++it) {
        const std::string track = folder + "\\" + *it;
        SCOPED_TRACE(track);
        audio::StreamDecoder decoder;
        std::string error;
        // The audio device resolves the name before it opens the file.
        if (!decoder.Open(qw::ResolvePath(track), error)) {
            ADD_FAILURE() << error;
            continue;
        }
        std::vector<std::int16_t> samples(4096 * static_cast<std::size_t>(decoder.Channels()));
        std::size_t frames = 0;
        while (const std::size_t n = decoder.Read(samples.data(), 4096))
            frames += n;
        EXPECT_FALSE(decoder.Failed()) << decoder.Error();
        const double seconds = static_cast<double>(frames) / decoder.Rate();
        EXPECT_GT(seconds, 1.0);
        EXPECT_LT(seconds, 10.0);
        ++tracks;
    }
    return tracks;
}

// The stations load as the application loads them, and each folder holds tracks the music player
// can decode, found the way the sound manager builds its playlist.
TEST_F(MakeContentTest, StationsListFoldersOfPlayableTracks)
{
    EXPECT_TRUE(fs::is_regular_file("Data/Stations.xml"));
    StationManager stations;
    stations.Load("Data/Stations.xml");
    ASSERT_EQ(stations.GetStations().size(), 5u);
    std::set<std::string> folders, frequencies;
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(stations.GetStations()[i].preset, static_cast<int>(i) + 1);
        folders.insert(stations.GetStations()[i].folder);
        frequencies.insert(stations.GetStations()[i].frequency);
    }
    EXPECT_EQ(stations.GetCurrentDirectory(), stations.GetStations()[0].folder);
    EXPECT_EQ(folders.size(), 5u);
    EXPECT_EQ(frequencies.size(), 5u);
    for (const StationManager::Station& station : stations.GetStations()) {
        SCOPED_TRACE(station.folder);
        EXPECT_FALSE(station.frequency.empty());
        const int tracks = PlayableTracks(station.folder);
        EXPECT_GE(tracks, 1);
        EXPECT_NE(station.frequency.find(" FM"), std::string::npos);
    }
}

TEST_F(MakeContentTest, TheMenusMusicFolderHoldsTwoPlayableTracks)
{
    EXPECT_EQ(PlayableTracks("Sounds\\Music\\Interface"), 2);
}

TEST_F(MakeContentTest, ClickSoundIsAShortWave)
{
    EXPECT_TRUE(fs::is_regular_file("Sounds/button_click.wav"));
    audio::Pcm pcm;
    std::string error;
    ASSERT_TRUE(audio::DecodeWavFile(qw::ResolvePath("Sounds\\button_click.wav"), pcm, error)) << error;
    EXPECT_EQ(pcm.channels, 1);
    EXPECT_GT(pcm.Frames(), 0u);
    EXPECT_LT(static_cast<double>(pcm.Frames()) / pcm.rate, 0.5);
}

// Every preview and the result page's thumbs: 24-bit BMPs of their sizes the game's reader takes,
// no two alike, and the same bytes from a run into another folder.
TEST_F(MakeContentTest, PreviewsAndThumbsHaveTheirSizesAndTheSameBytesEveryRun)
{
    ASSERT_EQ(otherRun_, 0);
    struct Picture
    {
        std::string path;
        std::uint32_t width, height;
    };
    std::vector<Picture> pictures = {{"UI/career/thumbs_up.bmp", 128, 128}, {"UI/career/thumbs_down.bmp", 128, 128}};
    for (int id = 1; id <= 4; ++id)
        pictures.push_back({"Resources/Previews/jobsite_" + std::to_string(id) + ".bmp", 320, 240});
    for (int id = 1; id <= 15; ++id)
        pictures.push_back({"Resources/Previews/mission_" + std::to_string(id) + ".bmp", 256, 128});
    std::set<std::string> contents;
    for (const Picture& picture : pictures) {
        SCOPED_TRACE(picture.path);
        qwBmpImage image;
        ASSERT_TRUE(image.ReadFile(picture.path));
        EXPECT_EQ(image.GetWidth(), picture.width);
        EXPECT_EQ(image.GetHeight(), picture.height);
        EXPECT_EQ(image.GetBitsPerPixel(), 24u);
        const std::string bytes = bftest::ReadFileText(picture.path);
        EXPECT_EQ(bytes, bftest::ReadFileText(otherDir_->Path() / picture.path));
        contents.insert(bytes);
    }
    EXPECT_EQ(contents.size(), pictures.size());
}

// The game's own sounds and voice-overs: short mono 16-bit PCM waves, no two alike, the same every
// run.
TEST_F(MakeContentTest, GameSoundsAreShortDistinctPcmWaves)
{
    std::vector<std::string> files = {"Sounds\\garage.wav", "Sounds/Special/special_start.wav"};
    for (const std::pair<const char*, int>& group :
         {std::pair{"Praise1", 11}, std::pair{"Screwup1", 11}, std::pair{"Screwup4", 9}, std::pair{"Screwup7", 7},
          std::pair{"Screwup10", 6}})
        for (int n = 1; n <= group.second; ++n)
            files.push_back("Sounds/Voiceovers/SupervisorComments/" + std::string(group.first) + "/" + group.first +
                            "-" + std::to_string(n) + ".wav");
    for (const char* side : {"RadioInPlayer", "RadioInSupervisor"})
        for (int i = 0; i < 3; ++i)
            files.push_back("Sounds\\Voiceovers\\" + std::string(side) + "\\" + side + std::to_string(i) + ".wav");
    ASSERT_EQ(files.size(), 2u + 44u + 6u);
    std::set<std::string> contents;
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::string path = qw::ResolvePath(file);
        const std::string bytes = bftest::ReadFileText(path);
        ASSERT_GT(bytes.size(), 44u);
        // The format chunk: PCM, one channel, 16 bits.
        EXPECT_EQ(bytes.substr(0, 4), "RIFF");
        EXPECT_EQ(bytes[20], 1);
        EXPECT_EQ(bytes[22], 1);
        EXPECT_EQ(bytes[34], 16);
        audio::Pcm pcm;
        std::string error;
        ASSERT_TRUE(audio::DecodeWavFile(path, pcm, error)) << error;
        const double seconds = static_cast<double>(pcm.Frames()) / pcm.rate;
        EXPECT_GT(seconds, 0.2);
        EXPECT_LT(seconds, 3.0);
        EXPECT_EQ(bytes, bftest::ReadFileText(otherDir_->Path() / fs::path(path).lexically_relative(".")));
        contents.insert(bytes);
    }
    EXPECT_EQ(contents.size(), files.size());
}

struct GuiAsset
{
    const char* path;
    std::uint32_t width, height, bits;
};

std::vector<GuiAsset> GuiAssets()
{
    std::vector<GuiAsset> assets = {{"Cursor.tga", 32, 32, 32},
                                    {"UI/UI_ScrollSlider_N.bmp", 16, 24, 24},
                                    {"UI/UI_ScrollHSlider_N.bmp", 24, 16, 24},
                                    {"UI/UI_ScrollBack.bmp", 16, 16, 24},
                                    {"UI/UI_ScrollHBack.bmp", 16, 16, 24},
                                    {"UI/Icon_Plus.tga", 9, 9, 32},
                                    {"UI/Icon_Minus.tga", 9, 9, 32},
                                    {"UI/UI_CheckBox_N.bmp", 20, 20, 24},
                                    {"UI/UI_CheckBox_R.bmp", 20, 20, 24},
                                    {"UI/UI_CheckBox_C.bmp", 20, 20, 24},
                                    {"UI/UI_CheckBox_D.bmp", 20, 20, 24}};
    static std::vector<std::string> arrows;
    if (arrows.empty())
        for (const char* arrow : {"Up", "Down", "Left", "Right"})
            for (const char* state : {"N", "R", "C"})
                arrows.push_back(std::string("UI/UI_Scroll") + arrow + "Arrow_" + state + ".bmp");
    for (const std::string& arrow : arrows)
        assets.push_back({arrow.c_str(), 16, 16, 24});
    return assets;
}

// The pictures the GUI loads by fixed name, each with its size and form, and nothing else beside
// the splash images and the menus', display's, result page's, career's and free play's layout
// folders; a run into another
// folder writes the same bytes.
TEST_F(MakeContentTest, GuiPicturesHaveTheirNamesSizesAndFormsAndTheSameBytesEveryRun)
{
    ASSERT_EQ(otherRun_, 0);
    std::set<std::string> expected = {"UI/Penmark_splash.bmp", "UI/BFlogo.bmp", "UI/splash.bmp", "UI/common",
                                      "UI/DebugWindow.qwb",    "UI/Hud",        "UI/career",     "UI/freeplay"};
    for (const GuiAsset& asset : GuiAssets()) {
        SCOPED_TRACE(asset.path);
        ASSERT_TRUE(fs::is_regular_file(asset.path));
        expected.insert(asset.path);
        std::uint32_t width = 0, height = 0, bits = 0;
        if (fs::path(asset.path).extension() == ".tga") {
            qwTgaImage image;
            ASSERT_TRUE(image.ReadFile(asset.path));
            width = image.GetWidth();
            height = image.GetHeight();
            bits = image.GetBitsPerPixel();
            EXPECT_EQ(image.GetAlphaBits(), 8u);
        } else {
            qwBmpImage image;
            ASSERT_TRUE(image.ReadFile(asset.path));
            width = image.GetWidth();
            height = image.GetHeight();
            bits = image.GetBitsPerPixel();
        }
        EXPECT_EQ(width, asset.width);
        EXPECT_EQ(height, asset.height);
        EXPECT_EQ(bits, asset.bits);
        EXPECT_EQ(bftest::ReadFileText(asset.path), bftest::ReadFileText(otherDir_->Path() / asset.path));
    }
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator("UI"))
        written.insert("UI/" + entry.path().filename().string());
    expected.erase("Cursor.tga");
    EXPECT_EQ(written, expected);
}

TEST_F(MakeContentTest, GuiPicturesLoadThroughTheTextureCacheWithTheirSizes)
{
    ASSERT_NE(bftest::NullGraphicsManager(), nullptr);
    for (const GuiAsset& asset : GuiAssets()) {
        SCOPED_TRACE(asset.path);
        qwTexture* texture = qwTextureCache::GetTexture(asset.path, false);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetWidth(), asset.width);
        EXPECT_EQ(texture->GetHeight(), asset.height);
        qwTextureCache::ReleaseTexture(texture);
    }
}

// The pointer's tip is the hotspot's pixel; around the arrow the picture is clear.
TEST_F(MakeContentTest, TheCursorIsOpaqueAtItsTipAndClearAroundTheArrow)
{
    qwTgaImage cursor;
    ASSERT_TRUE(cursor.ReadFile("Cursor.tga"));
    const auto alpha = [&](std::uint32_t x, std::uint32_t y) { return cursor.GetPixels()[(y * 32 + x) * 4 + 3]; };
    EXPECT_EQ(alpha(0, 0), 255);
    EXPECT_EQ(alpha(1, 0), 0);
    EXPECT_EQ(alpha(0, 10), 255);
    EXPECT_EQ(alpha(3, 10), 255);
    for (const auto& [x, y] : {std::pair{31u, 0u}, {31u, 31u}, {0u, 31u}, {20u, 5u}, {15u, 30u}})
        EXPECT_EQ(alpha(x, y), 0) << x << "," << y;
    int opaque = 0;
    for (std::uint32_t y = 0; y < 32; ++y)
        for (std::uint32_t x = 0; x < 32; ++x)
            opaque += alpha(x, y) == 255;
    EXPECT_GT(opaque, 150);
    EXPECT_LT(opaque, 32 * 32 / 2);
}

// A folder that cannot be made fails the build step instead of leaving a tree with holes.
TEST(MakeContentFailure, UnwritableFolderFails)
{
    bftest::TempDir dir;
    const std::string notAFolder = dir.Write("file", "x").string();
    EXPECT_NE(RunContentTool(notAFolder), 0);
}

} // namespace
