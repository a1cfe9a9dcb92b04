#pragma once
// The running mission as the world reports to it. The mission manager fills it while it lives;
// unfilled, the reports go nowhere.

class IWorldMission
{
public:
    virtual ~IWorldMission() = default;
    // The level is going away: the mission that plays on it ends without a result.
    virtual void ClearMission() {}
    // The player broke something a career job counts against safety (a felled tree).
    virtual void ScrewUp() {}
};
