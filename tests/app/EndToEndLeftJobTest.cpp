// A new player's first career job left through Esc and "Yes" a few seconds into its play, on the
// real game: the quit popup says that leaving fails the job, and the result page tells the truth
// about it: no score earned, no bar filled, a comment saying the job was left, money lines that add
// up to the nothing it earned, and no "$ -0". The job begun again shows its own clock, not the
// time the last one ended at.

#include "tests/app/BoxCheck.h"
#include "tests/app/EndToEnd.h"
#include "tests/app/ScreenCheck.h"
#include "tests/app/SharedPlay.h"
#include "tests/app/WalkThrough.h"

#include <gtest/gtest.h>

namespace bftest {
namespace {

class LeftJob : public SharedPlay<LeftJob>
{
protected:
    static void SetUpTestSuite()
    {
        const std::string steps = StartSteps() +
                                  "click \"Main Window\" \"career button\"\n"
                                  "wait_window \"Choose Player Window\"\n"
                                  "click \"Choose Player Window\" \"continue button\"\n" +
                                  BeginJob(1, false) +
                                  // Esc ends the intro's flight; a few seconds of the job go by.
                                  "key 1\n"
                                  "wait_until time > 4 60\n"
                                  "key 1\n"
                                  "wait_window \"Quit Popup\"\n"
                                  "log_widgets \"Quit Popup\" quit\n"
                                  "click \"Quit Popup\" \"yes\"\n"
                                  "wait_window \"Mission Complete Window\" 60\n"
                                  "log_widgets \"Mission Complete Window\" result\n"
                                  "screenshot result\n"
                                  "mark comments\n"
                                  "log_text \"Mission Complete Window\" comments\n"
                                  "click \"Mission Complete Window\" \"continue button\"\n"
                                  "wait_window \"Career Status Window\" 60\n" +
                                  // The job once more: its clock reads zero from the first frame.
                                  BeginJob(1, false) +
                                  "mark again\n"
                                  "log_text \"Game Window\" time\n"
                                  "key 1\n"
                                  "key 1\n"
                                  "wait_window \"Quit Popup\"\n"
                                  "click \"Quit Popup\" \"yes\"\n" +
                                  LeaveResultPage() +
                                  "wait_window \"Career Status Window\" 60\n"
                                  "mark end\n"
                                  "click \"Main Window\" \"quit button\"\n";
        Play("LeftJob", steps, 600.0, "a job left a few seconds in",
             [](EndToEndRun& game) { EXPECT_TRUE(WritePlayer(game.Game() / "Data/Users.xml", "Pat", 0, 80.0f)); });
    }

    static std::string TextOf(const ShownWindow& window, const std::string& name)
    {
        const ShownGlyph* glyph = window.Named(name);
        if (!glyph)
            return "<none>";
        for (const ShownGlyph* text : window.TextsIn(*glyph))
            return text->text;
        return glyph->text;
    }
};

TEST_F(LeftJob, TheQuitPopupSaysLeavingFailsTheJob)
{
    ASSERT_TRUE(exited) << "still running, killed";
    ShownWindow popup;
    ASSERT_TRUE(ReadShownWindow(run->Log(), "quit", popup)) << run->Log();
    const std::string question = TextOf(popup, "question");
    EXPECT_NE(question.find("fail"), std::string::npos) << question;
    EXPECT_TRUE(ScreenFaults(popup).empty()) << ::testing::PrintToString(ScreenFaults(popup));
}

TEST_F(LeftJob, TheResultPageShowsNothingEarned)
{
    ASSERT_TRUE(exited) << "still running, killed";
    ShownWindow page;
    ASSERT_TRUE(ReadShownWindow(run->Log(), "result", page)) << run->Log();
    for (const char* score : {"speed score", "accuracy score", "safety score", "total score"}) {
        const std::string text = TextOf(page, score);
        EXPECT_EQ(text.find("100"), std::string::npos) << score << ": " << text;
    }
    // A bar earned nothing: none of its gold shows in its frame (the layout's 200 x 20 frames at
    // x 556 and y 65, 115, 165 and 215 of the 800 x 600 page).
    Picture shot;
    ASSERT_TRUE(LoadShot(*run, "result", 800, 600, shot));
    const char* bars[4] = {"speed bar", "accuracy bar", "safety bar", "total bar"};
    for (int i = 0; i < 4; ++i) {
        int gold = 0;
        for (int y = 67 + 50 * i; y < 83 + 50 * i; ++y)
            for (int x = 558; x < 754; ++x) {
                const std::array<int, 3> c = shot.At(x, y);
                gold += c[0] > 180 && c[1] > 120 && c[2] < 90 ? 1 : 0;
            }
        EXPECT_EQ(gold, 0) << bars[i] << " shows gold";
    }
    // The comments' markup runs over several lines of the log.
    const std::string comments = Part(*run, "comments");
    EXPECT_NE(comments.find("You left this job"), std::string::npos) << comments;
    const int pay = Money(TextOf(page, "pay"));
    const int lease = Money(TextOf(page, "equipment cost"));
    const int damages = Money(TextOf(page, "damages"));
    const int bonus = Money(TextOf(page, "bonus"));
    const int money = Money(TextOf(page, "money"));
    EXPECT_EQ(pay + lease + damages + bonus, money)
        << TextOf(page, "pay") << " " << TextOf(page, "equipment cost") << " " << TextOf(page, "damages") << " "
        << TextOf(page, "bonus") << " " << TextOf(page, "money");
    EXPECT_EQ(TextOf(page, "damages"), "$ 0");
    EXPECT_EQ(money, 0);
}

// The clock's text follows it once a second: a new job's first frame must not show the time the
// last job ended at.
TEST_F(LeftJob, TheNextJobsClockReadsZeroFromItsFirstFrame)
{
    ASSERT_TRUE(exited) << "still running, killed";
    const std::string part = Part(*run, "again");
    ASSERT_FALSE(part.empty()) << run->Log();
    bool logged = false;
    EXPECT_EQ(LoggedTextIn(part, "Game Window", "time", &logged), "00:00:00") << part;
    EXPECT_TRUE(logged);
}

} // namespace
} // namespace bftest
