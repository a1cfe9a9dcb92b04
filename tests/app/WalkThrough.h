#pragma once
// The walk-throughs: the shipped missions played on the real game by the player's controls, the
// input replay pressing the bound keys as the machine in use reports where it stands. Each
// mission's play is a step file of its own under tests/app/walkthroughs/, so one game run can play
// several missions after each other; marks in the log ("Autopilot: mark <name>") cut the run into
// the missions' parts.

#include "tests/app/MenuSteps.h"

#include <filesystem>
#include <string>
#include <vector>

namespace bftest {

class EndToEndRun;

// The steps that play one mission from its display's first frame to the moment it is won or
// radioed in: tests/app/walkthroughs/<name>.steps.
std::string PlaySteps(const std::string& name);

// The steps from the career status to the first frame of the job's play: the job's box clicked
// when choose is set (else the career status offers the job by itself), the career status' money
// and the job's box logged, then Continue, and Begin on the contract page, whose title is logged.
std::string BeginJob(int job, bool choose);

// The steps on the job's result page once it shows (within seconds): its icon and money logged,
// then Continue.
std::string LeaveResultPage(int seconds = 60);

// The objectives the part's log notes done, in the order they were done.
std::vector<int> ObjectivesDone(const std::string& part);

// Writes a players file, in the game's own format, with one player of the name on medium who has
// passed the career's jobs 1 to passed, each with the marks in speed, safety and accuracy and paid
// 500 over a new player's 1000.
bool WritePlayer(const std::filesystem::path& file, const std::string& name, int passed, float marks);
// One such player who has passed every career job, so every job is open on the career status.
bool WriteVeteran(const std::filesystem::path& file);

// One career job as its walk-through plays it.
struct CareerJob
{
    int number;
    const char* steps; // the play's step file, and the mark of its part of the log
    int objectives;    // the objectives the log sees done before the result page
    bool radioIn;      // the job ends on the radio button; otherwise with its last objective
};

// The career's ten jobs, in their order.
const std::vector<CareerJob>& CareerJobs();

// The steps that take the job, offered by the career status, from there to its result page and
// back: a mark "<steps>_contract", the job's box and money logged, its play, and the result page.
std::string PlayCareerJob(const CareerJob& job);

// What every passed career job shows in the run's log: the career status offered its box, each of
// its objectives was done in order, and the result page showed the thumbs-up. The job's part of
// the log, for further checks; empty (with the failure noted) when the play never reached it.
std::string ExpectCareerJobPassed(const EndToEndRun& run, const CareerJob& job);

} // namespace bftest
