/*
 * Stands in for the world's scripts, mission, app, camera and sound handlers. It registers itself
 * on construction and resets the environment on destruction. Each outgoing call becomes one text
 * line through Line, which appends to the log and then fires onLine. Camera and sound queries
 * answer from fields the test sets, and Lines and Count search the log afterwards.
 */
#include "tests/support/world/WorldRecorder.h"

#include <algorithm>
#include <sstream>

namespace bftest {

namespace {

// Formats with default stream precision, space-separated: {1, 2, 3} gives "1 2 3".
std::string Text(const qwVector3& v)
{
    std::ostringstream out;
    out << v.x << ' ' << v.y << ' ' << v.z;
    return out.str();
}

} // namespace

WorldRecorder::WorldRecorder()
{
    WorldEnvironment& environment = WorldEnvironment::Get();
    environment.SetScripts(this);
    environment.SetMission(this);
    environment.SetApp(this);
    environment.SetCamera(this);
    environment.SetSound(this);
}

WorldRecorder::~WorldRecorder()
{
    // Reset is the only undo of the five registrations, so the recorder must outlive any world
    // use.
    WorldEnvironment::Get().Reset();
}

bool WorldRecorder::RunString(const std::string& text)
{
    Line("run " + text);
    // Runs after logging, so the callback already sees the "run" line; the result is true either
    // way.
    if (onRunString)
        onRunString(text);
    return true;
}

// Only argument reaches onCallFunction; format appears in the log line alone.
bool WorldRecorder::CallFunction(const std::string& module, const std::string& function, const std::string& format,
                                 int argument)
{
    Line("call " + module + "." + function + " " + format + " " + std::to_string(argument));
    if (onCallFunction)
        onCallFunction(module, function, argument);
    return true;
}

void WorldRecorder::Line(std::string line)
{
    log.push_back(std::move(line));
    // onLine gets a reference into log, valid only until the next push_back.
    if (onLine)
        onLine(log.back());
}

void WorldRecorder::SetMode(int mode)
{
    Line("camera mode " + std::to_string(mode));
}

void WorldRecorder::SetMoveSpeed(float x, float y, float z)
{
    Line("camera move speeds " + Text({x, y, z}));
}

void WorldRecorder::SetTurnSpeed(float x, float y, float z)
{
    Line("camera turn speeds " + Text({x, y, z}));
}

void WorldRecorder::SetTargetSmoothing(bool on)
{
    Line(std::string("camera target smoothing ") + (on ? "on" : "off"));
}

void WorldRecorder::SetPositionSmoothing(bool on)
{
    Line(std::string("camera position smoothing ") + (on ? "on" : "off"));
}

void WorldRecorder::SetTargetDelay(bool on, int frames)
{
    Line(std::string("camera target delay ") + (on ? "on " : "off ") + std::to_string(frames));
}

void WorldRecorder::CancelHold()
{
    Line("camera hold 0");
}

void WorldRecorder::Snap()
{
    Line("camera jump");
}

bool WorldRecorder::GetPosition(qwVector3& position)
{
    // Outputs are filled even when hasCamera is false; the return value says whether to use them.
    position = cameraPosition;
    return hasCamera;
}

bool WorldRecorder::GetFrontAndUp(qwVector3& front, qwVector3& up)
{
    front = cameraFront;
    up = cameraUp;
    return hasCamera;
}

void WorldRecorder::PlayOnce(const std::string& file, int volume, bool positional, const qwVector3& position)
{
    // The " at" part appears only for positional sounds, e.g. "sound a.wav 80 at 1 2 3".
    Line("sound " + file + " " + std::to_string(volume) + (positional ? " at " + Text(position) : ""));
}

void WorldRecorder::SetListenerPosition(const qwVector3& position)
{
    Line("listener position " + Text(position));
}

void WorldRecorder::SetListenerOrientation(const qwVector3& front, const qwVector3& up)
{
    Line("listener orientation " + Text(front) + " / " + Text(up));
}

std::vector<std::string> WorldRecorder::Lines(const std::string& prefix) const
{
    std::vector<std::string> out;
    for (const std::string& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

int WorldRecorder::Count(const std::string& line) const
{
    // Counts whole-line matches only, unlike Lines' prefix match.
    return static_cast<int>(std::count(log.begin(), log.end(), line));
}

} // namespace bftest
