#pragma once
// One mission's contract as the mission scripts announce it (plain data, copied by value); the
// mission manager knows it as MissionManager::MissionDetail.

#include <string>

namespace game {

struct MissionDetail
{
    int missionNumber = -1; // place in the career sequence
    int id = -1;            // Missions.createMission's argument and the key of stored scores
    std::string name;
    std::string description;
    std::string level_name;
    std::string preview;
    int pay = 0;
    int equipcost = 0;
    int training = -1; // the vehicle this mission trains, or -1
    int accuracy_type = 0;
    int safety_type = 0;
    int perfectspeed = 0;
    int worstspeed = 0;
    int easy_speedfail = 0;
    int med_speedfail = 0;
    int hard_speedfail = 0;
    int easy_safetyfail = 0;
    int med_safetyfail = 0;
    int hard_safetyfail = 0;
    int easy_accuracyfail = 0;
    int med_accuracyfail = 0;
    int hard_accuracyfail = 0;
    int easy_default = 0;
    int med_default = 0;
    int med_bonus = 0;
    int hard_default = 0;
    int hard_bonus = 0;
};

} // namespace game
