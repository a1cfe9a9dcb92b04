#pragma once
// One finished job as a player's record keeps it and the result page shows it. Lives below the
// players and the display so the display's interface can name it without reaching up to either.

namespace game {

struct MissionScore
{
    int id = 0; // the mission's id
    bool passed = false;
    float speed = 0.0f;
    float safety = 0.0f;
    float accuracy = 0.0f;
    float total = 0.0f; // (speed + safety + accuracy) x 0.33333334
    int bonus = 0;
    int money = 0;

    bool operator==(const MissionScore&) const = default;
};

} // namespace game
