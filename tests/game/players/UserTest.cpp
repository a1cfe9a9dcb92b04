// The career's players and the players file: the rules of stored scores and money, the file's
// exact layout, every way the file can be damaged or fail to save, and a file another program
// changes while the game runs, whose version is kept beside the game's.

#include "game/players/UserManager.h"
#include "services/base/qwDiagnostics.h"
#include "services/base/qwXml.h"
#include "tests/support/TempDir.h"
#include "tests/support/WriteFailure.h"
#include "tests/support/heap/HeapCounter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>

using game::User;
using game::UserManager;

namespace bftest {
namespace {

User::MissionScore Score(int id, bool passed, float speed, float safety, float accuracy, int bonus, int money)
{
    User::MissionScore s;
    s.id = id;
    s.passed = passed;
    s.speed = speed;
    s.safety = safety;
    s.accuracy = accuracy;
    s.bonus = bonus;
    s.money = money;
    return s;
}

class Players : public ::testing::Test
{
protected:
    Players() { std::filesystem::create_directories(dir.Path() / "Data"); }
    std::filesystem::path File() const { return dir.Path() / "Data/Users.xml"; }
    std::filesystem::path Bad() const { return dir.Path() / "Data/Users.xml.bad"; }
    // The file's lines that the players file's diagnostics wrote.
    int DiagnosticLines() const
    {
        int lines = 0;
        for (char c : capture.output)
            lines += c == '\n';
        return lines;
    }

    TempDir dir;
    ScopedCurrentDir cwd{dir.Path()};
    qw::DiagnosticsCapture capture;
    UserManager users;
};

TEST(User, MoneyFollowsTheDifficultyAndTheStoredScores)
{
    const int start[] = {1200, 1000, 800};
    for (int d = 0; d < 3; ++d) {
        User u(1, "A");
        u.SetDifficulty(d);
        EXPECT_EQ(u.GetMoney(), start[d]);
    }
    User fresh;
    EXPECT_EQ(fresh.GetDifficulty(), 1);
    EXPECT_EQ(fresh.GetMoney(), 1000);

    User u(1, "A");
    u.RecordScore(Score(3, true, 50, 60, 70, 10, 500));
    EXPECT_EQ(u.GetMoney(), 1500); // no GetSummary needed
    EXPECT_EQ(u.GetMoneyText(), "$ 1500");
    EXPECT_EQ(u.GetPassedCount(), 1);
    EXPECT_EQ(u.GetScores().at(3).total, 60.0f);
}

struct Replay
{
    int difficulty;
    bool passed;
    int money;
    int kept; // the money stored afterwards
};

class Replays : public ::testing::TestWithParam<Replay>
{
};

TEST_P(Replays, KeepOrReplaceTheStoredScore)
{
    const Replay& r = GetParam();
    User u(1, "A");
    u.SetDifficulty(r.difficulty);
    u.RecordScore(Score(2, true, 50, 50, 50, 0, 300));
    u.RecordScore(Score(2, r.passed, 50, 50, 50, 0, r.money));
    EXPECT_EQ(u.GetScores().at(2).money, r.kept);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, Replays,
                         ::testing::Values(Replay{0, true, 200, 300}, Replay{0, true, 300, 300},
                                           Replay{0, true, 400, 400}, Replay{0, false, 900, 300},
                                           Replay{1, true, 200, 200}, Replay{2, true, 200, 200},
                                           Replay{2, true, 400, 400}));

TEST_F(Players, TheManagerSelectsRemovesAndFindsIds)
{
    for (int id : {0, 1, 3})
        users.AddUser(std::make_shared<User>(id, "P" + std::to_string(id)));
    EXPECT_EQ(users.GetFreeId(), 2);
    users.AddUser(std::make_shared<User>(1, "Other"));
    EXPECT_EQ(users.GetUser(1)->GetName(), "P1");

    users.SetDifficulty(3, 2);
    ASSERT_NE(users.SelectUser(3), nullptr);
    EXPECT_EQ(users.GetDifficulty(), 2);
    EXPECT_EQ(users.SelectUser(99), nullptr);
    EXPECT_EQ(users.GetCurrentUser(), nullptr);
    EXPECT_EQ(users.GetDifficulty(), 0);

    users.SelectUser(1);
    users.RemoveUser(1);
    EXPECT_EQ(users.GetCurrentUser(), nullptr);
    users.RecordScore(Score(10, true, 1, 1, 1, 0, 0)); // nobody to record it for

    EXPECT_FALSE(users.AnyUserPassed(10));
    users.SelectUser(0);
    users.RecordScore(Score(10, false, 1, 1, 1, 0, 0));
    EXPECT_FALSE(users.AnyUserPassed(10));
    users.RecordScore(Score(10, true, 1, 1, 1, 0, 0));
    EXPECT_TRUE(users.AnyUserPassed(10));
}

// Compact: no line breaks or indents, so the most players fit under what the reader takes.
const char* const kGolden = "<User><id>0</id><name>Ann &lt;&amp;&gt; \xC3\x9Cnal</name><start_money>1200</start_money>"
                            "<difficulty>0</difficulty>"
                            "<mission_score><id>1</id><passed>1</passed><speed>87.5</speed><safety>90</safety>"
                            "<accuracy>80</accuracy><total>85.8333</total><money>2075</money><bonus>512</bonus>"
                            "</mission_score>"
                            "<mission_score><id>4</id><passed>1</passed><speed>50</speed><safety>60</safety>"
                            "<accuracy>70</accuracy><total>60</total><money>-100</money><bonus>0</bonus>"
                            "</mission_score></User>"
                            "<User><id>2</id><name>Bo</name><start_money>800</start_money><difficulty>2</difficulty>"
                            "</User>";

TEST_F(Players, ARoundTripWritesTheKnownTextAndReadsTheSamePlayers)
{
    auto ann = std::make_shared<User>(0, "Ann <&> \xC3\x9Cnal");
    ann->SetDifficulty(0);
    ann->RecordScore(Score(4, true, 50, 60, 70, 0, -100));
    ann->RecordScore(Score(1, true, 87.5f, 90, 80, 512, 2075));
    auto bo = std::make_shared<User>(2, "Bo");
    bo->SetDifficulty(2);
    users.AddUser(bo);
    users.AddUser(ann);
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    EXPECT_EQ(ReadFileText(File()), kGolden);

    UserManager again;
    ASSERT_TRUE(again.ReadFile("Data\\Users.xml"));
    ASSERT_EQ(again.GetUsers().size(), 2u);
    const User& read = *again.GetUser(0);
    EXPECT_EQ(read.GetName(), ann->GetName());
    EXPECT_EQ(read.GetScores(), ann->GetScores());
    EXPECT_EQ(read.GetMoney(), 1200 + 2075 - 100);
    EXPECT_EQ(again.GetUser(2)->GetMoney(), 800);
    EXPECT_EQ(capture.output, "");
}

TEST_F(Players, ANameWithAStrayCarriageReturnReadsTheSameAfterASave)
{
    // A malformed entity beside a carriage return leaves the return in the parsed name.
    dir.Write("Data/Users.xml", std::string("<User><id>0</id><name>&lt;&a\rp;&Gt; x</name></User>"));
    ASSERT_TRUE(users.ReadFile("Data\\Users.xml"));
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    UserManager again;
    ASSERT_TRUE(again.ReadFile("Data\\Users.xml"));
    ASSERT_EQ(again.GetUsers().size(), 1u);
    EXPECT_EQ(again.GetUser(0)->GetName(), users.GetUser(0)->GetName());
}

struct ReadCase
{
    const char* name;
    const char* text;
    int difficulty;
    int money;
    int diagnostics;
};

class ReadingValues : public Players, public ::testing::WithParamInterface<ReadCase>
{
};

TEST_P(ReadingValues, ReadWhatCanBeRead)
{
    dir.Write("Data/Users.xml", GetParam().text);
    EXPECT_TRUE(users.ReadFile("Data\\Users.xml"));
    ASSERT_NE(users.GetUser(0), nullptr) << capture.output;
    EXPECT_EQ(users.GetUser(0)->GetDifficulty(), GetParam().difficulty);
    EXPECT_EQ(users.GetUser(0)->GetMoney(), GetParam().money);
    EXPECT_EQ(DiagnosticLines(), GetParam().diagnostics) << capture.output;
    EXPECT_FALSE(std::filesystem::exists(Bad()));
}

INSTANTIATE_TEST_SUITE_P(
    File, ReadingValues,
    ::testing::Values(ReadCase{"StartMoneyIgnored",
                               "<User><id>0</id><start_money>5000</start_money><difficulty>2</difficulty></User>", 2,
                               800, 0},
                      ReadCase{"BadNumber", "<User><id>0</id><difficulty>12x</difficulty></User>", 0, 1200, 1},
                      ReadCase{"DifficultyOutOfRange", "<User><id>0</id><difficulty>9</difficulty></User>", 1, 1000, 1},
                      ReadCase{"BadScores",
                               "<User><id>0</id><difficulty>1</difficulty><mission_score><id>1</id><speed>nan</speed>"
                               "<safety>-5</safety><accuracy>inf</accuracy><money>7</money></mission_score></User>",
                               1, 1007, 3},
                      ReadCase{"SecondScoreOfAMissionIgnored",
                               "<User><id>0</id><mission_score><id>1</id><money>7</money></mission_score>"
                               "<mission_score><id>1</id><money>9</money></mission_score></User>",
                               0, 1207, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Players, ADuplicateIdGetsTheNextFreeOne)
{
    dir.Write("Data/Users.xml", "<User><id>0</id><name>A</name></User><User><id>0</id><name>B</name></User>"
                                "<User><id>1</id><name>C</name></User>");
    ASSERT_TRUE(users.ReadFile("Data\\Users.xml"));
    ASSERT_EQ(users.GetUsers().size(), 3u);
    EXPECT_EQ(users.GetUser(0)->GetName(), "A");
    EXPECT_EQ(users.GetUser(1)->GetName(), "C");
    EXPECT_EQ(users.GetUser(2)->GetName(), "B");
    EXPECT_EQ(DiagnosticLines(), 1);
}

class EmptyFiles : public Players, public ::testing::WithParamInterface<const char*>
{
};

TEST_P(EmptyFiles, AreAnEmptyList)
{
    dir.Write("Data/Users.xml", GetParam());
    EXPECT_TRUE(users.Load());
    EXPECT_TRUE(users.GetUsers().empty());
    EXPECT_TRUE(users.Save());
    EXPECT_FALSE(std::filesystem::exists(Bad()));
    EXPECT_EQ(capture.output, "");
}

INSTANTIATE_TEST_SUITE_P(File, EmptyFiles, ::testing::Values("", " \n\t", "<?xml version=\"1.0\"?>\n"));

TEST_F(Players, AnEmptyListSavesAsAnEmptyFile)
{
    users.Load();
    EXPECT_TRUE(users.Save());
    EXPECT_EQ(ReadFileText(File()), "");
}

TEST_F(Players, ADamagedFileIsSetAsideOnceBeforeTheFirstSave)
{
    dir.Write("Data/Users.xml", "<User><id>0</id>");
    EXPECT_FALSE(users.Load());
    EXPECT_TRUE(users.GetUsers().empty());
    EXPECT_EQ(DiagnosticLines(), 1);
    users.AddUser(std::make_shared<User>(0, "New"));
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    EXPECT_EQ(ReadFileText(Bad()), "<User><id>0</id>");
    // The next save keeps the set-aside file.
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    EXPECT_EQ(ReadFileText(Bad()), "<User><id>0</id>");
    EXPECT_NE(ReadFileText(File()).find("New"), std::string::npos);
}

TEST_F(Players, ADamagedFileWithASetAsideCopyIsNeverSavedOver)
{
    const std::string large(qw::MAX_XML_FILE_SIZE + 1, ' ');
    for (const std::string& damaged : {std::string("junk <"), large}) {
        dir.Write("Data/Users.xml", damaged);
        dir.Write("Data/Users.xml.bad", "earlier");
        users.Load();
        capture.output.clear();
        EXPECT_FALSE(users.Save());
        EXPECT_EQ(DiagnosticLines(), 1);
        EXPECT_EQ(ReadFileText(File()), damaged);
        EXPECT_EQ(ReadFileText(Bad()), "earlier");
    }
}

TEST_F(Players, AFailedWriteLeavesTheOldFile)
{
    users.AddUser(std::make_shared<User>(0, "Old"));
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    const std::string before = ReadFileText(File());
    users.AddUser(std::make_shared<User>(1, "New"));
    ScopedWriteFailure failure(1);
    EXPECT_FALSE(users.WriteFile("Data\\Users.xml"));
    EXPECT_EQ(ReadFileText(File()), before);
    EXPECT_EQ(DiagnosticLines(), 1);
}

// Many players with short names who have not played a job yet (a file the reader takes, written in
// the indented form of earlier saves, held 38,000 of them).
void AddManyPlayers(UserManager& users, int count)
{
    for (int id = 0; id < count; ++id) {
        auto user = std::make_shared<User>(id, "P" + std::to_string(id));
        user->SetDifficulty(id % 3);
        users.AddUser(user);
    }
}

TEST_F(Players, FortyThousandPlayersSaveWithinWhatTheReaderTakesAndReadBack)
{
    AddManyPlayers(users, 40000);
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml")) << capture.output;
    EXPECT_LE(std::filesystem::file_size(File()), qw::MAX_XML_FILE_SIZE);

    UserManager again;
    ASSERT_TRUE(again.ReadFile("Data\\Users.xml")) << capture.output;
    ASSERT_EQ(again.GetUsers().size(), 40000u);
    EXPECT_EQ(again.GetUser(39999)->GetName(), "P39999");
    EXPECT_EQ(again.GetUser(39998)->GetDifficulty(), 39998 % 3);
    EXPECT_FALSE(std::filesystem::exists(Bad()));
}

// A players file as the game writes it, of many players: names of one or two words, every
// difficulty, and every twentieth player with a job done.
std::string ManyPlayersText(int count)
{
    const char* const money[] = {"1200", "1000", "800"};
    std::string text;
    for (int id = 0; id < count; ++id) {
        const int difficulty = id % 3;
        text += "<User><id>" + std::to_string(id) + "</id><name>" +
                std::string(id % 16 == 0   ? "J\xC3\xBCrgen "
                            : id % 16 == 1 ? "Site "
                                           : "") +
                "P" + std::to_string(id) + "</name><start_money>" + money[difficulty] + "</start_money><difficulty>" +
                std::to_string(difficulty) + "</difficulty>";
        if (id % 20 == 0)
            text += "<mission_score><id>" + std::to_string(1 + id % 10) +
                    "</id><passed>1</passed><speed>50</speed><safety>60</safety><accuracy>70</accuracy>"
                    "<total>60</total><money>" +
                    std::to_string(100 + id % 900) + "</money><bonus>0</bonus></mission_score>";
        text += "</User>";
    }
    return text;
}

// What a player costs: the players of a large file, read at start and written at the end, are held
// for a few hundred bytes each, and the read and the save need memory in proportion to the file on
// the way; the file saved is the file read, byte for byte.
TEST_F(Players, ThirtyFiveThousandPlayersReadAndSaveByteForByteInMemoryProportionateToThem)
{
    constexpr int kPlayers = 35000;
    const std::string text = ManyPlayersText(kPlayers);
    ASSERT_LE(text.size(), qw::MAX_XML_FILE_SIZE);
    dir.Write("Data/Users.xml", text);
    const auto bytes = static_cast<long long>(text.size());

    using Clock = std::chrono::steady_clock;
    auto started = Clock::now();
    HeapCounter::Start();
    ASSERT_TRUE(users.Load()) << capture.output;
    HeapCounter::Stop();
    const double readSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    const long long held = HeapCounter::LiveBytes();
    const long long readPeak = HeapCounter::PeakBytes();
    ASSERT_EQ(users.GetUsers().size(), static_cast<std::size_t>(kPlayers));
    const User& last = *users.GetUser(kPlayers - 20);
    EXPECT_EQ(last.GetName(), "P34980");
    EXPECT_EQ(last.GetDifficulty(), 34980 % 3);
    EXPECT_EQ(last.GetMoney(), 1200 + 100 + 34980 % 900);
    EXPECT_EQ(users.GetUser(16)->GetName(), "J\xC3\xBCrgen P16");

    started = Clock::now();
    HeapCounter::Start();
    ASSERT_TRUE(users.Save()) << capture.output;
    HeapCounter::Stop();
    const double saveSeconds = std::chrono::duration<double>(Clock::now() - started).count();
    const long long savePeak = HeapCounter::PeakBytes();
    EXPECT_EQ(ReadFileText(File()), text);
    EXPECT_FALSE(std::filesystem::exists(Bad()));
    EXPECT_EQ(capture.output, "");

    std::cout << "[ players ] " << kPlayers << " players, " << bytes << " bytes: held " << held / kPlayers
              << " bytes a player; peak " << readPeak << " bytes reading (" << readSeconds << " s), " << savePeak
              << " bytes saving (" << saveSeconds << " s)\n";
    EXPECT_LT(held / kPlayers, 512);
    // Reading goes through the parsed document (about fourteen times the file), which the reader's
    // cap on the file bounds; saving prints the players straight into the file's text.
    EXPECT_LT(readPeak, 20 * bytes);
    EXPECT_LT(savePeak, 4 * bytes);
}

// A file written at the reader's cap is saved and read; one byte more is not saved, and the file
// there stays as it was (never moved aside: it reads).
TEST_F(Players, AFileAtTheReadersCapIsSavedOneByteMoreIsRefusedAndTheOldFileKept)
{
    AddManyPlayers(users, 1000);
    // One long name fills the file to exactly the cap.
    auto filler = std::make_shared<User>(5000, "");
    users.AddUser(filler);
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    const std::size_t emptyName = std::filesystem::file_size(File());
    ASSERT_LT(emptyName, qw::MAX_XML_FILE_SIZE);
    filler->SetName(std::string(qw::MAX_XML_FILE_SIZE - emptyName, 'x'));
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml")) << capture.output;
    ASSERT_EQ(std::filesystem::file_size(File()), qw::MAX_XML_FILE_SIZE);
    UserManager again;
    ASSERT_TRUE(again.ReadFile("Data\\Users.xml")) << capture.output;
    EXPECT_EQ(again.GetUsers().size(), 1001u);

    const std::string atTheCap = ReadFileText(File());
    filler->SetName(filler->GetName() + "x");
    capture.output.clear();
    EXPECT_FALSE(users.WriteFile("Data\\Users.xml"));
    EXPECT_EQ(ReadFileText(File()), atTheCap);
    EXPECT_FALSE(std::filesystem::exists(Bad()));
    EXPECT_NE(capture.output.find("was not saved"), std::string::npos) << capture.output;
    EXPECT_EQ(DiagnosticLines(), 1);
}

TEST_F(Players, NothingIsSavedUnlessTheFileWasLoaded)
{
    users.AddUser(std::make_shared<User>(0, "A"));
    users.Save();
    EXPECT_FALSE(std::filesystem::exists(File()));
    users.Load();
    users.AddUser(std::make_shared<User>(0, "A"));
    EXPECT_TRUE(users.Save());
    EXPECT_TRUE(users.GetUsers().empty());
    EXPECT_TRUE(std::filesystem::exists(File()));
}

TEST_F(Players, AFolderInThePlaceOfTheFileIsLeftAlone)
{
    std::filesystem::create_directories(File());
    EXPECT_FALSE(users.Load());
    EXPECT_FALSE(users.Save());
    EXPECT_TRUE(std::filesystem::is_directory(File()));
    EXPECT_FALSE(std::filesystem::exists(Bad()));
}

// Another program's change to the players file while the game runs: the game's players are saved,
// and what the other program left there is kept beside them, unless it left nothing new.
struct OtherProgram
{
    const char* name;
    std::optional<std::string> atLoad;                             // the file the game read; none: missing
    std::function<void(const std::filesystem::path& file)> change; // what the other program does
    bool kept;                                                     // its version is kept as ".changed"
};

void PrintTo(const OtherProgram& o, std::ostream* out)
{
    *out << o.name;
}

constexpr const char* kAnna = "<User><id>0</id><name>Anna</name></User>";
constexpr const char* kAnnaAndBen = "<User><id>0</id><name>Anna</name></User><User><id>1</id><name>Ben</name></User>";

void Replace(const std::filesystem::path& file, const std::string& text)
{
    const std::filesystem::path next = file.string() + ".next";
    std::ofstream(next, std::ios::binary) << text;
    std::filesystem::rename(next, file);
}

class ChangedOnDisk : public Players, public ::testing::WithParamInterface<OtherProgram>
{
};

TEST_P(ChangedOnDisk, KeepsTheOtherProgramsVersionBesideTheGames)
{
    const OtherProgram& o = GetParam();
    if (o.atLoad)
        dir.Write("Data/Users.xml", *o.atLoad);
    ASSERT_TRUE(users.Load()) << capture.output;
    o.change(File());
    const std::string theirs = std::filesystem::exists(File()) ? ReadFileText(File()) : "";
    users.AddUser(std::make_shared<User>(7, "Cleo"));
    capture.output.clear();
    ASSERT_TRUE(users.Save()) << capture.output;

    EXPECT_NE(ReadFileText(File()).find("<name>Cleo</name>"), std::string::npos);
    const std::filesystem::path changed = dir.Path() / "Data/Users.xml.changed";
    if (o.kept) {
        EXPECT_EQ(ReadFileText(changed), theirs);
        EXPECT_NE(capture.output.find("was changed by another program since the game read it"), std::string::npos)
            << capture.output;
        EXPECT_EQ(DiagnosticLines(), 1) << capture.output;
    } else {
        EXPECT_FALSE(std::filesystem::exists(changed));
        EXPECT_EQ(capture.output, "");
    }
}

const OtherProgram OtherPrograms[] = {
    {"AddsAPlayer", std::string(kAnna), [](const auto& f) { Replace(f, kAnnaAndBen); }, true},
    {"WritesInPlace", std::string(kAnna), [](const auto& f) { std::ofstream(f, std::ios::app) << " "; }, true},
    {"CreatesTheFile", std::nullopt, [](const auto& f) { Replace(f, kAnnaAndBen); }, true},
    {"DamagesIt", std::string(kAnna), [](const auto& f) { Replace(f, "<User><id>0"); }, true},
    {"EmptiesIt", std::string(kAnna), [](const auto& f) { Replace(f, ""); }, true},
    {"PutsTheSameTextBack", std::string(kAnna), [](const auto& f) { Replace(f, kAnna); }, false},
    {"TouchesIt", std::string(kAnna),
     [](const auto& f) {
         std::filesystem::last_write_time(f, std::filesystem::last_write_time(f) + std::chrono::seconds(5));
     },
     false},
    {"DeletesIt", std::string(kAnna), [](const auto& f) { std::filesystem::remove(f); }, false},
    {"LeavesItAlone", std::string(kAnna), [](const auto&) {}, false},
};

INSTANTIATE_TEST_SUITE_P(OtherProgram, ChangedOnDisk, ::testing::ValuesIn(OtherPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Players, EachChangeByAnotherProgramIsKeptUnderItsOwnName)
{
    dir.Write("Data/Users.xml", kAnna);
    ASSERT_TRUE(users.Load());
    users.AddUser(std::make_shared<User>(7, "Cleo"));
    // The game's own save is no change: a second save keeps nothing aside.
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Data/Users.xml.changed"));
    Replace(File(), "first");
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    Replace(File(), "second");
    ASSERT_TRUE(users.WriteFile("Data\\Users.xml"));
    EXPECT_EQ(ReadFileText(dir.Path() / "Data/Users.xml.changed"), "first");
    EXPECT_EQ(ReadFileText(dir.Path() / "Data/Users.xml.changed2"), "second");
    EXPECT_NE(ReadFileText(File()).find("<name>Cleo</name>"), std::string::npos);
}

// What stands at a file the manager never read nor wrote is not another program's change to the
// players file: a copy written elsewhere replaces it without keeping anything aside.
TEST_F(Players, ASaveToAnotherFileKeepsNothingAside)
{
    dir.Write("Data/Users.xml", kAnna);
    dir.Write("Data/Copy.xml", "earlier");
    ASSERT_TRUE(users.Load());
    ASSERT_TRUE(users.WriteFile("Data\\Copy.xml"));
    EXPECT_NE(ReadFileText(dir.Path() / "Data/Copy.xml").find("<name>Anna</name>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "Data/Copy.xml.changed"));
    EXPECT_EQ(capture.output, "");
}

// Twelve runs, each with the file changed by another program while the game ran: every player the
// game added is saved, and the other program's versions are kept, the oldest going past the ninth.
TEST_F(Players, ChangesByAnotherProgramInEveryRunKeepTheGamesPlayersAndTheLatestVersions)
{
    dir.Write("Data/Users.xml", kAnna);
    constexpr int kRuns = 12;
    for (int run = 1; run <= kRuns; ++run) {
        ASSERT_TRUE(users.Load()) << "run " << run << "\n" << capture.output;
        std::string theirs = ReadFileText(File());
        theirs += "<!-- edited in run " + std::to_string(run) + " -->";
        Replace(File(), theirs);
        users.AddUser(std::make_shared<User>(100 + run, "Player" + std::to_string(run)));
        ASSERT_TRUE(users.Save()) << "run " << run << "\n" << capture.output;
    }
    const std::string saved = ReadFileText(File());
    for (int run = 1; run <= kRuns; ++run)
        EXPECT_NE(saved.find("<name>Player" + std::to_string(run) + "</name>"), std::string::npos) << run;

    int copies = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path() / "Data"))
        copies += entry.path().filename().string().rfind("Users.xml.changed", 0) == 0;
    EXPECT_LE(copies, 10);
    // The nine latest edits stand oldest first; the first three went.
    for (int n = 1; n <= 9; ++n) {
        const std::string name = std::string("Data/Users.xml.changed") + (n > 1 ? std::to_string(n) : "");
        const std::string edit = "<!-- edited in run " + std::to_string(n + kRuns - 9) + " -->";
        const std::string copy = ReadFileText(dir.Path() / name);
        EXPECT_EQ(copy.size() - copy.rfind(edit), edit.size()) << name << ": " << copy;
    }
    EXPECT_NE(capture.output.find("the oldest of its 9 kept versions was removed"), std::string::npos)
        << capture.output;
}

// Something other than a kept copy at one of the names is not the game's to remove: the changed file
// is not saved over.
TEST_F(Players, AChangedFileWhoseKeptNamesHoldSomethingElseIsNotSavedOver)
{
    dir.Write("Data/Users.xml", kAnna);
    ASSERT_TRUE(users.Load());
    for (const char* suffix : {"", "2", "3", "4", "5", "6", "7", "8"})
        dir.Write(std::string("Data/Users.xml.changed") + suffix, "earlier");
    std::filesystem::create_directories(dir.Path() / "Data/Users.xml.changed9");
    Replace(File(), kAnnaAndBen);
    users.AddUser(std::make_shared<User>(7, "Cleo"));
    capture.output.clear();
    EXPECT_FALSE(users.Save());
    EXPECT_EQ(ReadFileText(File()), kAnnaAndBen);
    EXPECT_EQ(ReadFileText(dir.Path() / "Data/Users.xml.changed"), "earlier");
    EXPECT_NE(capture.output.find("was not saved"), std::string::npos) << capture.output;
    EXPECT_EQ(DiagnosticLines(), 1);
}

} // namespace
} // namespace bftest
