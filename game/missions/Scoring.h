#pragma once
// Turns a finished jobsite into the supervisor's verdict: speed, safety and accuracy scores, the
// comments in the text markup, the bonus and the money. ScoreJob is a pure function of its inputs;
// the mission manager gathers them (the contract, the player's difficulty, the display's clock,
// the measures of the levels, the reputation and contract bonuses). Every formula runs in single
// precision, as the stored careers were scored.

#include "game/missions/MissionDetail.h"

#include <string>
#include <vector>

class qwLevel;

namespace game {

// What a level answers when a job is scored.
struct LevelMeasures
{
    float damages = 0.0f;
    float hitSafety = 0.0f;
    float demolitionSafety = 0.0f;
    float digZoneAccuracy = 0.0f;
    float placementAccuracy = 0.0f;
    float dumpZoneAccuracy = 0.0f;
    float demolitionAccuracy = 0.0f;
    float placementPointScore = 0.0f;
    float recordedDepthAccuracy = 0.0f;
    bool allBuildingsDown = true; // a level without buildings has none standing
};

// The thresholds of one difficulty, as single-precision numbers (easy has no bonus threshold: 0).
struct ScoreThresholds
{
    float speedFail = 0.0f;
    float safetyFail = 0.0f;
    float accuracyFail = 0.0f;
    float average = 0.0f; // the default score
    float bonus = 0.0f;
};
// Difficulty 0 easy, 2 hard, anything else medium.
ScoreThresholds ThresholdsFor(const MissionDetail& detail, int difficulty);

// What ended a job: its work done (the last objective, the radio-in, the script's end), or one of
// the ways it fails before that.
enum class JobEnd
{
    Finished,
    Left,    // "yes" in the quit popup
    TimeUp,  // the display's clock ran past the last time the contract allows
    Failed,  // the script failed the job
    Stopped, // the script stopped on an error and the job could not go on
};

struct ScoreInputs
{
    MissionDetail detail;
    int difficulty = 1;
    float clock = 0.0f; // elapsed seconds of the job
    // The measures of every level scored; none gives safety and accuracy 0.
    std::vector<LevelMeasures> levels;
    int reputationBonus = 0; // R
    int contractBonus = 0;   // W
    bool success = true;     // false when the job was failed before scoring
    // Whether every objective was done (a radio-in's last one may be open): only a job that missed
    // one is told so on its failure page, beside the measures that failed it.
    bool objectivesDone = true;
    // A job that failed before it was done says why first.
    JobEnd end = JobEnd::Finished;
};

struct ScoreResult
{
    float speed = 0.0f;
    float safety = 0.0f;
    float accuracy = 0.0f;
    bool passed = false;
    int bonus = 0;
    int payShare = 0;
    int money = 0;
    float damages = 0.0f;
    std::string comments; // the supervisor's lines, each in its own markup
};

ScoreResult ScoreJob(const ScoreInputs& inputs);

// The speed score of a job finished after the clock's seconds: 100 up to perfectspeed, 0 from
// worstspeed; with the two equal, 100 up to perfectspeed and 0 after.
float SpeedScore(float clock, int perfectspeed, int worstspeed);

// What the level answers now. The building measures stay at their defaults (no hits, no building
// standing) until the level has buildings to ask.
LevelMeasures MeasureLevel(qwLevel& level);

} // namespace game
