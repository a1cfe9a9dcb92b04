/*
 * Tests CFLPackHandler, which mounts CFL archives and serves their members by exact name. Archives
 * are built in memory by CFLWriter and given to Mount through an opener that yields a
 * CFLArchiveReader. Mount reads the directory at once, and reading a member opens the archive
 * again, which the ShrunkReader test relies on. A later entry with an existing name replaces the
 * data but keeps its place in list order, which runs newest first. Tests cover stored and zlib
 * members, appended archives, listing, damaged archives that must each give one diagnostic line,
 * entry-count and memory caps, and mounting by path.
 */
#include "services/files/CFLPackHandler.h"
#include "services/base/qwDiagnostics.h"
#include "tests/support/ByteBuilder.h"
#include "tests/support/TempDir.h"
#include "tests/support/files/CFLWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

namespace {

using bftest::CFLWriter;

// Copies exactly size bytes, so CR LF pairs and zero bytes survive the comparison.
std::string AsString(const CFLBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.data.get()), b.size);
}

// name is the archive name that the diagnostics quote; the bytes reach Mount through
// CFLMemoryOpener.
bool MountBytes(CFLPackHandler& pack, const std::string& name, std::vector<std::uint8_t> bytes)
{
    return pack.Mount(name, CFLMemoryOpener(std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes))));
}

// The member's bytes, or "<unreadable>".
std::string Read(CFLPackHandler& pack, std::string_view name)
{
    CFLBuffer data;
    return pack.open(name, data) ? AsString(data) : "<unreadable>";
}

// Counts newline characters, which the tests use as the number of diagnostic lines.
std::size_t Lines(const std::string& s)
{
    return std::count(s.begin(), s.end(), '\n');
}

TEST(CFLPackHandler, ReadsZlibAndStoredMembers)
{
    CFLPackHandler pack;
    CFLWriter w;
    // The last Add argument picks the method, 1 for the zlib member and 0 for the stored one, as
    // the test's name says.
    w.Add("common\\main.qwb", std::string(3000, 'q') + "end", 1).Add("readme.txt", "plain\r\ntext", 0);
    ASSERT_TRUE(MountBytes(pack, "one.cfz", w.Build()));
    EXPECT_EQ(Read(pack, "common\\main.qwb"), std::string(3000, 'q') + "end");
    EXPECT_EQ(Read(pack, "readme.txt"), "plain\r\ntext");
    // Exact names only: other case or separators are other names.
    EXPECT_EQ(Read(pack, "common/main.qwb"), "<unreadable>");
    EXPECT_EQ(Read(pack, "Readme.txt"), "<unreadable>");
    EXPECT_EQ(Read(pack, "absent"), "<unreadable>");
    // An entry carries the CFLNameHash of its exact name.
    ASSERT_NE(pack.FindEntry("readme.txt"), nullptr);
    EXPECT_EQ(pack.FindEntry("readme.txt")->hash, CFLNameHash("readme.txt"));
}

TEST(CFLPackHandler, NothingMountedFindsNothing)
{
    CFLPackHandler pack;
    EXPECT_EQ(Read(pack, "a"), "<unreadable>");
    EXPECT_TRUE(pack.list("", ".*").empty());
}

TEST(CFLPackHandler, AppendedArchiveCountsOffsetsFromItsHeader)
{
    CFLWriter w;
    // 1000 prefix bytes come before the archive, as when it is appended to an executable. Member
    // offsets must count from the archive's header, not the file start, and the empty zlib member
    // must read as an empty string.
    w.appended = true;
    w.prefix.assign(1000, 0xAB);
    w.Add("a.txt", "alpha", 0).Add("UI\\b.txt", std::string(500, 'b'), 1).Add("c", "", 1);
    CFLPackHandler pack;
    ASSERT_TRUE(MountBytes(pack, "game.exe", w.Build()));
    EXPECT_EQ(Read(pack, "a.txt"), "alpha");
    EXPECT_EQ(Read(pack, "UI\\b.txt"), std::string(500, 'b'));
    EXPECT_EQ(Read(pack, "c"), "");
}

TEST(CFLPackHandler, LaterArchiveWinsInPlace)
{
    CFLPackHandler pack;
    ASSERT_TRUE(MountBytes(pack, "one.cfz", CFLWriter().Add("UI\\splash.bmp", "first").Add("UI\\x.bmp", "x").Build()));
    ASSERT_TRUE(
        MountBytes(pack, "two.cfz", CFLWriter().Add("UI\\splash.bmp", "second!", 0).Add("UI\\y.bmp", "y").Build()));
    EXPECT_EQ(Read(pack, "UI\\splash.bmp"), "second!");
    EXPECT_EQ(Read(pack, "UI\\x.bmp"), "x");
    // Newest first; the overridden entry keeps its place.
    EXPECT_EQ(pack.list("UI\\", ".bmp"), (std::vector<std::string>{"UI\\y.bmp", "UI\\x.bmp", "UI\\splash.bmp"}));
    // There are three distinct names, because the overridden splash entry counts once.
    EXPECT_EQ(pack.GetEntryCount(), 3u);
}

TEST(CFLPackHandler, LaterDuplicateInOneArchiveWins)
{
    CFLPackHandler pack;
    ASSERT_TRUE(MountBytes(pack, "one.cfz", CFLWriter().Add("a", "old").Add("b", "b").Add("a", "new").Build()));
    EXPECT_EQ(Read(pack, "a"), "new");
    // a is first added before b, so its replacement keeps a's older place and lists after b.
    EXPECT_EQ(pack.list("", ".*"), (std::vector<std::string>{"b", "a"}));
}

TEST(CFLPackHandler, ManyEntriesKeepExactLookups)
{
    CFLWriter first, second;
    for (int i = 0; i < 3000; ++i)
        first.Add("Maps\\t" + std::to_string(i) + ".bmp", "one" + std::to_string(i), 0);
    for (int i = 0; i < 3000; i += 2)
        second.Add("Maps\\t" + std::to_string(i) + ".bmp", "two" + std::to_string(i), 0);
    // An empty name is an ordinary member name.
    second.Add("", "empty name", 0);
    CFLPackHandler pack;
    ASSERT_TRUE(MountBytes(pack, "one.cfz", first.Build()));
    ASSERT_TRUE(MountBytes(pack, "two.cfz", second.Build()));
    // 3000 names from the first archive plus the empty name; the 1500 even-numbered overrides add
    // no entries.
    EXPECT_EQ(pack.GetEntryCount(), 3001u);
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(Read(pack, "Maps\\t" + std::to_string(i) + ".bmp"), (i % 2 ? "one" : "two") + std::to_string(i));
    EXPECT_EQ(Read(pack, ""), "empty name");
    EXPECT_EQ(Read(pack, "Maps\\t3000.bmp"), "<unreadable>");
    // t0 is the oldest entry, so it stays last even though the second archive replaced it.
    EXPECT_EQ(pack.list("", ".*").back(), "Maps\\t0.bmp");
}

struct ListCase
{
    const char* label;
    const char* folder;
    const char* extension;
    std::vector<std::string> expected;
};

class CFLPackHandlerList : public ::testing::TestWithParam<ListCase>
{
};

TEST_P(CFLPackHandlerList, SelectsByFolderAndExtension)
{
    CFLPackHandler pack;
    CFLWriter w;
    // The names cover the top level, a folder, another extension, a subfolder, no extension, and a
    // folder whose name only ends in UI.
    for (const char* name : {"top.bmp", "UI\\a.bmp", "UI\\b.tga", "UI\\sub\\c.bmp", "noext", "MyUI\\d.bmp"})
        w.Add(name, "x");
    ASSERT_TRUE(MountBytes(pack, "l.cfz", w.Build()));
    EXPECT_EQ(pack.list(GetParam().folder, GetParam().extension), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CFLPackHandlerList,
    ::testing::Values(
        ListCase{"EmptyFolderAnyExtension",
                 "",
                 ".*",
                 {"MyUI\\d.bmp", "noext", "UI\\sub\\c.bmp", "UI\\b.tga", "UI\\a.bmp", "top.bmp"}},
        ListCase{"EmptyFolderByExtension", "", ".bmp", {"MyUI\\d.bmp", "UI\\sub\\c.bmp", "UI\\a.bmp", "top.bmp"}},
        // The folder text may occur anywhere in the name, as long as no backslash follows it.
        ListCase{"Folder", "UI\\", ".bmp", {"MyUI\\d.bmp", "UI\\a.bmp"}},
        ListCase{"SubFolder", "sub\\", ".*", {"UI\\sub\\c.bmp"}}, ListCase{"ExtensionIsExact", "", ".BMP", {}}),
    [](const auto& info) { return std::string(info.param.label); });

enum class Outcome
{
    MountFails,  // nothing of the archive mounts; earlier archives unchanged
    MemberFails, // "b.txt" reads as not packed; its neighbour reads
    MemberShort, // "b.txt" reads its 10 decoded bytes
};

// build receives a writer preset by GoodWriter, with a stored a.txt and a zlib b.txt, and returns
// the archive bytes; Short and NoTags ignore the writer.
struct BadCase
{
    const char* label;
    std::function<std::vector<std::uint8_t>(CFLWriter&)> build;
    Outcome outcome;
};

CFLWriter GoodWriter()
{
    CFLWriter w;
    w.Add("a.txt", "neighbour", 0).Add("b.txt", "0123456789", 1);
    return w;
}

std::vector<std::uint8_t> Tweak(CFLWriter& w, const std::function<void(CFLWriter&)>& f)
{
    f(w);
    return w.Build();
}

std::vector<BadCase> BadCases()
{
    using W = CFLWriter;
    // tweak turns a change to the writer into a builder. appendedWithDistance builds an appended
    // archive behind 100 prefix bytes, with the trailer's distance forced to d.
    auto tweak = [](std::function<void(W&)> f) { return [f](W& w) { return Tweak(w, f); }; };
    auto appendedWithDistance = [](std::uint32_t d) {
        return [d](W& w) {
            w.appended = true;
            w.prefix.assign(100, 'p');
            w.trailerDistance = d;
            return w.Build();
        };
    };
    // Mount failures cover a file that is too short, missing tags, a bad trailer tag or distance,
    // directory fields that point past the data or cannot be decoded, and entries that run past
    // the directory. Member failures cover broken zlib blocks, offsets or lengths past the data,
    // and the unknown method 2. An unpacked size of 1000 over 10 real bytes still reads those 10
    // bytes.
    return {
        {"Short", [](W&) { return std::vector<std::uint8_t>{'C', 'F', 'L', '3', 0, 0, 0, 0, 0, 0, 0}; },
         Outcome::MountFails},
        {"NoTags", [](W&) { return std::vector<std::uint8_t>(64, 'x'); }, Outcome::MountFails},
        {"WrongTrailerTag", tweak([](W& w) {
             w.appended = true;
             w.prefix.assign(10, 'p');
             w.trailerTag = "3CFX";
         }),
         Outcome::MountFails},
        {"TrailerDistance0", appendedWithDistance(0), Outcome::MountFails},
        {"TrailerDistance19", appendedWithDistance(19), Outcome::MountFails},
        {"TrailerDistancePastStart", appendedWithDistance(0x7FFFFFFF), Outcome::MountFails},
        {"TrailerToNoHeader", appendedWithDistance(40), Outcome::MountFails},
        {"DirectoryOffsetPastEnd", tweak([](W& w) { w.directoryOffset = 0xFFFFFFF0u; }), Outcome::MountFails},
        {"DirectoryBlockTooLong", tweak([](W& w) { w.directoryBlockLength = 0x7FFFFFFF; }), Outcome::MountFails},
        {"DirectorySizeTooLarge", tweak([](W& w) { w.directorySize = 1000; }), Outcome::MountFails},
        {"DirectoryUndecodable", tweak([](W& w) { w.directoryMethod = 7; }), Outcome::MountFails},
        {"EntryNamePastEnd", tweak([](W& w) { w.members[1].nameLength = 200; }), Outcome::MountFails},
        {"EntryFixedPartPastEnd", tweak([](W& w) {
             // A stored 10-byte directory cannot hold one entry's fixed part. ArchiveOfEntries
             // below writes that part as three 32-bit fields and a 16-bit name length, 14 bytes.
             w.directoryMethod = 0;
             w.directory = std::vector<std::uint8_t>(10, 0);
         }),
         Outcome::MountFails},
        {"ZlibBlockUnder4Bytes", tweak([](W& w) {
             // Three bytes, fewer than the four the case name calls for.
             w.members[1].block = std::vector<std::uint8_t>{1, 2, 3};
         }),
         Outcome::MemberFails},
        {"ZlibHugeLengthCutStream", tweak([](W& w) {
             auto block =
                 bftest::CFLZlibBlock(std::string(5000, 'z') + "0123456789abcdefghijklmnopqrstuvwxyz", 0xFFFFFFFFu);
             // The block claims 0xFFFFFFFF decoded bytes but is cut to 24 bytes, so decoding runs
             // out and the member must fail rather than give a short result.
             block.resize(4 + 20);
             w.members[1].block = block;
         }),
         Outcome::MemberFails},
        {"MemberOffsetPastEnd", tweak([](W& w) { w.members[1].offset = 0x7FFFFFF0; }), Outcome::MemberFails},
        {"MemberBlockTooLong", tweak([](W& w) { w.members[1].blockLength = 0x10000; }), Outcome::MemberFails},
        {"MemberNoFilter", tweak([](W& w) { w.members[1].methodId = 2; }), Outcome::MemberFails},
        {"UnpackedSizeLarger", tweak([](W& w) { w.members[1].unpackedSize = 1000; }), Outcome::MemberShort},
    };
}

class CFLPackHandlerBad : public ::testing::TestWithParam<BadCase>
{
};

TEST_P(CFLPackHandlerBad, RejectsWithOneDiagnostic)
{
    CFLPackHandler pack;
    // A refused mount must leave this archive's "earlier" text and its entries untouched. A
    // mounted bad archive's b.txt replaces it and then fails to read, with no fallback.
    ASSERT_TRUE(MountBytes(pack, "good.cfz", CFLWriter().Add("b.txt", "earlier", 0).Add("keep", "k").Build()));
    CFLWriter w = GoodWriter();
    const std::vector<std::uint8_t> bytes = GetParam().build(w);

    // The capture starts after the good mount, so only the bad archive's diagnostics are counted.
    qw::DiagnosticsCapture capture;
    const bool mounted = MountBytes(pack, "bad.cfz", bytes);
    const std::string b = Read(pack, "b.txt");
    switch (GetParam().outcome) {
    case Outcome::MountFails:
        EXPECT_FALSE(mounted);
        EXPECT_EQ(b, "earlier");
        EXPECT_EQ(Read(pack, "a.txt"), "<unreadable>");
        EXPECT_EQ(pack.list("", ".*"), (std::vector<std::string>{"keep", "b.txt"}));
        EXPECT_NE(capture.output.find("bad.cfz"), std::string::npos);
        break;
    case Outcome::MemberFails:
        EXPECT_TRUE(mounted);
        EXPECT_EQ(b, "<unreadable>");
        EXPECT_EQ(Read(pack, "a.txt"), "neighbour");
        EXPECT_NE(capture.output.find("b.txt"), std::string::npos);
        break;
    case Outcome::MemberShort:
        EXPECT_TRUE(mounted);
        EXPECT_EQ(b, "0123456789");
        break;
    }
    // Every outcome, MemberShort included, reports exactly one line.
    EXPECT_EQ(Lines(capture.output), 1u) << capture.output;
}

INSTANTIATE_TEST_SUITE_P(Archives, CFLPackHandlerBad, ::testing::ValuesIn(BadCases()),
                         [](const auto& info) { return std::string(info.param.label); });

// Reports the size the archive had at mount time but reads only the first bytes, as when the
// file is cut after it was mounted.
class ShrunkReader : public CFLArchiveReader
{
public:
    ShrunkReader(std::shared_ptr<const std::vector<std::uint8_t>> bytes, std::size_t keep) : bytes_(bytes), keep_(keep)
    {
    }
    std::uint64_t Size() const override { return bytes_->size(); }
    // Returns the number of bytes copied: none at or past keep_, else at most keep_ - offset. For
    // example, with keep_ 66, offset 60 and n 10, it copies 6.
    std::size_t ReadAt(std::uint64_t offset, void* dst, std::size_t n) override
    {
        if (offset >= keep_)
            return 0;
        n = std::min<std::size_t>(n, keep_ - offset);
        std::copy_n(bytes_->data() + offset, n, static_cast<std::uint8_t*>(dst));
        return n;
    }

private:
    std::shared_ptr<const std::vector<std::uint8_t>> bytes_;
    std::size_t keep_;
};

TEST(CFLPackHandler, ShortMemberReadFailsTheMember)
{
    CFLWriter w;
    w.Add("b.txt", std::string(100, 'b'), 0);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(w.Build());
    int opens = 0;
    CFLPackHandler pack;
    ASSERT_TRUE(pack.Mount("cut.cfz", [&]() -> std::unique_ptr<CFLArchiveReader> {
        // The first open, made by Mount, sees the whole file. Later opens, made to read the
        // member, get only 66 bytes, too few for the 100 stored bytes, so the read must report a
        // short read.
        return std::make_unique<ShrunkReader>(bytes, opens++ == 0 ? bytes->size() : 12 + 4 + 50);
    }));
    qw::DiagnosticsCapture capture;
    EXPECT_EQ(Read(pack, "b.txt"), "<unreadable>");
    EXPECT_NE(capture.output.find("short read"), std::string::npos);
    EXPECT_EQ(Lines(capture.output), 1u);
}

TEST(CFLPackHandler, ShortDirectoryReadFailsTheMount)
{
    CFLWriter w;
    w.Add("b.txt", "b", 0);
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(w.Build());
    CFLPackHandler pack;
    qw::DiagnosticsCapture capture;
    EXPECT_FALSE(pack.Mount("cut.cfz", [&]() -> std::unique_ptr<CFLArchiveReader> {
        // Every open, including the mount's, misses the last three bytes, so the mount itself
        // fails, adds no entries and reports once.
        return std::make_unique<ShrunkReader>(bytes, bytes->size() - 3);
    }));
    EXPECT_EQ(pack.GetEntryCount(), 0u);
    EXPECT_EQ(Lines(capture.output), 1u);
}

// The name of entry i of a large directory: short and distinct.
std::string ShortName(std::size_t i)
{
    char name[24]; // room for any size_t, which gcc at -O2 asks for
    // Seven digits with leading zeros, so i = 42 gives e0000042.
    std::snprintf(name, sizeof name, "e%07zu", i);
    return name;
}

// An archive whose stored directory lists count entries of ShortName() names, or names of
// nameLength 'n's and a number; no member data (the entries are only looked up).
std::vector<std::uint8_t> ArchiveOfEntries(std::size_t count, std::size_t nameLength = 0)
{
    bftest::ByteBuilder directory;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string name = nameLength ? std::string(nameLength, 'n') + std::to_string(i) : ShortName(i);
        // Each entry is the 32-bit fields 1, 0 and 0, then a 16-bit name length and the name; a
        // 1000-character name plus up to four digits fits that length.
        directory.U32(1).U32(0).U32(0).U16(static_cast<std::uint16_t>(name.size())).Str(name);
    }
    CFLWriter w;
    w.directoryMethod = 0;
    w.directory = directory.Data();
    return w.Build();
}

struct EntryCountCase
{
    std::size_t entries;
    bool mounts;
};

class CFLPackHandlerEntryCap : public ::testing::TestWithParam<EntryCountCase>
{
};

TEST_P(CFLPackHandlerEntryCap, MoreThanAMillionEntriesAreRefusedWithOneLine)
{
    CFLPackHandler pack;
    ASSERT_TRUE(MountBytes(pack, "good.cfz", CFLWriter().Add("keep", "k").Build()));
    qw::DiagnosticsCapture capture;
    // One million entries is the largest count accepted. One more is refused as a whole, leaving
    // only the earlier keep entry and one line naming the archive, while an accepted mount prints
    // nothing.
    EXPECT_EQ(MountBytes(pack, "many.cfz", ArchiveOfEntries(GetParam().entries)), GetParam().mounts);
    if (GetParam().mounts) {
        EXPECT_EQ(pack.GetEntryCount(), GetParam().entries + 1);
        EXPECT_NE(pack.FindEntry(ShortName(GetParam().entries - 1)), nullptr);
        EXPECT_TRUE(capture.output.empty()) << capture.output;
    } else {
        EXPECT_EQ(pack.GetEntryCount(), 1u);
        EXPECT_EQ(pack.FindEntry(ShortName(0)), nullptr);
        EXPECT_NE(capture.output.find("many.cfz"), std::string::npos);
        EXPECT_EQ(Lines(capture.output), 1u) << capture.output;
    }
    EXPECT_EQ(Read(pack, "keep"), "k");
}

INSTANTIATE_TEST_SUITE_P(Counts, CFLPackHandlerEntryCap,
                         ::testing::Values(EntryCountCase{1000000, true}, EntryCountCase{1000001, false}));

TEST(CFLPackHandlerLimits, DirectoryPastTheMemoryLimitIsRefusedWithOneLine)
{
    // 2,000 names of about 1,000 bytes: about 2 MB of names.
    const std::vector<std::uint8_t> bytes = ArchiveOfEntries(2000, 1000);
    CFLPackHandler pack;
    qw::DiagnosticsCapture capture;
    // The last argument is a memory limit. About 2 MB of names exceeds 1 MiB (1 << 20), so the
    // mount is refused with no entries added, while the same bytes fit under 4 MiB.
    EXPECT_FALSE(pack.Mount("long.cfz", CFLMemoryOpener(std::make_shared<const std::vector<std::uint8_t>>(bytes)),
                            std::size_t(1) << 20));
    EXPECT_EQ(pack.GetEntryCount(), 0u);
    EXPECT_EQ(Lines(capture.output), 1u) << capture.output;
    EXPECT_TRUE(pack.Mount("long.cfz", CFLMemoryOpener(std::make_shared<const std::vector<std::uint8_t>>(bytes)),
                           std::size_t(4) << 20));
    EXPECT_EQ(pack.GetEntryCount(), 2000u);
    EXPECT_NE(pack.FindEntry(std::string(1000, 'n') + "1999"), nullptr);
}

// Resident memory of this process in KiB.
long ResidentKb()
{
    // Reads the VmRSS line of Linux's /proc/self/status and returns -1 if that line is absent.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

TEST(CFLPackHandlerLimits, TwoHundredThousandEntriesStayBelow64MBResident)
{
    // The archive is built before the baseline reading, so its own bytes do not count as growth.
    auto bytes = std::make_shared<const std::vector<std::uint8_t>>(ArchiveOfEntries(200000));
    CFLPackHandler pack;
    const long before = ResidentKb();
    ASSERT_GT(before, 0);
    ASSERT_TRUE(pack.Mount("many.cfz", CFLMemoryOpener(bytes)));
    const long growth = ResidentKb() - before;
    // 64 * 1024 KiB is 64 MiB, a budget of about 335 bytes per entry for 200,000 entries.
    EXPECT_LT(growth, 64 * 1024) << growth << " KiB";
    EXPECT_EQ(pack.GetEntryCount(), 200000u);
    for (std::size_t i : {std::size_t(0), std::size_t(123456), std::size_t(199999)})
        EXPECT_NE(pack.FindEntry(ShortName(i)), nullptr) << i;
    EXPECT_EQ(pack.FindEntry(ShortName(200000)), nullptr);
}

TEST(CFLPackHandler, MountAnswersTrueAndARefusedArchiveOnlySaysWhy)
{
    bftest::TempDir dir;
    const std::string good = dir.Write("good.cfz", CFLWriter().Add("a.txt", "alpha", 0).Build()).string();
    const std::string junk = dir.Write("junk.cfz", std::string(64, 'x')).string();
    CFLPackHandler pack;
    qw::DiagnosticsCapture capture;
    // mount by path answers true for a good, a junk and a missing file alike. Only the diagnostics
    // show the two refusals, and only a.txt is added.
    EXPECT_TRUE(pack.mount(good));
    EXPECT_TRUE(capture.output.empty());
    EXPECT_TRUE(pack.mount(junk));
    EXPECT_TRUE(pack.mount(dir.Str() + "/missing.cfz"));
    EXPECT_EQ(Lines(capture.output), 2u) << capture.output;
    EXPECT_NE(capture.output.find("junk.cfz"), std::string::npos);
    EXPECT_EQ(pack.GetEntryCount(), 1u);
    EXPECT_EQ(Read(pack, "a.txt"), "alpha");
}

} // namespace
