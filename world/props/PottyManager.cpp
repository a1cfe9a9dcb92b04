/*
 * Plays a porta-potty voice-over line when a porta-potty is hit. AddPotty hooks each primitive of
 * the potty to a callback that finds the manager and calls OnPottyHit. The quiet timer lives in
 * the instance, and the last line played lives at file scope.
 */
#include "world/props/PottyManager.h"

#include <vector>

#include "physics/CollisionHandler.h"
#include "physics/PhysicalObject.h"
#include "services/base/qwRandom.h"
#include "world/base/WorldEnvironment.h"
#include "world/level/qwLevel.h"

namespace {

// At file scope so the static GetLastLine and ResetLastLine can reach it without an instance.
int g_lastLine = -1;

} // namespace

PottyManager::PottyManager()
{
    for (int n = 0; n < kLineCount; ++n)
        lines_[n] = "Sounds/Voiceovers/Potty/Potty" + std::to_string(n + 1) + ".wav";
}

PottyManager::~PottyManager() = default;

int PottyManager::GetLastLine()
{
    return g_lastLine;
}

void PottyManager::ResetLastLine()
{
    g_lastLine = -1;
}

void PottyManager::AddPotty(qwLevel& level, PhysicalObject* potty)
{
    if (!potty)
        return;
    std::vector<kit::Primitive*> primitives;
    potty->ForEachPrimitive(primitives, false, true);
    for (kit::Primitive* primitive : primitives)
        level.Objects().AddCollisionCallback(
            primitive,
            [](CollisionEvent event, int32_t) {
                // The lambda captures nothing; it looks the manager up again at each hit.
                if (PottyManager* potties = PottyManager::GetInstance())
                    potties->OnPottyHit(event);
            },
            0);
}

bool PottyManager::OnPottyHit(const CollisionEvent&)
{
    // Exactly kQuietTime still counts as quiet: at 5.0 s nothing plays and the timer keeps
    // running.
    if (timer_ <= kQuietTime)
        return true;
    timer_ = 0.0f;
    // Drawn again until it differs from the last line.
    int line = RandomInt(kLineCount);
    while (line == g_lastLine)
        line = RandomInt(kLineCount);
    WorldEnvironment::Get().Sound().PlayOnce(lines_[line], 0, false, qwVector3());
    g_lastLine = line;
    return true;
}
