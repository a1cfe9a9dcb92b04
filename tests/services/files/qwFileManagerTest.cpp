#include "services/files/qwFileManager.h"
#include "services/base/qwDiagnostics.h"
#include "services/files/CFLPackHandler.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/files/CFLWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <map>

namespace {

using bftest::CFLWriter;

// Every test runs in a fresh working folder with a fresh file manager, as after start-up.
class FileManagerTest : public ::testing::Test
{
protected:
    // Resets the extra folder and its switch to empty and off before fetching the manager; the
    // search tests call Configure again with their own values.
    void SetUp() override
    {
        Configure("", 0);
        fm = qwFileManager::GetInstance();
    }
    // Deleting the instance is what makes the next GetInstance build an empty manager, as
    // ShutDownManagerIsReplacedByAnEmptyOne checks.
    void TearDown() override { delete qwFileManager::GetInstance(); }

    static void Configure(std::string_view extraFolder, int extraSwitch)
    {
        // No registry values exist in the test environment, so the install folders fall back to
        // ".\\" (see NoRegistryAndNoOpticalDrives).
        qwFileManager::Configure("SOFTWARE\\Quillon Works\\Brickfall", "INSTALLTYPE", "FULLINSTALLPATH",
                                 "MINIMALINSTALLPATH", extraFolder, extraSwitch);
    }

    // The whole stream, or "<none>" when its first read fails.
    std::string Read(std::string_view name, bool binary = true)
    {
        qwManagedStream s = fm->Open(name, binary);
        std::istream& in = s.GetStream();
        if (in.peek() == std::char_traits<char>::eof())
            return "<none>";
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Writes the archive into the working folder and mounts it by its relative name, so mounting
    // resolves the name through the working folder.
    void Mount(const CFLWriter& w, const std::string& file = "data.cfz")
    {
        ASSERT_TRUE(w.WriteFile((dir.Path() / file).string()));
        ASSERT_TRUE(fm->MountArchive(file));
    }

    bftest::TempDir dir;
    // Declared after dir, so the temporary folder exists before it becomes the working folder.
    // Members are destroyed in reverse order, so the previous working folder is restored before
    // the temporary one is removed.
    bftest::ScopedCurrentDir cwd{dir.Path()};
    qwFileManager* fm = nullptr;
};

// A zlib-packed entry (filter 1) is served instead of the disk file of the same name, and its CR
// LF survives a binary read unchanged.
TEST_F(FileManagerTest, PackedEntryWinsOverDiskFile)
{
    const std::string content = std::string(4000, 'm') + "\r\n\x00\xff tail";
    Mount(CFLWriter().Add("common\\main.qwb", content, 1).Add("readme.txt", "stored", 0));
    dir.Write("common/main.qwb", "disk copy");
    EXPECT_EQ(Read("common\\main.qwb"), content);
    EXPECT_EQ(Read("readme.txt"), "stored");
    // Archive names are exact: another spelling goes to the disk.
    EXPECT_EQ(Read("common/main.qwb"), "disk copy");
}

// The archive mounted later wins for a shared name, and listing by the prefix "UI\\" and the
// suffix ".bmp" reports that name once.
TEST_F(FileManagerTest, LaterArchiveWinsAndListsTheNameOnce)
{
    Mount(CFLWriter().Add("UI\\splash.bmp", "first"), "one.cfz");
    Mount(CFLWriter().Add("UI\\splash.bmp", "second", 0), "two.cfz");
    EXPECT_EQ(Read("UI\\splash.bmp"), "second");
    EXPECT_EQ(fm->GetPackHandler().list("UI\\", ".bmp"), std::vector<std::string>{"UI\\splash.bmp"});
}

// Archive lookup is case-sensitive, so "ui\\" misses the packed "UI\\" entry. The disk lookup then
// finds "UI/splash.bmp" in spite of the case and separator differences.
TEST_F(FileManagerTest, PackedNameDifferingInCaseFallsToDisk)
{
    Mount(CFLWriter().Add("UI\\splash.bmp", "packed"));
    EXPECT_EQ(Read("ui\\splash.bmp"), "<none>");
    dir.Write("UI/splash.bmp", "disk");
    EXPECT_EQ(Read("ui\\splash.bmp"), "disk");
}

TEST_F(FileManagerTest, MountsFolderArchivesInCaseInsensitiveOrder)
{
    // Written b first so the folder's own order would favour A.
    ASSERT_TRUE(CFLWriter().Add("same.txt", "from b").WriteFile((dir.Path() / "b.cfz").string()));
    ASSERT_TRUE(CFLWriter().Add("same.txt", "from A").WriteFile((dir.Path() / "A.CFZ").string()));
    dir.Write("notes.txt", "not an archive");
    // notes.txt is not counted. "A.CFZ" sorts before "b.cfz" regardless of case, so b mounts last
    // and its entry wins.
    EXPECT_EQ(fm->MountArchives(""), 2);
    EXPECT_EQ(Read("same.txt"), "from b");
}

TEST_F(FileManagerTest, UnreadableMembersFallThroughToDisk)
{
    CFLWriter w;
    // nofilter.txt and gone.txt name filter 2, which has no registered filter; cut.txt is stored
    // (filter 0) and later loses its bytes when the archive file is shortened.
    w.Add("nofilter.txt", "packed", 2).Add("cut.txt", std::string(2000, 'c'), 0).Add("gone.txt", "packed", 2);
    Mount(w);
    dir.Write("nofilter.txt", "disk");
    dir.Write("cut.txt", "disk cut");
    EXPECT_EQ(Read("nofilter.txt"), "disk");
    // With no disk copy, an unreadable member gives a stream that fails at once.
    EXPECT_EQ(Read("gone.txt"), "<none>");

    // The archive shrinks after it was mounted: the short member read fails the member.
    std::filesystem::resize_file(dir.Path() / "data.cfz", 12 + 4 + 100);
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Read("cut.txt"), "disk cut");
    // The diagnostic for the failed member read names the member.
    EXPECT_NE(capture.output.find("cut.txt"), std::string::npos);
}

// The archive follows 1000 bytes of other data in a file named game.bin, and both a stored and a
// zlib member still read back whole.
TEST_F(FileManagerTest, AppendedArchiveMountsFromDisk)
{
    CFLWriter w;
    w.appended = true;
    w.prefix.assign(1000, 'x');
    w.Add("a.txt", "alpha", 0).Add("b\\c.txt", std::string(300, 'b'), 1);
    Mount(w, "game.bin");
    EXPECT_EQ(Read("a.txt"), "alpha");
    EXPECT_EQ(Read("b\\c.txt"), std::string(300, 'b'));
}

struct SearchCase
{
    const char* label;
    // Paths use '/' and may differ in case from the looked-up name, which also tests the disk
    // resolver.
    std::map<std::string, std::string> files; // on disk, relative to the working folder
    bool extraSwitch;
    const char* expected;
};

class FileManagerSearch : public FileManagerTest, public ::testing::WithParamInterface<SearchCase>
{
};

// The cases below fix the order: the name itself (case resolved), then its file part in the
// working folder (which is also the install folder), then each search folder with the whole name,
// then the extra folder with the file part only, and only when the switch is on.
TEST_P(FileManagerSearch, FirstLocationPresentWins)
{
    // Used as given, like the install folders: no separator is added.
    Configure("extra\\", GetParam().extraSwitch ? 1 : 0);
    for (const auto& [path, content] : GetParam().files)
        dir.Write(path, content);
    fm->AddSearchPath("UI");
    // A search path without a trailing separator is stored with "\\" appended.
    EXPECT_EQ(fm->GetSearchPaths(), std::vector<std::string>{"UI\\"});
    EXPECT_EQ(Read("common\\main.qwb"), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Locations, FileManagerSearch,
    ::testing::Values(
        SearchCase{"NameItself",
                   {{"common/main.qwb", "name"}, {"main.qwb", "part"}, {"ui/Common/main.qwb", "search"}},
                   true,
                   "name"},
        SearchCase{"NameThroughResolver", {{"Common/MAIN.qwb", "name"}, {"main.qwb", "part"}}, true, "name"},
        // The working folder is also the install folder (".\"): the file part there comes next.
        SearchCase{"FilePartInWorkingFolder", {{"main.qwb", "part"}, {"ui/Common/main.qwb", "search"}}, true, "part"},
        SearchCase{"SearchFolderWithWholeName",
                   {{"ui/Common/main.qwb", "search"}, {"extra/main.qwb", "extra"}},
                   true,
                   "search"},
        // A search folder gets the whole name, the extra folder only the file part.
        SearchCase{"ExtraFolderWithFilePart",
                   {{"ui/main.qwb", "no"}, {"extra/common/main.qwb", "no"}, {"extra/main.qwb", "extra"}},
                   true,
                   "extra"},
        SearchCase{"ExtraFolderSwitchedOff", {{"extra/main.qwb", "extra"}}, false, "<none>"},
        SearchCase{"Nowhere", {}, true, "<none>"}),
    [](const auto& info) { return std::string(info.param.label); });

// Paths already ending in '\\' or '/' are stored as given, and duplicates are kept.
// RemoveSearchPath is case-sensitive, so "ui" removes nothing, while "UI" removes both "UI\\"
// entries. "Maps" normalises to "Maps\\", so it does not match the stored "Maps/".
TEST_F(FileManagerTest, SearchListEdits)
{
    fm->AddSearchPath("UI");
    fm->AddSearchPath("UI\\");
    fm->AddSearchPath("Maps/");
    EXPECT_EQ(fm->GetSearchPaths(), (std::vector<std::string>{"UI\\", "UI\\", "Maps/"}));
    fm->RemoveSearchPath("ui");
    EXPECT_EQ(fm->GetSearchPaths().size(), 3u);
    fm->RemoveSearchPath("UI");
    EXPECT_EQ(fm->GetSearchPaths(), std::vector<std::string>{"Maps/"});
    fm->RemoveSearchPath("Maps");
    EXPECT_EQ(fm->GetSearchPaths().size(), 1u) << "\"Maps\" is stored as \"Maps\\\", not \"Maps/\"";

    fm->AddSearchPath("Resources/Crane/Maps");
    EXPECT_EQ(fm->GetSearchPaths().back(), "Resources/Crane/Maps\\");
    // Disk case differs from the search path and from the name, and the file is still found
    // through the search folder until that folder is removed.
    dir.Write("resources/crane/maps/Tex.bmp", "texture");
    EXPECT_EQ(Read("tex.bmp"), "texture");
    fm->RemoveSearchPath("Resources/Crane/Maps");
    EXPECT_EQ(Read("tex.bmp"), "<none>");
}

// RemoveOneSearchPath removes only the last equal entry: from [T/Maps\\, Other\\, T/Maps\\] it
// leaves the first T/Maps\\. An absent path changes nothing.
TEST_F(FileManagerTest, RemovingOneEntryLeavesAnEarlierEqualOne)
{
    fm->AddSearchPath("T/Maps");
    fm->AddSearchPath("Other");
    fm->AddSearchPath("T/Maps");
    fm->RemoveOneSearchPath("T/Maps");
    EXPECT_EQ(fm->GetSearchPaths(), (std::vector<std::string>{"T/Maps\\", "Other\\"}));
    fm->RemoveOneSearchPath("Absent");
    fm->RemoveOneSearchPath("T/Maps");
    EXPECT_EQ(fm->GetSearchPaths(), std::vector<std::string>{"Other\\"});
}

struct SplitCase
{
    const char* name;
    const char* filePart;
};

class FilePartTest : public ::testing::TestWithParam<SplitCase>
{
};

// The file part starts after the last '/' or '\\'. A name ending in a separator, such as
// "common\\", comes back whole rather than empty, and "" gives "".
TEST_P(FilePartTest, SplitsAtTheLastSeparator)
{
    EXPECT_EQ(qwFileManager::FilePart(GetParam().name), GetParam().filePart);
}

INSTANTIATE_TEST_SUITE_P(Names, FilePartTest,
                         ::testing::Values(SplitCase{"common/main.qwb", "main.qwb"},
                                           SplitCase{"common\\main.qwb", "main.qwb"}, SplitCase{"a\\b/c.tga", "c.tga"},
                                           SplitCase{"common\\", "common\\"}, SplitCase{"main.qwb", "main.qwb"},
                                           SplitCase{"", ""}));

struct StreamCase
{
    const char* label;
    bool packed;
    bool binary;
};

class FileManagerStreams : public FileManagerTest, public ::testing::WithParamInterface<StreamCase>
{
};

// In text mode only CR LF pairs become LF: a lone CR, the "\r\r" pair and the final CR stay, and
// binary mode returns every byte unchanged, for packed and disk files alike.
TEST_P(FileManagerStreams, TextModeReadsCrLfAsLf)
{
    // The second CR LF straddles the text filter's internal chunk.
    const std::string content = "a\r\nb\rc" + std::string(8186, '.') + "\r\n\r\rend\r";
    std::string text = "a\nb\rc" + std::string(8186, '.') + "\n\r\rend\r";
    if (GetParam().packed)
        Mount(CFLWriter().Add("layout.txt", content, 1));
    else
        dir.Write("layout.txt", content);
    EXPECT_EQ(Read("layout.txt", GetParam().binary), GetParam().binary ? content : text);
}

INSTANTIATE_TEST_SUITE_P(Modes, FileManagerStreams,
                         ::testing::Values(StreamCase{"PackedText", true, false},
                                           StreamCase{"PackedBinary", true, true}, StreamCase{"DiskText", false, false},
                                           StreamCase{"DiskBinary", false, true}),
                         [](const auto& info) { return std::string(info.param.label); });

// A packed binary stream seeks from the end, to an absolute position and from the current
// position. After seeking to 1, moving 2 on and reading '3', tellg is 4. Seeking to 11 in the
// 10-byte entry fails, and a text stream over the same entry refuses any seek.
TEST_F(FileManagerTest, PackedBinaryStreamSeeksAndTextStreamDoesNot)
{
    Mount(CFLWriter().Add("seek.bin", "0123456789", 1));
    qwManagedStream s = fm->Open("seek.bin", true);
    std::istream& in = s.GetStream();
    char four[5] = {};
    ASSERT_TRUE(in.seekg(-4, std::ios::end));
    ASSERT_TRUE(in.read(four, 4));
    EXPECT_STREQ(four, "6789");
    in.seekg(1);
    in.seekg(2, std::ios::cur);
    EXPECT_EQ(in.get(), '3');
    EXPECT_EQ(in.tellg(), 4);
    in.seekg(11);
    EXPECT_TRUE(in.fail()) << "past the end";

    qwManagedStream t = fm->Open("seek.bin", false);
    EXPECT_FALSE(t.GetStream().seekg(2));
}

TEST_F(FileManagerTest, DiskBinaryStreamSeeksAcrossItsBuffer)
{
    // Larger than the stream's buffer, so seeks land inside, before and after what it holds.
    std::string content(200000, '.');
    // Every 1000th byte holds 'a' + (i / 1000) mod 26, so a read tells where it landed: offset
    // 5000 holds 'f', 6000 holds 'g' and 199000 holds 'r' (199 mod 26 = 17).
    for (std::size_t i = 0; i < content.size(); i += 1000)
        content[i] = static_cast<char>('a' + (i / 1000) % 26);
    dir.Write("big.bin", content);
    qwManagedStream s = fm->Open("big.bin", true);
    std::istream& in = s.GetStream();
    EXPECT_EQ(in.get(), 'a');
    EXPECT_EQ(in.tellg(), 1);
    ASSERT_TRUE(in.seekg(-1000, std::ios::end));
    EXPECT_EQ(in.tellg(), 199000);
    EXPECT_EQ(in.get(), content[199000]);
    ASSERT_TRUE(in.seekg(5000));
    EXPECT_EQ(in.get(), 'f');
    // Reading 'f' leaves the position at 5001, so moving 999 on lands on 6000 ('g') and tellg then
    // reads 6001.
    ASSERT_TRUE(in.seekg(999, std::ios::cur));
    EXPECT_EQ(in.get(), 'g');
    EXPECT_EQ(in.tellg(), 6001);
    std::string rest(std::istreambuf_iterator<char>(in), {});
    EXPECT_TRUE(rest == content.substr(6001)) << rest.size();
}

class FileManagerHostile : public FileManagerTest, public ::testing::WithParamInterface<bftest::Hostile>
{
};

// A folder, FIFO or device under the name is passed over like a missing file: the search goes on
// to the next place, and without one the stream fails at once instead of blocking or never ending.
TEST_P(FileManagerHostile, ANameThatIsNoRegularFileIsPassedOver)
{
    dir.MakeDir("fonts");
    ASSERT_TRUE(bftest::MakeHostile(dir.Path() / "fonts/fg_d18.qwff", GetParam()));
    EXPECT_EQ(Read("fonts\\fg_d18.qwff"), "<none>");
    // The capture starts after the first read, so it checks that the successful fallback read
    // writes no diagnostics at all.
    qw::DiagnosticsCapture capture;
    // The file part in the working folder is the next location tried after the name itself.
    dir.Write("fg_d18.qwff", "font");
    EXPECT_EQ(Read("fonts\\fg_d18.qwff"), "font");
    EXPECT_EQ(capture.output, "");
}

INSTANTIATE_TEST_SUITE_P(Kinds, FileManagerHostile, testing::ValuesIn(bftest::kHostileKinds),
                         bftest::HostileCaseName());

// A missing name gives a shared empty stream that the handle does not own; clear() does not make
// it readable. The overload taking a handle reports whether the name was found and can reuse the
// same handle.
TEST_F(FileManagerTest, NotFoundStreamFailsOnFirstRead)
{
    qwManagedStream s = fm->Open("nowhere.txt", false);
    EXPECT_FALSE(s.OwnsStream());
    EXPECT_EQ(s.GetStream().get(), std::char_traits<char>::eof());
    EXPECT_TRUE(s.GetStream().fail());
    s.GetStream().clear();
    EXPECT_EQ(s.GetStream().get(), std::char_traits<char>::eof()) << "the shared empty stream stays failing";

    qwManagedStream held;
    EXPECT_FALSE(fm->Open(held, "nowhere.txt", true));
    dir.Write("here.txt", "x");
    EXPECT_TRUE(fm->Open(held, "here.txt", true));
    EXPECT_EQ(held.GetStream().get(), 'x');
}

// FileExists resolves case and backslashes, and is also true for a folder.
TEST_F(FileManagerTest, FileExistsForFilesAndFolders)
{
    dir.Write("Data/controls.xml", "<x/>");
    EXPECT_TRUE(qwFileManager::FileExists("data\\Controls.xml"));
    EXPECT_TRUE(qwFileManager::FileExists("Data"));
    EXPECT_FALSE(qwFileManager::FileExists("Data\\missing.xml"));
}

// Without registry values the install type is 0 and both install folders are ".\\"; the test
// environment has no optical drives.
TEST_F(FileManagerTest, NoRegistryAndNoOpticalDrives)
{
    EXPECT_EQ(qwFileManager::GetInstallType(), 0u);
    EXPECT_EQ(qwFileManager::GetFullInstallFolder(), ".\\");
    EXPECT_EQ(qwFileManager::GetMinimalInstallFolder(), ".\\");
    EXPECT_EQ(qwFileManager::GetOpticalDriveCount(), 0);
}

// After the instance is deleted, GetInstance builds a new manager without the old search paths or
// mounted entries.
TEST_F(FileManagerTest, ShutDownManagerIsReplacedByAnEmptyOne)
{
    EXPECT_EQ(qwFileManager::GetInstance(), fm);
    fm->AddSearchPath("UI");
    Mount(CFLWriter().Add("a", "a"));
    delete fm;
    fm = qwFileManager::GetInstance();
    EXPECT_TRUE(fm->GetSearchPaths().empty());
    EXPECT_EQ(fm->GetPackHandler().GetEntryCount(), 0u);
}

} // namespace
