/*
 * Scores a finished job from the contract's thresholds and the levels' measures. ScoreJob picks
 * the difficulty's thresholds, averages safety and accuracy over the levels and derives speed from
 * the clock. It then writes the end line and one comment per measure. From whether all three
 * measures passed it derives the bonus, the pay share and the money. MeasureLevel fills the struct
 * that ScoreJob averages, and the helpers turn NaN or out-of-range floats into bounded numbers.
 */
#include "game/missions/Scoring.h"

#include "services/base/qwSaturate.h"
#include "world/level/qwLevel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace game {

namespace {

// A light red: the dark red of old read at barely 2:1 against the result page's dark panel.
constexpr const char* kRed = "<text color 1 .45 .4 1>\n";
constexpr const char* kGrey = "<text color .8 .8 .8 1>\n";
constexpr const char* kEnd = "</text>";

// The four lines a score can earn, failure first.
struct CommentSet
{
    const char* fail;
    const char* low;
    const char* perfect;
    const char* good;
};

constexpr CommentSet kSafety = {
    "Your safety rating was horrible.  Try to be more careful.",
    "Your safety score is a little low.",
    "Perfect score on safety!",
    "No one is getting hurt while you're behind the wheel.  Good job.",
};
constexpr CommentSet kSpeed = {
    "If you don't learn to work a little faster, your career will be over.",
    "You finished a little slow, and it's coming out of your paycheck.",
    "Perfect score on speed!",
    "You're driving fast and working hard.  Keep up the good work.",
};
constexpr CommentSet kAccuracy = {
    "You failed on accuracy.  You need to do things right if you want to keep your job.",
    "Your accuracy score is below average.",
    "Perfect score on accuracy!",
    "Nice work.  You were very accurate on this job.",
};
constexpr const char* kNotComplete = "You did not successfully complete all of the objectives for this job.";

// The line that says why a job ended before it was done; none for a job that was finished.
const char* EndLine(JobEnd end)
{
    switch (end) {
    case JobEnd::Left:
        return "You left this job before it was done, so it failed and earns nothing.";
    case JobEnd::TimeUp:
        return "Time is up: you took too long, so the job failed and earns nothing.";
    case JobEnd::Failed:
        return "The job was failed: something went wrong on the jobsite.";
    case JobEnd::Stopped:
        return "The job stopped on an error and could not be continued.";
    case JobEnd::Finished:
        break;
    }
    return nullptr;
}

// Appends the line the score earns; false when it fails. A job left with objectives undone has
// earned no word on its measures but the ones that failed it: a quick, harmless quit scores 100 on
// speed and safety without having done the work they measure.
bool Comment(std::string& out, const CommentSet& set, float score, float fail, float average, bool finished)
{
    if (fail > score) {
        out += std::string(kRed) + set.fail + kEnd;
        return false;
    }
    if (!finished)
        return true;
    const char* line = score < average ? set.low : score == 100.0f ? set.perfect : set.good;
    out += std::string(kGrey) + line + kEnd;
    return true;
}

// Truncation toward zero into the int range (NaN gives 0).
int Trunc(float value)
{
    // value == value is false only for NaN.
    if (!(value == value))
        return 0;
    // Values at or past the int bounds are held to them before the cast, because converting an
    // out-of-range float to int is undefined.
    if (value >= 2147483647.0f)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

// counted is false for a safety_type other than 0 or 1. Such a level then adds nothing to the
// safety sum, yet ScoreJob still counts it in the divisor.
float SafetyOf(const LevelMeasures& level, int type, bool& counted)
{
    counted = true;
    switch (type) {
    case 0:
        return level.hitSafety;
    case 1:
        return level.demolitionSafety;
    default:
        counted = false;
        return 0.0f;
    }
}

// Types 5 and 7 average two measures, and type 4 reuses the hit safety. An unknown type gives 0
// for that level.
float AccuracyOf(const LevelMeasures& level, int type)
{
    switch (type) {
    case 0:
        return level.digZoneAccuracy;
    case 1:
        return level.placementAccuracy;
    case 2:
        return level.dumpZoneAccuracy;
    case 3:
        return level.demolitionAccuracy;
    case 4:
        return level.hitSafety;
    case 5:
        return (level.placementAccuracy + level.dumpZoneAccuracy) * 0.5f;
    case 6:
        return level.placementPointScore;
    case 7:
        return (level.demolitionAccuracy + level.placementAccuracy) * 0.5f;
    case 8:
        return level.recordedDepthAccuracy;
    default:
        return 0.0f;
    }
}

} // namespace

ScoreThresholds ThresholdsFor(const MissionDetail& d, int difficulty)
{
    // The contract's int marks become floats once here, so every later comparison runs in single
    // precision.
    auto f = [](int value) { return static_cast<float>(value); };
    switch (difficulty) {
    case 0:
        return {f(d.easy_speedfail), f(d.easy_safetyfail), f(d.easy_accuracyfail), f(d.easy_default), 0.0f};
    case 2:
        return {f(d.hard_speedfail), f(d.hard_safetyfail), f(d.hard_accuracyfail), f(d.hard_default), f(d.hard_bonus)};
    default:
        return {f(d.med_speedfail), f(d.med_safetyfail), f(d.med_accuracyfail), f(d.med_default), f(d.med_bonus)};
    }
}

// With perfectspeed 300 and worstspeed 600, a clock of 450 is 150 s late over a 300 s span, so the
// speed is 50. A clock at or under 300 gives 100, and one past 600 gives 0. A NaN result scores 0.
float SpeedScore(float clock, int perfectspeed, int worstspeed)
{
    const float perfect = static_cast<float>(perfectspeed);
    if (worstspeed == perfectspeed)
        return clock <= perfect ? 100.0f : 0.0f;
    const float late = std::max(0.0f, clock - perfect);
    const float span = static_cast<float>(worstspeed) - perfect;
    const float speed = 100.0f - std::min(100.0f, late / span * 100.0f);
    return speed == speed ? std::clamp(speed, 0.0f, 100.0f) : 0.0f;
}

ScoreResult ScoreJob(const ScoreInputs& in)
{
    const ScoreThresholds t = ThresholdsFor(in.detail, in.difficulty);
    ScoreResult out;
    out.passed = in.success;

    float safetySum = 0.0f;
    float accuracySum = 0.0f;
    // Safety is clamped to 0..100 per level, with NaN read as 0. A NaN accuracy is skipped, and
    // the running accuracy sum is reset to 0 whenever it goes negative. Every level counts in the
    // divisor either way.
    for (const LevelMeasures& level : in.levels) {
        out.damages += level.damages;
        bool counted = false;
        const float safety = SafetyOf(level, in.detail.safety_type, counted);
        if (counted)
            safetySum += std::clamp(safety == safety ? safety : 0.0f, 0.0f, 100.0f);
        const float accuracy = AccuracyOf(level, in.detail.accuracy_type);
        if (accuracy == accuracy)
            accuracySum += accuracy;
        if (accuracySum < 0.0f)
            accuracySum = 0.0f;
    }
    // With no levels, safety and accuracy stay at 0.
    if (!in.levels.empty()) {
        const float count = static_cast<float>(in.levels.size());
        out.safety = safetySum / count;
        out.accuracy = accuracySum / count;
    }
    out.speed = SpeedScore(in.clock, in.detail.perfectspeed, in.detail.worstspeed);

    if (const char* why = EndLine(in.end))
        out.comments += std::string(kRed) + why + kEnd;

    // The &= evaluates every Comment call, so each failing measure writes its own line, not only
    // the first. passed ends true only when success held and all three measures cleared their fail
    // marks.
    out.passed &= Comment(out.comments, kSafety, out.safety, t.safetyFail, t.average, in.success);
    out.passed &= Comment(out.comments, kSpeed, out.speed, t.speedFail, t.average, in.success);
    out.passed &= Comment(out.comments, kAccuracy, out.accuracy, t.accuracyFail, t.average, in.success);

    // For a passed job with all three measures above the bonus mark, the bonus is the contract
    // bonus scaled by speed, plus R. Speed 100 with W 500 gives 500 + R. Speed above only the
    // average pays R. Otherwise R is reduced by the shortfall under the average times a hundredth
    // of the bonus mark.
    const int R = in.reputationBonus;
    const float W = static_cast<float>(in.contractBonus);
    // A passed job's pay share is the full pay when speed beats the average; otherwise pay is
    // scaled by speed over average. A speed of 35 against an average of 70 on a pay of 1000 gives
    // 500.
    if (out.passed) {
        if (out.speed > t.bonus && out.safety > t.bonus && out.accuracy > t.bonus)
            out.bonus = qw::Saturate(std::int64_t(Trunc(out.speed * 0.01f * W)) + R);
        else if (out.speed > t.average)
            out.bonus = R;
        else
            out.bonus = qw::Saturate(std::int64_t(R) - Trunc((t.average - out.speed) * 0.01f * t.bonus));
        // A contract without an average score pays in full.
        if (out.speed > t.average || t.average <= 0.0f)
            out.payShare = in.detail.pay;
        else
            out.payShare = Trunc(out.speed / t.average * static_cast<float>(in.detail.pay));
    } else {
        // A failed job earns no bonus and no pay share, but the equipment cost and damages still
        // come off its money.
        out.bonus = 0;
        if (!in.objectivesDone)
            out.comments += std::string(kRed) + kNotComplete + kEnd;
    }
    // The sum is taken in 64 bits and then saturated to int. A bonus of 0, pay of 1000, equipcost
    // of 300 and damages of 150 give 550.
    out.money = qw::Saturate(std::int64_t(out.bonus) + out.payShare - in.detail.equipcost - Trunc(out.damages));
    return out;
}

LevelMeasures MeasureLevel(qwLevel& level)
{
    LevelMeasures m;
    m.damages = level.GetDamages();
    m.digZoneAccuracy = level.GetDigZoneAccuracy();
    m.dumpZoneAccuracy = level.GetDumpZoneAccuracy();
    m.placementAccuracy = level.GetPlacementAccuracy();
    m.placementPointScore = level.GetPlacementPointScore();
    m.recordedDepthAccuracy = level.GetRecordedDepthAccuracy();
    m.hitSafety = level.GetHitSafetyScore();
    m.demolitionSafety = level.GetDemolitionSafetyScore();
    m.demolitionAccuracy = level.GetDemolitionAccuracy();
    m.allBuildingsDown = level.AreAllBuildingsDown();
    return m;
}

} // namespace game
