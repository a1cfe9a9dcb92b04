// The scoring of a finished job: the worked cases of a medium contract, the guards, and the
// single-precision arithmetic that stored careers depend on.

#include "game/missions/Scoring.h"
#include "game/players/User.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using game::LevelMeasures;
using game::ScoreInputs;
using game::ScoreJob;
using game::ScoreResult;
using game::SpeedScore;
using game::User;

namespace {

// Expected comment lines, compared character for character, so any change to the scoring's wording
// or spacing fails the worked cases.
const std::string kSafetyGood = "No one is getting hurt while you're behind the wheel.  Good job.";
const std::string kSafetyPerfect = "Perfect score on safety!";
const std::string kSpeedSlow = "You finished a little slow, and it's coming out of your paycheck.";
const std::string kSpeedGood = "You're driving fast and working hard.  Keep up the good work.";
const std::string kSpeedPerfect = "Perfect score on speed!";
const std::string kSpeedFail = "If you don't learn to work a little faster, your career will be over.";
const std::string kAccuracyGood = "Nice work.  You were very accurate on this job.";
const std::string kAccuracyPerfect = "Perfect score on accuracy!";
const std::string kAccuracyFail = "You failed on accuracy.  You need to do things right if you want to keep your job.";
const std::string kNotComplete = "You did not successfully complete all of the objectives for this job.";

// Marks a measure that passed: a colour tag, a newline, the line and a closing tag. Consecutive
// lines are joined with nothing between them.
std::string Grey(const std::string& line)
{
    return "<text color .8 .8 .8 1>\n" + line + "</text>";
}

// Marks a failing measure and the not-complete line with the same layout in another colour.
std::string Red(const std::string& line)
{
    return "<text color 1 .45 .4 1>\n" + line + "</text>";
}

// The common contract: medium, hit safety (type 0), dig accuracy (type 0), one level with damages
// 37.5, R = 250, W = 300.
ScoreInputs Contract(float clock, float safety, float accuracy)
{
    // With perfect 120 and worst 600, the expected speeds fit 100 × (600 − clock) / 480, clamped
    // to 0..100: clock 360 gives 50, 180 gives 87.5 and 312 gives 60. Speed fails below 30, safety
    // below 50 and accuracy below 40. A speed below 60 reads as slow.
    ScoreInputs in;
    in.difficulty = 1;
    in.detail.perfectspeed = 120;
    in.detail.worstspeed = 600;
    in.detail.med_speedfail = 30;
    in.detail.med_safetyfail = 50;
    in.detail.med_accuracyfail = 40;
    in.detail.med_default = 60;
    in.detail.med_bonus = 75;
    in.detail.pay = 2000;
    in.detail.equipcost = 400;
    in.clock = clock;
    LevelMeasures level;
    level.damages = 37.5f;
    level.hitSafety = safety;
    level.digZoneAccuracy = accuracy;
    in.levels.push_back(level);
    in.reputationBonus = 250;
    in.contractBonus = 300;
    return in;
}

// Pairs a way to build the inputs with every output ScoreJob must return. Because inputs is a
// function, each run builds its own ScoreInputs.
struct WorkedCase
{
    const char* name;
    std::function<ScoreInputs()> inputs;
    float speed;
    bool passed;
    int bonus;
    int payShare;
    int money;
    std::string comments;
};

class WorkedCases : public ::testing::TestWithParam<WorkedCase>
{
};

// Floats are compared exactly. Every expected speed is exact in binary, so any change in the
// scoring's rounding shows up.
TEST_P(WorkedCases, ScoreExactly)
{
    const WorkedCase& c = GetParam();
    const ScoreResult r = ScoreJob(c.inputs());
    EXPECT_EQ(r.speed, c.speed);
    EXPECT_EQ(r.passed, c.passed);
    EXPECT_EQ(r.bonus, c.bonus);
    EXPECT_EQ(r.payShare, c.payShare);
    EXPECT_EQ(r.money, c.money);
    EXPECT_EQ(r.comments, c.comments);
}

// Money in every row fits payShare + bonus − 400 − 37.5, rounded half up. Bonus gives 2000 + 512 −
// 437.5 = 2074.5, which becomes 2075, and a failed job gives −437.5, which becomes −437. Bonus
// earns 250 plus int(87.5 × 0.01 × 300) = 262. AtPerfectSpeed, with accuracy 70, earns only the
// 250. SlowPass, at speed 50 below the default 60, is paid 2000 × 50 / 60 truncated to 1666.
INSTANTIATE_TEST_SUITE_P(
    MediumContract, WorkedCases,
    ::testing::Values(WorkedCase{"SlowPass", [] { return Contract(360, 90, 70); }, 50.0f, true, 243, 1666, 1472,
                                 Grey(kSafetyGood) + Grey(kSpeedSlow) + Grey(kAccuracyGood)},
                      WorkedCase{"Bonus", [] { return Contract(180, 90, 80); }, 87.5f, true, 512, 2000, 2075,
                                 Grey(kSafetyGood) + Grey(kSpeedGood) + Grey(kAccuracyGood)},
                      WorkedCase{"FailOnAccuracy", [] { return Contract(360, 90, 39); }, 50.0f, false, 0, 0, -437,
                                 Grey(kSafetyGood) + Grey(kSpeedSlow) + Red(kAccuracyFail)},
                      WorkedCase{"SpeedEqualsTheDefault", [] { return Contract(312, 90, 70); }, 60.0f, true, 250, 2000,
                                 1813, Grey(kSafetyGood) + Grey(kSpeedGood) + Grey(kAccuracyGood)},
                      WorkedCase{"AtPerfectSpeed", [] { return Contract(100, 90, 70); }, 100.0f, true, 250, 2000, 1813,
                                 Grey(kSafetyGood) + Grey(kSpeedPerfect) + Grey(kAccuracyGood)},
                      WorkedCase{"AtWorstSpeed", [] { return Contract(600, 90, 70); }, 0.0f, false, 0, 0, -437,
                                 Grey(kSafetyGood) + Red(kSpeedFail) + Grey(kAccuracyGood)},
                      WorkedCase{"FullMarks",
                                 [] {
                                     // With no reputation bonus, the bonus is int(100 × 0.01 ×
                                     // 200) = 200, and 2000 + 200 − 437.5 rounds to 1763.
                                     ScoreInputs in = Contract(100, 100, 100);
                                     in.contractBonus = 200;
                                     in.reputationBonus = 0;
                                     return in;
                                 },
                                 100.0f, true, 200, 2000, 1763,
                                 Grey(kSafetyPerfect) + Grey(kSpeedPerfect) + Grey(kAccuracyPerfect)},
                      WorkedCase{"FailedBeforeScoring",
                                 [] {
                                     // Speed 87.5, safety 90 and accuracy 80 would pass, yet once
                                     // the job is unfinished they give no lines. Only the red
                                     // not-complete line remains, with pay and bonus at 0.
                                     ScoreInputs in = Contract(180, 90, 80);
                                     in.success = false;
                                     in.objectivesDone = false;
                                     return in;
                                 },
                                 87.5f, false, 0, 0, -437, Red(kNotComplete)},
                      // Quit at once, with nothing hit and nothing done: no praise for what was not
                      // done.
                      WorkedCase{"QuitUnfinished",
                                 [] {
                                     // Clock 10 is under the perfect 120, so speed scores 100, yet
                                     // no perfect-speed line appears.
                                     ScoreInputs in = Contract(10, 100, 100);
                                     in.success = false;
                                     in.objectivesDone = false;
                                     return in;
                                 },
                                 100.0f, false, 0, 0, -437, Red(kNotComplete)},
                      // Out of time, careless and inaccurate: every failing measure says so, a low
                      // one that passed says nothing.
                      WorkedCase{"TimedOutUnfinished",
                                 [] {
                                     // Speed 0 is below 30 and accuracy 39 is below 40, so both
                                     // appear in red, speed first. Safety 55 clears 50 and is left
                                     // out.
                                     ScoreInputs in = Contract(600, 55, 39);
                                     in.success = false;
                                     in.objectivesDone = false;
                                     return in;
                                 },
                                 0.0f, false, 0, 0, -437, Red(kSpeedFail) + Red(kAccuracyFail) + Red(kNotComplete)},
                      // Failed by the script after every objective was done: no objective to name.
                      WorkedCase{"FailedWithTheObjectivesDone",
                                 [] {
                                     // Only success is cleared; objectivesDone keeps what Contract
                                     // left, so no not-complete line is written and the comments
                                     // are empty.
                                     ScoreInputs in = Contract(180, 90, 80);
                                     in.success = false;
                                     return in;
                                 },
                                 87.5f, false, 0, 0, -437, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Scoring, OnEasyAnyThreePositiveScoresEarnTheContractBonus)
{
    // The easy limits are all 10 and easy_bonus is left unset. Speed 87.5 and the other scores of
    // 20 all pass, so the bonus is 262 + 250 = 512.
    ScoreInputs in = Contract(180, 20, 20);
    in.difficulty = 0;
    in.detail.easy_speedfail = 10;
    in.detail.easy_safetyfail = 10;
    in.detail.easy_accuracyfail = 10;
    in.detail.easy_default = 10;
    const ScoreResult r = ScoreJob(in);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.bonus, int(87.5f * 0.01f * 300.0f) + 250);
    // The contract bonus is whatever the manager holds, even one left from an earlier contract.
    in.contractBonus = 0;
    EXPECT_EQ(ScoreJob(in).bonus, 250);
}

TEST(Scoring, PerfectNeedsExactlyAHundredAndAccuracyIsNotCapped)
{
    // Safety 99.99 falls a hundredth short and gets no perfect line. Accuracy type 6 reads
    // placementPointScore, whose 150 comes back unclamped, while a safety of 160 counts as 100.
    ScoreInputs in = Contract(180, 99.99f, 0);
    in.detail.accuracy_type = 6;
    in.levels[0].placementPointScore = 150.0f;
    const ScoreResult r = ScoreJob(in);
    EXPECT_EQ(r.comments.find(kSafetyPerfect), std::string::npos);
    EXPECT_EQ(r.accuracy, 150.0f);
}

TEST(Scoring, LevelsAreAveragedWithSafetyClampedAndAccuracyKeptAboveZero)
{
    ScoreInputs in = Contract(180, 80, 50);
    LevelMeasures second = in.levels[0];
    second.hitSafety = 40;
    second.digZoneAccuracy = -500; // the running sum stops at 0
    in.levels.push_back(second);
    LevelMeasures third = in.levels[0];
    third.hitSafety = 160; // counts as 100
    third.digZoneAccuracy = 30;
    in.levels.push_back(third);
    // Safety averages 80, 40 and 100 to 73.33. Accuracy runs 50, then 50 − 500 held at 0, then 30,
    // and 30 / 3 = 10. Damages are summed to 112.5, not averaged.
    const ScoreResult r = ScoreJob(in);
    EXPECT_FLOAT_EQ(r.safety, (80.0f + 40.0f + 100.0f) / 3.0f);
    EXPECT_FLOAT_EQ(r.accuracy, 30.0f / 3.0f);
    EXPECT_EQ(r.damages, 37.5f * 3);
}

TEST(Scoring, TheMeasuresOfEachTypeArePicked)
{
    LevelMeasures level;
    level.hitSafety = 11;
    level.demolitionSafety = 12;
    level.digZoneAccuracy = 20;
    level.placementAccuracy = 21;
    level.dumpZoneAccuracy = 22;
    level.demolitionAccuracy = 23;
    level.placementPointScore = 24;
    level.recordedDepthAccuracy = 25;
    // Indexed by accuracy_type. Types 0–3 and 8 read one field each, 4 reads hitSafety, 6 reads
    // placementPointScore and 7 reads the dump zone as 2 does. Type 5 gives 21.5, and type 9 reads
    // nothing and gives 0.
    const float accuracy[] = {20, 21, 22, 23, 11, 21.5f, 24, 22, 25, 0};
    for (int type = 0; type < 10; ++type) {
        // Only the level and the type vary between runs; whether the job passes plays no part
        // here.
        ScoreInputs in = Contract(180, 0, 0);
        in.levels = {level};
        in.detail.accuracy_type = type;
        EXPECT_EQ(ScoreJob(in).accuracy, accuracy[type]) << "accuracy type " << type;
    }
    // Safety type 0 reads hitSafety, 1 reads demolitionSafety and 2 reads nothing.
    const float safety[] = {11, 12, 0};
    for (int type = 0; type < 3; ++type) {
        ScoreInputs in = Contract(180, 0, 0);
        in.levels = {level};
        in.detail.safety_type = type;
        EXPECT_EQ(ScoreJob(in).safety, safety[type]) << "safety type " << type;
    }
}

TEST(Scoring, GuardsAgainstDivisionByZero)
{
    // Perfect and worst speed equal.
    EXPECT_EQ(SpeedScore(119, 120, 120), 100.0f);
    // At clock 119 the job beats the shared time and scores 100; at 121 it is past it and scores
    // 0.
    EXPECT_EQ(SpeedScore(121, 120, 120), 0.0f);
    // Worst below perfect stays within 0 .. 100.
    EXPECT_EQ(SpeedScore(130, 120, 100), 100.0f);
    // No default score: a passed job gets its full pay.
    ScoreInputs in = Contract(600, 90, 70);
    // Clock 600 gives speed 0, which a fail limit of 0 still lets pass. With no default score to
    // scale by, the pay stays whole at 2000.
    in.detail.med_default = 0;
    in.detail.med_speedfail = 0;
    const ScoreResult r = ScoreJob(in);
    EXPECT_TRUE(r.passed);
    EXPECT_EQ(r.payShare, 2000);
    // No level at all: safety and accuracy are 0, never NaN, and fail.
    in.levels.clear();
    // With no levels there is nothing to average over. Both measures come back as 0, which is
    // below the limits of 50 and 40, so the job fails.
    const ScoreResult none = ScoreJob(in);
    EXPECT_EQ(none.safety, 0.0f);
    EXPECT_EQ(none.accuracy, 0.0f);
    EXPECT_FALSE(none.passed);
}

TEST(Scoring, TheTotalIsAThirdOfTheSumInSinglePrecision)
{
    User::MissionScore score;
    score.speed = 50;
    score.safety = 60;
    score.accuracy = 70;
    // (50 + 60 + 70) / 3 is exactly 60 in float, so exact equality holds.
    EXPECT_EQ(User::Total(score), 60.0f);
}

} // namespace

namespace {

// line is expected as the leading red comment. An empty line means this end adds nothing, and the
// comments hold only the not-complete line.
struct EndCase
{
    const char* name;
    game::JobEnd end;
    const char* line; // the first comment, or empty for none
};

class JobEndLine : public ::testing::TestWithParam<EndCase>
{
};

// A job that ends before it is done says why before anything else, in red.
TEST_P(JobEndLine, LeadsTheComments)
{
    // Speed 87.5, safety 90 and accuracy 80 all pass, so no failing-measure line can come before
    // the end line.
    ScoreInputs in = Contract(180, 90, 80);
    in.success = false;
    in.objectivesDone = false;
    in.end = GetParam().end;
    const ScoreResult r = ScoreJob(in);
    EXPECT_FALSE(r.passed);
    if (*GetParam().line) {
        // rfind from position 0 can only match at the start, so this checks that the comments
        // begin with the red end line.
        EXPECT_EQ(r.comments.rfind(Red(GetParam().line), 0), 0u) << r.comments;
    } else {
        EXPECT_EQ(r.comments, Red(kNotComplete));
    }
}

// Finished adds no line of its own, so the job reads exactly as in FailedBeforeScoring.
INSTANTIATE_TEST_SUITE_P(
    Scoring, JobEndLine,
    ::testing::Values(
        EndCase{"Left", game::JobEnd::Left, "You left this job before it was done, so it failed and earns nothing."},
        EndCase{"TimeUp", game::JobEnd::TimeUp, "Time is up: you took too long, so the job failed and earns nothing."},
        EndCase{"Failed", game::JobEnd::Failed, "The job was failed: something went wrong on the jobsite."},
        EndCase{"Stopped", game::JobEnd::Stopped, "The job stopped on an error and could not be continued."},
        EndCase{"Finished", game::JobEnd::Finished, ""}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
