// The program names no sound output or font library: they are opened when the first sound device
// opens and the first font is looked up and rendered, after the first frame. This binary links
// everything the game links, so a direct use creeping back in anywhere shows here.

#include "platform/audio/Device.h"
#include "render/fonts/qwFontBuilder.h"
#include "services/base/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(LibrariesOnFirstUse, SoundAndFontLibrariesAreOpenedByTheirFirstUse)
{
    for (const char* name : {"libopenal.so.1", "libfreetype.so.6", "libfontconfig.so.1"})
        ASSERT_FALSE(qw::IsLibraryLoaded(name)) << name << " is mapped before anything used it";

    audio::Device device;
    std::string error;
    ASSERT_TRUE(device.OpenLoopback(22050, error)) << error;
    EXPECT_TRUE(qw::IsLibraryLoaded("libopenal.so.1"));
    EXPECT_FALSE(qw::IsLibraryLoaded("libfontconfig.so.1"));

    std::string path;
    ASSERT_TRUE(MatchFontPattern("DejaVu Sans", path));
    EXPECT_TRUE(qw::IsLibraryLoaded("libfontconfig.so.1"));
    qwFontPage page;
    ASSERT_TRUE(RenderFontPage(path, 16, 0, 0, page));
    EXPECT_TRUE(qw::IsLibraryLoaded("libfreetype.so.6"));
    EXPECT_TRUE(page.placed['A' - 32]);
}

} // namespace
