// The lock that keeps a second copy of the game off a game folder: taken by the first, refused to a
// second while the first holds it, free again once the first lets go (as the system lets go of it
// when a process ends, however it ends). Whatever stands where the lock file goes (nothing, a file,
// a folder, a link, a FIFO), the folder is still locked and nothing there blocks, follows a link
// or is changed.

#include "services/base/FolderLock.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace bftest {
namespace {

namespace fs = std::filesystem;

struct InPlace
{
    const char* name;
    // Puts it where the lock file goes, in the folder.
    std::function<void(const TempDir&)> make;
};

void PrintTo(const InPlace& p, std::ostream* out)
{
    *out << p.name;
}

class FolderLockPlace : public ::testing::TestWithParam<InPlace>
{
};

TEST_P(FolderLockPlace, OneHolderAtATime)
{
    TempDir dir;
    GetParam().make(dir);
    ScopedCurrentDir in(dir.Path());
    std::string reason;
    auto first = std::make_unique<qw::FolderLock>();
    ASSERT_EQ(first->Take(reason), qw::FolderLock::Result::Taken) << reason;
    EXPECT_TRUE(first->IsHeld());

    qw::FolderLock second;
    EXPECT_EQ(second.Take(reason), qw::FolderLock::Result::HeldElsewhere) << reason;
    EXPECT_FALSE(second.IsHeld());

    first.reset();
    EXPECT_EQ(second.Take(reason), qw::FolderLock::Result::Taken) << reason;
}

const InPlace Places[] = {
    {"Nothing", [](const TempDir&) {}},
    {"AnEmptyFile", [](const TempDir& d) { d.Write(qw::FolderLock::kLockFile, ""); }},
    {"AFileWithBytes", [](const TempDir& d) { d.Write(qw::FolderLock::kLockFile, "not ours\n"); }},
    {"AFolder", [](const TempDir& d) { d.MakeDir(qw::FolderLock::kLockFile); }},
    {"ALinkToAFileElsewhere",
     [](const TempDir& d) {
         const fs::path target = d.Write("elsewhere.txt", "kept\n");
         fs::create_symlink(target, d.Path() / qw::FolderLock::kLockFile);
     }},
    {"ADanglingLink",
     [](const TempDir& d) { fs::create_symlink(d.Path() / "missing", d.Path() / qw::FolderLock::kLockFile); }},
    {"AFifo", [](const TempDir& d) { ASSERT_EQ(mkfifo((d.Path() / qw::FolderLock::kLockFile).c_str(), 0644), 0); }},
};

INSTANTIATE_TEST_SUITE_P(LockFile, FolderLockPlace, ::testing::ValuesIn(Places),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FolderLock, LeavesWhatStandsThereAsItWas)
{
    TempDir dir;
    const fs::path target = dir.Write("elsewhere.txt", "kept\n");
    fs::create_symlink(target, dir.Path() / qw::FolderLock::kLockFile);
    {
        ScopedCurrentDir in(dir.Path());
        qw::FolderLock lock;
        std::string reason;
        ASSERT_EQ(lock.Take(reason), qw::FolderLock::Result::Taken) << reason;
    }
    EXPECT_TRUE(fs::is_symlink(dir.Path() / qw::FolderLock::kLockFile));
    EXPECT_EQ(ReadFileText(target), "kept\n");
    EXPECT_FALSE(fs::exists(dir.Path() / "missing"));
}

TEST(FolderLock, TwoFoldersAreLockedApart)
{
    TempDir one, two;
    std::string reason;
    qw::FolderLock first, second;
    {
        ScopedCurrentDir in(one.Path());
        ASSERT_EQ(first.Take(reason), qw::FolderLock::Result::Taken) << reason;
    }
    ScopedCurrentDir in(two.Path());
    EXPECT_EQ(second.Take(reason), qw::FolderLock::Result::Taken) << reason;
}

} // namespace
} // namespace bftest
