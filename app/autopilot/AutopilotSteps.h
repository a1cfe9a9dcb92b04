#pragma once
// The step files of the test-only input replay: one step a line, read whole before the window
// opens, so a file with a typing error never starts a game that then waits on nothing.
//
//   wait_window <window> [timeout]        wait_hidden <window> [timeout]
//   click <window> <child>                key <key number>
//   hold_control <section> <control> until <condition> [timeout]
//   type <text>                           wait_objective <n> [timeout]
//   expect_text <window> <child> <text>   log_text <window> <child>
//   screenshot <name>                     log_widgets <window> <label>
//   choose <window> <drop-down> <item>    log_cursor
//   wait_cursor_moved <pixels> [timeout]
//   click_row <window> <list> <row>       a click on the last cell of the list's row whose first
//                                         cell reads <row>, on the part of it in view
//   wheel <window> <child> <notches>      the wheel rolled over the child: positive towards the
//                                         player (down a list), negative away
//   click_at <window> <child> <x> <y>     a click at that place of the child, as fractions of
//                                         its width and height from its top left (a slider's track)
//       click, click_row and click_at take "right" or "middle" after their arguments: that button
//       in place of the left one
//   drag_thumb <window> <slider> <across>
//       the slider's thumb pressed, the mouse moved across by that fraction of the slider's width
//       (negative to the left; up for a slider that stands) a few pixels a frame, then let go
//
// The machine in use, driven by its bound keys and what it reports (closed loops):
//   fast <frame seconds> <draw every n frames>
//       from here on game time runs a fixed step a frame, not the clock's, and only every nth
//       frame (and each screenshot's) is drawn; given again, the clock runs on at the new step
//       and drawing
//   press <section> <control>             release <section> <control>
//       a bound key held down across the steps that follow, and let up again
//   wait_until <condition> [timeout]
//   drive_to <x> <z> <metres> [timeout]   reverse_to <x> <z> <metres> [timeout]
//       steered and throttled until the machine stands within the metres of the point
//   drive_along <x0> <z0> <x> <z> <metres> [timeout]   reverse_along (the same)
//       steered onto the line from the first point through the second and held on it, until the
//       machine stands within the metres of the second point along the line: it arrives on the
//       line, facing along it (forks lined up with a skid's openings)
//   aim_cab <section> <x> <z> <degrees> [timeout]
//       the cab turned until it faces the point within the degrees
//   reach <section> <x> <z> <metres> [timeout]
//       a crane's boom run out or in until its hook or ball hangs that far from the point's line
//   loop                                   loop_until <condition> <rounds>
//       the steps between them again until the condition holds; more rounds fail
//   break_if <condition>
//       inside a loop: on past its loop_until at once when the condition holds
//   log_state                              mark <text>
//       the machine's state, or the text, written to the log; the state also gives the most the
//       machine leaned over to a side and pitched, in any frame since the last log_state (or since
//       its job began)
//   log_point <x> <z> <metres>
//       where on the screen the point that high above the ground at (x, z) is drawn, written to
//       the log (window pixels from the top left), or that it is not in front of the camera
//   log_point ahead <metres ahead> <metres>      log_point pinned <metres>
//       the same for the point that far straight ahead of the machine, which stays pinned there:
//       "pinned" logs where that one point is drawn now, whichever way the machine has turned
//   log_point machine <metres ahead> <metres left> <metres>
//       the same for a point on the machine as it stands now (negative ahead behind it, negative
//       left to its right), that high above the ground under it: where its parts are drawn
//   tip_keys
//       from here on a machine control's key goes down only once a tip shown since names it as
//       the tip box shows a bound key ("[W]"): a key no tip has named yet fails the step that
//       presses it. Each new tip is written to the log.
//   log_arrow
//       the box on the window that the HUD arrow's picture covers (window pixels from the top
//       left), or that the level shows no HUD arrow
//   count_heap <frames>
//       the game thread's heap allocations counted in each of the next frames while the steps
//       after it run on: a line for each frame that allocates, and one with the sums at the end
//
//   condition: one or more, joined by "or": any of them ends the step
//              objective <n> | shown <window> | hidden <window> | moved <metres>
//            | <measure> <compare> <number>        compare: < <= > >= = !=
//       measures of the machine in use: bed arm scoop blade cable hook outrigger extender (its
//       statuses) cab (cab rotation) dirt (its load) speed (m/s) x z (where it stands) time (game
//       seconds in the step) tool_height (its tool's lowest point above the ground) tool_tilt (how
//       far its scoop points down: -1 straight down .. 1 straight up) dug (how much of the
//       jobsite's dig zones is dug, in per cent) fold (how far a folding machine is folded, in
//       degrees, one way positive and the other negative)
//       distance <x> <z> (from the machine) tool_distance <x> <z> (from its tool, across the ground)
//       roll pitch (how far its chassis leans over to a side and points its nose up or down, in
//       degrees either way)
//
// An argument is a word without blanks or a "quoted text" (\" and \\ inside it); blank lines and
// lines starting with # are skipped. Timeouts are in seconds of the clock.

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
// Loops nest no deeper, and repeat no more often, than this.
inline constexpr int MAX_LOOP_DEPTH = 8;
inline constexpr int MAX_ROUNDS = 10000;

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
    Fast,
    Press,
    Release,
    WaitUntil,
    DriveTo,
    ReverseTo,
    DriveAlong,
    ReverseAlong,
    AimCab,
    Reach,
    Loop,
    LoopUntil,
    BreakIf,
    LogState,
    Mark,
    LogWidgets,
    Choose,
    LogCursor,
    WaitCursorMoved,
    CountHeap,
    ClickRow,
    Wheel,
    ClickAt,
    TipKeys,
    DragThumb,
    LogArrow,
    LogPoint, // the last: the replay checks every kind up to it has a handler
};

enum class ConditionKind
{
    Objective,
    Shown,
    Hidden,
    Moved,
    Measure,
};

// What a condition reads of the machine in use.
enum class Measure
{
    Bed,
    Arm,
    Scoop,
    Blade,
    Cable,
    Hook,
    Outrigger,
    Extender,
    Cab,
    Fold,
    Dirt,
    Dug,
    Speed,
    X,
    Z,
    Time,
    ToolHeight,
    ToolTilt,
    Distance,
    ToolDistance,
    Roll,
    Pitch,
};

enum class Compare
{
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
    Equal,
    NotEqual,
};

// One thing a step waits for.
struct Condition
{
    ConditionKind kind = ConditionKind::Objective;
    int objective = 0;
    std::string window;
    double metres = 0.0; // moved
    Measure measure = Measure::Bed;
    Compare compare = Compare::Equal;
    double value = 0.0;      // the number the measure is compared with
    double x = 0.0, z = 0.0; // the point a distance measure reads from
};

// Conditions a step may join with "or".
inline constexpr std::size_t MAX_CONDITIONS = 4;

struct Step
{
    StepKind kind = StepKind::WaitWindow;
    int line = 0;                      // in the file, from 1
    std::string window;                // window, or the control's section
    std::string child;                 // child, or the control's name
    std::string text;                  // typed, expected or chosen text, screenshot or widget log name, or mark
    int number = 0;                    // key number, objective, drawing interval, the loop's rounds, or cursor pixels
    double metres = 0.0;               // how near drive_to and reach come; aim_cab's degrees
    double value = 0.0;                // fast's frame seconds; log_point's metres ahead of the machine
    double left = 0.0;                 // log_point's metres to the machine's left ("machine")
    double x = 0.0, z = 0.0;           // the point on the ground a machine step works towards
    double x0 = 0.0, z0 = 0.0;         // where the line of drive_along and reverse_along starts
    std::vector<Condition> conditions; // any of them ends the step
    std::size_t partner = 0;           // a loop's loop_until; a loop_until's loop; a break_if's loop_until
    double timeout = DEFAULT_TIMEOUT;
    int button = 0; // the mouse button a click presses: 0 left, 1 right, 2 middle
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
// The measure's name as written in a file.
const char* MeasureName(Measure measure);
// Whether value stands to limit as the comparison asks.
bool Compares(double value, Compare compare, double limit);

} // namespace autopilot
