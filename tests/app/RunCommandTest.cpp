// The README's run command, short of opening the window: its own configure step gives the targets
// it builds, and those targets, built here, leave the game and a complete data tree behind.

#include "tests/app/Pictures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;

std::string SourceDir()
{
    const char* dir = std::getenv("BF_SOURCE_DIR");
    return dir ? dir : "";
}

std::string GameDir()
{
    const char* dir = std::getenv("BF_GAME_DIR");
    return dir ? dir : "";
}

// The run command in a scratch build folder: it configures a release build without tests and
// lists the build of its targets, which fails when a target or a rule of theirs is missing.
TEST(RunCommand, ConfiguresItsOwnBuildAndKnowsItsTargets)
{
    TempDir dir;
    const std::string command = "BF_RUN_BUILD_DIR='" + (dir.Path() / "build").string() + "' '" + SourceDir() +
                                "/tools/run.sh' --dry-run > '" + (dir.Path() / "log").string() + "' 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileText(dir.Path() / "log");
    const std::string log = ReadFileText(dir.Path() / "log");
    EXPECT_NE(log.find("make_content"), std::string::npos) << "the data tree is part of the run command's build";
    EXPECT_NE(log.find("make_fonts"), std::string::npos);
}

// The same targets in this build: the game and every file of the data tree the start-up reads.
TEST(RunCommand, BuildsTheGameAndTheDataTree)
{
    TempDir dir;
    const std::string command =
        "cmake --build '" BF_BINARY_DIR "' --target brickfall_all > '" + (dir.Path() / "log").string() + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileText(dir.Path() / "log");
    EXPECT_EQ(access(BRICKFALL_EXE, X_OK), 0);

    const fs::path game = GameDir();
    for (const char* font :
         {"fg_mcn12", "fg_mcn14", "fg_mcn16", "fg_dcn14", "fg_dcn16", "fg_d18", "fg_d20", "fg_d24", "fg_d26"})
        EXPECT_TRUE(fs::is_regular_file(game / (std::string(font) + ".qwff"))) << font;
    for (const char* file : {"UI/common/Loading_Tire.tga", "Data/Stations.xml", "Sounds/button_click.wav",
                             "Sounds/Music/Station1/Track1.ogg", "Sounds/Music/Station2/Track2.ogg"})
        EXPECT_TRUE(fs::is_regular_file(game / file)) << file;

    struct Splash
    {
        const char* file;
        int width;
        int height;
    };
    for (const Splash& s : {Splash{"UI/Penmark_splash.bmp", 512, 512}, Splash{"UI/BFlogo.bmp", 512, 512},
                            Splash{"UI/splash.bmp", 512, 256}}) {
        Picture picture;
        ASSERT_TRUE(LoadBmp(game / s.file, picture)) << s.file;
        EXPECT_EQ(picture.width, s.width) << s.file;
        EXPECT_EQ(picture.height, s.height) << s.file;
        EXPECT_EQ(picture.bitsPerPixel, 24) << s.file;
    }
}

} // namespace
} // namespace bftest
