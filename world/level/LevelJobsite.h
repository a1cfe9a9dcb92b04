#pragma once
// The jobsite as the world's managers and props see it: the level manager's current level, and the
// settings of the game being played (the mode, the in-game display, the crash volume map). The
// level manager holds one and hands it to the world's environment for its lifetime; the display is
// held, not owned.

#include <cstdint>

#include "world/base/IWorldJobsite.h"

class qwLevelMgr;

class LevelJobsite final : public IWorldJobsite
{
public:
    // Turns an impact's strength into a volume in hundredths of a decibel.
    struct ImpactVolumeMap
    {
        std::int32_t low = 1;
        std::int32_t high = 5;
        float quiet = -3000.0f;
        float loud = 0.0f;
    };

    explicit LevelJobsite(const qwLevelMgr& levels) : levels_(levels) {}
    LevelJobsite(const LevelJobsite&) = delete;
    LevelJobsite& operator=(const LevelJobsite&) = delete;

    qwLevel* CurrentLevel() const override;
    IHudWindow* Hud() const override { return hud_; }
    int GameMode() const override { return gameMode_; }
    // Truncated to an integer first; the map is a step at the high end in integer arithmetic.
    float ImpactVolume(float strength) const override;

    void SetHud(IHudWindow* hud) { hud_ = hud; }
    void SetGameMode(int mode) { gameMode_ = mode; }

private:
    const qwLevelMgr& levels_;
    IHudWindow* hud_ = nullptr; // not owned
    int gameMode_ = 0;
    ImpactVolumeMap impactVolume_;
};
