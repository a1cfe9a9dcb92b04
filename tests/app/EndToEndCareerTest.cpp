// The real game from a first start through the career's first job: a new player typed in with a
// capital, the career status and the contract of job 1, the job driven to its end by the throttle
// as the player's bindings name it, the result page's scores and money, the career status after
// it, and the players file the game leaves: read as XML and by the game's own player manager.

#include "tests/app/EndToEnd.h"

#include "game/players/User.h"
#include "game/players/UserManager.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <cstdlib>
#include <filesystem>

using game::User;
using game::UserManager;

namespace bftest {
namespace {

namespace fs = std::filesystem;

// Returns the text of the first child element called name, or an empty string when the parent is
// null, the child is missing or it holds no text, so the XML checks below compare against ""
// instead of dereferencing null.
std::string ChildText(const tinyxml2::XMLElement* parent, const char* name)
{
    const tinyxml2::XMLElement* child = parent ? parent->FirstChildElement(name) : nullptr;
    return child && child->GetText() ? child->GetText() : "";
}

TEST(EndToEnd, CareerJobOneIsPassedAndStoredForANewPlayer)
{
    EndToEndRun run("Career");
    // One autopilot script drives the whole flow; each log_text step writes a widget's text to the
    // log for LoggedText to read back, and the career status's money and job lines are logged
    // twice, before the job and after it, so the second set is read below as nth 1.
    const bool exited = run.Run("key 1\n"
                                "wait_window \"Main Window\" 120\n"
                                "click \"Main Window\" \"career button\"\n"
                                "wait_window \"Choose Player Window\"\n"
                                "click \"Choose Player Window\" \"new player button\"\n"
                                "wait_window \"Player Popup\"\n"
                                "type Tester\n"
                                "expect_text \"Player Popup\" \"player name\" Tester\n"
                                "click \"Player Popup\" \"ok button\"\n"
                                "wait_hidden \"Player Popup\"\n"
                                "log_text \"Choose Player Window\" \"player list\"\n"
                                "screenshot players\n"
                                "click \"Choose Player Window\" \"continue button\"\n"
                                "wait_window \"Career Status Window\"\n"
                                "expect_text \"Career Status Window\" money \"$ 1000\"\n"
                                "log_text \"Career Status Window\" money\n"
                                "log_text \"Career Status Window\" \"job 1\"\n"
                                "log_text \"Career Status Window\" \"job 2\"\n"
                                "screenshot status\n"
                                "click \"Career Status Window\" \"continue button\"\n"
                                "wait_window \"Contract Window\"\n"
                                "log_text \"Contract Window\" title\n"
                                "log_text \"Contract Window\" \"mission pay\"\n"
                                "log_text \"Contract Window\" \"lease cost\"\n"
                                "log_text \"Contract Window\" \"bonus pay\"\n"
                                "screenshot contract\n"
                                "click \"Contract Window\" \"begin button\"\n"
                                "wait_window \"Game Window\" 300\n"
                                "key 1\n"
                                "hold_control Common \"Throttle Up\" until shown \"Mission Complete Window\" 300\n"
                                "wait_window \"Mission Complete Window\"\n"
                                "log_text \"Mission Complete Window\" icon\n"
                                "log_text \"Mission Complete Window\" \"speed score\"\n"
                                "log_text \"Mission Complete Window\" \"safety score\"\n"
                                "log_text \"Mission Complete Window\" \"accuracy score\"\n"
                                "log_text \"Mission Complete Window\" \"total score\"\n"
                                "log_text \"Mission Complete Window\" damages\n"
                                "log_text \"Mission Complete Window\" bonus\n"
                                "log_text \"Mission Complete Window\" money\n"
                                "screenshot result\n"
                                "click \"Mission Complete Window\" \"continue button\"\n"
                                "wait_window \"Career Status Window\" 60\n"
                                "log_text \"Career Status Window\" money\n"
                                "log_text \"Career Status Window\" \"job 1\"\n"
                                "log_text \"Career Status Window\" \"job 2\"\n"
                                "screenshot status_after\n"
                                "click \"Main Window\" \"quit button\"\n");
    // Run reports false when the game was still running at the time limit and had to be killed;
    // the log is attached to show how far the script got.
    ASSERT_TRUE(exited) << "still running, killed\n" << run.Log();
    run.ExpectCleanExit("career job 1");

    // Fetches the nth logging of a window's child, counting from 0; a missing entry records a
    // failure but still returns the value, so the checks after it run on whatever text came back.
    auto text = [&](const char* window, const char* child, int nth = 0) {
        bool ok = false;
        const std::string value = run.LoggedText(window, child, &ok, nullptr, nth);
        EXPECT_TRUE(ok) << window << " / " << child << " not logged";
        return value;
    };
    EXPECT_EQ(text("Choose Player Window", "player list"), "Tester");

    // A new player's career: the start money, job 1 open and chosen, job 2 closed.
    EXPECT_EQ(text("Career Status Window", "money"), "$ 1000");
    // Kept whole because its last seven characters are compared later with the same line after the
    // job, to show that job 1's entry changed look.
    const std::string job1 = text("Career Status Window", "job 1");
    EXPECT_EQ(job1.rfind("checked enabled ", 0), 0u) << job1;
    EXPECT_EQ(text("Career Status Window", "job 2").rfind("unchecked disabled ", 0), 0u);

    // Job 1's contract: 1000 + 500 pay and 100 + 150 lease, as the shipped career sets them.
    EXPECT_EQ(text("Contract Window", "title"), "First Haul");
    EXPECT_EQ(text("Contract Window", "mission pay"), "$ 1500");
    EXPECT_EQ(text("Contract Window", "lease cost"), "$ 250");
    // The label has two spaces before the amount; what follows it is parsed by Money and only
    // required to be non-negative, because the contract sets no fixed bonus.
    const std::string bonusPay = text("Contract Window", "bonus pay");
    const std::string bonusLabel = "Bonus:  ";
    EXPECT_EQ(bonusPay.rfind(bonusLabel, 0), 0u) << bonusPay;
    const int contractBonus = Money(bonusPay.substr(bonusLabel.size()));
    EXPECT_GE(contractBonus, 0) << bonusPay;

    // A clean straight drive: every score full, nothing damaged, the contract's bonus (a new
    // player has no reputation bonus).
    EXPECT_EQ(text("Mission Complete Window", "icon"), "UI/career/thumbs_up.bmp");
    for (const char* score : {"speed score", "safety score", "accuracy score", "total score"})
        EXPECT_EQ(text("Mission Complete Window", score), "100") << score;
    EXPECT_EQ(text("Mission Complete Window", "damages"), "$ 0");
    const int bonus = Money(text("Mission Complete Window", "bonus"));
    EXPECT_EQ(bonus, contractBonus);
    const int money = Money(text("Mission Complete Window", "money"));
    // The result page's money is the bonus plus the 1500 pay minus the 250 lease: a bonus of 200,
    // for example, gives 1450.
    EXPECT_EQ(money, bonus + 1500 - 250);

    // Back on the career status: the money earned, job 1 tinted as passed, job 2 open and chosen.
    EXPECT_EQ(Money(text("Career Status Window", "money", 1)), 1000 + money);
    const std::string job1After = text("Career Status Window", "job 1", 1);
    // Only the last seven characters of each line are compared, so a change anywhere else in the
    // line goes unnoticed.
    EXPECT_NE(job1After.substr(job1After.size() - 7), job1.substr(job1.size() - 7)) << "job 1 is not tinted";
    EXPECT_EQ(text("Career Status Window", "job 2", 1).rfind("checked enabled ", 0), 0u);

    // The players file, read as XML: one player "Tester" on medium with job 1's score.
    const fs::path users = run.Game() / "Data/Users.xml";
    tinyxml2::XMLDocument doc;
    // When the file does not parse, its raw text is printed.
    ASSERT_EQ(doc.LoadFile(users.c_str()), tinyxml2::XML_SUCCESS) << ReadFileText(users);
    const tinyxml2::XMLElement* user = doc.FirstChildElement("User");
    ASSERT_NE(user, nullptr);
    // Exactly one top-level User element: the new player, with no leftover or duplicate entry.
    EXPECT_EQ(user->NextSiblingElement("User"), nullptr);
    EXPECT_EQ(ChildText(user, "name"), "Tester");
    // The file stores difficulty as "1", which the player manager reads back as User::kMedium at
    // the check further down.
    EXPECT_EQ(ChildText(user, "difficulty"), "1");
    const tinyxml2::XMLElement* score = user->FirstChildElement("mission_score");
    ASSERT_NE(score, nullptr);
    // A single mission_score element, for job 1 only, because only that job was played.
    EXPECT_EQ(score->NextSiblingElement("mission_score"), nullptr);
    EXPECT_EQ(ChildText(score, "id"), "1");
    EXPECT_EQ(ChildText(score, "passed"), "1");
    for (const char* field : {"speed", "safety", "accuracy", "total"})
        EXPECT_FLOAT_EQ(std::strtof(ChildText(score, field).c_str(), nullptr), 100.0f) << field;
    EXPECT_EQ(ChildText(score, "money"), std::to_string(money));
    EXPECT_EQ(ChildText(score, "bonus"), std::to_string(bonus));

    // And as the game's player manager reads it.
    UserManager manager;
    // The same file read by the game's own loader; GetUsers is indexed per player, and the single
    // entry's second member is dereferenced to reach the User.
    ASSERT_TRUE(manager.ReadFile(users.string()));
    ASSERT_EQ(manager.GetUsers().size(), 1u);
    const User& tester = *manager.GetUsers().begin()->second;
    EXPECT_EQ(tester.GetName(), "Tester");
    EXPECT_EQ(tester.GetDifficulty(), User::kMedium);
    // Scores are looked up by job id, so count(1) confirms that an entry for job 1 exists before
    // at(1) is called.
    ASSERT_EQ(tester.GetScores().count(1), 1u);
    const User::MissionScore& stored = tester.GetScores().at(1);
    EXPECT_TRUE(stored.passed);
    EXPECT_FLOAT_EQ(stored.total, 100.0f);
    EXPECT_EQ(stored.money, money);
    EXPECT_EQ(stored.bonus, bonus);
    EXPECT_EQ(tester.GetPassedCount(), 1);
    // The stored balance must agree with what the career status page showed, 1000 plus the job's
    // earnings.
    EXPECT_EQ(tester.GetMoney(), 1000 + money);

    run.CheckScreenshots({"players", "status", "contract", "result", "status_after"}, {},
                         {"players", "status", "contract", "result", "status_after"});
}

} // namespace
} // namespace bftest
