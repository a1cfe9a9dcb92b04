/*
 * Builds the text step scripts that the input replay runs, and reads back what the run's log
 * noted. PlaySteps and PlayCareerJob put "mark" lines before each part, and ExpectCareerJobPassed
 * finds those parts again under the same names ("<steps>_contract" and the step file's name). The
 * marks written and the names looked up must therefore stay in step. WritePlayer prepares a
 * players file through the game's own UserManager before a run starts.
 */
#include "tests/app/WalkThrough.h"

#include "tests/app/EndToEnd.h"
#include "tests/support/TempDir.h"

#include "game/players/User.h"
#include "game/players/UserManager.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

using game::User;
using game::UserManager;

namespace bftest {

std::string PlaySteps(const std::string& name)
{
    // Without BF_SOURCE_DIR the case records a failure but goes on from the current folder, so the
    // empty-file check below still reports the path it tried.
    const char* source = std::getenv("BF_SOURCE_DIR");
    EXPECT_NE(source, nullptr);
    const std::filesystem::path file =
        std::filesystem::path(source ? source : ".") / "tests/app/walkthroughs" / (name + ".steps");
    const std::string steps = ReadFileText(file);
    EXPECT_FALSE(steps.empty()) << file;
    // The trailing newline keeps a step file that lacks a final newline from running into the next
    // step appended after it.
    return "mark " + name + "\n" + steps + "\n";
}

std::string BeginJob(int job, bool choose)
{
    // The widget name is quoted because it holds a space: job 3 gives "job 3" in quotes.
    const std::string box = "\"job " + std::to_string(job) + "\"";
    return "wait_window \"Career Status Window\" 60\n" +
           (choose ? "click \"Career Status Window\" " + box + "\n" : std::string()) +
           "log_text \"Career Status Window\" money\n"
           "log_text \"Career Status Window\" " +
           box +
           "\n"
           "click \"Career Status Window\" \"continue button\"\n"
           "wait_window \"Contract Window\"\n"
           "log_text \"Contract Window\" title\n"
           "click \"Contract Window\" \"begin button\"\n"
           "wait_window \"Game Window\" 300\n";
}

std::string LeaveResultPage(int seconds)
{
    return "wait_window \"Mission Complete Window\" " + std::to_string(seconds) +
           "\n"
           "log_text \"Mission Complete Window\" icon\n"
           "log_text \"Mission Complete Window\" money\n"
           "click \"Mission Complete Window\" \"continue button\"\n";
}

std::vector<int> ObjectivesDone(const std::string& part)
{
    std::vector<int> done;
    std::istringstream in(part);
    const std::string head = "Autopilot: objective ";
    // Only lines starting with the head count. atoi reads the leading digits after it, so
    // "Autopilot: objective 2 done" gives 2, and a repeated line is counted again.
    for (std::string line; std::getline(in, line);)
        if (line.rfind(head, 0) == 0)
            done.push_back(std::atoi(line.c_str() + head.size()));
    return done;
}

const std::vector<CareerJob>& CareerJobs()
{
    // Built once on the first call. Each entry is the number, the step file, the objectives and
    // radioIn, and only job01 ends on its last objective without the radio button.
    static const std::vector<CareerJob> jobs = {
        {1, "job01", 1, false}, {2, "job02", 2, true},  {3, "job03", 3, true}, {4, "job04", 2, true},
        {5, "job05", 1, true},  {6, "job06", 2, true},  {7, "job07", 2, true}, {8, "job08", 3, true},
        {9, "job09", 2, true},  {10, "job10", 3, true},
    };
    return jobs;
}

std::string PlayCareerJob(const CareerJob& job)
{
    // BeginJob is called with choose off, so this relies on the career status offering the job by
    // itself.
    std::string steps = "mark " + std::string(job.steps) + "_contract\n" + BeginJob(job.number, false);
    steps += PlaySteps(job.steps);
    if (job.radioIn)
        steps += "click \"Game Window\" \"radio button\"\n";
    return steps + LeaveResultPage();
}

std::string ExpectCareerJobPassed(const EndToEndRun& run, const CareerJob& job)
{
    const std::string contract = Part(run, std::string(job.steps) + "_contract");
    const std::string box = LoggedTextIn(contract, "Career Status Window", "job " + std::to_string(job.number));
    EXPECT_EQ(box.rfind("checked enabled ", 0), 0u) << "the career status did not offer it: " << box;
    const std::string part = Part(run, job.steps);
    if (part.empty()) {
        ADD_FAILURE() << job.steps << " was never reached\n" << run.Log();
        return part;
    }
    std::vector<int> expected;
    // Objectives are expected as 0 up to objectives - 1 and in that order, so a job with three
    // objectives must log 0, 1 and 2.
    for (int o = 0; o < job.objectives; ++o)
        expected.push_back(o);
    EXPECT_EQ(ObjectivesDone(part), expected) << part;
    EXPECT_EQ(LoggedTextIn(part, "Mission Complete Window", "icon"), "UI/career/thumbs_up.bmp") << part;
    return part;
}

bool WritePlayer(const std::filesystem::path& file, const std::string& name, int passed, float marks)
{
    UserManager manager;
    auto player = std::make_shared<User>(1, name);
    player->SetDifficulty(User::kMedium);
    // With passed 0 the player is written with no scores. Each job's total is worked out by
    // User::Total from the three equal marks.
    for (int job = 1; job <= passed; ++job) {
        User::MissionScore score;
        score.id = job;
        score.passed = true;
        score.speed = score.safety = score.accuracy = marks;
        score.total = User::Total(score);
        score.money = 500;
        player->RecordScore(score);
    }
    manager.AddUser(player);
    return manager.WriteFile(file.string());
}

bool WriteVeteran(const std::filesystem::path& file)
{
    return WritePlayer(file, "Veteran", 10, 80.0f);
}

} // namespace bftest
