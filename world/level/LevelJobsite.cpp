/*
 * Serves the current level from the level manager and maps impact strength to a crash volume.
 */
#include "world/level/LevelJobsite.h"

#include <algorithm>
#include <cmath>

#include "world/level/qwLevelMgr.h"

qwLevel* LevelJobsite::CurrentLevel() const
{
    return levels_.GetCurrentLevel();
}

float LevelJobsite::ImpactVolume(float strength) const
{
    const float clamped = std::isfinite(strength) ? std::clamp(strength, -1e9f, 1e9f) : 0.0f;
    const int n = static_cast<int>(clamped);
    // Integer division yields 0 or 1. Strength 4.9 gives (4-1)/4 = 0, so -3000; strength 5 gives
    // 4/4 = 1, so 0.
    int t = (n - impactVolume_.low) / (impactVolume_.high - impactVolume_.low);
    t = std::clamp(t, 0, 1);
    return impactVolume_.quiet + (impactVolume_.loud - impactVolume_.quiet) * static_cast<float>(t);
}
