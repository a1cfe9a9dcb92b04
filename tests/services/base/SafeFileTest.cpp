/*
 * Tests qw::SafeFile and the helpers built on it: WriteFileSafely, MayReplace and
 * RemoveStaleTemporaries. The calls go Open, then Write or StreamBuf output, then Commit or Abort.
 * The tests expect the target to stay as it was until Commit, and to stay as it was on Abort, on
 * destruction without Commit, or after any failed write. After each case the file is read back and
 * the folder's entries are counted, so a leftover temporary shows up as an extra entry. Write
 * failures are injected by bftest::ScopedWriteFailure. Mode checks run inside
 * bftest::PermissionsBind.
 */
#include "services/base/SafeFile.h"
#include "services/base/qwArchive.h"
#include "tests/support/FilePermissions.h"
#include "tests/support/HostileFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailure.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

// Counts every entry in the folder, hidden names and folders included, without descending into
// folders.
std::size_t EntryCount(const fs::path& dir)
{
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

// The two writes are appended in order. The target still reads "old" until Commit.
TEST(SafeFile, CommitReplacesAndLeavesNoTemporary)
{
    bftest::TempDir dir;
    auto path = dir.Write("out.txt", "old");
    qw::SafeFile f;
    ASSERT_TRUE(f.Open(path.string()));
    EXPECT_TRUE(f.Write("new "));
    EXPECT_TRUE(f.Write("text"));
    EXPECT_EQ(bftest::ReadFileText(path), "old") << "nothing changes before the commit";
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(bftest::ReadFileText(path), "new text");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// The first block aborts, after which Commit must fail. The second is destroyed without Commit.
// Neither may change the target.
TEST(SafeFile, AbortAndDestructionKeepTheOriginal)
{
    bftest::TempDir dir;
    auto path = dir.Write("out.txt", "old");
    {
        qw::SafeFile f;
        ASSERT_TRUE(f.Open(path.string()));
        f.Write("lost");
        f.Abort();
        EXPECT_FALSE(f.Commit());
    }
    {
        qw::SafeFile f;
        ASSERT_TRUE(f.Open(path.string()));
        f.Write("lost");
    }
    EXPECT_EQ(bftest::ReadFileText(path), "old");
    // One entry means neither temporary was left behind.
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

// The parameter is which write call, 1 to 3, is made to fail.
class SafeFileFailure : public testing::TestWithParam<int>
{
};

TEST_P(SafeFileFailure, NthWriteFailureKeepsTheOriginal)
{
    bftest::TempDir dir;
    auto path = dir.Write("out.txt", "original bytes");
    qw::SafeFile f;
    ASSERT_TRUE(f.Open(path.string()));
    {
        // The failure is armed only inside this block. One failed write out of three is enough to
        // make Failed() true and make Commit refuse.
        bftest::ScopedWriteFailure fail(GetParam());
        for (int i = 0; i < 3; ++i)
            f.Write("chunk");
    }
    EXPECT_TRUE(f.Failed());
    EXPECT_FALSE(f.Commit());
    EXPECT_EQ(bftest::ReadFileText(path), "original bytes");
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Writes, SafeFileFailure, testing::Values(1, 2, 3));

// NoReplace commits only when the name does not exist yet. The taken name keeps "first", and the
// fresh one gets "second".
TEST(SafeFile, NoReplaceModeCommitsOnlyToANewName)
{
    bftest::TempDir dir;
    auto taken = dir.Write("shot0.bmp", "first");
    EXPECT_FALSE(qw::WriteFileSafely(taken.string(), "second", qw::SafeFile::Mode::NoReplace));
    EXPECT_EQ(bftest::ReadFileText(taken), "first");
    auto fresh = dir.Path() / "shot1.bmp";
    EXPECT_TRUE(qw::WriteFileSafely(fresh.string(), "second", qw::SafeFile::Mode::NoReplace));
    EXPECT_EQ(bftest::ReadFileText(fresh), "second");
    // Two entries are the two shots, with no temporary left over.
    EXPECT_EQ(EntryCount(dir.Path()), 2u);
}

// StreamBuf hands out a std::streambuf, so formatted ostream output goes into the same uncommitted
// file.
TEST(SafeFile, StreamBufWritesThrough)
{
    bftest::TempDir dir;
    auto path = dir.Path() / "s.txt";
    qw::SafeFile f;
    ASSERT_TRUE(f.Open(path.string()));
    std::ostream os(f.StreamBuf());
    os << "n=" << 42 << '\n';
    ASSERT_TRUE(f.Commit());
    EXPECT_EQ(bftest::ReadFileText(path), "n=42\n");
}

// The second write fails inside the archive's chained calls. The archive reports it through
// Failed(), and SafeFile refuses to commit, so the failure is seen on both sides.
TEST(SafeFile, ArchiveWritesThroughAndSeesFailures)
{
    bftest::TempDir dir;
    auto path = dir.Write("layout.qwb", "old");
    qw::SafeFile f;
    ASSERT_TRUE(f.Open(path.string()));
    qwOutArchive out(f.StreamBuf());
    {
        bftest::ScopedWriteFailure fail(2);
        out.WriteInt(1).WriteString("name");
    }
    EXPECT_TRUE(out.Failed());
    EXPECT_FALSE(f.Commit());
    EXPECT_EQ(bftest::ReadFileText(path), "old");
}

// After replacement, the target keeps mode 0640 rather than the mode the new file was created
// with.
TEST(SafeFile, ReplacedFileKeepsItsPermissions)
{
    bftest::TempDir dir;
    auto path = dir.Write("Brickfall.cfg", "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(qw::WriteFileSafely(path.string(), "new"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// One row: the test-name suffix, the existing target's mode, and whether MayReplace and
// WriteFileSafely are expected to succeed.
struct ModeCase
{
    const char* what;
    int mode; // of the existing target; -1 for none
    bool replaced;
};

class SafeFileTargetMode : public testing::TestWithParam<ModeCase>
{
};

// A rename would replace any of these; only a file this process may write is replaced. The check
// runs with the capabilities that let root write anything dropped, as a player's run has none.
TEST_P(SafeFileTargetMode, OnlyATargetThisProcessMayWriteIsReplaced)
{
    const ModeCase& c = GetParam();
    bftest::TempDir dir;
    const auto path = dir.Path() / "Brickfall.cfg";
    struct stat before = {};
    // The file is created only when a mode is given. Its inode and mode are recorded to compare
    // after a refusal.
    if (c.mode >= 0) {
        dir.Write("Brickfall.cfg", "the player's own lines\n");
        ASSERT_EQ(::chmod(path.c_str(), static_cast<mode_t>(c.mode)), 0);
        ASSERT_EQ(::stat(path.c_str(), &before), 0);
    }
    bool replaced = false, mayReplace = false;
    {
        // Without dropped capabilities, root could write a read-only file and the refusal could
        // not be seen, so the test is skipped instead.
        bftest::PermissionsBind bind;
        if (!bind.Binds())
            GTEST_SKIP() << "this process keeps a capability to write any file and cannot drop it";
        // MayReplace must give the same answer as the write that follows it.
        mayReplace = qw::MayReplace(path.string());
        replaced = qw::WriteFileSafely(path.string(), "new\n");
    }
    EXPECT_EQ(mayReplace, c.replaced);
    EXPECT_EQ(replaced, c.replaced);
    EXPECT_EQ(EntryCount(dir.Path()), 1u) << "no temporary is left behind";
    if (c.replaced) {
        EXPECT_EQ(bftest::ReadFileText(path), "new\n");
        return;
    }
    // On refusal the inode is unchanged, so no rename put a new file in place, and the mode is the
    // same. The file is then made readable, because the NoAccess row has mode 0, so its old text
    // can be checked.
    struct stat after = {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    ::chmod(path.c_str(), 0600);
    EXPECT_EQ(bftest::ReadFileText(path), "the player's own lines\n");
}

// WriteOnly (0200) is replaced because write permission decides, not read. ReadOnly (0444) and
// NoAccess (0) are kept.
INSTANTIATE_TEST_SUITE_P(Modes, SafeFileTargetMode,
                         testing::Values(ModeCase{"Missing", -1, true}, ModeCase{"Writable", 0644, true},
                                         ModeCase{"WriteOnly", 0200, true}, ModeCase{"ReadOnly", 0444, false},
                                         ModeCase{"NoAccess", 0, false}),
                         [](const testing::TestParamInfo<ModeCase>& info) { return info.param.what; });

// A link to a read-only file is kept with its target: the check looks at the file the link names.
TEST(SafeFile, ALinkToAReadOnlyFileIsKept)
{
    // The link points at profiles/mine.cfg by a relative path. The write must fail, the link must
    // stay a link, and no temporary may appear beside the target.
    bftest::TempDir dir;
    const auto target = dir.Write("profiles/mine.cfg", "mine\n");
    ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
    fs::create_symlink("profiles/mine.cfg", dir.Path() / "Brickfall.cfg");
    bftest::PermissionsBind bind;
    if (!bind.Binds())
        GTEST_SKIP() << "this process keeps a capability to write any file and cannot drop it";
    EXPECT_FALSE(qw::WriteFileSafely((dir.Path() / "Brickfall.cfg").string(), "new\n"));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "Brickfall.cfg"));
    EXPECT_EQ(bftest::ReadFileText(target), "mine\n");
    EXPECT_EQ(EntryCount(dir.Path() / "profiles"), 1u);
}

// Open fails for a missing folder and for an empty name. Write and Commit on a SafeFile that never
// opened return false.
TEST(SafeFile, MissingFolderOrEmptyNameFailsToOpen)
{
    bftest::TempDir dir;
    qw::SafeFile f;
    EXPECT_FALSE(f.Open((dir.Path() / "no" / "such" / "x.txt").string()));
    EXPECT_FALSE(f.Open(""));
    EXPECT_FALSE(f.Write("x"));
    EXPECT_FALSE(f.Commit());
}

// What a killed shut-down leaves: "." + name + "." + six letters or digits. Nothing else goes,
// not even a folder of such a name.
TEST(SafeFile, StaleTemporariesOfOneFileAreRemoved)
{
    bftest::TempDir dir;
    dir.Write("Brickfall.cfg", "kept");
    dir.Write(".Brickfall.cfg.a1B2c3", "stale");
    dir.Write(".Brickfall.cfg.XXXXXX", "stale");
    for (const char* kept : {".Brickfall.cfg.bak", ".Brickfall.cfg.abc1234", ".Brickfall.cfg.ab-cde",
                             ".Other.cfg.a1b2c3", "Brickfall.cfg.a1b2c3"})
        dir.Write(kept, "kept");
    // This folder's name fits the pattern but must survive.
    dir.MakeDir(".Brickfall.cfg.zzzzzz");
    // The target is named with different case and found through the lookup. The return value is
    // the number removed: the two six-character names. Kept: ".bak" (three letters), "abc1234"
    // (seven), "ab-cde" (hyphen), another file's name, and a name without the leading dot.
    EXPECT_EQ(qw::RemoveStaleTemporaries(dir.Str() + "/brickfall.CFG"), 2);
    EXPECT_FALSE(fs::exists(dir.Path() / ".Brickfall.cfg.a1B2c3"));
    EXPECT_FALSE(fs::exists(dir.Path() / ".Brickfall.cfg.XXXXXX"));
    // Seven entries: the config, the five kept files and the folder.
    EXPECT_EQ(EntryCount(dir.Path()), 7u);
    // A missing folder removes nothing and returns 0.
    EXPECT_EQ(qw::RemoveStaleTemporaries(dir.Str() + "/Missing/x.xml"), 0);
}

TEST(SafeFile, StaleTemporariesBesideALinksTargetAreRemoved)
{
    bftest::TempDir dir;
    dir.Write("real/controls.xml", "kept");
    dir.Write("real/.controls.xml.Q1w2E3", "stale");
    dir.Write("Data/.controls.xml.R4t5Y6", "stale");
    fs::create_symlink("../real/controls.xml", dir.Path() / "Data/controls.xml");
    // Both the link's folder "Data" and the target's folder "real" are swept, giving 2, and each
    // is left with only its one real entry.
    EXPECT_EQ(qw::RemoveStaleTemporaries(dir.Str() + "/Data/controls.xml"), 2);
    EXPECT_EQ(EntryCount(dir.Path() / "real"), 1u);
    EXPECT_EQ(EntryCount(dir.Path() / "Data"), 1u);
}

class SafeFileHostile : public testing::TestWithParam<bftest::Hostile>
{
};

// symlink_status looks at the name itself, so a link is compared as a link. The kind must be
// unchanged and no temporary left behind.
TEST_P(SafeFileHostile, OnlyARegularFileIsReplaced)
{
    bftest::TempDir dir;
    const auto path = dir.Path() / "target";
    ASSERT_TRUE(bftest::MakeHostile(path, GetParam()));
    const auto type = fs::symlink_status(path).type();
    EXPECT_FALSE(qw::WriteFileSafely(path.string(), "new"));
    EXPECT_EQ(fs::symlink_status(path).type(), type);
    EXPECT_EQ(EntryCount(dir.Path()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SafeFileHostile, testing::ValuesIn(bftest::kHostileKinds), bftest::HostileCaseName());

} // namespace
