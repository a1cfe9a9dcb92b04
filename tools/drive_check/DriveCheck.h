#pragma once
// The headless driving check: one vehicle kind from the factory on generated ground or on a shipped
// jobsite's, driven by a control script through the player's bindings, its pose, speed and joints
// printed as CSV every half second (time, x, y, z, heading, speed in km/h, roll, pitch, then each
// joint's name and value). For tuning the kinds and for end-to-end checks of each of them. It steps
// the machine as the game does: a frame steps the physics by the frame's time (a fixed step each
// time a step's worth has gathered, with the game's substeps) and then updates the machine once
// with the frame's time; the game's keys, the shipped parameter file, and ground that grips as a
// jobsite's does.

#include <cstdio>
#include <string>
#include <vector>

#include "physics/Physics.h"

class qwVehicle;

namespace qw {
class ControlBindings;
class Input;
} // namespace qw

namespace drive {

// The tool's exit codes.
constexpr int kExitDone = 0;
constexpr int kExitBroke = 1; // a value became NaN, or the chassis fell below the ground
// An unknown kind, a control the kind does not have, arguments that do not parse, or a run that
// could not be set up (no scratch folder for the ground).
constexpr int kExitUnknown = 2;
// The game refuses the machine (its model or parameter file) or the jobsite's ground, with the file
// and the cause.
constexpr int kExitRefused = 3;

// A rise of 10 m in 100 m, in degrees.
constexpr float kGrade10Degrees = 5.7105932f;

// The frame the game steps by at most (a longer one is cut to it), and the shortest taken here.
constexpr float kLongestFrame = Physics::kMaxFrameTime;
constexpr float kShortestFrame = 1.0f / 1000.0f;

struct DriveOptions
{
    std::string kind;
    std::string root;
    float slopeDegrees = 0.0f; // "flat" 0, "slope10" 10, "grade10" a 10 % grade (5.71)
    float seconds = 10.0f;
    // A shipped jobsite's folder name ("TrainingYard"): its ground instead of the generated one.
    std::string jobsite;
    // Where the machine is set down; the jobsite's start, or the origin, without.
    bool at = false;
    float atX = 0.0f, atZ = 0.0f;
    float frame = kLongestFrame;     // the game's frame time, seconds
    std::vector<std::string> script; // "CONTROL@START-END", times in seconds
};

// One held control of the script: pressed at start, released at end.
struct ScriptItem
{
    std::string control;
    float start = 0.0f;
    float end = 0.0f;
};

// Reads "--kind NAME [--root DIR] [--ground flat|slope10|grade10 | --jobsite NAME] [--at X Z]
// [--frame S] [--seconds S] SCRIPT..."; false with the reason when they do not parse.
bool ParseDriveArguments(const std::vector<std::string>& args, DriveOptions& options, std::string& error);
// "Throttle Up@0-10"; false for anything else (times must be finite, 0 <= start <= end).
bool ParseScriptItem(const std::string& text, ScriptItem& item);

// The input that presses the named control of this vehicle: the one it is wired to (its own
// section first, then "Common", as the kind wires them), else a common control the kind has no
// use for. False with the reason for a name that only other kinds bind, or nobody does.
bool FindBinding(const qw::ControlBindings& bindings, const qwVehicle& vehicle, const std::string& kind,
                 const std::string& name, qw::Input& input, std::string& reason);

// Runs the check in the world that stands (physics, graphics manager, vehicle kinds registered):
// writes the ground model into scratch (or builds the jobsite's ground from the data tree), installs
// its own world services, spawns the kind at the origin (on a jobsite at its start, facing as its
// machines start), resolves the script's controls as the kind wires them (its own section, then
// "Common"), and steps frames of options.frame, printing one CSV line at the frame nearest each
// 0.5 s from time 0. Restores the services it replaced. Returns one of the exit codes.
int Drive(const DriveOptions& options, const qw::ControlBindings& bindings, std::FILE* out, std::FILE* err);

} // namespace drive
