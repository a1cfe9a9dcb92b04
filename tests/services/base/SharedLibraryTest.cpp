#include "services/base/SharedLibrary.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// zlib: on every machine that builds the game, and linked into nothing this test links.
constexpr const char* kZlib = "libz.so.1";

using ZlibVersionFn = const char* (*)();
using CompressBoundFn = unsigned long (*)(unsigned long);

qw::SharedLibrary& Zlib()
{
    // The first name is missing on purpose: the next one is tried.
    static qw::SharedLibrary library({"libbrickfall-absent.so.9", kZlib}, {"zlibVersion", "compressBound"});
    return library;
}

qw::SharedLibrary& Absent()
{
    static qw::SharedLibrary library({"libbrickfall-absent.so.9", "libbrickfall-absent.so"}, {"zlibVersion"});
    return library;
}

qw::SharedLibrary& WithoutAnEntry()
{
    static qw::SharedLibrary library({kZlib}, {"zlibVersion", "brickfallNoSuchEntry"});
    return library;
}

TEST(SharedLibrary, OpensOnTheFirstCallThroughTheNextNameThatExists)
{
    if (qw::IsLibraryLoaded(kZlib))
        GTEST_SKIP() << kZlib << " was mapped before this test; nothing to see opening";
    EXPECT_FALSE(Zlib().IsOpen());
    EXPECT_FALSE(qw::IsLibraryLoaded(kZlib));

    constexpr qw::LibraryCall<ZlibVersionFn, &Zlib, 0> zlibVersion{};
    constexpr qw::LibraryCall<CompressBoundFn, &Zlib, 1> compressBound{};
    const std::string version = zlibVersion();
    EXPECT_EQ(version.substr(0, 2), "1.");
    EXPECT_GE(compressBound(1000), 1000u);
    EXPECT_TRUE(Zlib().IsOpen());
    EXPECT_TRUE(qw::IsLibraryLoaded(kZlib));
    EXPECT_EQ(Zlib().Error(), "");
}

TEST(SharedLibrary, AMissingLibraryNamesEveryFileTriedAndCallsAnswerNothing)
{
    EXPECT_FALSE(Absent().Open());
    EXPECT_FALSE(Absent().Open()); // tried once, answered the same way again
    const std::string error = Absent().Error();
    EXPECT_NE(error.find("libbrickfall-absent.so.9"), std::string::npos) << error;
    EXPECT_NE(error.find("libbrickfall-absent.so:"), std::string::npos) << error;
    EXPECT_EQ(Absent().Entry(0), nullptr);

    constexpr qw::LibraryCall<ZlibVersionFn, &Absent, 0> zlibVersion{};
    EXPECT_EQ(zlibVersion(), nullptr);
    constexpr qw::LibraryCall<void (*)(int), &Absent, 0> nothing{};
    nothing(1); // a void call through a missing library does nothing
}

TEST(SharedLibrary, ALibraryWithoutAnEntryPointIsNotOpen)
{
    EXPECT_FALSE(WithoutAnEntry().Open());
    EXPECT_NE(WithoutAnEntry().Error().find("brickfallNoSuchEntry"), std::string::npos) << WithoutAnEntry().Error();
    // No entry is handed out, not even the ones that were found.
    EXPECT_EQ(WithoutAnEntry().Entry(0), nullptr);
    EXPECT_EQ(WithoutAnEntry().Entry(7), nullptr);
}

TEST(SharedLibrary, LoadedLibrariesAreFoundByFileName)
{
    EXPECT_TRUE(qw::IsLibraryLoaded("libc.so.6"));
    EXPECT_FALSE(qw::IsLibraryLoaded("libc.so"));
    EXPECT_FALSE(qw::IsLibraryLoaded(""));
}

} // namespace
