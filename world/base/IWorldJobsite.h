#pragma once
// The jobsite being played as the world's managers and props ask about it: its level, the in-game
// display, the game mode and the crash volume. The level manager fills it while it lives; unfilled,
// there is no level, no display and no mode, and crashes are silent.

class IHudWindow;
class qwLevel;

class IWorldJobsite
{
public:
    // The game modes the player picks on the main menu.
    static constexpr int kTraining = 1;
    static constexpr int kFreePlay = 2;
    static constexpr int kCareer = 3;
    // A volume that plays nothing, in hundredths of a decibel.
    static constexpr float kSilent = -10000.0f;

    virtual ~IWorldJobsite() = default;
    // The level being played, or null.
    virtual qwLevel* CurrentLevel() const { return nullptr; }
    // The in-game display while one is up, or null (the caller then does nothing).
    virtual IHudWindow* Hud() const { return nullptr; }
    // The game mode (kTraining, kFreePlay, kCareer), 0 before one is picked.
    virtual int GameMode() const { return 0; }
    // The volume of a crash of that strength, in hundredths of a decibel; kSilent plays nothing.
    virtual float ImpactVolume(float strength) const { return kSilent; }
};
