#pragma once
// The porta-potties' complaints: a hit porta-potty plays one of eight voice-over lines, at most
// one every five seconds and never the same line twice in a row. The timer runs from the start of
// the program and no jobsite resets it.
//
// A static manager; the application frame updates it every frame with the unclamped time, also
// while no jobsite runs. Single-threaded: hits arrive from inside the physics step.

#include <string>

#include "services/base/qwSingleton.h"

class PhysicalObject;
class qwLevel;
struct CollisionEvent;

class PottyManager : public qwSingleton<PottyManager>
{
public:
    static constexpr int kLineCount = 8;
    // A line plays only once more than this many seconds have passed since the last one.
    static constexpr float kQuietTime = 5.0f;

    PottyManager();
    virtual ~PottyManager();
    PottyManager(const PottyManager&) = delete;
    PottyManager& operator=(const PottyManager&) = delete;

    void Update(float dt) { timer_ += dt; }
    // Every primitive of the level's porta-potty gets a collision callback.
    void AddPotty(qwLevel& level, PhysicalObject* potty);
    // Any impact counts, however light.
    bool OnPottyHit(const CollisionEvent& event);

    float GetTimer() const { return timer_; }
    const std::string& GetLine(int number) const { return lines_[number]; }
    // The number of the line played last, process-wide; -1 before the first.
    static int GetLastLine();
    static void ResetLastLine();

private:
    std::string lines_[kLineCount];
    float timer_ = 0.0f;
};
