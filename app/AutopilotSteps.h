#pragma once
// The step files of the test-only input replay: one step a line, read whole before the window
// opens, so a file with a typing error never starts a game that then waits on nothing.
//
//   wait_window <window> [timeout]        wait_hidden <window> [timeout]
//   click <window> <child>                key <key number>
//   hold_control <section> <control> until <condition> [timeout]
//       condition: objective <n> | shown <window> | hidden <window> | moved <metres>
//   type <text>                           wait_objective <n> [timeout]
//   expect_text <window> <child> <text>   log_text <window> <child>
//   screenshot <name>
//
// An argument is a word without blanks or a "quoted text" (\" and \\ inside it); blank lines and
// lines starting with # are skipped. Timeouts are in seconds.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace autopilot {

inline constexpr std::size_t MAX_LINE_BYTES = 4 * 1024;
inline constexpr std::size_t MAX_FILE_BYTES = 1024 * 1024;
// How long a step waits when its line names no timeout, and the longest a line may name.
inline constexpr double DEFAULT_TIMEOUT = 60.0;
inline constexpr double MAX_TIMEOUT = 3600.0;

enum class StepKind
{
    WaitWindow,
    WaitHidden,
    Click,
    Key,
    HoldControl,
    Type,
    WaitObjective,
    ExpectText,
    LogText,
    Screenshot,
};

enum class ConditionKind
{
    Objective,
    Shown,
    Hidden,
    Moved,
};

struct Step
{
    StepKind kind = StepKind::WaitWindow;
    int line = 0;        // in the file, from 1
    std::string window;  // window, or the control's section
    std::string child;   // child, or the control's name
    std::string text;    // typed or expected text, screenshot name, or the condition's window
    int number = 0;      // key number, or objective
    double metres = 0.0; // moved condition
    ConditionKind condition = ConditionKind::Objective;
    double timeout = DEFAULT_TIMEOUT;
};

struct ParseError
{
    int line = 0; // 0: the file as a whole
    std::string message;
};

// The steps of the text, or false with the first fault.
bool ParseSteps(std::string_view text, std::vector<Step>& steps, ParseError& error);
// The file's steps; false with a message naming the file (and the line) when it cannot be read or
// does not parse.
bool LoadStepFile(const std::string& path, std::vector<Step>& steps, std::string& message);

// The step's name as written in a file.
const char* StepName(StepKind kind);

} // namespace autopilot
